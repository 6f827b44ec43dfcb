// Geodetic <-> Cartesian against GeographicLib's Geocentric, and the Helmert
// datum shift against PROJ's helmert step with the same seven parameters.
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>

#include <GeographicLib/Geocentric.hpp>
#include <gtest/gtest.h>
#include <proj.h>

#include <qel/geo/geobasics/geobasics.h>

using namespace QEL_geobasics;

namespace {

constexpr double kMetresPerDegree = 6378137 * M_PI / 180;  // an upper bound on the equator

GeographicLib::Geocentric OracleOf(TGeoEllipsoid e) {
  const double a = GeoEllipsoidData[e].a, b = GeoEllipsoidData[e].b;
  return GeographicLib::Geocentric(a, (a - b) / a);
}

}  // namespace

TEST(Geocentric, AgreesWithGeographicLibFromTheSurfaceTo10000km) {
  std::mt19937_64 rng(19);
  std::uniform_real_distribution<double> lat(-90, 90), lon(-180, 180), unit(0, 1);
  for (TGeoEllipsoid e : {gelWGS84, gelAiry30, gelClrk80IGN, gelSphere, gelEver30Ind}) {
    const auto oracle = OracleOf(e);
    double worstXYZ = 0, worstAngle = 0, worstHeight = 0;
    for (int i = 0; i < 3000; ++i) {
      double la = lat(rng), lo = lon(rng);
      // Heights spread over six decades up to 10,000 km, the poles and the equator included.
      double h = i % 7 == 0 ? 0 : std::pow(10.0, 7 * unit(rng));
      if (i % 50 == 1) la = 90;
      if (i % 50 == 2) la = -90;
      if (i % 50 == 3) la = 0;
      double x, y, z, X, Y, Z;
      GeoToCartesian(la, lo, h, e, x, y, z);
      oracle.Forward(la, lo, h, X, Y, Z);
      worstXYZ = std::max(worstXYZ, std::hypot(x - X, y - Y, z - Z));
      double la2, lo2, h2, LA, LO, H;
      CartesianToGeo(X, Y, Z, e, la2, lo2, h2);
      oracle.Reverse(X, Y, Z, LA, LO, H);
      ASSERT_FALSE(std::isnan(la2) || std::isnan(lo2) || std::isnan(h2)) << la << " " << lo << " " << h;
      // Longitude is undefined on the axis; elsewhere compare it as a distance.
      const double p = std::hypot(X, Y);
      double dlon = std::remainder(lo2 - LO, 360.0);
      worstAngle = std::max({worstAngle, std::fabs(la2 - LA), p > 1 ? std::fabs(dlon) * p / 6378137 : 0.0});
      worstHeight = std::max(worstHeight, std::fabs(h2 - H));
    }
    std::printf("%-14s worst |dXYZ| %.2g m, angle %.2g m, height %.2g m\n", GeoEllipsoidId[e], worstXYZ,
                worstAngle * kMetresPerDegree, worstHeight);
    EXPECT_LT(worstXYZ, 1e-6) << GeoEllipsoidId[e];
    EXPECT_LT(worstAngle * kMetresPerDegree, 1e-4) << GeoEllipsoidId[e];
    EXPECT_LT(worstHeight, 1e-4) << GeoEllipsoidId[e];
  }
}

TEST(Geocentric, PolarAxisAndCentreGivePolesWithoutNaN) {
  const double b = GeoEllipsoidData[gelWGS84].b;
  struct TCase {
    double z, lat, height;
  };
  for (const TCase& c : {TCase{b, 90, 0}, TCase{-b, -90, 0}, TCase{b + 1234.5, 90, 1234.5},
                         TCase{-b - 1e7, -90, 1e7}, TCase{1000, 90, 1000 - b}, TCase{0, 90, -b}}) {
    double lat, lon, h;
    CartesianToGeo(0, 0, c.z, gelWGS84, lat, lon, h);
    EXPECT_EQ(lat, c.lat) << c.z;
    EXPECT_EQ(lon, 0) << c.z;
    EXPECT_NEAR(h, c.height, 1e-6) << c.z;
  }
  // The round trip through the pole of a sphere and across the date line.
  for (TGeoEllipsoid e : {gelSphere, gelWGS84}) {
    for (double la : {90.0, -90.0, 45.0, -33.5, 0.0}) {
      for (double lo : {0.0, 139.0, -179.5, 180.0}) {
        double x, y, z, la2, lo2, h2;
        GeoToCartesian(la, lo, 250, e, x, y, z);
        CartesianToGeo(x, y, z, e, la2, lo2, h2);
        EXPECT_NEAR(la2, la, 1e-10);
        if (std::fabs(la) < 90) {
          EXPECT_NEAR(std::remainder(lo2 - lo, 360.0), 0, 1e-10) << la << " " << lo;
        }
        EXPECT_NEAR(h2, 250, 1e-6);
      }
    }
  }
}

