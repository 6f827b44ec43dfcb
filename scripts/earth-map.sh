# Shared by the map demos and the README pictures (sourced from the project
# root): the NASA Visible Earth picture of the xplanet-images package
# (2048 x 1024, plate carree), its calibration with the affine model from
# four reference points, and the capitals of the country table as landmarks.

# The picture's path, or nothing when the package is not installed.
earth_image() {
  dpkg -L xplanet-images 2>/dev/null | grep '/earth\.jpg$' | head -1
}

# write_earth_calibration IMAGE OUT.xml
write_earth_calibration() {
  cat > "$2" <<XML
<?xml version="1.0"?>
<geomap sig="QELKitset" vers="1.0" id="earth" model="equirect" map="$1" caption="NASA Visible Earth">
<corners>
[90,-180] [-90,-180] [-90,180] [90,180]
</corners>
<calquads npoints="4">
[45,-90,512,256] [-45,-90,512,768] [45,90,1536,256] [0,0,1024,512]
</calquads>
</geomap>
XML
}

# write_capitals OUT.xml
write_capitals() {
  python3 - data/geobasics/countries.csv > "$1" <<'PY'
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
}
