/*
 * Exercises TStringArray through its public calls: cell bounds and the 255-character limit, reuse
 * and compaction of the text heap, sorting, searching, resizing, number parsing and the XML round
 * trip. Rows are logical and 1-based. GetSortOrder(r) names the stored row that logical row r
 * shows, so a sort changes that order, UnSort restores the loaded one and CommitSorting makes it
 * permanent. The helpers below read and fill columns in logical order, so each test can compare
 * plain vectors.
 */
#include <qel/base/dstruct/strarray.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <qel/base/filesys/filesys_testing.h>
#include <qel/base/stringl/stringl_case.h>
#include <qel/platform/streams/streams.h>

namespace QEL_dstruct {
namespace {

// Column Col of logical rows 1..NrOfRows.
std::vector<std::string> ColumnOf(const TStringArray& a, int32_t Col = 1) {
  std::vector<std::string> out;
  // Rows run 1..NrOfRows inclusive, so a fresh array yields a single empty string.
  for (int32_t r = 1; r <= a.NrOfRows(); ++r) out.push_back(a.GetString(Col, r));
  return out;
}

// After sorting {"b","a","c"} ascending this gives {2,1,3}: logical row 1 shows stored row 2.
std::vector<int32_t> OrderOf(const TStringArray& a) {
  std::vector<int32_t> out;
  for (int32_t r = 1; r <= a.NrOfRows(); ++r) out.push_back(a.GetSortOrder(r));
  return out;
}

// The row count is set first so every SetString lands on an existing row; texts[k] goes to logical
// row k+1 of column Col.
void Load(TStringArray& a, const std::vector<std::string>& texts, int32_t Col = 1) {
  a.SetNrOfRows(static_cast<int32_t>(texts.size()));
  for (size_t k = 0; k < texts.size(); ++k) a.SetString(Col, static_cast<int32_t>(k) + 1, texts[k]);
}

// A new array has one data column, one row and room for 10 rows; reads outside it give an empty
// string and writes outside it are dropped.
TEST(StringArray, NewArrayAndOutOfRangeAccess) {
  TStringArray a;
  EXPECT_EQ(a.NrOfColumns(), 1);
  EXPECT_EQ(a.NrOfRows(), 1);
  EXPECT_EQ(a.Capacity(), 10);
  // Columns 0 and 1 of row 1 exist and are empty; column 2, row 2, column -1 and row 0 lie
  // outside.
  for (auto [c, r] : {std::pair{0, 1}, {1, 1}, {2, 1}, {1, 2}, {-1, 1}, {1, 0}}) EXPECT_EQ(a.GetString(c, r), "");
  EXPECT_EQ(a.GetSortOrder(0), -1);
  EXPECT_EQ(a.GetSortOrder(1), 1);
  a.SetString(2, 1, "x");  // ignored
  // Column 0 can be written and read even though NrOfColumns counts only column 1.
  a.SetString(0, 1, "zero");
  EXPECT_EQ(a.GetString(0, 1), "zero");
  // Texts are cut to 255 characters: 300 'q's come back as 255.
  a.SetString(1, 1, std::string(300, 'q'));
  EXPECT_EQ(a.GetString(1, 1), std::string(255, 'q'));
  // Resize refuses zero columns and negative rows and leaves the size unchanged.
  EXPECT_FALSE(a.Resize(0, 3));
  EXPECT_FALSE(a.Resize(2, -1));
  EXPECT_EQ(a.NrOfRows(), 1);
}

// Overwriting a cell with a text of equal or greater length must leave the next cell intact: "abc"
// shrinks to "xy", then grows to 255 characters while row 2 keeps "neighbour".
TEST(StringArray, GrowingTextTakesNewSpaceAndSparesItsNeighbour) {
  TStringArray a;
  a.Resize(1, 2);
  a.SetString(1, 1, "abc");
  a.SetString(1, 2, "neighbour");
  a.SetString(1, 1, "xy");
  EXPECT_EQ(a.GetString(1, 1), "xy");
  for (const std::string& longer : {std::string("abc"), std::string("abcd"), std::string(255, 'z')}) {
    a.SetString(1, 1, longer);
    EXPECT_EQ(a.GetString(1, 1), longer);
    EXPECT_EQ(a.GetString(1, 2), "neighbour");
  }
}

TEST(StringArray, OverwritesReuseSpaceAndCollectionCompacts) {
  TStringArray a;
  a.Resize(3, 400);
  for (int32_t r = 1; r <= 400; ++r)
    for (int32_t c = 0; c <= 3; ++c) a.SetString(c, r, std::string(60, static_cast<char>('a' + (r + c) % 26)));
  const int64_t heap = a.HeapBytes();
  // Shorter texts go where the longer ones were: the heap does not grow.
  for (int32_t r = 1; r <= 400; ++r) a.SetString(1, r, "xy" + std::to_string(r));
  EXPECT_EQ(a.HeapBytes(), heap);
  // Longer ones need new space; a collection then packs every page, so
  // writing the same texts again finds room without new pages.
  for (int32_t r = 1; r <= 400; ++r) a.SetString(2, r, std::string(100, 'L') + std::to_string(r));
  const int64_t grown = a.HeapBytes();
  EXPECT_GT(grown, heap);
  std::vector<std::string> before;
  for (int32_t r = 1; r <= 400; ++r)
    for (int32_t c = 0; c <= 3; ++c) before.push_back(a.GetString(c, r));
  // Collection must not change any cell: all 1600 cells (400 rows by 4 columns) are compared
  // before and after.
  a.GarbageCollection();
  std::vector<std::string> after;
  for (int32_t r = 1; r <= 400; ++r)
    for (int32_t c = 0; c <= 3; ++c) after.push_back(a.GetString(c, r));
  EXPECT_EQ(after, before);
  // Each new text is one character longer than the one it replaces, yet the heap must stay at
  // grown.
  for (int32_t r = 1; r <= 400; ++r) a.SetString(2, r, std::string(101, 'M') + std::to_string(r));
  EXPECT_EQ(a.HeapBytes(), grown);
  EXPECT_EQ(a.GetString(2, 400), std::string(101, 'M') + "400");
  // Column 3 was never overwritten: row 7 still holds 60 copies of 'a' + (7 + 3) % 26.
  EXPECT_EQ(a.GetString(3, 7), std::string(60, static_cast<char>('a' + 10 % 26)));
}

// Sort changes only the logical view: UnSort brings back b,a,c. After CommitSorting, UnSort
// changes nothing and the order becomes the identity 1,2,3.
TEST(StringArray, SortUnsortCommit) {
  TStringArray a;
  Load(a, {"b", "a", "c"});
  a.Sort(1, 0, true);
  EXPECT_EQ(ColumnOf(a), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(OrderOf(a), (std::vector<int32_t>{2, 1, 3}));
  a.UnSort();
  EXPECT_EQ(ColumnOf(a), (std::vector<std::string>{"b", "a", "c"}));
  a.Sort(1, 0, false);
  EXPECT_EQ(ColumnOf(a), (std::vector<std::string>{"c", "b", "a"}));
  a.CommitSorting();
  a.UnSort();
  EXPECT_EQ(ColumnOf(a), (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(OrderOf(a), (std::vector<int32_t>{1, 2, 3}));
}

// Sorts on column 1 with case ignored and column 2 breaking ties. 'A'/'a' order by 3 < 9 and
// 'b'/'B' by 1 < 2, so column 2 reads 3,9,1,2.
TEST(StringArray, SortIgnoresCaseUsesSecondKeyAndReportsProgress) {
  TStringArray a;
  a.Resize(2, 4);
  const std::vector<std::pair<std::string, std::string>> rows = {{"B", "2"}, {"a", "9"}, {"b", "1"}, {"A", "3"}};
  for (int32_t r = 1; r <= 4; ++r) {
    a.SetString(1, r, rows[static_cast<size_t>(r - 1)].first);
    a.SetString(2, r, rows[static_cast<size_t>(r - 1)].second);
    a.SetRowAttrib(r, static_cast<uint8_t>(r));
  }
  std::vector<int32_t> percents;
  int changes = 0;
  a.OnPercentDone = [&](QEL_platform::TObject*, int32_t p) { percents.push_back(p); };
  a.OnChange = [&](QEL_platform::TObject*) { ++changes; };
  a.Sort(1, 2, true);
  EXPECT_EQ(ColumnOf(a, 2), (std::vector<std::string>{"3", "9", "1", "2"}));
  EXPECT_EQ(a.GetRowAttrib(1), 4);  // attributes travel with their rows
  // Progress is reported at least three times, from 0 to 100, and OnChange fires once for the one
  // Sort.
  ASSERT_GE(percents.size(), 3u);
  EXPECT_EQ(percents.front(), 0);
  EXPECT_EQ(percents.back(), 100);
  EXPECT_EQ(changes, 1);
}

// The fault this pins: a column that Sort ordered (case ignored, keys
// transformed) must be found by the binary search in every case.
TEST(StringArray, SortedColumnIsAlwaysFoundBySearch) {
  const std::vector<std::string> texts = {"The Zebra", "apple", "the apple", "Mango", "zebra", "banana", "Apple",
                                          "cherry", "The Cherry", "mango", "Kiwi", "kiwi", "date", "Fig"};
  // All four combinations of key transform and direction are run; each text is then searched both
  // with and without matching case.
  for (bool transform : {false, true})
    for (bool ascending : {true, false}) {
      // Bools print as 0 or 1, so "10" labels the pass with the transform on and descending order.
      SCOPED_TRACE(std::to_string(transform) + std::to_string(ascending));
      TStringArray a;
      Load(a, texts);
      if (transform)  // file-like ordering: a leading article does not count
        a.OnBeforeSortExchange = [](QEL_platform::TObject*, const std::string& in, std::string& out) {
          // Strips a leading "The " or "the " only when more follows, so "The Zebra" sorts as
          // "Zebra" while a bare "The " keeps its text.
          out = in.size() > 4 && (in.compare(0, 4, "The ") == 0 || in.compare(0, 4, "the ") == 0) ? in.substr(4) : in;
        };
      a.Sort(1, 0, ascending);
      for (const std::string& t : texts)
        for (bool matchCase : {true, false}) {
          // Starts at a value no row has, so a found row must have been set by the search.
          int32_t row = -5;
          ASSERT_TRUE(a.FindCellInSortedColumn(t, matchCase, 1, -1, -1, ascending, row)) << t;
          // With case ignored any spelling may be found, so only the lowered forms are compared.
          if (matchCase) EXPECT_EQ(a.GetString(1, row), t);
          else EXPECT_EQ(QEL_stringl::LowerCase(a.GetString(1, row)), QEL_stringl::LowerCase(t));
        }
      int32_t row;
      // "grape" would fall between the texts, but it is absent in every pass.
      EXPECT_FALSE(a.FindCellInSortedColumn("grape", false, 1, -1, -1, ascending, row));
    }
}

// The column is already ascending; hits at both ends are found, and a run of three "b"s answers
// with its first row.
TEST(StringArray, SearchInSortedColumnFindsEndsAndFirstOfRun) {
  TStringArray a;
  Load(a, {"a", "b", "b", "b", "c", "d"});
  int32_t row = 0;
  EXPECT_TRUE(a.FindCellInSortedColumn("d", true, 1, -1, -1, true, row));
  EXPECT_EQ(row, 6);
  EXPECT_TRUE(a.FindCellInSortedColumn("a", true, 1, -1, -1, true, row));
  EXPECT_EQ(row, 1);
  EXPECT_TRUE(a.FindCellInSortedColumn("b", true, 1, -1, -1, true, row));
  EXPECT_EQ(row, 2);
  // Inside a range starting in the run, the row moves up out of the range.
  EXPECT_TRUE(a.FindCellInSortedColumn("b", true, 1, 3, 6, true, row));
  EXPECT_EQ(row, 2);
  // "bb" sorts after every "b" and before "c", so the insertion point is row 5.
  EXPECT_FALSE(a.FindCellInSortedColumn("bb", true, 1, -1, -1, true, row));
  EXPECT_EQ(row, 5);  // where it would go
}

// InsertRow and RemoveRow act on logical rows of a sorted array and keep the order a permutation
// of 1..n.
TEST(StringArray, ResizeInsertRemoveKeepLogicalOrder) {
  TStringArray a;
  Load(a, {"b", "a", "c"});
  a.Sort(1, 0, true);
  // The sorted view is a,b,c; a blank row goes in at logical row 2 and pushes b and c down.
  a.InsertRow(2);
  EXPECT_EQ(ColumnOf(a), (std::vector<std::string>{"a", "", "b", "c"}));
  a.SetString(1, 2, "new");
  // Logical row 3 now holds "b"; removing it leaves a,new,c.
  a.RemoveRow(3);
  EXPECT_EQ(ColumnOf(a), (std::vector<std::string>{"a", "new", "c"}));
  std::vector<int32_t> order = OrderOf(a);
  std::sort(order.begin(), order.end());
  EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 3}));
  // A change of size shows the stored order again.
  TStringArray b;
  Load(b, {"b", "a", "c"});
  b.Sort(1, 0, true);
  b.SetNrOfRows(5);
  EXPECT_EQ(ColumnOf(b), (std::vector<std::string>{"b", "a", "c", "", ""}));
  // Shrinking to 2 drops stored row 3 ("c"), so growing back to 3 brings an empty row.
  b.SetNrOfRows(2);
  b.SetNrOfRows(3);
  EXPECT_EQ(ColumnOf(b), (std::vector<std::string>{"b", "a", ""}));
  b.SetNrOfColumns(2);
  EXPECT_EQ(ColumnOf(b), (std::vector<std::string>{"b", "a", ""}));
  // Capacity grows in whole steps: 10 rows fit in 10, and 25 rows give 30.
  EXPECT_EQ(b.Capacity(), 10);
  b.SetNrOfRows(25);
  EXPECT_EQ(b.Capacity(), 30);
  // One row: removing it empties it.
  TStringArray c;
  c.SetString(1, 1, "x");
  c.SetRowAttrib(1, 7);
  c.RemoveRow(1);
  // The row count stays at one; the text and the row attribute are reset instead.
  EXPECT_EQ(c.NrOfRows(), 1);
  EXPECT_EQ(c.GetString(1, 1), "");
  EXPECT_EQ(c.GetRowAttrib(1), 0);
}

TEST(StringArray, SortOrderStaysAPermutation) {
  TStringArray a;
  Load(a, {"x", "y", "z"});
  a.SetSortOrder(1, 3);  // row 1 shows stored row 3; row 3 takes row 1's old entry
  EXPECT_EQ(OrderOf(a), (std::vector<int32_t>{3, 2, 1}));
  // A stored row beyond the row count is refused, and the order stays 3,2,1.
  a.SetSortOrder(2, 9);
  EXPECT_EQ(OrderOf(a), (std::vector<int32_t>{3, 2, 1}));
  // A whole order is refused unless it lists each of 1..NrOfRows once; a duplicate, a short list
  // and a 0 all fail and change nothing.
  EXPECT_FALSE(a.SetSortOrder(QEL_qelbase::TIntArray{1, 1, 2}));
  EXPECT_FALSE(a.SetSortOrder(QEL_qelbase::TIntArray{1, 2}));
  EXPECT_FALSE(a.SetSortOrder(QEL_qelbase::TIntArray{0, 1, 2}));
  EXPECT_EQ(OrderOf(a), (std::vector<int32_t>{3, 2, 1}));
  // Over stored x,y,z the logical rows now show y,z,x; the commit makes that the stored order.
  EXPECT_TRUE(a.SetSortOrder(QEL_qelbase::TIntArray{2, 3, 1}));
  a.CommitSorting();
  a.SetString(1, 1, "changed");  // cells are not shared after the commit
  EXPECT_EQ(ColumnOf(a), (std::vector<std::string>{"changed", "z", "x"}));
}

// Cell texts are placed in column 0 and column 3 so that the column range and case handling decide
// each search.
TEST(StringArray, FindCellRangesAndCase) {
  TStringArray a;
  a.Resize(3, 3);
  a.SetString(0, 3, "Needle zero");
  a.SetString(3, 2, "a NEEDLE");
  int32_t col = -9, row = -9;
  EXPECT_TRUE(a.FindCell("needle", false, -1, 1, -1, -1, col, row));  // ColLow -1: every column
  EXPECT_EQ(col, 3);
  EXPECT_EQ(row, 2);
  // Both texts spell the word with capitals, so a case-sensitive search finds nothing.
  EXPECT_FALSE(a.FindCell("needle", true, -1, 3, -1, -1, col, row));
  EXPECT_TRUE(a.FindCell("needle", false, 3, 0, -1, 9, col, row));  // only RowLow -1: clamped to 1..3
  // An empty search text is never found.
  EXPECT_FALSE(a.FindCell("", false, -1, -1, -1, -1, col, row));
  // Exact matching compares the whole cell: "needle zero" matches column 0 of row 3, while plain
  // "needle" matches no cell.
  EXPECT_TRUE(a.FindCellExact("needle zero", false, -1, -1, 3, 3, col, row));
  EXPECT_EQ(col, 0);
  EXPECT_FALSE(a.FindCellExact("needle", false, -1, -1, -1, -1, col, row));
  EXPECT_TRUE(a.RowEmpty(1));
  EXPECT_FALSE(a.RowEmpty(2));
  EXPECT_TRUE(a.RowEmpty(3));  // column 0 does not count
  EXPECT_TRUE(a.ColumnEmpty(1));
  EXPECT_FALSE(a.ColumnEmpty(0));
}

TEST(StringArray, GetAsNumber) {
  TStringArray a;
  a.Resize(1, 6);
  const std::vector<std::string> texts = {" 1,5 ", "", "-2.5e3", "1,234.5", "abc", " 7 "};
  for (int32_t r = 1; r <= 6; ++r) a.SetString(1, r, texts[static_cast<size_t>(r - 1)]);
  // Surrounding spaces are ignored and a comma serves as the decimal separator; an empty cell
  // reads as 0.
  EXPECT_EQ(a.GetAsNumber(1, 1), 1.5);
  EXPECT_EQ(a.GetAsNumber(1, 2), 0);
  EXPECT_EQ(a.GetAsNumber(1, 3), -2500);
  EXPECT_EQ(a.GetAsNumber(1, 6), 7);
  // "1,234.5" is refused, and the message names the cell as [1,4], column first, and quotes the
  // text.
  try {
    a.GetAsNumber(1, 4);
    ADD_FAILURE();
  } catch (const EQELDStructError& e) {
    EXPECT_EQ(e.Message(), "Class TStringArray: invalid numeric string: [1,4]: 1,234.5");
  }
  EXPECT_THROW(a.GetAsNumber(1, 5), EQELDStructError);
}

TEST(StringArray, FillCopyRowClear) {
  TStringArray a;
  a.Resize(2, 3);
  // Fill reaches column 0 as well as the data columns.
  a.Fill("f");
  EXPECT_EQ(a.GetString(0, 3), "f");
  a.SetString(1, 1, "one");
  a.SetRowAttrib(1, 5);
  // Copies row 1 onto row 3, its row attribute included.
  a.CopyRow(1, 3);
  EXPECT_EQ(a.GetString(1, 3), "one");
  EXPECT_EQ(a.GetRowAttrib(3), 5);
  a.SetColAttrib(2, 9);
  // Filling with an empty text also clears row and column attributes but keeps three rows.
  a.Fill("");
  EXPECT_EQ(a.GetString(1, 1), "");
  EXPECT_EQ(a.GetRowAttrib(1), 0);
  EXPECT_EQ(a.GetColAttrib(2), 0);
  EXPECT_EQ(a.NrOfRows(), 3);
}

// A second array's envelope is written ahead of this one in the same stream, so the reader must
// skip to the id asked for. The test then checks that every cell comes back: escaped characters,
// line breaks and a full 255-byte text. File loading and a set of malformed bodies follow.
TEST(StringArray, XMLRoundTripAndRefusals) {
  TStringArray a;
  a.Resize(2, 4);
  const std::string odd = "a<b>&\"c\"\r\nd\t\xE4\xDF";
  a.SetString(0, 1, "zero");
  a.SetString(1, 2, odd);
  a.SetString(2, 3, std::string(255, '\xFF'));
  a.SetString(1, 4, " lead and trail ");
  a.SetString(1, 1, "b");
  a.SetString(1, 3, "a");
  a.Sort(1, 0, true);
  ASSERT_EQ(a.GetString(1, 3), odd);  // " lead and trail ", "a", odd, "b"
  QEL_platform::TStringStream s;
  {
    TStringArray other;
    other.SetString(1, 1, "other object");
    // Only the first envelope is written with a header.
    for (const std::string& line : other.XMLLines(true, "first")) s.Write(line.data(), line.size()), s.Write("\r\n", 2);
  }
  for (const std::string& line : a.XMLLines(false, "mine")) s.Write(line.data(), line.size()), s.Write("\r\n", 2);
  s.SetPosition(0);
  TStringArray b;
  ASSERT_TRUE(b.ReadFromXMLStream(s, "mine"));
  EXPECT_EQ(b.NrOfColumns(), 2);
  EXPECT_EQ(b.NrOfRows(), 4);
  // The reader receives the logical rows in sorted order, so b's stored rows match a's view.
  for (int32_t r = 1; r <= 4; ++r)
    for (int32_t c = 0; c <= 2; ++c) EXPECT_EQ(b.GetString(c, r), a.GetString(c, r)) << c << "," << r;

  QEL_filesys::testing::TempTree tree;
  ASSERT_TRUE(a.SaveAsXMLFile(tree.Path("a.xml"), "id"));
  TStringArray c;
  ASSERT_TRUE(c.LoadFromXMLFile(tree.Path("a.xml"), "id"));
  EXPECT_EQ(c.GetString(1, 3), odd);
  // A file with a different id, and a missing file, are both refused.
  EXPECT_FALSE(c.LoadFromXMLFile(tree.Path("a.xml"), "other"));
  EXPECT_FALSE(c.LoadFromXMLFile(tree.Path("none.xml"), ""));

  // Each body follows a valid root line and must be refused as a whole. The cases are a column
  // past numcols, row 0, an unknown entity, a missing end tag, zero columns, a size over the cell
  // limit, a cell before the sizes, and a 256-character text.
  const std::string head = "junk\n<strarray sig=\"QELKitset\" vers=\"1.0\" id=\"x\">\r\n";
  for (const std::string& body :
       {std::string("<numcols>1</numcols><numrows>1</numrows><cell col=2 row=1>x</cell></strarray>"),
        std::string("<numcols>1</numcols><numrows>1</numrows><cell col=1 row=0>x</cell></strarray>"),
        std::string("<numcols>1</numcols><numrows>1</numrows><cell col=1 row=1>&bogus;</cell></strarray>"),
        std::string("<numcols>1</numcols><numrows>1</numrows><cell col=1 row=1>x</cell>"),
        std::string("<numcols>0</numcols><numrows>1</numrows></strarray>"),
        std::string("<numcols>100000</numcols><numrows>100000</numrows></strarray>"),
        std::string("<cell col=1 row=1>x</cell><numcols>1</numcols><numrows>1</numrows></strarray>"),
        std::string("<numcols>1</numcols><numrows>1</numrows><cell col=1 row=1>") + std::string(256, 'x') +
            "</cell></strarray>"}) {
    QEL_platform::TStringStream bad(head + body);
    // "junk\n" is 5 bytes, so the read starts at the root line; a refusal must put the stream back
    // at 5 and leave c as it was.
    bad.SetPosition(5);
    EXPECT_FALSE(c.ReadFromXMLStream(bad, "x")) << body;
    EXPECT_EQ(bad.Position(), 5);
    EXPECT_EQ(c.GetString(1, 3), odd);
  }
}

}  // namespace
}  // namespace QEL_dstruct
