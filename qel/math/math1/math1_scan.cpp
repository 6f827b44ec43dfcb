/*
 * Scanners and validators for numbers, angles and dates in byte strings. A scanner turns the
 * caller's 1-based Pos into a 0-based Cursor index, advances the cursor and writes index + 1 back.
 * ScanDegrees and ScanDateTime write Pos back only on success, while ScanBase writes it back every
 * time. Failed optional steps are undone by restoring a saved copy of the cursor. The validators
 * need the whole text, apart from the surrounding blanks, to be one number.
 */
#include <qel/math/math1/math1_scan.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <string_view>

namespace QEL_math1 {

using namespace QEL_qelbase;

namespace {

// A read position over a text, 0-based inside, 1-based at the interface.
struct Cursor {
  // A view into the caller's string, which must outlive the cursor.
  std::string_view text;
  size_t i;

  bool AtEnd() const { return i >= text.size(); }
  // Past the end Peek yields '\0', so lookahead needs no bounds check of its own.
  char Peek(size_t ahead = 0) const { return i + ahead < text.size() ? text[i + ahead] : '\0'; }
  bool IsDigit(size_t ahead = 0) const { return std::isdigit(static_cast<unsigned char>(Peek(ahead))) != 0; }
  void SkipBlanks() {
    while (!AtEnd() && text[i] == ' ') ++i;
  }
  bool Take(char c) {
    // The AtEnd test stops Take('\0') from matching the sentinel that Peek returns past the end.
    if (Peek() != c || AtEnd()) return false;
    ++i;
    return true;
  }
  // Exactly `count` digits, or 1..`count` digits when `exact` is false.
  bool Digits(int count, bool exact, int32_t& value) {
    value = 0;
    int n = 0;
    while (n < count && IsDigit()) value = value * 10 + (text[i++] - '0'), ++n;
    // With exact set, "2026-1" read as "mm" takes only the "1" and fails, because n is 1 and not
    // 2.
    return exact ? n == count : n > 0;
  }
  // A run of digits with an optional fraction; false without digits.
  bool Number(bool allow_fraction, double& value) {
    size_t start = i;
    while (IsDigit()) ++i;
    if (i == start) return false;
    // The point is read only when a digit follows it, so "12." leaves the point unread.
    if (allow_fraction && Peek() == '.' && IsDigit(1)) {
      ++i;
      while (IsDigit()) ++i;
    }
    // strtod rather than stod: a run of hundreds of digits overflows to
    // infinity instead of throwing (the caller rejects it).
    value = std::strtod(std::string(text.substr(start, i - start)).c_str(), nullptr);
    return true;
  }
};

// A Pos of 0 or below counts as 1.
size_t StartIndex(int32_t Pos) { return Pos > 1 ? static_cast<size_t>(Pos) - 1 : 0; }

int32_t ScanBase(const std::string& s, int32_t& Pos, uint32_t base) {
  Cursor c{s, StartIndex(Pos)};
  c.SkipBlanks();
  // Saturates at $FFFFFFFF like the hexadecimal scanner; the digits are
  // consumed either way.
  uint64_t value = 0;
  // A character below '0' fails the first test. Any digit or letter whose offset from '0' reaches
  // the base, such as '8' in octal, ends the number.
  while (!c.AtEnd() && c.Peek() >= '0' && static_cast<uint32_t>(c.Peek() - '0') < base) {
    // Capping at 0xFFFFFFFF keeps value * base below 2^35, so the 64-bit value cannot overflow
    // however many digits follow.
    value = std::min<uint64_t>(value * base + static_cast<uint32_t>(c.text[c.i++] - '0'), 0xFFFFFFFFu);
  }
  // Pos is written even without digits, in which case it lands after the blanks.
  Pos = static_cast<int32_t>(c.i + 1);
  // 0xFFFFFFFF converts to -1 in two's complement.
  return static_cast<int32_t>(value);
}

// The marks that may follow the degrees, minutes and seconds.
bool TakeDegreeMark(Cursor& c) {
  if (c.Take('\xB0') || c.Take('d') || c.Take('D')) return true;
  if (c.Peek() == '\xC2' && c.Peek(1) == '\xB0') {
    c.i += 2;
    return true;
  }
  return false;
}

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k]))) return false;
  return true;
}

// The month whose long or short name in the language starts at the cursor.
bool MonthName(Cursor& c, TLanguage language, int32_t& month) {
  // Languages after lgSpanish in the enum use the English tables.
  const int lang = language <= lgSpanish ? language : lgEnglish;
  // All long names are tried before any short one, so "december" is taken whole rather than
  // stopping after a short name that is a prefix of it.
  for (const auto* table : {&MonthLong[lang], &MonthShort[lang]}) {
    for (int m = 1; m <= 12; ++m) {
      std::string_view name = (*table)[static_cast<size_t>(m)];
      // An empty name would match anywhere, and a name longer than the rest of the text cannot fit
      // in it.
      if (name.empty() || c.i + name.size() > c.text.size()) continue;
      if (SameLetters(c.text.substr(c.i, name.size()), name)) {
        c.i += name.size();
        month = m;
        return true;
      }
    }
  }
  return false;
}

