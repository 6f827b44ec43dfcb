#include <qel/geo/geobasics/geocentric.h>

#include <cmath>

#include <qel/geo/geobasics/geobasics_internal.h>

namespace QEL_geobasics {

using namespace internal;

void GeoToCartesian(double Lat, double Long, double Height, TGeoEllipsoid Ellipsoid, double& X, double& Y,
                    double& Z) {
  const long double a = GeoEllipsoidData[Ellipsoid].a, b = GeoEllipsoidData[Ellipsoid].b;
  const long double e2 = 1 - (b / a) * (b / a);
  long double sinPhi, cosPhi, sinLam, cosLam;
  SinCos(Lat * kDegToRad, sinPhi, cosPhi);
  SinCos(Long * kDegToRad, sinLam, cosLam);
  const long double n = a / sqrtl(1 - e2 * sinPhi * sinPhi);
  X = static_cast<double>((n + Height) * cosPhi * cosLam);
  Y = static_cast<double>((n + Height) * cosPhi * sinLam);
  Z = static_cast<double>((n * (1 - e2) + Height) * sinPhi);
}

void CartesianToGeo(double X, double Y, double Z, TGeoEllipsoid Ellipsoid, double& Lat, double& Long,
                    double& Height) {
  const long double a = GeoEllipsoidData[Ellipsoid].a, b = GeoEllipsoidData[Ellipsoid].b;
  const long double e2 = 1 - (b / a) * (b / a);
  const long double p = sqrtl(static_cast<long double>(X) * X + static_cast<long double>(Y) * Y);
  if (p == 0) {
    // On the polar axis the ratio Z/p of the closed formula is undefined;
    // the answer is the pole itself (the north pole for the centre).
    Lat = Z < 0 ? -90 : 90;
    Long = 0;
    Height = static_cast<double>(fabsl(Z) - b);
    return;
  }
  const long double q = 1 - (a - b) / a;  // 1 - f
  const long double r = sqrtl(p * p + static_cast<long double>(Z) * Z);
  // atan2 rather than atan of the ratios keeps the quadrant right close to
  // the axis, where the denominators may round through zero.
  const long double mu = ArcTan2(Z * (q + e2 * a / r), p);
  long double sinMu, cosMu;
  SinCos(mu, sinMu, cosMu);
  const long double phi =
      ArcTan2(Z * q + e2 * a * sinMu * sinMu * sinMu, q * (p - e2 * a * cosMu * cosMu * cosMu));
  long double sinPhi, cosPhi;
  SinCos(phi, sinPhi, cosPhi);
  Lat = static_cast<double>(phi * kRadToDeg);
  Long = static_cast<double>(ArcTan2(Y, X) * kRadToDeg);
  Height = static_cast<double>(p * cosPhi + Z * sinPhi - a * sqrtl(1 - e2 * sinPhi * sinPhi));
}

}  // namespace QEL_geobasics
