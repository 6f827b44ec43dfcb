/*
 * Tests the stream helpers of streams_io.h on string and memory streams. They cover every
 * LineEndMode over one mixed text and end-of-stream reporting with positions between lines. They
 * also cover lines longer than the reader's block, binary number layouts and round trips (signed
 * zero, denormals, infinity, NaN), short reads, and the positions the searches leave.
 */
#include <qel/base/streams/streams_io.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace QEL_streams {
namespace {

using QEL_platform::TMemoryStream;
using QEL_platform::TStringStream;

// Calls ReadLnStream until it reports the end, so the last element is whatever followed the last
// terminator, an empty string when the text ends with one.
std::vector<std::string> AllLines(const std::string& data, int mode, bool* last_eos = nullptr) {
  TStringStream s(data);
  std::vector<std::string> lines;
  bool eos = false;
  while (!eos) lines.push_back(ReadLnStream(s, eos, mode));
  if (last_eos) *last_eos = eos;
  return lines;
}

using Lines = std::vector<std::string>;

TEST(ReadLnStream, EachLineEndMode) {
  // mixed holds CR LF, a lone LF, a lone CR and LF CR, so each mode ends lines at different
  // places; e.g. mode 2 ends on both bytes of the CR LF pair, giving an empty line after "a\tb".
  const std::string mixed = "a\tb\r\nc\nd\re\n\rf";
  struct Case {
    int mode;
    Lines lines;
  } cases[] = {
      {0, {"a\tb", "c", "de", "f"}},  // LF; CR dropped
      {1, {"a\tb", "cd", "e", "f"}},  // CR; LF dropped
      {2, {"a\tb", "", "c", "d", "e", "", "f"}},
      {3, {"a\tbcde", "f"}},         // only CR after LF
      {4, {"a\tb", "cdef"}},       // only LF after CR; lone CR and LF dropped
      {9, {"a\tbcdef"}},             // never
  };
  for (const auto& c : cases) EXPECT_EQ(AllLines(mixed, c.mode), c.lines) << "mode " << c.mode;
}

TEST(ReadLnStream, EndOfStreamComesWithTheLastLine) {
  TStringStream s("ab\r\ncd");
  bool eos = true;
  // In mode 4 the CR is dropped and the following LF ends the line, so the stream stands at 4,
  // just after it.
  EXPECT_EQ(ReadLnStream(s, eos, 4), "ab");
  EXPECT_FALSE(eos);
  EXPECT_EQ(s.Position(), 4);
  EXPECT_EQ(ReadLnStream(s, eos, 4), "cd");
  EXPECT_TRUE(eos);

  bool last = false;
  // A final LF does not report the end; the next call finds nothing and returns an empty line with
  // EndOfStream set.
  EXPECT_EQ(AllLines("x\n", 0, &last), (Lines{"x", ""}));
  EXPECT_EQ(AllLines("", 0), (Lines{""}));
}

TEST(ReadLnStream, LongLinesCrossTheReadBlocks) {
  std::string a(1000, 'a'), b(300, 'b');
  TStringStream s(a + "\n" + b + "\n");
  bool eos;
  EXPECT_EQ(ReadLnStream(s, eos, 0), a);
  // 1000 a's plus the LF leave the stream at 1001 although the reader fetched whole blocks; 1302
  // is 1001 plus 300 b's plus their LF.
  EXPECT_EQ(s.Position(), 1001);
  EXPECT_EQ(ReadLnStream(s, eos, 0), b);
  EXPECT_EQ(s.Position(), 1302);
}

TEST(BinaryNumbers, RoundTripInTheirByteLayouts) {
  TMemoryStream m;
  WriteLongintToStream(m, -2);
  WriteLongintToStream(m, 0x12345678);
  WriteExtendedToStream(m, 1.0L);
  ASSERT_EQ(m.Size(), 18);
  // After FE FF FF FF for -2 and 78 56 34 12, 1.0L gives significand 0x8000000000000000 (the
  // explicit integer bit) in bytes 8 to 15 and exponent 16383 = 0x3FFF in the last two.
  const uint8_t expected[18] = {0xFE, 0xFF, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
  for (int i = 0; i < 18; ++i) EXPECT_EQ(m.Memory()[i], expected[i]) << i;

  const long double values[] = {0.0L, -0.0L, 1.0L / 3, -1e4000L, LDBL_MIN / 8, LDBL_MAX, LDBL_TRUE_MIN, 123.456L};
  TMemoryStream e;
  for (long double v : values) WriteExtendedToStream(e, v);
  WriteExtendedToStream(e, HUGE_VALL);
  WriteExtendedToStream(e, NAN);
  e.SetPosition(0);
  m.SetPosition(0);
  bool err = true;
  EXPECT_EQ(ReadLongintFromStream(m, err), -2);
  EXPECT_FALSE(err);
  EXPECT_EQ(ReadLongintFromStream(m, err), 0x12345678);
  for (long double v : values) {
    long double r = ReadExtendedFromStream(e, err);
    EXPECT_FALSE(err);
    EXPECT_EQ(r, v);
    // signbit is checked too because -0.0L compares equal to 0.0L.
    EXPECT_EQ(std::signbit(r), std::signbit(v));
  }
  EXPECT_EQ(ReadExtendedFromStream(e, err), HUGE_VALL);
  EXPECT_TRUE(std::isnan(ReadExtendedFromStream(e, err)));
  EXPECT_FALSE(err);
}

TEST(BinaryNumbers, ShortReadsReportAnError) {
  TStringStream s("abc");
  bool err = false;
  // Three and nine bytes are one short of the 4 and 10 bytes each number needs.
  ReadLongintFromStream(s, err);
  EXPECT_TRUE(err);
  TStringStream t("123456789");
  ReadExtendedFromStream(t, err);
  EXPECT_TRUE(err);
}

TEST(StreamSearches, FindCountAndCollect) {
  TStringStream s("one\ntwo\nthree");
  s.SetPosition(4);
  // From position 4 the rest is "two\nthree", holding one LF; counting leaves the stream at its
  // end, 13.
  EXPECT_EQ(CountLinesInStream(s), 1);
  EXPECT_EQ(s.Position(), 13);
  s.SetPosition(0);
  EXPECT_TRUE(FindInStream(s, 'w'));
  // 'w' is byte 5, so the stream stands just after it at 6.
  EXPECT_EQ(s.Position(), 6);
  EXPECT_EQ(StreamAsString(s), "o\nthree");
  EXPECT_FALSE(FindInStream(s, 'w'));
  EXPECT_EQ(s.Position(), 13);
}

TEST(ReadStreamUntil, StopsJustAfterTheTextAcrossBlocks) {
  std::string head(300, 'x');
  TStringStream s("ab" + head + "<END>tail");
  s.SetPosition(2);
  int32_t status = 7;
  EXPECT_EQ(ReadStreamUntil(s, "<end>", status), head + "<END>");
  EXPECT_EQ(status, 0);
  // Reading began at 2, and 300 x's plus the five-byte marker end at 307.
  EXPECT_EQ(s.Position(), 307);
  EXPECT_EQ(StreamAsString(s), "tail");

  // The text may straddle the 256-byte blocks.
  std::string straddle(254, '.');
  TStringStream t(straddle + "MARKER!");
  EXPECT_EQ(ReadStreamUntil(t, "marker", status), straddle + "MARKER");
  // The first 256-byte block ends inside the marker after "MA"; the match is found in the second
  // block and the stream set back to 254 + 6 = 260, before the "!".
  EXPECT_EQ(t.Position(), 260);

  TStringStream u("no such text");
  EXPECT_EQ(ReadStreamUntil(u, "zzz", status), "no such text");
  EXPECT_EQ(status, -1);
  u.SetPosition(0);
  ReadStreamUntil(u, "", status);
  EXPECT_EQ(status, -1) << "an empty search text is never found";
}

TEST(WriteLnStream, EndsLinesWithCRLF) {
  TStringStream s;
  WriteStringStream(s, "a");
  WriteLnStream(s, "b");
  WriteLnStream(s, "");
  EXPECT_EQ(s.DataString(), "ab\r\n\r\n");
}

}  // namespace
}  // namespace QEL_streams