namespace {

// The PROJ parameters of a datum's shift to WGS 84, negated for the way back.
std::string HelmertStep(const TGeoDatum& d, double sign) {
  std::ostringstream s;
  s.precision(17);
  s << " +step +proj=helmert +x=" << sign * d.DX << " +y=" << sign * d.DY << " +z=" << sign * d.DZ
    << " +s=" << sign * d.ScalePPM << " +rx=" << sign * d.RotX << " +ry=" << sign * d.RotY << " +rz=" << sign * d.RotZ
    << " +convention=position_vector";
  return s.str();
}

std::string CartStep(const TGeoDatum& d, bool inverse) {
  std::ostringstream s;
  s.precision(17);
  s << " +step " << (inverse ? "+inv " : "") << "+proj=cart +a=" << GeoEllipsoidData[d.Ellipsoid].a
    << " +b=" << GeoEllipsoidData[d.Ellipsoid].b;
  return s.str();
}

}  // namespace

TEST(Helmert, AgreesWithProjOnEveryContinent) {
  struct TPlace {
    int source, target;
    double lat, lon, h;
  };
  const TPlace places[] = {
      {183, 269, 51.5007, -0.1246, 50},     // London, OSGB36 (7 parameters, 20 ppm)
      {183, 269, 57.1497, -2.0943, 120},    // Aberdeen
      {269, 183, 50.0657, -5.7132, 0},      // Land's End, the way back
      {13, 269, 52.3731, 4.8922, 0},        // Amsterdam, RD
      {62, 269, 55.6761, 12.5683, 10},      // Copenhagen, ED50 Denmark
      {101, 269, 48.2082, 16.3738, 200},    // Vienna, MGI
      {211, 269, 52.52, 13.405, 40},        // Berlin, Pulkovo 1942(83)
      {183, 13, 52.0, 1.5, 0},              // North Sea, OSGB36 to RD through WGS 84
      {262, 269, 35.6895, 139.6917, 40},    // Tokyo
      {106, 269, 22.3193, 114.1694, 30},    // Hong Kong 1980 (7 parameters)
      {115, 269, 13.7563, 100.5018, 5},     // Bangkok, Indian 1954 on Everest 1830 (1937)
      {123, 269, 6.9271, 79.8612, 5},       // Colombo, Kandawala
      {167, 269, 39.7392, -104.9903, 1600}, // Denver, NAD27 CONUS
      {269, 173, 19.4326, -99.1332, 2240},  // Mexico City, the way back to NAD27
      {224, 269, -23.5505, -46.6333, 760},  // Sao Paulo, SAD69 Brazil
      {199, 269, -16.4897, -68.1193, 3640}, // La Paz, PSAD56
      {23, 269, -17.8292, 31.054, 1480},    // Harare, Arc 1950 Zimbabwe
      {79, 269, 30.0444, 31.2357, 23},      // Cairo, ED50 Egypt
      {31, 269, -33.8688, 151.2093, 50},    // Sydney, AGD84
      {92, 269, -41.2865, 174.7762, 10},    // Wellington, NZGD49
      {268, 269, -77.85, 166.67, 0},        // McMurdo, WGS 72
      {43, 269, -77.85, 166.67, 10},        // Camp Area Astro
      {268, 262, 89.9, 10, 0},              // near the pole, WGS 72 to Tokyo
  };
  PJ_CONTEXT* ctx = proj_context_create();
  for (const auto& p : places) {
    const TGeoDatum& s = *GeoDatum(p.source);
    const TGeoDatum& t = *GeoDatum(p.target);
    const std::string pipeline =
        "+proj=pipeline" + CartStep(s, false) + HelmertStep(s, 1) + HelmertStep(t, -1) + CartStep(t, true);
    PJ* pj = proj_create(ctx, pipeline.c_str());
    ASSERT_NE(pj, nullptr) << pipeline;
    PJ_COORD in = proj_coord(p.lon * M_PI / 180, p.lat * M_PI / 180, p.h, 0);
    PJ_COORD out = proj_trans(pj, PJ_FWD, in);
    proj_destroy(pj);
    const double lat = out.lpz.phi * 180 / M_PI, lon = out.lpz.lam * 180 / M_PI, h = out.lpz.z;
    double la, lo, hh;
    ASSERT_EQ(HelmertTransform(p.source, p.lat, p.lon, p.h, p.target, la, lo, hh), 0);
    const double north = (la - lat) * kMetresPerDegree;
    const double east = std::remainder(lo - lon, 360.0) * kMetresPerDegree * std::cos(lat * M_PI / 180);
    EXPECT_LT(std::hypot(north, east), 1e-3) << p.source << " -> " << p.target << " at " << p.lat << ", " << p.lon;
    EXPECT_LT(std::fabs(hh - h), 1e-3) << p.source << " -> " << p.target;
    // A real shift happened (tens to hundreds of metres), except between WGS 72 and 84.
    if (p.source != 268) {
      EXPECT_GT(std::hypot((la - p.lat) * kMetresPerDegree, hh - p.h), 1.0) << p.source;
    }
  }
  proj_context_destroy(ctx);
}

