# The atlas, headless: the NASA Visible Earth picture of the map view demo
# (plate carree) as the world map, Europe cut from it and France cut from
# Europe, each four times finer than the one it came from, with their
# calibrations. A zoom sequence on Paris is rendered the way zoom clicks on
# the atlas control go: enter at the world, then in twice, each step from
# the resolution of the map shown before it.
. scripts/earth-map.sh
earth=$(earth_image)
if [ -z "$earth" ]; then
  echo "(xplanet-images is not installed: scripts/install-deps installs it)"
  return 0 2>/dev/null || exit 0
fi
dir="${TMPDIR:-/tmp}/qel-atlas"
mkdir -p "$dir"
write_earth_calibration "$earth" "$dir/earth.xml"
# Cutting writes each map's image beside its calibration with corners and
# resolution, which registration reads; the world is "cut" whole for that.
run atlas cut "$dir/earth.xml" 90 -180 -90 180 "$dir/world.xml" --caption World
run atlas cut "$dir/world.xml" 72 -25 34 45 "$dir/europe.xml" --scale 4 --caption Europe
run atlas cut "$dir/europe.xml" 51.5 -5.5 42 8.5 "$dir/france.xml" --scale 4 --caption France
printf 'world.xml\neurope.xml\nfrance.xml\n' > "$dir/atlas.txt"
res=
for k in 1 2 3; do
  echo "\$ qel atlas render $dir/atlas.txt 48.86 2.35 $dir/zoom$k.png ${res:+--resolution $res}"
  line=$("$qel" atlas render "$dir/atlas.txt" 48.86 2.35 "$dir/zoom$k.png" ${res:+--resolution "$res"}) || break
  echo "$line"
  res=$(printf '%s\n' "$line" | cut -f2)
done
echo "(written: $dir/zoom1.png .. zoom3.png)"
