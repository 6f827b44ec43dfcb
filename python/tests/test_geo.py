import os
import shutil

import numpy as np
import pytest

import qel
from qel import geo


def test_utm_round_trip_vectorised_and_scalar():
    rng = np.random.default_rng(1)
    lat = rng.uniform(-79.9, 83.9, 1000)
    lon = rng.uniform(-180, 179.999, 1000)
    u = geo.utm(lat, lon)
    assert u.zone.dtype == np.int32 and u.easting.shape == (1000,)
    np.testing.assert_array_equal(u.south, lat < 0)
    back = geo.latlon(u.zone, u.south, u.easting, u.northing)
    np.testing.assert_allclose(back.lat, lat, atol=1e-9)
    np.testing.assert_allclose(back.lon, lon, atol=1e-9)
    # Scalars in, scalars out; the central meridian of zone 31 at the equator.
    z, south, e, n = geo.utm(0.0, 3.0)
    assert (z, south, e, n) == (31, False, pytest.approx(500000.0), pytest.approx(0.0, abs=1e-6))
    assert isinstance(e, float)
    # Southern Norway belongs to zone 32; outside the grid: zone 0 and NaN.
    assert geo.utm(60.0, 4.0).zone == 32
    polar = geo.utm(85.0, 0.0)
    assert polar.zone == 0 and np.isnan(polar.easting)


def test_latlon_refuses_bad_zones_and_broadcasts():
    with pytest.raises(ValueError, match="zone"):
        geo.latlon(61, False, 500000.0, 0.0)
    with pytest.raises(ValueError, match="broadcast"):
        geo.latlon([31, 32], False, [1.0, 2.0, 3.0], 0.0)
    r = geo.latlon(31, False, [500000.0, 500000.0], [0.0, 1000.0])
    assert r.lat.shape == (2,) and r.lon[0] == pytest.approx(3.0)


def test_ecef_and_back():
    lat, lon, h = np.array([0.0, 45.0, -89.9]), np.array([0.0, 90.0, -120.0]), np.array([0.0, 100.0, -5.0])
    x, y, z = geo.ecef(lat, lon, h)
    assert x[0] == pytest.approx(6378137.0)
    g = geo.geodetic(x, y, z)
    np.testing.assert_allclose(g.lat, lat, atol=1e-9)
    np.testing.assert_allclose(g.h, h, atol=1e-5)
    grs = geo.ecef(0.0, 0.0, ellipsoid="GRS80")
    assert grs.x == pytest.approx(6378137.0)
    with pytest.raises(ValueError, match="ellipsoid"):
        geo.ecef(0.0, 0.0, ellipsoid="Mars")


def test_helmert_by_number_and_name():
    table = geo.datums()
    assert len(table) == 271 and table[0].number == 1
    wgs84 = next(d for d in table if d.name == "WORLD GEODETIC SYSTEM 1984")
    denmark = next(d for d in table if d.label == "EUROPEAN DATUM 1950 (Denmark)")
    a = geo.helmert(denmark.number, wgs84.number, 55.0, 12.0, 0.0)
    b = geo.helmert("EUROPEAN DATUM 1950 (Denmark)", "WGS84", 55.0, 12.0)
    assert a == b
    # A shift of some 100 m, and back again to the centimetre.
    assert 1e-4 < abs(a.lat - 55.0) + abs(a.lon - 12.0) < 1e-2
    back = geo.helmert("WGS84", denmark.number, a.lat, a.lon, a.h)
    assert back.lat == pytest.approx(55.0, abs=1e-6) and back.lon == pytest.approx(12.0, abs=1e-6)
    arr = geo.helmert(denmark.number, "WGS84", [55.0, 56.0], [12.0, 10.0])
    assert arr.lat.shape == (2,) and arr.lat[0] == a.lat
    with pytest.raises(ValueError, match="names .* datums"):
        geo.helmert("EUROPEAN DATUM 1950", "WGS84", 55.0, 12.0)
    with pytest.raises(ValueError, match="1..271"):
        geo.helmert(0, "WGS84", 55.0, 12.0)
    with pytest.raises(ValueError, match="lat"):
        geo.helmert("WGS84", "WGS72", 91.0, 0.0)


