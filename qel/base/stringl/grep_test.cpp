/*
 * Tests TGrep by comparing its results with PCRE2 on patterns translated by hand and on random
 * patterns translated from the compiled tokens. Further tests check compile error codes and
 * limits, the token layout, case folding, the start position, bounds of reading, running time on
 * nested repetitions and the listing file. Results are compared as 1-based start positions and
 * match ends, converted from PCRE2's 0-based offsets.
 */
#include <qel/base/stringl/grep.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

// PCRE2 needs its code unit width defined before its header; 8 selects the byte API.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <qel/base/qelbase/errors.h>

#include <gtest/gtest.h>

using namespace QEL_stringl;

namespace {

struct Result {
  bool found = false;
  int pos = 0, end = 0;
};

// IgnoreCase and the start are set before RegExp, so the compile uses the flag. end stays 0 when
// nothing is found.
Result OurMatch(const std::string& pattern, const std::string& subject, bool ignore_case = false, int start = 1) {
  TGrep g;
  g.SetIgnoreCase(ignore_case);
  g.SetSearchStartPos(start);
  g.SetRegExp(pattern);
  Result r;
  r.found = g.MatchString(subject, r.pos);
  if (r.found) r.end = g.MatchEnd();
  return r;
}

// Only caseless matching is passed as an option. A pattern that PCRE2 refuses fails the test and
// returns not found.
Result PcreMatch(const std::string& pattern, const std::string& subject, bool ignore_case = false) {
  int err = 0;
  PCRE2_SIZE at = 0;
  pcre2_code* re = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                 ignore_case ? PCRE2_CASELESS : 0, &err, &at, nullptr);
  EXPECT_NE(re, nullptr) << "PCRE2 refuses " << pattern;
  Result r;
  if (re == nullptr) return r;
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(re, nullptr);
  int rc = pcre2_match(re, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, md, nullptr);
  if (rc >= 0) {
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    r.found = true;
    // ovector[0] is a 0-based start, so adding 1 gives FoundPos. ovector[1] is an exclusive
    // 0-based end, which equals the 1-based position of the last matched byte.
    r.pos = int(ov[0]) + 1;
    r.end = int(ov[1]);
  } else {
    EXPECT_EQ(rc, PCRE2_ERROR_NOMATCH) << pattern;
  }
  pcre2_match_data_free(md);
  pcre2_code_free(re);
  return r;
}

// The PCRE2 pattern that means what our compiled tokens mean: inner
// repetitions lazy, a final one greedy, "." any byte, ^ and $ the very ends.
std::string ToPcre(const TGrep& g) {
  // Every byte is written as \x{hh}, so no character has any special meaning to PCRE2.
  auto hex = [](unsigned char c) {
    char b[8];
    std::snprintf(b, sizeof b, "\\x{%02x}", c);
    return std::string(b);
  };
  auto operand = [&](const TGrepToken& t) {
    std::string s;
    // Set tokens and set operands share this path. A set with no members, such as the one "a["
    // compiles to, becomes (*FAIL), since PCRE2 would reject "[]".
    if (t.Len < 0 || t.Act == taSet) {
      s = "[";
      for (int c = 0; c < 256; ++c)
        if (t.Data[size_t(c)] == '*') s += hex(static_cast<unsigned char>(c));
      if (s == "[") return std::string("(*FAIL)");
      return s + "]";
    }
    // Any byte, newline included, unlike PCRE2's default ".".
    if (t.Len == 0) return std::string("[\\x{00}-\\x{ff}]");
    for (int i = 1; i <= t.Len; ++i) s += hex(static_cast<unsigned char>(t.Data[size_t(i)]));
    return "(?:" + s + ")";
  };
  std::string out;
  for (int i = 1; i <= g.NumTokens(); ++i) {
    const TGrepToken t = g.GetRegExpToken(i);
    // Every repetition is lazy except in the last token, as in TGrep.
    const std::string lazy = i == g.NumTokens() ? "" : "?";
    switch (t.Act) {
      case taNormal: out += operand(t); break;
      case taAnyByte: out += "[\\x{00}-\\x{ff}]"; break;
      // \A and \z are the very ends of the subject, whereas PCRE2's "$" also matches before a
      // final newline (see the "abc\n" case).
      case taBol: out += "\\A"; break;
      case taEol: out += "\\z"; break;
      case taSet: out += operand(t); break;
      case taMult0: out += operand(t) + "*" + lazy; break;
      case taMult1: out += operand(t) + "+" + lazy; break;
      case taOpti: out += operand(t) + "?" + lazy; break;
    }
  }
  return out;
}

