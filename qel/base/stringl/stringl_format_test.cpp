/*
 * Pins the exact text of the format routines with Google Test. The cases cover rounding of halves,
 * blank and zero padding, the two-digit exponent and its stars, sign placement, and the edge
 * inputs of TimeString.
 */
#include <qel/base/stringl/stringl_format.h>

#include <gtest/gtest.h>

#include <cmath>

namespace QEL_stringl {
namespace {

// Each row gives x, Width, Decimals and the expected text; a text longer than |Width| is kept
// whole.
TEST(Strff, FixedExponentAndZeroPadding) {
  struct Case {
    long double x;
    int width, decimals;
    const char* text;
  } cases[] = {
      {3.14159L, 8, 2, "    3.14"},
      {-5, -5, 0, "-0005"},
      {5, -5, 0, "00005"},
      {0.125L, 6, 2, "  0.13"},  // halves away from zero
      {-0.125L, 0, 2, "-0.13"},
      {123456, 3, 0, "123456"},  // longer text is not cut
      {1234.5L, 12, -2, " 1.23450E+03"},
      {-1234.5L, 12, -2, "-1.23450E+03"},
      {1e-5L, 10, -2, " 1.000E-05"},
      {1e100L, 12, -2, "************"},  // three-digit exponent
      {1e-300L, 12, -2, "************"},
      {-2.5L, -8, 1, "-00002.5"},
  };
  // The failure message names the failing row, with x cast to double for the stream.
  for (const auto& c : cases)
    EXPECT_EQ(strff(c.x, c.width, c.decimals), c.text) << (double)c.x << " " << c.width << " " << c.decimals;
}

TEST(Strff, ForcePlus) {
  EXPECT_EQ(strffForcePlus(5, 3, 0), " +5");
  EXPECT_EQ(strffForcePlus(5, -3, 0), "+05");
  EXPECT_EQ(strffForcePlus(5, 1, 0), "+5");
  EXPECT_EQ(strffForcePlus(0.5L, 1, 1), "+0.5") << "a leading 0 before the point is not padding";
  EXPECT_EQ(strffForcePlus(-5, 3, 0), " -5");
}

TEST(FormatData, FixedWithinTheRangeOfItsDecimals) {
  // 0.05 lies below 0.1, the lowest value fixed form takes for one decimal, so it becomes strff(x,
  // 14, -2). 99999999.0 overshoots 9999999.9 at the other end in the same way.
  EXPECT_EQ(FormatData(0.05, 8, 1), " 5.0000000E-02");  // strff(x, 14, -2)
  EXPECT_EQ(FormatData(0, 8, 8), "0.00000000");
  EXPECT_EQ(FormatData(0.1, 8, 1), "     0.1");
  EXPECT_EQ(FormatData(9999999.9, 10, 1), " 9999999.9");
  EXPECT_EQ(FormatData(99999999.0, 10, 1), " 9.999999900E+07");
  EXPECT_EQ(FormatData(999999999, 10, 0), " 999999999");
  EXPECT_EQ(FormatData(-0.5, 6, 3), "-0.500");
  EXPECT_EQ(FormatData(12, 6, 9), " 1.20000E+01") << "decimals outside 0..8 always take the exponent form";
}

TEST(SigDigStr, ChoosesDecimalsFromTheMagnitude) {
  // 3.14159 has one integer digit, so three significant digits give two decimals; 0.000123 has n =
  // -3 and gets five.
  EXPECT_EQ(SigDigStr(3.14159, 8, 3), "    3.14");
  EXPECT_EQ(SigDigStr(0.000123, 8, 2), " 0.00012");
  EXPECT_EQ(SigDigStr(0.000123, 8, 2, true), "0.00012");
  EXPECT_EQ(SigDigStr(0, 6, 3), "  0.00");
  EXPECT_EQ(SigDigStr(123456, 8, 3), "  123456");   // fits: no decimals
  EXPECT_EQ(SigDigStr(123456789, 8, 3), " 1.23E+08");  // width SigDig + 6
  EXPECT_EQ(SigDigStr(1e-30, 8, 3), " 1.00E-30");
  EXPECT_EQ(SigDigStr(INFINITY, 5, 3), " +Inf");
}

TEST(BoolToStr, AllKinds) {
  const char* spell[][2] = {{"TRUE", "FALSE"}, {"T", "F"}, {".T.", ".F."}, {"1", "0"}, {"-1", "0"}, {"FF", "00"}};
  for (int kind = 0; kind < 6; ++kind) {
    EXPECT_EQ(BoolToStr(true, kind), spell[kind][0]);
    EXPECT_EQ(BoolToStr(false, kind), spell[kind][1]);
  }
  EXPECT_EQ(BoolToStr(true, 99), "TRUE");
  EXPECT_EQ(BinString(false, "yes", "no"), "no");
}

TEST(TimeString, EveryFormat) {
  const double t = 3725.5;  // 1 h 2 min 5.5 s
  EXPECT_EQ(TimeString(t, 0), "01:02:05.50");
  EXPECT_EQ(TimeString(t, 1), "01:02:05");
  EXPECT_EQ(TimeString(t, 2), " 1h02");
  EXPECT_EQ(TimeString(t, 3), " 1h02'05\"");
  EXPECT_EQ(TimeString(t, 4), "01:02");
  // 13:05 reads as 1 p on the 12-hour clock, and minute 5 of hour 0 reads as 12 a.
  EXPECT_EQ(TimeString(13 * 3600 + 5 * 60, 5), " 1:05p");
  EXPECT_EQ(TimeString(5 * 60, 5), "12:05a");
  EXPECT_EQ(TimeString(12 * 3600, 5), "12:00p");
  EXPECT_EQ(TimeString(t, 6), "");
  EXPECT_EQ(TimeString(-7, 1), "00:00:00");
  EXPECT_EQ(TimeString(3725.29, 0), "01:02:05.29");
  // 100 hours keep all three digits, since TwoPlaces only pads and never cuts.
  EXPECT_EQ(TimeString(360000, 4), "100:00");
  // NaN, like a negative count, becomes zero.
  EXPECT_EQ(TimeString(NAN, 1), "00:00:00");
}

}  // namespace
}  // namespace QEL_stringl
