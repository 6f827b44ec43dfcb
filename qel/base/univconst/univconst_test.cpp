/*
 * Checks the constants against values computed at run time. The mathematical constants are
 * compared by ratio, the logarithm constants against std::log of the range constants, the range
 * constants against the limits of double and long double, and the ln(n!) table entry by entry
 * against lgamma.
 */
#include <qel/base/univconst/univconst.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace QEL_univconst {
namespace {

TEST(UnivConst, MathematicalConstantsToSeventeenDigits) {
  const long double pi = 3.14159265358979323846264338327950288L;
  struct Case {
    const char* name;
    long double value, exact;
  } cases[] = {
      {"uc_e", uc_e, std::exp(1.0L)},
      {"uc_etom1", uc_etom1, std::exp(-1.0L)},
      {"uc_lg2", uc_lg2, std::log10(2.0L)},
      {"uc_lg5", uc_lg5, std::log10(5.0L)},
      {"uc_lge", uc_lge, 1 / std::log(10.0L)},
      {"uc_lgPi", uc_lgPi, std::log10(pi)},
      {"uc_ln10", uc_ln10, std::log(10.0L)},
      {"uc_ln2", uc_ln2, std::log(2.0L)},
      {"uc_lnPi", uc_lnPi, std::log(pi)},
      {"uc_PiH", uc_PiH, pi / 2},
      {"uc_PiSqr", uc_PiSqr, pi * pi},
      {"uc_Pitom1", uc_Pitom1, 1 / pi},
      {"uc_sqrt2", uc_sqrt2, std::sqrt(2.0L)},
      {"uc_sqrt2pi", uc_sqrt2pi, std::sqrt(2 * pi)},
      {"uc_sqrt2pitom1", uc_sqrt2pitom1, 1 / std::sqrt(2 * pi)},
      {"uc_GoldenR", uc_GoldenR, (1 + std::sqrt(5.0L)) / 2},
  };
  // Comparing the ratio to 1 applies one relative tolerance to constants of very different sizes.
  for (const auto& c : cases) EXPECT_NEAR(c.value / c.exact, 1.0L, 2e-16L) << c.name;
}

TEST(UnivConst, LogarithmsOfTheRangeConstants) {
  struct Case {
    const char* name;
    long double ln, of;
  } cases[] = {
      {"uc_lnMinDouble", uc_lnMinDouble, uc_MinDouble},
      {"uc_lnMaxDouble", uc_lnMaxDouble, uc_MaxDouble},
      {"uc_lnMinExtended", uc_lnMinExtended, uc_MinExtended},
      {"uc_lnMaxExtended", uc_lnMaxExtended, uc_MaxExtended},
      {"uc_lnMinReal", uc_lnMinReal, uc_MinReal},
      {"uc_lnMaxReal", uc_lnMaxReal, uc_MaxReal},
      {"uc_lnMinSingle", uc_lnMinSingle, uc_MinSingle},
      {"uc_lnMaxSingle", uc_lnMaxSingle, uc_MaxSingle},
  };
  // The tolerance grows with the size of the logarithm, so large values such as uc_lnMaxExtended
  // are held to the same relative accuracy.
  for (const auto& c : cases) EXPECT_NEAR(c.ln, std::log(c.of), 1e-12L * std::fabs(c.ln)) << c.name;
}

TEST(UnivConst, RangeConstantsMatchTheTypes) {
  // std::nextafter(0.0, 1.0) is the smallest positive double, a subnormal.
  EXPECT_EQ(static_cast<double>(uc_MinDouble), std::nextafter(0.0, 1.0));
  EXPECT_EQ(uc_MinExtended, LDBL_TRUE_MIN);
  EXPECT_EQ(static_cast<double>(uc_MaxDouble), 1.7e308);  // the library's clamp, not DBL_MAX
  EXPECT_LT(uc_MaxDouble, DBL_MAX);
  EXPECT_LT(uc_MaxExtended, LDBL_MAX);
}

TEST(UnivConst, LnFactorialTable) {
  // ln(0!) and ln(1!) are exactly 0; the loop below starts at 2 because its relative tolerance
  // would shrink to almost nothing there.
  EXPECT_EQ(uc_LnFactorial[0], 0.0);
  EXPECT_EQ(uc_LnFactorial[1], 0.0);
  EXPECT_EQ(uc_LnFactorial[2], 0.693147180559945);
  EXPECT_EQ(uc_LnFactorial[1000], 5912.12817848816);
  for (int n = 2; n <= uc_LnFactorialMax; ++n) {
    // lgamma(n + 1) equals ln(n!), and ASSERT stops the test at the first n that fails.
    long double exact = std::lgamma(static_cast<long double>(n) + 1);
    // Rounding to 15 significant digits moves a value by at most 5e-15 of it.
    ASSERT_NEAR(uc_LnFactorial[n], exact, 5.1e-15L * exact + 1e-17L) << n;
  }
}

}  // namespace
}  // namespace QEL_univconst
