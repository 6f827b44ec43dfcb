/*
 * Implements the elementary functions and small geometry helpers that math1.h declares, each a
 * free function with no shared state. Domain checks run before the library call, so the logarithms
 * reject non-positive input and the tangent forms reject a divisor that is exactly zero.
 */
#include <qel/math/math1/math1.h>

#include <algorithm>
#include <cmath>

#include <qel/platform/sysutils/sysutils.h>

namespace QEL_math1 {

using QEL_platform::EMathError;

// NaN fails the x <= 0 test, so it reaches log10 and comes back as NaN.
double lg(double x) {
  if (x <= 0) throw EMathError("logarithm: invalid argument");
  return std::log10(x);
}

double ld(double x) {
  if (x <= 0) throw EMathError("logarithm: invalid argument");
  return std::log2(x);
}

double sinh(double x) { return std::sinh(x); }
double cosh(double x) { return std::cosh(x); }
double tgh(double x) { return std::tanh(x); }

double tg(double x) {
  double c = std::cos(x);
  if (c == 0) throw EMathError("tangens overflow");
  return std::sin(x) / c;
}

double cot(double x) {
  double s = std::sin(x);
  if (s == 0) throw EMathError("cotangens overflow");
  return std::cos(x) / s;
}

double Polynomial(std::span<const double> Coeffs, int32_t Order, double x) {
  // This check also makes sure Coeffs holds at least one element before Coeffs[0] is read.
  // Example: Coeffs {1, 2, 3}, Order 2 and x = 2 give 1 + 2*2 + 3*4 = 17.
  if (Order < 0 || static_cast<size_t>(Order) >= Coeffs.size())
    throw EQELMath1Error("Polynomial: invalid order of polynomial");
  double sum = Coeffs[0];
  double power = 1;
  for (int32_t i = 1; i <= Order; ++i) {
    power *= x;
    sum += Coeffs[static_cast<size_t>(i)] * power;
  }
  return sum;
}

double EuclideanDistance(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

int32_t DistFromRect(QEL_platform::TPoint P, QEL_platform::TRect R) {
  // 64-bit differences: the coordinates may span the whole 32-bit range.
  const int64_t x = P.X, y = P.Y;
  // Only a point strictly between the vertical sides counts as level here, so a point with y
  // between Top and Bottom inclusive gets 0.
  if (R.Left < x && x < R.Right) {
    if (y < R.Top) return static_cast<int32_t>(std::min<int64_t>(R.Top - y, INT32_MAX));
    if (y > R.Bottom) return static_cast<int32_t>(std::min<int64_t>(y - R.Bottom, INT32_MAX));
    return 0;
  }
  if (R.Top < y && y < R.Bottom) {
    // A point with x equal to Left and y inside returns 0 here.
    if (x <= R.Left) return static_cast<int32_t>(std::min<int64_t>(R.Left - x, INT32_MAX));
    return static_cast<int32_t>(std::min<int64_t>(x - R.Right, INT32_MAX));
  }
  // Reached when the point is level with neither open span. Example: R (0, 0, 10, 10) and P (13,
  // 14) take the corner (10, 10) at hypot(3, 4) = 5.
  auto corner = [&](int64_t cx, int64_t cy) {
    return std::hypot(static_cast<double>(cx - x), static_cast<double>(cy - y));
  };
  double d = std::min({corner(R.Left, R.Top), corner(R.Right, R.Top), corner(R.Left, R.Bottom),
                       corner(R.Right, R.Bottom)});
  return static_cast<int32_t>(std::min(std::nearbyint(d), 2147483647.0));
}

}  // namespace QEL_math1
