// qel.geo, geodesy: UTM, Cartesian (ECEF) coordinates, datum shifts and the
// tables of ellipsoids and datums, vectorised over NumPy arrays.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <qel/geo/geobasics/datums.h>
#include <qel/geo/geobasics/ellipsoids.h>
#include <qel/geo/geobasics/geocentric.h>
#include <qel/geo/geobasics/utm.h>

#include "common/arrays.h"
#include "common/elementwise.h"
#include "common/records.h"
#include "geo/geo_internal.h"

namespace qel_python {

namespace {

using namespace QEL_geobasics;

// Record types created in BindGeodesy and called by the converters below to pack their results.
py::handle utm_type, latlon_type, ecef_type, geodetic_type, datum_type, ellipsoid_type;

// Whitespace, underscores and hyphens are dropped and the rest is upper-cased, so "gel_WGS-84" and
// "GELWGS84" compare equal. Every name lookup below compares folded forms.
std::string Folded(std::string s) {
  std::string out;
  for (unsigned char c : s)
    if (!std::isspace(c) && c != '_' && c != '-') out += char(std::toupper(c));
  return out;
}

// Trims the trailing spaces of a fixed-width table field. An all-space field becomes "" because
// npos + 1 wraps to 0.
std::string Trimmed(const char* s) {
  std::string t = s;
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

// "NAME (Area)": how datums() labels a datum whose name alone is ambiguous.
std::string DatumLabel(int32_t number) {
  // The pointer from GeoDatum is dereferenced directly, so callers pass only numbers in
  // 1..kGeoDatumCount.
  const TGeoDatum& d = *GeoDatum(number);
  return Trimmed(d.Name) + " (" + Trimmed(d.Area) + ")";
}

// Broadcast inputs as contiguous arrays of doubles, with their count.
struct Inputs {
  std::vector<Doubles> arrays;
  std::vector<py::ssize_t> shape;
  // All arrays share one broadcast shape, so the first array's size is the element count. No
  // inputs gives zero.
  py::ssize_t size() const { return arrays.empty() ? 0 : arrays[0].size(); }
  const double* operator[](size_t i) const { return arrays[i].data(); }
};

Inputs Take(const std::vector<std::pair<py::handle, const char*>>& in) {
  Inputs r;
  // Broadcast fills r.shape with the common shape and returns one array per input, in the order
  // given.
  r.arrays = Broadcast(in, r.shape);
  return r;
}

// The output arrays are Python objects, so they are allocated while the GIL is held. Only the loop
// over raw pointers runs unlocked.
py::object Utm(py::handle lat, py::handle lon, py::handle ellipsoid) {
  const TGeoEllipsoid e = EllipsoidArg(ellipsoid);
  const Inputs in = Take({{lat, "lat"}, {lon, "lon"}});
  auto zone = NewArray<int32_t>(in.shape);
  auto south = NewArray<bool>(in.shape);
  auto easting = NewArray<double>(in.shape), northing = NewArray<double>(in.shape);
  {
    py::gil_scoped_release unlocked;
    int32_t* z = zone.mutable_data();
    bool* s = south.mutable_data();
    double *x = easting.mutable_data(), *y = northing.mutable_data();
    for (py::ssize_t i = 0, n = in.size(); i < n; ++i) {
      LatLongToUTM(in[0][i], in[1][i], e, z[i], x[i], y[i]);
      // The hemisphere flag comes from the latitude's sign, so both 0.0 and -0.0 count as north;
      // for example, lat -33.9 gives south = True.
      s[i] = in[0][i] < 0;
    }
  }
  // ScalarIfZeroDim turns 0-d results back into scalars, so scalar inputs give scalar fields.
  return utm_type(ScalarIfZeroDim(zone), ScalarIfZeroDim(south), ScalarIfZeroDim(easting),
                  ScalarIfZeroDim(northing));
}

py::object LatLon(py::handle zone, py::handle south, py::handle easting, py::handle northing, py::handle ellipsoid) {
  const TGeoEllipsoid e = EllipsoidArg(ellipsoid);
  // MapElements calls the lambda once per broadcast element, with the four inputs in u, the two
  // outputs in g and the element index i for messages.
  return latlon_type(*MapElements<2>(
      {{zone, "zone"}, {south, "south"}, {easting, "easting"}, {northing, "northing"}},
      [e](const double* u, double* g, py::ssize_t i) {
        // The negated range test also rejects NaN, and the floor test rejects fractions: 12.5
        // fails because floor gives 12.0. south arrives as a double, so any non-zero value selects
        // the southern hemisphere.
        if (!(u[0] >= 1 && u[0] <= 60) || u[0] != std::floor(u[0]))
          throw py::value_error("zone: whole numbers 1..60, found " + std::to_string(u[0]) + " at index " +
                                std::to_string(i));
        UTMToLatLong(u[2], u[3], static_cast<int32_t>(u[0]), u[1] != 0, e, g[0], g[1]);
      }));
}

py::object Ecef(py::handle lat, py::handle lon, py::handle h, py::handle ellipsoid) {
  const TGeoEllipsoid e = EllipsoidArg(ellipsoid);
  // The ellipsoid is resolved once, before the per-element loop, and the lambda captures it by
  // value.
  return ecef_type(*MapElements<3>({{lat, "lat"}, {lon, "lon"}, {h, "h"}}, [e](const double* g, double* c, py::ssize_t) {
    GeoToCartesian(g[0], g[1], g[2], e, c[0], c[1], c[2]);
  }));
}

py::object Geodetic(py::handle x, py::handle y, py::handle z, py::handle ellipsoid) {
  const TGeoEllipsoid e = EllipsoidArg(ellipsoid);
  return geodetic_type(*MapElements<3>({{x, "x"}, {y, "y"}, {z, "z"}}, [e](const double* c, double* g, py::ssize_t) {
    CartesianToGeo(c[0], c[1], c[2], e, g[0], g[1], g[2]);
  }));
}

py::object Helmert(py::handle src, py::handle dst, py::handle lat, py::handle lon, py::handle h) {
  // Both datums are resolved, and any name error raised, before any element is converted.
  const int32_t from = DatumArg(src, "src"), to = DatumArg(dst, "dst");
  return geodetic_type(*MapElements<3>(
      {{lat, "lat"}, {lon, "lon"}, {h, "h"}}, [from, to](const double* g, double* r, py::ssize_t i) {
        // Checks run per element, so the error names the failing index; for example, lat 91 at
        // index 3 stops the whole call. NaN fails the negated tests as well.
        if (!(std::fabs(g[0]) <= 90)) throw py::value_error("lat: -90..90, at index " + std::to_string(i));
        if (!(std::fabs(g[1]) <= 180)) throw py::value_error("lon: -180..180, at index " + std::to_string(i));
        if (!std::isfinite(g[2])) throw py::value_error("h: NaN or infinity at index " + std::to_string(i));
        HelmertTransform(from, g[0], g[1], g[2], to, r[0], r[1], r[2]);
      }));
}

py::list Datums() {
  py::list out;
  // Numbers run over 1..kGeoDatumCount, the same range DatumArg accepts, so each Datum's number
  // can be passed back to helmert.
  for (int32_t k = 1; k <= kGeoDatumCount; ++k) {
    const TGeoDatum& d = *GeoDatum(k);
    // The label field is built for every datum, ambiguous or not, so it can always be passed to
    // helmert as a name.
    out.append(datum_type(k, Trimmed(d.Name), Trimmed(d.Area), GeoEllipsoidId[d.Ellipsoid], DatumLabel(k)));
  }
  return out;
}

py::list Ellipsoids() {
  py::list out;
  // Index k is the same 0-based number EllipsoidArg accepts for this ellipsoid, and a and b are
  // the table's semi-axes.
  for (int k = 0; k < kGeoEllipsoidCount; ++k)
    out.append(ellipsoid_type(GeoEllipsoidId[k], GeoEllipsoidName[k], GeoEllipsoidData[k].a, GeoEllipsoidData[k].b));
  return out;
}

}  // namespace

// Integers are taken as indices 0..kGeoEllipsoidCount-1. A string matches, after folding, the
// identifier, the identifier without its first three characters, or the display name. Any other
// type raises TypeError.
TGeoEllipsoid EllipsoidArg(py::handle obj) {
  if (py::isinstance<py::int_>(obj)) {
    const long k = obj.cast<long>();
    if (k < 0 || k >= kGeoEllipsoidCount)
      throw py::value_error("ellipsoid: 0.." + std::to_string(kGeoEllipsoidCount - 1) + ", not " + std::to_string(k));
    return static_cast<TGeoEllipsoid>(k);
  }
  if (!py::isinstance<py::str>(obj)) throw py::type_error("ellipsoid: a name such as 'WGS84' or a number");
  const std::string want = Folded(obj.cast<std::string>());
  for (int k = 0; k < kGeoEllipsoidCount; ++k) {
    const std::string id = Folded(GeoEllipsoidId[k]);  // "GELWGS84"
    // substr(3) drops the first three characters of the folded identifier, so "wgs-84" folds to
    // "WGS84" and matches "GELWGS84". The first table entry that matches wins.
    if (want == id || want == id.substr(3) || want == Folded(GeoEllipsoidName[k])) return static_cast<TGeoEllipsoid>(k);
  }
  throw py::value_error("ellipsoid: unknown '" + obj.cast<std::string>() + "' (see qel.geo.ellipsoids())");
}

// Resolution order: an integer in 1..kGeoDatumCount; then the two WGS shortcuts; then an exact
// "NAME (Area)" label, returned as soon as it is met; otherwise the datums whose bare name
// matches, of which there must be exactly one.
int32_t DatumArg(py::handle obj, const char* what) {
  if (py::isinstance<py::int_>(obj)) {
    const long k = obj.cast<long>();
    if (k < 1 || k > kGeoDatumCount)
      throw py::value_error(std::string(what) + ": datum numbers are 1.." + std::to_string(kGeoDatumCount) +
                            ", not " + std::to_string(k));
    return static_cast<int32_t>(k);
  }
  if (!py::isinstance<py::str>(obj)) throw py::type_error(std::string(what) + ": a datum number or name");
  const std::string text = obj.cast<std::string>(), want = Folded(text);
  // Because folding comes first, "WGS 84" or "wgs-84" return kDatumWGS84 without scanning the
  // table.
  if (want == "WGS84") return kDatumWGS84;
  if (want == "WGS72") return kDatumWGS72;
  std::vector<int32_t> found;
  // A label match returns at once, even after earlier datums were already collected by bare name.
  for (int32_t k = 1; k <= kGeoDatumCount; ++k)
    if (want == Folded(DatumLabel(k))) return k;
    else if (want == Folded(GeoDatum(k)->Name)) found.push_back(k);
  // A single bare-name match is enough. A name shared by three datums leaves three entries in
  // found and falls through to the error.
  if (found.size() == 1) return found[0];
  if (found.empty()) throw py::value_error(std::string(what) + ": unknown datum '" + text + "' (see qel.geo.datums())");
  std::string which;
  // At most six candidates are listed; with nine matches the message names six and ends in ";
  // ...", while the count still says nine.
  for (size_t i = 0; i < found.size() && i < 6; ++i) which += (i ? "; " : "") + std::to_string(found[i]) + " " + DatumLabel(found[i]);
  throw py::value_error(std::string(what) + ": '" + text + "' names " + std::to_string(found.size()) +
                        " datums; pass the number or 'NAME (Area)': " + which + (found.size() > 6 ? "; ..." : ""));
}

void BindGeodesy(py::module_& m) {
  using namespace pybind11::literals;
  utm_type = MakeRecordType(m, "UTM", {"zone", "south", "easting", "northing"},
                            "UTM position: zone 1..60 (0 outside 80 S..84 N), whether south of the equator, "
                            "easting and northing in metres (NaN outside the grid).");
  latlon_type = MakeRecordType(m, "LatLon", {"lat", "lon"}, "Latitude and longitude in decimal degrees.");
  ecef_type = MakeRecordType(m, "ECEF", {"x", "y", "z"}, "Earth-centred, earth-fixed Cartesian coordinates in metres.");
  geodetic_type = MakeRecordType(m, "Geodetic", {"lat", "lon", "h"},
                                 "Latitude and longitude in degrees and height above the ellipsoid in metres.");
  datum_type = MakeRecordType(m, "Datum", {"number", "name", "area", "ellipsoid", "label"},
                              "A geodetic datum of the built-in table: its number (1-based, as the table counts), "
                              "name, area, ellipsoid identifier and the label helmert accepts for it.");
  ellipsoid_type = MakeRecordType(m, "Ellipsoid", {"id", "name", "a", "b"},
                                  "A built-in ellipsoid: identifier, display name, semi-axes in metres.");
  // Shared tail appended to the docstrings of the four functions that take an ellipsoid.
  const char* ell = "ellipsoid: an identifier ('WGS84', 'GRS80', 'Int24', ... as in ellipsoids()) or its index";
  m.def("utm", &Utm, "lat"_a, "lon"_a, py::kw_only(), "ellipsoid"_a = "WGS84",
        (std::string("Latitude and longitude (degrees, array-like, broadcast) to UTM.\n\n"
                     "Returns UTM(zone, south, easting, northing), arrays of the input's shape (scalars for\n"
                     "scalars). Zones follow the standard grid with the Norway and Svalbard exceptions; accuracy\n"
                     "0.02 mm within a zone. Outside 80 S..84 N zone is 0 and easting, northing NaN.\n") + ell)
            .c_str());
  m.def("latlon", &LatLon, "zone"_a, "south"_a, "easting"_a, "northing"_a, py::kw_only(), "ellipsoid"_a = "WGS84",
        (std::string("UTM to latitude and longitude (array-like, broadcast); zone 1..60, south True for the\n"
                     "southern hemisphere (its false northing of 10,000 km). Returns LatLon(lat, lon).\n") + ell)
            .c_str());
  m.def("ecef", &Ecef, "lat"_a, "lon"_a, "h"_a = 0.0, py::kw_only(), "ellipsoid"_a = "WGS84",
        (std::string("Geodetic latitude, longitude (degrees) and height (m) to earth-centred Cartesian\n"
                     "coordinates (closed formula, exact to rounding). Returns ECEF(x, y, z).\n") + ell)
            .c_str());
  m.def("geodetic", &Geodetic, "x"_a, "y"_a, "z"_a, py::kw_only(), "ellipsoid"_a = "WGS84",
        (std::string("Earth-centred Cartesian coordinates (m) to latitude, longitude and height by Bowring's\n"
                     "formula (1e-10 degrees, micrometres near the surface). Returns Geodetic(lat, lon, h).\n") + ell)
            .c_str());
  m.def("helmert", &Helmert, "src"_a, "dst"_a, "lat"_a, "lon"_a, "h"_a = 0.0,
        "Shift positions from datum src to datum dst by the seven-parameter (Helmert) transformation through\n"
        "WGS 84. Datums by number (1..271) or by name ('WGS84', 'EUROPEAN DATUM 1950 (Denmark)', or a name\n"
        "that is unique in datums()). lat, lon in degrees, h in metres, array-like and broadcast; returns\n"
        "Geodetic(lat, lon, h). The parameter sets are good to 1-25 m as published.");
  m.def("datums", &Datums, "The 271 built-in datums as a list of Datum(number, name, area, ellipsoid, label).");
  m.def("ellipsoids", &Ellipsoids, "The built-in ellipsoids as a list of Ellipsoid(id, name, a, b).");
}

}  // namespace qel_python
