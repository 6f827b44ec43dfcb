# A geographic database of the world's capitals, imported from columns 8 to
# 11 (capital, its latitude, longitude and elevation) of the country table,
# then asked which capitals lie in a box around the Alps, which ones in the
# southern tropics of South America, and where the item with ItemID 1 is.
gdb="${TMPDIR:-/tmp}/qel-capitals"
rm -f "$gdb".qelg*
run geodb create "$gdb" "Capitals of the world"
run geodb import "$gdb" --columns 8,9,10,11 data/geobasics/countries.csv
run geodb info "$gdb"
run geodb bbox "$gdb" 45 49 5 17
run geodb bbox "$gdb" -23.5 0 -82 -34 --kind town
run geodb find "$gdb" --id 1
rm -f "$gdb".qelg*
