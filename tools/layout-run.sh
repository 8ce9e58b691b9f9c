#!/usr/bin/env bash
# Lays out the door directory from the shipped sample the first time. Later runs add only
# files that are missing: nothing a sysop edited, and never player.dat or activity.log, is
# overwritten.
set -euo pipefail
src=$1 dst=$2
mkdir -p "$dst"
for f in "$src"/*; do
  name=$(basename "$f")
  [ -e "$dst/$name" ] || cp -r "$f" "$dst/$name"
done
