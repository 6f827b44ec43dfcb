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

# mol: conversions keep every structure; the neighbour-list layout reads back.
"$qel" mol info "$data/cstruct/small.sdf" >"$tmp/info.sdf.tsv"
"$qel" mol convert "$data/cstruct/small.sdf" "$tmp/small.mcx"; rc=$?
check "mol convert to .mcx exits 0" test $rc = 0
check "mol convert .mcx numbers the tables" test "$(grep -c '^MOLCONNX [0-9]' "$tmp/small.mcx")" = 6
"$qel" mol info "$tmp/small.mcx" >"$tmp/info.mcx.tsv"
check "mol info reads .mcx back to the same structures" cmp -s "$tmp/info.sdf.tsv" "$tmp/info.mcx.tsv"
sed '0,/^1 C /s//1 Q /' "$tmp/small.mcx" >"$tmp/bad.mcx"
"$qel" mol info "$tmp/bad.mcx" >"$tmp/out" 2>"$tmp/err"; rc=$?
check "mol info refuses an unknown symbol with 1" test $rc = 1
check "mol info goes on after a refused table" test "$(wc -l <"$tmp/out")" = 5
check "mol info names the record it refuses" grep -q "^qel mol: .*record 1: MOLCONNX atom line 1: unknown element symbol 'Q'" "$tmp/err"

# mol draw: one record or a grid of all, at the asked size.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}'; }
"$qel" mol draw "$data/cstruct/small.sdf" "$tmp/one.png"; rc=$?
check "mol draw exits 0" test $rc = 0
check "mol draw writes 300x300 by default" test "$(png_size "$tmp/one.png")" = 300x300
"$qel" mol draw "$data/cstruct/small.sdf" --record 6 --mode numbers --size 200x150 "$tmp/six.png"
check "mol draw --size" test "$(png_size "$tmp/six.png")" = 200x150
"$qel" mol draw "$data/cstruct/small.sdf" --all --size 100x80 "$tmp/all.png"
check "mol draw --all lays six records out 3 by 2 with name rows" test "$(png_size "$tmp/all.png")" = 300x192
"$qel" mol draw "$data/cstruct/small.sdf" --record 7 "$tmp/none.png" 2>"$tmp/err"; rc=$?
check "mol draw of a missing record exits 1" test $rc = 1 -a ! -e "$tmp/none.png"
check "mol draw names the missing record" grep -q '^qel mol: .*no structure as record 7' "$tmp/err"
for bad in "--mode bold" "--size 16x100" "--size 100" "--record 0" "--all --record 2"; do
  "$qel" mol draw "$data/cstruct/small.sdf" $bad "$tmp/bad.png" 2>/dev/null; rc=$?
  check "mol draw $bad exits 2" test $rc = 2
done

# mol and SMILES: files of one SMILES and name per line, canonical SMILES and
# InChIKey columns, SMILES queries, coordinates for SD output, drawing text.
printf 'C1=CC=CC=C1 benzene\n# a comment\n\nOCC ethanol\nC1CC broken\nCl.NC(=O)c1ccccc1 benzamide HCl\n' >"$tmp/m.smi"
"$qel" mol info --smiles --inchikey "$tmp/m.smi" >"$tmp/out" 2>"$tmp/err"; rc=$?
check "mol info of .smi with a bad line exits 1" test $rc = 1
check "mol info .smi numbers records, not lines" test "$(cut -f1,2 "$tmp/out" | tr '\t' ' ' | tr '\n' ,)" = \
  "1 benzene,2 ethanol,4 benzamide HCl,"
check "mol info --smiles writes canonical SMILES" test "$(cut -f11 "$tmp/out" | sed -n 1,2p | tr '\n' ,)" = "c1ccccc1,CCO,"
check "mol info --inchikey" test "$(sed -n 2p "$tmp/out" | cut -f12)" = LFQSCWFLJHTTHZ-UHFFFAOYSA-N
check "mol info names the refused SMILES and position" grep -q '^qel mol: .*record 3: ReadSmiles: position 2: ' "$tmp/err"
"$qel" mol info --inchikey --smiles "$tmp/m.smi" 2>/dev/null | sed -n 2p | cut -f11,12 >"$tmp/out"
check "mol info columns come in the order asked" test "$(cat "$tmp/out")" = "$(printf 'LFQSCWFLJHTTHZ-UHFFFAOYSA-N\tCCO')"
"$qel" mol info --smiles "$data/cstruct/small.sdf" | cut -f11 | sed -n 3p >"$tmp/out"
check "mol info --smiles of an SD record" test "$(cat "$tmp/out")" = c1ccccc1
"$qel" mol match 'c1ccccc1' "$tmp/m.smi" "$data/cstruct/small.sdf" >"$tmp/out" 2>/dev/null
check "mol match with a SMILES query over several files" test "$(tr '\t' ' ' <"$tmp/out" | tr '\n' ,)" = \
  "$tmp/m.smi 1,$tmp/m.smi 4,$data/cstruct/small.sdf 3,"
