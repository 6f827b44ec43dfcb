/*
 * Tests the text file class from end to end on temporary files: line splitting on every line end,
 * Eof and Eoln at each position, free-format integer and real reading with error 106 on bad
 * tokens, formatted writing with widths and CR LF, and error codes for wrong state, direction and
 * failed opens. Rewrite output reaches the named file only on Close, which the move and failure
 * tests rely on. An empty name stands for the process's standard streams.
 */
#include <qel/platform/textfile/textfile.h>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <qel/platform/streams/atomicfile_testing.h>
#include <qel/platform/textfile/textfile_testing.h>

namespace QEL_platform {
namespace {

using test::ErrorCodeOf;
using test::ReadAll;
using test::TempFile;

// ------------------------------------------------------------ lines

TEST(TextFileLines, EveryKindOfLineEndSplitsLines) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"CR", "ab\rcd\r", {"ab", "cd"}},
      {"LF", "ab\ncd\n", {"ab", "cd"}},
      {"mixed", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"final line without end", "ab\r\ncd", {"ab", "cd"}},
      {"empty lines", "\r\n\n\r\r\nx", {"", "", "", "", "x"}},
      {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
      {"blank and TAB kept", " a\tb \r\n", {" a\tb "}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    TempFile tmp(c.content);
    TTextFile f(tmp.Name());
    f.Reset();
    std::vector<std::string> got;
    while (!f.Eof()) {
      std::string s;
      f.Readln(s);
      got.push_back(s);
    }
    EXPECT_EQ(got, c.lines) << c.name;
    f.Close();
  }
}

TEST(TextFileLines, LoneLFCanBeAnOrdinaryCharacter) {
  TempFile tmp("a\nb\r\nc\n\rd");
  TTextFile f(tmp.Name());
  // With lone LFs ordinary, only CR and CR LF end lines. So "a\nb\r\n" is one line, "c\n\r" ends
  // at the CR, and "d" is last.
  f.SetLoneLFEndsLine(false);
  f.Reset();
  std::string s;
  f.Readln(s);
  EXPECT_EQ(s, "a\nb");
  f.Readln(s);
  EXPECT_EQ(s, "c\n");
  f.Readln(s);
  EXPECT_EQ(s, "d");
  EXPECT_TRUE(f.Eof());
}

TEST(TextFileLines, EofAndEolnFollowThePosition) {
  // Lines are "x" ended by CR LF, an empty line ended by LF, and "y" without an end.
  TempFile tmp("x\r\n\ny");
  TTextFile f(tmp.Name());
  f.Reset();
  char c;
  EXPECT_FALSE(f.Eof());
  EXPECT_FALSE(f.Eoln());
  f.Read(c);
  EXPECT_EQ(c, 'x');
  EXPECT_TRUE(f.Eoln());
  // Read of a char consumes line-end bytes one at a time. After the CR, Eoln is no longer asked
  // until the LF is read.
  f.Read(c);  // the line-end bytes are characters too
  EXPECT_EQ(c, '\r');
  f.Read(c);
  EXPECT_EQ(c, '\n');
  EXPECT_TRUE(f.Eoln());  // the lone LF of the empty second line
  f.Readln();
  EXPECT_FALSE(f.Eoln());
  f.Read(c);
  EXPECT_EQ(c, 'y');
  EXPECT_TRUE(f.Eof());
  EXPECT_TRUE(f.Eoln());
  // After the end Read yields Ctrl-Z, and Readln of a string gives an empty string, overwriting
  // "old".
  f.Read(c);  // past the end: Ctrl-Z, nothing consumed, no error
  EXPECT_EQ(c, '\x1A');
  f.Readln();
  std::string s = "old";
  f.Readln(s);
  EXPECT_EQ(s, "");
}

TEST(TextFileLines, SeekEofAndSeekEolnSkipWhiteSpace) {
  TempFile tmp("  \t 5 \t\r\n \r\n\t ");
  TTextFile f(tmp.Name());
  f.Reset();
  // Only blanks and TABs precede the 5, so SeekEoln skips them and reports false.
  EXPECT_FALSE(f.SeekEoln());
  char c;
  f.Read(c);
  EXPECT_EQ(c, '5');
  EXPECT_TRUE(f.SeekEoln());
  EXPECT_FALSE(f.Eof());
  // The rest is blanks, TABs and CR LF only, so SeekEof skips to the end.
  EXPECT_TRUE(f.SeekEof());
  EXPECT_TRUE(f.Eof());
}

TEST(TextFileLines, LinesLongerThanTheBufferAndCRLFAcrossItsEdge) {
  // 64 KiB is the buffer; put a CR as the last byte of the first fill.
  std::string first(64 * 1024 - 1, 'a');
  // The second line is about three buffers long.
  std::string second(200000, 'b');
  TempFile tmp(first + "\r\n" + second + "\n" + "end");
  TTextFile f(tmp.Name());
  f.Reset();
  std::string s;
  f.Readln(s);
  EXPECT_EQ(s, first);
  f.Readln(s);
  EXPECT_EQ(s, second);
  f.Readln(s);
  EXPECT_EQ(s, "end");
  EXPECT_TRUE(f.Eof());
}

// ------------------------------------------------------------ numbers

TEST(TextFileNumbers, IntegersInFreeFormat) {
  struct Case {
    const char* content;
    std::vector<int64_t> values;  // read one after another into int32_t
  };
  const std::vector<Case> cases = {
      {"12 -7 +3", {12, -7, 3}},
      {"  1\r\n\r\n\t 2\n3\r4", {1, 2, 3, 4}},
      {"$1F -$10 $ffffffff $7FFFFFFF", {31, -16, -1, 2147483647}},
      {"2147483647 -2147483648 007", {2147483647, -2147483648LL, 7}},
      {"5", {5, 0, 0}},        // at the end: 0 without error
      {"5 \r\n \t", {5, 0}},   // trailing white space only
      {"", {0}},
  };
  for (const Case& c : cases) {
    TempFile tmp(c.content);
    TTextFile f(tmp.Name());
    f.Reset();
    for (int64_t expected : c.values) {
      // -99 marks a value left unset; each case expects it overwritten.
      int32_t v = -99;
      f.Read(v);
      EXPECT_EQ(v, expected) << '"' << c.content << '"';
    }
  }
}

TEST(TextFileNumbers, SixtyFourBitIntegers) {
  // The last value, 2^32, shows that 64-bit reads are not cut to 32 bits.
  TempFile tmp("9223372036854775807 -9223372036854775808 $FFFFFFFFFFFFFFFF -$8000000000000000 4294967296");
  TTextFile f(tmp.Name());
  f.Reset();
  // -$8000000000000000 negates INT64_MIN, which wraps back to INT64_MIN.
  const int64_t expected[] = {INT64_MAX, INT64_MIN, -1, INT64_MIN, 4294967296LL};
  for (int64_t e : expected) {
    int64_t v = 0;
    f.Read(v);
    EXPECT_EQ(v, e);
  }
}

TEST(TextFileNumbers, BadIntegerTokensRaise106AndAreConsumed) {
  // Each token fails the integer syntax or the int32_t range: "2147483648" is one past INT32_MAX,
  // "$100000000" needs 33 bits, and "1e3", "0x10", "1,000" are not integer syntax.
  const char* bad[] = {"12abc", "1.5", "-", "+", "$", "$G", "--1", "1e3", "2147483648", "-2147483649",
                       "$100000000", "0x10", "1,000"};
  for (const char* token : bad) {
    TempFile tmp(std::string(token) + " 42");
    TTextFile f(tmp.Name());
    f.Reset();
    int32_t v = -99;
    EXPECT_EQ(ErrorCodeOf([&] { f.Read(v); }), ioInvalidNumber) << token;
    // A refused token leaves the variable as it was.
    EXPECT_EQ(v, -99) << token;
    // The bad token was consumed whole, so the next read finds 42.
    f.Read(v);  // reading goes on after the bad token
    EXPECT_EQ(v, 42) << token;
  }
  // One past INT64_MAX in decimal is refused for a 64-bit target.
  TempFile tmp("9223372036854775808");
  TTextFile f(tmp.Name());
  f.Reset();
  int64_t v;
  EXPECT_EQ(ErrorCodeOf([&] { f.Read(v); }), ioInvalidNumber);
}

TEST(TextFileNumbers, Reals) {
  struct Case {
    const char* token;
    double value;
  };
  const std::vector<Case> cases = {
      {"1.5", 1.5},        {"-2.25", -2.25},  {"+3", 3},           {"5.", 5},
      {".5", 0.5},         {"1e3", 1000},     {"1.5E-2", 0.015},   {"-7E+2", -700},
      {"0.1", 0.1},        {"1e-400", 0},     {"4.9e-324", 4.9e-324},
      {"1.7976931348623157e308", 1.7976931348623157e308},
  };
  for (const Case& c : cases) {
    // Leading CR LF and blanks are skipped before the number.
    TempFile tmp(std::string("\r\n  ") + c.token + "\r\n");
    TTextFile f(tmp.Name());
    f.Reset();
    double v = -99;
    f.Read(v);
    EXPECT_EQ(v, c.value) << c.token;
    // The number leaves its trailing CR LF, which SeekEof then passes.
    EXPECT_TRUE(f.SeekEof());
  }
  // Refused are a missing exponent or mantissa, a second point, a comma, hexadecimal, inf and nan,
  // overflow (1e400), trailing junk, and a sign apart from its digits.
  for (const char* token : {"1e", "e5", ".", "1.2.3", "1,5", "$10", "inf", "nan", "1e400", "1.5x", "- 1"}) {
    TempFile tmp(token);
    TTextFile f(tmp.Name());
    f.Reset();
    double v = -99;
    EXPECT_EQ(ErrorCodeOf([&] { f.Read(v); }), ioInvalidNumber) << token;
    EXPECT_EQ(v, -99) << token;
  }
}

TEST(TextFileNumbers, LongDoubleKeepsItsPrecisionAndRange) {
  TempFile tmp("0.1 1e4000 -1e-4940");
  TTextFile f(tmp.Name());
  f.Reset();
  long double v;
  f.Read(v);
  // long double 0.1 differs from the double 0.1 widened, so a conversion through double would fail
  // this check.
  EXPECT_EQ(v, 0.1L);
  EXPECT_NE(v, static_cast<long double>(0.1));
  f.Read(v);
  // 1e4000 is beyond double's range but within long double's.
  EXPECT_EQ(v, 1e4000L);
  f.Read(v);
  EXPECT_LT(v, 0);
  // -1e-4940 keeps its sign and is a tiny denormal rather than zero.
  EXPECT_GT(v, -1e-4930L);
}

TEST(TextFileNumbers, ANumberEndsAtWhiteSpaceAndLeavesIt) {
  // The mixed reads of structure files: numbers, then fixed characters.
  TempFile tmp("  1.0  2.5 C   0  3 rest\r\nnext");
  TTextFile f(tmp.Name());
  f.Reset();
  double x, y;
  f.Read(x);
  f.Read(y);
  char sym[3];
  // After "2.5" the blank that ended the number is still there, so three chars read give " C ".
  for (char& c : sym) f.Read(c);
  EXPECT_EQ(std::string(sym, 3), " C ");
  int32_t a, b;
  f.Read(a);
  // Readln after the 3 drops " rest" and the CR LF, so the next line is "next".
  f.Readln(b);
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(y, 2.5);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 3);
  std::string s;
  f.Readln(s);
  EXPECT_EQ(s, "next");
}

