#!/usr/bin/env bash
# A remote caller pages; the sysop answers on the door's local screen and both type. $1 = mosscard, $2 = data.
set -euo pipefail
door=$(realpath "$1") data=$(realpath "$2")
cd "$(dirname "$0")"
exec /usr/bin/python3 page_chat.py "$door" "$data"
