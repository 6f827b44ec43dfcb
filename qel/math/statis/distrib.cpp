// The classic special functions and the normal, Weibull, hypergeometric and
// Fisher routines (see distrib.h).
#include <qel/math/statis/distrib.h>

#include <cmath>
#include <limits>

#include <qel/base/qelbase/errors.h>
#include <qel/base/univconst/univconst.h>

namespace QEL_statis {

namespace {

[[noreturn]] void Fail(const char* routine, const char* text) {
  throw EQELStatisError(QEL_qelbase::RoutineMessage(routine, text));
}

void RequireNumber(const char* routine, double x) {
  if (std::isnan(x)) Fail(routine, "argument is not a number");
}

// The incomplete gamma's prefix exp(-x + a ln x - LnGamma(a)).
double GammaPrefix(double x, double a) { return std::exp(-x + a * std::log(x) - LnGamma(a)); }

// The continued fraction part of Q(a, x) = 1 - P(a, x), for x >= a + 1
// (the classic recurrence, 99 terms at most, 1e-8 relative).
double UpperGammaFraction(double x, double a) {
  double a0 = 1, a1 = x, b0 = 0, b1 = 1, fac = 1, gold = 0, G = 0;
  for (int i = 1; i <= 99; ++i) {
    a0 = (a1 + a0 * (i - a)) * fac;
    b0 = (b1 + b0 * (i - a)) * fac;
    a1 = x * a0 + i * fac * a1;
    b1 = x * b0 + i * fac * b1;
    if (a1 != 0) {
      fac = 1 / a1;
      G = b1 * fac;
      if (std::fabs((G - gold) / G) < 1E-8) break;
      gold = G;
    }
  }
  return GammaPrefix(x, a) * G;
}

// Q(a, x) for x >= a + 1 taken straight from the fraction, so the upper
// tail keeps its relative accuracy.
double UpperIncompleteGamma(double x, double a) {
  if (x < a + 1) return 1 - IncompleteGamma(x, a);
  return UpperGammaFraction(x, a);
}

double BetaFraction(double a, double b, double x) {
  double az = 1, am = 1, bm = 1, bz = 1 - (a + b) * x / (a + 1);
  for (int m = 1; m <= 100; ++m) {
    double d = m * (b - m) * x / ((a - 1 + 2 * m) * (a + 2 * m));
    double ap = az + d * am, bp = bz + d * bm;
    d = -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 1 + 2 * m));
    double app = ap + d * az, bpp = bp + d * bz;
    double aold = az;
    am = ap / bpp;
    bm = bp / bpp;
    az = app / bpp;
    bz = 1;
    if (std::fabs(az - aold) < 1E-8 * std::fabs(az)) break;
  }
  return az;
}

}  // namespace

double LnGamma(double x) {
  if (!(x > 0)) return 0;
  static constexpr double c[6] = {76.18009173, -86.50532033, 24.01409822,
                                  -1.231739516, 0.00120858003, -0.536382E-5};
  long double s = 1;
  for (int i = 0; i < 6; ++i) s += c[i] / (static_cast<long double>(x) + i);
  long double xl = x;
  return static_cast<double>((xl - 0.5L) * std::log(xl + 4.5L) - (xl + 4.5L) +
                             std::log(2.5066282746310005L * s));
}

int32_t BinomCoeff(int32_t n, int32_t k) {
  if (n < 0 || k < 0 || n < k) return 0;
  double v = std::exp(LnGamma(n + 1.0) - LnGamma(k + 1.0) - LnGamma(n - k + 1.0));
  // Results beyond the 32-bit range cannot be represented: saturate rather
  // than let the conversion wrap.
  if (v >= 2147483647.0) return 2147483647;
  return static_cast<int32_t>(std::nearbyint(v));
}

double LnBinomCoeff(int32_t n, int32_t k) {
  if (n < 0 || k < 0 || n < k) return -1;
  return LnGamma(n + 1.0) - LnGamma(k + 1.0) - LnGamma(n - k + 1.0);
}

double LnBeta(double a, double b) {
  if (a < 0 || b < 0) return 0;
  return LnGamma(a) + LnGamma(b) - LnGamma(a + b);
}

double IncompleteGamma(double x, double a) {
  RequireNumber("IncompleteGamma", x);
  RequireNumber("IncompleteGamma", a);
  if (x <= 0 || a <= 0) return 0;
  if (std::isinf(x)) return 1;
  if (x < a + 1) {
    long double term = 1 / static_cast<long double>(a), sum = term, ap = a;
    // The terms fall at least geometrically once ap exceeds x; the cap only
    // guards against arguments for which 1e-8 cannot be reached at all.
    for (int i = 0; i < 100000; ++i) {
      ap += 1;
      term *= x / ap;
      sum += term;
      if (std::fabs(term) < std::fabs(sum) * 1E-8L) break;
    }
    return static_cast<double>(GammaPrefix(x, a) * sum);
  }
  return 1 - UpperGammaFraction(x, a);
}

double IncompleteBeta(double x, double a, double b) {
  RequireNumber("IncompleteBeta", x);
  if (x < 0) return 0;
  if (x > 1) return 1;
  double bt = (x == 0 || x == 1)
                  ? 0
                  : std::exp(LnGamma(a + b) - LnGamma(a) - LnGamma(b) + a * std::log(x) + b * std::log(1 - x));
  if (x < (a + 1) / (a + b + 2)) return bt * BetaFraction(a, b, x) / a;
  return 1 - bt * BetaFraction(b, a, 1 - x) / b;
}