TEST(TextFileNumbers, HugeTokenIsRefusedWithoutHoldingIt) {
  // A 1 MiB run of digits is far above kMaxNumberToken. It is refused and skipped, and the 8 after
  // it is still read.
  TempFile tmp(std::string(1 << 20, '7') + " 8");
  TTextFile f(tmp.Name());
  f.Reset();
  int64_t v = 0;
  EXPECT_EQ(ErrorCodeOf([&] { f.Read(v); }), ioInvalidNumber);
  f.Read(v);
  EXPECT_EQ(v, 8);
}

// ------------------------------------------------------------ writing

TEST(TextFileWrite, WritesWithWidthsAndCRLF) {
  TempFile tmp;
  TTextFile f(tmp.Name());
  f.Rewrite();
  f.Write("ab");
  // A width pads on the left: 'c' in 3 gives "  c", 42 in 5 gives "   42"; "s" in 2 gives " s".
  f.Write('c', 3);
  f.Write(42, 5);
  f.Write(-7);
  f.Writeln(std::string("s"), 2);
  f.Writeln(true);
  // Without a width a real uses the default scientific form, " 1.50000000000000E+0000".
  f.Writeln(1.5);
  f.Writeln(2.0, 0, 3);
  // Two decimals in width 8: -0.125 becomes "   -0.13".
  f.Writeln(-0.125, 8, 2);
  f.Writeln(static_cast<int64_t>(INT64_MIN));
  f.Writeln(uint64_t{18446744073709551615u});
  f.Writeln();
  f.Close();
  EXPECT_EQ(ReadAll(tmp.Name()),
            "ab  c   42-7 s\r\nTRUE\r\n 1.50000000000000E+0000\r\n2.000\r\n   -0.13\r\n"
            "-9223372036854775808\r\n18446744073709551615\r\n\r\n");
}

