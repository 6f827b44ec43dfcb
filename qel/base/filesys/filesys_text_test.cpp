/*
 * Runs the text-file functions on fixed inputs, both in a scratch tree and in string streams. The
 * ASC header cases go through the file form and the stream form with sentinel outputs, so any
 * field the reader leaves untouched shows up. Permission cases go through RunUnprivileged so that
 * they also hold when the tests run as the superuser.
 */
#include <qel/base/filesys/filesys_text.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <qel/base/filesys/filesys_testing.h>
#include <qel/platform/streams/streams.h>
#include <qel/platform/sysutils/sysutils.h>

namespace QEL_filesys {
namespace {

using testing::ReadAll;
using testing::TempTree;

struct AscHeader {
  // None of the cases supplies -1 or -7, so an output the reader never wrote stays recognizable.
  int32_t result = -1, cols = -7, rows = -7;
  std::string comment;
  bool ra = false, cn = false, rn = false, fourth = false;
};

AscHeader FromFile(const std::string& Path) {
  AscHeader h;
  h.result = ReadHeaderOfASC(Path, h.comment, h.cols, h.rows, h.ra, h.cn, h.rn, h.fourth);
  return h;
}

AscHeader FromStream(const std::string& Text, int64_t* PosAfter = nullptr) {
  QEL_platform::TStringStream s(Text);
  AscHeader h;
  h.result = ReadHeaderOfASC(s, h.comment, h.cols, h.rows, h.ra, h.cn, h.rn, h.fourth);
  // The position after the call shows where the stream form stopped reading.
  if (PosAfter != nullptr) *PosAfter = s.Position();
  return h;
}

// Both forms agree on CR LF files; expected values per header text.
TEST(ReadHeaderOfASC, BothFormsOnCRLFHeaders) {
  struct Case {
    const char* text;
    int32_t result, cols, rows;
    bool ra, cn, rn, fourth;
  } cases[] = {
      {"test\r\n2 ;c\r\n10 ;r\r\nFALSE TRUE FALSE ;x\r\n", 0, 2, 10, false, true, false, false},
      {"test\r\n2\t;nr. of columns\r\n5\t;nr. of rows\r\nFALSE TRUE FALSE\t;row attributes\r\n", 0, 2, 5, false,
       true, false, false},
      {"c\r\n3\r\n4\r\ntrue false false true\r\n", 0, 3, 4, true, false, false, true},
      {"c\r\n3\r\n4\r\nTRUEFALSETRUE\r\n", 0, 3, 4, true, false, true, false},
      {"c\r\n3\r\n4\r\nTRUE MAYBE FALSE\r\n", 253, 3, 4, true, false, false, false},
      {"c\r\ntwo\r\n4\r\nTRUE TRUE TRUE\r\n", 255, -7, -7, false, false, false, false},
      {"c\r\n2\r\nten\r\nTRUE TRUE TRUE\r\n", 254, 2, -7, false, false, false, false},
      {"c\r\n99999999999\r\n4\r\nTRUE TRUE TRUE\r\n", 255, -7, -7, false, false, false, false},
      {"c\r\n-3\r\n+4\r\nFALSE FALSE FALSE\r\n", 0, -3, 4, false, false, false, false},
      // Counts at the edges of 32 bits: the extremes read, one beyond fails
      // instead of wrapping.
      {"c\r\n2147483647\r\n-2147483648\r\nFALSE FALSE FALSE\r\n", 0, 2147483647, -2147483647 - 1, false,
       false, false, false},
      {"c\r\n-2147483648\r\n2147483647\r\nFALSE FALSE FALSE\r\n", 0, -2147483647 - 1, 2147483647, false,
       false, false, false},
      {"c\r\n2147483648\r\n4\r\nFALSE FALSE FALSE\r\n", 255, -7, -7, false, false, false, false},
      {"c\r\n-2147483649\r\n4\r\nFALSE FALSE FALSE\r\n", 255, -7, -7, false, false, false, false},
      {"c\r\n2\r\n2147483648\r\nFALSE FALSE FALSE\r\n", 254, 2, -7, false, false, false, false},
      {"c\r\n2\r\n-2147483649\r\nFALSE FALSE FALSE\r\n", 254, 2, -7, false, false, false, false},
  };
  TempTree t;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case is checked twice, once through a freshly written file and once through a string
    // stream, against one expected row.
    for (const AscHeader& h : {FromFile(t.Write("h.asc", c.text)), FromStream(c.text)}) {
      EXPECT_EQ(h.result, c.result);
      if (h.result == 255) continue;  // the file form has consumed a partial value
      EXPECT_EQ(h.cols, c.cols);
      // On 254 the rows and flags were never read, so only the columns are compared.
      if (h.result == 254) continue;
      EXPECT_EQ(h.rows, c.rows);
      EXPECT_EQ(h.ra, c.ra);
      EXPECT_EQ(h.cn, c.cn);
      EXPECT_EQ(h.rn, c.rn);
      EXPECT_EQ(h.fourth, c.fourth);
    }
  }
}

// Most tools on Unix-like systems end lines in LF alone; the file form reads
// such headers as the stream form does.
TEST(ReadHeaderOfASC, FileFormReadsLFOnlyFiles) {
  TempTree t;
  AscHeader h = FromFile(t.Write("lf.asc", "test\n2\n10\nFALSE TRUE FALSE\n1 2\n"));
  EXPECT_EQ(h.result, 0);
  EXPECT_EQ(h.comment, "test");
  EXPECT_EQ(h.cols, 2);
  EXPECT_EQ(h.rows, 10);
  EXPECT_FALSE(h.ra);
  EXPECT_TRUE(h.cn);
  EXPECT_FALSE(h.rn);
  // A file that mixes CR LF and LF-only endings still yields the row count of the third header
  // line.
  EXPECT_EQ(FromFile(t.Write("mixed.asc", "c\r\n3\n4\r\nTRUE TRUE TRUE\n")).rows, 4);
}

TEST(ReadHeaderOfASC, FileFormRaisesForMissingFile) {
  TempTree t;
  AscHeader h;
  EXPECT_THROW(ReadHeaderOfASC(t.Path("missing.asc"), h.comment, h.cols, h.rows, h.ra, h.cn, h.rn, h.fourth),
               QEL_platform::EInOutError);
}

TEST(ReadHeaderOfASC, StreamFormReadsLFOnlyFilesAndStopsAfterLine4) {
  int64_t pos = 0;
  const std::string text = "test\n2 ;c\n10 ;r\nFALSE TRUE FALSE ;x\n1 2\n";
  AscHeader h = FromStream(text, &pos);
  EXPECT_EQ(h.result, 0);
  EXPECT_EQ(h.comment, "test");
  EXPECT_EQ(h.cols, 2);
  EXPECT_EQ(h.rows, 10);
  EXPECT_TRUE(h.cn);
  // The stream must stop just before the first data line, right after the flag line's LF.
  EXPECT_EQ(pos, static_cast<int64_t>(text.find("1 2")));
}

TEST(ReadHeaderOfASC, StreamFormReportsBadCountsAndTakesMissingOnesAsZero) {
  EXPECT_EQ(FromStream("c\n2x\n3\nTRUE TRUE TRUE\n").result, 255);
  // A blank count line before the end of the stream is not a count, so it fails.
  EXPECT_EQ(FromStream("c\n\n3\nTRUE TRUE TRUE\n").result, 255);
  EXPECT_EQ(FromStream("c\n2\n3.5\nTRUE TRUE TRUE\n").result, 254);
  // A stream holding only the comment reads both counts as 0 and then fails on the empty flag
  // line.
  AscHeader h = FromStream("c\n");
  EXPECT_EQ(h.cols, 0);
  EXPECT_EQ(h.rows, 0);
  EXPECT_EQ(h.result, 253);  // no flag words at all
}

TEST(AppendToTextFile, CreatesThenAppendsWithCRLF) {
  TempTree t;
  const std::string f = t.Path("log.txt");
  AppendToTextFile(f, "one");
  QEL_platform::TStringList lines;
  lines.Add("two");
  lines.Add("three");
  AppendToTextFile(f, lines);
  // The single line and both list lines each end in CR LF, in the order of the calls.
  EXPECT_EQ(ReadAll(f), "one\r\ntwo\r\nthree\r\n");
}

TEST(AppendToTextFile, FailureRaisesAndNeverTruncates) {
  TempTree t;
  t.OpenToOthers();
  const std::string f = t.Write("ro.txt", "keep me\r\n");
  // On a read-only file, only an unprivileged process is refused, which is why RunUnprivileged is
  // used.
  chmod(f.c_str(), 0444);
  int rc = testing::RunUnprivileged([&] {
    try {
      AppendToTextFile(f, "more");
      return 1;
    } catch (const QEL_platform::EInOutError&) {
      return 0;
    }
  });
  EXPECT_EQ(rc, 0);
  // The refused append left the content untouched.
  EXPECT_EQ(ReadAll(f), "keep me\r\n");
  // A missing parent directory makes open fail, and that raises as well.
  EXPECT_THROW(AppendToTextFile(t.Path("no/such/dir/x.txt"), "x"), QEL_platform::EInOutError);
}

TEST(TextFiles, CountLinesAndWords) {
  TempTree t;
  // An empty file has no lines, while a last line without a line end counts, giving 3 for
  // "x\ny\nlast".
  EXPECT_EQ(CountLinesInTextFile(t.Write("a.txt", "")), 0);
  EXPECT_EQ(CountLinesInTextFile(t.Write("b.txt", "x\r\ny\r\n")), 2);
  EXPECT_EQ(CountLinesInTextFile(t.Write("c.txt", "x\ny\nlast")), 3);

  QEL_platform::TTextFile f(t.Write("w.txt", "  alpha\tbeta\r\n\xE4\xF6 end"));
  f.Reset();
  EXPECT_EQ(ReadNextWordInTextFile(f), "alpha");
  EXPECT_EQ(ReadNextWordInTextFile(f), "beta");
  // Bytes from 128 up belong to words; the CR LF before them is skipped as blanks.
  EXPECT_EQ(ReadNextWordInTextFile(f), "\xE4\xF6");
  EXPECT_EQ(ReadNextWordInTextFile(f), "end");
  // At the end of the file the result is empty.
  EXPECT_EQ(ReadNextWordInTextFile(f), "");
  f.Close();
}

TEST(TextFiles, DetectAndFindStrings) {
  TempTree t;
  const std::string f = t.Write("s.txt", "abc\r\ndefGHI\r\nxyz\r\n");
  struct Case {
    const char* text;
    bool ignore;
    int32_t max, expected;
  } cases[] = {
      {"GHI", false, 100, 7},  {"ghi", false, 100, 0}, {"ghi", true, 100, 7}, {"GHI", false, 7, 7},
      {"GHI", false, 6, 0},    {"xyz", false, 100, 10}, {"", false, 100, 0},   {"a", false, 0, 0},
  };
  // Traced for "GHI" with MaxChars 6: "abc" adds 3 and "defGHI" holds it at position 4, giving 7,
  // which is over 6, so the result is 0; with MaxChars 7 it is found. "xyz" gives 3 + 6 + 1 = 10,
  // with line ends excluded.
  for (const Case& c : cases)
    EXPECT_EQ(DetectStringInFile(f, c.text, c.ignore, c.max), c.expected) << c.text << " " << c.max;

  std::string line = "stale";
  // The result is the position within the matching line, not within the file.
  EXPECT_EQ(FindFirstMatchInTextFile(f, "GHI", false, line), 4);
  EXPECT_EQ(line, "defGHI");
  EXPECT_EQ(FindFirstMatchInTextFile(f, "nothing", false, line), 0);
  // A failed search clears the stale line.
  EXPECT_EQ(line, "");
  // With IgnoreCase, bytes from 128 up are also compared without case.
  const std::string g = t.Write("u.txt", "x\r\nGR\xDC\xDF\r\n");
  EXPECT_EQ(FindFirstMatchInTextFile(g, "gr\xFC\xDF", true, line), 1);  // Latin-1 case table
  EXPECT_EQ(line, "GR\xDC\xDF");
}

TEST(TextFiles, CheckTextFileTypeByFirstBytes) {
  TempTree t;
  struct Case {
    std::string bytes;
    TTextfileType type;
  } cases[] = {
      {"\xEF\xBB\xBFtext", tftUTF8},
      {std::string("\xFF\xFE\0\0", 4), tftUnicode4_le},
      {std::string("\0\0\xFE\xFF", 4), tftUnicode4_be},
      {std::string("\xFF\xFEh\0", 4), tftUnicode_le},
      {"\xFF\xFE", tftUnicode_le},  // two bytes are no UTF-32 mark
      {std::string("\xFF\xFE\0", 3), tftUnicode_le},
      {"\xFE\xFF", tftUnicode_be},
      {"{\\rtf1", tftRTF},
      {"plain", tftUnknown},
      {"", tftUnknown},
  };
  // Each case rewrites the same file, so no earlier content carries into the next case.
  for (const Case& c : cases) EXPECT_EQ(CheckTextFileType(t.Write("t.bin", c.bytes)), c.type);
  // A missing file raises rather than answering tftUnknown.
  EXPECT_THROW(CheckTextFileType(t.Path("missing")), QEL_platform::EInOutError);
}

}  // namespace
}  // namespace QEL_filesys
