#!/usr/bin/env bash
# Callers whose terminals speak UTF-8 or code page 437, on a door started without a character
# set; a minicom-like terminal that answers ENQ. $1 = mosscard, $2 = data dir.
set -euo pipefail
door=$(realpath "$1") data=$(realpath "$2")
cd "$(dirname "$0")"
exec /usr/bin/python3 charset_call.py "$door" "$data"
