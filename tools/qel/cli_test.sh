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

# atlas: the sheet above as the overview, a piece of it cut four times finer
# as the detail, a list that names them among a missing and a broken entry.
"$qel" atlas cut "$tmp/sheet.xml" 10 0 0 10 "$tmp/over.xml" --caption Overview >/dev/null 2>"$tmp/err"; rc=$?
check "atlas cut exits 0" test $rc = 0
"$qel" atlas cut "$tmp/over.xml" 6 2 3 5 "$tmp/detail.xml" --scale 4 >"$tmp/out" 2>"$tmp/err"; rc=$?
check "atlas cut of a piece exits 0" test $rc = 0
check "atlas cut writes image and calibration" test -s "$tmp/detail.jpg" -a -s "$tmp/detail.xml"
check "atlas cut reports the piece's size" test "$(cut -f2,3 "$tmp/out")" = "$(printf '120\t120')"
echo '<geomap sig="QELKitset" vers="1.0">' >"$tmp/broken.xml"
echo '<calquads npoints="3">[1,2,3,4]</calquads></geomap>' >>"$tmp/broken.xml"
printf 'over.xml\n# a comment\n\nmissing.xml\nbroken.xml\n%s\n' "$tmp/detail.xml" >"$tmp/atlas.txt"
"$qel" atlas render "$tmp/atlas.txt" 4.5 3.5 "$tmp/a1.png" >"$tmp/out" 2>"$tmp/err"; rc=$?
check "atlas render keeps the good entries" test $rc = 0
check "atlas render enters at the overview" test "$(cut -f1,3 "$tmp/out")" = "$(printf '1\tOverview')"
check "atlas render draws the map" test -s "$tmp/a1.png"
check "atlas names the missing entry" grep -q "^qel atlas: $tmp/atlas.txt:4: no such file" "$tmp/err"
check "atlas names the broken entry" grep -q "^qel atlas: $tmp/atlas.txt:5: " "$tmp/err"
check "atlas reports two entries" test "$(wc -l <"$tmp/err")" = 2
res=$(cut -f2 "$tmp/out")
"$qel" atlas render "$tmp/atlas.txt" 4.5 3.5 "$tmp/a2.png" --resolution "$res" >"$tmp/out" 2>/dev/null
check "atlas render zooms in from a resolution" test "$(cut -f1,3 "$tmp/out")" = "$(printf '2\tdetail')"
printf '%s\n' "$tmp/over.xml" | "$qel" atlas render - 4.5 3.5 "$tmp/a3.png" --size 50x40 >/dev/null 2>&1; rc=$?
check "atlas render reads the list from stdin" test $rc = 0 -a -s "$tmp/a3.png"
"$qel" atlas render "$tmp/atlas.txt" 4.5 3.5 "$tmp/a4.png" --resolution 1 2>"$tmp/err"; rc=$?
check "atlas render without a finer map exits 1" test $rc = 1
check "atlas render failure names the command" grep -q '^qel atlas: no map holds' "$tmp/err"
"$qel" atlas render "$tmp/atlas.txt" 4.5 "$tmp/a5.png" 2>/dev/null; rc=$?
check "atlas render with too few arguments exits 2" test $rc = 2

# view: a window with the Qt host, drawn off screen into a PNG; a tool built
# without Qt says the viewers are not available.
QT_QPA_PLATFORM=offscreen "$qel" view mol "$data/cstruct/small.sdf" --record 3 --screenshot "$tmp/mol.png" \
  >"$tmp/out" 2>"$tmp/err"; rc=$?
if [ $rc = 0 ]; then
  check "view mol writes its screenshot" test -s "$tmp/mol.png"
  QT_QPA_PLATFORM=offscreen "$qel" view map "$tmp/sheet.xml" --graticule --screenshot "$tmp/view.png" 2>/dev/null
  check "view map writes its screenshot" test -s "$tmp/view.png"
  QT_QPA_PLATFORM=offscreen "$qel" view mol "$data/cstruct/small.sdf" --record 7 2>"$tmp/err"; rc=$?
  check "view mol of a record beyond the file exits 1" test $rc = 1
  check "view failure names the command" grep -q '^qel view: ' "$tmp/err"
  "$qel" view atlas 2>/dev/null; rc=$?
  check "view of an unknown viewer exits 2" test $rc = 2
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$qel" view mol "$data/cstruct/small.sdf" 2>"$tmp/err"; rc=$?
  check "view without a display exits 1" test $rc = 1
  check "view without a display says so" grep -q '^qel view: no display' "$tmp/err"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$qel" view mol "$data/cstruct/small.sdf" \
    --screenshot "$tmp/mol2.png" 2>/dev/null; rc=$?
  check "view --screenshot needs no display" test $rc = 0
else
  check "view without Qt exits 1" test $rc = 1
  check "view without Qt says so" grep -q '^qel view: not available' "$tmp/err"
fi

echo "$passed passed, $failed failed"
test $failed = 0
