// UTM zones, the transverse Mercator series against GeographicLib's exact
// transverse Mercator, UTM against UTMUPS, and UPS against its polar
// stereographic projection.
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include <GeographicLib/PolarStereographic.hpp>
#include <GeographicLib/TransverseMercatorExact.hpp>
#include <GeographicLib/UTMUPS.hpp>
#include <gtest/gtest.h>

#include <qel/geo/geobasics/geobasics.h>

using namespace QEL_geobasics;

// The table pins each edge of the 8-degree latitude bands and the widened zones of Norway and
// Svalbard. Points off the grid must come back as zone 0 with letter ' ': beyond 84 N or 80 S, a
// NaN or infinite coordinate, and longitude +180, while -180 belongs to zone 1. For example, at 60
// N longitude 3 falls in zone 32, not 31, and 2 stays in 31.
TEST(UTMZone, BandsZonesAndExceptions) {
  struct TCase {
    double lat, lon;
    int zone;
    char letter;
  };
  const TCase cases[] = {
      {0, 0, 31, 'N'},         {-80, 0, 31, 'C'},      {84, 0, 31, 'X'},        {84.0000001, 0, 0, ' '},
      {-80.0000001, 0, 0, ' '}, {0, 180, 0, ' '},      {0, -180, 1, 'N'},      {0, 179.9999, 60, 'N'},
      {60, 5, 32, 'V'},        {60, 2, 31, 'V'},       {60, 3, 32, 'V'},       {60, 12, 33, 'V'},
      {55.9999, 5, 31, 'U'},   {64, 5, 31, 'W'},       {78, 10, 33, 'X'},      {78, 40, 37, 'X'},
      {78, 45, 38, 'X'},       {72, 8.9999, 31, 'X'},  {72, 9, 33, 'X'},       {71.9999, 9, 32, 'W'},
      {78, 21, 35, 'X'},       {78, 33, 37, 'X'},      {78, 42, 38, 'X'},      {78, -0.0001, 30, 'X'},
      {-72, -75, 18, 'D'},     {-8.0001, 0, 31, 'L'},  {-8, 0, 31, 'M'},       {7.9999, 0, 31, 'N'},
      {8, 0, 31, 'P'},         {-32, 0, 31, 'J'},      {-32.0001, 0, 31, 'H'}, {-24, 0, 31, 'K'},      {40, 0, 31, 'T'},
      {48, 0, 31, 'U'},        {NAN, 0, 0, ' '},       {0, NAN, 0, ' '},        {0, INFINITY, 0, ' '},
  };
  for (const auto& c : cases) {
    // Starting from -1 and '?', which no case expects, makes each case prove that the call wrote
    // both outputs, the off-grid ones included.
    int32_t zone = -1;
    char letter = '?';
    GeoToUTMZone(c.lat, c.lon, zone, letter);
    EXPECT_EQ(zone, c.zone) << c.lat << ", " << c.lon;
    EXPECT_EQ(letter, c.letter) << c.lat << ", " << c.lon;
  }
  // The string form is the zone number followed by the band letter; off the grid it is empty.
  EXPECT_EQ(GeoToUTMZone(47.5, 8.5), "32T");
  EXPECT_EQ(GeoToUTMZone(-33.9, 18.4), "34H");
  EXPECT_EQ(GeoToUTMZone(85, 0), "");
  // The standard zone of GeographicLib, exceptions included, away from the
  // exact band edges.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> lat(-79.99, 83.99), lon(-179.99, 179.99), svalbard(72.01, 83.99),
      norway(56.01, 63.99), east(-0.5, 42.5);
  // One point in four comes from the Svalbard box and one in four from the Norway box, both
  // spanning -0.5..42.5 in longitude. The rest are spread worldwide, so the exceptions get dense
  // coverage.
  for (int i = 0; i < 20000; ++i) {
    double la = lat(rng), lo = lon(rng);
    if (i % 4 == 1) la = svalbard(rng), lo = east(rng);
    if (i % 4 == 2) la = norway(rng), lo = east(rng);
    int32_t zone;
    char letter;
    GeoToUTMZone(la, lo, zone, letter);
    // Only the zone number is checked against GeographicLib here; the band letters rest on the
    // table above.
    ASSERT_EQ(zone, GeographicLib::UTMUPS::StandardZone(la, lo)) << la << ", " << lo;
  }
}

