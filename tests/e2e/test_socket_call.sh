#!/usr/bin/env bash
# A telnet caller (pyte) on a real socket handed over by DOOR32.SYS. $1 = mosscard, $2 = data dir.
set -euo pipefail
door=$(realpath "$1") data=$(realpath "$2")
cd "$(dirname "$0")"
exec /usr/bin/python3 socket_call.py "$door" "$data"
