// The scalar toolbox of the mathematics library: nice numbers and axis
// scales, number text, angles, sorting and ordered insertion in plain
// arrays, simple random generators, integer and bit helpers, number
// scanners, and a few elementary functions. It has no classes; its error
// class is EQELMath1Error. Include this header for all of it.
#pragma once

#include <cstdint>
#include <span>

#include <qel/base/qelbase/qelbase.h>
#include <qel/math/math1/math1_bits.h>
#include <qel/math/math1/math1_degrees.h>
#include <qel/math/math1/math1_format.h>
#include <qel/math/math1/math1_random.h>
#include <qel/math/math1/math1_round.h>
#include <qel/math/math1/math1_scan.h>
#include <qel/math/math1/math1_sort.h>
#include <qel/platform/geometry/geometry.h>

namespace QEL_math1 {

using QEL_qelbase::EQELMath1Error;

// Elementary functions.
//
// lg and ld are the base-10 and base-2 logarithms, correctly rounded or
// within one unit in the last place (the C library's log10 and log2, so
// exact powers give exact results: lg(1000) = 3). For x <= 0 they raise the
// platform's EMathError "logarithm: invalid argument"; NaN passes through.
double lg(double x);
double ld(double x);

// Hyperbolic sine, cosine and tangent within a unit or two in the last
// place over the whole range, including near 0 where the textbook formulas
// (e - 1/e)/2 and 1 - 2/(e^2x + 1) lose all their digits.
double sinh(double x);
double cosh(double x);
double tgh(double x);

// Tangent sin x / cos x and cotangent cos x / sin x (within two units in the
// last place). EMathError "tangens overflow" / "cotangens overflow" when the
// divisor is exactly 0 (for doubles only cot(0) meets that).
double tg(double x);
double cot(double x);

constexpr double Min(double a, double b) { return a < b ? a : b; }
constexpr double Max(double a, double b) { return a > b ? a : b; }
// 1 for x >= 0, else -1.
constexpr int32_t Signum(double x) { return x >= 0 ? 1 : -1; }
// True when x lies between the two bounds, inclusive, in either order.
constexpr bool WithinBounds(double x, double Bound1, double Bound2) {
  return Bound1 <= Bound2 ? Bound1 <= x && x <= Bound2 : Bound2 <= x && x <= Bound1;
}

// Sum of Coeffs[i] x^i for i = 0..Order (Coeffs[0] the constant term), with
// running powers of x. EQELMath1Error "Polynomial: invalid order of
// polynomial" when Order < 0 or Order >= Coeffs.size().
double Polynomial(std::span<const double> Coeffs, int32_t Order, double x);

// Distance of two points, free of overflow in the squares.
double EuclideanDistance(double x1, double y1, double x2, double y2);

// Integer distance of a point from a rectangle (Left, Top, Right, Bottom
// with Top above Bottom, y growing downwards): the distance to the nearest
// side when the point is level with the rectangle, else the distance to the
// nearest corner rounded to an integer; 0 inside and on the edges.
int32_t DistFromRect(QEL_platform::TPoint P, QEL_platform::TRect R);

// Bilinear interpolation in a unit cell with corner values a (0,0), b (0,1),
// c (1,0) and d (1,1) at the position (u, v).
constexpr double InterpolZofXYRect(double a, double b, double c, double d, double u, double v) {
  double e = a + (c - a) * u;
  double f = b + (d - b) * u;
  return e + (f - e) * v;
}

}  // namespace QEL_math1