"$qel" mol match 'C(=O)[O-]' "$data/cstruct/small.sdf" >"$tmp/out"
check "mol match of one file prints record numbers" test "$(tr '\n' , <"$tmp/out")" = "4,"
"$qel" mol match 'C1CC' "$data/cstruct/small.sdf" 2>"$tmp/err"; rc=$?
check "mol match of bad SMILES exits 2" test $rc = 2
check "mol match says the query is no SMILES" grep -q "^qel mol: query 'C1CC' is no file and no SMILES" "$tmp/err"
printf 'OCC ethanol\nF/C=C/F\n' >"$tmp/two.smi"
"$qel" mol convert "$tmp/two.smi" "$tmp/two.sdf"; rc=$?
check "mol convert .smi to .sdf exits 0" test $rc = 0
check "mol convert from SMILES writes 2-D coordinates" \
  test "$(awk 'NR == 5 {print ($1 != 0 || $2 != 0)}' "$tmp/two.sdf")" = 1
"$qel" mol convert "$tmp/two.sdf" "$tmp/back.smi"
check "mol convert SD to .smi writes canonical SMILES and the names" \
  test "$(tr '\t\n' ' ,' <"$tmp/back.smi")" = "CCO ethanol,FC=CF,"
"$qel" mol draw 'Cl.NC(=O)c1ccccc1' "$tmp/smiles.png"; rc=$?
check "mol draw of SMILES text exits 0" test $rc = 0 -a -s "$tmp/smiles.png"
"$qel" mol draw "$tmp/m.smi" --record 4 "$tmp/smi4.png" 2>/dev/null; rc=$?
check "mol draw of a .smi record exits 0" test $rc = 0 -a -s "$tmp/smi4.png"

# mol layout: same structures, new coordinates, a report when writing a file.
"$qel" mol layout --seed 5 --scramble "$data/cstruct/small.sdf" "$tmp/lay.sdf" >"$tmp/report"; rc=$?
check "mol layout exits 0" test $rc = 0
check "mol layout reports one line per record" test "$(cut -f1,2 "$tmp/report" | tr '\t' ' ' | tr '\n' ,)" = \
  "1 ethanol,2 acetic acid,3 benzene,4 sodium acetate,5 heavy water,6 caffeine,"
check "mol layout does not add crossings to benzene" test "$(awk -F'\t' '$1 == 3 {print $5}' "$tmp/report")" = 0
"$qel" mol info "$tmp/lay.sdf" | cut -f2-8 >"$tmp/info.lay"
cut -f2-8 "$tmp/info.sdf.tsv" >"$tmp/info.orig"
check "mol layout keeps every structure" cmp -s "$tmp/info.orig" "$tmp/info.lay"
check "mol layout changes the coordinates" test "$(sed -n 5p "$tmp/lay.sdf")" != "$(sed -n 5p "$data/cstruct/small.sdf")"
"$qel" mol split "$data/cstruct/small.sdf" "$tmp/split" >/dev/null
"$qel" mol layout --seed 1 "$tmp/split/0003.mol" >"$tmp/benzene.mol"
check "mol layout of one structure writes a molfile to stdout" test "$(grep -c 'V2000' "$tmp/benzene.mol")" = 1 -a \
  "$(grep -c '\$\$\$\$' "$tmp/benzene.mol")" = 0
"$qel" mol layout "$data/cstruct/small.sdf" "$tmp/six.mol" 2>"$tmp/err"; rc=$?
check "mol layout refuses six structures for one molfile" test $rc = 1
"$qel" mol layout "$data/cstruct/small.sdf" "$tmp/out.png" 2>/dev/null; rc=$?
check "mol layout refuses other formats with 2" test $rc = 2

