/*
 * Checks the number-to-text routines against fixed expected strings. Most tests walk a table of
 * inputs and outputs through EXPECT_EQ and stream the input, so a failing row names itself. The
 * floating-point test also round-trips values and compares them byte by byte with memcmp. It
 * checks that malformed hex raises QEL_qelbase::EQELError with a message naming the reader.
 * StrToIntDefault runs with -99 as the default, so every rejected text shows up as -99.
 */
#include <qel/math/math1/math1_format.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include <qel/base/qelbase/qelbase.h>

namespace {

using namespace QEL_math1;

TEST(NumberText, StrfFixedAndShortExponent) {
  struct Case {
    double x;
    int32_t width, decimals;
    const char* text;
  };
  // With Decimals -2 the mantissa decimals follow from Width: 11 gives four ("1.2345E+03"), 10
  // gives three. A Width narrower than the text never truncates it ("-3" in width 1, "1234.57" in
  // width 2). 1e-150 and 1.5e120 need three exponent digits, so they give stars. The -2.5 row
  // rounds half away from zero.
  const Case cases[] = {
      {1.5, 8, 3, "   1.500"},        {-2.5, 1, 0, "-3"},           {1234.5678, 2, 2, "1234.57"},
      {-1234.5, 11, -2, "-1.2345E+03"}, {1234.5, 11, -2, " 1.2345E+03"}, {1e-99, 10, -2, " 1.000E-99"},
      {1.5e120, 10, -2, "**********"}, {1e-150, 10, -2, "**********"}, {0, 10, -2, " 0.000E+00"},
      {1.5, 14, -1, " 1.50000E+0000"}, {INFINITY, 6, -2, "  +Inf"},       {-INFINITY, 1, 2, "-Inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(strf(c.x, c.width, c.decimals), c.text) << c.x;
}

TEST(NumberText, MakeEFormatMovesTheMantissa) {
  struct Case {
    double x;
    int32_t width, digits;
    std::string text;
  };
  // 9.99 with two digits rounds to 10, so the exponent moves up: " 0.10E+02". The last row is
  // clamped to Width 40 and 15 digits: 18 blanks plus 22 characters make 40.
  const Case cases[] = {
      {1234.56, 12, 4, "  0.1235E+04"}, {-0.00123, 8, 3, "-0.123E-02"}, {0, 8, 2, " 0.00E+00"},
      {9.99, 8, 2, " 0.10E+02"},        {1, 0, 1, " 0.10E+01"},        // width and digits forced up
      {1.0 / 3, 99, 20, std::string(18, ' ') + " 0.333333333333333E+00"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeEFormat(c.x, c.width, c.digits), c.text) << c.x;
}

TEST(NumberText, EEngStrPrefixes) {
  struct Case {
    double x;
    int32_t prec;
    const char* text;
  };
  // 1e-20 lies below the smallest prefix and stays at atto with mantissa 0.010. 1e15 lies above
  // the largest and keeps the mantissa 1000 under T. 47 has no prefix letter, so Prec -3 keeps the
  // decimal point. Prec 99 is clamped to nine significant digits.
  const Case cases[] = {
      {4700, -3, "4k70"},     {4700, 3, "4.70k"},   {0, 3, "0.00"},     {-0.0047, 2, "-4.7m"},
      {1e-20, 2, "0.010a"},   {1e15, 1, "1000T"},   {123.456, 0, "123"}, {123.456, 4, "123.5"},
      {2.2e-6, -2, "2u2"},    {47, -3, "47.0"},     {1, 99, "1.00000000"}, {-3.3e9, 2, "-3.3G"},
  };
  for (const Case& c : cases) EXPECT_EQ(EEngStr(c.x, c.prec), c.text) << c.x << " " << c.prec;
}

TEST(NumberText, IntegersInFourBases) {
  EXPECT_EQ(Hex(255, 4), "00FF");
  EXPECT_EQ(Hex(-1, 8), "FFFFFFFF");
  EXPECT_EQ(Hex(0x12345, 2), "45");
  // Hex caps NDig at 8, and Octal at 11 and Bin at 32 below, so asking for more still gives the
  // full 32-bit value.
  EXPECT_EQ(Hex(-1, 20), "FFFFFFFF");
  EXPECT_EQ(Hex(10, 0), "A");
  EXPECT_EQ(Bin(5, 0), "1");
  EXPECT_EQ(Bin(5, 8), "00000101");
  EXPECT_EQ(Bin(-1, 40), std::string(32, '1'));
  EXPECT_EQ(Octal(8, 3), "010");
  EXPECT_EQ(Octal(-1, 11), "37777777777");
  EXPECT_EQ(Octal(-1, 12), "37777777777");
  EXPECT_EQ(Decimal(-7, 3), "-007");
  EXPECT_EQ(Decimal(12345, 2), "45");
  EXPECT_EQ(Decimal(0, 0), "0");
  // INT32_MIN must come out whole; its magnitude does not fit a positive int32_t.
  EXPECT_EQ(Decimal(INT32_MIN, 10), "-2147483648");
  EXPECT_EQ(Decimal(INT32_MAX, 12), "002147483647");
}

TEST(NumberText, RomanNumerals) {
  struct Case {
    int32_t value;
    std::string text;
  };
  // 29999 is the largest value still converted, with 29 "M"; 30000 and every non-positive value
  // give the empty string.
  const Case cases[] = {
      {0, ""},          {-5, ""},         {30000, ""},        {INT32_MIN, ""}, {1, "I"},   {4, "IV"},
      {9, "IX"},        {14, "XIV"},      {40, "XL"},         {90, "XC"},      {400, "CD"}, {1994, "MCMXCIV"},
      {2026, "MMXXVI"}, {3999, "MMMCMXCIX"}, {10000, std::string(10, 'M')},
      {29999, std::string(29, 'M') + "CMXCIX"},
  };
  for (const Case& c : cases) EXPECT_EQ(Roman(c.value), c.text) << c.value;
}

TEST(NumberText, FloatingBytesAsHex) {
  EXPECT_EQ(FPNumToHex(1.0), "3FF0000000000000");
  EXPECT_EQ(FPNumToHex(-2.0f), "C0000000");
  EXPECT_EQ(FPNumToHex(1.0L), "3FFF8000000000000000");
  // The readers accept lowercase hex digits.
  EXPECT_EQ(HexToDouble("3ff0000000000000"), 1.0);
  EXPECT_EQ(HexToSingle("c0000000"), -2.0f);
  EXPECT_EQ(HexToExtended("3FFF8000000000000000"), 1.0L);
  // Every value survives the round trip bit for bit, signed zeros and
  // special values included.
  const double doubles[] = {0.0, -0.0, 1.5, -1e-310, DBL_MAX, DBL_MIN, INFINITY, -INFINITY,
                            std::numeric_limits<double>::quiet_NaN(), 0.1, 6.02214076e23};
  for (double x : doubles) {
    double back = HexToDouble(FPNumToHex(x));
    // Bitwise comparison instead of ==, so NaN, which never equals itself, and -0.0, which equals
    // 0.0, are still checked exactly.
    EXPECT_EQ(std::memcmp(&back, &x, sizeof x), 0) << FPNumToHex(x);
    float f = static_cast<float>(x), fback = HexToSingle(FPNumToHex(f));
    EXPECT_EQ(std::memcmp(&fback, &f, sizeof f), 0) << FPNumToHex(f);
    // Dividing by 3 fills the long double mantissa beyond what the double held. Only the 10 bytes
    // carried by the 20 hex digits are compared.
    long double e = static_cast<long double>(x) / 3, eback = HexToExtended(FPNumToHex(e));
    EXPECT_EQ(std::memcmp(&eback, &e, 10), 0) << FPNumToHex(e);
  }
  EXPECT_EQ(HexToExtended(FPNumToHex(LDBL_MAX)), LDBL_MAX);
  EXPECT_EQ(HexToExtended(FPNumToHex(LDBL_TRUE_MIN)), LDBL_TRUE_MIN);
  struct Bad {
    std::string text;
    std::function<void(const std::string&)> read;
    const char* routine;
  };
  // Rejected inputs: one digit short, one digit too many, a non-hex letter, an empty string, an
  // embedded blank and a trailing sign.
  const Bad bad[] = {
      {"3FF000000000000", [](auto& s) { HexToDouble(s); }, "HexToDouble"},
      {"3FF00000000000000", [](auto& s) { HexToDouble(s); }, "HexToDouble"},
      {"3FF000000000000G", [](auto& s) { HexToDouble(s); }, "HexToDouble"},
      {"", [](auto& s) { HexToSingle(s); }, "HexToSingle"},
      {"3F80 000", [](auto& s) { HexToSingle(s); }, "HexToSingle"},
      {"3FFF800000000000000-", [](auto& s) { HexToExtended(s); }, "HexToExtended"},
  };
  for (const Bad& b : bad) {
    try {
      b.read(b.text);
      // Reached only when the reader returned instead of throwing.
      ADD_FAILURE() << b.text;
    } catch (const QEL_qelbase::EQELError& e) {
      EXPECT_EQ(e.Message(), std::string(b.routine) + ": invalid hex string \"" + b.text + "\"");
    }
  }
}

TEST(NumberText, StrToIntDefault) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // Both 32-bit limits are accepted and one past either falls back to the default, as do overlong
  // digit strings and a "0x" prefix.
  const Case cases[] = {
      {"42", 42},        {" -17 ", -17},   {"+5", 5},           {"", -99},          {"-", -99},
      {"1.5", -99},      {"12a", -99},     {"2147483647", INT32_MAX}, {"2147483648", -99},
      {"-2147483648", INT32_MIN},          {"-2147483649", -99}, {"99999999999999999999", -99}, {"0x10", -99},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToIntDefault(c.text, -99), c.value) << c.text;
}

}  // namespace
