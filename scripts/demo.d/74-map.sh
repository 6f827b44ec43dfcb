# The map view, headless: the NASA Visible Earth picture of the xplanet-images
# package (2048 x 1024, plate carree) calibrated with the affine model from
# four reference points, the capitals of the country table as landmarks, and
# Europe rendered with its graticule and the reference points into a PNG;
# then central Europe cut from it and calibrated in UTM zone 32N from
# positions whose pixels the plate carree gives, rendered with its UTM grid.
. scripts/earth-map.sh
earth=$(earth_image)
if [ -z "$earth" ]; then
  echo "(xplanet-images is not installed: scripts/install-deps installs it)"
  return 0 2>/dev/null || exit 0
fi
dir="${TMPDIR:-/tmp}/qel-map"
mkdir -p "$dir"
write_earth_calibration "$earth" "$dir/earth.xml"
write_capitals "$dir/capitals.xml"
run map render "$dir/earth.xml" "$dir/europe.png" --size 900x600 --center 50 12 --zoom 2.5 --graticule --points \
  --landmarks "$dir/capitals.xml"
echo "(written: $dir/europe.png)"

echo "\$ qel atlas cut $dir/earth.xml 56 3 42 15 $dir/central.xml --scale 4 --caption 'Central Europe'"
"$qel" atlas cut "$dir/earth.xml" 56 3 42 15 "$dir/central.xml" --scale 4 --caption "Central Europe" | tee "$dir/central.txt"
size=$(cut -f2,3 "$dir/central.txt" | tr '\t' x)
for lat in 43 46 49 52 55; do for lon in 6 7.5 9 10.5 11.9; do echo "$lat $lon"; done; done > "$dir/positions.txt"
"$qel" geo utm - < "$dir/positions.txt" | cut -f2,3 > "$dir/utm.txt"
"$qel" calib geo2px "$dir/central.xml" < "$dir/positions.txt" > "$dir/pixels.txt"
# Reference points: northing, easting, pixel x, pixel y.
paste "$dir/utm.txt" "$dir/pixels.txt" | awk -F'\t' '{ print $2 "\t" $1 "\t" $3 "\t" $4 }' > "$dir/utm-points.tsv"
echo "\$ qel calib fit --model utm --zone 32N --size $size ... $dir/utm-points.tsv > $dir/central-utm.xml"
"$qel" calib fit --model utm --zone 32N --size "$size" --map "$dir/central.jpg" \
  --caption "Central Europe, UTM zone 32N" "$dir/utm-points.tsv" > "$dir/central-utm.xml"
run calib show "$dir/central-utm.xml" | grep -v '^point'
run map render "$dir/central-utm.xml" "$dir/central-utm.png" --size 600x600 --zoom 1.8 --utm-grid --points
echo "(written: $dir/central-utm.png)"
