#!/usr/bin/env bash
# The systemd telnet node of the sysop's reference, two callers at once. $1 = mosscard, $2 = data dir.
set -euo pipefail
door=$(realpath "$1") data=$(realpath "$2")
cd "$(dirname "$0")"
exec /usr/bin/python3 systemd_node.py "$door" "$data"
