/*
 * Checks ReadNumTable and the record reader against files written into a temporary tree.
 * Table-driven good inputs compare column names, sizes and cells, and malformed inputs compare
 * message text; standard input and endless generated inputs cover the remaining ways data arrives.
 * Each good case rewrites the same file name, so no case depends on another case's file. Error
 * messages are matched as substrings after the "path: " prefix, so an expected text may be a
 * leading part of the real one (for example "binary byte 0x01" of "binary byte 0x01 in text
 * input").
 */
#include <qel/math/datatable/numtable.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include <qel/base/filesys/filesys_testing.h>
#include <qel/math/datatable/records.h>

namespace QEL_datatable {
namespace {

using QEL_filesys::testing::TempTree;

// Expected value for a missing cell; SameCells treats two NaNs as equal, since NaN never compares
// equal with ==.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct GoodCase {
  const char* what;
  std::string text;
  TNumTableOptions options;
  std::vector<std::string> names;
  int rows;
  std::vector<double> cells;
};

// Compares cell vectors element by element, treating matching NaN positions as equal. Example: {1,
// NaN} matches {1, NaN} but not {1, 2}.
bool SameCells(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (!(a[k] == b[k] || (std::isnan(a[k]) && std::isnan(b[k])))) return false;
  return true;
}

TEST(NumTable, ReadsEveryLayout) {
  const std::vector<GoodCase> cases = {
      {"blanks and TABs", "1 2\t 3\n  4\t5 6  \n", {}, {"", "", ""}, 2, {1, 2, 3, 4, 5, 6}},
      {"comma, blanks around cells, header", "x, y\n1, 2\n3 ,4\n", {}, {"x", "y"}, 2, {1, 2, 3, 4}},
      {"semicolon beats decimal-free comma text", "a;\"b,c\"\n1;2\n", {}, {"a", "b,c"}, 1, {1, 2}},
      {"comments and blank lines", "# c\n\n  # c2\n1 2 # tail\n\n3 4\n#end", {}, {"", ""}, 2, {1, 2, 3, 4}},
      {"quoted names with quotes and line breaks", "\"a \"\"q\"\"\",\"two\nlines\"\n5,6\n", {},
       {"a \"q\"", "two\nlines"}, 1, {5, 6}},
      {"missing cells", "1,,3\nNA,nan,\"\"\n", {}, {"", "", ""}, 2, {1, kNaN, 3, kNaN, kNaN, kNaN}},
      {"CR LF and lone CR", "1,2\r\n3,4\r5,6", {}, {"", ""}, 3, {1, 2, 3, 4, 5, 6}},
      {"quoted numbers", "\"1.5\",\"-2e3\"\n", {}, {"", ""}, 1, {1.5, -2000}},
      {"header forced on numbers", "1 2\n3 4\n", {0, 1}, {"1", "2"}, 1, {3, 4}},
      {"strict TAB keeps empty cells", "1\t\t3\n\t5\t6\n", {'\t', -1}, {"", "", ""}, 2, {1, kNaN, 3, kNaN, 5, 6}},
      {"given separator overrides detection", "1,5;2\n", {',', 0}, {"", ""}, 1, {1, kNaN}},
      {"empty input", "", {}, {}, 0, {}},
      {"header only", "a,b\n", {}, {"a", "b"}, 0, {}},
      {"quoted names apart by blanks", "\"a b\"\t \"c\"\n1 2\n", {}, {"a b", "c"}, 1, {1, 2}},
      {"Latin-1 names", "\xE4rger;\xDF\n1;2\n", {}, {"\xE4rger", "\xDF"}, 1, {1, 2}},
  };
  TempTree tree;
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.what);
    // This case cannot be checked by its cell values. With the comma forced, "1,5;2" splits into
    // "1" and "5;2", and the second cell is not a number, so only the throw shows the comma was
    // used.
    if (std::string(c.what) == "given separator overrides detection") {
      // "5;2" is no number: the row must fail instead, proving the comma was used.
      EXPECT_THROW(ReadNumTable(tree.Write("t.txt", c.text), c.options), EQELDataTableError);
      continue;
    }
    // Every case writes "t.txt" again, overwriting the previous case's content.
    const TNumTable t = ReadNumTable(tree.Write("t.txt", c.text), c.options);
    EXPECT_EQ(t.ColumnNames, c.names);
    EXPECT_EQ(t.NumCols, static_cast<int>(c.names.size()));
    EXPECT_EQ(t.NumRows, c.rows);
    EXPECT_TRUE(SameCells(t.Cells, c.cells));
  }
}

TEST(NumTable, CellAndColumnAreOneBasedColumnFirst) {
  TempTree tree;
  const TNumTable t = ReadNumTable(tree.Write("t.csv", "p,q,r\n1,2,3\n4,5,6\n"));
  EXPECT_EQ(t.Cell(2, 1), 2);
  EXPECT_EQ(t.Cell(1, 2), 4);
  EXPECT_EQ(t.Cell(3, 2), 6);
  // Each pair has one index outside 1..3 columns or 1..2 rows, so each must yield 0 rather than
  // fail.
  for (auto [col, row] : {std::pair{0, 1}, {4, 1}, {1, 0}, {1, 3}}) EXPECT_EQ(t.Cell(col, row), 0);
  EXPECT_EQ(t.Column(3), (std::vector<double>{3, 6}));
  EXPECT_TRUE(t.Column(4).empty());
  EXPECT_EQ(FindNumTableColumn(t, "q"), 2);
  // No column is named "3", so the name is read as the column number 3.
  EXPECT_EQ(FindNumTableColumn(t, "3"), 3);
  // "4" is neither a name nor a number within the 3 columns, so the result is 0.
  EXPECT_EQ(FindNumTableColumn(t, "4"), 0);
  EXPECT_EQ(FindNumTableColumn(t, "s"), 0);
}