// The result is in radians, (6 zone - 183) degrees, so zone 31 gives 3 degrees and zone 1 gives
// -177. Zone numbers outside 1..60 yield 0.
TEST(UTMZone, CentralMeridians) {
  EXPECT_EQ(UTMCentralMeridian(0), 0);
  EXPECT_EQ(UTMCentralMeridian(61), 0);
  EXPECT_EQ(UTMCentralMeridian(-3), 0);
  EXPECT_DOUBLE_EQ(UTMCentralMeridian(31), 3 * M_PI / 180);
  EXPECT_DOUBLE_EQ(UTMCentralMeridian(1), -177 * M_PI / 180);
  EXPECT_DOUBLE_EQ(UTMCentralMeridian(60), 177 * M_PI / 180);
}

// The argument is a latitude in radians and the result is metres from the equator, odd in
// latitude. On the sphere the quarter meridian is the radius times pi/2.
TEST(TransverseMercator, MeridianArc) {
  // The WGS 84 quarter meridian is 10,001,965.729 m.
  EXPECT_NEAR(ArcLengthOfMeridian(M_PI / 2, gelWGS84), 10001965.7293, 1e-3);
  EXPECT_EQ(ArcLengthOfMeridian(0, gelWGS84), 0);
  EXPECT_NEAR(ArcLengthOfMeridian(-M_PI / 4, gelWGS84), -ArcLengthOfMeridian(M_PI / 4, gelWGS84), 1e-9);
  EXPECT_NEAR(ArcLengthOfMeridian(M_PI / 2, gelSphere), 6370997 * M_PI / 2, 1e-6);
}

namespace {

// Worst forward and reverse errors (m) in bands of 1 degree of distance from
// the central meridian, 0-1, 1-2, ..., 5-6.
struct TBands {
  // Each band keeps the worst forward and reverse error seen and the number of points that fell
  // into it.
  double forward[6] = {}, reverse[6] = {};
  long count[6] = {};
  void Add(double dlon, double fwd, double rev) {
    // The band is the whole degrees of |dlon|, capped at 5. A point 3.7 degrees west goes to band
    // 3, and any point 6 or more degrees off, possible in the widened zones, lands in the last
    // band.
    const int band = std::min(5, static_cast<int>(std::fabs(dlon)));
    forward[band] = std::max(forward[band], fwd);
    reverse[band] = std::max(reverse[band], rev);
    ++count[band];
  }
};

}  // namespace

