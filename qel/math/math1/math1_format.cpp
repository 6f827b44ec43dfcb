/*
 * Turns numbers into text and back. It covers fixed and engineering notation built on the
 * platform's Str, fixed-width integer digits in bases 10, 16, 8 and 2, Roman numerals, hex images
 * of floating values, and a strict integer parser. BytesToHex writes bytes from the highest index
 * down, and HexToBytes fills them back in the same order, so each reads what the other writes.
 * Invalid input falls back to a default, gives an empty string or raises EQELError, depending on
 * the routine.
 */
#include <qel/math/math1/math1_format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <qel/base/qelbase/qelbase.h>
#include <qel/base/stringl/stringl_format.h>
#include <qel/math/math1/math1_round.h>
#include <qel/platform/system/system.h>

namespace QEL_math1 {

using QEL_platform::Str;

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The lowest NDig digits of v in base 2^bits, most significant first.
std::string PowerOfTwoDigits(uint32_t v, uint8_t NDig, int bits, int max_digits) {
  // NDig is forced into 1..max_digits, the count that covers 32 bits in that base. Digits fill
  // from the right, so only the lowest n appear. Examples: Hex(0x12345, 4) gives "2345"; Hex(-1,
  // 8) gives "FFFFFFFF".
  int n = std::clamp<int>(NDig, 1, max_digits);
  std::string text(static_cast<size_t>(n), '0');
  const uint32_t mask = (1u << bits) - 1;
  for (int i = n - 1; i >= 0; --i) {
    text[static_cast<size_t>(i)] = kHexDigits[v & mask];
    // The guard keeps a shift by 32, which C++ leaves undefined, from happening.
    v = bits < 32 ? v >> bits : 0;
  }
  return text;
}

// Byte image of a floating value, most significant byte first.
template <typename T, size_t N>
std::string BytesToHex(const T& x) {
  static_assert(sizeof(T) >= N);
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, &x, sizeof(T));
  std::string text;
  text.reserve(2 * N);
  // Bytes are read from index N-1 down to 0, which on a little-endian layout puts the most
  // significant byte first. For long double only the first 10 bytes are taken.
  for (size_t i = N; i-- > 0;) {
    text += kHexDigits[bytes[i] >> 4];
    text += kHexDigits[bytes[i] & 15];
  }
  return text;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

template <typename T, size_t N>
T HexToBytes(const std::string& s, const char* routine) {
  auto fail = [&] {
    throw QEL_qelbase::EQELError(std::string(routine) + ": invalid hex string \"" + s + "\"");
  };
  if (s.size() != 2 * N) fail();
  // Zero-filled, so bytes beyond N, such as long double padding, hold defined values.
  unsigned char bytes[sizeof(T)] = {};
  for (size_t i = 0; i < N; ++i) {
    int hi = HexValue(s[2 * i]), lo = HexValue(s[2 * i + 1]);
    if (hi < 0 || lo < 0) fail();
    // The first pair goes to the highest index, the reverse of the order BytesToHex reads.
    bytes[N - 1 - i] = static_cast<unsigned char>(hi * 16 + lo);
  }
  T x;
  std::memcpy(&x, bytes, sizeof(T));
  return x;
}

// Splits the classic exponent text " d.dddE+eeee" into its mantissa part
// (up to "E") and the exponent value. False for "+Inf" and "Nan".
bool SplitExponentText(const std::string& text, std::string& mantissa, int& exponent) {
  size_t e = text.rfind('E');
  // At least one character must follow "E". atoi then reads its sign and digits.
  if (e == std::string::npos || e + 2 > text.size()) return false;
  mantissa = text.substr(0, e);
  exponent = std::atoi(text.c_str() + e + 1);
  return true;
}

}  // namespace

std::string strf(double x, int32_t Width, int32_t Decimals) {
  // Only -2 selects strff. Every other Decimals value goes straight to Str, and non-finite values
  // skip strff.
  if (Decimals != -2) return Str(x, Width, Decimals);
  if (!std::isfinite(x)) return Str(x, Width, 0);
  return QEL_stringl::strff(x, std::max(Width, 0), -2);
}

std::string MakeEFormat(double x, int32_t Width, int32_t Digits) {
  Digits = std::clamp(Digits, 2, 15);
  Width = std::clamp(Width, 8, 40);
  // The clamps run first, so the field is wide enough for the requested digits and the exponent.
  std::string text = Str(x, Digits + 8, -1);
  std::string mantissa;
  int exponent = 0;
  if (!SplitExponentText(text, mantissa, exponent)) return Str(x, Width, 0);
  // Moving the point one place left turns d.ddd x 10^e into 0.dddd x 10^(e+1), so the exponent
  // goes up by one. Zero keeps its exponent.
  if (x != 0) ++exponent;
  // mantissa is "sd.ddd": sign character, leading digit, point, decimals.
  std::string result = mantissa.substr(0, 1) + "0." + mantissa.substr(1, 1) + mantissa.substr(3) + "E";
  result += exponent < 0 ? '-' : '+';
  std::string digits = std::to_string(std::abs(exponent));
  // The exponent has at least two digits, so 3 prints as "+03".
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
  result += digits;
  // Shorter results are padded on the left to Width; longer ones are not cut.
  if (result.size() < static_cast<size_t>(Width)) result.insert(0, static_cast<size_t>(Width) - result.size(), ' ');
  return result;
}

