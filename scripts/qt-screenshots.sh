#!/usr/bin/env bash
# The README's pictures of the two viewers, drawn by the Qt host on the
# offscreen platform (no display needed): Europe on the NASA Visible Earth
# picture of xplanet-images with graticule and capitals, and caffeine with
# the mouse resting on its first atom.
# Usage: scripts/qt-screenshots.sh BUILD_DIR   (a build with Qt 6: qel view exists)
set -eu
build=${1:?usage: qt-screenshots.sh BUILD_DIR}
cd "$(dirname "$0")/.."
earth=$(dpkg -L xplanet-images 2>/dev/null | grep '/earth\.jpg$' | head -1)
[ -n "$earth" ] || { echo "xplanet-images is not installed (scripts/install-deps)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=offscreen
cat > "$tmp/earth.xml" <<XML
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
python3 - data/geobasics/countries.csv > "$tmp/capitals.xml" <<'PY'
import csv, sys
from xml.sax.saxutils import quoteattr
print('<?xml version="1.0"?>')
print('<gmlandmarks sig="QELKitset" vers="1.0" id="capitals">')
for r in csv.DictReader(open(sys.argv[1], encoding="latin-1")):
    if r["capital_lat"] and r["capital_lon"]:
        print('<landmark lat="%s" long="%s" element="Square" size="2" colorfg="000000FF" colorbg="0000FFFF" '
              'captext=%s capsize="7" capfgcol="00FFFFFF" captransp="TRUE" capdy="4" caphal="2" />'
              % (r["capital_lat"], r["capital_lon"], quoteattr(r["capital"])))
print('</gmlandmarks>')
PY
"$build/tools/qel/qel" view map "$tmp/earth.xml" --landmarks "$tmp/capitals.xml" --center 48 12 --zoom 2.5 \
  --graticule --screenshot docs/img/map_viewer_qt.png
"$build/examples/example_structure_viewer_qt" data/cstruct/small.sdf 6 --screenshot docs/img/structure_viewer_qt.png
echo "written: docs/img/map_viewer_qt.png docs/img/structure_viewer_qt.png"