// Forward, the UTM easting less the 500,000 m false easting and the northing are compared with the
// exact transverse Mercator at scale 0.9996.
TEST(TransverseMercator, UTMAgreesWithTheExactProjectionInEveryZone) {
  const double a = GeoEllipsoidData[gelWGS84].a, b = GeoEllipsoidData[gelWGS84].b;
  const GeographicLib::TransverseMercatorExact exact(a, (a - b) / a, 0.9996);
  std::mt19937_64 rng(84);
  std::uniform_real_distribution<double> lat(-80, 84), lon(-180, 180), unit(0, 1);
  TBands bands;
  auto check = [&](double la, double lo) {
    int32_t zone;
    double e, n;
    LatLongToUTM(la, lo, gelWGS84, zone, e, n);
    ASSERT_GE(zone, 1) << la << ", " << lo;
    // Central meridian in degrees, e.g. zone 32 gives 32*6 - 183 = 9.
    const double cm = zone * 6 - 183;
    double x, y, gamma, k;
    exact.Forward(cm, la, lo, x, y, gamma, k);
    const bool south = la < 0;
    // The south flag is la < 0, so the equator counts as north and takes no false northing.
    if (south) y += 10000000;
    const double fwd = std::hypot(e - 500000 - x, n - y);
    // Reverse: from the exact grid position back to latitude and longitude,
    // the error measured on the ground.
    double la2, lo2;
    // The reverse starts from the exact grid position, so the error of the forward series does not
    // enter the reverse figure.
    UTMToLatLong(x + 500000, y, zone, south, gelWGS84, la2, lo2);
    const double metres = M_PI / 180 * 6378137;
    // Ground distance in metres, with the longitude difference shrunk by cos(latitude).
    const double rev = std::hypot((la2 - la) * metres, (lo2 - lo) * metres * std::cos(la * M_PI / 180));
    bands.Add(lo - cm, fwd, rev);
  };
  // Every zone and band, and the widened zones of Norway and Svalbard.
  for (int i = 0; i < 12000; ++i) check(lat(rng), lon(rng));
  // Norway box 56..64 N, 3..12 E and Svalbard box 72..84 N, 0..42 E, where the zone widths differ
  // from 6 degrees.
  for (int i = 0; i < 3000; ++i) check(56 + 8 * unit(rng), 3 + 9 * unit(rng));
  for (int i = 0; i < 3000; ++i) check(72 + 12 * unit(rng), 42 * unit(rng));
  // Zone edges: the equator, the band limits, 3 degrees either side.
  for (double la : {-80.0, -40.0, -0.001, 0.0, 0.001, 45.0, 83.999}) {
    for (double lo : {-3.0, 2.9999999, 3.0, 8.9999999, 117.0, 179.9999999}) check(la, lo);
  }
  std::printf("UTM vs exact TM, worst error in mm by distance from the central meridian:\n");
  std::printf("  band    points   forward   reverse\n");
  for (int i = 0; i < 6; ++i) {
    if (bands.count[i] == 0) continue;
    std::printf("  %d-%d deg %7ld  %8.4f  %8.4f\n", i, i + 1, bands.count[i], bands.forward[i] * 1e3,
                bands.reverse[i] * 1e3);
  }
  // Within 3 degrees of the central meridian both directions must stay under 0.05 mm. Farther out
  // the truncation of the series is allowed up to 1 mm.
  for (int i = 0; i < 3; ++i) {
    EXPECT_LT(bands.forward[i], 0.05e-3) << "band " << i;
    EXPECT_LT(bands.reverse[i], 0.05e-3) << "band " << i;
  }
  for (int i = 3; i < 6; ++i) {
    EXPECT_LT(bands.forward[i], 1e-3) << "band " << i;
    EXPECT_LT(bands.reverse[i], 1e-3) << "band " << i;
  }
}

// Scale 1 on International 1924 with the central meridian at 0.2 rad. Unlike the UTM calls,
// LatLongToTM and TMToLatLong take and return radians, which is why GeographicLib gets converted
// degrees.
TEST(TransverseMercator, UnscaledSeriesAndItsInverse) {
  const double a = GeoEllipsoidData[gelInt24].a, b = GeoEllipsoidData[gelInt24].b;
  const GeographicLib::TransverseMercatorExact exact(a, (a - b) / a, 1);
  const double lam0 = 0.2;
  for (double la : {-60.0, -10.0, 0.0, 33.3, 70.0, 89.0}) {
    for (double dl : {-3.0, -0.5, 0.0, 1.0, 2.9}) {
      const double phi = la * M_PI / 180, lam = lam0 + dl * M_PI / 180;
      double x, y, X, Y, gamma, k;
      LatLongToTM(phi, lam, lam0, gelInt24, x, y);
      exact.Forward(lam0 * 180 / M_PI, la, lam * 180 / M_PI, X, Y, gamma, k);
      EXPECT_NEAR(x, X, 5e-5) << la << " " << dl;
      EXPECT_NEAR(y, Y, 5e-5) << la << " " << dl;
      double phi2, lam2;
      TMToLatLong(x, y, lam0, gelInt24, phi2, lam2);
      EXPECT_NEAR(phi2, phi, 1e-11) << la << " " << dl;
      EXPECT_NEAR(lam2, lam, 1e-11) << la << " " << dl;
    }
  }
  // The pole is a finite point on the central meridian.
  double x, y;
  // At the pole the longitude, here 1 rad, has no effect: the point sits on the central meridian
  // at the full quarter-meridian arc.
  LatLongToTM(M_PI / 2, 1.0, 0.0, gelWGS84, x, y);
  EXPECT_NEAR(x, 0, 1e-6);
  EXPECT_NEAR(y, ArcLengthOfMeridian(M_PI / 2, gelWGS84), 1e-6);
}

