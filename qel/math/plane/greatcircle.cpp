#include <qel/math/plane/greatcircle.h>

#include <cmath>
#include <numbers>

namespace QEL_math2 {

namespace {

// Sine and cosine of an angle in degrees, reduced to a quarter turn first so
// that whole multiples of 90 degrees give exact zeros and ones.
void SinCosDeg(double deg, double& s, double& c) {
  int q = 0;
  double r = std::remquo(deg, 90.0, &q);
  r *= std::numbers::pi / 180;
  const double sr = std::sin(r), cr = std::cos(r);
  switch (unsigned(q) & 3u) {
    case 0: s = sr; c = cr; break;
    case 1: s = cr; c = -sr; break;
    case 2: s = -sr; c = -cr; break;
    default: s = -cr; c = sr; break;
  }
  s += 0.0;  // no negative zero
  c += 0.0;
}

}  // namespace

double SphereGreatCircleDist(double Radius, double Lat1, double Long1, double Lat2, double Long2) {
  // With the latitude difference and the half longitude difference taken
  // directly (both exact in degrees for nearby points), nothing cancels for
  // short arcs:
  //   y = |n1 x n2| = hypot(cos2 sin dl, sin(dphi) + 2 sin1 cos2 sin^2(dl/2))
  //   x =  n1 . n2  = cos(dphi) - 2 cos1 cos2 sin^2(dl/2)
  double s1, c1, s2, c2, sl, cl, sh, ch, sd, cd;
  SinCosDeg(Lat1, s1, c1);
  SinCosDeg(Lat2, s2, c2);
  const double dl = std::remainder(Long2 - Long1, 360.0);
  SinCosDeg(dl, sl, cl);
  SinCosDeg(dl / 2, sh, ch);
  SinCosDeg(Lat2 - Lat1, sd, cd);
  const double h2 = 2 * sh * sh;
  const double y = std::hypot(c2 * sl, sd + s1 * c2 * h2);
  const double x = cd - c1 * c2 * h2;
  return Radius * std::atan2(y, x);
}

}  // namespace QEL_math2
