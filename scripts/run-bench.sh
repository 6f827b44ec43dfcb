#!/usr/bin/env bash
# Runs every benchmark program found in the bench build; each prints our time
# beside its peer's.
set -euo pipefail
dir=${1:-build/bench}
export OPENBLAS_NUM_THREADS=1
found=0
for exe in "$dir"/bench/bench_*; do
  [ -x "$exe" ] || continue
  found=1
  echo "== $(basename "$exe")"
  "$exe"
done
# The Python package beside its peers (SciPy, NumPy, pyproj, RDKit).
if [ -d "$dir/python/qel" ]; then
  found=1
  echo "== bench_python.py"
  PYTHONPATH="$dir/python" /usr/bin/python3 "$(dirname "$0")/../bench/bench_python.py"
fi
[ $found = 1 ] || echo "no benchmarks yet"
