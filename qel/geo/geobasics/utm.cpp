/*
 * Converts between latitude and longitude in degrees and UTM or UPS grid coordinates on a built-in
 * ellipsoid. GeoToUTMZone picks the zone and band. LatLongToUTM uses that zone for its central
 * meridian, runs the transverse Mercator kernel TMForward, then scales and adds the false origins;
 * UTMToLatLong strips them and calls TMReverse. The UPS pair works from the ellipsoid's axes, in
 * closed form forward and with Newton steps backward.
 */
#include <qel/geo/geobasics/utm.h>

#include <cmath>
#include <limits>

#include <qel/base/univconst/univconst.h>
#include <qel/geo/geobasics/geobasics_internal.h>
#include <qel/geo/geobasics/tmerc_internal.h>

namespace QEL_geobasics {

using namespace internal;

namespace {

// These are the scale factors on the central meridian (UTM) and at the pole (UPS), followed by the
// false origins in metres.
constexpr long double kUTMScale = 0.9996L;
constexpr long double kUPSScale = 0.994L;
constexpr double kFalseEasting = 500000;
constexpr double kFalseNorthingSouth = 10000000;
constexpr double kUPSFalseOrigin = 2000000;

}  // namespace

void GeoToUTMZone(double Lat, double Long, int32_t& Zone, char& Letter) {
  Zone = 0;
  Letter = ' ';
  // The test is negated so that NaN, for which every comparison is false, also leaves Zone at 0.
  if (!(Lat >= -80 && Lat <= 84 && Long >= -180 && Long < 180)) return;
  int i = static_cast<int>(std::floor(Lat + 80)) / 8;
  if (i >= 6) ++i;   // no band I
  if (i >= 12) ++i;  // no band O
  if (i >= 21) i = 21;
  Letter = static_cast<char>('C' + i);
  // Example: Long -180 gives zone 1, and Long 179.9 gives floor(359.9/6) + 1 = 60.
  Zone = static_cast<int32_t>(std::floor((Long + 180) / 6)) + 1;
  if (Letter == 'V' && Long >= 3 && Long < 12) Zone = 32;
  // Example: Long 15 in band X gives floor(18/12)*2 + 31 = 33. The ranges 0..9, 9..21, 21..33 and
  // 33..42 map to zones 31, 33, 35 and 37.
  if (Letter == 'X' && Long >= 0 && Long < 42) Zone = static_cast<int32_t>(std::floor((Long + 3) / 12)) * 2 + 31;
}

std::string GeoToUTMZone(double Lat, double Long) {
  int32_t zone;
  char letter;
  GeoToUTMZone(Lat, Long, zone, letter);
  if (zone == 0) return "";
  return std::to_string(zone) + letter;
}

void LatLongToUTM(double Lat, double Long, TGeoEllipsoid Ellipsoid, int32_t& Zone, double& Easting,
                  double& Northing) {
  // One turn is folded back, so 180 becomes -180 (zone 1). Longitudes beyond ±540 stay out of
  // range and give Zone 0.
  if (Long >= 180 && Long < 540) Long -= 360;
  if (Long < -180 && Long >= -540) Long += 360;
  char letter;
  GeoToUTMZone(Lat, Long, Zone, letter);
  if (Zone == 0) {
    Easting = Northing = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  // The longitude difference in degrees is exact for |Long| <= 180, so the
  // central meridian costs no rounding.
  const long double l = (static_cast<long double>(Long) - (Zone * 6 - 183)) * kDegToRad;
  long double x, y;
  TMForward(TMConstants(Ellipsoid), Lat * kDegToRad, l, x, y);
  Easting = static_cast<double>(kUTMScale * x + kFalseEasting);
  long double northing = kUTMScale * y;
  // Only a negative unscaled northing, south of the equator, gets the false northing; the equator
  // itself stays at 0.
  if (northing < 0) northing += kFalseNorthingSouth;
  Northing = static_cast<double>(northing);
}

void UTMToLatLong(double Easting, double Northing, int32_t Zone, bool SouthHemi, TGeoEllipsoid Ellipsoid,
                  double& Lat, double& Long) {
  // The false easting and the scale are undone before the kernel, and the southern false northing
  // only when SouthHemi is set.
  const long double x = (Easting - kFalseEasting) / kUTMScale;
  const long double y = (SouthHemi ? Northing - kFalseNorthingSouth : Northing) / kUTMScale;
  long double phi, l;
  TMReverse(TMConstants(Ellipsoid), x, y, phi, l);
  // The same central meridian in degrees as LatLongToUTM, added after the difference has been
  // converted to degrees.
  const int32_t meridian = Zone >= 1 && Zone <= 60 ? Zone * 6 - 183 : 0;
  Lat = static_cast<double>(phi * kRadToDeg);
  Long = static_cast<double>(l * kRadToDeg + meridian);
}

void LatLongToUPS(double Lat, double Long, TGeoEllipsoid Ellipsoid, double& X, double& Y) {
  const long double a = GeoEllipsoidData[Ellipsoid].a, b = GeoEllipsoidData[Ellipsoid].b;
  const long double e2 = 1 - (b / a) * (b / a);
  const long double e = sqrtl(fabsl(e2));
  // chi is the angle from the pole of Lat's own hemisphere, so one formula serves both
  // hemispheres. At a pole chi = 0 makes tan(chi/2), rho and both offsets 0, which gives (2000000,
  // 2000000).
  const long double chi = (90 - std::fabs(Lat)) * kDegToRad;
  // For a sphere e is 0, so s and k are 1 and rho reduces to 0.994 · a · 2 tan(chi/2).
  const long double s = expl(e * atanhl(e * cosl(chi)));
  const long double t2 = 2 * tanl(chi / 2) * s;
  const long double k = sqrtl(1 - e2) * expl(e * atanhl(e));
  const long double rho = kUPSScale * a * t2 / k;
  if (Long >= 180) Long -= 360;
  if (Long < -180) Long += 360;
  long double sinLam, cosLam;
  SinCos(Long * kDegToRad, sinLam, cosLam);
  // Exact zeros where the sine or cosine of the rounded angle is not.
  long double x = Long == -180 ? 0 : rho * sinLam;
  long double y = std::fabs(Long) == 90 ? 0 : rho * cosLam;
  // In the north the y axis is flipped, so longitude 0 points toward smaller Y there and toward
  // larger Y in the south. UPSToLatLong undoes this with its two orders of atan2 arguments.
  if (Lat >= 0) y = -y;
  X = static_cast<double>(x + kUPSFalseOrigin);
  Y = static_cast<double>(y + kUPSFalseOrigin);
}

void UPSToLatLong(double X, double Y, bool SouthHemi, TGeoEllipsoid Ellipsoid, double& Lat, double& Long) {
  const long double x = X - kUPSFalseOrigin, y = Y - kUPSFalseOrigin;
  const long double a = GeoEllipsoidData[Ellipsoid].a, b = GeoEllipsoidData[Ellipsoid].b;
  const long double e2 = 1 - (b / a) * (b / a);
  const long double e = sqrtl(fabsl(e2));
  const long double rho = sqrtl(x * x + y * y);
  // t undoes the forward scaling of rho, so the loop solves 2 tan(chi/2) s(chi) = t for chi.
  const long double t = rho * sqrtl(1 - e2) * expl(e * atanhl(e)) / (kUPSScale * a);
  // The spherical solution, with s = 1, is the starting guess.
  long double chi = 2 * atanl(t / 2);
  // Newton steps stop once a correction falls below this tolerance, and after six steps at most.
  const long double tolerance = 0.1L * sqrtl(QEL_univconst::uc_MinDouble);
  for (int step = 0; step < 6; ++step) {
    const long double cosChi = cosl(chi), cosHalf = cosl(chi / 2);
    const long double s = expl(e * atanhl(e * cosChi));
    const long double f = 2 * tanl(chi / 2) * s - t;
    // df is the derivative of f with respect to chi.
    const long double df = (1 - e2) * s / ((1 - e2 * cosChi * cosChi) * cosHalf * cosHalf);
    const long double delta = -f / df;
    chi += delta;
    if (fabsl(delta) < tolerance) break;
  }
  // chi is converted back to a latitude measured from the pole and negated for the south.
  Lat = static_cast<double>(90 - chi * kRadToDeg);
  if (SouthHemi) Lat = -Lat;
  // + 0 turns a negative zero into a positive one, so the pole gives 0.
  Long = static_cast<double>((SouthHemi ? ArcTan2(x, y + 0) : ArcTan2(x, -y + 0)) * kRadToDeg);
}

}  // namespace QEL_geobasics
