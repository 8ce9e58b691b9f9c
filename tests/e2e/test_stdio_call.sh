#!/usr/bin/env bash
# A caller (pyte) on the door's standard input and output. $1 = mosscard, $2 = data dir.
set -euo pipefail
door=$(realpath "$1") data=$(realpath "$2")
cd "$(dirname "$0")"
exec /usr/bin/python3 stdio_call.py "$door" "$data"
