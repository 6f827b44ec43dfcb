/*
 * Tests rounding, Str text in fixed and exponent form, non-finite values, and the seeded random
 * generator. The fixed-point test compares Str with printf on values from a seeded Random. The
 * tests set the shared RandSeed directly, so each sequence they use can be replayed.
 */
#include <qel/platform/system/system.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include <qel/platform/sysutils/sysutils.h>

namespace QEL_platform {
namespace {

TEST(Round, HalvesGoToEven) {
  struct Case {
    long double x;
    int64_t expected;
  } cases[] = {{0.5L, 0},  {1.5L, 2},   {2.5L, 2},   {3.5L, 4},  {-0.5L, 0},
               {-1.5L, -2}, {-2.5L, -2}, {2.4999L, 2}, {2.5001L, 3},
               {0.49999999999999994L, 0}, {-7.0L, -7}, {4503599627370497.5L, 4503599627370498}};
  // 4503599627370497.5 is 2^52 + 1.5, which needs 54 significant bits, more than a double holds,
  // so it tests the long double argument. 0.49999999999999994 must give 0; nearbyint does not add
  // 0.5 first.
  for (const auto& c : cases) EXPECT_EQ(Round(c.x), c.expected) << static_cast<double>(c.x);
}

TEST(Round, OutOfRangeRaisesInsteadOfUndefinedConversion) {
  // 1e19 lies beyond 2^63; the raised EInvalidArgument derives from EMathError.
  EXPECT_THROW(Round(1e19L), EMathError);
  EXPECT_THROW(Round(-1e19L), EMathError);
  // NaN fails both range comparisons in CheckedToInt64, so it raises too.
  EXPECT_THROW(Round(std::numeric_limits<long double>::quiet_NaN()), EMathError);
  EXPECT_EQ(Trunc(-2.9L), -2);
}

TEST(Str, FixedPointText) {
  struct Case {
    long double x;
    int width, decimals;
    const char* expected;
  } cases[] = {
      {0.125L, 0, 2, "0.13"},        // exact half: away from zero
      {-0.125L, 0, 2, "-0.13"},
      {2.5L, 0, 0, "3"},
      {0.5L, 0, 0, "1"},
      {3.14159L, 8, 3, "   3.142"},  // right-aligned
      {-3.14159L, 3, 3, "-3.142"},   // never cut
      {99.995L, 0, 1, "100.0"},      // carry into a new digit
      {0.0L, 5, 2, " 0.00"},
      {-0.0L, 0, 1, "0.0"},
      {-0.001L, 0, 2, "0.00"},       // no sign on a rounded zero
      {1e-300L, 0, 3, "0.000"},
      {123456789012345678.0L, 0, 0, "123456789012345678"},
      {12.0L, 0, 0, "12"},
      {0.0625L, 0, 3, "0.063"},
      {7.0L, 6, 2, "  7.00"},
  };
  // 99.995 to one place carries into a new integer digit, giving "100.0", and -0.001 rounds to a
  // zero that carries no sign.
  for (const auto& c : cases)
    EXPECT_EQ(Str(c.x, c.width, c.decimals), c.expected) << static_cast<double>(c.x) << " d=" << c.decimals;
}

TEST(Str, FixedAgreesWithPrintfAwayFromTies) {
  // Random values are never exact decimal halves, so nearest rounding of the
  // exact binary value (what printf does) must agree digit for digit.
  RandSeed = 12345;
  for (int i = 0; i < 2000; ++i) {
    // The magnitude is below 0.5 * 10^9, and its scale ranges over 10^-6 to 10^9.
    long double x = (Random() - 0.5) * std::pow(10.0L, Random(16) - 6);
    int d = Random(9);
    char expected[128];
    std::snprintf(expected, sizeof expected, "%.*Lf", d, x);
    std::string want = expected;
    // printf writes "-0.00" for a negative value that rounds to zero, but Str drops the sign, so
    // the expected text drops it too.
    if (want.find_first_not_of("-0.") == std::string::npos && want[0] == '-') want.erase(0, 1);
    ASSERT_EQ(Str(x, 0, d), want) << static_cast<double>(x) << " d=" << d;
  }
}

TEST(Str, ExponentText) {
  struct Case {
    long double x;
    int width;
    const char* expected;
  } cases[] = {
      {1.5L, 14, " 1.50000E+0000"},
      {-1234.5L, 14, "-1.23450E+0003"},
      {0.0L, 13, " 0.0000E+0000"},
      {9.99999L, 12, " 1.000E+0001"},  // carry bumps the exponent
      {1.25e-10L, 12, " 1.250E-0010"},
      {0.125L, 10, " 1.3E-0001"},       // exact half: away from zero
      {6.02e23L, 8, " 6.0E+0023"},      // narrowest: one digit after the point
      {1e-4000L, 14, " 1.00000E-4000"},
  };
  // Width 12 leaves 12 - 9 = 3 decimals, so 9.99999 rounds to 10.000 and is shown as 1.000E+0001.
  // Width 8 still gets one decimal, giving 10 characters.
  for (const auto& c : cases) EXPECT_EQ(Str(c.x, c.width, -1), c.expected);
}

TEST(Str, NonFiniteValues) {
  EXPECT_EQ(Str(std::numeric_limits<long double>::infinity(), 6, 2), "  +Inf");
  // The non-finite checks come before the exponent branch, so decimals of -1 still gives "-Inf".
  EXPECT_EQ(Str(-std::numeric_limits<long double>::infinity(), 0, -1), "-Inf");
  EXPECT_EQ(Str(std::numeric_limits<long double>::quiet_NaN(), 0, 1), "Nan");
}

TEST(Random, SeedReplaysTheSequence) {
  RandSeed = 42;
  double a = Random();
  int32_t b = Random(1000);
  RandSeed = 42;
  // Resetting RandSeed must reproduce both the real and the integer draw.
  EXPECT_EQ(Random(), a);
  EXPECT_EQ(Random(1000), b);
}

TEST(Random, RangesAndUniformity) {
  RandSeed = 7;
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-5), 0);
  int counts[10] = {};
  double sum = 0;
  const int n = 100000;
  for (int i = 0; i < n; ++i) {
    double r = Random();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    sum += r;
    int k = Random(10);
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 10);
    ++counts[k];
  }
  EXPECT_NEAR(sum / n, 0.5, 0.005);
  double chi2 = 0;
  for (int c : counts) chi2 += (c - n / 10.0) * (c - n / 10.0) / (n / 10.0);
  // Counts over ten bins from 100000 draws must pass a chi-square check.
  EXPECT_LT(chi2, 27.9);  // 99.9 % point of chi-square with 9 degrees of freedom
  // With range 1 the threshold is 0 and product >> 32 is always 0.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(Random(1), 0);
  // The largest int32_t range must still give a non-negative result.
  int32_t big = Random(2147483647);
  EXPECT_GE(big, 0);
}

TEST(Random, RandomizeChangesTheSeed) {
  RandSeed = 0;
  Randomize();
  uint64_t first = RandSeed;
  Randomize();
  // The clock term makes two Randomize calls give different seeds.
  EXPECT_NE(first, RandSeed);
}

}  // namespace
}  // namespace QEL_platform
