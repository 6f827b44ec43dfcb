// Pattern search in byte strings with a small regular-expression language.
//
// TGrep compiles a pattern into at most 64 tokens when it is assigned and
// then finds the leftmost position of a subject at which the token sequence
// matches, by backtracking. The language:
//
//   c        the character itself;  \c  c literally (also in sets and groups)
//   \#hh     the character of hexadecimal code hh, replaced before anything
//            else (so \#2A is an operator "*"); \\#hh is left as written
//   .        any one character (it needs one: "abc." does not match "abc")
//   ^        the beginning of the subject, only first in the pattern
//   $        the end of the subject, only last in the pattern
//   [...]    one character of the set; [^...] one not in it; a-b a range in
//            either order; a "-" just before the "]" is itself a member;
//            "^" inside must be quoted
//   (...)    a group, taken literally as one string (no operators inside);
//            useful as the operand of a quantifier
//   * + ?    zero or more, one or more, zero or one of the preceding item,
//            which is the last character of a literal run ("abc*" is "ab"
//            then "c" repeated), ".", a set or a group
//
// Repetitions inside the pattern are lazy (fewest first), one at its end is
// greedy; either way the match found starts at the leftmost possible
// position. With IgnoreCase the pattern and the subject are lower-cased
// (Latin-1 letters included) before use.
//
// Cost: a literal first token is found with a substring search; the matcher
// remembers the (position, token) pairs that failed once it has worked longer
// than a small multiple of the subject length, so no pattern takes more than
// O(L^2 * tokens) steps on a subject of L bytes, and usually O(L).
//
// Compile errors are codes (0 none); assigning RegExp raises them as
// EQELStringlError when StopOnError is set. After a failed compile no token is
// left and nothing matches; matching itself never raises and never reads
// outside the pattern or the subject.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <qel/platform/classes/classes.h>

namespace QEL_stringl {

enum TGrepTokenAct : uint8_t { taNormal, taAnyByte, taEol, taBol, taSet, taMult0, taMult1, taOpti };

// One compiled token.
struct TGrepToken {
  TGrepTokenAct Act = taNormal;
  // taNormal: the length of its string; taSet: -1; taMult0, taMult1, taOpti:
  // what is repeated, -1 a set, 0 any character, n > 0 a string of n.
  int32_t Len = 0;
  // A string in Data[1..Len] (at most 255 characters), or for a set one entry
  // per character code: '*' for a member, a blank otherwise.
  std::array<char, 256> Data{};
  // Where the token matched in the last successful search.
  int32_t MatchPos = 0;
};

inline constexpr int kGrepMaxTokens = 64;

// Compile error codes; 1..9 are the grammar's, the rest the limits.
enum TGrepError : int32_t {
  geNone = 0,
  geBadStart = 1,          // "reg.exp. must not start with $, *, ?, or +"
  geCircumflex = 2,        // "circumflex not allowed here"
  geAfterEnd = 3,          // "no character allowed after end of line"
  geEmptySet = 4,          // "empty set"
  geCircumflexInSet = 5,   // "circumflex has to be quoted in set"
  geSetBrackets = 6,       // "mismatch of set brackets"
  geMinus = 7,             // "minus not allowed here"
  geGroupBrackets = 8,     // "mismatch of group brackets"
  geQuantifier = 9,        // "*, ?, + have to be applied to groups or sets only"
  geTooManyTokens = 10,    // more than 64 tokens
  geStringTooLong = 11,    // a literal run or group of more than 255 characters
  geEmptyGroup = 12,       // "()"
};

// The text of a compile error code ("no errors" for 0).
std::string GrepErrorText(int32_t Code);

class TGrep : public QEL_platform::TComponent {
 public:
  explicit TGrep(QEL_platform::TComponent* AOwner = nullptr);

  const std::string& RegExp() const { return reg_exp_; }
  // Stores and compiles Pattern; with StopOnError a compile error raises
  // "Component \"<name>\": error in regular expression - <text>".
  void SetRegExp(const std::string& Pattern);
  bool IgnoreCase() const { return ignore_case_; }
  // Stores the flag and compiles RegExp again (never raises).
  void SetIgnoreCase(bool Value);
  int32_t SearchStartPos() const { return search_start_pos_; }
  void SetSearchStartPos(int32_t Value) { search_start_pos_ = Value; }
  bool StopOnError() const { return stop_on_error_; }
  void SetStopOnError(bool Value) { stop_on_error_ = Value; }

  int32_t NumTokens() const { return num_tokens_; }
  // The position of the last character of the last match.
  int32_t MatchEnd() const { return match_end_; }
  // The code of the last compilation.
  int32_t ErrorCode() const { return error_; }

  // Compiles Pattern (RegExp is not changed) and returns the error code.
  int32_t CompileRegExp(const std::string& Pattern);
  // Searches Subject from SearchStartPos on; FoundPos is the first position
  // of the leftmost match (unchanged when there is none).
  bool MatchString(const std::string& Subject, int32_t& FoundPos);
  // A copy of token i, i clamped to 1..NumTokens (a default token when there
  // are none).
  TGrepToken GetRegExpToken(int32_t i) const;
  // Writes a listing of the tokens and the compile status to a new text
  // file; the platform's input/output errors propagate.
  void PrintRegExp(const std::string& FileName) const;

 private:
  bool Match(int32_t p, int k);
  bool MatchToken(int32_t p, int k);
  int32_t Repetition(const TGrepToken& t, int32_t q) const;

  std::string reg_exp_;
  bool ignore_case_ = false;
  int32_t search_start_pos_ = 1;
  bool stop_on_error_ = true;
  int32_t num_tokens_ = 0;
  int32_t match_end_ = 0;
  int32_t error_ = 0;
  std::array<TGrepToken, kGrepMaxTokens + 1> tokens_{};  // 1-based

  // State of one MatchString call.
  const char* subject_ = nullptr;
  int32_t length_ = 0;
  uint64_t calls_ = 0, budget_ = 0;
  std::vector<uint64_t> failed_;  // (position, token) pairs known to fail
};

}  // namespace QEL_stringl
