#!/usr/bin/env bash
# Runs every fuzz target for a while, each with its own corpus folder.
set -euo pipefail
dir=${1:-build/fuzz}
seconds=${2:-60}
found=0
for exe in "$dir"/fuzz/fuzz_*; do
  [ -x "$exe" ] || continue
  found=1
  name=$(basename "$exe")
  corpus=fuzz/corpus/$name
  mkdir -p "$corpus" fuzz/artifacts
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  echo "== $name for ${seconds}s"
  "$exe" -max_total_time="$seconds" -artifact_prefix=fuzz/artifacts/ "$corpus" "${seeds[@]}"
done
[ $found = 1 ] || echo "no fuzz targets yet"
