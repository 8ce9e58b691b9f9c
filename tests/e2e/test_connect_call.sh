#!/usr/bin/env bash
# A caller on a connection the door makes to a one-shot TCP server; SIGHUP and SIGTERM. $1 = mosscard, $2 = data dir.
set -euo pipefail
door=$(realpath "$1") data=$(realpath "$2")
cd "$(dirname "$0")"
exec /usr/bin/python3 connect_call.py "$door" "$data"
