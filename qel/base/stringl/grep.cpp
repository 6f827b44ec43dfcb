/*
 * Compiles the pattern language into a 1-based array of tokens and matches the tokens by
 * backtracking. SetRegExp and SetIgnoreCase both recompile: hex codes are replaced first, the text
 * is lower-cased under IgnoreCase, and TCompiler's state machine fills tokens_ and num_tokens_,
 * with the count reset to zero on any error. MatchString sets up the per-call state (subject_,
 * length_, the call counter and the failure bitmap) and tries start positions from left to right.
 * For each start, Match and MatchToken recurse token by token, recording MatchPos in each token
 * and match_end_ at the last one.
 */
#include <qel/base/stringl/grep.h>

#include <cstring>

#include <qel/base/qelbase/errors.h>
#include <qel/base/stringl/stringl_case.h>
#include <qel/platform/textfile/textfile.h>

namespace QEL_stringl {

// The texts follow the codes of TGrepError; 0 gives "no errors".
std::string GrepErrorText(int32_t Code) {
  switch (Code) {
    case geNone: return "no errors";
    case geBadStart: return "reg.exp. must not start with $, *, ?, or +";
    case geCircumflex: return "circumflex not allowed here";
    case geAfterEnd: return "no character allowed after end of line";
    case geEmptySet: return "empty set";
    case geCircumflexInSet: return "circumflex has to be quoted in set";
    case geSetBrackets: return "mismatch of set brackets";
    case geMinus: return "minus not allowed here";
    case geGroupBrackets: return "mismatch of group brackets";
    case geQuantifier: return "*, ?, + have to be applied to groups or sets only";
    case geTooManyTokens: return "reg.exp. needs more than 64 tokens";
    case geStringTooLong: return "string of more than 255 characters in reg.exp.";
    case geEmptyGroup: return "empty group";
    default: return "unknown error";
  }
}

namespace {

// Every \#h or \#hh not preceded by another backslash becomes its character;
// "\\" is kept as it stands and the scan goes on after it.
std::string ReplaceHexCodes(const std::string& p) {
  std::string out;
  out.reserve(p.size());
  for (size_t i = 0; i < p.size(); ++i) {
    // A lone backslash at the very end is copied unchanged.
    if (p[i] != '\\' || i + 1 >= p.size()) {
      out += p[i];
      continue;
    }
    // The pair is kept as two characters, so the compiler later reads an escaped backslash and a
    // "#hh" after it stays literal.
    if (p[i + 1] == '\\') {
      out += "\\\\";
      ++i;
      continue;
    }
    // A code needs "#" and at least one hex digit; otherwise the backslash is copied and the next
    // character is handled on its own.
    int h1 = i + 2 < p.size() && p[i + 1] == '#' ? HexDigitValue(p[i + 2]) : -1;
    if (h1 < 0) {
      out += p[i];
      continue;
    }
    int h2 = i + 3 < p.size() ? HexDigitValue(p[i + 3]) : -1;
    // With two digits, "\#41" becomes the one character of code 0x41. With one digit, as in
    // "\#4G", the result is char(4), i advances by 2, and "G" is read next.
    out += h2 < 0 ? char(h1) : char(h1 * 16 + h2);
    i += h2 < 0 ? 2 : 3;
  }
  return out;
}

// The state records what the previous item was and so decides what the next character may be.
enum TState { stStart, stAfterItem, stSetStart, stInSet, stAfterSet, stInGroup, stAfterGroup, stAfterEnd };

// The compiler proper: fills Tokens[1..NumTokens] and returns the error code.
class TCompiler {
 public:
  // The compiler writes straight into the TGrep's token array and count.
  TCompiler(std::array<TGrepToken, kGrepMaxTokens + 1>& Tokens, int32_t& NumTokens)
      : tok_(Tokens), n_(NumTokens) {}

