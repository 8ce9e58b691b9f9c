#!/usr/bin/env bash
# One fuzz target: every input of its committed corpus (fuzz/corpus/<target>) once, as a
# regression pass, then a fresh run of $3 seconds seeded from that corpus and the sample door
# directory. New inputs go to a scratch directory that is removed afterwards; keep one worth
# committing with `<target> -merge=1 fuzz/corpus/<target> DIR`. $1 = fuzz binary, $2 = data dir.
set -euo pipefail
target=$1 data=$2 seconds=${3:-5}
committed="$(cd "$(dirname "$0")/.." && pwd)/fuzz/corpus/$(basename "$target")"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/new" "$scratch/seeds"
cp "$data"/*.* "$data"/samples/* "$scratch/seeds"/ 2>/dev/null || true
if [ -d "$committed" ]; then
  "$target" -runs=0 -print_final_stats=0 "$committed" >"$scratch/log" 2>&1 || { cat "$scratch/log"; exit 1; }
  echo "corpus: $(ls "$committed" | wc -l) inputs, none failed"
else
  committed=""
fi
# The fresh run writes only into its first directory.
"$target" -max_total_time="$seconds" -print_final_stats=0 "$scratch/new" ${committed:+"$committed"} \
  "$scratch/seeds" >"$scratch/log" 2>&1 || { cat "$scratch/log"; exit 1; }
tail -1 "$scratch/log"