TEST(Helmert, StatusAndResultsOfBadInput) {
  double la = 1, lo = 2, h = 3;
  EXPECT_EQ(HelmertTransform(269, 47.5, 8.5, 400, 269, la, lo, h), 0);
  EXPECT_NEAR(la, 47.5, 1e-10);  // Bowring's closed formula: a micrometre
  EXPECT_NEAR(lo, 8.5, 1e-12);
  EXPECT_NEAR(h, 400, 1e-6);
  struct TCase {
    int source, target;
    double lat, lon;
    int status;
    bool transformed;
  };
  const TCase cases[] = {
      {0, 269, 10, 10, -1, false},      {272, 269, 10, 10, -1, false},  {269, 0, 10, 10, -2, false},
      {0, 272, 10, 10, -2, false},      {-7, 1000, 91, 10, -3, false},  {0, 0, 10, 181, -4, false},
      {183, 269, 91, 10, -3, true},     {183, 269, 10, -180.5, -4, true}, {183, 269, 91, 181, -4, true},
      {183, 269, NAN, 10, -3, false},
  };
  for (const auto& c : cases) {
    la = lo = h = -1;
    EXPECT_EQ(HelmertTransform(c.source, c.lat, c.lon, 100, c.target, la, lo, h), c.status)
        << c.source << " " << c.target << " " << c.lat << " " << c.lon;
    if (std::isnan(c.lat)) continue;
    if (c.transformed) {
      // Computed anyway: OSGB36 shifts by about 100 m in height.
      EXPECT_FALSE(std::isnan(la) || std::isnan(lo));
      EXPECT_GT(std::fabs(h - 100), 10);
    } else {
      // An invalid datum: the input comes back unchanged.
      EXPECT_EQ(la, c.lat);
      EXPECT_EQ(lo, c.lon);
      EXPECT_EQ(h, 100);
    }
  }
}

TEST(Helmert, IndianDatumsUseTheEllipsoidOfTheirParameters) {
  // Indian 1954 (Thailand) published on Everest 1830 (1937 adjustment): the
  // geocentric shift of a point is the published (217, 823, 299) m exactly,
  // and on the 1830 definition it would be about 20 m off.
  double x, y, z, la, lo, h;
  GeoToCartesian(13.75, 100.5, 0, gelEver30Ind, x, y, z);
  ASSERT_EQ(HelmertTransform(115, 13.75, 100.5, 0, 269, la, lo, h), 0);
  double X, Y, Z;
  GeoToCartesian(la, lo, h, gelWGS84, X, Y, Z);
  EXPECT_NEAR(X - x, 217, 1e-6);
  EXPECT_NEAR(Y - y, 823, 1e-6);
  EXPECT_NEAR(Z - z, 299, 1e-6);
  double x30, y30, z30;
  GeoToCartesian(13.75, 100.5, 0, gelEver30, x30, y30, z30);
  EXPECT_GT(std::hypot(X - x30 - 217, Y - y30 - 823, Z - z30 - 299), 15);
}
