// Complex arithmetic on a plain value type in extended precision.
//
// TComplex holds the rectangular form, TComplexPolar the magnitude and the
// angle in radians. Every operation takes its arguments by value and returns
// a new value; nothing here raises (EQELComplexError exists for callers that
// want to report complex failures in this module's name).
//
// Accuracy: sums, differences, products and the conjugate are the textbook
// formulas, each part rounded a few times in extended precision, so they
// match the standard library's complex type to within a few units in the
// last place of long double. The magnitude is computed without intermediate
// overflow or underflow, and the quotient scales the divisor by a power of
// two first, so neither fails for parts near the ends of the exponent range
// where the plain formulas would overflow; in the ordinary range the scaling
// is exact and the results are those of the plain formulas. Division by
// (0, 0) gives infinities or NaNs, as floating-point division by zero does.
//
// Tolerant comparisons use the process-wide CpxNearZero (1e-15 from load
// time on; the application may change it, unguarded, between calls).
#pragma once

#include <qel/base/qelbase/qelbase.h>

namespace QEL_complex {

using QEL_qelbase::EQELComplexError;

struct TComplex {
  long double re = 0;
  long double im = 0;
};

struct TComplexPolar {
  long double mag = 0;
  long double angle = 0;  // radians, in (-pi, pi]
};

inline constexpr TComplex COMPLEX_0{0.0L, 0.0L};
inline constexpr TComplex COMPLEX_1{1.0L, 0.0L};

// The absolute tolerance of CpxIsNearEqual and CpxIsZero.
extern long double CpxNearZero;

constexpr TComplex Cpx(long double re, long double im) { return {re, im}; }

// sqrt(re^2 + im^2), free of overflow and underflow in the squares.
long double CpxAbs(TComplex z);
// re^2 + im^2 (the plain sum of squares; it overflows when they do).
constexpr long double CpxAbsSqr(TComplex z) { return z.re * z.re + z.im * z.im; }

constexpr TComplex CpxAdd(TComplex a, TComplex b) { return {a.re + b.re, a.im + b.im}; }
constexpr TComplex CpxSub(TComplex a, TComplex b) { return {a.re - b.re, a.im - b.im}; }
constexpr TComplex CpxMult(TComplex a, TComplex b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
// a / b.
TComplex CpxDiv(TComplex a, TComplex b);
constexpr TComplex CpxConj(TComplex z) { return {z.re, -z.im}; }
constexpr TComplex CpxNeg(TComplex z) { return {-z.re, -z.im}; }

// Exact equality of both parts.
constexpr bool CpxIsEqual(TComplex a, TComplex b) { return a.re == b.re && a.im == b.im; }
// Both parts differ by less than CpxNearZero.
bool CpxIsNearEqual(TComplex a, TComplex b);
// Both parts are smaller than CpxNearZero in magnitude.
bool CpxIsZero(TComplex z);

// Magnitude and angle in (-pi, pi]. A point on the negative real axis gets
// +pi also when its imaginary part is a negative zero, so the angle never
// leaves the half-open interval.
TComplexPolar ConvertRectToPolar(TComplex z);
// (mag cos angle, mag sin angle).
TComplex ConvertPolarToRect(TComplexPolar p);

}  // namespace QEL_complex
