#!/usr/bin/env bash
# Ten nodes play while mosscard-admin renames, deletes and writes bulletins. $1 = mosscard, $2 = data dir.
set -euo pipefail
door=$(realpath "$1") data=$(realpath "$2")
cd "$(dirname "$0")"
exec /usr/bin/python3 admin_nodes.py "$door" "$data"
