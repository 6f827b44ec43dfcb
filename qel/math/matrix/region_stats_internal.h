// The moments and quantiles of a region's values, shared by TMatrix and
// TIntMatrix: the classes gather the region into a vector, and the vector
// kernels sum in extended precision (mean and variance to the last bit of a
// double for any realistic region; skewness and kurtosis from two values
// on). An empty region gives 0 everywhere.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include <qel/base/qelbase/qelbase.h>
#include <qel/math/vector/vector_kernels.h>

namespace QEL_matrix::detail {

template <typename T>
void RegionMeanVar(const std::vector<T>& x, double& Mean, double& Variance) {
  Mean = 0;
  Variance = 0;
  if (x.empty()) return;
  long double m, v;
  QEL_vector::detail::MeanAndVariance(x, 1, static_cast<int32_t>(x.size()), m, v);
  Mean = static_cast<double>(m);
  Variance = static_cast<double>(v);
}

// Raises "negative argument passed to GeometricMean" for a negative value.
template <typename T>
double RegionGeometricMean(const QEL_platform::TComponent* Owner, const std::vector<T>& x) {
  double result = 0;
  if (!x.empty() && !QEL_vector::detail::GeometricMeanOf(x, 1, static_cast<int32_t>(x.size()), result))
    throw QEL_qelbase::EQELMatrixError(
        QEL_qelbase::ComponentMessage(Owner, "negative argument passed to GeometricMean"));
  return result;
}

// Raises "negative or zero argument passed to HarmonicMean" for a value <= 0.
template <typename T>
double RegionHarmonicMean(const QEL_platform::TComponent* Owner, const std::vector<T>& x) {
  double result = 0;
  if (!x.empty() && !QEL_vector::detail::HarmonicMeanOf(x, 1, static_cast<int32_t>(x.size()), result))
    throw QEL_qelbase::EQELMatrixError(
        QEL_qelbase::ComponentMessage(Owner, "negative or zero argument passed to HarmonicMean"));
  return result;
}

// Population skewness and kurtosis; returns the number of values.
template <typename T>
int32_t RegionSkewKurt(const std::vector<T>& x, double& Skewness, double& Kurtosis) {
  Skewness = 0;
  Kurtosis = 0;
  const auto n = static_cast<int32_t>(x.size());
  if (n > 0) QEL_vector::detail::SkewnessKurtosis(x, 1, n, Skewness, Kurtosis, 2);
  return n;
}

// Quartiles of the region's values in ascending order (ranks (n+1)/4,
// (n+1)/2, 3(n+1)/4, the top value where a rank passes the end); false and
// 0 for an empty region.
template <typename T>
[[nodiscard]] bool RegionQuartiles(const std::vector<T>& Sorted, double& Q1, double& Q2, double& Q3) {
  Q1 = Q2 = Q3 = 0;
  if (Sorted.empty()) return false;
  const long double n1 = static_cast<long double>(Sorted.size()) + 1;
  Q1 = QEL_vector::detail::QuantileAtRank(Sorted, n1 * 0.25L);
  Q2 = QEL_vector::detail::QuantileAtRank(Sorted, n1 * 0.5L);
  Q3 = QEL_vector::detail::QuantileAtRank(Sorted, n1 * 0.75L);
  return true;
}

// Percentile Prob (clamped to 0..100, not NaN) of the values in ascending
// order; 0 for an empty region.
template <typename T>
double RegionPercentile(double Prob, const std::vector<T>& Sorted) {
  Prob = std::clamp(Prob, 0.0, 100.0);
  if (Sorted.empty()) return 0;
  if (Prob == 100) return Sorted.back();
  return QEL_vector::detail::QuantileAtRank(Sorted, Prob * (static_cast<long double>(Sorted.size()) + 1) / 100);
}

}  // namespace QEL_matrix::detail
