/*
 * Writes sample contents to temporary files and compares the lines read back, covering line ends,
 * byte order marks and lines that span blocks. A second test checks the exact messages raised for
 * an overlong line, a NUL byte, a directory and a missing file.
 */
#include <qel/platform/textfile/linereader.h>

#include <gtest/gtest.h>

#include <vector>

#include <qel/platform/sysutils/sysutils.h>
#include <qel/platform/textfile/textfile_testing.h>

namespace QEL_platform::test {
namespace {

// Every line of content as read with a limit of max bytes.
std::vector<std::string> Lines(const std::string& content, size_t max = TLineReader::kDefaultMaxLine) {
  TempFile f(content);
  TLineReader r(f.Name(), max);
  std::vector<std::string> lines;
  for (std::string line; r.Next(line);) lines.push_back(line);
  return lines;
}

// The message of the first exception from opening or reading name, or an empty string when all
// reads succeed; the default limit of 8 lets short inputs exceed it.
std::string Failure(const std::string& name, size_t max = 8) {
  try {
    TLineReader r(name, max);
    for (std::string line; r.Next(line);) {
    }
  } catch (const Exception& e) {
    return e.Message();
  }
  return "";
}

TEST(LineReader, LinesEndsAndMarks) {
  using V = std::vector<std::string>;
  struct {
    std::string content;
    V lines;
  } cases[] = {
      {"", {}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\rc", {"a", "b", "c"}},
      {"\n\n", {"", ""}},
      {"\xEF\xBB\xBFname\n1\n", {"name", "1"}},
      {"x\xEF\xBB\xBF\n", {"x\xEF\xBB\xBF"}},  // a mark inside a line is text
      {std::string(70000, 'y') + "\r\nz", {std::string(70000, 'y'), "z"}},  // across blocks
  };
  // The 70000-byte line is longer than one 64 KiB block, so it is joined across two reads.
  for (const auto& c : cases) EXPECT_EQ(Lines(c.content), c.lines) << c.content.substr(0, 20);
  // A line of exactly the limit is accepted.
  EXPECT_EQ(Lines("12345678\n", 8), V{"12345678"});
}

TEST(LineReader, RefusesWhatIsNoText) {
  TempFile longLine("ok\n123456789\n");
  EXPECT_EQ(Failure(longLine.Name()), longLine.Name() + ": line 2: longer than 8 bytes");
  TempFile binary(std::string("ok\nab\0cd\n", 9));
  EXPECT_EQ(Failure(binary.Name()), binary.Name() + ": line 2: binary input (a NUL byte)");
  EXPECT_EQ(Failure("/dev/zero", TLineReader::kDefaultMaxLine), "/dev/zero: line 1: binary input (a NUL byte)");
  EXPECT_NE(Failure("/tmp").find("Is a directory"), std::string::npos);
  EXPECT_NE(Failure("/no/such/file").find("No such file"), std::string::npos);
}

}  // namespace
}  // namespace QEL_platform::test
