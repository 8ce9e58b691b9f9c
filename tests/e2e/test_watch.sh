#!/usr/bin/env bash
# The sysop's watch: a caller (pyte) on a socket, `mosscard --watch` in tmux. $1 = mosscard, $2 = data.
set -euo pipefail
door=$(realpath "$1") data=$(realpath "$2")
cd "$(dirname "$0")"
exec /usr/bin/python3 watch.py "$door" "$data"
