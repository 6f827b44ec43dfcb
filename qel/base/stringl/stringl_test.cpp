/*
 * Unit tests for the stringl functions, one TEST per area: encoding conversion, trimming and
 * building, searching, words and fields, case tables, and the scrambler. Each test feeds fixed
 * inputs and compares exact outputs, including the edge cases the headers promise. The scrambler
 * test reseeds the process-wide tables, so its first half checks only properties that hold for any
 * tables.
 */
#include <qel/base/stringl/stringl.h>

#include <gtest/gtest.h>

#include <qel/platform/system/system.h>

namespace QEL_stringl {
namespace {

TEST(Utf8, ConvertsToAndFromLatin1) {
  const std::string latin1 = "Z\xFCrich \xB0" "C \xE9t\xE9 \xFF";
  const std::string utf8 = "Z\xC3\xBCrich \xC2\xB0" "C \xC3\xA9t\xC3\xA9 \xC3\xBF";
  EXPECT_EQ(Latin1ToUtf8(latin1), utf8);
  EXPECT_EQ(Utf8ToLatin1(utf8), latin1);
  // The expected number of replacement characters differs per case: the overlong three-byte form
  // gives one, while the overlong two-byte form and the five-byte sequence give one per byte.
  struct Case {
    const char* utf8;
    const char* latin1;
  } cases[] = {
      {"\xE2\x82\xAC" "5", "?5"},       // the euro sign is not Latin-1
      {"\xF0\x9F\x98\x80!", "?!"},  // nor is anything beyond the BMP
      {"a\xC3", "a?"},                 // cut short at the end
      {"\x80x", "?x"},                 // a stray continuation byte
      {"\xC3(", "?("},                 // a lead byte without its continuation
      {"\xC1\x81", "??"},             // overlong two-byte form of "A"
      {"\xE0\x81\x81", "?"},         // overlong three-byte form of "A"
      {"\xF8\x88\x80\x80\x80", "?????"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToLatin1(c.utf8), c.latin1) << c.utf8;
  EXPECT_EQ(Utf8ToLatin1("\xE2\x82\xAC", '_'), "_");
}

TEST(Trim, BlanksAndChars) {
  EXPECT_EQ(StripLTBlanks("  a b  "), "a b");
  EXPECT_EQ(StripLTBlanks("   "), "");
  EXPECT_EQ(StripLTBlanks("\ta "), "\ta") << "only the blank is a blank";
  // StripLeadingBlanks keeps the last character and StripTrailingBlanks the first, so all-blank
  // input leaves one blank, while StripLTBlanks gives "".
  EXPECT_EQ(StripLeadingBlanks("   "), " ");
  EXPECT_EQ(StripLeadingBlanks("  ab "), "ab ");
  EXPECT_EQ(StripTrailingBlanks("   "), " ");
  EXPECT_EQ(StripTrailingBlanks(" ab  "), " ab");
  EXPECT_EQ(StripLeadingChars('0', "000"), "");
  EXPECT_EQ(StripTrailingChars('0', "000"), "0");
  EXPECT_EQ(StripTrailingChars('0', "1.500"), "1.5");
  EXPECT_EQ(StripLTBlanks(""), "");
  EXPECT_EQ(StripLeadingBlanks(""), "");
}

TEST(Build, PaddingAbbreviationAndReplacement) {
  // N is clamped to 1..255, so 0 still gives one character and 1000 gives 255.
  EXPECT_EQ(MultiChar('x', 0), "x");
  EXPECT_EQ(MultiChar('x', 1000).size(), 255u);
  EXPECT_EQ(LeftString("ab", 4), "ab  ");
  EXPECT_EQ(RightString("ab", 4), "  ab");
  // Three blanks of padding: (5 - 2) / 2 = 1 goes left and the odd 2 go right.
  EXPECT_EQ(CenterString("ab", 5), " ab  ");
  EXPECT_EQ(RightString("abcdef", 3), "abc");
  // N = 4 keeps 4 - 2 = 2 characters plus ".."; N = 1 keeps one dot; negative N is treated as 0.
  EXPECT_EQ(AbbrevString("abcdef", 4), "ab..");
  EXPECT_EQ(AbbrevString("abcdef", 6), "abcdef");
  EXPECT_EQ(AbbrevString("abcdef", 1), ".");
  EXPECT_EQ(AbbrevString("abcdef", -3), "");
  EXPECT_EQ(EnsureTrailingBkSlash("C:\\x"), "C:\\x\\");
  EXPECT_EQ(EnsureTrailingBkSlash(""), "");
  EXPECT_EQ(EnsureLeadingChar('/', "/a"), "/a");
  EXPECT_EQ(ReplaceStringInString("aaa", "a", "aa", false), "aaaaaa") << "inserted text is not rescanned";
  // Matching runs on lower-cased copies, but unmatched text is copied from the original, so "A"
  // and "a" keep their case.
  EXPECT_EQ(ReplaceStringInString("Abc abC", "BC", "x", true), "Ax ax");
  EXPECT_EQ(ReplaceStringInString("abc", "", "x", false), "abc");
  EXPECT_EQ(RemoveControlChars("a\tb\r\n\x7f"), "ab\x7f");
  EXPECT_EQ(ReplaceCharInString("a.b.c", '.', ','), "a,b,c");
  EXPECT_EQ(RemoveCharInString("a.b.c", '.'), "abc");
  EXPECT_EQ(ReverseString("abc"), "cba");
  EXPECT_EQ(ReduceStringToFN83CompliantChars("my file?.txt"), "my_file_.txt");
  EXPECT_EQ(ReduceStringToFN83CompliantChars("a@{}~!#$%&'()-^_`\"*+,/:;<=>?[\\]|\x7f\xe4"),
            "a@{}~!#$%&'()-^_`_______________\x5f\x5f");
  EXPECT_EQ(ReduceStringToAZ09("a-Z 9\xe4"), "a_Z_9_");
}

TEST(Search, PositionsCountsAndCopies) {
  // Count 2 skips the hit at 2; starting at 3 makes the hit at 5 the first one.
  EXPECT_EQ(NumberedPos("bc", "abcabc", 1, false, 2), 5);
  EXPECT_EQ(NumberedPos("bc", "abcabc", 3, false, 1), 5);
  EXPECT_EQ(NumberedPos("bc", "abcabc", 1, false, 3), 0);
  EXPECT_EQ(NumberedPos("BC", "abcabc", -4, true, 1), 2);
  EXPECT_EQ(NumberedPos("aa", "aaaa", 1, false, 2), 3) << "occurrences do not overlap";
  EXPECT_EQ(NumberedPos("", "abc", 1, false, 1), 0);
  EXPECT_EQ(NumberedPos("a", "abc", 1, false, 0), 0);
  EXPECT_EQ(PosLast("bc", "abcabc"), 5);
  EXPECT_EQ(PosLast(".", "a.b.c"), 4);
  // After the hit at 1 the search resumes at 3, where only one "a" is left.
  EXPECT_EQ(PosLast("aa", "aaa"), 1);
  EXPECT_EQ(PosLast("", "abc"), 0);
  EXPECT_EQ(CountStringInString("AB", "abABab", false), 3);
  EXPECT_EQ(CountStringInString("AB", "abABab", true), 1);
  EXPECT_EQ(CountStringInString("", "abc", true), 0);
  EXPECT_EQ(CountCharInString('a', "aAbA", false), 3);
  EXPECT_EQ(CountCharInString('a', "aAbA", true), 1);
  EXPECT_EQ(StringIx("vert", {"horiz", "vert"}), 2);
  EXPECT_EQ(StringIx("Vert", {"horiz", "vert"}), 0);
  EXPECT_EQ(Copy("abc", 2, 100), "bc");
  EXPECT_EQ(Copy("abc", 0, 2), "ab");
  EXPECT_EQ(Copy("abc", 4, 1), "");
  EXPECT_EQ(Copy("abc", 2, -1), "");
  EXPECT_EQ(Copy("abc", -2147483647, 2147483647), "abc");
  EXPECT_EQ(Pos("c", "abc", 99), 0);
}

TEST(Search, CharacterSetsAndTests) {
  EXPECT_TRUE(StringContains("ab3", "//dig"));
  EXPECT_FALSE(StringContains("abc", "//dig//uc"));
  EXPECT_TRUE(StringContains("a\x01", "//31dwn"));
  EXPECT_TRUE(StringContains("\xe4", "//128up"));
  EXPECT_FALSE(StringContainsOtherThan("abc123", "//lc//dig"));
  EXPECT_TRUE(StringContainsOtherThan("abc 123", "//lc//dig"));
  EXPECT_TRUE(StringContains("/", "///dig")) << "a lone slash before a shorthand stays a slash";
  EXPECT_TRUE(TestAllChar("---", '-'));
  EXPECT_FALSE(TestAllChar("", '-'));
  EXPECT_EQ(FindFirstNonBlank("  x"), 3);
  EXPECT_EQ(FindFirstNonBlank("   "), 0);
  EXPECT_TRUE(IsAbbreviation("NATO"));
  EXPECT_TRUE(IsAbbreviation("CERN lab"));
  EXPECT_FALSE(IsAbbreviation("the USA")) << "as many lower-case letters as capitals";
  EXPECT_FALSE(IsAbbreviation("pH"));
  EXPECT_FALSE(IsAbbreviation("Hello"));
  EXPECT_TRUE(IsHexChar('f'));
  EXPECT_FALSE(IsHexChar('g'));
  EXPECT_TRUE(IsUmlaut('\xdf'));
  EXPECT_FALSE(IsUmlaut('u'));
}

TEST(Words, CountingAndExtracting) {
  EXPECT_EQ(CountWords("Hello world"), 2) << "the last word counts too";
  EXPECT_EQ(CountWords("Hello world."), 2);
  EXPECT_EQ(CountWords("a b "), 0) << "one-letter words are not counted";
  EXPECT_EQ(CountWords(""), 0);
  EXPECT_EQ(CountWords("x,y;(ab)\tcd!ef?"), 2) << "TAB ! ? are not separators";
  // In pieces, a word split between them is counted once.
  int run = 0;
  // run is shared by the three calls, so a word split across them is carried over; the final term
  // adds the word still open at the end when it has at least two letters, giving the same 2 as
  // CountWords("Hello world").
  int words = CountWords("Hel", run) + CountWords("lo wor", run) + CountWords("ld", run);
  EXPECT_EQ(words + (run >= 2), 2);

  int first, last;
  // The hyphen ends the word; first and last are 1-based, so "two" spans 5 to 7.
  EXPECT_EQ(ExtractWordFromString("one two-three", 6, first, last), "two");
  EXPECT_EQ(first, 5);
  EXPECT_EQ(last, 7);
  EXPECT_EQ(ExtractWordFromString("one two", 4, first, last), " ");
  EXPECT_EQ(first, 4);
  EXPECT_EQ(ExtractWordFromString("one", 0, first, last), "");
  EXPECT_EQ(last, 0);
  EXPECT_EQ(ExtractWordFromString("one", 3), "one");
}

TEST(Words, FieldsAndTokens) {
  // Fields are counted from 0; an index past the last field, an empty field between or after
  // separators, and a negative index all give "".
  EXPECT_EQ(ExtractSubString("a;b;c", 1, ";"), "b");
  EXPECT_EQ(ExtractSubString("a;b;c", 2, ";"), "c");
  EXPECT_EQ(ExtractSubString("a;b;c", 3, ";"), "");
  EXPECT_EQ(ExtractSubString(";b", 0, ";"), "");
  EXPECT_EQ(ExtractSubString("a;;c", 1, ";"), "");
  EXPECT_EQ(ExtractSubString("a;b;", 2, ";"), "");
  EXPECT_EQ(ExtractSubString("a::b", 1, "::"), "b");
  EXPECT_EQ(ExtractSubString("a;b", -1, ";"), "");

  TOpenStringArray t;
  // Empty fields between separators are kept, so "a,b,,c" gives 4 tokens.
  EXPECT_EQ(Tokenize("a,b,,c", ",", t), 4);
  EXPECT_EQ(t, (TOpenStringArray{"a", "b", "", "c"}));
  EXPECT_EQ(Tokenize("abc", ",", t), 1);
  EXPECT_EQ(t, (TOpenStringArray{"abc"}));
  std::string many;
  for (int i = 0; i < 150; ++i) many += std::to_string(i) + ",";
  // Tokens stop at 100: the hundredth holds the remaining text unsplit, starting with "99,100,".
  EXPECT_EQ(Tokenize(many, ",", t), 100);
  EXPECT_EQ(t[98], "98");
  EXPECT_EQ(t[99].substr(0, 7), "99,100,");
  EXPECT_EQ(Tokenize(std::string(300, 'x') + ",y", ",", t), 2);
  EXPECT_EQ(t[0].size(), 255u);
}

TEST(Words, ReadLnStringDropsEveryControlCharacter) {
  const std::string s = "a\tb\r\nc";
  int pos = 1;
  bool eos = true;
  // The tab is dropped and the CR LF pair ends the line, leaving pos at 6, the 1-based position of
  // "c"; eos turns true only once the last line has been read.
  EXPECT_EQ(ReadLnString(s, pos, eos, 0), "ab");
  EXPECT_FALSE(eos);
  EXPECT_EQ(pos, 6);
  EXPECT_EQ(ReadLnString(s, pos, eos, 0), "c");
  EXPECT_TRUE(eos);
  pos = 1;
  // With 3 as the last argument, the LF CR pair between x and y is consumed as one break, so the
  // next read returns "y" and reaches the end.
  EXPECT_EQ(ReadLnString("x\n\ry", pos, eos, 3), "x");
  EXPECT_EQ(ReadLnString("x\n\ry", pos, eos, 3), "y");
  EXPECT_TRUE(eos);
}

TEST(Words, QuotedNamesParamsAndLineCoordinates) {
  // Feeds text one character at a time until the state reaches vsEnd, and reports in used how many
  // characters were consumed.
  auto parse = [](const std::string& text, size_t& used) {
    std::string name;
    TQuotedStrState state = vsStart;
    for (used = 0; used < text.size() && state != vsEnd; ++used) ParseQuotedName(text[used], '"', name, state);
    return name;
  };
  size_t used;
  EXPECT_EQ(parse("  \"two words\" rest", used), "two words");
  // Two leading blanks plus the 11 characters of the quoted name, quotes included, give 13.
  EXPECT_EQ(used, 13u);
  EXPECT_EQ(parse("bare name", used), "bare");
  EXPECT_EQ(used, 5u);
  EXPECT_EQ(parse("\"\"x", used), "");
  EXPECT_EQ(used, 2u);

  // Groups are numbered from 1; a missing group, a group without its closing bracket, and index 0
  // all give the default "-".
  EXPECT_EQ(ExtractParam("f(a)(bc)", 2, '(', ')', "-"), "bc");
  EXPECT_EQ(ExtractParam("f(a)(bc)", 3, '(', ')', "-"), "-");
  EXPECT_EQ(ExtractParam("f(a)(bc", 2, '(', ')', "-"), "-");
  EXPECT_EQ(ExtractParam("[x]", 0, '[', ']', "-"), "-");

  int line, col;
  TextLineCoords("ab\ncd\r\nef\rg", 5, line, col);
  EXPECT_EQ(line, 2);
  EXPECT_EQ(col, 2);
  TextLineCoords("ab\ncd\r\nef\rg", 11, line, col);
  EXPECT_EQ(line, 4);
  EXPECT_EQ(col, 1);
  TextLineCoords("ab", 3, line, col);
  EXPECT_EQ(col, 3);
  TextLineCoords("ab", 4, line, col);
  EXPECT_EQ(line, 0);
}

TEST(UUEncoding, MatchesTheStandardEncoding) {
  // Expected texts from Python's binascii.b2a_uu(chunk, backtick=True) per 45 bytes.
  std::string fifty;
  // Bytes 0..49 exceed one 45-byte line, so the expected text has two lines.
  for (int i = 0; i < 50; ++i) fifty += static_cast<char>(i);
  struct Case {
    std::string plain, encoded;
  } cases[] = {
      {"Cat", "#0V%T\n"},
      {"hello world", "+:&5L;&\\@=V]R;&0`\n"},
      {fifty, "M``$\"`P0%!@<(\"0H+#`T.#Q`1$A,4%187&!D:&QP='A\\@(2(C)\"4F)R@I*BLL\n%+2XO,#$`\n"},
      {std::string("\xff\xfe\x00", 3), "#__X`\n"},
      {"", ""},
  };
  // Each case is checked in both directions, so decoding must invert encoding exactly, the empty
  // input included.
  for (const auto& c : cases) {
    EXPECT_EQ(UUEncodeStr(c.plain), c.encoded);
    EXPECT_EQ(UUDecodeStr(c.encoded), c.plain);
  }
  EXPECT_EQ(UUDecodeStr("begin 644 f\r\n#0V%T\r\n`\r\nend\r\n"), "Cat");
  EXPECT_EQ(UUDecodeStr("#0V%"), "") << "a short line stops the decoder";
  EXPECT_EQ(UUDecodeStr("#0V%T\n\x7f\x7f"), "Cat");
}

TEST(Case, Latin1TableIndependentOfTheLocale) {
  // The mapping comes from a fixed table, so the result does not depend on the locale; some
  // lower-case letters have no upper-case form here and stay as they are.
  EXPECT_EQ(AnsiUpperCase("abc \xe4\xf6\xfc\xe9\xfe \xdf\xb5\xff\x9a"), "ABC \xc4\xd6\xdc\xc9\xde \xdf\xb5\x9f\x8a");
  EXPECT_EQ(AnsiLowerCase("ABC \xc4\xd6\xdc\xc0\xde \xd7\x9f\x8c"), "abc \xe4\xf6\xfc\xe0\xfe \xd7\xff\x9c");
  EXPECT_EQ(UpperCase("a\xe4"), "A\xe4") << "the plain forms change ASCII letters only";
  EXPECT_EQ(ChangeCase("aB\xe4\xc4\xf7\xd7"), "Ab\xc4\xe4\xf7\xd7");
  EXPECT_TRUE(EqualAnsiStrings("M\xdcller", "m\xfcLLER"));
  EXPECT_FALSE(EqualAnsiStrings("a", "ab"));
  EXPECT_EQ(CapitalizeString("hello wORLD-x2y 3d \xe4x"), "Hello WORLD-X2y 3d \xe4x");
  for (int c = 0; c < 256; ++c) {
    char ch = static_cast<char>(c);
    if (IsAnsiUpper(ch)) {
      EXPECT_EQ(AnsiUpperCaseChar(AnsiLowerCaseChar(ch)), ch) << c;
    }
  }
}

TEST(Case, DiphthongsAndHexEscapes) {
  EXPECT_EQ(ExpandDiphthongs("\xc4rger \xdf \xb5m"), "Aerger ss um");
  EXPECT_EQ(ExpandDiphthongs("\xd6L \xdc"), "OEL UE");
  EXPECT_EQ(ExpandDiphthongs("\xc4\xf6"), "Aeoe");

  // Each case pairs an escaped input with the expected text; anything that is not a complete
  // escape is left as written.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"x\\#41y", "xAy"},
      {"a\\\\b", "a\\b"},
      {"\\#4x", std::string("\x04x", 2)},  // a short code keeps the next character
      {"\\#zz", "\\#zz"},                  // no hex digit: left as written
      {"\\#", "\\#"},
      {"end\\", "end\\"},
      {"\\n", "\\n"},
      {"\\\\#41", "\\#41"},  // the escaped backslash is not rescanned
      {"\\#00a", std::string("\0a", 2)},
  };
  for (const auto& c : cases) EXPECT_EQ(ProcessHexChars(c.in), c.out) << c.in;
}

TEST(Case, OemAndAnsiAreInverses) {
  EXPECT_EQ(WinAnsiString("\x84\x94\x81\xe1 ok"), "\xe4\xf6\xfc\xdf ok");
  EXPECT_EQ(OEMString("\xe4\xf6\xfc\xdf\x83"), "\x84\x94\x81\xe1\x9f");
  std::string all;
  // Codes 1..255 must round-trip in both orders of conversion, which makes the two tables inverse
  // permutations over that range.
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  EXPECT_EQ(OEMString(WinAnsiString(all)), all);
  EXPECT_EQ(WinAnsiString(OEMString(all)), all);
  EXPECT_EQ(WinAnsiString(std::string(300, 'a')).size(), 255u);
}

TEST(Scrambler, PermutationReproducibleFromTheSeed) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  // These checks hold for whatever tables are current: 0 maps to 0 and the output is a
  // rearrangement of the 256 codes.
  std::string first = Scramble(all);
  EXPECT_EQ(first[0], '\0');
  EXPECT_EQ(DeScramble(first), all);
  std::string sorted = first;
  std::sort(sorted.begin(), sorted.end());
  std::string expected_sorted = all;
  std::sort(expected_sorted.begin(), expected_sorted.end());
  EXPECT_EQ(sorted, expected_sorted) << "a permutation";

  // The caller's seed is set first so that InitScramble's restore of RandSeed can be observed.
  const uint64_t caller_seed = QEL_platform::RandSeed = 12345;
  InitScramble(7);
  EXPECT_EQ(QEL_platform::RandSeed, caller_seed) << "the caller's generator is left alone";
  std::string seven = Scramble("secret text");
  // A different seed must change the output, and reseeding with 7 must reproduce it exactly.
  InitScramble(8);
  EXPECT_NE(Scramble("secret text"), seven);
  InitScramble(7);
  EXPECT_EQ(Scramble("secret text"), seven);
  EXPECT_EQ(DeScramble(seven), "secret text");
}

}  // namespace
}  // namespace QEL_stringl
