#include <qel/base/streams/streams_scan.h>

#include <gtest/gtest.h>

#include <climits>

namespace QEL_streams {
namespace {

using QEL_platform::TStringStream;

struct IntCase {
  const char* text;
  int pos;
  int32_t value;
  int end_pos;
};

TEST(ScanDecimal, ReadsSignedNumbersAndStopsOnTheFirstNonDigit) {
  const IntCase cases[] = {
      {"  -42x", 1, -42, 6},
      {"+17", 1, 17, 4},
      {"12 34", 3, 34, 6},    // blanks skipped from the given position
      {"abc", 1, 0, 1},       // nothing read
      {"-", 1, 0, 2},         // the sign alone is consumed
      {"7", 0, 7, 2},         // a position before the text counts as 1
      {"7", 9, 0, 2},         // one past the end is the end
      {"x12", 2, 12, 4},
      {"2147483647", 1, INT32_MAX, 11},
      {"-2147483648", 1, INT32_MIN, 12},
      // Beyond the 32-bit range the value saturates; all digits are consumed.
      {"2147483648", 1, INT32_MAX, 11},
      {"99999999999999999999;", 1, INT32_MAX, 21},
      {"-99999999999999999999", 1, INT32_MIN, 22},
      {"000000000000000000042", 1, 42, 22},
  };
  for (const auto& c : cases) {
    int pos = c.pos;
    EXPECT_EQ(ScanDecimal(c.text, pos), c.value) << c.text;
    EXPECT_EQ(pos, c.end_pos) << c.text;
  }
  int pos = 3;
  EXPECT_EQ(ScanDecimal("", pos), 0);
  EXPECT_EQ(pos, 3) << "empty text leaves Pos alone";
}

TEST(ScanHex, ReadsDigitsWithALeadingDollarOnlyAtTheStart) {
  const IntCase cases[] = {
      {"$1f", 1, 31, 4},
      {" $1f", 1, 0, 2},  // "$" not at position 1 ends the number
      {"FFx", 1, 255, 3},
      {"  a0", 1, 160, 5},
      {"$", 1, 0, 2},
      {"7fffffff", 1, INT32_MAX, 9},
      {"$FFFFFFFF", 1, -1, 10},  // eight digits are a 32-bit pattern
      // More than 32 bits saturate to all ones instead of wrapping.
      {"123456789", 1, -1, 10},
      {"00000000000000000000ff", 1, 255, 23},
  };
  for (const auto& c : cases) {
    int pos = c.pos;
    EXPECT_EQ(ScanHex(c.text, pos), c.value) << c.text;
    EXPECT_EQ(pos, c.end_pos) << c.text;
  }
}

struct FPCase {
  const char* text;
  bool allow_exp;
  int mode;
  double value;
  int end_pos;
};

// Every state of the automaton, reached and left by each kind of character.
TEST(ScanFPNum, WalksEveryStateOfTheAutomaton) {
  const FPCase cases[] = {
      // state 1, start: separator, blank, sign, digit, "E", other
      {".5", true, 1, 0.5, 3},
      {"   3", true, 1, 3, 5},
      {"-2", true, 1, -2, 3},
      {"E5", true, 1, 0, 1},
      {"x", true, 1, 0, 1},
      {"", true, 1, 0, 1},
      {"   ", true, 1, 0, 4},
      // state 2, after sign
      {"-.25", true, 1, -0.25, 5},
      {"- 1", true, 1, 0, 2},
      {"+-1", true, 1, 0, 2},
      {"-E1", true, 1, 0, 2},
      {"-x", true, 1, 0, 2},
      // state 3, integer digits
      {"12.5", true, 1, 12.5, 5},
      {"12 x", true, 1, 12, 3},
      {"12-3", true, 1, 12, 3},
      {"12e2", true, 1, 1200, 5},
      {"12e2", false, 1, 12, 3},
      {"12;", true, 1, 12, 3},
      // state 4, after separator
      {"5.", true, 1, 5, 3},
      {"5..", true, 1, 0, 3},
      {"5. ", true, 1, 5, 3},
      {"5.+", true, 1, 5, 3},
      {"5.E1", true, 1, 50, 5},
      {"5.E1", false, 1, 5, 3},
      {"5.x", true, 1, 5, 3},
      // state 5, fraction digits
      {"1.2.3", true, 1, 0, 4},
      {"1.25 ", true, 1, 1.25, 5},
      {"1.25-", true, 1, 1.25, 5},
      {"1.5E3", true, 1, 1500, 6},
      {"1.5E3", false, 1, 1.5, 4},
      {"1.25x", true, 1, 1.25, 5},
      // state 6, after "E"
      {"2E.", true, 1, 0, 3},
      {"2E 1", true, 1, 0, 3},
      {"2E-2", true, 1, 0.02, 5},
      {"2E3", true, 1, 2000, 4},
      {"2EE", true, 1, 0, 3},
      {"2Ex", true, 1, 2, 3},  // marker without digits: no exponent
      {"2E", true, 1, 2, 3},
      // state 7, after exponent sign
      {"2E+.", true, 1, 0, 4},
      {"2E+ ", true, 1, 0, 4},
      {"2E++", true, 1, 0, 4},
      {"2E+1", true, 1, 20, 5},
      {"2E+E", true, 1, 0, 4},
      {"2E+x", true, 1, 2, 4},
      // state 8, exponent digits
      {"2E1.", true, 1, 20, 4},
      {"2E1 ", true, 1, 20, 4},
      {"2E1+", true, 1, 20, 4},
      {"2E12", true, 1, 2e12, 5},
      {"2E1E", true, 1, 20, 4},
      {"2E1x", true, 1, 20, 4},
      // lower case, huge and tiny exponents, clamping
      {"1e-3", true, 1, 0.001, 5},
      {"1E99999", true, 1, 1.7e308, 8},
      {"-1E99999", true, 1, -1.7e308, 9},
      {"1.75E308", true, 1, 1.7e308, 9},
      {"1E-99999", true, 1, 0, 9},
      {"0.1", true, 1, 0.1, 4},
      {"123456789012345678901234567890", true, 1, 123456789012345678901234567890.0, 31},
  };
  for (const auto& c : cases) {
    int pos = 1;
    EXPECT_EQ(ScanFPNum(c.text, c.allow_exp, c.mode, pos), c.value) << c.text;
    EXPECT_EQ(pos, c.end_pos) << c.text;
  }
}

TEST(ScanFPNum, DecimalSeparatorModes) {
  struct Case {
    const char* text;
    int mode;
    double value;
    int end_pos;
  } cases[] = {
      {"1.5", 1, 1.5, 4}, {"1,5", 1, 1, 2},   {"1,5", 2, 1.5, 4}, {"1.5", 2, 1, 2},  {"1,5", 3, 1.5, 4},
      {"1.5", 3, 1.5, 4}, {"1.5", 0, 1, 2},   {"1,5", 7, 1, 2},   {".5", 0, 0, 1},   {"1,2.5", 3, 0, 4},
      {",5", 2, 0.5, 3},  {"1,", 2, 1, 3},
  };
  for (const auto& c : cases) {
    int pos = 1;
    EXPECT_EQ(ScanFPNum(c.text, true, c.mode, pos), c.value) << c.text << " mode " << c.mode;
    EXPECT_EQ(pos, c.end_pos) << c.text << " mode " << c.mode;
  }
}

TEST(ScanFPNum, ReadsNumbersOneAfterAnother) {
  const std::string text = "1.5 -2E2 3";
  int pos = 1;
  EXPECT_EQ(ScanFPNum(text, true, 1, pos), 1.5);
  EXPECT_EQ(ScanFPNum(text, true, 1, pos), -200);
  EXPECT_EQ(ScanFPNum(text, true, 1, pos), 3);
  EXPECT_EQ(pos, 11);
}

TEST(ScanStreamDecimal, LeavesTheTerminatorForTheNextReader) {
  TStringStream s("  -12\n34 x");
  EXPECT_EQ(ScanStreamDecimal(s), -12);
  EXPECT_EQ(s.Position(), 5) << "the LF stays, so the rest of the line can be skipped";
  s.SetPosition(6);
  EXPECT_EQ(ScanStreamDecimal(s), 34);
  EXPECT_EQ(s.Position(), 8);

  TStringStream tail("987");
  EXPECT_EQ(ScanStreamDecimal(tail), 987);
  EXPECT_EQ(tail.Position(), 3);
  TStringStream empty("");
  EXPECT_EQ(ScanStreamDecimal(empty), 0);
  EXPECT_EQ(empty.Position(), 0);
  TStringStream huge("123456789012 ");
  EXPECT_EQ(ScanStreamDecimal(huge), INT32_MAX);
  EXPECT_EQ(huge.Position(), 12);
}

TEST(ScanStreamFPNum, StopsOnTheByteThatEndedTheNumberButNeverBeforeTheEnd) {
  TStringStream exact("12");
  EXPECT_EQ(ScanStreamFPNum(exact, true, 1), 12);
  EXPECT_EQ(exact.Position(), 2) << "at the end the position stays at the end";

  TStringStream empty("");
  EXPECT_EQ(ScanStreamFPNum(empty, true, 1), 0);
  EXPECT_EQ(empty.Position(), 0);

  TStringStream s("\t\r\n 1,25E1;rest");
  EXPECT_EQ(ScanStreamFPNum(s, true, 3), 12.5);
  EXPECT_EQ(s.Position(), 10);
}

TEST(ScanStreamFPNum, ExponentMarkerMustBeFollowedByItsDigits) {
  // On bytes "2Ex" is malformed, unlike the string form.
  TStringStream s("2Ex");
  EXPECT_EQ(ScanStreamFPNum(s, true, 1), 0);
  TStringStream t("2E+x");
  EXPECT_EQ(ScanStreamFPNum(t, true, 1), 0);
  TStringStream u("2E-1 ");
  EXPECT_EQ(ScanStreamFPNum(u, true, 1), 0.2);
  EXPECT_EQ(u.Position(), 4);
}

}  // namespace
}  // namespace QEL_streams