double Erf(double x) {
  double p = IncompleteGamma(x * x, 0.5);
  return x >= 0 ? p : -p;
}

double ErfApprox(double x) {
  double t = 1 / (1 + 0.5 * std::fabs(x));
  double c =
      t * std::exp(-x * x - 1.26551223 +
                   t * (1.00002368 +
                        t * (0.37409196 +
                             t * (0.09678418 +
                                  t * (-0.18628806 +
                                       t * (0.27886807 +
                                            t * (-1.13520398 + t * (1.48851587 + t * (-0.82215223 + t * 0.17087277)))))))));
  if (x < 0) c = 2 - c;
  return 1 - c;
}

double nDistriDensity(double x) {
  return std::exp(-0.5 * x * x) * static_cast<double>(QEL_univconst::uc_sqrt2pitom1);
}

double nDistriIntegral(double x) {
  RequireNumber("nDistriIntegral", x);
  if (x > 0) return 0.5 * (1 + IncompleteGamma(x * x / 2, 0.5));
  // 0.5 (1 - P) written as 0.5 Q: the lower tail is as small as the
  // upper one is close to 1, and only Q keeps its digits there.
  return 0.5 * UpperIncompleteGamma(x * x / 2, 0.5);
}

double nDistriQuantile(double p) {
  RequireNumber("nDistriQuantile", p);
  if (p <= 0 || p >= 1) return 0;
  // Solve in the smaller tail: for p > 1/2 the quantile of 1 - p (exact in
  // doubles) mirrored, so the relative stop criterion means the same on
  // both sides.
  if (p > 0.5) return -nDistriQuantile(1 - p);
  // The classic starting formula in q = 1 - p, with ln(1 - q) taken as
  // ln p so that tiny p keep their digits.
  double t = std::sqrt(-2 * std::log(p));
  double z0 = -(t - (2.515517 + 0.802853 * t + 0.010328 * t * t) /
                        (1 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t));
  double delta = 0.1 * std::max(std::fabs(z0), 0.1);
  double lower = z0 - delta, upper = z0 + delta;
  // The starting formula is good to 4.5e-4; widen until the bracket holds
  // the root, so the bisection can always reach it.
  for (int i = 0; i < 60 && nDistriIntegral(lower) > p; ++i) lower -= (delta *= 2);
  for (int i = 0; i < 60 && nDistriIntegral(upper) < p; ++i) upper += (delta *= 2);
  double m = 0.5 * (upper + lower);
  for (int i = 0; i < 200; ++i) {
    m = 0.5 * (upper + lower);
    if (m <= lower || m >= upper) break;  // bracket exhausted at double resolution
    double F = nDistriIntegral(m);
    if (std::fabs(F - p) / p < 1E-8) return m;
    if (F <= p) lower = m; else upper = m;
  }
  return m;
}

double WeibullDensity(double x, double Shape, double Scale) {
  if (x <= 0 || Scale <= 0) return 0;
  double xs = std::exp((Shape - 1) * std::log(x));
  double ss = std::exp(Shape * std::log(Scale));
  return Shape * xs / ss * std::exp(-std::exp(Shape * std::log(x / Scale)));
}

double HyperGeoDistriDensity(double p, int32_t npop, int32_t nsample, int32_t k) {
  const char* r = "HyperGeoDistriDensity";
  if (!(p >= 0 && p <= 1)) Fail(r, "probability p must be between 0.0 and 1.0");
  if (npop < 1) Fail(r, "npop must be greater than 0");
  if (npop < nsample) Fail(r, "nsample must not be greater than npop");
  if (nsample < 1) Fail(r, "nsample must not be less than 1");
  int32_t M = static_cast<int32_t>(std::nearbyint(npop * p));
  if (k < 0 || k > M || k > nsample || k < nsample - (npop - M)) return 0;
  double e = LnGamma(M + 1.0) - LnGamma(k + 1.0) - LnGamma(M - k + 1.0) + LnGamma(npop - M + 1.0) -
             LnGamma(nsample - k + 1.0) - LnGamma(static_cast<double>(npop) - M - nsample + k + 1.0) -
             LnGamma(npop + 1.0) + LnGamma(nsample + 1.0) + LnGamma(static_cast<double>(npop) - nsample + 1.0);
  return std::exp(e);
}

double FisherTransform(double r) {
  if (!(r > -1 && r < 1)) Fail("FisherTransform", "argument out of range");
  return 0.5 * std::log((1 + r) / (1 - r));
}

double FisherTransformInv(double z) {
  // tanh(z) is (e^2z - 1)/(e^2z + 1) without the overflow of e^2z.
  return std::tanh(z);
}

double ConfidenceInterval(double Alpha, double StdDev, int32_t n) {
  return nDistriQuantile(1 - 0.5 * Alpha) * StdDev / std::sqrt(static_cast<double>(n));
}

double CalcFishQ(double Mean1, double Mean2, double StdDev1, double StdDev2) {
  double s = StdDev1 * StdDev1 + StdDev2 * StdDev2;
  if (s < 1E-6) s = 1E-6;
  return (Mean1 - Mean2) * (Mean1 - Mean2) / s;
}

}  // namespace QEL_statis
