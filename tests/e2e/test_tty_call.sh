#!/usr/bin/env bash
# A caller (pyte) on a pseudo-terminal that the door opens as COM1. $1 = mosscard, $2 = data dir.
set -euo pipefail
door=$(realpath "$1") data=$(realpath "$2")
cd "$(dirname "$0")"
exec /usr/bin/python3 tty_call.py "$door" "$data"
