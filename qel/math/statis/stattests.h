// Statistical tests of the statistics module: outliers (Dean-Dixon,
// Grubbs), normality (Kolmogorov-Smirnov against N(0, 1), Lilliefors,
// Shapiro-Wilk), location (two-sample t in its paired, pooled and Welch
// forms; Mann-Whitney U), the Wilcoxon signed-rank critical values and a
// kernel estimate of a probability density.
//
// Methods and limits:
//   Dean-Dixon: table lookup (n = 3..100) of the critical values of the
//     ratios r10, r11, r21, r22, computed by integrating the joint density
//     of the order statistics of a normal sample (three decimals).
//   Grubbs: the exact critical value from Student's t quantile.
//   KSPValue: Marsaglia, Tsang and Wang's matrix power for the exact
//     one-sample distribution (13 digits) while n D^2 <= 3.76 and the matrix
//     stays below 400 rows; in the tail (n D^2 > 3.76, p below about 1e-3)
//     twice the exact one-sided probability (Birnbaum-Tingey sum), which
//     differs from the two-sided one by less than 1e-10 relative and keeps
//     its digits down to the smallest doubles; Kolmogorov's limiting series
//     (with Stephens' sqrt(n) correction, within 0.5 %) where the matrix
//     would be larger (n above about 10^4). The far tail used Stephens'
//     exponential before; it was 5 % off at p = 1e-6.
//   Lilliefors: Dallal and Wilkinson's approximation of the p-value and a
//     polynomial fit of the quantiles (two to three digits).
//   Wilcoxon: for n = 8..100 the exact critical values counted from the
//     rank-sum distribution, interpolated in ln(alpha) by a parabola; for
//     n = 101..300 counted exactly at the level asked for; above 300 the
//     normal quantile corrected for the fourth cumulant (Cornish-Fisher) and
//     for continuity, within one rank of the exact value. (The plain normal
//     quantile used above 100 before was up to a dozen ranks too low at
//     alpha = 0.001 just above the table.)
//   t-tests: exact p-values from Student's t (real df for Welch).
//   Mann-Whitney: the exact U distribution by counting: the q-binomial
//     coefficient without ties, its lower half only so that every count keeps
//     its relative accuracy (while n1 n2 min(n1, n2) <= 2e7, two samples of
//     about 270), the distribution of the mid-rank sum over all splits with
//     ties (while min(n1, n2) N^2 (N + 1) / 2 <= 1.1e8, two samples of about
//     72); otherwise the normal approximation with tie and continuity
//     corrections. p-values lie in [0, 1].
//   Shapiro-Wilk: Royston's 1995 algorithm (AS R94): approximate
//     coefficients, W and the normalising transformation of its p-value,
//     for 3 <= n <= 5000.
//
// Errors are EQELStatisError ("<routine>: <reason>"); NaN or infinite data
// and empty vectors raise it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <qel/base/qelbase/qelbase.h>
#include <qel/math/vector/vector.h>

