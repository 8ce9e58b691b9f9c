#!/usr/bin/env bash
# Lays out the door directory from the shipped sample the first time. Later runs add only
# files that are missing: nothing a sysop edited, and never player.dat or activity.log, is
# overwritten. The screen library is the exception: a library packed since the last lay-out
# replaces the one there (both of its files together), as does a newer ansi.hlp.
set -euo pipefail
src=$1 dst=$2
mkdir -p "$dst"
for f in "$src"/*; do
  name=$(basename "$f")
  case $name in
    graphic.ndx | graphic.dat | ansi.hlp) ;;
    *) [ -e "$dst/$name" ] || cp -r "$f" "$dst/$name" ;;
  esac
done
if [ "$src/graphic.ndx" -nt "$dst/graphic.ndx" ] || [ "$src/graphic.dat" -nt "$dst/graphic.dat" ]; then
  cp "$src/graphic.ndx" "$src/graphic.dat" "$dst/"
fi
[ "$src/ansi.hlp" -nt "$dst/ansi.hlp" ] && cp "$src/ansi.hlp" "$dst/"
exit 0
