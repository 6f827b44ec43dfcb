// Words, fields, tokens, quoted names and lines of a string.
//
// Words are runs of characters between word separators (WordSeps: NUL, LF,
// CR, blank, the double quote and # % ' ( ) * + , - . / : ; < = > [ \ ] { }).
// TAB, "!" and "?" are not separators.
#pragma once

#include <string>
#include <vector>

namespace QEL_stringl {

bool IsWordSep(char Ch);

// Number of words of at least two characters in S.
int CountWords(const std::string& S);
// The same for text that arrives in pieces: RunLength carries the length of
// the unfinished word from one piece to the next (start with 0). A word is
// counted when its closing separator arrives; the unfinished word at the end
// of a piece is left for the next call. After the last piece, add 1 when
// RunLength >= 2.
int CountWords(const std::string& Piece, int& RunLength);

// The word that contains position Pos; a separator at Pos gives that single
// character. Out-of-range Pos gives "" with First = Last = 0.
std::string ExtractWordFromString(const std::string& S, int Pos);
std::string ExtractWordFromString(const std::string& S, int Pos, int& First, int& Last);

// The Index-th field (counting from 0) of S split at Delim; "" when there is
// no such field.
std::string ExtractSubString(const std::string& S, int Index, const std::string& Delim);

using TOpenStringArray = std::vector<std::string>;
// S split at Delim into at most 100 tokens (the last one holds everything
// after the 99th delimiter); tokens are cut to 255 characters. Returns the
// number of tokens, at least 1.
int Tokenize(const std::string& S, const std::string& Delim, TOpenStringArray& Tokens);

// Whether control character Ch ends a line in LineEndMode, Prev being the
// byte read before it on the same line (-1 at its start).
bool EndsLine(unsigned char Ch, int Prev, int LineEndMode);

// One line of S from Pos (advanced past it). Control characters (TAB too)
// are dropped; the line ends at the control character that LineEndMode names
// (0 LF, 1 CR, 2 CR or LF, 3 CR after LF, 4 LF after CR, other: never).
// EndOfString becomes true when Pos runs past the end of S.
std::string ReadLnString(const std::string& S, int& Pos, bool& EndOfString, int LineEndMode);

// Reading a name that may be quoted, one character at a time. Start with
// State vsStart and Name empty and feed characters until State is vsEnd:
// leading blanks and control characters are skipped; a name that starts with
// QuoteCh runs to the next QuoteCh, any other name runs to the next blank or
// control character. A quoted name ends on its closing quote, a bare name on
// the blank or control character after it.
enum TQuotedStrState { vsStart, vs1stQuote, vsQuote, vsNormal, vsEnd };
void ParseQuotedName(char Ch, char QuoteCh, std::string& Name, TQuotedStrState& State);

// The Index-th (from 1) text enclosed between Ch1 and Ch2 in S, such as
// ExtractParam("f(a)(b)", 2, '(', ')', "") = "b"; Default when there is no
// such parameter or its closing Ch2 is missing.
std::string ExtractParam(const std::string& S, int Index, char Ch1, char Ch2, const std::string& Default);

// Line and column (both from 1) of position Pos of S; a line ends after LF,
// or after a CR that no LF follows. Pos may be length + 1 (the end); outside
// 1..length+1 both are 0.
void TextLineCoords(const std::string& S, int Pos, int& Line, int& Column);

// The standard UU encoding: lines of at most 45 input bytes, each a length
// character, the encoded groups and a LF, zero written as the grave accent.
// The decoder takes both zero spellings, ignores CR, "begin"/"end" lines and
// anything past the declared length of a line, and stops at a malformed line.
std::string UUEncodeStr(const std::string& S);
std::string UUDecodeStr(const std::string& S);

}  // namespace QEL_stringl