std::string EEngStr(double x, int32_t Prec) {
  const int32_t p = std::clamp(Prec, -9, 9);
  // Prec sets the number of decimals: Prec 3 and -3 both give 2, while -1..1 give 0. A Prec below
  // -1 also asks for the prefix letter to take the place of the decimal point.
  const int32_t e = p > 1 ? p - 1 : p < -1 ? -(-p - 1) : 0;
  const int32_t digits = std::abs(e);
  // Zero prints with that many decimals and no prefix letter. Infinities and NaN print with no
  // decimals.
  if (x == 0 || !std::isfinite(x)) return Str(x, 1, x == 0 ? digits : 0);
  const bool negative = x < 0;
  const double a = std::fabs(x);
  const double l = std::log10(a);
  const int32_t r = IntNeg(l);
  // k is the power of 1000 used for scaling, clamped to the prefix table. Index k + 6 runs from
  // 'a' (k = -6) through ' ' (k = 0) to 'T' (k = 4), so k = 1 selects 'k' and k = -2 selects 'u'.
  const int32_t k = std::clamp(IntNeg(l / 3), -6, 4);
  // r - 3k places the leading digit within the scaled value, so the number of decimals shrinks as
  // the scaled value grows.
  const int32_t decimals = std::max(0, digits - (r - 3 * k));
  std::string text = Str(a / std::pow(10.0L, 3 * k), 1, decimals);
  if (k != 0) {
    static constexpr char kPrefixes[] = "afpnum kMGT";
    const char letter = kPrefixes[k + 6];
    size_t point = text.find('.');
    // The letter replaces the point only for Prec below -1 and when there is a point; otherwise it
    // is appended.
    if (Prec < -1 && point != std::string::npos) {
      text[point] = letter;
    } else {
      text += letter;
    }
  }
  // The sign is added last, because the text was built from the magnitude.
  return negative ? "-" + text : text;
}

std::string Decimal(int32_t value, uint8_t NDig) {
  int n = std::max<int>(NDig, 1);
  // 0u minus the value gives the magnitude of every negative value, INT32_MIN included, without
  // signed overflow.
  uint32_t v = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  std::string text(static_cast<size_t>(n), '0');
  // As in the power-of-two forms, only the lowest n digits are written and the rest stay '0'. The
  // minus sign goes outside the width, so Decimal(-42, 4) is "-0042".
  for (int i = n - 1; i >= 0 && v != 0; --i) {
    text[static_cast<size_t>(i)] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return value < 0 ? "-" + text : text;
}

std::string Hex(int32_t value, uint8_t NDig) { return PowerOfTwoDigits(static_cast<uint32_t>(value), NDig, 4, 8); }
std::string Octal(int32_t value, uint8_t NDig) { return PowerOfTwoDigits(static_cast<uint32_t>(value), NDig, 3, 11); }
std::string Bin(int32_t value, uint8_t NDig) { return PowerOfTwoDigits(static_cast<uint32_t>(value), NDig, 1, 32); }

std::string Roman(int32_t value) {
  static constexpr std::array<std::pair<int32_t, const char*>, 13> kNumerals = {{{1000, "M"},
                                                                                 {900, "CM"},
                                                                                 {500, "D"},
                                                                                 {400, "CD"},
                                                                                 {100, "C"},
                                                                                 {90, "XC"},
                                                                                 {50, "L"},
                                                                                 {40, "XL"},
                                                                                 {10, "X"},
                                                                                 {9, "IX"},
                                                                                 {5, "V"},
                                                                                 {4, "IV"},
                                                                                 {1, "I"}}};
  std::string text;
  // Values outside 1..29999 give an empty string.
  if (value <= 0 || value >= 30000) return text;
  // Greedy subtraction over the table in descending order. Pairs such as 900 "CM" produce the
  // subtractive forms, so 1994 gives M, CM, XC, IV = "MCMXCIV".
  for (const auto& [amount, letters] : kNumerals) {
    while (value >= amount) {
      text += letters;
      value -= amount;
    }
  }
  return text;
}

std::string FPNumToHex(double x) { return BytesToHex<double, 8>(x); }
std::string FPNumToHex(float x) { return BytesToHex<float, 4>(x); }
std::string FPNumToHex(long double x) {
  static_assert(sizeof(long double) >= 10, "extended precision needs the 80-bit format");
  return BytesToHex<long double, 10>(x);
}

double HexToDouble(const std::string& s) { return HexToBytes<double, 8>(s, "HexToDouble"); }
float HexToSingle(const std::string& s) { return HexToBytes<float, 4>(s, "HexToSingle"); }
long double HexToExtended(const std::string& s) { return HexToBytes<long double, 10>(s, "HexToExtended"); }

int32_t StrToIntDefault(const std::string& s, int32_t Default) {
  // Only spaces are trimmed, and only at the ends; tabs or inner spaces lead to Default.
  size_t i = 0, n = s.size();
  while (i < n && s[i] == ' ') ++i;
  while (n > i && s[n - 1] == ' ') --n;
  bool negative = false;
  if (i < n && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  // An empty string or a lone sign has no digits and gives Default.
  if (i == n) return Default;
  int64_t v = 0;
  for (; i < n; ++i) {
    if (s[i] < '0' || s[i] > '9') return Default;
    v = v * 10 + (s[i] - '0');
    // The bound 2^31 stops the loop before the int64 grows large, yet still lets "-2147483648"
    // through. Its positive form is caught after the sign is applied.
    if (v > 2147483648LL) return Default;
  }
  if (negative) v = -v;
  // Example: "2147483648" passes the loop but fails here and gives Default.
  if (v > INT32_MAX) return Default;
  return static_cast<int32_t>(v);
}

}  // namespace QEL_math1