int32_t CompileCode(const std::string& pattern) {
  TGrep g;
  return g.CompileRegExp(pattern);
}

}  // namespace

// Each case pairs a pattern in TGrep's language with its PCRE2 meaning, written by hand: inner
// repetitions as "*?" and the like, "." as "(?s:.)", "$" as "\z", and group contents escaped.
TEST(Grep, AgreesWithPcreOnATableOfTranslatedPatterns) {
  struct Case {
    const char* ours;
    const char* pcre;
    std::vector<std::string> subjects;
  } cases[] = {
      {"ab*c", "ab*?c", {"ac", "abc", "abbbc", "abd", "xxabbcx"}},
      {"ab*", "ab*", {"a", "abbb", "xab", "b"}},
      {"^abc", "\\Aabc", {"abcd", "xabc"}},
      {"abc$", "abc\\z", {"xabc", "abcd", "abc\n"}},
      {"a.*$", "a(?s:.)*?\\z", {"axyz", "a", "ba"}},
      {"[a-c]+x", "[a-c]+?x", {"bcax", "dx", "zzcx"}},
      {"[^0-9]", "[^0-9]", {"123", "12a"}},
      {"(ab)+c", "(?:ab)+?c", {"ababc", "abac", "c"}},
      {"x[ab]*", "x[ab]*", {"xab", "yxba", "x"}},
      {"abc.", "abc(?s:.)", {"abc", "abcd"}},
      {"a.c", "a(?s:.)c", {"a\nc", "ac", "abbc"}},
      {"[z-a]x", "[a-z]x", {"qx", "Qx"}},
      {"x\\*y", "x\\*y", {"x*y", "xy"}},
      {"\\#41\\#42", "AB", {"xABy", "ab"}},
      {"(a.b)?c", "(?:a\\.b)??c", {"a.bc", "axbc", "c", "xa.bc"}},
      {"(ab)(cd)+", "(?:abcd)+", {"abcdabcd", "abcd", "ab"}},
      {"a+$", "a+\\z", {"baaa", "aab", ""}},
      {"^$", "\\A\\z", {"", "a"}},
      {"b*$", "b*\\z", {"a", "abb"}},
      {"[.]", "\\.", {"a.b", "ab"}},
      {"q?u", "q??u", {"qu", "u", "q"}},
      {"[ab-]x", "[ab\\-]x", {"-x", "cx"}},
      {"[a\\]]", "[a\\]]", {"]", "b"}},
      {"1[0-9]*0", "1[0-9]*?0", {"12345670", "1x0", "100"}},
  };
  for (const auto& c : cases) {
    for (const auto& s : c.subjects) {
      // Starts and ends are compared only when both engines matched.
      Result ours = OurMatch(c.ours, s), theirs = PcreMatch(c.pcre, s);
      EXPECT_EQ(ours.found, theirs.found) << c.ours << " on \"" << s << "\"";
      if (!ours.found || !theirs.found) continue;
      EXPECT_EQ(ours.pos, theirs.pos) << c.ours << " on \"" << s << "\"";
      EXPECT_EQ(ours.end, theirs.end) << c.ours << " on \"" << s << "\"";
    }
  }
}

