/*
 * Turns numbers and durations into text. Every numeric form comes from QEL_platform::Str. strff
 * adds the two-digit exponent form and zero padding, and strffForcePlus puts a sign on top of it.
 * FormatData and SigDigStr only choose between fixed text from Str and strff's exponent form.
 * Widths and counts are clamped to kMaxWidth before any arithmetic, and TimeString splits seconds
 * into parts and joins them according to the format.
 */
#include <qel/base/stringl/stringl_format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <qel/base/stringl/stringl_trim.h>
#include <qel/platform/system/system.h>

namespace QEL_stringl {

namespace {

using QEL_platform::Str;

// Field widths beyond this are surely mistakes; clamping keeps |Width| and
// Width + 6 free of overflow.
constexpr int kMaxWidth = 4096;

// Uses llabs on long long so that INT_MIN has a magnitude, then caps the result at kMaxWidth.
int Magnitude(int Width) { return static_cast<int>(std::min<long long>(std::llabs(Width), kMaxWidth)); }

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// The exponent form with a two-digit exponent in Width characters; stars when
// the exponent does not fit in two digits.
std::string TwoDigitExponentText(long double x, int Width) {
  // Str's exponent has four digits and takes two more characters. For 1234.5 in 12 places, "
  // 1.23450E+0003" loses its two zeros and becomes " 1.23450E+03".
  std::string s = Str(x, Width + 2, -2);
  size_t n = s.size();
  bool four_digits = n >= 5 && (s[n - 5] == '+' || s[n - 5] == '-') && IsDigitChar(s[n - 4]) &&
                     IsDigitChar(s[n - 3]) && IsDigitChar(s[n - 2]) && IsDigitChar(s[n - 1]);
  if (four_digits && s[n - 4] == '0' && s[n - 3] == '0') return s.erase(n - 4, 2);
  // A larger exponent such as E+0100 gives n - 2 stars, the width the shortened form would have
  // had. Text that does not end in a sign and four digits gives Width stars.
  return std::string(four_digits ? n - 2 : static_cast<size_t>(Width), '*');
}

std::string TwoPlaces(int64_t v, char pad) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? std::string(1, pad) + s : s;
}

}  // namespace

std::string strff(long double x, int Width, int Decimals) {
  int w = Magnitude(Width);
  std::string s = Decimals == -2 ? TwoDigitExponentText(x, w) : Str(x, w, std::min(Decimals, kMaxWidth));
  if (Width < 0) {
    size_t blanks = s.find_first_not_of(' ');
    if (blanks == std::string::npos) blanks = s.size();
    std::fill(s.begin(), s.begin() + static_cast<long>(blanks), '0');
    // Str puts the minus after the blanks, so -5 in -5 places goes from "   -5" to "000-5" and
    // then to "-0005".
    if (blanks > 0 && blanks < s.size() && s[blanks] == '-') {
      s[blanks] = '0';
      s[0] = '-';
    }
  }
  return s;
}

std::string strffForcePlus(long double x, int Width, int Decimals) {
  std::string s = strff(x, Width, Decimals);
  // The test is also false for NaN, which gets no plus.
  if (!(x >= 0)) return s;
  size_t blanks = s.find_first_not_of(' ');
  // The last padding blank takes the plus, as in " +5". A zero-padded "005" turns its first zero
  // into "+05". Otherwise, as for "5" or "0.5", the text grows by one.
  if (blanks != std::string::npos && blanks > 0) {
    s[blanks - 1] = '+';
  } else if (s.size() >= 2 && s[0] == '0' && s[1] != '.') {
    s[0] = '+';
  } else {
    s.insert(s.begin(), '+');
  }
  return s;
}

std::string FormatData(double x, int Width, int Decimals) {
  // The magnitudes each number of decimals shows in fixed form.
  static constexpr double kRange[9][2] = {
      {1, 999999999},         {0.1, 9999999.9},       {0.01, 999999.99},
      {0.001, 99999.999},     {0.0001, 9999.9999},    {0.00001, 999.99999},
      {0.000001, 99.999999},  {0.0000001, 9.9999999}, {0.00000001, 0.99999999},
  };
  if (Decimals >= 0 && Decimals <= 8) {
    double a = std::fabs(x);
    // Row d holds the magnitudes that show in fixed form with d decimals. For example, 0.05 with 1
    // decimal lies below 0.1 and goes to the exponent form.
    if (x == 0 || (a >= kRange[Decimals][0] && a <= kRange[Decimals][1])) return Str(x, Width, Decimals);
  }
  return strff(x, std::clamp(Width, -kMaxWidth, kMaxWidth) + 6, -2);
}

