// Internal kernels shared by TVector and TIntVector. They work on the raw
// element storage (element i at x[i-1]) and never through the checked
// accessors; index ranges handed to them are already normalised.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <qel/base/univconst/univconst.h>

namespace QEL_vector::detail {

// Clamped range: each index into 1..n, then put in order.
inline void ClampRange(int32_t& lo, int32_t& hi, int32_t n) {
  lo = lo < 1 ? 1 : (lo > n ? n : lo);
  hi = hi < 1 ? 1 : (hi > n ? n : hi);
  if (lo > hi) std::swap(lo, hi);
}

// Whole-vector range: (0, 0) is everything, anything else is clamped.
inline void WholeRange(int32_t& lo, int32_t& hi, int32_t n) {
  if (lo == 0 && hi == 0) {
    lo = 1;
    hi = n;
  } else {
    ClampRange(lo, hi, n);
  }
}

// Checksum text of Count values of Width bytes each (at most 8; 8 for
// doubles, 4 for 32-bit integers): one CRC-32 register per byte position,
// register j fed byte j of the little-endian form of every value, each
// register as 8 hexadecimal digits. The CRCofData of vectors, and of any
// other contiguous block of numbers.
std::string ByteLaneCRC(const void* Data, int64_t Count, int Width);

// Element arithmetic: doubles as usual, integers in 32-bit two's
// complement (wrapping, never undefined).
inline int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
inline double Plus(double a, double b) { return a + b; }
inline double Minus(double a, double b) { return a - b; }
inline double Times(double a, double b) { return a * b; }
inline int32_t Plus(int32_t a, int32_t b) { return Wrap(static_cast<int64_t>(a) + b); }
inline int32_t Minus(int32_t a, int32_t b) { return Wrap(static_cast<int64_t>(a) - b); }
inline int32_t Times(int32_t a, int32_t b) { return Wrap(static_cast<int64_t>(a) * b); }

// The sum of f(x[i]) over lo..hi in extended precision. Four accumulators
// take alternate elements, so the extended-precision adder works on four
// independent sums at once instead of waiting for each addition.
template <typename T, typename F>
long double SumOf(const std::vector<T>& x, int32_t lo, int32_t hi, F f) {
  const T* p = x.data() + (lo - 1);
  const int64_t count = int64_t{hi} - lo + 1;
  long double a0 = 0, a1 = 0, a2 = 0, a3 = 0;
  int64_t i = 0;
  for (; i + 4 <= count; i += 4) {
    a0 += f(static_cast<long double>(p[i]));
    a1 += f(static_cast<long double>(p[i + 1]));
    a2 += f(static_cast<long double>(p[i + 2]));
    a3 += f(static_cast<long double>(p[i + 3]));
  }
  for (; i < count; ++i) a0 += f(static_cast<long double>(p[i]));
  return (a0 + a1) + (a2 + a3);
}

// Sum of x*y over count pairs. Doubles in extended precision; integers in
// 64 bits, exact within that range (each product fits in 63 bits) and
// carried modulo 2^64 beyond it so that even absurd sums stay defined.
inline double DotSum(const double* x, const double* y, size_t count) {
  long double a0 = 0, a1 = 0, a2 = 0, a3 = 0;  // independent sums, as in SumOf
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    a0 += static_cast<long double>(x[i]) * y[i];
    a1 += static_cast<long double>(x[i + 1]) * y[i + 1];
    a2 += static_cast<long double>(x[i + 2]) * y[i + 2];
    a3 += static_cast<long double>(x[i + 3]) * y[i + 3];
  }
  for (; i < count; ++i) a0 += static_cast<long double>(x[i]) * y[i];
  return static_cast<double>((a0 + a1) + (a2 + a3));
}
inline int64_t DotSum(const int32_t* x, const int32_t* y, size_t count) {
  uint64_t s = 0;
  for (size_t i = 0; i < count; ++i) s += static_cast<uint64_t>(static_cast<int64_t>(x[i]) * y[i]);
  return static_cast<int64_t>(s);
}

// Sum of x[lo..hi]: extended precision for doubles, 64 bits for integers
// (at most 2^31 values of magnitude 2^31: never overflows).
template <typename T>
auto RangeSum(const std::vector<T>& x, int32_t lo, int32_t hi) {
  if constexpr (std::is_integral_v<T>) {
    int64_t s = 0;
    for (int32_t i = lo; i <= hi; ++i) s += x[i - 1];
    return s;
  } else {
    return static_cast<double>(SumOf(x, lo, hi, [](long double v) { return v; }));
  }
}

