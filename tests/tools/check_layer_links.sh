#!/usr/bin/env bash
# The layers call downwards only, at the link as well as at the include: a symbol a layer's
# library leaves undefined must not be one that only a layer above defines (a declaration
# written by hand compiles and links, where an include from above would not).
# $1 = nm, then each layer's static library, lowest first.
set -u
export LC_ALL=C  # one sort order for sort and comm
nm=$1
shift
libs=("$@")
defined() { "$nm" -P -g --defined-only "$1" 2>/dev/null | awk 'NF >= 2 && $2 != "U" && $2 != "w" && $2 != "v" {print $1}' | sort -u; }
undefined() { "$nm" -P -g --undefined-only "$1" 2>/dev/null | awk 'NF >= 2 {print $1}' | sort -u; }
for lib in "${libs[@]}"; do
  [ -f "$lib" ] || { echo "FAIL: no library $lib"; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for i in "${!libs[@]}"; do
  defined "${libs[$i]}" >"$tmp/def.$i"
  # A library nm cannot read would pass for one that calls nothing.
  [ -s "$tmp/def.$i" ] || { echo "FAIL: $nm read no symbols from ${libs[$i]}"; exit 1; }
done
failed=0
for i in "${!libs[@]}"; do
  # What this layer and those below it define answers a reference; what only a layer above
  # defines is a call upwards.
  : >"$tmp/own"
  : >"$tmp/above"
  for j in "${!libs[@]}"; do
    if [ "$j" -le "$i" ]; then cat "$tmp/def.$j" >>"$tmp/own"; else cat "$tmp/def.$j" >>"$tmp/above"; fi
  done
  sort -u -o "$tmp/own" "$tmp/own"
  sort -u -o "$tmp/above" "$tmp/above"
  undefined "${libs[$i]}" | comm -23 - "$tmp/own" | comm -12 - "$tmp/above" >"$tmp/up"
  if [ -s "$tmp/up" ]; then
    failed=1
    echo "FAIL $(basename "${libs[$i]}") calls upwards:"
    c++filt <"$tmp/up" | sed 's/^/  /'
  fi
done
[ $failed -eq 0 ] && echo "layers: no symbol reaches a layer above (${#libs[@]} libraries)"
exit $failed
