// The moments of a region's values, shared by TMatrix and TIntMatrix: the
// classes gather the region into a vector, and the vector kernels sum in
// extended precision (mean and variance to the last bit of a double for any
// realistic region; skewness and kurtosis from two values on). An empty
// region gives 0 everywhere.
#pragma once

#include <cstdint>
#include <vector>

#include "base/qelbase/qelbase.h"
#include "math/vector/vector_kernels.h"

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

}  // namespace QEL_matrix::detail