// Mantissa and exponent of a floating-point number, the whole text.
bool ValidFloat(std::string_view s, bool allow_exp, TDecPSep sep) {
  Cursor c{s, 0};
  c.SkipBlanks();
  if (c.Peek() == '+' || c.Peek() == '-') ++c.i;
  auto is_sep = [&](char ch) {
    switch (sep) {
      case dsComma:
        return ch == ',';
      case dsBoth:
        return ch == '.' || ch == ',';
      default:
        return ch == '.';
    }
  };
  // Digits on both sides of the separator count together, so ".5" and "5." pass but "." alone
  // fails.
  size_t digits = 0;
  while (c.IsDigit()) ++c.i, ++digits;
  // Only one separator is taken, so in "1.2.3" the second point remains and the AtEnd test fails.
  if (!c.AtEnd() && is_sep(c.Peek())) {
    ++c.i;
    while (c.IsDigit()) ++c.i, ++digits;
  }
  if (digits == 0) return false;
  if (allow_exp && (c.Peek() == 'e' || c.Peek() == 'E')) {
    ++c.i;
    if (c.Peek() == '+' || c.Peek() == '-') ++c.i;
    // An exponent needs at least one digit, so "1e" and "1e+" fail.
    if (!c.IsDigit()) return false;
    while (c.IsDigit()) ++c.i;
  }
  c.SkipBlanks();
  return c.AtEnd();
}

// The text without surrounding blanks.
std::string_view Trimmed(std::string_view s) {
  // Only spaces are trimmed, not tabs.
  size_t a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

bool AllDigitsOfBase(std::string_view s, int base, size_t max_digits) {
  if (s.empty() || s.size() > max_digits) return false;
  for (char ch : s) {
    // Any character that is neither a decimal nor a hex digit gets 99, which fails every base.
    // Lowercase hex digits pass through toupper.
    int v = std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0'
            : std::isxdigit(static_cast<unsigned char>(ch)) ? std::toupper(static_cast<unsigned char>(ch)) - 'A' + 10
                                                             : 99;
    if (v >= base) return false;
  }
  return true;
}

}  // namespace

int32_t ScanOctal(const std::string& s, int32_t& Pos) { return ScanBase(s, Pos, 8); }
int32_t ScanBin(const std::string& s, int32_t& Pos) { return ScanBase(s, Pos, 2); }

double ScanDegrees(const std::string& s, int32_t& Pos, bool AllowDecimals, int32_t& Status) {
  Cursor c{s, StartIndex(Pos)};
  c.SkipBlanks();
  bool negative = false;
  if (c.Peek() == '-' || c.Peek() == '+') negative = s[c.i++] == '-';
  double fields[3] = {0, 0, 0};
  int read = 0;
  // Degrees, minutes, seconds: each a number, an optional mark and blanks;
  // a field with a fraction ends the angle.
  for (; read < 3; ++read) {
    // Restoring the copy keeps the blanks before a missing field unread, so they can lead to the
    // hemisphere letter or stay for the caller.
    Cursor before = c;
    if (read > 0) c.SkipBlanks();
    double v = 0;
    if (!c.Number(AllowDecimals, v)) {
      c = before;
      break;
    }
    fields[read] = v;
    if (read == 0) {
      // The mark is optional, so its result is ignored.
      TakeDegreeMark(c);
    } else if (read == 1) {
      c.Take('\'') || c.Take('m') || c.Take('M');
    } else {
      c.Take('"') || c.Take('s') || c.Take('S');
    }
    // In "12.5 30" the fraction ends the angle at 12.5, and " 30" remains unread.
    if (v != std::floor(v)) {
      // The break skips the loop's own increment, so the field just stored is counted here.
      ++read;
      break;
    }
  }
  // A run of 400 nines overflows strtod to infinity and is reported like a missing number.
  if (read == 0 || !std::isfinite(fields[0])) {  // beyond the double range counts as no number
    Status = sdNoNumber;
    return 0;
  }
  // An infinite minute value also fails this test.
  if (fields[1] >= 60) {
    Status = sdBadMinutes;
    return 0;
  }
  if (fields[2] >= 60) {
    Status = sdBadSeconds;
    return 0;
  }
  // Blanks not followed by a hemisphere letter stay unread, so "12 30 15.5 rest" ends at the blank
  // before "rest".
  Cursor before = c;
  c.SkipBlanks();
  char h = static_cast<char>(std::toupper(static_cast<unsigned char>(c.Peek())));
  if (h == 'S' || h == 'W') {
    // The letter toggles the sign, so "-10 30 S" gives +10.5.
    negative = !negative;
    ++c.i;
  } else if (h == 'N' || h == 'E') {
    ++c.i;
  } else {
    c = before;
  }
  // For 12 degrees 30 minutes 15 seconds this gives 12 + 0.5 + 0.0041666... = 12.5041666...
  double angle = fields[0] + fields[1] / 60 + fields[2] / 3600;
  Status = sdOK;
  Pos = static_cast<int32_t>(c.i + 1);
  return negative ? -angle : angle;
}

