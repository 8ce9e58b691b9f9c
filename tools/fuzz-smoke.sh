#!/usr/bin/env bash
# A short run of one fuzz target over its committed corpus (fuzz/corpus/<target>), seeded also
# from the sample door directory. $1 = fuzz binary, $2 = data dir, $3 = seconds.
set -euo pipefail
target=$1 data=$2 seconds=${3:-5}
committed="$(dirname "$0")/../fuzz/corpus/$(basename "$target")"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp "$data"/*.* "$data"/samples/* "$corpus"/ 2>/dev/null || true
[ -d "$committed" ] && cp "$committed"/* "$corpus"/
"$target" -max_total_time="$seconds" -print_final_stats=0 "$corpus" 2>&1 | tail -2
