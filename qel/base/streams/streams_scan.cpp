/*
 * Implements the decimal, hexadecimal and floating-point scanners of streams_scan.h. The integer
 * scanners walk the string or stream directly. Both floating-point forms drive one table-driven
 * automaton over a TByteSource, collecting accepted characters into text that ConvertNumberText
 * turns into a double. The source is a TStringBytes for strings and a TStreamBytes for streams.
 * Afterwards the byte that stopped the number is given back with Unget. Then the string position
 * is read from the source, or the stream is released.
 */
#include <qel/base/streams/streams_scan.h>

#include <clocale>
#include <cstdlib>
#include <locale.h>

#include <qel/base/streams/streams_reader.h>
#include <qel/base/univconst/univconst.h>

namespace QEL_streams {

namespace {

// Keeps Pos in 1..size+1, where Pos - 1 either indexes Text or stands at its end.
void ClampPos(const std::string& Text, int& Pos) {
  if (Pos < 1) Pos = 1;
  if (Pos > static_cast<int>(Text.size()) + 1) Pos = static_cast<int>(Text.size()) + 1;
}

bool IsDigitByte(int c) { return c >= '0' && c <= '9'; }

int HexDigit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Accumulates decimal digits with saturation at the 32-bit range of the
// signed result (one more for the negative side).
struct DecimalAccumulator {
  bool negative = false;
  uint32_t magnitude = 0;
  void Add(int digit) {
    // The negative side may reach 2147483648, whose negation is INT32_MIN.
    const uint32_t limit = negative ? 2147483648u : 2147483647u;
    // Comparing with (limit - digit) / 10 avoids overflow: with limit 2147483647, magnitude
    // 214748364 takes a 7 but saturates on an 8, as (2147483647 - 8) / 10 is 214748363; once at
    // the limit it stays there.
    magnitude = magnitude > (limit - static_cast<uint32_t>(digit)) / 10 ? limit : magnitude * 10 + digit;
  }
  int32_t Value() const {
    // Negating in 64 bits keeps -2147483648 representable before narrowing.
    return negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
  }
};

// The floating-point automaton, shared by the string and stream forms.
// Character classes of its transition table:
enum Cls { kSep, kBlank, kSign, kDigit, kExp, kOther };
constexpr int kEnd = 0, kError = -1;

int Transition(int state, Cls cls, bool allow_exp, bool stream_form) {
  // Table entries of -2 mark "E" transitions, which go to state 6 when exponents are allowed and
  // otherwise end the number.
  const int exp = allow_exp ? 6 : kEnd;
  // Rows are states 1 to 8 (row 0 is never used), columns the Cls values; kEnd ends the number
  // with what was collected, kError makes it 0, and positive entries name the next state.
  static constexpr int kTable[9][6] = {
      {},
      {4, 1, 2, 3, kError, kError},                 // 1 start
      {4, kError, kError, 3, kError, kError},       // 2 after sign
      {4, kEnd, kEnd, 3, -2, kEnd},                 // 3 integer digits
      {kError, kEnd, kEnd, 5, -2, kEnd},           // 4 after separator
      {kError, kEnd, kEnd, 5, -2, kEnd},           // 5 fraction digits
      {kError, kError, 7, 8, kError, kEnd},         // 6 after "E"
      {kError, kError, kError, 8, kError, kEnd},    // 7 after exponent sign
      {kEnd, kEnd, kEnd, 8, kEnd, kEnd},            // 8 exponent digits
  };
  int next = kTable[state][cls];
  if (next == -2) return exp;
  // On bytes an exponent marker must be followed by its sign or digits.
  if (stream_form && next == kEnd && (state == 6 || state == 7)) return kError;
  return next;
}

Cls Classify(int c, int state, int dec_mode, bool stream_form) {
  // Which separators count depends on dec_mode; in other modes '.' and ',' are kOther and end the
  // number.
  if ((c == '.' && (dec_mode == 1 || dec_mode == 3)) || (c == ',' && (dec_mode == 2 || dec_mode == 3))) return kSep;
  // The stream form also skips TAB, CR and LF, but only before anything else is read (state 1).
  if (c == ' ' || (stream_form && state == 1 && (c == '\t' || c == '\n' || c == '\r'))) return kBlank;
  if (c == '+' || c == '-') return kSign;
  if (IsDigitByte(c)) return kDigit;
  if (c == 'E' || c == 'e') return kExp;
  return kOther;
}

double ConvertNumberText(std::string text) {
  // A trailing separator, as in "5.", gets a 0 so the text reads "5.0".
  if (!text.empty() && text.back() == '.') text += '0';
  // A marker without exponent digits counts as no exponent.
  while (!text.empty() && (text.back() == 'E' || text.back() == '+' || text.back() == '-')) {
    // Trailing signs are removed until an E, e.g. "2E+" becomes "2E" and then "2"; removing the E
    // stops the trim, so a mantissa sign stays.
    bool had_marker = text.back() == 'E';
    text.pop_back();
    if (had_marker) break;
  }
  // The C locale is created once so strtod_l reads '.' as the separator whatever the process
  // locale is.
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  double v = text.empty() ? 0 : strtod_l(text.c_str(), nullptr, c_locale);
  const double max = static_cast<double>(QEL_univconst::uc_MaxDouble);
  // Out-of-range values, including an infinity from strtod_l, are clamped to plus or minus
  // uc_MaxDouble.
  return v > max ? max : v < -max ? -max : v;
}

// Runs the automaton; returns the value and whether the last byte taken
// from the source was real (so the caller can give it back).
double RunAutomaton(TByteSource& in, bool allow_exp, int dec_mode, bool stream_form, bool& last_was_byte) {
  std::string text;
  int state = 1;
  long exp_digits = 0;  // the exponent read so far, capped well above 4200
  int next;
  do {
    int c = in.Next();
    // When Next returns -1 nothing was taken, so the caller must not Unget.
    last_was_byte = c >= 0;
    // Upper-casing lets 'e' classify as an exponent marker; the end of input becomes 'Z', an other
    // character.
    int u = c < 0 ? 'Z' : (c >= 'a' && c <= 'z') ? c - 32 : c;
    next = Transition(state, Classify(u, state, dec_mode, stream_form), allow_exp, stream_form);
    if (next > 0) {
      // exp_digits tracks the exponent's value, capped at 100000 so it cannot overflow.
      if (next == 8) exp_digits = state == 8 ? std::min(exp_digits * 10 + (u - '0'), 100000L) : u - '0';
      bool keep = !stream_form || u > ' ';
      // Blanks are never stored and a comma is stored as '.'; exponent digits stop being stored
      // once the running exponent exceeds 4200, so "1E4201" keeps "1E420".
      if (keep && u != ' ' && exp_digits <= 4200) text += u == ',' ? '.' : static_cast<char>(u);
    }
    state = next;
  } while (next > 0);
  // A malformed number gives 0, yet the position still ends on the byte that made it malformed.
  return next == kError ? 0 : ConvertNumberText(text);
}

}  // namespace

int32_t ScanDecimal(const std::string& Text, int& Pos) {
  // Empty text returns before ClampPos, so Pos is left as given.
  if (Text.empty()) return 0;
  ClampPos(Text, Pos);
  const int n = static_cast<int>(Text.size());
  while (Pos < n && Text[Pos - 1] == ' ') ++Pos;
  DecimalAccumulator acc;
  // Pos++ - 1 reads the sign and steps past it in one expression; a sign without digits is still
  // consumed.
  if (Pos <= n && (Text[Pos - 1] == '-' || Text[Pos - 1] == '+')) acc.negative = Text[Pos++ - 1] == '-';
  while (Pos <= n && IsDigitByte(Text[Pos - 1])) acc.Add(Text[Pos++ - 1] - '0');
  return acc.Value();
}

int32_t ScanHex(const std::string& Text, int& Pos) {
  ClampPos(Text, Pos);
  const int n = static_cast<int>(Text.size());
  while (Pos < n && Text[Pos - 1] == ' ') ++Pos;
  uint32_t value = 0;
  while (Pos <= n) {
    char c = Text[Pos - 1];
    int digit = HexDigit(static_cast<unsigned char>(c));
    // '$' counts only as the first character of Text, not of the scan; e.g. " $1f" stops on the
    // '$' at position 2.
    if (c == '$' && Pos == 1) {
      ++Pos;
    } else if (digit >= 0) {
      // A value above 28 bits would overflow on another digit, so it becomes all ones; e.g.
      // 0x12345678 followed by a ninth digit gives 0xFFFFFFFF.
      value = value > 0x0FFFFFFFu ? 0xFFFFFFFFu : value * 16 + static_cast<uint32_t>(digit);
      ++Pos;
    } else {
      break;
    }
  }
  return static_cast<int32_t>(value);
}

double ScanFPNum(const std::string& Text, bool AllowExponent, int32_t DecPMode, int& Pos) {
  ClampPos(Text, Pos);
  TStringBytes in(Text, Pos);
  bool last_was_byte;
  double v = RunAutomaton(in, AllowExponent, DecPMode, false, last_was_byte);
  // The stopping character is given back so Pos lands on it; e.g. "12;" from 1 leaves Pos at 3.
  if (last_was_byte) in.Unget();
  Pos = in.Pos();
  return v;
}

int32_t ScanStreamDecimal(QEL_platform::TStream& Stream) {
  TStreamBytes in(Stream);
  int c;
  // Only blanks are skipped here, not TAB or line ends.
  while ((c = in.Next()) == ' ') {
  }
  DecimalAccumulator acc;
  if (c == '-' || c == '+') {
    acc.negative = c == '-';
    c = in.Next();
  }
  for (; IsDigitByte(c); c = in.Next()) acc.Add(c - '0');
  // The terminator is given back so the stream stays on it; at the end Next consumed nothing, so
  // nothing is given back.
  if (c >= 0) in.Unget();
  in.Release();
  return acc.Value();
}

double ScanStreamFPNum(QEL_platform::TStream& Stream, bool AllowExponent, int32_t DecPMode) {
  TStreamBytes in(Stream);
  bool last_was_byte;
  double v = RunAutomaton(in, AllowExponent, DecPMode, true, last_was_byte);
  // Release then leaves the stream on the byte that stopped the number; e.g. "\t\r\n 1,25E1;rest"
  // ends at 10, on the ';'.
  if (last_was_byte) in.Unget();
  in.Release();
  return v;
}

}  // namespace QEL_streams