TEST(TextFileWrite, RoundTripOfNumbersAndLines) {
  TempFile tmp;
  const std::vector<double> reals = {0, -0.5, 3.14159, 1e300, -2.5e-300, 123456.789};
  {
    TTextFile f(tmp.Name());
    f.Rewrite();
    f.Writeln("header line");
    for (int i = 0; i < 1000; ++i) f.Write(i * 7 - 3000, 6);
    f.Writeln();
    // Width 26 with -1 decimals keeps enough digits for EXPECT_DOUBLE_EQ to match on reading back.
    for (double r : reals) f.Writeln(r, 26, -1);
    f.Close();
  }
  TTextFile f(tmp.Name());
  f.Reset();
  std::string s;
  f.Readln(s);
  EXPECT_EQ(s, "header line");
  for (int i = 0; i < 1000; ++i) {
    int32_t v;
    f.Read(v);
    ASSERT_EQ(v, i * 7 - 3000);
  }
  for (double r : reals) {
    double v;
    f.Read(v);
    EXPECT_DOUBLE_EQ(v, r);
  }
  EXPECT_TRUE(f.SeekEof());
}

TEST(TextFileWrite, AppendAddsAtTheEnd) {
  TempFile tmp("first\r\n");
  TTextFile f(tmp.Name());
  f.Append();
  f.Writeln("second");
  f.Close();
  EXPECT_EQ(ReadAll(tmp.Name()), "first\r\nsecond\r\n");
}

