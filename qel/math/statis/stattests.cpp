// Outlier and normality tests, the Wilcoxon critical values and the kernel
// density estimate (see stattests.h).
#include <qel/math/statis/stattests.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <qel/base/filesys/filesys_text.h>
#include <qel/base/qelbase/errors.h>
#include <qel/math/math1/math1.h>
#include <qel/math/statis/distrib.h>
#include <qel/math/statis/parabola.h>
#include <qel/math/statis/statis_internal.h>
#include <qel/math/statis/stattables.h>
#include <qel/base/univconst/univconst.h>

namespace QEL_statis {

using QEL_vector::TVector;

namespace {

[[noreturn]] void Fail(const char* routine, const char* text) {
  throw EQELStatisError(QEL_qelbase::RoutineMessage(routine, text));
}

}  // namespace

// The finite values of a vector, or an error naming the routine.
std::vector<double> CheckedValues(const char* routine, const TVector* Data) {
  if (!Data) Fail(routine, "data vector is undefined");
  std::vector<double> v(Data->Data(), Data->Data() + Data->NrOfElem());
  for (double x : v)
    if (!std::isfinite(x)) Fail(routine, "data contain an infinite value or NaN");
  return v;
}

// ---- Dean-Dixon -----------------------------------------------------------------------

double DeanDixonCriticalValues(int32_t n, TSignifLevelEx Alpha) {
  if (n < 3 || n > 100 || Alpha > Dot500) return -1;
  return kDeanDixonTable[n - 3][Alpha];
}

int32_t DeanDixonTest(const TVector* Data, TSignifLevelEx Alpha, double& TestStat) {
  TestStat = 0;
  std::vector<double> v = CheckedValues("DeanDixonTest", Data);
  const int32_t n = static_cast<int32_t>(v.size());
  if (n < 3) Fail("DeanDixonTest", "number of data points is too low");
  if (n > 100) Fail("DeanDixonTest", "number of data points is too high");
  std::vector<double> x(v);
  std::sort(x.begin(), x.end());
  auto X = [&](int i) { return x[i - 1]; };  // 1-based
  auto ratio = [](double num, double den) { return den == 0 ? 0.0 : num / den; };
  double L, H;
  if (n <= 7) {
    L = ratio(X(2) - X(1), X(n) - X(1));
    H = ratio(X(n) - X(n - 1), X(n) - X(1));
  } else if (n <= 10) {
    L = ratio(X(2) - X(1), X(n - 1) - X(1));
    H = ratio(X(n) - X(n - 1), X(n) - X(2));
  } else if (n <= 13) {
    L = ratio(X(3) - X(1), X(n - 1) - X(1));
    H = ratio(X(n) - X(n - 2), X(n) - X(2));
  } else {
    L = ratio(X(3) - X(1), X(n - 2) - X(1));
    H = ratio(X(n) - X(n - 2), X(n) - X(3));
  }
  double candidate = X(1);
  TestStat = L;
  if (H > L) {
    candidate = X(n);
    TestStat = H;
  }
  if (TestStat > DeanDixonCriticalValues(n, Alpha)) {
    for (int32_t i = 0; i < n; ++i)
      if (v[i] == candidate) return i + 1;
  }
  return 0;
}

// ---- Grubbs ----------------------------------------------------------------------------

double GrubbsCriticalValues(int32_t n, double Alpha, bool TwoSided) {
  if (!(Alpha > 0 && Alpha < 1) || n <= 2) return -1;
  double k = TwoSided ? 2 : 1;
  double t = tDistriQuantile(1 - Alpha / k / n, n - 2);
  return (n - 1) / std::sqrt(static_cast<double>(n)) * std::sqrt(t * t / (t * t + n - 2));
}

int32_t GrubbsTest(const TVector* Data, double Alpha, double& TestStat) {
  TestStat = 0;
  if (!(Alpha > 0 && Alpha < 1)) Fail("GrubbsTest", "invalid level of significance");
  std::vector<double> v = CheckedValues("GrubbsTest", Data);
  const int32_t n = static_cast<int32_t>(v.size());
  if (n <= 3) Fail("GrubbsTest", "number of data points is too low");
  double mean, var;
  Data->MeanVar(1, n, mean, var);
  double s = std::sqrt(var);
  if (s <= 0) return 0;
  int32_t best = 0;
  for (int32_t i = 0; i < n; ++i) {
    double g = std::fabs(v[i] - mean) / s;
    if (g > TestStat) {
      TestStat = g;
      best = i + 1;
    }
  }
  return TestStat > GrubbsCriticalValues(n, Alpha, true) ? best : 0;
}

// ---- Kolmogorov-Smirnov and Lilliefors ---------------------------------------------------------

double PerformKSNormalityTest(TVector* Data, bool DataSorted) {
  std::vector<double> v = CheckedValues("PerformKSNormalityTest", Data);
  const int32_t n = static_cast<int32_t>(v.size());
  if (n == 0) Fail("PerformKSNormalityTest", "no data");
  if (!DataSorted) Data->SortElems(true, 1, n);
  const double* x = Data->Data();
  double D = 0;
  for (int32_t i = 1; i <= n; ++i) {
    double F = nDistriIntegral(x[i - 1]);
    D = std::max({D, std::fabs(static_cast<double>(i) / n - F), std::fabs(static_cast<double>(i - 1) / n - F)});
  }
  return D;
}

double PerformLillieforsTest(TVector* Data, bool DataSorted) {
  std::vector<double> v = CheckedValues("PerformLillieforsTest", Data);
  if (v.empty()) Fail("PerformLillieforsTest", "no data");
  if (!DataSorted) Data->SortElems(true, 1, Data->NrOfElem());
  double mean, sd;
  Data->Standardize(mean, sd);
  return PerformKSNormalityTest(Data, true);
}

namespace {

// Kolmogorov's limiting upper tail 2 sum (-1)^(k-1) exp(-2 k^2 l^2).
double KolmogorovLimit(double l) {
  if (l < 0.2) return 1;
  double s = 0;
  for (int k = 1; k <= 100; ++k) {
    double term = std::exp(-2.0 * k * k * l * l);
    s += (k % 2 ? 2 : -2) * term;
    if (term < 1e-17) break;
  }
  return std::clamp(s, 0.0, 1.0);
}

using Mat = std::vector<double>;  // m x m, row-major

void MatMul(const Mat& A, const Mat& B, Mat& C, int m) {
  C.assign(static_cast<size_t>(m) * m, 0.0);
  for (int i = 0; i < m; ++i)
    for (int k = 0; k < m; ++k) {
      double a = A[i * m + k];
      if (a == 0) continue;
      for (int j = 0; j < m; ++j) C[i * m + j] += a * B[k * m + j];
    }
}

void MatPow(const Mat& H, int eH, Mat& Q, int& eQ, int m, int n) {
  if (n == 1) {
    Q = H;
    eQ = eH;
    return;
  }
  Mat V;
  MatPow(H, eH, V, eQ, m, n / 2);
  MatMul(V, V, Q, m);
  eQ *= 2;
  if (n % 2 == 1) {
    MatMul(H, Q, V, m);
    Q.swap(V);
    eQ += eH;
  }
  if (Q[(m / 2) * m + m / 2] > 1E140) {
    for (double& q : Q) q *= 1E-140;
    eQ += 140;
  }
}

// P(D_n^+ >= d), the one-sided statistic, by the Birnbaum-Tingey sum
// d sum_j C(n, j) (1 - d - j/n)^(n - j) (d + j/n)^(j - 1), j = 0..n(1 - d):
// positive terms, each formed in extended-precision logarithms.
double SmirnovUpper(int32_t n, double d) {
  const long double nn = n, dd = d, lgn = std::lgamma(nn + 1);
  const int32_t last = static_cast<int32_t>(std::floor(nn * (1 - dd)));
  long double sum = 0;
  for (int32_t j = 0; j <= last; ++j) {
    const long double a = 1 - dd - j / nn, b = dd + j / nn;
    if (a <= 0 && n - j > 0) continue;  // a zero factor
    long double l = lgn - std::lgamma(j + 1.0L) - std::lgamma(nn - j + 1) + (j - 1) * std::log(b);
    if (n - j > 0) l += (n - j) * std::log(a);
    sum += std::exp(l);
  }
  return static_cast<double>(dd * sum);
}

}  // namespace

double KSPValue(int32_t n, double D) {
  if (std::isnan(D)) Fail("KSPValue", "argument is not a number");
  if (n <= 0) Fail("KSPValue", "number of data points must be positive");
  if (D <= 0) return 1;
  if (D >= 1) return 0;
  const double s = n * D * D;
  // In the tail the two one-sided exceedances almost never happen together,
  // so twice the exact one-sided probability is the two-sided one to better
  // than 1e-10 (exactly so for D >= 1/2); it keeps its digits down to the
  // smallest doubles, where the matrix method's 1 - P cancels to nothing.
  // (The exponential approximation used here before strayed by 5 % at
  // p = 1e-6 and by a factor of three at 1e-18.)
  if (s > 3.76) return std::min(1.0, 2 * SmirnovUpper(n, D));
  const int k = static_cast<int>(n * D) + 1, m = 2 * k - 1;
  // The matrix grows like sqrt(n); beyond a few hundred rows its power costs
  // seconds, while the limiting law with Stephens' correction is then good
  // to about three digits.
  if (m > 400) {
    double rn = std::sqrt(static_cast<double>(n));
    return KolmogorovLimit((rn + 0.12 + 0.11 / rn) * D);
  }
  const double h = k - n * D;
  Mat H(static_cast<size_t>(m) * m, 0.0);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j) H[i * m + j] = (i - j + 1 >= 0) ? 1 : 0;
  for (int i = 0; i < m; ++i) {
    H[i * m + 0] -= std::pow(h, i + 1);
    H[(m - 1) * m + i] -= std::pow(h, m - i);
  }
  if (2 * h - 1 > 0) H[(m - 1) * m + 0] += std::pow(2 * h - 1, m);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j)
      if (i - j + 1 > 0)
        for (int g = 1; g <= i - j + 1; ++g) H[i * m + j] /= g;
  Mat Q;
  int eQ = 0;
  MatPow(H, 0, Q, eQ, m, n);
  double v = Q[(k - 1) * m + (k - 1)];
  for (int i = 1; i <= n; ++i) {
    v = v * i / n;
    if (v < 1E-140) {
      v *= 1E140;
      eQ -= 140;
    }
  }
  return std::clamp(1 - v * std::pow(10.0, eQ), 0.0, 1.0);
}

