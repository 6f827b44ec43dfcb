#include <qel/platform/system/system.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include <qel/platform/sysutils/sysutils.h>

namespace QEL_platform {

namespace {

// Largest magnitude whose conversion to int64_t is defined (2^63 exclusive).
constexpr long double kInt64Limit = 9223372036854775808.0L;

int64_t CheckedToInt64(long double r, const char* routine) {
  if (!(r > -kInt64Limit - 1.0L && r < kInt64Limit))
    throw EInvalidArgument(std::string(routine) + ": value out of the 64-bit integer range");
  return static_cast<int64_t>(r);
}

// Decimal digits of |x| (no point) and the decimal exponent of the first digit,
// printed with so many digits that rounding the string at any place up to
// `needed` digits after the first is exact: glibc prints the exact binary
// value correctly rounded, and a long double never lies closer to a decimal
// half than 10^-(2d+30) relative, far inside the extra digits.
void ExactDigits(long double ax, int needed, std::string& digits, int& exponent) {
  int precision = needed + needed + 40;
  std::string text(static_cast<size_t>(precision) + 32, '\0');
  int n = std::snprintf(text.data(), text.size(), "%.*Le", precision, ax);
  text.resize(static_cast<size_t>(n));
  size_t e = text.find('e');
  exponent = std::stoi(text.substr(e + 1));
  digits.clear();
  for (size_t i = 0; i < e; ++i)
    if (text[i] != '.') digits += text[i];
}

// Keeps the first `keep` digits, rounding half away from zero; returns true
// when the carry ran out of the front (the digit string then is "1000...").
bool RoundDigits(std::string& digits, int keep) {
  if (keep < 0) {
    digits = std::string(1, '0');
    return false;
  }
  bool up = static_cast<size_t>(keep) < digits.size() && digits[static_cast<size_t>(keep)] >= '5';
  digits.resize(static_cast<size_t>(keep), '0');
  if (!up) return false;
  for (int i = keep - 1; i >= 0; --i) {
    char& c = digits[static_cast<size_t>(i)];
    if (c != '9') {
      ++c;
      return false;
    }
    c = '0';
  }
  digits.insert(digits.begin(), '1');
  return true;
}

std::string PadLeft(std::string s, int width) {
  if (width > 0 && static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), ' ');
  return s;
}

std::string FixedText(long double x, int decimals) {
  bool negative = std::signbit(x);
  long double ax = std::fabs(x);
  std::string digits;
  int exponent = 0;
  std::string int_part, frac_part;
  if (ax == 0) {
    int_part = "0";
    frac_part.assign(static_cast<size_t>(decimals), '0');
  } else {
    // Enough digits for the integer part as well as the decimals.
    int integer_digits = std::max(0, static_cast<int>(std::ilogb(ax) * 0.30103) + 2);
    ExactDigits(ax, decimals + 4 + integer_digits, digits, exponent);
    // digits[0] has weight 10^exponent; keep those down to 10^-decimals.
    int keep = exponent + decimals + 1;
    if (keep < 0) {  // below half a unit of the last decimal: rounds to zero
      digits.clear();
      exponent = -decimals - 1;
      keep = 0;
    }
    if (RoundDigits(digits, keep)) ++exponent;
    // Lay the kept digits out around the decimal point.
    int int_len = exponent + 1;
    if (int_len <= 0) {
      int_part = "0";
      frac_part = std::string(static_cast<size_t>(-int_len), '0') + digits;
    } else {
      int_part = digits.substr(0, static_cast<size_t>(int_len));
      frac_part = digits.size() > static_cast<size_t>(int_len) ? digits.substr(static_cast<size_t>(int_len)) : "";
    }
    frac_part.resize(static_cast<size_t>(decimals), '0');
  }
  bool zero = int_part.find_first_not_of('0') == std::string::npos &&
              frac_part.find_first_not_of('0') == std::string::npos;
  std::string text = (negative && !zero ? "-" : "") + int_part;
  if (decimals > 0) text += "." + frac_part;
  return text;
}

std::string ExponentText(long double x, int width) {
  int mantissa_digits = std::max(1, width - 9);
  bool negative = std::signbit(x);
  long double ax = std::fabs(x);
  std::string digits;
  int exponent = 0;
  if (ax == 0) {
    digits.assign(static_cast<size_t>(mantissa_digits) + 1, '0');
  } else {
    ExactDigits(ax, mantissa_digits + 1, digits, exponent);
    if (RoundDigits(digits, mantissa_digits + 1)) {
      ++exponent;
      digits.pop_back();
    }
  }
  char exp_text[16];
  std::snprintf(exp_text, sizeof exp_text, "E%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return std::string(negative && ax != 0 ? "-" : " ") + digits[0] + "." + digits.substr(1) + exp_text;
}

// splitmix64: one 64-bit add and a strong output mix; every seed is valid.
uint64_t NextRandom() {
  RandSeed += 0x9E3779B97F4A7C15ULL;
  uint64_t z = RandSeed;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace

int64_t Round(long double x) { return CheckedToInt64(std::nearbyint(x), "Round"); }

int64_t Trunc(long double x) { return CheckedToInt64(std::trunc(x), "Trunc"); }

std::string ShortestStr(double x) {
  char text[32];
  const auto r = std::to_chars(text, text + sizeof text, x);
  return std::string(text, r.ptr);
}

std::string Str(long double x, int width, int decimals) {
  if (std::isnan(x)) return PadLeft("Nan", width);
  if (std::isinf(x)) return PadLeft(x > 0 ? "+Inf" : "-Inf", width);
  if (decimals >= 0) return PadLeft(FixedText(x, decimals), width);
  return ExponentText(x, width);
}

uint64_t RandSeed = 0;

void Randomize() {
  std::random_device device;
  uint64_t entropy = (static_cast<uint64_t>(device()) << 32) ^ device();
  RandSeed = entropy ^ static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

double Random() { return static_cast<double>(NextRandom() >> 11) * 0x1.0p-53; }

int32_t Random(int32_t n) {
  if (n <= 0) return 0;
  // Lemire's multiply-and-reject: uniform over 0..n-1 with no modulo bias.
  uint32_t range = static_cast<uint32_t>(n);
  uint32_t threshold = (0u - range) % range;  // 2^32 mod range
  for (;;) {
    uint64_t product = (NextRandom() >> 32) * range;
    if (static_cast<uint32_t>(product) >= threshold) return static_cast<int32_t>(product >> 32);
  }
}

}  // namespace QEL_platform
