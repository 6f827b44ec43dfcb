/*
 * Checks number tokens against a strict syntax and converts them: integers by hand into int64_t,
 * range-checked for a 32- or 64-bit signed target; reals through std::from_chars with a C-locale
 * strtod_l fallback, or strtold_l for long double. Value is written only after every check has
 * passed.
 */
#include <qel/platform/textfile/textfile_numbers.h>

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace QEL_platform {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// True when Token is a real in the accepted syntax.
bool IsRealSyntax(const std::string& t) {
  // One scan: optional sign, integer digits, optional fraction, optional exponent. digits counts
  // mantissa digits on both sides of the point, so "5." and ".5" pass and "." fails.
  size_t i = 0, n = t.size();
  if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && IsDigit(t[i])) ++i, ++digits;
  if (i < n && t[i] == '.') {
    ++i;
    while (i < n && IsDigit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < n && IsDigit(t[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == n;
}

// The "C" locale, so that the decimal point is always ".".
locale_t CLocale() {
  // Created once on the first call and kept for the process.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

}  // namespace

bool ParseIntegerToken(const std::string& Token, int Bits, int64_t& Value) {
  const size_t n = Token.size();
  size_t i = 0;
  bool negative = false;
  if (i < n && (Token[i] == '+' || Token[i] == '-')) negative = Token[i++] == '-';
  if (i == n) return false;
  const uint64_t width_mask = Bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << Bits) - 1;
  uint64_t magnitude = 0;
  if (Token[i] == '$') {
    if (++i == n) return false;
    for (; i < n; ++i) {
      int d = HexDigit(Token[i]);
      // Refuses a digit that would shift a set bit out of Bits, so "$100000000" fails in 32 bits
      // while leading zeros stay free.
      if (d < 0 || (magnitude >> (Bits - 4)) != 0) return false;
      magnitude = (magnitude << 4) | static_cast<uint64_t>(d);
    }
    // Hexadecimal text is a bit pattern of the type's width.
    uint64_t pattern = magnitude & width_mask;
    // In 32 bits the pattern is read as int32_t: $FFFFFFFF becomes -1.
    int64_t v = Bits >= 64 ? static_cast<int64_t>(pattern)
                           : static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(pattern)));
    Value = negative ? static_cast<int64_t>(0 - static_cast<uint64_t>(v)) : v;
    // Negation runs in unsigned arithmetic and is wrapped back to 32 bits, so -$80000000 stays
    // -2147483648.
    if (Bits < 64) Value = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(Value)));
    return true;
  }
  const uint64_t limit = (width_mask >> 1) + (negative ? 1 : 0);  // largest magnitude allowed
  for (; i < n; ++i) {
    if (!IsDigit(Token[i])) return false;
    uint64_t d = static_cast<uint64_t>(Token[i] - '0');
    // Refuses before magnitude*10+d can pass limit: with limit 2147483647, 214748364 then 8 gives
    // (2147483647-8)/10 = 214748363, which is smaller, so it is refused; 7 is accepted.
    if (magnitude > (limit - d) / 10) return false;
    magnitude = magnitude * 10 + d;
  }
  Value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

bool ParseRealToken(const std::string& Token, double& Value) {
  if (Token.size() > kMaxNumberToken || !IsRealSyntax(Token)) return false;
  // from_chars is the fast, correctly rounded path; it refuses a value that
  // underflows to zero, which the C conversion then gives.
  const char* first = Token.data() + (Token[0] == '+' ? 1 : 0);
  double v;
  if (std::from_chars(first, Token.data() + Token.size(), v).ec != std::errc()) {
    v = strtod_l(Token.c_str(), nullptr, CLocale());
    // The fallback makes 1e400 infinity, which is refused, and 1e-400 zero, which is kept.
    if (std::isinf(v)) return false;
  }
  Value = v;
  return true;
}

bool ParseRealToken(const std::string& Token, long double& Value) {
  if (Token.size() > kMaxNumberToken || !IsRealSyntax(Token)) return false;
  long double v = strtold_l(Token.c_str(), nullptr, CLocale());
  if (std::isinf(v)) return false;
  Value = v;
  return true;
}

}  // namespace QEL_platform