double KolmogSmir1SampleTestStat(int32_t n, TSignifLevel Alpha) {
  if (n <= 0 || Alpha > Dot01) return -1;
  if (n <= 20) return kKSTable[n][Alpha];
  static constexpr double c[5] = {1.073, 1.138, 1.224, 1.358, 1.628};
  return c[Alpha] / std::sqrt(static_cast<double>(n));
}

double KSQuantile(int32_t n, TSignifLevel Alpha) {
  double d = KolmogSmir1SampleTestStat(n, Alpha);
  if (d < 0) Fail("KSQuantile", "number of data points must be positive");
  const double a = kKSTable[0][Alpha];
  // The relative update converges in a handful of steps; the cap keeps a
  // tolerance that rounding cannot meet from looping forever.
  for (int i = 0; i < 200; ++i) {
    double diff = KSPValue(n, d) - a;
    if (std::fabs(diff) <= 1E-4) break;
    d *= 1 + diff;
  }
  return d;
}

double LillieforsPValue(int32_t n, double D) {
  if (n <= 5) return -1;
  double nn = n;
  if (n > 100) {
    D *= std::pow(nn / 100, 0.49);
    nn = 100;
  }
  double E = -7.01256 * D * D * (nn + 2.78019) + 2.99587 * D * std::sqrt(nn + 2.78019) - 0.122119 +
             0.97498 / std::sqrt(nn) + 1.67997 / nn;
  return std::exp(std::min(E, 0.0));
}