TEST(TransverseMercator, ErrorProfileOfTheSeries) {
  const double a = GeoEllipsoidData[gelWGS84].a, b = GeoEllipsoidData[gelWGS84].b;
  const GeographicLib::TransverseMercatorExact exact(a, (a - b) / a, 1);
  const double metres = M_PI / 180 * 6378137;
  // On the central meridian only the meridian arc and the footpoint series
  // act: both are good to a fraction of a micrometre.
  for (double la = -89; la <= 89; la += 1) {
    double x, y, X, Y, gamma, k, phi, lam;
    LatLongToTM(la * M_PI / 180, 0, 0, gelWGS84, x, y);
    exact.Forward(0, la, 0, X, Y, gamma, k);
    EXPECT_NEAR(y, Y, 1e-7) << la;
    // Reversing from the exact northing isolates the footpoint series from the forward arc.
    TMToLatLong(0, Y, 0, gelWGS84, phi, lam);
    EXPECT_NEAR(phi * 180 / M_PI * metres, la * metres, 5e-7) << la;
  }
  // At 6 degrees from it the truncation of the series shows; its profile over
  // latitude (measured, in mm, with a quarter as margin) pins every term.
  struct TPoint {
    double lat, forward, reverse;
  };
  // Each limit is the measured error times 1.25 plus 0.002 mm; at 50 degrees the forward bound is
  // 1.25*0.0588 + 0.002 = 0.0755 mm. A change to any term of the series moves the profile past
  // these bounds.
  const TPoint profile[] = {
      {10, 0.5545, 0.1498}, {30, 0.2802, 0.0925}, {50, 0.0588, 0.3885}, {70, 0.0052, 0.3248}, {80, 0.0002, 0.1823}};
  for (const auto& p : profile) {
    double x, y, X, Y, gamma, k, phi, lam;
    LatLongToTM(p.lat * M_PI / 180, 6 * M_PI / 180, 0, gelWGS84, x, y);
    exact.Forward(0, p.lat, 6, X, Y, gamma, k);
    EXPECT_LT(std::hypot(x - X, y - Y) * 1e3, 1.25 * p.forward + 0.002) << p.lat;
    TMToLatLong(X, Y, 0, gelWGS84, phi, lam);
    const double rev = std::hypot((phi * 180 / M_PI - p.lat) * metres,
                                  (lam * 180 / M_PI - 6) * metres * std::cos(p.lat * M_PI / 180));
    EXPECT_LT(rev * 1e3, 1.25 * p.reverse + 0.002) << p.lat;
  }
}

