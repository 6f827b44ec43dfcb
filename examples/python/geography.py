"""qel.geo: UTM on arrays, a datum shift, and a small geographic database.

Run from the project root: python3 examples/python/geography.py
"""
import pathlib
import tempfile

import numpy as np

from qel import geo

lat = np.array([48.2082, 51.5074, -33.8688])
lon = np.array([16.3738, -0.1278, 151.2093])
u = geo.utm(lat, lon)
for i in range(lat.size):
    hemisphere = "S" if u.south[i] else "N"
    print(f"zone {u.zone[i]}{hemisphere}  E {u.easting[i]:.1f}  N {u.northing[i]:.1f}")
back = geo.latlon(u.zone, u.south, u.easting, u.northing)
print("round trip error (deg):", np.abs(back.lat - lat).max())

# ED50 in Denmark to WGS 84: some 100 m.
shifted = geo.helmert("EUROPEAN DATUM 1950 (Denmark)", "WGS84", 55.676, 12.568, 0.0)
print(f"Copenhagen ED50 -> WGS 84: {shifted.lat:.6f}, {shifted.lon:.6f}")

with tempfile.TemporaryDirectory() as scratch:
    base = str(pathlib.Path(scratch) / "towns")
    with geo.GeoDB(base, mode="w") as db:
        for name, la, lo in [("Vienna", 48.2082, 16.3738), ("Graz", 47.0707, 15.4395), ("Linz", 48.3069, 14.2858)]:
            db.add_point(name, la, lo)
    with geo.GeoDB(base) as db:
        print("north of 48 N:", [item.name for item in db.bbox(48.0, 9.0, 49.0, 17.0)])
