/*
 * Tests the angle helpers with tables of inputs and expected outputs. DegreeToStr is checked for
 * field widths, carries and signs, and ConvertDegrees for every pair of forms, negative angles and
 * its range errors. The canonical ranges and the vector direction are checked as well. Negative
 * zero is tested with std::signbit, because == cannot tell it from 0.
 */
#include <qel/math/math1/math1_degrees.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

using namespace QEL_math1;

// The degree sign as a one-character string, so expected texts can be built with +.
const std::string kDeg = "\xB0";

TEST(DegreeToStr, FormsRoundingAndSigns) {
  struct Case {
    double angle;
    TDegreeFormat format;
    int32_t decimals;
    std::string text;
  };
  // Fields are right-aligned: with 0 decimals the minutes take 3 characters, which gives two
  // spaces before "30'". In the carry cases, 59.99999 degrees is 359999.94 hundredths of a minute,
  // which rounds to 360000, exactly 60 degrees.
  const Case cases[] = {
      {12.5, dfDeg, 2, "12.50" + kDeg},
      {12.5, dfDegMin, 0, "12" + kDeg + "  30'"},
      {12.3456, dfDegMin, 2, "12" + kDeg + " 20.74'"},
      {12.3456, dfDegMinSec, 2, "12" + kDeg + " 20' 44.16\""},
      {-12.5, dfNumeric, 1, "-12.5"},
      // The sign sits on the degrees, also when they are 0.
      {-0.5, dfDegMin, 0, "-0" + kDeg + "  30'"},
      {-0.5, dfDegMinSec, 0, "-0" + kDeg + " 30'   0\""},
      {-10.5, dfDegMinSec, 1, "-10" + kDeg + " 30'  0.0\""},
      {-10.25, dfDegMin, 1, "-10" + kDeg + " 15.0'"},
      // Rounding carries into the higher fields instead of printing 60.
      {59.99999, dfDegMin, 2, "60" + kDeg + "  0.00'"},
      {-1.999999, dfDegMinSec, 0, "-2" + kDeg + "  0'   0\""},
      {10.999999999999, dfDegMin, 0, "11" + kDeg + "   0'"},
      // An angle that rounds to nothing has no sign.
      {-0.0001, dfDegMin, 0, "0" + kDeg + "   0'"},
      // Decimals are forced into 0..8.
      {1.5, dfDeg, -3, "2" + kDeg},
      {0.5, dfDegMin, 12, "0" + kDeg + " 30.00000000'"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DegreeToStr(c.angle, c.format, c.decimals), c.text) << c.angle << " " << int(c.format);
  // Non-finite values bypass the sexagesimal path and give the platform's number text.
  EXPECT_EQ(DegreeToStr(NAN, dfDegMinSec, 2), "Nan");
}

TEST(ConvertDegrees, AllPairsOfFormsAndNegativeAngles) {
  struct Case {
    double deg, min, sec;
    TDegreeFormat in, out;
    double rdeg, rmin, rsec;
  };
  // The third case shows that fractional minutes are truncated when seconds are given, so 20.9
  // counts as 20. The dfNumeric cases expect all three values unchanged.
  const Case cases[] = {
      {10, 30.5, 0, dfDegMin, dfDegMinSec, 10, 30, 30},
      {12, 20, 30, dfDegMinSec, dfDegMin, 12, 20.5, 0},
      {12, 20.9, 45, dfDegMinSec, dfDeg, 12 + 20 / 60.0 + 45 / 3600.0, 0, 0},  // whole minutes only
      {12.75, 7, 7, dfDeg, dfDeg, 12.75, 0, 0},
      {12.75, 7, 7, dfDeg, dfDegMin, 12, 45, 0},
      {12.75, 7, 7, dfDegMin, dfDegMin, 12.75, 7, 0},
      {12.5125, 0, 0, dfDeg, dfDegMinSec, 12, 30, 45},
      {12, 30, 45, dfDegMinSec, dfDegMinSec, 12, 30, 45},
      {12, 30, 45, dfNumeric, dfDeg, 12, 30, 45},
      {12, 30, 45, dfDeg, dfNumeric, 12, 30, 45},
      // Negative angles: the sign of the degrees applies to the whole angle.
      {-10, 30, 0, dfDegMin, dfDeg, -10.5, 0, 0},
      {-10, 30, 36, dfDegMinSec, dfDeg, -10.51, 0, 0},
      {-10.5, 0, 0, dfDeg, dfDegMin, -10, 30, 0},
      {-10.51, 0, 0, dfDeg, dfDegMinSec, -10, 30, 36},
      {-0.0, 30, 0, dfDegMin, dfDeg, -0.5, 0, 0},
      {-0.0, 0, 36, dfDegMinSec, dfDeg, -0.01, 0, 0},
  };
  for (const Case& c : cases) {
    double d = c.deg, m = c.min, s = c.sec;
    ConvertDegrees(d, m, s, c.in, c.out);
    EXPECT_NEAR(d, c.rdeg, 1e-12) << c.deg << " " << c.min << " " << c.sec;
    EXPECT_NEAR(m, c.rmin, 1e-9) << c.deg << " " << c.min << " " << c.sec;
    EXPECT_NEAR(s, c.rsec, 1e-9) << c.deg << " " << c.min << " " << c.sec;
  }
  // An angle between -1 and 0 keeps its sign in the degree part, so it
  // converts back to where it came from.
  double d = -0.5, m = 0, s = 0;
  // -0.5 splits into a negative-zero degree part and 30 minutes, and converting back reapplies
  // that sign.
  ConvertDegrees(d, m, s, dfDeg, dfDegMin);
  EXPECT_TRUE(d == 0 && std::signbit(d));
  EXPECT_EQ(m, 30);
  ConvertDegrees(d, m, s, dfDegMin, dfDeg);
  EXPECT_EQ(d, -0.5);
  d = -0.25, m = s = 0;
  // -0.25 makes a round trip through degrees, 15 minutes and 0 seconds.
  ConvertDegrees(d, m, s, dfDeg, dfDegMinSec);
  ConvertDegrees(d, m, s, dfDegMinSec, dfDeg);
  EXPECT_EQ(d, -0.25);
}

TEST(ConvertDegrees, RangeErrors) {
  struct Case {
    double min, sec;
    const char* message;
  };
  // Minutes are checked first, so when both values are out of range the minutes message wins. NaN
  // fails the range test too.
  const Case cases[] = {
      {61, 0, "ConvertDegrees: invalid range of minutes"},  {-1, 0, "ConvertDegrees: invalid range of minutes"},
      {NAN, 0, "ConvertDegrees: invalid range of minutes"}, {0, 60.5, "ConvertDegrees: invalid range of seconds"},
      {61, 61, "ConvertDegrees: invalid range of minutes"}, {0, -0.1, "ConvertDegrees: invalid range of seconds"},
  };
  for (const Case& c : cases) {
    double d = 1, m = c.min, s = c.sec;
    try {
      ConvertDegrees(d, m, s, dfDegMin, dfDeg);
      ADD_FAILURE() << c.min << " " << c.sec;
    } catch (const QEL_qelbase::EQELMath1Error& e) {
      EXPECT_EQ(e.Message(), c.message);
      // The exception is raised before any reference is written.
      EXPECT_EQ(d, 1);  // nothing converted
    }
  }
  double d = 1, m = 60, s = 60;  // both ends of the range are accepted
  EXPECT_NO_THROW(ConvertDegrees(d, m, s, dfDegMinSec, dfDeg));
  // 1 + 60/60 + 60/3600 = 2 + 1/60.
  EXPECT_EQ(d, 2.0 + 1.0 / 60);
}

TEST(Angles, CanonicalRangesAndDirection) {
  constexpr double pi = std::numbers::pi;
  struct Case {
    double x, canonical;
  };
  // 180 and -180 stay as they are, and 1e6 reduces to 280 and then to -80.
  const Case degrees[] = {{370, 10},  {-370, -10}, {190, -170}, {-190, 170}, {180, 180},
                          {-180, -180}, {720, 0},  {1e6, -80},  {0, 0},      {359, -1}};
  for (const Case& c : degrees) EXPECT_NEAR(CanonicalAngleDegrees(c.x), c.canonical, 1e-9) << c.x;
  // 7 is above 2 pi, so it becomes 7 - 2 pi, about 0.717.
  const Case radians[] = {{3 * pi, pi}, {-3 * pi, -pi}, {1.5 * pi, -0.5 * pi}, {0.25, 0.25}, {7, 7 - 2 * pi}};
  for (const Case& c : radians) EXPECT_NEAR(CanonicalAngleRadians(c.x), c.canonical, 1e-12) << c.x;
  struct Dir {
    double x, y, angle;
  };
  // For (-1, -0.0), -0.0 / -1 is +0, so atan gives 0 and the x < 0 shift makes pi.
  const Dir dirs[] = {{1, 0, 0},          {0, 1, pi / 2},      {-1, 0, pi},          {0, -1, 1.5 * pi},
                      {0, 0, 1.5 * pi},   {1, 1, pi / 4},      {-1, 1, 0.75 * pi},   {-1, -1, 1.25 * pi},
                      {1, -1, 1.75 * pi}, {-1, -0.0, pi}};
  for (const Dir& d : dirs) {
    double a = AngleToXAxis(d.x, d.y);
    EXPECT_NEAR(a, d.angle, 1e-15) << d.x << " " << d.y;
    EXPECT_GE(a, 0);
    EXPECT_LE(a, 2 * pi);
  }
}

}  // namespace