TEST(TextFileWrite, LargeOutputIsComplete) {
  TempFile tmp;
  TTextFile f(tmp.Name());
  f.Rewrite();
  std::string line(1000, 'x');
  for (int i = 0; i < 300; ++i) f.Writeln(line);
  f.Close();
  // Each line is 1000 x's plus CR LF, so 1002 bytes per line.
  EXPECT_EQ(ReadAll(tmp.Name()).size(), 300u * 1002u);
}

TEST(TextFileWrite, WriteFailuresAreReported) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  TTextFile f("/dev/full");
  f.Rewrite();
  // Writes to /dev/full fail with ENOSPC, so the failure appears only when buffered data is
  // written.
  f.Writeln("lost");  // buffered: the failure shows at Flush or Close
  EXPECT_EQ(ErrorCodeOf([&] { f.Flush(); }), ioWriteFailed);
  f.Writeln("lost again");
  EXPECT_EQ(ErrorCodeOf([&] { f.Close(); }), ioWriteFailed);
  // A Close that raised still leaves the file closed.
  EXPECT_FALSE(f.IsOpen());
  // Enough data to overflow the buffer fails inside Write itself.
  f.Rewrite();
  // 100000 bytes exceed the 64 KiB buffer, so Write must flush inside itself.
  std::string big(100000, 'z');
  EXPECT_EQ(ErrorCodeOf([&] { f.Write(big); }), ioWriteFailed);
  f.Close();
}

// ------------------------------------------------------------ state errors

TEST(TextFileErrors, OpeningFailuresCarryClassicCodes) {
  TempFile tmp;
  std::string missing = tmp.Name() + ".missing";
  TTextFile f(missing);
  EXPECT_EQ(ErrorCodeOf([&] { f.Reset(); }), ioFileNotFound);
  EXPECT_EQ(ErrorCodeOf([&] { f.Append(); }), ioFileNotFound);
  // The ".nodir" directory does not exist, so the failure is "path not found" rather than "file
  // not found".
  f.Assign(tmp.Name() + ".nodir/file.txt");
  EXPECT_EQ(ErrorCodeOf([&] { f.Rewrite(); }), ioPathNotFound);
  f.Assign(test::TempDir());
  EXPECT_EQ(ErrorCodeOf([&] { f.Reset(); }), ioAccessDenied);
  TTextFile never;
  EXPECT_EQ(ErrorCodeOf([&] { never.Reset(); }), ioNotAssigned);
  try {
    TTextFile g(missing);
    g.Reset();
    FAIL();
  } catch (const EInOutError& e) {
    // The exception message contains the file name.
    EXPECT_NE(e.Message().find(missing), std::string::npos);
  }
}

