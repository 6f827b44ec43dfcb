/*
 * Splits and scans strings by 1-based positions. Word boundaries come from a 256-entry separator
 * table that IsWordSep reads, and CountWords and ExtractWordFromString build on it.
 * ExtractSubString, Tokenize and ExtractParam cut fields at delimiters. ReadLnString reads lines,
 * asking EndsLine whether a control byte closes one, and ParseQuotedName is a per-character state
 * machine the caller drives with its own State. TextLineCoords turns a position into line and
 * column, and the UU pair converts bytes to 45-byte lines and back.
 */
#include <qel/base/stringl/stringl_words.h>

#include <algorithm>
#include <array>

#include <qel/base/stringl/stringl_case.h>
#include <qel/base/stringl/stringl_search.h>

namespace QEL_stringl {

namespace {

// Built at compile time: each listed byte is set true, and every other entry stays false from
// value-initialisation.
constexpr std::array<bool, 256> MakeWordSeps() {
  std::array<bool, 256> seps{};
  for (unsigned char c : {0, 10, 13, 32, 34, 35, 37, 39, 40, 41, 42, 43, 44, 45, 46, 47, 58, 59, 60, 61, 62, 91,
                          92, 93, 123, 125})
    seps[c] = true;
  return seps;
}

constexpr std::array<bool, 256> kWordSeps = MakeWordSeps();

// Every byte up to and including the blank counts; bytes above 127 do not, because of the unsigned
// cast.
bool IsControlOrBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

// The unsigned cast keeps chars with the high bit set at indices 128..255 instead of negative
// ones.
bool IsWordSep(char Ch) { return kWordSeps[static_cast<unsigned char>(Ch)]; }

// A separator closes the current run, and only runs of two or more count. Example: piece "ab c"
// counts "ab" and leaves RunLength 1; piece "d" then returns 0 with RunLength 2, and the caller
// adds 1.
int CountWords(const std::string& Piece, int& RunLength) {
  int words = 0;
  for (char c : Piece) {
    if (!IsWordSep(c)) {
      ++RunLength;
      continue;
    }
    if (RunLength >= 2) ++words;
    RunLength = 0;
  }
  return words;
}

int CountWords(const std::string& S) {
  int run = 0;
  int words = CountWords(S, run);
  // The final run has no closing separator, so it is added here: "a bc" gives 1.
  return words + (run >= 2 ? 1 : 0);
}

// First and Last are 1-based and inclusive. Example: "ab cd" with Pos 5 gives First 4, Last 5 and
// "cd".
std::string ExtractWordFromString(const std::string& S, int Pos, int& First, int& Last) {
  First = Last = 0;
  if (Pos < 1 || Pos > static_cast<int>(S.size())) return "";
  if (IsWordSep(S[Pos - 1])) {
    First = Last = Pos;
    return S.substr(Pos - 1, 1);
  }
  // First moves left while the character before it is not a separator, and Last moves right while
  // the one after it is not.
  First = Last = Pos;
  while (First > 1 && !IsWordSep(S[First - 2])) --First;
  while (Last < static_cast<int>(S.size()) && !IsWordSep(S[Last])) ++Last;
  return S.substr(First - 1, Last - First + 1);
}

std::string ExtractWordFromString(const std::string& S, int Pos) {
  int first, last;
  return ExtractWordFromString(S, Pos, first, last);
}

// p is the 1-based start of the current field, and each loop step jumps past one more delimiter.
// Example: Index 2 of "a,b,c" with "," moves p to 3, then to 5, giving "c".
std::string ExtractSubString(const std::string& S, int Index, const std::string& Delim) {
  if (Index < 0 || S.empty()) return "";
  int p = 1;
  for (int i = 0; i < Index; ++i) {
    int at = Pos(Delim, S, p);
    if (at == 0) return "";
    p = at + static_cast<int>(Delim.size());
  }
  // A delimiter at the very end leaves p past the string, so the field after it is empty.
  if (p > static_cast<int>(S.size())) return "";
  // A delimiter right at p means an empty field; the match is case-insensitive, by way of
  // LowerCase.
  if (!Delim.empty() && LowerCase(Copy(S, p, static_cast<int>(Delim.size()))) == LowerCase(Delim)) return "";
  // The search starts at p + 1 because a match at p was ruled out above. With no later delimiter,
  // the field runs to the end of S.
  int end = Pos(Delim, S, p + 1);
  return end == 0 ? S.substr(p - 1) : S.substr(p - 1, end - p);
}

int Tokenize(const std::string& S, const std::string& Delim, TOpenStringArray& Tokens) {
  Tokens.clear();
  size_t from = 0;
  // An empty Delim skips the loop, so S comes back as one token. Adjacent delimiters produce empty
  // tokens.
  while (Tokens.size() < 99 && !Delim.empty()) {
    size_t at = S.find(Delim, from);
    if (at == std::string::npos) break;
    Tokens.push_back(S.substr(from, std::min<size_t>(at - from, 255)));
    from = at + Delim.size();
  }
  // The remainder after the last delimiter found is always pushed, even when it is empty.
  Tokens.push_back(S.substr(from, 255));
  return static_cast<int>(Tokens.size());
}

// Modes 3 and 4 look at the previous byte, so in mode 4 a CR LF pair ends the line on the LF.
bool EndsLine(unsigned char Ch, int Prev, int LineEndMode) {
  switch (LineEndMode) {
    case 0: return Ch == 10;
    case 1: return Ch == 13;
    case 2: return Ch == 10 || Ch == 13;
    case 3: return Ch == 13 && Prev == 10;
    case 4: return Ch == 10 && Prev == 13;
    default: return false;
  }
}

// prev records every byte read, printable ones too, so in mode 4 a CR, a letter and then an LF do
// not end the line. A last line with no terminator is returned with EndOfString true.
std::string ReadLnString(const std::string& S, int& Pos, bool& EndOfString, int LineEndMode) {
  EndOfString = false;
  std::string line;
  if (Pos < 1) Pos = 1;
  int prev = -1;
  while (true) {
    if (Pos > static_cast<int>(S.size())) {
      EndOfString = true;
      return line;
    }
    unsigned char c = static_cast<unsigned char>(S[Pos - 1]);
    ++Pos;
    if (c >= ' ') {
      line += static_cast<char>(c);
    } else if (EndsLine(c, prev, LineEndMode)) {
      return line;
    }
    prev = c;
  }
}

// A quoted name keeps blanks and control characters, but its closing quote is not stored.
// Characters fed in vsEnd change nothing.
void ParseQuotedName(char Ch, char QuoteCh, std::string& Name, TQuotedStrState& State) {
  switch (State) {
    case vsStart:
      if (Ch == QuoteCh) {
        Name.clear();
        State = vs1stQuote;
      } else if (!IsControlOrBlank(Ch)) {
        Name = Ch;
        State = vsNormal;
      }
      break;
    case vs1stQuote:
      if (Ch == QuoteCh) {
        State = vsEnd;  // "" is the empty name
      } else {
        Name += Ch;
        State = vsQuote;
      }
      break;
    case vsQuote:
      if (Ch == QuoteCh) State = vsEnd;
      else Name += Ch;
      break;
    case vsNormal:
      if (IsControlOrBlank(Ch)) State = vsEnd;
      else Name += Ch;
      break;
    case vsEnd: break;
  }
}

// Pairs are found left to right. Ch2 is looked for after its Ch1, and the next Ch1 after that Ch2,
// so a Ch1 inside a pair becomes part of its text.
std::string ExtractParam(const std::string& S, int Index, char Ch1, char Ch2, const std::string& Default) {
  if (Index < 1) return Default;
  size_t from = 0;
  for (int i = 1;; ++i) {
    size_t open = S.find(Ch1, from);
    if (open == std::string::npos) return Default;
    size_t close = S.find(Ch2, open + 1);
    if (close == std::string::npos) return Default;
    if (i == Index) return S.substr(open + 1, close - open - 1);
    from = close + 1;
  }
}

void TextLineCoords(const std::string& S, int Pos, int& Line, int& Column) {
  Line = Column = 0;
  if (Pos < 1 || Pos > static_cast<int>(S.size()) + 1) return;
  Line = 1;
  int line_start = 1;
  for (int i = 1; i < Pos; ++i) {
    char c = S[i - 1];
    // A CR ends a line only when it is the last byte or no LF follows it, so a CR LF pair counts
    // once.
    bool ends = c == '\n' || (c == '\r' && (i == static_cast<int>(S.size()) || S[i] != '\n'));
    if (ends) {
      ++Line;
      line_start = i + 1;
    }
  }
  Column = Pos - line_start + 1;
}

namespace {

// Zero is written as the grave accent, not the blank; any other value maps to value + 32.
char UUChar(int sixbits) { return sixbits == 0 ? '`' : static_cast<char>(sixbits + 32); }
// Masking with 63 makes both the blank and the grave accent read as 0.
int UUValue(char c) { return (static_cast<unsigned char>(c) - 32) & 63; }
bool IsUUChar(char c) { return c >= ' ' && c <= '`'; }

}  // namespace

// Example: 45 bytes give length character 77 and 15 groups of four characters. A 4-byte tail gives
// two groups, the second padded with zero bytes.
std::string UUEncodeStr(const std::string& S) {
  std::string r;
  for (size_t line = 0; line < S.size(); line += 45) {
    size_t n = std::min<size_t>(45, S.size() - line);
    r += UUChar(static_cast<int>(n));
    for (size_t i = 0; i < n; i += 3) {
      unsigned b0 = static_cast<unsigned char>(S[line + i]);
      unsigned b1 = i + 1 < n ? static_cast<unsigned char>(S[line + i + 1]) : 0;
      unsigned b2 = i + 2 < n ? static_cast<unsigned char>(S[line + i + 2]) : 0;
      unsigned group = (b0 << 16) | (b1 << 8) | b2;
      for (int shift = 18; shift >= 0; shift -= 6) r += UUChar(static_cast<int>((group >> shift) & 63));
    }
    r += '\n';
  }
  return r;
}

std::string UUDecodeStr(const std::string& S) {
  std::string r;
  size_t from = 0;
  while (from < S.size()) {
    size_t eol = S.find('\n', from);
    if (eol == std::string::npos) eol = S.size();
    std::string line = S.substr(from, eol - from);
    from = eol + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.starts_with("begin ") || line == "end") continue;
    // A line that does not start with a UU character stops decoding and returns what was decoded
    // so far; so do a zero length and a line that is too short.
    if (!IsUUChar(line[0])) break;
    size_t n = static_cast<size_t>(UUValue(line[0]));
    if (n == 0) break;  // the closing empty line
    // n = 4 gives 2 groups, so the line needs 9 characters; it yields 4 bytes, since the 3*g+k < n
    // test drops the padding.
    size_t groups = (n + 2) / 3;
    if (line.size() < 1 + 4 * groups) break;
    for (size_t g = 0; g < groups; ++g) {
      unsigned group = 0;
      for (size_t k = 0; k < 4; ++k) {
        char c = line[1 + 4 * g + k];
        // An invalid character inside a group ends decoding, and the partly read group is
        // discarded.
        if (!IsUUChar(c)) return r;
        group = (group << 6) | static_cast<unsigned>(UUValue(c));
      }
      for (int k = 0; k < 3 && 3 * g + k < n; ++k) r += static_cast<char>((group >> (16 - 8 * k)) & 255);
    }
  }
  return r;
}

}  // namespace QEL_stringl