  int32_t Run(const std::string& p) {
    n_ = 0;
    TState st = stStart;
    bool negated = false;
    // Holds the start of a possible range such as "a-z".
    unsigned char last_member = 0;
    for (size_t i = 0; i < p.size(); ++i) {
      char c = p[i];
      bool escaped = false;
      // A backslash at the very end of the pattern stays an ordinary character.
      if (c == '\\' && i + 1 < p.size()) {
        c = p[++i];
        escaped = true;
      }
      int32_t e = 0;
      switch (st) {
        case stStart:
          // An escaped character at the start is a literal, even "$" or "*".
          if (escaped) {
            e = NewLiteral(c, st);
          } else if (c == '$' || c == '*' || c == '+' || c == '?') {
            e = geBadStart;
          } else if (c == '^') {
            e = New(taBol);
            st = stAfterItem;
          } else {
            e = Item(c, st, negated);
          }
          break;
        case stAfterItem:
          e = escaped ? Literal(c, st) : AfterItem(c, st, negated);
          break;
        case stAfterSet:
          if (escaped) {
            e = Literal(c, st);
          } else if (c == '*' || c == '+' || c == '?') {
            e = Quantify(c);
            st = stAfterItem;
          } else if (c == '-') {
            e = geMinus;
          } else {
            e = AfterItem(c, st, negated);
          }
          break;
        case stAfterGroup:
          if (escaped) {
            e = NewLiteral(c, st);
          } else if (c == '*' || c == '+' || c == '?') {
            e = Quantify(c, true);
            st = stAfterItem;
          } else if (c == '(') {
            // Consecutive groups become one string: "(ab)(cd)+" compiles to the single token
            // "abcd" repeated.
            st = stInGroup;  // the next group's characters join this one's
          } else if (c == '$' || c == '[' || c == '.' || c == ')' || c == ']' || c == '^') {
            e = AfterItem(c, st, negated);
          } else {
            // A plain character after a group starts a new literal token, so in "(ab)c*" the
            // quantifier applies to "c" only.
            e = NewLiteral(c, st);
          }
          break;
        case stSetStart:
          if (escaped) {
            last_member = Member(c);
            st = stInSet;
          } else if (c == '-') {
            e = geMinus;
          } else if (c == ']') {
            // "[]" is an error; a "]" that should be a member must be escaped.
            e = geEmptySet;
          } else if (c == '^') {
            // Only a "^" right after "[" negates the set; "[^^" is an error.
            if (negated) e = geCircumflexInSet;
            negated = true;
          } else {
            last_member = Member(c);
            st = stInSet;
          }
          break;
        case stInSet:
          if (escaped) {
            last_member = Member(c);
          } else if (c == '-') {
            // A "-" just before "]", or at the end of the pattern, is a member itself.
            if (i + 1 >= p.size() || p[i + 1] == ']') {
              last_member = Member('-');  // "[a-]", "[a-" at the end: the minus itself
              break;
            }
            // The end of a range may be escaped, as in "a-\]".
            char to = p[++i];
            if (to == '\\' && i + 1 < p.size()) to = p[++i];
            unsigned lo = last_member, hi = static_cast<unsigned char>(to);
            // "[z-a]" gives the same members as "[a-z]".
            if (lo > hi) std::swap(lo, hi);
            for (unsigned ch = lo; ch <= hi; ++ch) Member(char(ch));
            // The range end becomes last_member, so "[a-c-e]" adds a..c and then c..e.
            last_member = static_cast<unsigned char>(to);
          } else if (c == ']') {
            // Negation is applied only when the set closes.
            EndSet(negated);
            st = stAfterSet;
          } else if (c == '^') {
            e = geCircumflexInSet;
          } else {
            last_member = Member(c);
          }
          break;
        case stInGroup:
          if (!escaped && c == ')') {
            if (tok_[n_].Len == 0) e = geEmptyGroup;
            st = stAfterGroup;
          } else if (!escaped && c == '^') {
            e = geCircumflex;
          } else {
            // Inside a group every character is literal, operators included. Append stops the
            // group at 255 characters.
            e = Append(c);
          }
          break;
        case stAfterEnd:
          e = geAfterEnd;
          break;
      }
      // The first error ends compilation; CompileRegExp then sets the count to zero.
      if (e != 0) return e;
    }
    // An unterminated set counts as closed at the end.
    if (st == stSetStart || st == stInSet) EndSet(negated);
    return 0;
  }

 private:
  int32_t New(TGrepTokenAct act) {
    // The array has 65 entries with slot 0 unused, so 64 tokens fit.
    if (n_ >= kGrepMaxTokens) return geTooManyTokens;
    TGrepToken& t = tok_[++n_];
    t = TGrepToken{};
    t.Act = act;
    if (act == taSet) {
      // A set starts with no members: all blanks, and Len -1 marks it as a set.
      t.Len = -1;
      t.Data.fill(' ');
    }
    return 0;
  }

  int32_t Append(char c) {
    TGrepToken& t = tok_[n_];
    // Data holds 256 bytes and its slot 0 is unused, so a string can hold at most 255 characters.
    if (t.Len >= 255) return geStringTooLong;
    t.Data[size_t(++t.Len)] = c;
    return 0;
  }