// Sum of squares in extended precision, each value taken as a double:
// no overflow for any finite data.
template <typename T>
long double SumOfSquares(const std::vector<T>& x) {
  return SumOf(x, 1, static_cast<int32_t>(x.size()), [](long double v) { return v * v; });
}

// |a - b| without overflow: doubles directly, integers through 64 bits.
inline double Distance(double a, double b) { return std::fabs(a - b); }
inline double Distance(int32_t a, int32_t b) {
  int64_t d = static_cast<int64_t>(a) - b;
  return static_cast<double>(d < 0 ? -d : d);
}

// Index of the element of lo..hi closest to value; ties to the lowest index;
// 0 when no distance falls below uc_MaxDouble.
template <typename T>
int32_t FindClosest(const std::vector<T>& x, int32_t lo, int32_t hi, T value) {
  double best = static_cast<double>(QEL_univconst::uc_MaxDouble);
  int32_t result = 0;
  for (int32_t i = lo; i <= hi; ++i) {
    double d = Distance(x[i - 1], value);
    if (d < best) {
      best = d;
      result = i;
    }
  }
  return result;
}

// Bisection that only ever settles between two neighbours; the ends are
// examined in the final choice only, ties going to the upper neighbour.
template <typename T>
int32_t FindSorted(const std::vector<T>& x, bool ascending, T value) {
  int32_t lo = 1, hi = static_cast<int32_t>(x.size());
  while (hi - lo >= 2) {
    int32_t mid = lo + (hi - lo) / 2;
    if (x[mid - 1] == value) return mid;
    if ((value < x[mid - 1]) != ascending)
      lo = mid;
    else
      hi = mid;
  }
  return Distance(x[hi - 1], value) > Distance(x[lo - 1], value) ? lo : hi;
}

// Comb sort with shrink factor 1.3 over lo..hi. Equal elements are never
// exchanged. Exchanged(i, j) is called after each exchange when given; it
// returns false to stop (the handler changed the vector under us).
template <typename T, typename OnExchange>
void CombSort(std::vector<T>& x, int32_t lo, int32_t hi, bool ascending, OnExchange&& Exchanged) {
  constexpr long double kShrink = 1.3L;
  int32_t gap = hi - lo;
  bool swapped;
  do {
    gap = static_cast<int32_t>(gap / kShrink);
    if (gap < 1) gap = 1;
    swapped = false;
    for (int32_t i = lo; i + gap <= hi; ++i) {
      T& a = x[i - 1];
      T& b = x[i + gap - 1];
      if (ascending ? a > b : a < b) {
        std::swap(a, b);
        swapped = true;
        if (!Exchanged(i, i + gap)) return;
      }
    }
  } while (gap != 1 || swapped);
}

// The mean of x[lo..hi] in extended precision, in two passes: a first
// mean, then its correction by the mean residual. Constant data give the
// constant itself.
template <typename T>
long double RefinedMean(const std::vector<T>& x, int32_t lo, int32_t hi) {
  const long double n = hi - lo + 1;
  const long double m = SumOf(x, lo, hi, [](long double v) { return v; }) / n;
  return m + SumOf(x, lo, hi, [m](long double v) { return v - m; }) / n;
}

// Mean and sample variance of x[lo..hi] in extended precision: the refined
// mean, then the corrected sum of squared deviations from it. A large
// common offset costs no accuracy, and constant data give exactly 0. The
// variance of a single value is 0.
template <typename T>
void MeanAndVariance(const std::vector<T>& x, int32_t lo, int32_t hi, long double& mean, long double& var) {
  const long double n = hi - lo + 1;
  const long double m = RefinedMean(x, lo, hi);
  const long double d = SumOf(x, lo, hi, [m](long double v) { return v - m; });
  const long double q = SumOf(x, lo, hi, [m](long double v) { return (v - m) * (v - m); });
  mean = m;
  var = n > 1 ? (q - d * d / n) / (n - 1) : 0.0L;
  if (var < 0) var = 0;
}