TEST(Grep, AgreesWithPcreOnRandomPatterns) {
  // A fixed seed makes every failure reproducible.
  std::mt19937 rng(1804);
  const std::string alphabet = "ab";
  // "a" and "b" appear twice to weight plain literals, and half of the quantifier entries are
  // empty.
  const std::string atoms[] = {"a", "b", "ab", ".", "[ab]", "[^a]", "(ab)", "(ba)", "a", "b"};
  const char* quantifiers[] = {"", "", "", "*", "+", "?"};
  std::uniform_int_distribution<int> atom(0, 9), quant(0, 5), len(1, 5), slen(0, 12), ch(0, 1), coin(0, 3);
  int compared = 0;
  for (int round = 0; round < 1500; ++round) {
    std::string pattern = coin(rng) == 0 ? "^" : "";
    for (int i = len(rng); i > 0; --i) pattern += atoms[atom(rng)] + quantifiers[quant(rng)];
    if (coin(rng) == 0) pattern += "$";
    TGrep g;
    g.SetStopOnError(false);
    g.SetRegExp(pattern);
    // A lone "zero or more" token is answered without a search.
    if (g.ErrorCode() != 0 || (g.NumTokens() == 1 && g.GetRegExpToken(1).Act == taMult0)) continue;
    const std::string translated = ToPcre(g);
    for (int k = 0; k < 5; ++k) {
      std::string s;
      // Subjects are 0 to 12 characters drawn from "a" and "b".
      for (int i = slen(rng); i > 0; --i) s += alphabet[size_t(ch(rng))];
      Result theirs = PcreMatch(translated, s);
      Result ours;
      ours.found = g.MatchString(s, ours.pos);
      ours.end = g.MatchEnd();
      ASSERT_EQ(ours.found, theirs.found) << pattern << " on \"" << s << "\" as " << translated;
      ++compared;
      if (!ours.found) continue;
      ASSERT_EQ(ours.pos, theirs.pos) << pattern << " on \"" << s << "\"";
      ASSERT_EQ(ours.end, theirs.end) << pattern << " on \"" << s << "\"";
    }
  }
  // At least 3000 of the at most 7500 comparisons must take place, so skipped patterns cannot
  // empty the test.
  EXPECT_GT(compared, 3000);
}

// "a[", "(ab", "[a-", "a\\" and "\\*a" compile without error: unterminated sets and groups close
// at the end, a trailing backslash is a literal, and an escaped "*" may start a pattern.
TEST(Grep, CompileErrorsAndTheirCodes) {
  struct Case {
    const char* pattern;
    int32_t code;
  } cases[] = {
      {"*a", 1}, {"$", 1},     {"a^", 2},  {"ab$c", 3}, {"[]", 4},   {"[a^]", 5}, {"a]", 6},   {"[-a]", 7},
      {"a)", 8}, {"a**", 9},   {"^*", 9},  {"[a]*+", 9}, {"(a)*?", 9}, {"()", 12},  {"[a]-", 7}, {"(a^)", 2},
      {"[^^a]", 5}, {"a[", 0}, {"(ab", 0}, {"[a-", 0}, {"a\\", 0},  {"\\*a", 0},  {"[^]", 4},
  };
  for (const auto& c : cases) EXPECT_EQ(CompileCode(c.pattern), c.code) << c.pattern;

  // Limits: 64 tokens, 255 characters a string.
  std::string tokens;
  for (int i = 0; i < 64; ++i) tokens += ".";
  EXPECT_EQ(CompileCode(tokens), 0);
  EXPECT_EQ(CompileCode(tokens + "."), geTooManyTokens);
  // 63 dots plus "ab*" need a 65th token, because "b*" is split off from "ab".
  EXPECT_EQ(CompileCode(tokens.substr(1) + "ab*"), geTooManyTokens);  // the split needs a token
  EXPECT_EQ(CompileCode(std::string(255, 'x')), 0);
  // 255 characters fill Data[1..255]; one more does not fit.
  EXPECT_EQ(CompileCode(std::string(256, 'x')), geStringTooLong);
  EXPECT_EQ(CompileCode("(" + std::string(256, 'x') + ")"), geStringTooLong);

  TGrep g;
  // The component name appears in the raised message.
  g.SetName("finder");
  try {
    g.SetRegExp("a**");
    ADD_FAILURE() << "no error";
  } catch (const QEL_qelbase::EQELStringlError& e) {
    EXPECT_EQ(e.Message(),
              "Component \"finder\": error in regular expression - *, ?, + have to be applied to groups or sets only");
  }
  // RegExp keeps the pattern that failed.
  EXPECT_EQ(g.RegExp(), "a**");
  // A failed compile leaves nothing that could match.
  int32_t pos = -7;
  EXPECT_EQ(g.NumTokens(), 0);
  EXPECT_FALSE(g.MatchString("aaa", pos));
  // FoundPos is left unchanged when there is no match.
  EXPECT_EQ(pos, -7);
  g.SetStopOnError(false);
  g.SetRegExp("x$y");
  // With StopOnError off, the error is seen only through ErrorCode.
  EXPECT_EQ(g.ErrorCode(), geAfterEnd);
  EXPECT_FALSE(g.MatchString("x", pos));
}

