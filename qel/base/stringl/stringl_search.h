// Searching, counting and testing strings.
//
// Positions are 1-based and 0 means "not found". An empty search text is
// never found and counts 0. Occurrences are taken left to right without
// overlap: after a hit the search resumes behind it. Case-insensitive
// searches compare ASCII-lower-cased copies.
#pragma once

#include <string>
#include <vector>

namespace QEL_stringl {

// Position of Sub in S at or after From (From < 1 counts as 1); 0 if none.
int Pos(const std::string& Sub, const std::string& S, int From = 1);
// The Count characters from position Index (Index < 1 counts as 1); the part
// beyond the end of S is dropped and a Count <= 0 gives "".
std::string Copy(const std::string& S, int Index, int Count);

// Position of the Count-th occurrence of Sub in S at or after StartPos; 0 when
// there are fewer or Count <= 0.
int NumberedPos(const std::string& Sub, const std::string& S, int StartPos, bool IgnoreCase, int Count);
// Position of the last occurrence of Sub in S (occurrences without overlap).
int PosLast(const std::string& Sub, const std::string& S);
int CountStringInString(const std::string& Sub, const std::string& S, bool MatchCase);
int CountCharInString(char Ch, const std::string& S, bool MatchCase);
// 1-based index of the first entry equal to S (case-sensitive), 0 if none.
int StringIx(const std::string& S, const std::vector<std::string>& List);

// CharSet may use the shorthands "//dig" (0-9), "//lc" (a-z), "//uc" (A-Z),
// "//31dwn" (codes 0..31) and "//128up" (codes 128..255).
bool StringContains(const std::string& S, const std::string& CharSet);
bool StringContainsOtherThan(const std::string& S, const std::string& CharSet);
// S is not empty and every character equals Ch.
bool TestAllChar(const std::string& S, char Ch);
// Position of the first non-blank character; 0 when there is none.
int FindFirstNonBlank(const std::string& S);
// The longest run of upper-case letters has at least 2 letters and is longer
// than the number of lower-case letters and digits in S ("NATO", "pH" not).
bool IsAbbreviation(const std::string& S);

bool IsDigit(char Ch);        // 0-9
bool IsLetter(char Ch);       // a-z A-Z
bool IsDigitLetter(char Ch);  // both
bool IsHexChar(char Ch);      // 0-9 a-f A-F
bool IsUmlaut(char Ch);       // the Latin-1 letters ä ö ü Ä Ö Ü ß

}  // namespace QEL_stringl
