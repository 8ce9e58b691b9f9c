#!/usr/bin/env bash
# Callers on the DIGIBOARD and INT14/EBIOS interfaces. $1 = mosscard, $2 = data dir.
set -euo pipefail
door=$(realpath "$1") data=$(realpath "$2")
cd "$(dirname "$0")"
exec /usr/bin/python3 digi_ebios_call.py "$door" "$data"
