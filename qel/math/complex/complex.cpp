#include <qel/math/complex/complex.h>

#include <cmath>

namespace QEL_complex {

// Constant-initialised, so it holds its value before any code runs,
// whatever order the libraries load in.
long double CpxNearZero = 1e-15L;

long double CpxAbs(TComplex z) { return std::hypot(z.re, z.im); }

namespace {

bool Ordinary(long double v) {
  const long double m = std::fabs(v);
  return m == 0 || (m >= 0x1p-4000L && m <= 0x1p4000L);
}

}  // namespace

TComplex CpxDiv(TComplex a, TComplex b) {
  // With every part 0 or of a magnitude in [2^-4000, 2^4000], no square or
  // product leaves the exponent range, and scaling by a power of two would
  // change no bit of the result: skip it.
  if (Ordinary(a.re) && Ordinary(a.im) && Ordinary(b.re) && Ordinary(b.im) && (b.re != 0 || b.im != 0)) {
    long double d = b.re * b.re + b.im * b.im;
    return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
  }
  long double big = std::fmax(std::fabs(b.re), std::fabs(b.im));
  if (!std::isfinite(big) || big == 0) {
    // Nothing to rescale: let the plain formula give its infinities or NaNs.
    long double d = b.re * b.re + b.im * b.im;
    return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
  }
  // Bring the divisor near 1 by a power of two (exact), divide, then apply
  // the same power to the quotient: a / b = (a / (b s)) s.
  int shift = std::ilogb(big);
  long double c = std::scalbn(b.re, -shift);
  long double e = std::scalbn(b.im, -shift);
  long double d = c * c + e * e;
  long double re = (a.re * c + a.im * e) / d;
  long double im = (a.im * c - a.re * e) / d;
  return {std::scalbn(re, -shift), std::scalbn(im, -shift)};
}

bool CpxIsNearEqual(TComplex a, TComplex b) {
  return std::fabs(a.re - b.re) < CpxNearZero && std::fabs(a.im - b.im) < CpxNearZero;
}

bool CpxIsZero(TComplex z) { return std::fabs(z.re) < CpxNearZero && std::fabs(z.im) < CpxNearZero; }

TComplexPolar ConvertRectToPolar(TComplex z) {
  long double angle = std::atan2(z.im, z.re);
  if (angle == -std::acos(-1.0L)) angle = -angle;
  return {CpxAbs(z), angle};
}

TComplex ConvertPolarToRect(TComplexPolar p) { return {p.mag * std::cos(p.angle), p.mag * std::sin(p.angle)}; }

}  // namespace QEL_complex
