#!/usr/bin/env bash
# A short scripted tour of the qel tool on data the project ships or makes.
set -euo pipefail
build=${1:-build/release}
qel="$build/tools/qel/qel"
export LD_LIBRARY_PATH="$build/platform:$build/base:$build/math:$build/geo:$build/chem${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
run() {
  echo "\$ qel $*"
  "$qel" "$@"
  echo
}
run --version
run help
# Each module adds its own steps in scripts/demo.d/*.sh (sourced in name order).
for step in scripts/demo.d/*.sh; do
  [ -f "$step" ] || continue
  # shellcheck source=/dev/null
  . "$step"
done
