#!/usr/bin/env bash
# Every piece of writable data a layer keeps for the program (a global, a file-scope or a
# function's static variable) is a shared record, and each is listed where its layer lists its
# records, beside the reset that starts them afresh. A record nobody listed is one the reset
# chain may miss: this finds it in the compiled library, however it was declared.
# $1 = nm, then LAYER=LIBRARY=HEADER for each layer (the header that lists its records).
set -u
export LC_ALL=C
nm=$1
shift
failed=0
for spec in "$@"; do
  layer=${spec%%=*}
  rest=${spec#*=}
  lib=${rest%%=*}
  header=${rest#*=}
  [ -f "$lib" ] && [ -f "$header" ] || { echo "FAIL: $layer: no $lib or $header"; exit 1; }
  # Data and bss, global or local (b B d D), and inline variables (V u). Left out: what the
  # compiler and the sanitizers add (names with a dot, __ or $; guard variables, vtables, type
  # information), the standard library's, constants by this code's convention (kName) and the
  # colour table (constexpr strings).
  names=$("$nm" -C --defined-only "$lib" 2>/dev/null |
    awk '$2 ~ /^[bBdDVu]$/ { $1 = ""; $2 = ""; sub(/^  /, ""); print }' |
    grep -vE '^(guard variable|vtable|typeinfo|VTT|construction vtable)|^(std|__gnu_cxx|colour)::|__|\$|\.|^constinit' |
    sed -E 's/\[abi:cxx11\]//g; s/.*:://' | grep -vE '^k[A-Z]' | sort -u)
  [ -n "$names" ] || { echo "FAIL: $layer: $nm found no records in $lib"; failed=1; continue; }
  missing=0
  for name in $names; do
    if ! grep -qw -- "$name" "$header"; then
      echo "FAIL: $layer keeps '$name', which $(basename "$header") does not list with its records"
      missing=1
    fi
  done
  [ $missing -eq 0 ] && echo "$layer: each of its records is listed in $(basename "$header"):" $names
  [ $missing -eq 0 ] || failed=1
done
exit $failed