  int32_t NewLiteral(char c, TState& st) {
    st = stAfterItem;
    if (int32_t e = New(taNormal)) return e;
    return Append(c);
  }

  // A literal character joins a literal run in progress.
  int32_t Literal(char c, TState& st) {
    // A character joins a run only when the last token is a literal and the state is stAfterItem.
    // After a set or a group, a new token starts.
    if (n_ > 0 && tok_[n_].Act == taNormal && st == stAfterItem) return Append(c);
    return NewLiteral(c, st);
  }

  // An item that may start anywhere: a group, a set, "." or a literal.
  int32_t Item(char c, TState& st, bool& negated) {
    switch (c) {
      case ')': return geGroupBrackets;
      case ']': return geSetBrackets;
      case '(':
        st = stInGroup;
        return New(taNormal);
      case '[':
        st = stSetStart;
        // Each set starts out not negated.
        negated = false;
        return New(taSet);
      case '.':
        st = stAfterItem;
        return New(taAnyByte);
      default: return NewLiteral(c, st);
    }
  }

  int32_t AfterItem(char c, TState& st, bool& negated) {
    switch (c) {
      case '$':
        st = stAfterEnd;
        return New(taEol);
      // "^" is allowed only as the first character of the pattern.
      case '^': return geCircumflex;
      case '*':
      case '+':
      case '?':
        st = stAfterItem;
        return Quantify(c);
      case '(':
      case '[':
      case '.':
      case ')':
      case ']': return Item(c, st, negated);
      default: return Literal(c, st);
    }
  }

  // Turns the last token into the quantifier c of what it holds: all of a
  // group (Whole), the last character of a literal run.
  int32_t Quantify(char c, bool Whole = false) {
    const TGrepTokenAct act = c == '*' ? taMult0 : c == '+' ? taMult1 : taOpti;
    TGrepToken& t = tok_[n_];
    // For a set, the set itself is the operand; Len -1 keeps it one.
    if (t.Act == taSet) {
      t.Len = -1;
    } else if (t.Act == taAnyByte) {
      // For ".", the operand is any character, marked by Len 0.
      t.Len = 0;
    } else if (t.Act == taNormal && (t.Len == 1 || (Whole && t.Len > 0))) {
      // the token is its own operand
    } else if (t.Act == taNormal && t.Len > 1) {
      // "abc*": "ab" stays, "c" moves into a token of its own.
      const char moved = t.Data[size_t(t.Len)];
      if (int32_t e = New(taNormal)) return e;
      // New has already advanced n_, so n_ - 1 is the run that gives up its last character.
      --tok_[n_ - 1].Len;
      Append(moved);
    } else {
      // An already quantified token, a "^" token or an empty literal cannot take a quantifier:
      // "a**" and "^*" both give this error.
      return geQuantifier;
    }
    tok_[n_].Act = act;
    return 0;
  }

  unsigned char Member(char c) {
    // Indexing by unsigned char puts codes above 127 into entries 128..255.
    tok_[n_].Data[static_cast<unsigned char>(c)] = '*';
    return static_cast<unsigned char>(c);
  }

  void EndSet(bool negated) {
    if (!negated) return;
    // Negation flips every one of the 256 entries, including codes that the set never mentioned.
    for (char& d : tok_[n_].Data) d = d == '*' ? ' ' : '*';
  }

