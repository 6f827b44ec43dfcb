/*
 * Tests for the scanners and validators of math1_scan. Each scanner case gives a text, a start Pos
 * and the expected result, and also the Pos after the call, so both the value and how far the
 * scanner advanced are checked. Further checks cover the re-exported tag-reader scanners and the
 * whole-text validators.
 */
#include <qel/math/math1/math1_scan.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace QEL_math1;
using namespace QEL_qelbase;

TEST(Scanners, OctalAndBinaryAdvanceLikeHex) {
  struct Case {
    std::string text;
    int32_t pos;
    bool octal;
    int32_t value, end;
  };
  // "789" in octal stops at the '8' and gives 7 with end 2. "40000000000" and longer octal runs
  // saturate to -1 instead of wrapping. Pos 0 counts as 1.
  const Case cases[] = {
      {"  017x", 1, true, 15, 6},  {"789", 1, true, 7, 2},         {"x17", 2, true, 15, 4},
      {"", 1, true, 0, 1},         {"   ", 1, true, 0, 4},         {"37777777777", 1, true, -1, 12},
      {"40000000000", 1, true, -1, 12}, {"123456701234567", 1, true, -1, 16},  // saturated, not wrapped
      {std::string(33, '1') + "0", 1, false, -1, 35},
      {"1012", 1, false, 5, 4},    {std::string(32, '1'), 1, false, -1, 33}, {"a1", 1, false, 0, 1},
      {"11 11", 3, false, 3, 6},   {"11", 0, false, 3, 3},
  };
  for (const Case& c : cases) {
    int32_t pos = c.pos;
    EXPECT_EQ(c.octal ? ScanOctal(c.text, pos) : ScanBin(c.text, pos), c.value) << c.text;
    EXPECT_EQ(pos, c.end) << c.text;
  }
  // The scanners of the tag reader answer under this module's name too.
  int32_t pos = 1;
  EXPECT_EQ(ScanDecimal(" 42,7", pos), 42);
  pos = 2;
  EXPECT_EQ(ScanHex("$FF", pos), 255);
  pos = 1;
  long double x = ScanFPNum("2.5E3", true, 1, pos);
  EXPECT_EQ(x, 2500);
}

TEST(Scanners, DegreesInTheirWrittenForms) {
  struct Case {
    std::string text;
    bool decimals;
    double angle;
    int32_t status, end;
  };
  // "12.5" without decimals reads 12 and stops before the point, at end 3. In "1 " followed by 400
  // nines the minutes overflow to infinity and fail as bad minutes. The long "0.0...01" is 404
  // characters, so the end is 405 and the angle is within 1e-12 of 0.
  const Case cases[] = {
      {"-12.5", true, -12.5, sdOK, 6},
      {"12\xB0 30'", true, 12.5, sdOK, 8},
      {"12\xC2\xB0 30'", true, 12.5, sdOK, 9},
      {"12 30 15.5 rest", true, 12 + 30 / 60.0 + 15.5 / 3600, sdOK, 11},
      {"12\xB0 30' 15\"", false, 12 + 30 / 60.0 + 15 / 3600.0, sdOK, 12},
      {"8d15m", false, 8.25, sdOK, 6},
      {"-10 30", false, -10.5, sdOK, 7},
      {"10 30 S", false, -10.5, sdOK, 8},
      {"10 30 w", false, -10.5, sdOK, 8},
      {"-10 30 S", false, 10.5, sdOK, 9},
      {"47 N", false, 47, sdOK, 5},
      {"12.5 30", true, 12.5, sdOK, 5},      // a fraction ends the angle
      {"12.5", false, 12, sdOK, 3},          // no decimals: the point is not read
      {"12 60", false, 0, sdBadMinutes, 1},
      {"12 30 61", false, 0, sdBadSeconds, 1},
      {"abc", true, 0, sdNoNumber, 1},
      {std::string(400, '9'), true, 0, sdNoNumber, 1},
      {"1 " + std::string(400, '9'), true, 0, sdBadMinutes, 1},
      {"0.0" + std::string(400, '0') + "1", true, 0, sdOK, 405},
      {"", true, 0, sdNoNumber, 1},
  };
  for (const Case& c : cases) {
    int32_t pos = 1, status = -1;
    double angle = ScanDegrees(c.text, pos, c.decimals, status);
    EXPECT_NEAR(angle, c.angle, 1e-12) << c.text;
    EXPECT_EQ(status, c.status) << c.text;
    EXPECT_EQ(pos, c.end) << c.text;
  }
}