# Results that cannot be written are a failure, and a failed write never
# loses what a file held or removes what the command did not create.
"$qel" roman 5 >/dev/full 2>"$tmp/err"; rc=$?
check "output to a full device exits 1" test $rc = 1
check "output to a full device says so" grep -q '^qel roman: cannot write standard output' "$tmp/err"
"$qel" help >/dev/full 2>/dev/null; rc=$?
check "help to a full device exits 1" test $rc = 1
printf 'precious\n' >"$tmp/keep.sdf"
"$qel" mol convert "$tmp" "$tmp/keep.sdf" 2>/dev/null; rc=$?
check "mol convert of a directory fails" test $rc != 0
check "mol convert of a directory keeps its output" test "$(cat "$tmp/keep.sdf")" = precious
"$qel" mol convert "$tmp/bad.mcx" "$tmp/keep.sdf" 2>"$tmp/err"; rc=$?
check "mol convert with a bad record exits 1" test $rc = 1
check "mol convert with a bad record keeps its output" test "$(cat "$tmp/keep.sdf")" = precious
"$qel" mol convert --skip-bad "$tmp/bad.mcx" "$tmp/keep.sdf" 2>"$tmp/err"; rc=$?
check "mol convert --skip-bad writes the good records" test $rc = 0 -a "$(grep -c '^[$][$][$][$]' "$tmp/keep.sdf")" = 5
check "mol convert --skip-bad names the record it left out" grep -q '^qel mol: .*record 1' "$tmp/err"
ln -s /dev/full "$tmp/full.png"
"$qel" marks "$tmp/full.png" 2>"$tmp/err"; rc=$?
check "a picture to a full device exits 1" test $rc = 1
check "a picture to a full device keeps the link" test -L "$tmp/full.png"
check "a failed write names the command" grep -q '^qel marks: ' "$tmp/err"
printf 'precious\n' >"$tmp/keep.png"
(trap '' XFSZ; ulimit -f 1; "$qel" marks "$tmp/keep.png" 2>/dev/null); rc=$?
check "a picture beyond the size limit exits 1" test $rc = 1
check "a picture beyond the size limit keeps the old file" test "$(cat "$tmp/keep.png")" = precious
check "a failed write leaves no temporary" test "$(ls -A "$tmp" | grep -c '\.tmp$')" = 0
ln -s /dev/full "$tmp/cut.jpg"
"$qel" atlas cut "$tmp/sheet.xml" 10 0 0 10 "$tmp/cut.xml" >/dev/null 2>&1; rc=$?
check "atlas cut that cannot write its image exits 1" test $rc = 1
check "atlas cut that failed leaves no calibration" test ! -e "$tmp/cut.xml"

# geodb: changes need an existing database; writers take turns.
"$qel" geodb add-town "$tmp/nodb" Bern 46.95 7.45 2>"$tmp/err"; rc=$?
check "geodb add-town on a missing database exits 1" test $rc = 1
check "geodb add-town on a missing database creates nothing" test -z "$(ls "$tmp" | grep '^nodb')"
check "geodb names the missing database" grep -q '^qel geodb: .*no such database' "$tmp/err"
"$qel" geodb gc "$tmp/nodb" 2>/dev/null; rc=$?
check "geodb gc on a missing database exits 1" test $rc = 1
"$qel" geodb delete "$tmp/nodb" 1 2>/dev/null; rc=$?
check "geodb delete on a missing database exits 1" test $rc = 1
check "geodb changes on a missing database create nothing" test -z "$(ls "$tmp" | grep '^nodb')"
"$qel" geodb create "$tmp/towns" >/dev/null
for w in 1 2; do
  (for i in $(seq 1 15); do "$qel" geodb add-town "$tmp/towns" "w${w}t$i" 1 2 >/dev/null || echo fail; done) \
    >"$tmp/writer$w" &
done
wait
check "concurrent writers all succeed" test ! -s "$tmp/writer1" -a ! -s "$tmp/writer2"
check "concurrent writers lose no town" test "$("$qel" geodb list "$tmp/towns" | wc -l)" = 30

# The argument layer: numbers whole or refused, ranges checked, one shape.
cd "$tmp" || exit 1
for bad in "marks --scale 3x out.png" "marks --scale 17 out.png" "marks out.png --scale" "marks --bogus out.png" \
  "fit --poly 3x s.csv" "test --alpha 0.05junk s.csv" "cpu --delay ''" "cpu --delay" \
  "map render sheet.xml m.png --size 100x80junk" "som train --radius 2.5 s.csv o.xml"; do
  eval "\"\$qel\" $bad" >/dev/null 2>"$tmp/err"; rc=$?
  check "$bad exits 2" test $rc = 2
  check "$bad names the command once" test "$(grep -c "^qel $(echo "$bad" | cut -d' ' -f1): " "$tmp/err")" = 1
