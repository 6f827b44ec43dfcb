// Case mapping, character conversion and escape processing.
//
// Two case mappings live here. LowerCase/UpperCase change only the ASCII
// letters, which is what file keywords, tag names and attribute names need.
// The Ansi... functions, ChangeCase, EqualAnsiStrings and CapitalizeString use
// a fixed Windows-1252 case table instead (Latin-1 letters plus the pairs
// Š/š, Œ/œ, Ž/ž, Ÿ/ÿ), so their result never depends on the process locale.
// ß and µ have no single-byte upper case and stay as they are.
//
// WinAnsiString/OEMString convert between the DOS Western European code page
// (850) and Windows-1252. Every character the two pages share maps to itself;
// the 31 characters of each page that the other lacks (box drawing on one
// side, typographic marks on the other) are paired off in code order, so the
// two conversions are exact inverses and no byte is ever lost.
#pragma once

#include <string>

namespace QEL_stringl {

// The libraries' strings are Latin-1 (one byte per character); terminals,
// source files and most data today are UTF-8. Latin1ToUtf8 is exact.
// Utf8ToLatin1 turns every character U+0000..U+00FF into its byte and
// anything else (characters beyond Latin-1 and malformed sequences, one
// replacement per bad byte) into Replacement.
std::string Latin1ToUtf8(const std::string& S);
std::string Utf8ToLatin1(const std::string& S, char Replacement = '?');

char LowerCaseChar(char Ch);  // ASCII only
char UpperCaseChar(char Ch);  // ASCII only
std::string LowerCase(std::string S);
std::string UpperCase(std::string S);

char AnsiLowerCaseChar(char Ch);
char AnsiUpperCaseChar(char Ch);
std::string AnsiLowerCase(std::string S);
std::string AnsiUpperCase(std::string S);
bool IsAnsiLower(char Ch);  // a letter of the table that has a lower-case form...
bool IsAnsiUpper(char Ch);  // ...or an upper-case one (ß and ÿ count as lower)

// Each character swapped between upper and lower case.
std::string ChangeCase(std::string S);
// Case-insensitive equality under the Windows-1252 table.
bool EqualAnsiStrings(const std::string& A, const std::string& B);
// The first letter of every word upper-cased: a word starts after any
// character below 128 that is neither a letter nor a digit. Characters from
// 128 up count as letters; only a..z actually change.
std::string CapitalizeString(std::string S);

// German special letters spelled out: ä ö ü ß µ become ae oe ue ss u; Ä Ö Ü
// become Ae Oe Ue before a lower-case letter and AE OE UE otherwise.
std::string ExpandDiphthongs(const std::string& S);

// Escape sequences resolved: backslash, "#" and one or two hexadecimal digits
// give the character of that code ("\#41" is "A", "\#4x" is char 4 then "x");
// two backslashes give one. A backslash followed by "#" but no hexadecimal
// digit, and any other backslash, stay as written.
std::string ProcessHexChars(const std::string& S);
// The value 0..15 of a hexadecimal digit (either case), -1 for other bytes.
int HexDigitValue(char Ch);

// OEM (code page 850) to Windows-1252 and back; both take at most the first
// 255 characters, as the short strings they are meant for.
std::string WinAnsiString(const std::string& S);
std::string OEMString(const std::string& S);

}  // namespace QEL_stringl