double LillieforsQuantile(int32_t n, double Alpha) {
  double q = 1 - Alpha;
  double A = QEL_math1::Polynomial(kLillieforsA, 6, q), B = QEL_math1::Polynomial(kLillieforsB, 6, q);
  return 1 / std::sqrt(n * A + B);
}

// ---- Wilcoxon ------------------------------------------------------------------------------

namespace {

// Largest w with P(W <= w) <= a for the signed-rank statistic of n, counted:
// W is the sum of the ranks 1..n each taken with probability 1/2, so its
// distribution is built rank by rank, every step an average of two
// probabilities (no cancellation). Only the lower half is needed.
int32_t WilcoxonSRCounted(int32_t n, double a) {
  const int64_t half = static_cast<int64_t>(n) * (n + 1) / 4;
  std::vector<double> p(half + 1, 0.0);
  p[0] = 1;
  for (int64_t k = 1; k <= n; ++k)
    for (int64_t w = half; w >= 0; --w) p[w] = 0.5 * (p[w] + (w >= k ? p[w - k] : 0.0));
  double cum = 0;
  int32_t crit = 0;
  for (int64_t w = 0; w <= half; ++w) {
    cum += p[w];
    if (cum > a * (1 + 1e-12)) break;
    crit = static_cast<int32_t>(w);
  }
  return crit;
}

}  // namespace

