// Shared constants and helpers of the geodesy module's implementation.
#pragma once

#include <cmath>

namespace QEL_geobasics::internal {

inline constexpr long double kPi = 3.14159265358979323846264338327950288L;
inline constexpr long double kDegToRad = kPi / 180;
inline constexpr long double kRadToDeg = 180 / kPi;

// Sums and products run in extended precision; the sines, cosines and
// arctangents come from the double-precision functions, whose rounding
// (a few 1e-17 relative) is below a nanometre on the earth, at a fifth of
// the cost of the extended-precision ones.
inline void SinCos(long double x, long double& s, long double& c) {
  double sd, cd;
  ::sincos(static_cast<double>(x), &sd, &cd);
  s = sd;
  c = cd;
}

inline long double ArcTan2(long double y, long double x) {
  return std::atan2(static_cast<double>(y), static_cast<double>(x));
}

}  // namespace QEL_geobasics::internal