def test_geodb_context_manager(tmp_path):
    base = str(tmp_path / "places")
    with geo.GeoDB(base, mode="w") as db:
        vienna = db.add_point("Vienna", 48.2, 16.37)
        graz = db.add_point("Graz", 47.07, 15.44)
        db.add_point("Quito", -0.22, -78.5)
        assert len(db) == 3 and graz == vienna + 1
    with pytest.raises(ValueError, match="closed"):
        len(db)
    with geo.GeoDB(base) as db:
        found = db.bbox(46.0, 14.0, 49.0, 17.0)
        assert sorted(i.name for i in found) == ["Graz", "Vienna"]
        assert found[0].kind == "Town" and found[0].lat_low == pytest.approx(48.2, abs=1e-5)
        assert db.bbox(46.0, 14.0, 49.0, 17.0, kind="Lake") == []
        with pytest.raises(qel.GeoError):
            db.add_point("Linz", 48.3, 14.3)  # read only
        with pytest.raises(ValueError):
            db.bbox(0, 0, 1, 1, kind="Volcano")
    with pytest.raises(ValueError, match="latitude"):
        with geo.GeoDB(base, "w") as db:
            db.add_point("Nowhere", 95.0, 0.0)
    with pytest.raises(qel.FileError) as missing:
        geo.GeoDB(str(tmp_path / "missing"))
    assert isinstance(missing.value, OSError)


SHEET = """<geomap sig="QELKitset" vers="1.0" id="s" model="equirect" map="sheet.png">
<corners>
[10,0] [0,0] [0,10] [10,10]
</corners>
<calquads npoints="4">
[10,0,0,0] [0,0,0,100] [10,10,100,0] [5,5,50,50]
</calquads>
</geomap>
"""


@pytest.fixture
def sheet(tmp_path, data_dir):
    shutil.copy(data_dir / "graphics" / "lines.png", tmp_path / "sheet.png")
    (tmp_path / "sheet.xml").write_text(SHEET)
    return tmp_path / "sheet.xml"


def test_calibration_converts_arrays(sheet):
    cal = geo.Calibration.load(str(sheet))
    assert cal.model == "equirect"
    lat, lon = cal.pixel_to_geo([0.0, 50.0, 100.0], [100.0, 50.0, 0.0])
    np.testing.assert_allclose(lat, [0.0, 5.0, 10.0], atol=1e-9)
    np.testing.assert_allclose(lon, [0.0, 5.0, 10.0], atol=1e-9)
    x, y = cal.geo_to_pixel(np.array([2.5, 7.5]), np.array([1.0, 9.0]))
    np.testing.assert_allclose(x, [10.0, 90.0], atol=1e-9)
    np.testing.assert_allclose(y, [75.0, 25.0], atol=1e-9)
    assert isinstance(cal.pixel_to_geo(10.0, 10.0).lat, float)
    with pytest.raises(qel.FileError):
        geo.Calibration.load(str(sheet.parent / "none.xml"))
    (sheet.parent / "empty.xml").write_text("<nothing/>\n")
    with pytest.raises(qel.GeoError, match="no calibration"):
        geo.Calibration.load(str(sheet.parent / "empty.xml"))


def test_render_map_writes_a_picture(sheet, tmp_path):
    cal = geo.Calibration.load(str(sheet))
    out = tmp_path / "map.png"
    geo.render_map(cal, str(out), size=(200, 150), graticule=True, points=True)
    assert out.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    with pytest.raises(ValueError, match="zoom"):
        geo.render_map(cal, str(out), zoom=0)
    os.remove(tmp_path / "sheet.png")
    with pytest.raises(qel.GeoError, match="image"):
        geo.render_map(cal, str(out))