TDateTime ScanDateTime(const std::string& s, const std::string& Format, TLanguage Language, int32_t& Pos) {
  Cursor c{s, StartIndex(Pos)};
  c.SkipBlanks();
  int32_t year = 1900, month = 1, day = 1, hour = 0, minute = 0, second = 0, msec = 0;
  bool has_date = false;
  std::string_view f = Format;
  size_t k = 0;
  // The length of the run of the same format character that starts at k, for example 4 for "yyyy".
  auto run = [&](char ch) {
    size_t n = 0;
    while (k + n < f.size() && f[k + n] == ch) ++n;
    return n;
  };
  while (k < f.size()) {
    const char ch = f[k];
    const size_t n = run(ch);
    bool ok = true;
    int32_t v = 0;
    switch (ch) {
      case 'y':
        ok = c.Digits(n >= 4 ? 4 : 2, true, v);
        // The two-digit year pivots at 50, so "49" gives 2049 and "99" gives 1999.
        year = n >= 4 ? v : (v < 50 ? 2000 + v : 1900 + v);
        has_date = true;
        break;
      case 'm':
        // Three or more m's read a month name. "mm" needs exactly two digits and "m" takes one or
        // two.
        ok = n >= 3 ? MonthName(c, Language, month) : c.Digits(2, n == 2, month);
        has_date = true;
        break;
      case 'd':
        ok = c.Digits(2, n >= 2, day);
        has_date = true;
        break;
      case 'H':
      case 'h':
        ok = c.Digits(2, n >= 2, hour);
        break;
      case 'M':
      case 'n':
        ok = c.Digits(2, n >= 2, minute);
        break;
      case 'S':
      case 's':
        ok = c.Digits(2, n >= 2, second);
        break;
      case 'z':
        ok = c.Digits(3, n >= 3, msec);
        break;
      default:
        // Each of the n literal characters must appear as it is, so "-" in the format fails
        // against "/" in the text.
        for (size_t j = 0; j < n && ok; ++j) ok = c.Take(ch);
        break;
    }
    // Failure returns before Pos is touched, so Pos stays unchanged.
    if (!ok) return 0;
    k += n;
  }
  TDateTime date = 0, time = 0;
  // A date is encoded only when a date field was seen, so a time-only format gives just the
  // fraction of a day.
  if (has_date && !QEL_platform::TryEncodeDate(year, month, day, date)) return 0;
  if (!QEL_platform::TryEncodeTime(hour, minute, second, msec, time)) return 0;
  Pos = static_cast<int32_t>(c.i + 1);
  return date + time;
}

bool IsValidDouble(const std::string& s, bool AllowExp, TDecPSep DecPSep) { return ValidFloat(s, AllowExp, DecPSep); }
bool IsValidFPNum(const std::string& s, TDecPSep DecPSep) { return ValidFloat(s, true, DecPSep); }

bool IsValidHex(const std::string& s) {
  std::string_view t = Trimmed(s);
  if (!t.empty() && t[0] == '$') t.remove_prefix(1);
  return AllDigitsOfBase(t, 16, 8);
}

bool IsValidOct(const std::string& s) {
  std::string_view t = Trimmed(s);
  if (!AllDigitsOfBase(t, 8, 11)) return false;
  // Eleven octal digits hold 33 bits, so a leading digit up to 3 keeps the value within 32 bits.
  return t.size() < 11 || t[0] <= '3';
}

bool IsValidBin(const std::string& s) { return AllDigitsOfBase(Trimmed(s), 2, 32); }

bool IsValidDecInt(const std::string& s) {
  std::string_view t = Trimmed(s);
  bool negative = false;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  // A limit of size + 1 lifts the length check, leaving the loop below to bound the value.
  if (!AllDigitsOfBase(t, 10, t.size() + 1)) return false;
  int64_t v = 0;
  for (char ch : t)
    if ((v = v * 10 + (ch - '0')) > 2147483648LL) return false;
  // The magnitude 2147483648 is accepted only with a minus sign.
  return negative ? v <= 2147483648LL : v <= 2147483647LL;
}

}  // namespace QEL_math1