// Moment skewness and excess kurtosis standardised by the sample standard
// deviation, in extended precision; 0 and 0 for fewer than min_count values
// (at least 2) or zero spread. The deviations are taken from the refined
// mean; since that mean is itself rounded (by up to half an ulp of the
// data's level), the moments are shifted back by the exact mean residual
// d, which keeps them accurate under offsets far larger than the spread.
template <typename T>
void SkewnessKurtosis(const std::vector<T>& x, int32_t lo, int32_t hi, double& skew, double& kurt,
                      int32_t min_count = 4) {
  skew = 0;
  kurt = 0;
  const int32_t count = hi - lo + 1;
  if (count < min_count || count < 2) return;
  const long double mean = RefinedMean(x, lo, hi);
  long double s1 = 0, s2 = 0, s3 = 0, s4 = 0;
  for (int32_t i = lo; i <= hi; ++i) {
    const long double c = x[i - 1] - mean, c2 = c * c;
    s1 += c;
    s2 += c2;
    s3 += c2 * c;
    s4 += c2 * c2;
  }
  const long double n = count;
  const long double d = s1 / n, a2 = s2 / n, a3 = s3 / n, a4 = s4 / n;
  const long double m2 = a2 - d * d;
  const long double m3 = a3 - 3 * d * a2 + 2 * d * d * d;
  const long double m4 = a4 - 4 * d * a3 + 6 * d * d * a2 - 3 * d * d * d * d;
  const long double sample_var = m2 * n / (n - 1);
  if (!(sample_var > 0)) return;
  const long double sd = std::sqrt(sample_var);
  skew = static_cast<double>(m3 / (sample_var * sd));
  kurt = static_cast<double>(m4 / (sample_var * sample_var) - 3);
}

// The bias-corrected G1 and G2 from the moment estimators above.
inline void SampleCorrection(int32_t count, double& skew, double& kurt) {
  if (count < 4) {
    skew = 0;
    kurt = 0;
    return;
  }
  const long double n = count;
  long double g = kurt, k = skew;
  kurt = static_cast<double>((g + 3) * n * n * (n + 1) / (n - 1) / (n - 2) / (n - 3) -
                             3 * (n - 1) * (n - 1) / (n - 2) / (n - 3));
  skew = static_cast<double>(n * k * n / (n - 1) / (n - 2));
}

// exp(mean of ln x) over lo..hi; false for a negative value. Every value is
// checked, so a negative one after a zero is still reported.
template <typename T>
[[nodiscard]] bool GeometricMeanOf(const std::vector<T>& x, int32_t lo, int32_t hi, double& result) {
  long double s = 0;
  bool zero = false;
  for (int32_t i = lo; i <= hi; ++i) {
    long double v = x[i - 1];
    if (v < 0) return false;
    if (v == 0)
      zero = true;
    else if (!zero)
      s += std::log(v);
  }
  result = zero ? 0.0 : static_cast<double>(std::exp(s / (hi - lo + 1)));
  return true;
}

// n / sum(1/x) over lo..hi; false for a value that is not positive.
template <typename T>
[[nodiscard]] bool HarmonicMeanOf(const std::vector<T>& x, int32_t lo, int32_t hi, double& result) {
  long double s = 0;
  for (int32_t i = lo; i <= hi; ++i) {
    long double v = x[i - 1];
    if (!(v > 0)) return false;
    s += 1 / v;
  }
  result = static_cast<double>((hi - lo + 1) / s);
  return true;
}

// The value of the longest run of equal values in an ascending array; the
// first (smallest) run wins among equally long ones.
template <typename T>
T LongestRunValue(const std::vector<T>& s) {
  T best = s[0];
  size_t best_len = 1, len = 1;
  for (size_t i = 1; i < s.size(); ++i) {
    len = s[i] == s[i - 1] ? len + 1 : 1;
    if (len > best_len) {
      best_len = len;
      best = s[i];
    }
  }
  return best;
}

// The quantile at 1-based rank pos of an ascending array, interpolating
// linearly between neighbours. Ranks before the first element give the
// minimum and ranks at or past the last the maximum.
template <typename T>
double QuantileAtRank(const std::vector<T>& s, long double pos) {
  const size_t n = s.size();
  if (std::isnan(pos)) return std::nan("");
  if (n == 1 || pos < 1) return static_cast<double>(s[0]);
  if (pos >= static_cast<long double>(n)) return static_cast<double>(s[n - 1]);
  size_t k = static_cast<size_t>(pos);
  long double f = pos - k;
  long double a = s[k - 1], b = s[k];
  return static_cast<double>(a + (b - a) * f);
}

}  // namespace QEL_vector::detail