TEST(Grep, TokensOfACompiledPattern) {
  TGrep g;
  // The tokens are "^", "ab", "c*", "[x-z]+", ".?", "(de)*" and "$": seven in all, with "c" split
  // from "abc".
  g.SetRegExp("^abc*[x-z]+.?(de)*$");
  ASSERT_EQ(g.NumTokens(), 7);
  const TGrepTokenAct acts[] = {taBol, taNormal, taMult0, taMult1, taOpti, taMult0, taEol};
  // Len is -1 for a set operand, 0 for any character and n for a string of n.
  const int32_t lens[] = {0, 2, 1, -1, 0, 2, 0};
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(g.GetRegExpToken(i).Act, acts[i - 1]) << i;
    EXPECT_EQ(g.GetRegExpToken(i).Len, lens[i - 1]) << i;
  }
  EXPECT_EQ(std::string(g.GetRegExpToken(2).Data.data() + 1, 2), "ab");
  const TGrepToken set = g.GetRegExpToken(4);
  EXPECT_EQ(set.Data['x'], '*');
  EXPECT_EQ(set.Data['z'], '*');
  EXPECT_EQ(set.Data['w'], ' ');
  // Out-of-range indices are clamped to the first and the last token.
  EXPECT_EQ(g.GetRegExpToken(-3).Act, taBol);  // clamped
  EXPECT_EQ(g.GetRegExpToken(99).Act, taEol);
}

TEST(Grep, SearchStartCaseAndMatchEnd) {
  Result r = OurMatch("[a-c]+x", "bcax");
  EXPECT_TRUE(r.found);
  EXPECT_EQ(r.pos, 1);
  // The inner "+" is lazy but stretches until "x" follows, so the match ends at 4.
  EXPECT_EQ(r.end, 4);
  // A final "*" is greedy and takes "ab", so the match ends at 3.
  EXPECT_EQ(OurMatch("x[ab]*", "xab").end, 3);

  r = OurMatch("ABC", "xabcx", true);
  EXPECT_TRUE(r.found);
  EXPECT_EQ(r.pos, 2);
  // A letter given by its code is lower-cased with the rest.
  EXPECT_TRUE(OurMatch("\\#41b", "xaBx", true).found);
  // As a pattern this is \\#41: an escaped backslash followed by the literal "#41", with no code
  // replaced.
  EXPECT_FALSE(OurMatch("\\\\#41", "A").found);  // quoted: backslash, "#41"
  EXPECT_TRUE(OurMatch("\\\\#41", "\\#41").found);
  // Latin-1 letters fold too.
  EXPECT_TRUE(OurMatch("\xC4pfel", "\xE4PFEL", true).found);

  // From start 3 only "c" is searched.
  EXPECT_FALSE(OurMatch("a", "abc", false, 3).found);
  r = OurMatch("a", "abca", false, 3);
  EXPECT_TRUE(r.found);
  EXPECT_EQ(r.pos, 4);
  // "^" holds only at position 1, so a later start never matches.
  EXPECT_FALSE(OurMatch("^a", "aaa", false, 2).found);

  // One "zero or more" token matches any subject long enough.
  r = OurMatch("a*", "xyz");
  EXPECT_TRUE(r.found);
  EXPECT_EQ(r.pos, 1);
  EXPECT_EQ(r.end, 3);
  EXPECT_TRUE(OurMatch("a*", "").found);
  // A start beyond a nonempty subject rejects even a lone "a*".
  EXPECT_FALSE(OurMatch("a*", "xy", false, 3).found);

  // An empty pattern matches nothing.
  EXPECT_FALSE(OurMatch("", "abc").found);
}