TEST(TextFileErrors, WrongStateOrDirection) {
  TempFile tmp("1 2\r\n");
  TTextFile f(tmp.Name());
  int32_t v;
  std::string s;
  // Before any open, reading, Eof, writing and Close all raise 103.
  EXPECT_EQ(ErrorCodeOf([&] { f.Read(v); }), ioNotOpen);
  EXPECT_EQ(ErrorCodeOf([&] { f.Eof(); }), ioNotOpen);
  EXPECT_EQ(ErrorCodeOf([&] { f.Writeln("x"); }), ioNotOpen);
  EXPECT_EQ(ErrorCodeOf([&] { f.Close(); }), ioNotOpen);
  f.Reset();
  EXPECT_EQ(ErrorCodeOf([&] { f.Writeln("x"); }), ioNotOpenForOutput);
  EXPECT_EQ(ErrorCodeOf([&] { f.Flush(); }), ioNotOpenForOutput);
  // Rewrite on an input file reopens it for output, and then reading fails with the input code.
  f.Rewrite();  // reopening closes first
  EXPECT_EQ(ErrorCodeOf([&] { f.Read(v); }), ioNotOpenForInput);
  EXPECT_EQ(ErrorCodeOf([&] { f.Readln(s); }), ioNotOpenForInput);
  EXPECT_EQ(ErrorCodeOf([&] { f.Eoln(); }), ioNotOpenForInput);
  f.Close();
}

TEST(TextFileErrors, MovedFileKeepsItsStateAndOnlyCloseReplacesTheFile) {
  TempFile tmp("old\r\n");
  {
    TTextFile a(tmp.Name());
    a.Rewrite();
    a.Write("one ");
    TTextFile b(std::move(a));
    // The moved-from file is closed and the moved-to one writes on where it stopped.
    EXPECT_FALSE(a.IsOpen());
    b.Write("two");
    TTextFile c;
    c = std::move(b);
    c.Writeln();
    c.Flush();
    // Output that was never closed, as when a writer throws half-way, is
    // incomplete: the file keeps what it held.
    EXPECT_EQ(ReadAll(tmp.Name()), "old\r\n");
    TTextFile d;
    d = std::move(c);
    d.Close();
  }
  // Only d's Close put the moved output in place.
  EXPECT_EQ(ReadAll(tmp.Name()), "one two\r\n");
  {
    TTextFile e(tmp.Name());
    e.Rewrite();
    e.Writeln("lost");
  }
  // e is destroyed without Close, so its output is dropped and the previous content stays.
  EXPECT_EQ(ReadAll(tmp.Name()), "one two\r\n");
}

TEST(TextFileErrors, EmptyNameMeansTheStandardStreamsWhichStayOpen) {
  TempFile in("7 8\r\n");
  TempFile out;
  int saved_in = dup(STDIN_FILENO), saved_out = dup(STDOUT_FILENO);
  int in_fd = open(in.Name().c_str(), O_RDONLY), out_fd = open(out.Name().c_str(), O_WRONLY);
  ASSERT_GE(in_fd, 0);
  ASSERT_GE(out_fd, 0);
  // Flushing stdout first keeps earlier test output out of the redirected file.
  fflush(stdout);
  dup2(in_fd, STDIN_FILENO);
  dup2(out_fd, STDOUT_FILENO);
  int32_t a = 0, b = 0;
  {
    TTextFile f("");
    f.Reset();
    f.Read(a);
    f.Readln(b);
    f.Close();
    f.Rewrite();
    f.Writeln(a + b);
    f.Close();
  }
  // Both descriptors still work after Close.
  bool stdin_open = fcntl(STDIN_FILENO, F_GETFD) != -1;
  bool stdout_open = write(STDOUT_FILENO, "x", 1) == 1;
  dup2(saved_in, STDIN_FILENO);
  dup2(saved_out, STDOUT_FILENO);
  close(saved_in);
  close(saved_out);
  close(in_fd);
  close(out_fd);
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 8);
  EXPECT_TRUE(stdin_open);
  EXPECT_TRUE(stdout_open);
  // "15" with CR LF from the file, then the raw "x" written afterwards to descriptor 1.
  EXPECT_EQ(ReadAll(out.Name()), "15\r\nx");
}

// Rewrite goes through the atomic file: a write that fails leaves the old
// file as it was.
TEST(TextFile, FailedRewriteLosesNothing) {
  testing::ExpectFailedWritesLoseNothing([](const std::string& name) {
    TTextFile f(name);
    f.Rewrite();
    f.Writeln(std::string(100, 'x'));
    f.Close();
    return true;
  });
}

}  // namespace
}  // namespace QEL_platform