std::string SigDigStr(double x, int Width, int SigDig) {
  Width = std::clamp(Width, -kMaxWidth, kMaxWidth);
  SigDig = std::clamp(SigDig, 0, kMaxWidth);
  if (x == 0) return Str(x, Width, std::max(SigDig - 1, 0));
  if (!std::isfinite(x)) return Str(x, Width, 0);
  // n is the count of digits before the point: 123456 gives 6, and 0.000123 gives -3.
  int n = static_cast<int>(std::floor(std::log10(std::fabs(x)) + 1));
  int m = std::max(Width, SigDig + 6);
  // When there are more integer digits than SigDig, the value shows with no decimals if its digits
  // fit beside a sign in Width. Otherwise it takes the exponent form in m places. For example,
  // 123456789 in 8 places with 3 digits has n = 9 and gives " 1.23E+08".
  if (SigDig < n) return Width - 1 < n ? strff(x, m, -2) : Str(x, Width, 0);
  // SigDig - n decimals are used unless they exceed Width - 3. For example, 0.000123 in 8 places
  // with 2 digits needs 5 decimals and fits, while 1e-30 needs 32 and does not.
  return n < SigDig - Width + 3 ? strff(x, m, -2) : Str(x, Width, SigDig - n);
}

std::string SigDigStr(double x, int Width, int SigDig, bool Strip) {
  std::string s = SigDigStr(x, Width, SigDig);
  return Strip ? StripLTBlanks(s) : s;
}

std::string BoolToStr(bool b, int Kind) {
  switch (Kind) {
    case 1: return b ? "T" : "F";
    case 2: return b ? ".T." : ".F.";
    case 3: return b ? "1" : "0";
    case 4: return b ? "-1" : "0";
    case 5: return b ? "FF" : "00";
    default: return b ? "TRUE" : "FALSE";
  }
}

std::string BinString(bool b, const std::string& IfTrue, const std::string& IfFalse) { return b ? IfTrue : IfFalse; }

std::string TimeString(double Seconds, uint8_t Format) {
  // Beyond about 30 000 years the hour count would leave the integer range.
  if (!(Seconds > 0)) Seconds = 0;
  Seconds = std::min(Seconds, 1e12);
  int64_t h = static_cast<int64_t>(Seconds / 3600);
  int64_t m = static_cast<int64_t>((Seconds - 3600.0 * h) / 60);
  int64_t s = static_cast<int64_t>(Seconds - 3600.0 * h - 60.0 * m);
  // The small allowance keeps 3725.29 from showing as .28 through the binary
  // representation of the fraction.
  int64_t cs = std::min<int64_t>(99, static_cast<int64_t>((Seconds - std::floor(Seconds)) * 100 + 1e-7));
  switch (Format) {
    case 0: return TwoPlaces(h, '0') + ":" + TwoPlaces(m, '0') + ":" + TwoPlaces(s, '0') + "." + TwoPlaces(cs, '0');
    case 1: return TwoPlaces(h, '0') + ":" + TwoPlaces(m, '0') + ":" + TwoPlaces(s, '0');
    case 2: return TwoPlaces(h, ' ') + "h" + TwoPlaces(m, '0');
    case 3: return TwoPlaces(h, ' ') + "h" + TwoPlaces(m, '0') + "'" + TwoPlaces(s, '0') + "\"";
    case 4: return TwoPlaces(h, '0') + ":" + TwoPlaces(m, '0');
    case 5: {
      // Hour 0 reads as 12 with a, 12 reads as 12 with p, and 13 reads as 1 with p.
      int64_t h12 = h == 0 ? 12 : h <= 12 ? h : h - 12;
      return TwoPlaces(h12, ' ') + ":" + TwoPlaces(m, '0') + (h < 12 ? "a" : "p");
    }
    default: return "";
  }
}

}  // namespace QEL_stringl
