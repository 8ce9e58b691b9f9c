#!/usr/bin/env bash
# The caller (pyte, on a socket) and the sysop (tmux) see the same rows 1-23. $1 = mosscard, $2 = data.
set -euo pipefail
door=$(realpath "$1") data=$(realpath "$2")
cd "$(dirname "$0")"
exec /usr/bin/python3 both_screens.py "$door" "$data"