TEST(Scanners, DateTimeByFormat) {
  auto date = [](int y, int m, int d) {
    QEL_platform::TDateTime t = 0;
    EXPECT_TRUE(QEL_platform::TryEncodeDate(y, m, d, t));
    return t;
  };
  struct Case {
    std::string text, format;
    TLanguage language;
    double value;
    int32_t end;
  };
  // " 3.7.99" skips the leading blank, takes a one-digit day and month and the year 1999, and ends
  // at 8. "14:30" has no date fields and gives 14.5/24 of a day. "2026-1" fails because "mm" needs
  // two digits.
  const Case cases[] = {
      {"2026-12-12 14:30:05", "yyyy-mm-dd HH:MM:SS", lgEnglish, date(2026, 12, 12) + (14 * 3600 + 30 * 60 + 5) / 86400.0, 20},
      {" 3.7.99", "d.m.yy", lgEnglish, date(1999, 7, 3), 8},
      {"03.07.49", "dd.mm.yy", lgEnglish, date(2049, 7, 3), 9},
      {"12 Dec 2026", "dd mmm yyyy", lgEnglish, date(2026, 12, 12), 12},
      {"12 december 2026", "dd mmm yyyy", lgEnglish, date(2026, 12, 12), 17},
      {"1 M\xE4rz 2020", "d mmm yyyy", lgGerman, date(2020, 3, 1), 12},
      {"14:30", "HH:MM", lgEnglish, 14.5 / 24, 6},
      {"14:30:00.250", "hh:nn:ss.zzz", lgEnglish, (14.5 * 3600 + 0.25) / 86400, 13},
      // Impossible dates and times, and text that does not fit: 0, Pos kept.
      {"31.02.2026", "dd.mm.yyyy", lgEnglish, 0, 1},
      {"25:00", "HH:MM", lgEnglish, 0, 1},
      {"2026/12/12", "yyyy-mm-dd", lgEnglish, 0, 1},
      {"12 Foo 2026", "dd mmm yyyy", lgEnglish, 0, 1},
      {"2026-1", "yyyy-mm", lgEnglish, 0, 1},
  };
  for (const Case& c : cases) {
    int32_t pos = 1;
    // The value is in days, so 1e-9 is well below one millisecond.
    EXPECT_NEAR(ScanDateTime(c.text, c.format, c.language, pos), c.value, 1e-9) << c.text;
    EXPECT_EQ(pos, c.end) << c.text;
  }
}

TEST(Validators, WholeTextMustBeOneNumber) {
  EXPECT_TRUE(IsValidDouble(" -1.5 ", false, dsDot));
  EXPECT_TRUE(IsValidDouble(".5", false, dsDot));
  EXPECT_TRUE(IsValidDouble("5.", false, dsDot));
  EXPECT_FALSE(IsValidDouble("1,5", false, dsDot));
  EXPECT_TRUE(IsValidDouble("1,5", false, dsComma));
  EXPECT_FALSE(IsValidDouble("1.5", false, dsComma));
  EXPECT_TRUE(IsValidDouble("1.5", false, dsBoth));
  EXPECT_TRUE(IsValidDouble("1,5", false, dsBoth));
  EXPECT_FALSE(IsValidDouble("1e5", false, dsDot));
  EXPECT_TRUE(IsValidDouble("1e5", true, dsDot));
  EXPECT_TRUE(IsValidFPNum("-2.5E-03", dsSystem));
  // Each of these lacks digits, has a dangling exponent, a second separator, an inner blank or
  // trailing text.
  for (const char* bad : {"", " ", ".", "-", "1e", "1e+", "1.2.3", "1 2", "e5", "1.5x", "--1"})
    EXPECT_FALSE(IsValidFPNum(bad, dsBoth)) << bad;
  struct Case {
    std::string text;
    bool hex, oct, bin, dec;
  };
  // "777" is valid hex, octal and decimal but not binary. "8" is not octal. " 12 " fails binary
  // only because of the '2'. "1FFFFFFFF" has nine hex digits, one more than allowed.
  const Case cases[] = {
      {"0", true, true, true, true},
      {"101", true, true, true, true},
      {"$FF", true, false, false, false},
      {"ffffffff", true, false, false, false},
      {"1FFFFFFFF", false, false, false, false},
      {"777", true, true, false, true},
      {"37777777777", false, true, false, false},
      {"40000000000", false, false, false, false},
      {std::string(32, '1'), false, false, true, false},
      {std::string(33, '1'), false, false, false, false},
      {"-2147483648", false, false, false, true},
      {"2147483648", false, false, false, false},
      {"+12", false, false, false, true},
      {" 12 ", true, true, false, true},
      {"", false, false, false, false},
      {"8", true, false, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidHex(c.text), c.hex) << c.text;
    EXPECT_EQ(IsValidOct(c.text), c.oct) << c.text;
    EXPECT_EQ(IsValidBin(c.text), c.bin) << c.text;
    EXPECT_EQ(IsValidDecInt(c.text), c.dec) << c.text;
  }
}

}  // namespace
