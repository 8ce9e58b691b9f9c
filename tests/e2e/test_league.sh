#!/usr/bin/env bash
# Two boards' players exchanged as league packets (over binkd when it runs), the forgeries
# refused, and the web page in a headless browser. $1 = mosscard, $2 = data dir.
set -euo pipefail
door=$(realpath "$1") data=$(realpath "$2")
cd "$(dirname "$0")"
exec /usr/bin/python3 league.py "$door" "$data"
