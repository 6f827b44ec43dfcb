/*
 * Builds trimmed, padded and filtered copies of strings with standard-library search and
 * algorithms; no function keeps state. Case-insensitive replacement finds positions in lower-cased
 * copies made by the case module and copies text from the original.
 */
#include <qel/base/stringl/stringl_trim.h>

#include <algorithm>

#include <qel/base/stringl/stringl_case.h>

namespace QEL_stringl {

std::string StripLTBlanks(const std::string& S) {
  size_t first = S.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  size_t last = S.find_last_not_of(' ');
  return S.substr(first, last - first + 1);
}

std::string StripLeadingBlanks(const std::string& S) {
  if (S.empty()) return S;
  size_t first = S.find_first_not_of(' ');
  // For an all-blank S, find_first_not_of gives npos and min clamps it to the last index, so "   "
  // yields " ".
  return S.substr(std::min(first, S.size() - 1));
}

std::string StripTrailingBlanks(const std::string& S) { return StripTrailingChars(' ', S); }

std::string StripLeadingChars(char Ch, const std::string& S) {
  size_t first = S.find_first_not_of(Ch);
  return first == std::string::npos ? std::string() : S.substr(first);
}

std::string StripTrailingChars(char Ch, const std::string& S) {
  if (S.empty()) return S;
  size_t last = S.find_last_not_of(Ch);
  // When every character is Ch, last is npos and the length 1 keeps the first character: "000"
  // gives "0".
  return S.substr(0, last == std::string::npos ? 1 : last + 1);
}

std::string RemoveControlChars(const std::string& S) {
  std::string r;
  r.reserve(S.size());
  // Comparing as unsigned keeps bytes 128..255, which as signed char would be negative and
  // dropped.
  for (char c : S)
    if (static_cast<unsigned char>(c) >= 32) r += c;
  return r;
}

std::string RemoveCharInString(const std::string& S, char Ch) {
  std::string r = S;
  r.erase(std::remove(r.begin(), r.end(), Ch), r.end());
  return r;
}

std::string ReplaceCharInString(std::string S, char OldCh, char NewCh) {
  std::replace(S.begin(), S.end(), OldCh, NewCh);
  return S;
}

std::string ReplaceStringInString(const std::string& S, const std::string& Old, const std::string& New,
                                  bool IgnoreCase) {
  if (Old.empty()) return S;
  // Positions found in the lowered hay index S directly, so this relies on LowerCase keeping the
  // length unchanged.
  const std::string hay = IgnoreCase ? LowerCase(S) : S;
  const std::string needle = IgnoreCase ? LowerCase(Old) : Old;
  std::string r;
  r.reserve(S.size());
  size_t from = 0;
  // The search resumes behind the match in hay and New goes only into r, so inserted text is never
  // rescanned: "aaa" with "a" replaced by "aa" gives "aaaaaa".
  for (size_t at; (at = hay.find(needle, from)) != std::string::npos; from = at + needle.size()) {
    r.append(S, from, at - from);
    r += New;
  }
  r.append(S, from, std::string::npos);
  return r;
}

std::string MultiChar(char Ch, int N) { return std::string(static_cast<size_t>(std::clamp(N, 1, 255)), Ch); }

std::string LeftString(const std::string& S, uint8_t W) {
  // W is a byte, so widths are at most 255, and once this check fails the padding W - S.size() is
  // positive.
  if (S.size() >= W) return S.substr(0, W);
  return S + std::string(W - S.size(), ' ');
}

std::string RightString(const std::string& S, uint8_t W) {
  if (S.size() >= W) return S.substr(0, W);
  return std::string(W - S.size(), ' ') + S;
}

std::string CenterString(const std::string& S, uint8_t W) {
  if (S.size() >= W) return S.substr(0, W);
  // Integer division puts the smaller half on the left: W = 5 with "ab" gives 1 blank left and 2
  // right.
  size_t left = (W - S.size()) / 2;
  return std::string(left, ' ') + S + std::string(W - S.size() - left, ' ');
}

std::string AbbrevString(const std::string& S, int N) {
  if (N < 0) N = 0;
  if (S.size() <= static_cast<size_t>(N)) return S;
  // With N at least 2 the dots take 2 of the N characters: N = 4 on "abcdef" keeps "ab" plus "..".
  if (N < 2) return std::string(static_cast<size_t>(N), '.');
  return S.substr(0, static_cast<size_t>(N - 2)) + "..";
}

std::string EnsureTrailingChar(char Ch, const std::string& S) {
  if (S.empty() || S.back() == Ch) return S;
  return S + Ch;
}

std::string EnsureTrailingBkSlash(const std::string& S) { return EnsureTrailingChar('\\', S); }

std::string EnsureLeadingChar(char Ch, const std::string& S) {
  if (S.empty() || S.front() == Ch) return S;
  return Ch + S;
}

std::string ReverseString(std::string S) {
  std::reverse(S.begin(), S.end());
  return S;
}

std::string ReduceStringToAZ09(std::string S) {
  for (char& c : S)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) c = '_';
  return S;
}

std::string ReduceStringToFN83CompliantChars(std::string S) {
  for (char& c : S) {
    // The byte is read as unsigned, so codes 128..255 fall outside every range and become "_".
    int code = static_cast<unsigned char>(c);
    bool allowed = code == 33 || (code >= 35 && code <= 41) || code == 45 || code == 46 ||
                   (code >= 48 && code <= 57) || (code >= 64 && code <= 90) || (code >= 94 && code <= 123) ||
                   code == 125 || code == 126;
    if (!allowed) c = '_';
  }
  return S;
}

}  // namespace QEL_stringl