// UTMUPS::Forward includes the false easting and northing, so its results compare directly. The
// places include both exception areas and a point just south of the equator, whose northing is
// just under 10,000,000.
TEST(UTM, AgreesWithUTMUPSAndRoundTripsInTheSouth) {
  struct TPlace {
    double lat, lon;
  };
  const TPlace places[] = {{47.5, 8.5},      {-33.8688, 151.2093}, {-54.8, -68.3}, {78.2186, 15.6488},
                           {60.39, 5.32},    {64.1466, -21.9426},  {-0.0001, 36.8}, {0.0, -78.5},
                           {-79.99, 160.0},  {83.99, -30.0},       {19.4326, -99.1332}};
  for (const auto& p : places) {
    int32_t zone;
    double e, n;
    LatLongToUTM(p.lat, p.lon, gelWGS84, zone, e, n);
    int gzone;
    bool northp;
    double x, y;
    GeographicLib::UTMUPS::Forward(p.lat, p.lon, gzone, northp, x, y);
    EXPECT_EQ(zone, gzone) << p.lat << ", " << p.lon;
    EXPECT_NEAR(e, x, 1e-4) << p.lat << ", " << p.lon;
    EXPECT_NEAR(n, y, 1e-4) << p.lat << ", " << p.lon;
    EXPECT_TRUE(n >= 0 && n < 10000000);
    double la, lo;
    UTMToLatLong(e, n, zone, p.lat < 0, gelWGS84, la, lo);
    EXPECT_NEAR(la, p.lat, 1e-9);
    EXPECT_NEAR(lo, p.lon, 1e-9);
  }
  // Other ellipsoids, including a sphere: the round trip closes.
  for (TGeoEllipsoid el : {gelClrk66, gelAiry30, gelSphere, gelKrass40}) {
    int32_t zone;
    double e, n, la, lo;
    LatLongToUTM(-12.5, -77.0, el, zone, e, n);
    UTMToLatLong(e, n, zone, true, el, la, lo);
    EXPECT_NEAR(la, -12.5, 1e-9) << GeoEllipsoidId[el];
    EXPECT_NEAR(lo, -77.0, 1e-9) << GeoEllipsoidId[el];
  }
}

// LatLongToUTM brings longitudes back into -180..180: 180 gives exactly the -180 result in zone 1,
// and 190 becomes -170, zone floor((-170 + 180)/6) + 1 = 2. Latitudes off the grid or NaN give
// zone 0 and NaN coordinates.
TEST(UTM, OutsideTheGridThereIsNoPosition) {
  // 180 E is 180 W: zone 1 (the zone function itself keeps 180 outside).
  int32_t zone;
  double e, n;
  LatLongToUTM(10, 180, gelWGS84, zone, e, n);
  EXPECT_EQ(zone, 1);
  double e1, n1;
  LatLongToUTM(10, -180, gelWGS84, zone, e1, n1);
  EXPECT_EQ(e, e1);
  EXPECT_EQ(n, n1);
  LatLongToUTM(10, 190, gelWGS84, zone, e, n);
  EXPECT_EQ(zone, 2);
  for (double la : {84.5, -80.5, 90.0, double(NAN)}) {
    LatLongToUTM(la, 100, gelWGS84, zone, e, n);
    EXPECT_EQ(zone, 0) << la;
    EXPECT_TRUE(std::isnan(e) && std::isnan(n)) << la;
  }
  // An invalid zone number reverses about the Greenwich meridian.
  double la, lo;
  // Zone 0 has central meridian 0, so the false easting of 500,000 m lies on Greenwich and the
  // northing alone sets the latitude.
  UTMToLatLong(500000, 5000000, 0, false, gelWGS84, la, lo);
  EXPECT_EQ(lo, 0);
  EXPECT_NEAR(la, 45.1, 0.1);
}