  std::array<TGrepToken, kGrepMaxTokens + 1>& tok_;
  int32_t& n_;
};

}  // namespace

TGrep::TGrep(QEL_platform::TComponent* AOwner) : QEL_platform::TComponent(AOwner) {}

// The pattern is stored even when it fails, so RegExp returns it and SetIgnoreCase recompiles it.
void TGrep::SetRegExp(const std::string& Pattern) {
  reg_exp_ = Pattern;
  int32_t e = CompileRegExp(Pattern);
  if (e != 0 && stop_on_error_)
    throw QEL_qelbase::EQELStringlError(
        QEL_qelbase::ComponentMessage(this, "error in regular expression - " + GrepErrorText(e)));
}

void TGrep::SetIgnoreCase(bool Value) {
  ignore_case_ = Value;
  // The error code stays readable through ErrorCode; it is never raised here.
  CompileRegExp(reg_exp_);
}

int32_t TGrep::CompileRegExp(const std::string& Pattern) {
  // Codes first, so that a letter given by its code is lower-cased too.
  std::string p = ReplaceHexCodes(Pattern);
  if (ignore_case_) p = AnsiLowerCase(p);
  error_ = TCompiler(tokens_, num_tokens_).Run(p);
  // With zero tokens, MatchString returns false at once.
  if (error_ != 0) num_tokens_ = 0;
  return error_;
}

TGrepToken TGrep::GetRegExpToken(int32_t i) const {
  // Without tokens, a default token is returned.
  if (num_tokens_ == 0) return {};
  if (i < 1) i = 1;
  if (i > num_tokens_) i = num_tokens_;
  return tokens_[size_t(i)];
}

// The length of one repetition of the operand of quantifier t at position q,
// or 0 when there is none there.
int32_t TGrep::Repetition(const TGrepToken& t, int32_t q) const {
  // Positions are 1-based, so byte q is subject_[q - 1], and a position past the end gives no
  // repetition.
  if (q > length_) return 0;
  if (t.Len < 0) return t.Data[static_cast<unsigned char>(subject_[q - 1])] == '*' ? 1 : 0;
  // The "any character" operand always takes exactly one byte.
  if (t.Len == 0) return 1;
  // A string must fit whole: "c(ab)+" on "cababa" takes two repetitions and leaves the partial
  // third alone.
  if (q - 1 + t.Len > length_) return 0;
  return std::memcmp(subject_ + q - 1, t.Data.data() + 1, size_t(t.Len)) == 0 ? t.Len : 0;
}

bool TGrep::Match(int32_t p, int k) {
  // Failures depend only on (p, k): once the search has run long, they are
  // remembered so that nested repetitions cannot take exponential time.
  if (++calls_ > budget_ && failed_.empty())
    failed_.assign((size_t(length_ + 2) * size_t(num_tokens_) + 63) / 64, 0);
  if (failed_.empty()) return MatchToken(p, k);
  // Positions run from 1 to length_ + 1, so p * num_tokens_ + k - 1 stays inside the (length_ + 2)
  // * num_tokens_ bits.
  const size_t bit = size_t(p) * size_t(num_tokens_) + size_t(k - 1);
  if (failed_[bit / 64] >> (bit % 64) & 1) return false;
  // Only failures are recorded, because a success ends the whole search.
  if (MatchToken(p, k)) return true;
  failed_[bit / 64] |= uint64_t(1) << (bit % 64);
  return false;
}

bool TGrep::MatchToken(int32_t p, int k) {
  TGrepToken& t = tokens_[size_t(k)];
  // Matching the last token completes the match and sets match_end_.
  const bool last = k == num_tokens_;
  int32_t next = p;  // where the following token starts
  switch (t.Act) {
    case taNormal:
      // A literal needs all of its Len bytes inside the subject; they are compared against
      // Data[1..Len].
      if (p - 1 + t.Len > length_ || std::memcmp(subject_ + p - 1, t.Data.data() + 1, size_t(t.Len)) != 0)
        return false;
      next = p + t.Len;
      break;
    case taAnyByte:
      if (p > length_) return false;
      next = p + 1;
      break;
    case taSet:
      if (p > length_ || t.Data[static_cast<unsigned char>(subject_[p - 1])] != '*') return false;
      next = p + 1;
      break;
    case taBol:
      // "^" holds only at position 1 and consumes nothing, so the next token also starts at 1.
      if (p != 1) return false;
      next = 1;
      break;
    case taEol:
      // "$" holds only after the last byte (p == length_ + 1) and only as the last token; the
      // match then ends at length_.
      if (p <= length_ || !last) return false;
      t.MatchPos = p;
      match_end_ = length_;
      return true;
    case taMult0:
    case taMult1:
    case taOpti: {
      int32_t q = p;
      // "+" takes one repetition first; after that it behaves like "*".
      if (t.Act == taMult1) {
        int32_t r = Repetition(t, q);
        if (r == 0) return false;
        q += r;
      }
      // MatchPos is where the quantifier began, even when it takes zero repetitions.
      t.MatchPos = p;
      // "?" allows at most one more repetition; "*" and "+" are effectively unlimited.
      const int32_t most = t.Act == taOpti ? 1 : INT32_MAX;
      int32_t taken = 0;
      // As the last token, the quantifier takes every repetition that fits and cannot fail. For
      // example, "x[ab]*" on "xab" goes from q = 2 to q = 4, so match_end_ is 3.
      if (last) {  // greedy
        for (int32_t r; taken < most && (r = Repetition(t, q)) > 0; ++taken) q += r;
        match_end_ = q - 1;
        return true;
      }
      // When not last, each try hands the rest of the pattern the current q and adds one
      // repetition only after that try fails.
      for (;;) {  // lazy: fewest repetitions first
        if (Match(q, k + 1)) return true;
        int32_t r = taken < most ? Repetition(t, q) : 0;
        if (r == 0) return false;
        q += r;
        ++taken;
      }
    }
  }
  t.MatchPos = p;
  if (!last) return Match(next, k + 1);
  // A lone "^" ends the match at 1. Otherwise the end is the last byte consumed: "abc" from
  // position 1 has next = 4, so the end is 3.
  match_end_ = t.Act == taBol ? 1 : next - 1;
  return true;
}

bool TGrep::MatchString(const std::string& Subject, int32_t& FoundPos) {
  // The length must fit int32_t, because positions are 1-based int32_t values.
  if (num_tokens_ == 0 || Subject.size() >= size_t(INT32_MAX)) return false;
  const int32_t len = int32_t(Subject.size());
  // A lone "*" token matches at position 1 without any search, ending at the subject's length. It
  // fails only for a nonempty subject shorter than the start: "a*" on "xy" from start 3.
  if (num_tokens_ == 1 && tokens_[1].Act == taMult0) {
    if (len != 0 && len < search_start_pos_) return false;
    FoundPos = 1;
    match_end_ = len;
    return true;
  }
  std::string lowered;
  // The lowered copy must outlive the search, because subject_ points into it.
  if (ignore_case_) lowered = AnsiLowerCase(Subject);
  subject_ = ignore_case_ ? lowered.data() : Subject.data();
  length_ = len;
  calls_ = 0;
  // Beyond this many steps per byte the search starts to remember failures.
  budget_ = 16 * (uint64_t(len) + 2) * uint64_t(num_tokens_) + 1024;
  failed_.clear();
  const TGrepToken& first = tokens_[1];
  bool found = false;
  // Positions up to len + 1 are tried: a pattern such as "^$" or "x*$" may
  // match the empty rest of the subject.
  for (int32_t p = search_start_pos_ < 1 ? 1 : search_start_pos_; p <= len + 1; ++p) {
    if (first.Act == taNormal) {
      // Jump to the next occurrence of the literal that must start the match.
      const void* at = p <= len ? memmem(subject_ + p - 1, size_t(len - p + 1), first.Data.data() + 1, size_t(first.Len))
                                : nullptr;
      if (at == nullptr) break;
      // p jumps to the occurrence; if Match fails there, the loop's increment moves past it.
      p = int32_t(static_cast<const char*>(at) - subject_) + 1;
    }
    if (Match(p, 1)) {
      found = true;
      break;
    }
    // With a leading "^", only position 1 can match, so one try is enough.
    if (first.Act == taBol) break;
  }
  if (found) FoundPos = tokens_[1].MatchPos;
  // subject_ is cleared because it may point into the local lowered copy; the bitmap memory is
  // released as well.
  subject_ = nullptr;
  failed_.clear();
  failed_.shrink_to_fit();
  return found;
}

void TGrep::PrintRegExp(const std::string& FileName) const {
  QEL_platform::TTextFile f(FileName);
  f.Rewrite();
  // Lists the member codes of a set in ascending order.
  auto members = [](const TGrepToken& t) {
    std::string s;
    for (int c = 0; c < 256; ++c)
      if (t.Data[size_t(c)] == '*') s += char(c);
    return s;
  };
  // The Len > 0 guard keeps set and "any character" operands (Len -1 or 0) from giving a string
  // length.
  auto text = [](const TGrepToken& t) { return std::string(t.Data.data() + 1, size_t(t.Len > 0 ? t.Len : 0)); };
  for (int i = 1; i <= num_tokens_; ++i) {
    const TGrepToken& t = tokens_[size_t(i)];
    switch (t.Act) {
      case taNormal: f.Writeln(" taNormal: " + text(t)); break;
      case taAnyByte: f.Writeln("taAnyByte: "); break;
      case taEol: f.Writeln("    taEol: "); break;
      case taBol: f.Writeln("    taBol: "); break;
      case taSet: f.Writeln("    taSet: " + members(t)); break;
      case taMult0:
      case taMult1:
      case taOpti: {
        std::string head = t.Act == taMult0 ? "  taMult0: " : t.Act == taMult1 ? "  taMult1: " : "   taOpti: ";
        if (t.Len < 0)
          f.Writeln(head + "(set) " + members(t));
        else if (t.Len == 0)
          f.Writeln(head + "(anychar) ");
        else
          f.Writeln(head + "(string) " + text(t));
        break;
      }
    }
  }
  // The status line comes last; after a failed compile, it is the only line.
  f.Writeln(GrepErrorText(error_));
  f.Close();
}

}  // namespace QEL_stringl
