#!/usr/bin/env bash
# The layering of the libraries, checked: fails (exit 1) and names the culprit
# when
#  - a file of a library includes a header of a library it may not use,
#  - a built shared library links one it may not use (with a build folder), or
#  - the modules (folders) of one library include each other in a circle.
# Tests and private headers count like the rest: a circle through a test is
# still a circle a reader has to untangle.
#
# usage: scripts/check-layers.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-}

# What each library may include and link, besides itself. The Qt folder holds
# two libraries: the generic host, which needs the platform only, and the
# viewers of maps and structures on top of it.
declare -A allowed=(
  [platform]=""
  [base]="platform"
  [math]="base platform"
  [geo]="math base platform"
  [chem]="math base platform"
  [qt/qthost]="platform"
  [qt/viewers]="qt/qthost geo chem math base platform"
)
# The shared library built from each of them.
declare -A libname=(
  [platform]=qelplatform [base]=qelbase [math]=qelmath [geo]=qelgeo [chem]=qelchem
  [qt/qthost]=qelqt [qt/viewers]=qelqtviewers
)

fail=0
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT

cd "$root"
# One line per include of a library header: "from-module to-module file:line".
grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<qel/[a-z0-9_]+/[a-z0-9_]+/' qel \
    --include='*.h' --include='*.cpp' --include='*.inc' |
  awk -F: '{
      split($1, f, "/"); from = f[2] "/" f[3];
      match($0, /<qel\/[a-z0-9_]+\/[a-z0-9_]+\//); to = substr($0, RSTART + 5, RLENGTH - 6);
      if (from != to) print from, to, $1 ":" $2
    }' >"$edges" || true

# Upward (or sideways) includes between libraries.
rules=$(for lib in "${!allowed[@]}"; do echo "$lib ${allowed[$lib]}"; done)
if ! awk -v rules="$rules" '
    function library(m,   p) { split(m, p, "/"); return p[1] == "qt" ? m : p[1] }
    BEGIN {
      n = split(rules, line, "\n")
      for (i = 1; i <= n; ++i) { k = split(line[i], w, " "); known[w[1]] = 1; for (j = 2; j <= k; ++j) ok[w[1], w[j]] = 1 }
    }
    {
      lf = library($1); lt = library($2)
      if (lf == lt) next
      if (!(lf in known)) { print "check-layers: " $3 ": library folder " lf " is not in the layer table"; bad = 1 }
      else if (!((lf, lt) in ok)) { print "check-layers: " $3 ": " lf " includes " $2 ", which it may not use"; bad = 1 }
    }
    END { exit bad }' "$edges" >&2; then
  fail=1
fi

# Circles between the modules of one library: tsort names the members of
# every loop it meets, one group per loop.
loop_groups=$(awk '{
    split($1, a, "/"); split($2, b, "/");
    la = a[1] == "qt" ? $1 : a[1]; lb = b[1] == "qt" ? $2 : b[1];
    if (la == lb) print $1, $2
  }' "$edges" | sort -u | tsort 2>&1 >/dev/null |
  awk '/input contains a loop/ { if (g != "") print g; g = ""; next }
       /^tsort: [a-z0-9_]+\/[a-z0-9_]+$/ { g = g " " $2 }
       END { if (g != "") print g }' || true)
while read -r group; do
  [ -n "$group" ] || continue
  echo "check-layers: modules include each other in a circle:$group" >&2
  awk -v list=" $group " 'index(list, " " $1 " ") && index(list, " " $2 " ") { print "  " $3 ": " $1 " -> " $2 }' \
    "$edges" | sort -u >&2
  fail=1
done <<<"$loop_groups"

# What the built libraries link: their own NEEDED entries, so that a library
# pulled in through a link file or a stray target_link_libraries shows too.
if [ -n "$build" ]; then
  for lib in "${!libname[@]}"; do
    so=$(ls "$build"/lib"${libname[$lib]}".so 2>/dev/null || true)
    [ -n "$so" ] || continue
    for needed in $(readelf -d "$so" | sed -n 's/.*(NEEDED).*\[lib\(qel[a-z]*\)\.so.*\]/\1/p'); do
      ok=0
      for dep in ${allowed[$lib]}; do
        [ "$needed" = "${libname[$dep]}" ] && ok=1
      done
      if [ $ok = 0 ]; then
        echo "check-layers: ${libname[$lib]} links $needed, but $lib may use only: ${allowed[$lib]:-nothing}" >&2
        fail=1
      fi
    done
  done
fi

[ $fail = 0 ] && echo "check-layers: layering holds"
exit $fail
