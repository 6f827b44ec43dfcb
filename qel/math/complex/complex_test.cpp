#include <qel/math/complex/complex.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <vector>

namespace {

using namespace QEL_complex;
using std::complex;
using LC = complex<long double>;

constexpr long double kPi = 3.141592653589793238462643383279502884L;

// Grid coordinates: signed zeros, ordinary values, and parts near both ends
// of the exponent range, where the plain formulas for the magnitude and the
// quotient would overflow or underflow.
const std::vector<long double>& Coords() {
  static const std::vector<long double> v = {0.0L,    -0.0L,   1.0L,    -1.0L,    0.5L,    -2.5L,    3.0L,
                                             1e-10L,  -7e10L,  1e300L,  -1e-300L, 1e2400L, -3e2400L, 1e-2400L,
                                             -1e-2450L, 123.456L, -0.001L};
  return v;
}

// Distance of two complex values relative to the size of the expected one.
long double RelErr(TComplex got, LC want) {
  long double scale = std::abs(want);
  long double err = std::hypot(got.re - want.real(), got.im - want.imag());
  return scale == 0 ? err : err / scale;
}

TEST(Complex, ArithmeticAgreesWithStdComplexOnGrid) {
  long double worst_mult = 0, worst_div = 0, worst_abs = 0;
  for (long double ar : Coords())
    for (long double ai : Coords())
      for (long double br : Coords())
        for (long double bi : Coords()) {
          TComplex a = Cpx(ar, ai), b = Cpx(br, bi);
          LC sa(ar, ai), sb(br, bi);
          TComplex s = CpxAdd(a, b), d = CpxSub(a, b);
          EXPECT_EQ(s.re, (sa + sb).real());
          EXPECT_EQ(s.im, (sa + sb).imag());
          EXPECT_EQ(d.re, (sa - sb).real());
          EXPECT_EQ(d.im, (sa - sb).imag());
          LC wp = sa * sb;
          if (std::isfinite(std::abs(wp)) && std::abs(wp) > LDBL_MIN * 1e10L) {
            // The product may cancel; judge it against the sizes of its terms.
            long double terms = std::abs(sa) * std::abs(sb);
            TComplex p = CpxMult(a, b);
            long double err = std::hypot(p.re - wp.real(), p.im - wp.imag()) / terms;
            worst_mult = std::max(worst_mult, err);
          }
          if (br == 0 && bi == 0) continue;
          LC wq = sa / sb;
          long double size = std::abs(wq);
          if (std::isfinite(size) && size > LDBL_MIN * 1e10L && size < LDBL_MAX / 1e10L) {
            worst_div = std::max(worst_div, RelErr(CpxDiv(a, b), wq));
          }
        }
  for (long double r : Coords())
    for (long double i : Coords()) {
      long double want = std::abs(LC(r, i));
      long double got = CpxAbs(Cpx(r, i));
      EXPECT_TRUE(std::isfinite(got));
      if (want > 0) worst_abs = std::max(worst_abs, std::fabs(got - want) / want);
      TComplexPolar p = ConvertRectToPolar(Cpx(r, i));
      long double arg = std::arg(LC(r, i));
      // The one deliberate difference: -pi (negative real axis approached
      // from below) is reported as +pi to stay inside (-pi, pi].
      if (arg == -kPi) arg = kPi;
      EXPECT_EQ(p.angle, arg) << r << " " << i;
      EXPECT_GT(p.angle, -kPi);
      EXPECT_LE(p.angle, kPi);
    }
  const long double eps = LDBL_EPSILON;
  EXPECT_LE(worst_mult, 2 * eps);
  EXPECT_LE(worst_div, 4 * eps);
  EXPECT_LE(worst_abs, eps);
  std::printf("worst relative error (units of long double epsilon): mult %.2Lf div %.2Lf abs %.2Lf\n",
              worst_mult / eps, worst_div / eps, worst_abs / eps);
}

TEST(Complex, ExamplesAndExtremes) {
  TComplex q = CpxDiv(Cpx(1, 2), Cpx(3, 4));
  EXPECT_NEAR(static_cast<double>(q.re), 0.44, 1e-18);
  EXPECT_NEAR(static_cast<double>(q.im), 0.08, 1e-18);
  EXPECT_TRUE(CpxIsEqual(CpxMult(Cpx(1, 2), Cpx(3, 4)), Cpx(-5, 10)));
  // The plain formulas would overflow (abs) or lose everything (div) here.
  EXPECT_EQ(CpxAbs(Cpx(3e4000L, 4e4000L)), 5e4000L);
  TComplex big = CpxDiv(Cpx(1e4000L, 1e4000L), Cpx(1e4000L, 1e4000L));
  EXPECT_NEAR(static_cast<double>(big.re), 1.0, 1e-18);
  EXPECT_NEAR(static_cast<double>(big.im), 0.0, 1e-18);
  // A small dividend over a small divisor: the plain products would fall
  // below the exponent range although the quotient does not.
  TComplex small = CpxDiv(Cpx(0x1p-4000L, 0), Cpx(0x1p-12500L, 0x1p-4000L));
  EXPECT_EQ(small.re, 0x1p-8500L);
  EXPECT_EQ(small.im, -1);
  TComplex tiny = CpxDiv(Cpx(1, 0), Cpx(1e-4000L, 0));
  EXPECT_EQ(tiny.re, 1e4000L);
  // Division by zero behaves like floating-point division by zero.
  TComplex inf = CpxDiv(Cpx(1, 1), COMPLEX_0);
  EXPECT_FALSE(std::isfinite(inf.re));
  EXPECT_TRUE(CpxIsEqual(CpxConj(Cpx(1, 2)), Cpx(1, -2)));
  EXPECT_TRUE(CpxIsEqual(CpxNeg(Cpx(1, -2)), Cpx(-1, 2)));
  EXPECT_EQ(CpxAbsSqr(Cpx(3, 4)), 25);
}

TEST(Complex, TolerantComparisonsFollowCpxNearZero) {
  const long double saved = CpxNearZero;
  EXPECT_EQ(CpxNearZero, 1e-15L);
  TComplex a = COMPLEX_1, b = Cpx(1 + 1e-16L, 0);
  EXPECT_TRUE(CpxIsNearEqual(a, b));
  EXPECT_FALSE(CpxIsEqual(a, b));
  EXPECT_TRUE(CpxIsZero(Cpx(1e-16L, -1e-16L)));
  EXPECT_FALSE(CpxIsZero(Cpx(0, 2e-15L)));
  CpxNearZero = 1e-20L;
  EXPECT_FALSE(CpxIsZero(Cpx(1e-16L, -1e-16L)));
  EXPECT_FALSE(CpxIsNearEqual(a, b));
  CpxNearZero = saved;
}

TEST(Complex, PolarRoundTrip) {
  TComplexPolar p = ConvertRectToPolar(Cpx(0, -1));
  EXPECT_EQ(p.mag, 1);
  EXPECT_EQ(p.angle, -kPi / 2);
  TComplex z = ConvertPolarToRect(p);
  EXPECT_NEAR(static_cast<double>(z.re), 0, 1e-18);
  EXPECT_EQ(z.im, -1);
  EXPECT_EQ(ConvertRectToPolar(Cpx(-1, -0.0L)).angle, kPi);
  EXPECT_EQ(ConvertRectToPolar(Cpx(-1, 0.0L)).angle, kPi);
  for (long double r : Coords())
    for (long double i : Coords()) {
      if (std::fabs(r) > 1e1000L || std::fabs(i) > 1e1000L || std::fabs(r) + std::fabs(i) < 1e-1000L) continue;
      TComplex back = ConvertPolarToRect(ConvertRectToPolar(Cpx(r, i)));
      long double size = CpxAbs(Cpx(r, i));
      EXPECT_LE(std::hypot(back.re - r, back.im - i), 4 * LDBL_EPSILON * size) << r << " " << i;
    }
}

TEST(Complex, UnaryOperationsAndPolarAgreeWithStdComplex) {
  for (long double r : Coords())
    for (long double i : Coords()) {
      LC z(r, i);
      TComplex c = CpxConj(Cpx(r, i)), n = CpxNeg(Cpx(r, i));
      // Signed zeros included: the conjugate of (1, 0) is (1, -0).
      EXPECT_EQ(std::signbit(c.im), std::signbit(std::conj(z).imag())) << r << " " << i;
      EXPECT_EQ(c.im, std::conj(z).imag());
      EXPECT_EQ(n.re, (-z).real());
      EXPECT_EQ(std::signbit(n.re), std::signbit((-z).real())) << r << " " << i;
      EXPECT_EQ(n.im, (-z).imag());
      long double norm = std::norm(z);
      if (std::isfinite(norm)) {
        EXPECT_EQ(CpxAbsSqr(Cpx(r, i)), r * r + i * i);
      }
    }
  // Angles on and around the branch cut of the argument (the negative real
  // axis), and at the axes, against std::polar.
  const long double angles[] = {0.0L, -0.0L, kPi / 2, -kPi / 2, kPi, -kPi, 3.0L, -3.0L, 1e-20L, 2.5L, -kPi / 4};
  for (long double mag : {0.0L, 1.0L, 2.5L, 1e100L, 1e-100L, 1e4000L})
    for (long double angle : angles) {
      TComplex z = ConvertPolarToRect({mag, angle});
      LC want = std::polar(mag, angle);
      EXPECT_LE(std::hypot(z.re - want.real(), z.im - want.imag()), LDBL_EPSILON * mag) << mag << " " << angle;
      if (mag == 0) continue;
      // And back, into (-pi, pi]: near the cut the rounded sine may put the
      // point just across it, so the angle is compared modulo 2 pi.
      TComplexPolar p = ConvertRectToPolar(z);
      EXPECT_LE(std::fabs(p.mag - mag), 2 * LDBL_EPSILON * mag);
      EXPECT_LE(std::fabs(std::remainder(p.angle - angle, 2 * kPi)), 4 * LDBL_EPSILON) << mag << " " << angle;
      EXPECT_GT(p.angle, -kPi);
      EXPECT_LE(p.angle, kPi);
    }
}

}  // namespace
