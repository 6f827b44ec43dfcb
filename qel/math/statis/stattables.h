// The constant tables of the statistical tests (read-only).
#pragma once

#include <cstdint>

namespace QEL_statis {

// Critical values of Dixon's ratios, rows n = 3..100, columns in the order
// of TSignifLevelEx.
extern const double kDeanDixonTable[98][9];
// Row 0: the significance of each TSignifLevel; rows 1..20: critical values
// of the one-sample Kolmogorov-Smirnov statistic for n = 1..20.
extern const double kKSTable[21][5];
// Two-sided levels of the Wilcoxon table and its rows n = 8..100.
extern const double kWilcoxonLevels[5];
extern const int32_t kWilcoxonTable[93][5];
// Lilliefors quantile polynomials in q = 1 - alpha (coefficients of q^0..q^6).
extern const double kLillieforsA[7];
extern const double kLillieforsB[7];

}  // namespace QEL_statis
