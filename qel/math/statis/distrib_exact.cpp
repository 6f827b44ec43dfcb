// Chi-square, F and Student t at full double accuracy, on a regularised
// incomplete gamma and beta whose power prefixes are taken as saddle-point
// densities (see distrib.h for the method and its limits).
#include <qel/math/statis/distrib.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include <qel/base/qelbase/errors.h>

namespace QEL_statis {

namespace {

constexpr double kLn2Pi = 1.837877066409345483560659472811;
constexpr double kInvSqrt2Pi = 0.398942280401432677939946059934;
constexpr double kPi = 3.141592653589793238462643383280;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kTiny = 1e-300;       // Lentz's floor for vanishing denominators
constexpr int kMaxTerms = 2000000;     // far beyond sqrt(df) for any 32-bit df

[[noreturn]] void Fail(const char* routine, const char* text) {
  throw EQELStatisError(QEL_qelbase::RoutineMessage(routine, text));
}

void CheckDF(const char* routine, double df) {
  if (!(df > 0) || std::isinf(df)) Fail(routine, "degrees of freedom must be positive");
}
void CheckX(const char* routine, double x) {
  if (std::isnan(x)) Fail(routine, "argument is not a number");
}
void CheckP(const char* routine, double p) {
  if (!(p >= 0 && p <= 1)) Fail(routine, "probability must be between 0 and 1");
}

// ln Gamma(n + 1) - ((n + 1/2) ln n - n + ln sqrt(2 pi)): directly in
// extended precision for small n, else its asymptotic series.
double StirlingError(double n) {
  if (n <= 15) {
    long double nl = n;
    return static_cast<double>(std::lgamma(nl + 1) - (nl + 0.5L) * std::log(nl) + nl -
                               0.918938533204672741780329736406L);
  }
  constexpr double S0 = 1.0 / 12, S1 = 1.0 / 360, S2 = 1.0 / 1260, S3 = 1.0 / 1680, S4 = 1.0 / 1188;
  double nn = n * n;
  if (n > 500) return (S0 - S1 / nn) / n;
  if (n > 80) return (S0 - (S1 - S2 / nn) / nn) / n;
  if (n > 35) return (S0 - (S1 - (S2 - S3 / nn) / nn) / nn) / n;
  return (S0 - (S1 - (S2 - (S3 - S4 / nn) / nn) / nn) / nn) / n;
}

// x ln(x / m) + m - x, by its series when x and m are close (where the
// plain formula cancels).
double Deviance(double x, double m) {
  if (std::fabs(x - m) < 0.1 * (x + m)) {
    double v = (x - m) / (x + m);
    double s = (x - m) * v;
    if (std::fabs(s) < DBL_MIN) return s;
    double ej = 2 * x * v;
    v *= v;
    for (int j = 1; j < 1000; ++j) {
      ej *= v;
      double s1 = s + ej / (2 * j + 1);
      if (s1 == s) return s1;
      s = s1;
    }
  }
  double r = x / m;
  double lr = (r > 0 && std::isfinite(r)) ? std::log(r) : std::log(x) - std::log(m);
  return x * lr + m - x;
}

// lambda^x e^-lambda / Gamma(x + 1) for real x >= 0.
double PoissonTerm(double x, double lambda) {
  if (lambda == 0) return x == 0 ? 1 : 0;
  if (x == 0) return std::exp(-lambda);
  if (std::isinf(lambda) || x < 0) return 0;
  return std::exp(-StirlingError(x) - Deviance(x, lambda)) / std::sqrt(2 * kPi * x);
}

// Gamma(n + 1) / (Gamma(x + 1) Gamma(nx + 1)) p^x q^nx with n = x + nx.
double BinomTerm(double x, double nx, double p, double q) {
  if (p == 0) return x == 0 ? 1 : 0;
  if (q == 0) return nx == 0 ? 1 : 0;
  double n = x + nx;
  if (x == 0) return std::exp(p < 0.1 ? -Deviance(n, n * q) - n * p : n * std::log(q));
  if (nx == 0) return std::exp(q < 0.1 ? -Deviance(n, n * p) - n * q : n * std::log(p));
  double lc = StirlingError(n) - StirlingError(x) - StirlingError(nx) - Deviance(x, n * p) - Deviance(nx, n * q);
  double lf = kLn2Pi + std::log(x) + std::log(nx) - std::log(n);
  return std::exp(lc - 0.5 * lf);
}

// x^a y^b / B(a, b) with y = 1 - x.
double BetaPrefix(double a, double b, double x, double y) { return BinomTerm(a, b, x, y) * (a * b / (a + b)); }

// Lentz's continued fraction of I_x(a, b) B(a, b) a / (x^a y^b).
double BetaFraction(double a, double b, double x) {
  double qab = a + b, qap = a + 1, qam = a - 1;
  double c = 1, d = 1 - qab * x / qap;
  if (std::fabs(d) < kTiny) d = kTiny;
  d = 1 / d;
  double h = d;
  for (int m = 1; m <= kMaxTerms; ++m) {
    double m2 = 2.0 * m;
    double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1 + aa * d;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = 1 + aa / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1 + aa * d;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = 1 + aa / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    double del = d * c;
    h *= del;
    if (std::fabs(del - 1) < 1e-16) break;
  }
  return h;
}

// I_x(a, b) for large a and b <= 1 by the asymptotic expansion in the
// incomplete gamma Q(b, u), u = -(a + (b - 1)/2) ln x, of DiDonato and
// Morris (their BGRAT). It works from ln x = log1p(-y), so x close to 1
// keeps its digits where the continued fraction would cancel.
double BetaLargeASmallB(double a, double b, double x, double y) {
  double bm1 = b - 1, T = a + bm1 / 2;
  double lx = y < 0.35 ? std::log1p(-y) : std::log(x);
  double u = -T * lx;
  double h = b * PoissonTerm(b, u);  // u^b e^-u / Gamma(b)
  if (h <= DBL_MIN) return 0;
  // Gamma(a + b) / (Gamma(a) T^b) from Stirling's error terms, free of the
  // cancellation of two large log-gammas.
  double lratio = (a - 0.5) * std::log1p(b / a) + b * std::log1p((b + 1) / (2 * T)) - b + StirlingError(a + b) -
                  StirlingError(a);
  double prefix = h * std::exp(lratio);
  double P, Q;
  RegularizedGamma(b, u, P, Q);
  double j = Q / h, sum = prefix * j;
  double p[30] = {1};
  double fact[60];
  fact[0] = 1;
  for (int i = 1; i < 60; ++i) fact[i] = fact[i - 1] * i;
  int tnp1 = 1;
  double lx2 = lx / 2;
  lx2 *= lx2;
  double lxp = 1, t4 = 4 * T * T, b2n = b;
  for (int n = 1; n < 30; ++n) {
    tnp1 += 2;
    p[n] = 0;
    int tmp1 = 3;
    for (int m = 1; m < n; ++m) {
      double mbn = m * b - n;
      p[n] += mbn * p[n - m] / fact[tmp1];
      tmp1 += 2;
    }
    p[n] /= n;
    p[n] += bm1 / fact[tnp1];
    j = (b2n * (b2n + 1) * j + (u + b2n + 1) * lxp) / t4;
    lxp *= lx2;
    b2n += 2;
    double r = prefix * p[n] * j;
    sum += r;
    if (std::fabs(r) < 1e-17 * std::fabs(sum)) break;
  }
  return sum;
}

// I_x(a, b) for large a and b <= 1000: the expansion above at the fractional
// part of b, stepped up by I_x(a, c + 1) = I_x(a, c) + x^a y^c / (c B(a, c)),
// a sum of positive terms.
double BetaLargeA(double a, double b, double x, double y) {
  double bbar = b - std::floor(b);
  if (bbar == 0) bbar = 1;
  double sum = BetaLargeASmallB(a, bbar, x, y);
  for (double c = bbar; c < b - 0.5; c += 1) sum += BetaPrefix(a, c, x, y) / c;
  return sum;
}

// Safeguarded Newton iteration in u = ln v for g(u) = 0, g monotone with
// the sign of its slope given by Rising. Eval fills g and g' and returns
// false when g' is unusable (then only the bracket moves and the step is a
// bisection).
template <class Eval>
double SolveInLog(Eval eval, double u, double lo, double hi, bool Rising) {
  u = std::clamp(u, lo, hi);
  for (int iter = 0; iter < 200; ++iter) {
    double g = 0, dg = 0;
    bool ok = eval(u, g, dg);
    if (g == 0) return u;
    if ((g < 0) == Rising) lo = u; else hi = u;
    double un = ok && dg != 0 && std::isfinite(g) ? u - g / dg : std::nan("");
    if (!(un > lo && un < hi)) un = 0.5 * (lo + hi);
    double step = std::fabs(un - u);
    u = un;
    if (step <= 2e-16 * std::max(1.0, std::fabs(u)) || hi - lo <= 2e-16 * std::max(1.0, std::fabs(u))) break;
  }
  return u;
}

const double kLogMin = std::log(std::numeric_limits<double>::denorm_min());  // about -744.4
const double kLogMax = std::log(std::numeric_limits<double>::max());

// x with P(a, x) = p (q = 1 - p given separately for its digits).
double InverseGamma(double a, double p, double q) {
  if (p <= 0) return 0;
  if (q <= 0) return kInf;
  bool lower = p <= q;
  double target = lower ? p : q, lt = std::log(target);
  // Starting value: Wilson-Hilferty for a > 1, the small-x power law or
  // the exponential tail otherwise; the lower tail of any a from its power law.
  double x;
  if (a > 1) {
    double t = std::sqrt(-2 * lt);
    double z = (2.30753 + t * 0.27061) / (1 + t * (0.99229 + t * 0.04481)) - t;
    if (lower) z = -z;
    double c = 1 - 1 / (9 * a) - z / (3 * std::sqrt(a));
    x = c > 0 ? a * c * c * c : 0;
  } else {
    double t = 1 - a * (0.253 + a * 0.12);
    x = lower && p < t ? std::pow(p / t, 1 / a) : 1 - std::log(q / (1 - t));
  }
  if (lower && !(x > 1e-3 * a)) x = std::exp((lt + std::lgamma(a + 1)) / a);
  auto eval = [&](double u, double& g, double& dg) {
    double v = std::exp(u), P, Q;
    RegularizedGamma(a, v, P, Q);
    double T = lower ? P : Q;
    g = T > 0 ? std::log(T) - lt : -kInf;
    double slope = a * PoissonTerm(a, v);  // v times the density
    dg = (lower ? slope : -slope) / T;
    return T > 0 && slope > 0 && std::isfinite(dg);
  };
  double u0 = x > 0 && std::isfinite(x) ? std::log(x) : (lower ? kLogMin : 0.0);
  return std::exp(SolveInLog(eval, u0, kLogMin, kLogMax, lower));
}

// x and y = 1 - x with I_x(a, b) = p (and 1 - I = q).
void InverseBeta(double a, double b, double p, double q, double& x, double& y) {
  if (p <= 0) { x = 0; y = 1; return; }
  if (q <= 0) { x = 1; y = 0; return; }
  // Starting value (the classic normal or power-law guesses), kept as both
  // x and y so the smaller one is known to full precision.
  if (a >= 1 && b >= 1) {
    double pp = std::min(p, q);
    double t = std::sqrt(-2 * std::log(pp));
    double z = (2.30753 + t * 0.27061) / (1 + t * (0.99229 + t * 0.04481)) - t;
    if (p < 0.5) z = -z;
    double al = (z * z - 3) / 6, h = 2 / (1 / (2 * a - 1) + 1 / (2 * b - 1));
    double w = z * std::sqrt(al + h) / h - (1 / (2 * b - 1) - 1 / (2 * a - 1)) * (al + 5.0 / 6 - 2 / (3 * h));
    double e = 2 * w + std::log(b / a);
    x = 1 / (1 + std::exp(e));
    y = 1 / (1 + std::exp(-e));
  } else {
    double lna = std::log(a / (a + b)), lnb = std::log(b / (a + b));
    double t = std::exp(a * lna) / a, u = std::exp(b * lnb) / b, w = t + u;
    if (p < t / w) { x = std::exp(std::log(a * w * p) / a); y = 1 - x; }
    else { y = std::exp(std::log(b * w * q) / b); x = 1 - y; }
  }
  // Solve in the smaller of the two variables; I_x(a, b) = p is
  // I_y(b, a) = q.
  bool swap = !(x <= y);
  double A = swap ? b : a, B = swap ? a : b, P = swap ? q : p, Q = swap ? p : q, v0 = swap ? y : x;
  bool lower = P <= Q;
  double lt = std::log(lower ? P : Q);
  auto eval = [&](double u, double& g, double& dg) {
    double v = std::exp(u), w = -std::expm1(u), I, Ic;
    RegularizedBeta(A, B, v, w, I, Ic);
    double T = lower ? I : Ic;
    g = T > 0 ? std::log(T) - lt : (lower ? -kInf : kInf);
    if (!lower && T <= 0) g = -kInf;
    double slope = w > 0 ? BetaPrefix(A, B, v, w) / w : 0;  // v times the density
    dg = (lower ? slope : -slope) / T;
    return T > 0 && slope > 0 && std::isfinite(dg);
  };
  double u0 = v0 > 0 ? std::log(v0) : kLogMin;
  double u = SolveInLog(eval, std::min(u0, -1e-300), kLogMin, 0.0, lower);
  double v = std::exp(u), w = -std::expm1(u);
  x = swap ? w : v;
  y = swap ? v : w;
}

}  // namespace

void RegularizedGamma(double a, double x, double& P, double& Q) {
  CheckX("RegularizedGamma", x);
  CheckDF("RegularizedGamma", a);
  if (x <= 0) { P = 0; Q = 1; return; }
  if (std::isinf(x)) { P = 1; Q = 0; return; }
  if (x < a + 1) {
    double term = 1, sum = 1;
    for (int n = 1; n <= kMaxTerms; ++n) {
      term *= x / (a + n);
      sum += term;
      if (term < sum * 1e-17) break;
    }
    P = PoissonTerm(a, x) * sum;
    Q = 1 - P;
    return;
  }
  double b = x + 1 - a, c = 1 / kTiny, d = 1 / b, h = d;
  for (int i = 1; i <= kMaxTerms; ++i) {
    double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = b + an / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    double del = d * c;
    h *= del;
    if (std::fabs(del - 1) < 1e-16) break;
  }
  Q = a * PoissonTerm(a, x) * h;
  P = 1 - Q;
}

void RegularizedBeta(double a, double b, double x, double y, double& I, double& Ic) {
  CheckX("RegularizedBeta", x);
  CheckDF("RegularizedBeta", a);
  CheckDF("RegularizedBeta", b);
  if (x <= 0) { I = 0; Ic = 1; return; }
  if (y <= 0) { I = 1; Ic = 0; return; }
  bool direct = x < (a + 1) / (a + b + 2);
  if (direct && b <= 1000 && a >= 15 && x > 0.5) {
    I = BetaLargeA(a, b, x, y);
    Ic = 1 - I;
    return;
  }
  if (!direct && a <= 1000 && b >= 15 && y > 0.5) {
    Ic = BetaLargeA(b, a, y, x);
    I = 1 - Ic;
    return;
  }
  double pre = BetaPrefix(a, b, x, y);
  if (direct) {
    I = pre * BetaFraction(a, b, x) / a;
    Ic = 1 - I;
  } else {
    Ic = pre * BetaFraction(b, a, y) / b;
    I = 1 - Ic;
  }
}

// ---- chi-square ---------------------------------------------------------------

double Chi2DistriDensity(double x, int32_t df) {
  CheckX("Chi2DistriDensity", x);
  CheckDF("Chi2DistriDensity", df);
  double k = df / 2.0;
  if (x < 0) return 0;
  if (x == 0) return df < 2 ? kInf : (df == 2 ? 0.5 : 0);
  if (std::isinf(x)) return 0;
  if (k < 1) return PoissonTerm(k, x / 2) * k / x;
  return PoissonTerm(k - 1, x / 2) / 2;
}

double chi2DistriIntegral(double x, int32_t df) {
  CheckX("chi2DistriIntegral", x);
  CheckDF("chi2DistriIntegral", df);
  if (x <= 0) return 0;
  double P, Q;
  RegularizedGamma(df / 2.0, x / 2, P, Q);
  return P;
}

double chi2DistriQuantile(double p, int32_t df) {
  CheckP("chi2DistriQuantile", p);
  CheckDF("chi2DistriQuantile", df);
  return 2 * InverseGamma(df / 2.0, p, 1 - p);
}

// ---- F ------------------------------------------------------------------------------

double FDistriDensity(double x, int32_t df1, int32_t df2) {
  CheckX("FDistriDensity", x);
  CheckDF("FDistriDensity", df1);
  CheckDF("FDistriDensity", df2);
  double m = df1, n = df2;
  if (x < 0 || std::isinf(x)) return 0;
  if (x == 0) return m > 2 ? 0 : (m == 2 ? 1 : kInf);
  double f = 1 / (n + x * m), q = n * f, p = x * m * f;
  if (m >= 2) return m * q / 2 * BinomTerm((m - 2) / 2, n / 2, p, q);
  return m * m * q / (2 * p * (m + n)) * BinomTerm(m / 2, n / 2, p, q);
}

double FDistriIntegral(double x, int32_t df1, int32_t df2) {
  CheckX("FDistriIntegral", x);
  CheckDF("FDistriIntegral", df1);
  CheckDF("FDistriIntegral", df2);
  if (x <= 0) return 0;
  if (std::isinf(x)) return 1;
  double mx = df1 * x, n = df2;
  double I, Ic;
  RegularizedBeta(df1 / 2.0, df2 / 2.0, mx / (n + mx), n / (n + mx), I, Ic);
  return I;
}

double FDistriQuantile(double p, int32_t df1, int32_t df2) {
  CheckP("FDistriQuantile", p);
  CheckDF("FDistriQuantile", df1);
  CheckDF("FDistriQuantile", df2);
  if (p == 1) return kInf;
  double x, y;
  InverseBeta(df1 / 2.0, df2 / 2.0, p, 1 - p, x, y);
  return static_cast<double>(df2) / df1 * (x / y);
}

// ---- Student t ----------------------------------------------------------------------

double tDistriDensity(double x, int32_t df) {
  CheckX("tDistriDensity", x);
  CheckDF("tDistriDensity", df);
  double n = df;
  if (std::isinf(x)) return 0;
  double t = -Deviance(n / 2, (n + 1) / 2) + StirlingError((n + 1) / 2) - StirlingError(n / 2);
  double x2n = x * x / n, lx2n, u;
  bool large = x2n > 1 / DBL_EPSILON;
  if (large) {
    lx2n = std::log(std::fabs(x)) - std::log(n) / 2;
    u = n * lx2n;
  } else if (x2n > 0.2) {
    lx2n = std::log(1 + x2n) / 2;
    u = n * lx2n;
  } else {
    lx2n = std::log1p(x2n) / 2;
    u = -Deviance(n / 2, (n + x * x) / 2) + x * x / 2;
  }
  double scale = large ? std::sqrt(n) / std::fabs(x) : std::exp(-lx2n);
  return std::exp(t - u) * kInvSqrt2Pi * scale;
}

double tDistriIntegralReal(double x, double df) {
  CheckX("tDistriIntegral", x);
  CheckDF("tDistriIntegral", df);
  if (x == 0) return 0.5;
  if (std::isinf(x)) return x > 0 ? 1 : 0;
  // Tail 1/2 I_z(df/2, 1/2) with z = df/(df + x^2) and 1 - z = x^2/(df + x^2),
  // both formed without cancellation or overflow.
  double ax = std::fabs(x), z, y;
  if (ax > 1e150) {
    z = df / ax / ax;
    y = 1;
  } else {
    double s = df + ax * ax;
    z = df / s;
    y = ax * ax / s;
  }
  double I, Ic;
  RegularizedBeta(df / 2, 0.5, z, y, I, Ic);
  double tail = 0.5 * I;
  return x < 0 ? tail : 0.5 + 0.5 * Ic;
}

double tDistriIntegral(double x, int32_t df) { return tDistriIntegralReal(x, df); }

double tDistriQuantileReal(double p, double df) {
  CheckP("tDistriQuantile", p);
  CheckDF("tDistriQuantile", df);
  if (p == 0) return -kInf;
  if (p == 1) return kInf;
  if (p == 0.5) return 0;
  double pl = p < 0.5 ? p : 1 - p;  // 1 - p is exact above 1/2
  double h = 0.5 - pl;              // exact
  double t;
  if (df == 1) {
    t = -std::sin(kPi * h) / std::sin(kPi * pl);
  } else if (df == 2) {
    t = -2 * h / std::sqrt(2 * pl * (1 - pl));
  } else {
    double z, y;
    InverseBeta(df / 2, 0.5, 2 * pl, 2 * h, z, y);
    t = -std::sqrt(df * (y / z));
  }
  return p < 0.5 ? t : -t;
}

double tDistriQuantile(double p, int32_t df) { return tDistriQuantileReal(p, df); }

}  // namespace QEL_statis