int32_t WilcoxonSRQuantile(int32_t n, double Alpha, bool TwoSided) {
  if (n <= 7 || n > 1000000 || !(Alpha >= 0.000499999 && Alpha <= 0.20000001)) return -1;
  const double a = TwoSided ? Alpha / 2 : Alpha;  // the lower tail's share
  // Just above the table the plain normal quantile is up to a dozen ranks
  // too low at the small levels (the distribution's tails are shorter than
  // the normal's); counting is cheap there, and beyond it the quantile
  // corrected for the fourth cumulant (Cornish-Fisher) and for continuity
  // stays within one rank of the exact value.
  if (n > 100 && n <= 300) return WilcoxonSRCounted(n, a);
  if (n > 300) {
    const double nn = n, mu = nn * (nn + 1) / 4, var = nn * (nn + 1) * (2 * nn + 1) / 24;
    const double k4 = -nn * (nn + 1) * (2 * nn + 1) * (3 * nn * nn + 3 * nn - 1) / 240;
    const double z = nDistriQuantile(a);
    const double w = mu + std::sqrt(var) * (z + (z * z * z - 3 * z) * k4 / (24 * var * var));
    return static_cast<int32_t>(std::floor(w - 0.5));
  }
  const int cols = n == 8 ? 3 : (n <= 10 ? 4 : 5);
  QEL_matrix::TMatrix levels;
  levels.Resize(2, cols);
  for (int j = 0; j < cols; ++j) {
    levels.SetVal(1, j + 1, std::log(kWilcoxonLevels[j]));
    levels.SetVal(2, j + 1, kWilcoxonTable[n - 8][j]);
  }
  double k0, k1, k2, q;
  FitParabola(levels, cols, k0, k1, k2, q);
  double la = std::log(TwoSided ? Alpha : 2 * Alpha);
  double r = std::nearbyint(k0 + k1 * la + k2 * la * la);
  return r < 0 ? 0 : static_cast<int32_t>(r);
}

// ---- kernel density ----------------------------------------------------------------------------

void EstimateProbDensity(TVector* Data, TVector* Density, double Low, double High, double Factor, double Window,
                         int32_t NPoints, int32_t& IxMin, int32_t& IxMax, const TEstimateFeedback& Feedback) {
  std::vector<double> v = CheckedValues("EstimateProbDensity", Data);
  if (!Density) Fail("EstimateProbDensity", "density vector is undefined");
  const int32_t n = static_cast<int32_t>(v.size());
  if (n == 0) Fail("EstimateProbDensity", "no data");
  NPoints = std::clamp(NPoints, 10, 10000);
  if (Factor <= 0) Factor = 1.0;
  Data->SortElems(true, 1, n);
  const double* x = Data->Data() - 1;  // 1-based over the sorted data
  int32_t steps = 0;
  auto step = [&] {
    ++steps;
    // n width steps and NPoints + 1 grid steps: the last call reports 100.
    if (Feedback) Feedback(nullptr, steps, 100.0 * steps / (n + NPoints + 1));
  };
  // Local widths: the mean gap between neighbours closer than Window. Only
  // gaps between real data count; the ends of the sample add no gaps to 0.
  std::vector<double> w(n + 1, Window);
  for (int32_t i = 1; i <= n; ++i) {
    double sum = 0;
    int32_t c = 0;
    for (int32_t j = std::min(i + 1, n); j >= 2 && std::fabs(x[j] - x[i]) < Window; --j) {
      sum += std::fabs(x[j] - x[j - 1]);
      ++c;
    }
    for (int32_t j = std::max(i - 1, 1); j <= n - 1 && std::fabs(x[j] - x[i]) < Window; ++j) {
      sum += std::fabs(x[j] - x[j + 1]);
      ++c;
    }
    if (c > 0) w[i] = sum > 0 ? sum / c : Window / c;
    step();
  }
  if (!Density->Resize(NPoints + 1)) Fail("EstimateProbDensity", "no room for the density");
  double* dens = Density->Data();
  double dmax = -1, dmin = static_cast<double>(QEL_univconst::uc_MaxDouble);
  IxMin = IxMax = 1;
  for (int32_t g = 0; g <= NPoints; ++g) {
    double xg = Low + (High - Low) * g / NPoints;
    long double f = 0;
    for (int32_t i = 1; i <= n; ++i) {
      double h = w[i] * Factor;
      if (h == 0) h = Factor;
      double u = (xg - x[i]) / h;
      f += std::exp(-0.5 * u * u) / h;
    }
    double d = static_cast<double>(0.3989422804014327L * f / n);
    dens[g] = d;
    if (d > dmax) { dmax = d; IxMax = g + 1; }
    if (d < dmin) { dmin = d; IxMin = g + 1; }
    step();
  }
  Density->Changed();
}

bool LoadPLSModelComment(const std::string& FileName, std::string& Comment) {
  Comment.clear();
  int32_t ncols, nrows;
  bool a, b, c, d;
  try {
    if (QEL_filesys::ReadHeaderOfASC(FileName, Comment, ncols, nrows, a, b, c, d) == 0) return true;
  } catch (const std::exception&) {
    // A missing or unreadable file is an answer here, not an error.
  }
  Comment.clear();
  return false;
}

}  // namespace QEL_statis
