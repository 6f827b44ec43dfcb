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
  // The parametric latitude mu and the latitude are wanted through their
  // sines and cosines, which follow from the two sides of each tangent
  // without an arctangent; working with the sides rather than their ratio
  // also keeps the quadrant right close to the axis.
  const long double muY = Z * (q + e2 * a / r);
  const long double muH = sqrtl(muY * muY + p * p);
  const long double sinMu = muY / muH, cosMu = p / muH;
  const long double phiY = Z * q + e2 * a * sinMu * sinMu * sinMu;
  const long double phiX = q * (p - e2 * a * cosMu * cosMu * cosMu);
  const long double phiH = sqrtl(phiY * phiY + phiX * phiX);
  const long double sinPhi = phiY / phiH, cosPhi = phiX / phiH;
  const long double phi = ArcTan2(phiY, phiX);
  Lat = static_cast<double>(phi * kRadToDeg);
  Long = static_cast<double>(ArcTan2(Y, X) * kRadToDeg);
  Height = static_cast<double>(p * cosPhi + Z * sinPhi - a * sqrtl(1 - e2 * sinPhi * sinPhi));
}

}  // namespace QEL_geobasics