// GeographicLib's UPS projection works without the 2,000,000 m false easting and northing, so they
// are added or removed here. Colatitudes 0..30 cover both caps from 60 degrees to the pole.
// UPSToLatLong takes a southern flag, hence !north.
TEST(UPS, AgreesWithPolarStereographicOnBothCaps) {
  const GeographicLib::PolarStereographic& ups = GeographicLib::PolarStereographic::UPS();
  std::mt19937_64 rng(90);
  std::uniform_real_distribution<double> colat(0, 30), lon(-180, 180);
  double worstFwd = 0, worstRev = 0;
  for (int i = 0; i < 4000; ++i) {
    const bool north = i % 2 == 0;
    const double la = north ? 90 - colat(rng) : -90 + colat(rng);
    const double lo = lon(rng);
    double X, Y, x, y, gamma, k;
    LatLongToUPS(la, lo, gelWGS84, X, Y);
    ups.Forward(north, la, lo, x, y, gamma, k);
    worstFwd = std::max(worstFwd, std::hypot(X - 2000000 - x, Y - 2000000 - y));
    double la2, lo2;
    UPSToLatLong(x + 2000000, y + 2000000, !north, gelWGS84, la2, lo2);
    const double metres = M_PI / 180 * 6378137;
    worstRev = std::max(worstRev, std::hypot((la2 - la) * metres,
                                             std::remainder(lo2 - lo, 360.0) * metres * std::cos(la * M_PI / 180)));
  }
  std::printf("UPS vs polar stereographic, 60-90 deg: worst forward %.2g mm, reverse %.2g mm\n", worstFwd * 1e3,
              worstRev * 1e3);
  EXPECT_LT(worstFwd, 1e-6);
  EXPECT_LT(worstRev, 1e-6);
}

// Both poles map to the false origin (2,000,000, 2,000,000) for any longitude, and reverse to
// longitude 0. On the north cap 90 E points along +x and 180 along +y; on the south cap Greenwich
// points along +y. Latitude 0 is projected on the north cap.
TEST(UPS, PolesAndSpecialMeridians) {
  for (double la : {90.0, -90.0}) {
    for (double lo : {0.0, 45.0, -180.0, 123.0}) {
      double x, y;
      LatLongToUPS(la, lo, gelWGS84, x, y);
      EXPECT_EQ(x, 2000000);
      EXPECT_EQ(y, 2000000);
    }
    double lat, lon;
    UPSToLatLong(2000000, 2000000, la < 0, gelWGS84, lat, lon);
    EXPECT_EQ(lat, la);
    EXPECT_EQ(lon, 0);
  }
  double x, y;
  LatLongToUPS(85, 90, gelWGS84, x, y);  // due east of the pole in the north
  EXPECT_GT(x, 2000000);
  EXPECT_EQ(y, 2000000);
  LatLongToUPS(85, -90, gelWGS84, x, y);
  EXPECT_LT(x, 2000000);
  EXPECT_EQ(y, 2000000);
  LatLongToUPS(0, 0, gelWGS84, x, y);  // the equator belongs to the north
  EXPECT_EQ(x, 2000000);
  EXPECT_LT(y, 2000000);
  LatLongToUPS(85, -180, gelWGS84, x, y);
  EXPECT_EQ(x, 2000000);
  EXPECT_GT(y, 2000000);
  LatLongToUPS(-85, 0, gelWGS84, x, y);  // Greenwich points up in the south
  EXPECT_EQ(x, 2000000);
  EXPECT_GT(y, 2000000);
  // Longitudes beyond 180 are brought back once.
  double x1, y1;
  // 200 is brought back to -160, so both calls must give the same point.
  LatLongToUPS(-85, 200, gelWGS84, x, y);
  LatLongToUPS(-85, -160, gelWGS84, x1, y1);
  EXPECT_NEAR(x, x1, 1e-6);
  EXPECT_NEAR(y, y1, 1e-6);
  // On a sphere the projection is the plain stereographic one.
  double la, lo;
  LatLongToUPS(70, 30, gelSphere, x, y);
  UPSToLatLong(x, y, false, gelSphere, la, lo);
  EXPECT_NEAR(la, 70, 1e-10);
  EXPECT_NEAR(lo, 30, 1e-10);
  // On the sphere the distance from the pole is 2 k0 R tan(colatitude/2) with k0 = 0.994, here
  // tan(10 degrees) for 70 N.
  EXPECT_NEAR(std::hypot(x - 2000000, y - 2000000), 2 * 0.994 * 6370997 * std::tan(20 * M_PI / 360), 1e-6);
}