TEST(Grep, NeverReadsPastTheSubjectOrAcceptsPartialRepetitions) {
  // Each subject is cut from a longer buffer, so a read beyond its end would
  // see the rest and the sanitizer would not notice: the answers must show it.
  const std::string buffer = "abcabab";
  // substr copies each prefix into its own string, so the string's end is the subject's end.
  const std::string_view whole(buffer);
  struct Case {
    const char* pattern;
    size_t len;
    bool found;
  } cases[] = {
      {"abc.", 3, false}, {"c[a]", 3, false}, {"c(ab)+", 4, false}, {"c(ab)+", 5, true},
      {"b(ca)+b", 4, false}, {"ab.$", 2, false},
  };
  for (const auto& c : cases) {
    std::string subject(whole.substr(0, c.len));
    EXPECT_EQ(OurMatch(c.pattern, subject).found, c.found) << c.pattern << " on " << subject;
  }
  // A string's terminating zero byte is no part of the subject, even where
  // the pattern asks for one.
  EXPECT_FALSE(OurMatch("ca\\#00", "ca").found);
  EXPECT_FALSE(OurMatch("c(a\\#00)+", "ca").found);
  EXPECT_FALSE(OurMatch("c(a\\#00)*$", "ca").found);
  // Here the zero byte is part of the subject, so it matches.
  EXPECT_TRUE(OurMatch("c(a\\#00)+", std::string("ca\0", 3)).found);
  // "c(ab)+" must take whole repetitions only.
  Result r = OurMatch("c(ab)+", "cababa");
  // "cababa" matches "c", "ab", "ab" and leaves the lone final "a", so the match ends at 5.
  EXPECT_EQ(r.end, 5);
}

TEST(Grep, NestedRepetitionsStayPolynomial) {
  // Classic catastrophic cases, translated to our language, on subjects that
  // make every start position fail late.
  const std::string subject(100, 'a');
  const char* patterns[] = {"a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b", "(aa)*(a)*(aa)*a*(aa)*a*(aa)*a*b",
                            ".*.*.*.*.*.*.*.*.*.*.*.*.*.*.*.*.*.*.*.*b", "[a]*[ab]*.*a*.*[a]*.*a*.*b"};
  for (const char* p : patterns) {
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(OurMatch(p, subject).found) << p;
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // The bound is generous; only a blow-up in running time would cross it.
    EXPECT_LT(ms, 2000) << p;
  }
  // The longest pattern the tokens allow.
  std::string longest;
  // 63 ".*" pairs and a final "b" make 127 characters and 64 tokens, the most allowed.
  for (int i = 0; i < 63; ++i) longest += ".*";
  longest = longest.substr(0, 126) + "b";
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(OurMatch(longest.substr(0, 127), subject).found);
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(ms, 5000);
}

TEST(Grep, PrintsTheTokenListing) {
  // The process id keeps runs that happen at the same time on different files.
  const auto path = std::filesystem::temp_directory_path() / ("qel_grep_listing_" + std::to_string(::getpid()));
  TGrep g;
  g.SetRegExp("^ab.[xy](cd)*[q]+.?$");
  g.PrintRegExp(path.string());
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  // Writeln ends each line with CRLF, and the heads are padded to one width.
  EXPECT_EQ(ss.str(),
            "    taBol: \r\n"
            " taNormal: ab\r\n"
            "taAnyByte: \r\n"
            "    taSet: xy\r\n"
            "  taMult0: (string) cd\r\n"
            "  taMult1: (set) q\r\n"
            "   taOpti: (anychar) \r\n"
            "    taEol: \r\n"
            "no errors\r\n");
  g.SetStopOnError(false);
  g.SetRegExp("[]");
  g.PrintRegExp(path.string());
  std::ifstream in2(path, std::ios::binary);
  std::stringstream ss2;
  ss2 << in2.rdbuf();
  // A failed compile leaves no tokens, so only the error text is written.
  EXPECT_EQ(ss2.str(), "empty set\r\n");
  std::filesystem::remove(path);
  // Rewrite fails in a directory that does not exist, and the platform exception propagates.
  EXPECT_THROW(g.PrintRegExp("/nonexistent-dir/listing.txt"), QEL_platform::Exception);
}
