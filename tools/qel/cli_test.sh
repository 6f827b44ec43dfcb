#!/usr/bin/env bash
# Checks of the qel tool as scripts meet it: exit codes, where messages go and
# how they start, help width, standard input, machine-readable forms, and that
# the tool and the library read each other's matrix files.
# Usage: cli_test.sh QEL DATA_DIR
set -u
qel=$1
data=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
passed=0 failed=0
check() {  # check NAME CONDITION...
  local name=$1; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name"; fi
}

"$qel" >"$tmp/out" 2>"$tmp/err"; rc=$?
check "no command exits 2" test $rc = 2
check "no command prints the usage on stderr" grep -q '^usage: qel COMMAND' "$tmp/err"
check "no command prints nothing on stdout" test ! -s "$tmp/out"

"$qel" help >"$tmp/help"
check "help lines fit 100 columns" test "$(awk 'length > 100' "$tmp/help" | wc -l)" = 0
for c in $(awk '/^commands:/ {on = 1; next} on && /^  [a-z]/ {print $1}' "$tmp/help"); do
  "$qel" help "$c" >"$tmp/one"
  check "help $c fits 100 columns" test "$(awk 'length > 100' "$tmp/one" | wc -l)" = 0
done

"$qel" nosuch 2>"$tmp/err"; rc=$?
check "unknown command exits 2" test $rc = 2
"$qel" roman --bogus 1 2>"$tmp/err"; rc=$?
check "misuse exits 2" test $rc = 2
check "misuse message starts with qel roman:" grep -q '^qel roman: ' "$tmp/err"
check "misuse message is not prefixed twice" test "$(grep -c 'roman: roman' "$tmp/err")" = 0
"$qel" matrix det "$tmp/missing.txt" 2>"$tmp/err"; rc=$?
check "failure exits 1" test $rc = 1
check "failure message starts with qel matrix:" grep -q '^qel matrix: ' "$tmp/err"

printf '4 1\n2 3\n' | "$qel" matrix det - >"$tmp/out"
check "matrix reads standard input" test "$(cat "$tmp/out")" = 10
printf '2 0\n0 4\n' >"$tmp/a.txt"
"$qel" matrix inv --tsv "$tmp/a.txt" >"$tmp/out"
check "matrix inv --tsv separates by TAB" test "$(head -1 "$tmp/out")" = "$(printf '0.5\t0')"
"$qel" matrix inv --qel "$tmp/a.txt" >"$tmp/inv.txt"
check "matrix inv --qel writes the size line" test "$(head -1 "$tmp/inv.txt")" = "2 2"
"$qel" matrix det "$tmp/inv.txt" >"$tmp/out"
check "matrix reads the library's text form" test "$(cat "$tmp/out")" = 0.125

printf 'x;y\n1;10\n2;20\n3;30\n4;40\n' >"$tmp/s.csv"
"$qel" stats --tsv --sep ';' --column y "$tmp/s.csv" >"$tmp/out"
check "stats --tsv gives name TAB value" grep -q "$(printf '^mean\t25$')" "$tmp/out"
check "stats --tsv has no decorations" test "$(grep -c ':' "$tmp/out")" = 0
"$qel" stats "$tmp" 2>"$tmp/err"; rc=$?
check "stats refuses a directory" test $rc = 1
"$qel" scale --tsv 0 10 >"$tmp/out"
check "scale --tsv" grep -q "$(printf '^start\t0$')" "$tmp/out"
"$qel" nice --tsv 3 >"$tmp/out"
check "nice --tsv" test "$(cat "$tmp/out")" = "$(printf '3\t5\t5\t2')"
"$qel" deg --tsv --dm -- -10.5 '12 30 15' >"$tmp/out"
check "deg --tsv: one record per angle" test "$(wc -l <"$tmp/out")" = 2
check "deg --tsv: decimal degrees, TAB, text" test "$(cut -f1 "$tmp/out" | tr '\n' ' ')" = "-10.5 12.504166666666666 "
check "deg --tsv: two fields" test "$(awk -F'\t' 'NF != 2' "$tmp/out" | wc -l)" = 0
"$qel" eng --tsv 4700 0.001 >"$tmp/out"
check "eng --tsv: value, TAB, text" test "$(cut -f1 "$tmp/out" | tr '\n' ' ')" = "4700 0.001 "
check "eng --tsv: two fields" test "$(awk -F'\t' 'NF != 2' "$tmp/out" | wc -l)" = 0
"$qel" eng --prec 2 4700 >"$tmp/out"
check "eng without --tsv has no TAB" test "$(grep -c "$(printf '\t')" "$tmp/out")" = 0

# map render: any picture calibrated by four points, drawn with its overlays.
"$qel" marks "$tmp/sheet.png" >/dev/null 2>&1
cat >"$tmp/sheet.xml" <<XML
<geomap sig="QELKitset" vers="1.0" id="s" model="equirect" map="sheet.png">
<corners>
[10,0] [0,0] [0,10] [10,10]
</corners>
<calquads npoints="4">
[10,0,0,0] [0,0,0,100] [10,10,100,0] [5,5,50,50]
</calquads>
</geomap>
XML
"$qel" map render "$tmp/sheet.xml" "$tmp/map.png" --size 200x150 --graticule --points 2>"$tmp/err"; rc=$?
check "map render exits 0" test $rc = 0
check "map render writes its picture" test -s "$tmp/map.png"
"$qel" map render "$tmp/none.xml" "$tmp/map2.png" 2>"$tmp/err"; rc=$?
check "map render without calibration exits 1" test $rc = 1
check "map render failure names the command" grep -q '^qel map: ' "$tmp/err"
"$qel" map render "$tmp/sheet.xml" "$tmp/map3.png" --zoom 0 2>/dev/null; rc=$?
check "map render refuses zoom 0 with 2" test $rc = 2

echo "$passed passed, $failed failed"
test $failed = 0
