// Two-sample t-tests, the Mann-Whitney U test with its null distribution,
// and the Shapiro-Wilk test (see stattests.h).
#include <qel/math/statis/stattests.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include <qel/base/qelbase/errors.h>
#include <qel/math/statis/distrib.h>
#include <qel/math/statis/statis_internal.h>

namespace QEL_statis {

using QEL_vector::TVector;

namespace {

[[noreturn]] void Fail(const char* routine, const char* text) {
  throw EQELStatisError(QEL_qelbase::RoutineMessage(routine, text));
}

// Standard normal distribution function and its upper tail at full accuracy.
double Phi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
double PhiUpper(double x) { return 0.5 * std::erfc(x / std::sqrt(2.0)); }

void MeanSd(const std::vector<double>& v, double& mean, double& sd) {
  long double s = 0;
  for (double x : v) s += x;
  long double m = s / v.size(), q = 0;
  for (double x : v) q += (x - m) * (x - m);
  mean = static_cast<double>(m);
  sd = v.size() > 1 ? static_cast<double>(std::sqrt(q / (v.size() - 1))) : 0;
}

}  // namespace

// ---- t-tests ----------------------------------------------------------------------------------

double Perform2SampleTTest(const TVector* Data1, const TVector* Data2, TtTestVersion TestVersion, bool OneSided,
                           double& Mean1, double& Mean2, double& StdDev1, double& StdDev2, double& TStat,
                           double& DegFree, double& PValue, int32_t& NumData) {
  const char* r = "Perform2SampleTTest";
  Mean1 = Mean2 = StdDev1 = StdDev2 = TStat = DegFree = PValue = 0;
  NumData = 0;
  std::vector<double> a = CheckedValues(r, Data1), b = CheckedValues(r, Data2);
  const size_t n1 = a.size(), n2 = b.size();
  if (n1 < 2 || n2 < 2) Fail(r, "each sample needs at least two values");
  MeanSd(a, Mean1, StdDev1);
  MeanSd(b, Mean2, StdDev2);
  double se;
  switch (TestVersion) {
    case ttPaired: {
      if (n1 != n2) Fail(r, "the paired test needs samples of equal size");
      std::vector<double> d(n1);
      for (size_t i = 0; i < n1; ++i) d[i] = a[i] - b[i];
      double md, sd;
      MeanSd(d, md, sd);
      se = sd / std::sqrt(static_cast<double>(n1));
      DegFree = static_cast<double>(n1 - 1);
      NumData = static_cast<int32_t>(n1);
      if (se == 0) Fail(r, "the differences have no variance");
      TStat = md / se;
      break;
    }
    case ttHomoScedastic: {
      double df = static_cast<double>(n1 + n2 - 2);
      double sp2 = ((n1 - 1) * StdDev1 * StdDev1 + (n2 - 1) * StdDev2 * StdDev2) / df;
      se = std::sqrt(sp2 * (1.0 / n1 + 1.0 / n2));
      DegFree = df;
      NumData = static_cast<int32_t>(n1 + n2);
      if (se == 0) Fail(r, "the data have no variance");
      TStat = (Mean1 - Mean2) / se;
      break;
    }
    default: {
      double v1 = StdDev1 * StdDev1 / n1, v2 = StdDev2 * StdDev2 / n2;
      se = std::sqrt(v1 + v2);
      NumData = static_cast<int32_t>(n1 + n2);
      if (se == 0) Fail(r, "the data have no variance");
      TStat = (Mean1 - Mean2) / se;
      // Welch-Satterthwaite degrees of freedom.
      DegFree = (v1 + v2) * (v1 + v2) / (v1 * v1 / (n1 - 1) + v2 * v2 / (n2 - 1));
      break;
    }
  }
  PValue = OneSided ? tDistriIntegralReal(-TStat, DegFree) : 2 * tDistriIntegralReal(-std::fabs(TStat), DegFree);
  return PValue;
}

double Perform2SampleTTest(const TVector* Data1, const TVector* Data2, TtTestVersion TestVersion, bool OneSided) {
  double m1, m2, s1, s2, t, df, p;
  int32_t n;
  return Perform2SampleTTest(Data1, Data2, TestVersion, OneSided, m1, m2, s1, s2, t, df, p, n);
}

// ---- Mann-Whitney ------------------------------------------------------------------------------

namespace {

// Whether the exact distribution is affordable: the q-binomial costs about
// n1 n2 min(n1, n2) / 2 operations.
bool ExactU(int64_t n1, int64_t n2) { return n1 * n2 * std::min(n1, n2) <= 20000000; }

// The lower half of the null distribution of U: P(U = u) for u = 0..n1 n2 / 2,
// the rest following by symmetry. The counts are the coefficients of the
// Gaussian binomial [n1 + n2 choose k]_q, k = min(n1, n2), built factor by
// factor so that every intermediate is itself a Gaussian binomial.
// Only the power series up to the middle is kept: a coefficient there is
// at least as large as every coefficient of the intermediates at or below
// it, so each rounding error stays small relative to the count it touches.
// Counting the whole polynomial instead gives the upper half (and sums over
// it) absolute errors of the size of the largest count, which swamp the
// small tail probabilities of samples of a few hundred values.
std::vector<long double> UHalfProbabilities(int32_t n1, int32_t n2) {
  const int32_t k = std::min(n1, n2), N = n1 + n2;
  const size_t top = static_cast<size_t>(n1) * n2, half = top / 2;
  std::vector<long double> c(half + 1, 0.0L);
  c[0] = 1;
  for (int32_t i = 1; i <= k; ++i) {
    const size_t a = static_cast<size_t>(N - k + i);
    for (size_t u = half; u >= a; --u) c[u] -= c[u - a];  // times (1 - q^a)
    for (size_t u = i; u <= half; ++u) c[u] += c[u - i];  // divided by (1 - q^i)
  }
  // The full total is twice the lower half, the middle counted once.
  long double total = 2 * std::accumulate(c.begin(), c.end(), 0.0L);
  if (top % 2 == 0) total -= c[half];
  for (long double& v : c) v /= total;
  return c;
}

// P(U <= u) from the lower half; sums run over the smaller tail so that
// small probabilities keep their digits.
double UCumulative(const std::vector<long double>& half, int64_t top, int64_t u) {
  if (u < 0) return 0;
  if (u >= top) return 1;
  if (u <= top / 2) return static_cast<double>(std::accumulate(half.begin(), half.begin() + u + 1, 0.0L));
  // P(U <= u) = 1 - P(U >= u + 1) = 1 - P(U <= top - u - 1).
  const int64_t v = top - u - 1;
  return static_cast<double>(1 - std::accumulate(half.begin(), half.begin() + v + 1, 0.0L));
}

void CheckSizes(const char* r, int32_t n1, int32_t n2) {
  if (n1 < 1 || n2 < 1) Fail(r, "sample sizes must be positive");
}

// Normal approximation of P(U <= u) with continuity correction.
double UNormal(int32_t n1, int32_t n2, double u) {
  double mean = 0.5 * n1 * n2, sd = std::sqrt(static_cast<double>(n1) * n2 * (n1 + n2 + 1.0) / 12);
  return Phi((u + 0.5 - mean) / sd);
}

}  // namespace

double UDistriDensity(int32_t n1, int32_t n2, int32_t u) {
  CheckSizes("UDistriDensity", n1, n2);
  if (u < 0 || static_cast<int64_t>(u) > static_cast<int64_t>(n1) * n2) return 0;
  if (!ExactU(n1, n2)) return UNormal(n1, n2, u) - UNormal(n1, n2, u - 1.0);
  const int64_t top = static_cast<int64_t>(n1) * n2;
  return static_cast<double>(UHalfProbabilities(n1, n2)[std::min<int64_t>(u, top - u)]);
}

double UDistriIntegral(int32_t n1, int32_t n2, int32_t u) {
  CheckSizes("UDistriIntegral", n1, n2);
  if (u < 0) return 0;
  if (static_cast<int64_t>(u) >= static_cast<int64_t>(n1) * n2) return 1;
  if (!ExactU(n1, n2)) return UNormal(n1, n2, u);
  return UCumulative(UHalfProbabilities(n1, n2), static_cast<int64_t>(n1) * n2, u);
}

int32_t UDistriQuantile(int32_t n1, int32_t n2, double p) {
  CheckSizes("UDistriQuantile", n1, n2);
  if (!(p >= 0 && p <= 1)) Fail("UDistriQuantile", "probability must be between 0 and 1");
  const int64_t top = static_cast<int64_t>(n1) * n2;
  if (!ExactU(n1, n2)) {
    if (p <= 0) return 0;
    // The smallest u with P(U <= u) >= p, by bisection on the monotone
    // approximation.
    int64_t lo = -1, hi = top;  // P(lo) < p <= P(hi)
    while (hi - lo > 1) {
      int64_t mid = lo + (hi - lo) / 2;
      if (UNormal(n1, n2, static_cast<double>(mid)) >= p) hi = mid; else lo = mid;
    }
    return static_cast<int32_t>(std::min<int64_t>(hi, INT32_MAX));
  }
  auto c = UHalfProbabilities(n1, n2);
  long double cum = 0;
  for (int64_t u = 0; u <= top; ++u) {
    cum += c[std::min(u, top - u)];
    if (cum >= p * (1 - 1e-15L)) return static_cast<int32_t>(u);
  }
  return static_cast<int32_t>(top);
}

namespace {

// Whether the exact distribution with ties is affordable. The normal
// approximation with the tie correction is still 20 % off at p = 3e-4 for
// two samples of 50 values in a dozen tie groups, so counting goes on as far
// as a fraction of a second allows: about 10^8 steps, two samples of 72.
bool ExactTies(int64_t n1, int64_t n2) {
  const int64_t N = n1 + n2;
  return std::min(n1, n2) * N * N * (N + 1) / 2 <= 110000000;
}

// Exact p-value with ties: the null distribution of the sample-1 sum of
// doubled mid-ranks over all C(N, n1) splits, counted by dynamic programming
// over (items taken, sum) for the smaller sample (the two sums add up to a
// constant).
double ExactTiedP(const std::vector<int>& doubledRanks, int n1, int observed, bool OneSided) {
  const int N = static_cast<int>(doubledRanks.size());
  int maxSum = 0;
  for (int d : doubledRanks) maxSum += d;
  const bool swapped = n1 > N - n1;
  const int k = swapped ? N - n1 : n1, obs = swapped ? maxSum - observed : observed;
  std::vector<std::vector<long double>> ways(k + 1, std::vector<long double>(maxSum + 1, 0.0L));
  ways[0][0] = 1;
  int reach = 0;  // the largest sum formed so far
  for (int i = 0; i < N; ++i) {
    const int d = doubledRanks[i];
    reach += d;
    for (int j = std::min(i + 1, k); j >= 1; --j)
      for (int sum = reach; sum >= d; --sum) ways[j][sum] += ways[j - 1][sum - d];
  }
  const auto& w = ways[k];
  long double total = 0, tail = 0;
  const long double mean = static_cast<long double>(k) * (N + 1);  // of the doubled sum
  const long double dev = std::fabs(obs - mean);
  for (int sum = 0; sum <= maxSum; ++sum) {
    if (w[sum] == 0) continue;
    total += w[sum];
    // Sample 1 large is the counted sample small when they are swapped.
    bool extreme = OneSided ? (swapped ? sum <= obs : sum >= obs) : std::fabs(sum - mean) >= dev - 1e-9L;
    if (extreme) tail += w[sum];
  }
  return static_cast<double>(tail / total);
}

}  // namespace

double PerformMannWhitneyUTest(const TVector* Data1, const TVector* Data2, bool OneSided, double& PValue) {
  const char* r = "PerformMannWhitneyUTest";
  std::vector<double> a = CheckedValues(r, Data1), b = CheckedValues(r, Data2);
  const int32_t n1 = static_cast<int32_t>(a.size()), n2 = static_cast<int32_t>(b.size());
  if (n1 == 0 || n2 == 0) Fail(r, "both samples need values");
  // Mid-ranks of the pooled sample; tie groups feed the variance correction.
  std::vector<std::pair<double, int>> all;
  all.reserve(n1 + n2);
  for (double x : a) all.push_back({x, 1});
  for (double x : b) all.push_back({x, 2});
  std::sort(all.begin(), all.end(), [](auto& p, auto& q) { return p.first < q.first; });
  long double r1 = 0, tieSum = 0;
  bool ties = false;
  const size_t N = all.size();
  std::vector<int> doubled(N);
  for (size_t i = 0; i < N;) {
    size_t j = i;
    while (j + 1 < N && all[j + 1].first == all[i].first) ++j;
    double rank = (i + j) / 2.0 + 1;
    for (size_t k = i; k <= j; ++k) {
      doubled[k] = static_cast<int>(i + j + 2);
      if (all[k].second == 1) r1 += rank;
    }
    long double t = static_cast<long double>(j - i + 1);
    if (t > 1) {
      ties = true;
      tieSum += t * t * t - t;
    }
    i = j + 1;
  }
  const double U = static_cast<double>(r1 - 0.5L * n1 * (n1 + 1.0L));
  const double top = static_cast<double>(n1) * n2;
  if (!ties && ExactU(n1, n2)) {
    const auto c = UHalfProbabilities(n1, n2);
    const int64_t t = static_cast<int64_t>(top), u = static_cast<int64_t>(std::llround(U));
    const double upper = UCumulative(c, t, t - u);  // P(U >= u) by symmetry
    PValue = OneSided ? upper : std::min(1.0, 2 * std::min(UCumulative(c, t, u), upper));
    return U;
  }
  if (ties && ExactTies(n1, n2)) {
    PValue = ExactTiedP(doubled, n1, static_cast<int>(std::llround(2 * r1)), OneSided);
    return U;
  }
  const double mean = top / 2;
  const double var = top / 12 * ((N + 1.0) - static_cast<double>(tieSum) / (static_cast<double>(N) * (N - 1.0)));
  if (var <= 0) {
    PValue = 1;
    return U;
  }
  const double sd = std::sqrt(var);
  if (OneSided) {
    PValue = PhiUpper((U - mean - 0.5) / sd);
  } else {
    double z = std::max(0.0, std::fabs(U - mean) - 0.5) / sd;
    PValue = std::min(1.0, 2 * PhiUpper(z));
  }
  return U;
}

// ---- Shapiro-Wilk -------------------------------------------------------------------------------

namespace {

double Poly(const double* c, int n, double x) {
  double r = c[n - 1];
  for (int i = n - 2; i >= 0; --i) r = r * x + c[i];
  return r;
}

// Royston's normalising transformation: P(W' <= W) for a sample of n >= 4.
double RoystonP(double W, int32_t n) {
  static const double g[2] = {-2.273, .459};
  static const double c3[4] = {.544, -.39978, .025054, -6.714e-4};
  static const double c4[4] = {1.3822, -.77857, .062767, -.0020322};
  static const double c5[4] = {-1.5861, -.31082, -.083751, .0038915};
  static const double c6[3] = {-.4803, -.082676, .0030302};
  const double an = n;
  double w1 = 1 - W;
  if (w1 <= 0) return 1;
  double y = std::log(w1), m, s;
  if (n <= 11) {
    double gamma = Poly(g, 2, an);
    if (y >= gamma) return 1e-99;
    y = -std::log(gamma - y);
    m = Poly(c3, 4, an);
    s = std::exp(Poly(c4, 4, an));
  } else {
    double xx = std::log(an);
    m = Poly(c5, 4, xx);
    s = std::exp(Poly(c6, 3, xx));
  }
  return PhiUpper((y - m) / s);
}

}  // namespace

double ShapiroWilkIntegral(double W, int32_t n, int32_t n1) {
  if (n < 3 || n > 5000) Fail("ShapiroWilkIntegral", "sample size must be between 3 and 5000");
  if (n1 != n) Fail("ShapiroWilkIntegral", "censored samples are not supported");
  if (std::isnan(W)) Fail("ShapiroWilkIntegral", "argument is not a number");
  if (n == 3) {
    // Exact for three values.
    double p = 1.90985931710274 * (std::asin(std::sqrt(std::clamp(W, 0.75, 1.0))) - 1.04719755119660);
    return std::max(p, 0.0);
  }
  return RoystonP(W, n);
}

int32_t ShapiroWilkTest(const TVector* Data, int32_t n, double& W, double& P) {
  W = 1;
  P = 1;
  std::vector<double> x = CheckedValues("ShapiroWilkTest", Data);
  if (n <= 0 || n > static_cast<int32_t>(x.size())) n = static_cast<int32_t>(x.size());
  if (n < 3) return 1;
  if (n > 5000) return 2;
  x.resize(n);
  std::sort(x.begin(), x.end());
  if (x[n - 1] - x[0] <= 0) return 6;
  // Royston's approximation of the coefficients a_1..a_{n/2} (the lower half
  // carries the negated values).
  const int nn2 = n / 2;
  std::vector<double> a(nn2 + 1, 0.0);
  if (n == 3) {
    a[1] = std::sqrt(0.5);
  } else {
    static const double c1[6] = {0., .221157, -.147981, -2.07119, 4.434685, -2.706056};
    static const double c2[6] = {0., .042981, -.293762, -1.752461, 5.682633, -3.582633};
    const double an25 = n + .25;
    std::vector<double> m(nn2 + 1);
    double summ2 = 0;
    for (int i = 1; i <= nn2; ++i) {
      m[i] = nDistriQuantile((i - .375) / an25);
      summ2 += m[i] * m[i];
    }
    summ2 *= 2;
    const double ssumm2 = std::sqrt(summ2), rsn = 1 / std::sqrt(static_cast<double>(n));
    const double a1 = Poly(c1, 6, rsn) - m[1] / ssumm2;
    int i1;
    double fac;
    if (n > 5) {
      i1 = 3;
      const double a2 = -m[2] / ssumm2 + Poly(c2, 6, rsn);
      fac = std::sqrt((summ2 - 2 * m[1] * m[1] - 2 * m[2] * m[2]) / (1 - 2 * a1 * a1 - 2 * a2 * a2));
      a[2] = a2;
    } else {
      i1 = 2;
      fac = std::sqrt((summ2 - 2 * m[1] * m[1]) / (1 - 2 * a1 * a1));
    }
    a[1] = a1;
    for (int i = i1; i <= nn2; ++i) a[i] = -m[i] / fac;
  }
  // W as the squared correlation of the ordered data with the coefficients.
  long double mean = std::accumulate(x.begin(), x.end(), 0.0L) / n, ssx = 0, sax = 0, ssa = 0;
  for (int i = 0; i < n; ++i) {
    int j = n - 1 - i;
    double ai = i < j ? -a[i + 1] : (i > j ? a[j + 1] : 0.0);
    long double dx = x[i] - mean;
    ssx += dx * dx;
    sax += ai * dx;
    ssa += ai * ai;
  }
  W = static_cast<double>(sax * sax / (ssa * ssx));
  W = std::min(W, 1.0);
  P = ShapiroWilkIntegral(W, n, n);
  return 0;
}

}  // namespace QEL_statis