done
check "marks --scale writes no file named after an option" test ! -e "$tmp/--scale" -a ! -e "$tmp/out.png"
"$qel" marks --bogus out.png 2>"$tmp/err"
check "an unknown option is named" grep -q "unknown option '--bogus'" "$tmp/err"
"$qel" marks out.png --scale 2>"$tmp/err"
check "a missing value is named" grep -q -- '--scale needs a value (missing)' "$tmp/err"
"$qel" marks --scale=2 "$tmp/m2.png" >/dev/null; rc=$?
check "marks --scale=2 exits 0" test $rc = 0 -a -s "$tmp/m2.png"
cd - >/dev/null || exit 1
printf 'a,b\n1,2\n3,1\n2,2\n5,4\n' >"$tmp/som.csv"
timeout 60 "$qel" som train --size 3x2 --steps 2 --radius 2000000000 "$tmp/som.csv" "$tmp/som.xml" 2>/dev/null; rc=$?
check "som with a huge radius finishes" test $rc = 0 -a -s "$tmp/som.xml"
"$qel" calib 2>"$tmp/err" >"$tmp/out"; rc=$?
check "calib without arguments prints its usage on stderr" test $rc = 2 -a ! -s "$tmp/out" -a -s "$tmp/err"
for c in calib geo; do
  "$qel" help $c >"$tmp/out"
  check "help $c shows the full help" test "$(wc -l <"$tmp/out")" -gt 5
done
"$qel" help marks >"$tmp/out"
check "help marks lists its options" grep -q -- '--scale N' "$tmp/out"
"$qel" --completion >"$tmp/qel.bash"
check "completion script is valid bash" bash -n "$tmp/qel.bash"
check "completion knows the options of marks" grep -q 'marks) opts="--scale"' "$tmp/qel.bash"
"$qel" tags --bogus 2>/dev/null; rc=$?
check "tags --bogus exits 2" test $rc = 2
printf '<x sig="QELKitset" vers="1.0" id="a">\n</x>\n' | "$qel" tags - >"$tmp/out"; rc=$?
check "tags reads standard input" test $rc = 0 -a "$(tr -s ' ' <"$tmp/out")" = ' x id="a"'
timeout 20 "$qel" tags /dev/zero >/dev/null 2>&1; rc=$?
check "tags ends on /dev/zero" test $rc != 124

# Readers: endless lines, binary input, directories and byte order marks.
for cmd in "grep x" "formula" "cas" "geo latlon"; do
  head -c 3000000 /dev/zero | tr '\0' 'a' | timeout 20 "$qel" $cmd - >/dev/null 2>"$tmp/err"; rc=$?
  check "$cmd - refuses an endless line" test $rc = 1
  check "$cmd - says the line is too long" grep -q 'line 1: longer than' "$tmp/err"
done
timeout 20 "$qel" grep x /dev/zero >/dev/null 2>"$tmp/err"; rc=$?
check "grep refuses binary input at once" test $rc = 1
check "grep names binary input" grep -q 'binary input' "$tmp/err"
timeout 20 "$qel" calib show /dev/zero >/dev/null 2>&1; rc=$?
check "calib show ends on /dev/zero" test $rc = 1
"$qel" grep x "$tmp" 2>"$tmp/err"; rc=$?
check "grep refuses a directory with a message" test $rc = 1 -a -s "$tmp/err"
printf '\357\273\277x,y\n1,2\n2,4\n3,6\n' >"$tmp/bom.csv"
"$qel" stats --tsv --column x "$tmp/bom.csv" >"$tmp/out"; rc=$?
check "a byte order mark does not stay in the first name" test $rc = 0
printf '\357\273\277abc\n' | "$qel" grep '^abc' >/dev/null; rc=$?
check "grep skips a byte order mark" test $rc = 0
# Commands that compute without some cells say how many they left out.
printf 'x y\n1 2\n2 NA\n3 5\nNA 7\n4 9\n' >"$tmp/gaps.txt"
"$qel" fit "$tmp/gaps.txt" >"$tmp/out" 2>"$tmp/err"; rc=$?
check "fit with gaps succeeds" test $rc = 0
check "fit says how many rows it left out" grep -q '^qel fit: .*gaps.txt: 2 rows without a number left out$' "$tmp/err"
"$qel" test ttest --paired "$tmp/gaps.txt" >"$tmp/out" 2>"$tmp/err"; rc=$?
check "paired test with gaps succeeds" test $rc = 0
check "paired test leaves out whole rows" grep -q '^qel test: .*gaps.txt: 2 rows without a number left out$' "$tmp/err"
# Pairs (1,2) (3,5) (4,9): differences x - y of -1 -2 -5, mean -8/3, sd sqrt(13/3).
check "paired test keeps the pairs together" test "$(grep '^t' "$tmp/out" | cut -f2 | cut -c1-7)" = -2.2188
"$qel" test mwu "$tmp/gaps.txt" >"$tmp/out" 2>"$tmp/err"; rc=$?
check "two-column test counts each column's gaps" test "$(grep -c 'cell without a number left out' "$tmp/err")" = 2
printf '1\n2\n3\n' >"$tmp/full.txt"
"$qel" test sw "$tmp/full.txt" >"$tmp/out" 2>"$tmp/err"
check "no note without gaps" test ! -s "$tmp/err"

echo "$passed passed, $failed failed"
test $failed = 0
