# Geodesy: famous places to UTM (Bergen lies in the widened Norway zone 32V,
# Longyearbyen in Svalbard's 33X, the South Pole in UPS) and back again in a
# pipeline; a zone; a datum shift from the British national grid's datum to
# WGS 84; earth-centred coordinates; a look into the datum table.
places='48.8584 2.2945
40.6892 -74.0445
-33.8568 151.2153
60.3913 5.3221
78.2232 15.6267
-90 0'
echo "\$ qel geo utm --decimals 3 <<< (Eiffel Tower, Statue of Liberty, Sydney Opera House, Bergen, Longyearbyen, South Pole)"
"$qel" geo utm --decimals 3 <<< "$places"
echo
echo "\$ ... | qel geo utm | qel geo latlon --decimals 7"
"$qel" geo utm <<< "$places" | "$qel" geo latlon --decimals 7
echo
run geo zone 47.3769 8.5417
run geo helmert "ORDNANCE GB 1936" WGS84 51.5007 -0.1246 50
run geo ecef 47.3769 8.5417 408
run geo datums --grep amersfoort
