/*
 * Implements 1-based substring search, counting and character tests over std::string. Pos is the
 * primitive: NumberedPos, PosLast and CountStringInString loop over it, restarting each search at
 * the hit plus the needle length, and lower-case both texts first when matching ignores case.
 * StringContains and StringContainsOtherThan expand a character set's shorthands and turn it into
 * a 256-entry flag table indexed by unsigned byte.
 */
#include <qel/base/stringl/stringl_search.h>

#include <algorithm>
#include <array>

#include <qel/base/stringl/stringl_case.h>
#include <qel/base/stringl/stringl_trim.h>

namespace QEL_stringl {

namespace {

using CharSetBits = std::array<bool, 256>;

// Expands the shorthands until none is left. The expansions contain no "/",
// so each round removes one shorthand for good and the loop ends.
CharSetBits ExpandCharSet(std::string set) {
  // Built once, on the first call; the lambdas produce the control and high-byte ranges, and the
  // control range includes a NUL byte.
  static const std::pair<const char*, std::string> kShorthands[] = {
      {"//dig", "0123456789"},
      {"//lc", "abcdefghijklmnopqrstuvwxyz"},
      {"//uc", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {"//31dwn",
       [] {
         std::string s;
         for (int c = 0; c < 32; ++c) s += static_cast<char>(c);
         return s;
       }()},
      {"//128up",
       [] {
         std::string s;
         for (int c = 128; c < 256; ++c) s += static_cast<char>(c);
         return s;
       }()},
  };
  // Replacement is case-sensitive, and in "///dig" the match starts at the second slash, so the
  // first slash stays in the set as a plain character.
  for (bool changed = true; changed;) {
    changed = false;
    for (const auto& [code, chars] : kShorthands) {
      std::string expanded = ReplaceStringInString(set, code, chars, false);
      if (expanded != set) {
        set = std::move(expanded);
        changed = true;
      }
    }
  }
  CharSetBits bits{};
  for (char c : set) bits[static_cast<unsigned char>(c)] = true;
  return bits;
}

}  // namespace

int Pos(const std::string& Sub, const std::string& S, int From) {
  if (Sub.empty()) return 0;
  // From becomes a 0-based offset; a start past the end returns 0 before find is called, as in
  // Pos("c", "abc", 99).
  size_t from = From < 1 ? 0 : static_cast<size_t>(From - 1);
  if (from >= S.size()) return 0;
  size_t at = S.find(Sub, from);
  return at == std::string::npos ? 0 : static_cast<int>(at + 1);
}

std::string Copy(const std::string& S, int Index, int Count) {
  if (Count <= 0) return "";
  // Only the start is clamped; Count is not shortened for Index < 1, and substr cuts it at the end
  // of S, so Copy("abc", 0, 2) gives "ab".
  size_t first = Index < 1 ? 0 : static_cast<size_t>(Index) - 1;
  if (first >= S.size()) return "";
  return S.substr(first, static_cast<size_t>(Count));
}

int NumberedPos(const std::string& Sub, const std::string& S, int StartPos, bool IgnoreCase, int Count) {
  if (Count <= 0 || Sub.empty()) return 0;
  const std::string needle = IgnoreCase ? LowerCase(Sub) : Sub;
  const std::string hay = IgnoreCase ? LowerCase(S) : S;
  // Each hit moves the next search past it, so "aa" in "aaaa" is found at 1 and then, searching
  // from 3, at 3.
  int at = StartPos < 1 ? 1 : StartPos;
  for (int found = 0;;) {
    at = Pos(needle, hay, at);
    if (at == 0) return 0;
    if (++found == Count) return at;
    at += static_cast<int>(needle.size());
  }
}

int PosLast(const std::string& Sub, const std::string& S) {
  int last = 0;
  // An empty Sub makes the first Pos return 0, so the loop body never runs and the result is 0.
  for (int at = Pos(Sub, S); at != 0; at = Pos(Sub, S, at + static_cast<int>(Sub.size()))) last = at;
  return last;
}

int CountStringInString(const std::string& Sub, const std::string& S, bool MatchCase) {
  const std::string needle = MatchCase ? Sub : LowerCase(Sub);
  const std::string hay = MatchCase ? S : LowerCase(S);
  int n = 0;
  for (int at = Pos(needle, hay); at != 0; at = Pos(needle, hay, at + static_cast<int>(needle.size()))) ++n;
  return n;
}

int CountCharInString(char Ch, const std::string& S, bool MatchCase) {
  // Ignoring case here compares upper-cased characters, whereas the string searches compare
  // lower-cased copies.
  if (MatchCase) return static_cast<int>(std::count(S.begin(), S.end(), Ch));
  char up = UpperCaseChar(Ch);
  return static_cast<int>(std::count_if(S.begin(), S.end(), [up](char c) { return UpperCaseChar(c) == up; }));
}

int StringIx(const std::string& S, const std::vector<std::string>& List) {
  auto it = std::find(List.begin(), List.end(), S);
  return it == List.end() ? 0 : static_cast<int>(it - List.begin()) + 1;
}

bool StringContains(const std::string& S, const std::string& CharSet) {
  CharSetBits bits = ExpandCharSet(CharSet);
  return std::any_of(S.begin(), S.end(), [&bits](char c) { return bits[static_cast<unsigned char>(c)]; });
}

bool StringContainsOtherThan(const std::string& S, const std::string& CharSet) {
  CharSetBits bits = ExpandCharSet(CharSet);
  return std::any_of(S.begin(), S.end(), [&bits](char c) { return !bits[static_cast<unsigned char>(c)]; });
}

bool TestAllChar(const std::string& S, char Ch) {
  return !S.empty() && std::all_of(S.begin(), S.end(), [Ch](char c) { return c == Ch; });
}

int FindFirstNonBlank(const std::string& S) {
  size_t at = S.find_first_not_of(' ');
  return at == std::string::npos ? 0 : static_cast<int>(at + 1);
}

bool IsAbbreviation(const std::string& S) {
  // run is the current stretch of capitals; any other character ends it, but only lower-case
  // letters and digits count in others. "CERN lab" gives longest 4 against 3 others and passes,
  // "the USA" gives 3 against 3 and fails.
  int longest = 0, run = 0, others = 0;
  for (char c : S) {
    if (c >= 'A' && c <= 'Z') {
      longest = std::max(longest, ++run);
      continue;
    }
    run = 0;
    if ((c >= 'a' && c <= 'z') || IsDigit(c)) ++others;
  }
  return longest >= 2 && longest > others;
}

bool IsDigit(char Ch) { return Ch >= '0' && Ch <= '9'; }
bool IsLetter(char Ch) { return (Ch >= 'a' && Ch <= 'z') || (Ch >= 'A' && Ch <= 'Z'); }
bool IsDigitLetter(char Ch) { return IsDigit(Ch) || IsLetter(Ch); }
bool IsHexChar(char Ch) { return IsDigit(Ch) || (Ch >= 'a' && Ch <= 'f') || (Ch >= 'A' && Ch <= 'F'); }

bool IsUmlaut(char Ch) {
  switch (static_cast<unsigned char>(Ch)) {
    case 228: case 246: case 252: case 196: case 214: case 220: case 223: return true;
    default: return false;
  }
}

}  // namespace QEL_stringl
