// Trimming, padding and building strings.
//
// "Blank" is the space character only. Widths of the padding functions are
// bytes (0..255) as in the short strings they were made for; the results are
// never longer than asked except where noted.
#pragma once

#include <cstdint>
#include <string>

namespace QEL_stringl {

// Leading and trailing blanks removed; all blanks give "".
std::string StripLTBlanks(const std::string& S);
// Leading blanks removed, but the last character always stays ("   " -> " ").
std::string StripLeadingBlanks(const std::string& S);
// Trailing blanks removed, but the first character always stays ("   " -> " ").
std::string StripTrailingBlanks(const std::string& S);
// All leading Ch removed.
std::string StripLeadingChars(char Ch, const std::string& S);
// Trailing Ch removed, but the first character always stays.
std::string StripTrailingChars(char Ch, const std::string& S);

// Every character below 32 removed.
std::string RemoveControlChars(const std::string& S);
std::string RemoveCharInString(const std::string& S, char Ch);
std::string ReplaceCharInString(std::string S, char OldCh, char NewCh);
// Every Old replaced by New, left to right, never rescanning inserted text.
// An empty Old replaces nothing. IgnoreCase compares ASCII-lower-cased copies.
std::string ReplaceStringInString(const std::string& S, const std::string& Old, const std::string& New,
                                  bool IgnoreCase);

// Ch repeated N times, N clamped to 1..255.
std::string MultiChar(char Ch, int N);
// S padded with blanks to W characters (on the right, on the left, or evenly
// with the odd blank on the right), or its first W characters when longer.
std::string LeftString(const std::string& S, uint8_t W);
std::string RightString(const std::string& S, uint8_t W);
std::string CenterString(const std::string& S, uint8_t W);
// S itself when at most N long, else its first N - 2 characters and "..";
// never longer than N (N < 2 gives the first N characters of "..").
std::string AbbrevString(const std::string& S, int N);

// Ch appended (put in front) unless S already ends (starts) with it; the
// empty string stays empty.
std::string EnsureTrailingChar(char Ch, const std::string& S);
std::string EnsureTrailingBkSlash(const std::string& S);
std::string EnsureLeadingChar(char Ch, const std::string& S);

std::string ReverseString(std::string S);
// Every character other than 0-9, A-Z, a-z replaced by "_".
std::string ReduceStringToAZ09(std::string S);
// Every character not allowed in a short (8.3) file name replaced by "_".
std::string ReduceStringToFN83CompliantChars(std::string S);

}  // namespace QEL_stringl