namespace QEL_statis {

using QEL_qelbase::EQELStatisError;

enum TSignifLevel : uint8_t { Dot20, Dot15, Dot10, Dot05, Dot01 };
enum TSignifLevelEx : uint8_t { Dot001, Dot002, Dot005, Dot010, Dot020, Dot050, Dot100, Dot200, Dot500 };
enum TtTestVersion : uint8_t { ttPaired, ttHomoScedastic, ttHeteroScedastic };
enum TPLSSclMode : uint8_t { scmCenter, scmStandardize };

// The significance of each TSignifLevelEx value.
extern const double NumericSigLevel[9];

// ---- outliers ------------------------------------------------------------------------

// Critical value of the Dixon ratio used for n (r10 for 3..7, r11 for 8..10,
// r21 for 11..13, r22 for 14..100); -1 for other n.
double DeanDixonCriticalValues(int32_t n, TSignifLevelEx Alpha);
// 1-based index of the first element equal to the outlier, or 0; TestStat
// gets the larger of the low and high ratios. 3 <= n <= 100.
int32_t DeanDixonTest(const QEL_vector::TVector* Data, TSignifLevelEx Alpha, double& TestStat);
// Grubbs' critical value; -1 unless 0 < Alpha < 1 and n > 2.
double GrubbsCriticalValues(int32_t n, double Alpha, bool TwoSided);
// 1-based index of the most outlying element if it exceeds the two-sided
// critical value, else 0; TestStat = max |x - mean| / s. n >= 4.
int32_t GrubbsTest(const QEL_vector::TVector* Data, double Alpha, double& TestStat);

// ---- normality ---------------------------------------------------------------------------

// Kolmogorov-Smirnov D of the data against N(0, 1) as they stand; sorts
// Data in place unless DataSorted.
double PerformKSNormalityTest(QEL_vector::TVector* Data, bool DataSorted);
// The same after standardising Data in place (Lilliefors' statistic).
double PerformLillieforsTest(QEL_vector::TVector* Data, bool DataSorted);
// P(D_n > D) for the one-sample statistic.
double KSPValue(int32_t n, double D);
// The D with KSPValue(n, D) = the level's significance (within 1e-4).
double KSQuantile(int32_t n, TSignifLevel Alpha);
// Tabled (n <= 20) or asymptotic critical value; -1 for n <= 0.
double KolmogSmir1SampleTestStat(int32_t n, TSignifLevel Alpha);
// -1 for n <= 5.
double LillieforsPValue(int32_t n, double D);
double LillieforsQuantile(int32_t n, double Alpha);

// Shapiro-Wilk: W and its p-value for the first n elements of Data (n = 0:
// all); the data need not be sorted. Returns 0, or 1 for n < 3, 2 for
// n > 5000, 6 when all values are equal (W = 1, P = 1 then).
int32_t ShapiroWilkTest(const QEL_vector::TVector* Data, int32_t n, double& W, double& P);
// P(W' <= W) under normality for a sample of n (Royston's approximation);
// n1 is the number of uncensored values and must equal n.
double ShapiroWilkIntegral(double W, int32_t n, int32_t n1);

// ---- location ------------------------------------------------------------------------------

// Two-sample t-test. OneSided: the alternative mean1 > mean2 (P = P(T >= t)),
// else two-sided. Outputs: means and standard deviations of the samples (for
// the paired test those of the two columns), t, the degrees of freedom
// (real for Welch) and the p-value; NumData is the number of values used
// (pairs for the paired test). Returns the p-value.
double Perform2SampleTTest(const QEL_vector::TVector* Data1, const QEL_vector::TVector* Data2,
                           TtTestVersion TestVersion, bool OneSided, double& Mean1, double& Mean2, double& StdDev1,
                           double& StdDev2, double& TStat, double& DegFree, double& PValue, int32_t& NumData);
double Perform2SampleTTest(const QEL_vector::TVector* Data1, const QEL_vector::TVector* Data2,
                           TtTestVersion TestVersion, bool OneSided);

// Mann-Whitney U of sample 1 (the number of pairs with x1 > x2, ties
// counting one half) and its p-value: one-sided for the alternative that
// sample 1 tends to be larger, else two-sided. Returns U.
double PerformMannWhitneyUTest(const QEL_vector::TVector* Data1, const QEL_vector::TVector* Data2, bool OneSided,
                               double& PValue);
// The null distribution of U for samples of n1 and n2 (no ties): P(U = u),
// P(U <= u) and the smallest u with P(U <= u) >= p.
double UDistriDensity(int32_t n1, int32_t n2, int32_t u);
double UDistriIntegral(int32_t n1, int32_t n2, int32_t u);
int32_t UDistriQuantile(int32_t n1, int32_t n2, double p);

// Critical value of the Wilcoxon signed-rank statistic; -1 for n <= 7,
// n > 10^6 or Alpha outside 0.0005..0.2.
int32_t WilcoxonSRQuantile(int32_t n, double Alpha, bool TwoSided);

// ---- density estimate ---------------------------------------------------------------------

using TEstimateFeedback = std::function<void(void* Sender, int32_t Steps, double Percent)>;
// Gaussian kernel estimate on NPoints + 1 equidistant points from Low to
// High with local widths from the neighbours within Window, times Factor.
// Sorts Data in place; Density is resized to NPoints + 1; IxMin and IxMax
// receive the 1-based indices of its first smallest and largest values.
void EstimateProbDensity(QEL_vector::TVector* Data, QEL_vector::TVector* Density, double Low, double High,
                         double Factor, double Window, int32_t NPoints, int32_t& IxMin, int32_t& IxMax,
                         const TEstimateFeedback& Feedback = nullptr);

// The comment of a stored model file (the first line of its ASC header);
// false, with an empty Comment, when the file cannot be read as one.
bool LoadPLSModelComment(const std::string& FileName, std::string& Comment);

}  // namespace QEL_statis
