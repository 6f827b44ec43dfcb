# The map view, headless: the NASA Visible Earth picture of the xplanet-images
# package (2048 x 1024, plate carree) calibrated with the affine model from
# four reference points, the capitals of the country table as landmarks, and
# Europe rendered with its graticule and the reference points into a PNG.
earth=$(dpkg -L xplanet-images 2>/dev/null | grep '/earth\.jpg$' | head -1)
if [ -z "$earth" ]; then
  echo "(xplanet-images is not installed: scripts/install-deps installs it)"
  return 0 2>/dev/null || exit 0
fi
dir="${TMPDIR:-/tmp}/qel-map"
mkdir -p "$dir"
cat > "$dir/earth.xml" <<XML
<?xml version="1.0"?>
<geomap sig="QELKitset" vers="1.0" id="earth" model="equirect" map="$earth" caption="NASA Visible Earth">
<corners>
[90,-180] [-90,-180] [-90,180] [90,180]
</corners>
<calquads npoints="4">
[45,-90,512,256] [-45,-90,512,768] [45,90,1536,256] [0,0,1024,512]
</calquads>
</geomap>
XML
{
  echo '<?xml version="1.0"?>'
  echo '<gmlandmarks sig="QELKitset" vers="1.0" id="capitals">'
  python3 - data/geobasics/countries.csv <<'PY'
import csv, sys
from xml.sax.saxutils import quoteattr
for r in csv.DictReader(open(sys.argv[1], encoding="latin-1")):
    if r["capital_lat"] and r["capital_lon"]:
        print('<landmark lat="%s" long="%s" element="Square" size="2" colorfg="000000FF" colorbg="0000FFFF" '
              'captext=%s capsize="7" capfgcol="00FFFFFF" captransp="TRUE" capdy="4" caphal="2" />'
              % (r["capital_lat"], r["capital_lon"], quoteattr(r["capital"])))
PY
  echo '</gmlandmarks>'
} > "$dir/capitals.xml"
run map render "$dir/earth.xml" "$dir/europe.png" --size 900x600 --center 50 12 --zoom 2.5 --graticule --points \
  --landmarks "$dir/capitals.xml"
echo "(written: $dir/europe.png)"
