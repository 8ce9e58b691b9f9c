#!/usr/bin/env bash
# Writes tools/keypath.ld, the order the door's key path is laid out in, from a trace of the
# optimised build (make build first): the door runs under valgrind's lackey while a socket caller
# types at the board, and tools/keypath-order.py finds the code it ran in the link map. Run it
# again when the key path's code has changed much (a stale name only matches nothing); needs
# valgrind and python3.
#   tools/keypath-order.sh [BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
cmake --build "$build" --target mosscard keypath_trace >/dev/null
log=$(mktemp /tmp/mosscard-keypath-XXXXXX)
trap 'rm -f "$log"' EXIT
read -r start end < <("$build/keypath_trace" "$build/mosscard" data "$log")
python3 tools/keypath-order.py "$build/mosscard" "$build/mosscard.map" "$log" "$start" "$end" >tools/keypath.ld.new
mv tools/keypath.ld.new tools/keypath.ld
sed -n 2p tools/keypath.ld