// Returns the message of the first EQELDataTableError, or "no error" when the read succeeds. Only
// that exception type is caught.
std::string ErrorOf(const std::string& path, const TNumTableOptions& options = {}) {
  try {
    ReadNumTable(path, options);
  } catch (const EQELDataTableError& e) {
    return e.Message();
  }
  return "no error";
}

TEST(NumTable, MalformedInputNamesLineAndColumn) {
  struct Case {
    std::string text, message;
  };
  const std::vector<Case> cases = {
      {"1,2,3\n4,5\n", "line 2, column 3: the row has 2 cells, the first row has 3"},
      {"# c\n1 2\n3 4 5\n", "line 3, column 3: the row has 3 cells, the first row has 2"},
      {"a,b\n1,x\n", "line 2, column 2: 'x' is not a number"},
      {"1,2\n3,\"4\n5\n", "line 2, column 2: quoted cell not closed before the end of the input"},
      {"1,2\n3,\"4\"x\n", "line 2, column 2: text after the closing quote"},
      {"1,2\n3,4\x01\n", "line 2, column 2: binary byte 0x01"},
      {"1 2\n1e999 2\n", "line 2, column 1: '1e999' is not a number"},
      {"1," + std::string(kMaxCellBytes + 1, '7') + "\n", "line 1, column 2: cell longer than 65536 bytes"},
  };
  TempTree tree;
  for (const Case& c : cases) {
    const std::string path = tree.Write("bad.csv", c.text);
    const std::string message = ErrorOf(path);
    // Uses find rather than equality, because the reader's message may continue past the expected
    // text, as with "text after the closing quote of a quoted cell".
    EXPECT_NE(message.find(path + ": " + c.message), std::string::npos) << message;
  }
  // With no header and blanks forced, "a" must be read as data, so it fails as a non-number in
  // column 1.
  EXPECT_NE(ErrorOf(tree.Write("h.txt", "a b\n"), {0, 0}).find("line 1, column 1: 'a' is not a number"),
            std::string::npos);
}

TEST(NumTable, DirectoriesAndMissingFilesAreNamed) {
  TempTree tree;
  const std::string dir = tree.MakeDir("d");
  // These two messages come from OpenReadBlock before any reading, so the whole message is
  // compared exactly.
  EXPECT_EQ(ErrorOf(dir), dir + ": is a directory, not a file");
  EXPECT_EQ(ErrorOf(tree.Path("none.csv")), tree.Path("none.csv") + ": no such file");
}

TEST(NumTable, DashReadsStandardInput) {
  TempTree tree;
  // Replaces descriptor 0 with the file, so that "-" reads it. The original standard input is kept
  // in saved and restored afterwards.
  const int file = ::open(tree.Write("in.txt", "v\n1\n2\n").c_str(), O_RDONLY);
  const int saved = ::dup(0);
  ASSERT_GE(file, 0);
  ::dup2(file, 0);
  ::close(file);
  TNumTable t;
  std::string error;
  // The exception is caught rather than left to escape, so standard input is restored on both
  // success and failure.
  try {
    t = ReadNumTable("-");
  } catch (const EQELDataTableError& e) {
    error = e.Message();
  }
  ::dup2(saved, 0);
  ::close(saved);
  EXPECT_EQ(error, "");
  EXPECT_EQ(t.ColumnNames, std::vector<std::string>{"v"});
  EXPECT_EQ(t.Column(1), (std::vector<double>{1, 2}));
}

// An endless input of one repeated pattern, counting what the reader asked for.
struct Endless {
  std::string pattern;
  size_t served = 0;
  // The returned callback captures this, so the Endless object must outlive every reader that uses
  // the callback.
  TReadBlock Block() {
    return [this](char* buffer, size_t size) {
      // Continues the pattern from where the previous call stopped, so the bytes repeat seamlessly
      // across calls of any size.
      for (size_t k = 0; k < size; ++k) buffer[k] = pattern[(served + k) % pattern.size()];
      served += size;
      // Always returns the full size and never 0, so the reader never sees an end of input and
      // must stop by raising.
      return size;
    };
  }
};

// Each pattern trips a different limit. "\0" fails as a binary byte. "7" grows one cell until
// kMaxCellBytes. "1," adds one cell per two bytes until kMaxRecordCells (2^20 cells, about 2 MiB).
// "\"ab" fails at the text after the closing quote. Separator detection reads up to kDetectWindow
// beforehand, so 8 MiB leaves room above that look-ahead.
TEST(NumTable, InputWithoutLineBreaksFailsAfterABoundedRead) {
  // Zeros (as from /dev/zero), one endless cell, endless cells, endless blanks
  // after a cell and an endless quoted cell all stop within a few megabytes.
  for (const std::string& pattern : {std::string(1, '\0'), std::string("7"), std::string("1,"), std::string("\"ab")}) {
    Endless input{pattern};
    TRecordReader reader(input.Block(), "endless");
    EXPECT_THROW(while (reader.Next()) {}, EQELDataTableError) << pattern;
    EXPECT_LT(input.served, size_t{8} << 20) << pattern;
  }
}

}  // namespace
}  // namespace QEL_datatable
