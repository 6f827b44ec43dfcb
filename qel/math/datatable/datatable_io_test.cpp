/*
 * Tests the CSV and ASC import and export of TDataTable, and how missing cells reach numeric code.
 * MakeAwkward builds a 4x4 table whose names and values stress quoting, line breaks, non-ASCII
 * bytes and shortest-digit output. Snapshot condenses a table so a test can show that a failed
 * import changed nothing. The CSV tests check byte-exact round trips per delimiter, RFC 4180
 * parsing, when a column turns nominal, the row-attribute range and exact error messages. The ASC
 * test checks round trips, result codes, stream rewinding and pasting into part of a table, and
 * the last test follows a text and an empty cell into NaN-aware accessors, a t-test and a curve
 * fit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <qel/base/filesys/filesys_testing.h>
#include <qel/math/datatable/datatable.h>
#include <qel/math/fit/curvefit.h>
#include <qel/math/statis/stattests.h>
#include <qel/math/vector/vector.h>
#include <qel/platform/streams/streams.h>

namespace QEL_datatable {
namespace {

// A table with awkward names, empty cells, a nominal column and values that
// need every digit.
void MakeAwkward(TDataTable& t) {
  // The column names hold all four CSV delimiters, a tab, double quotes, non-ASCII bytes and edge
  // blanks, so each name must be quoted on export.
  t.Resize(4, 4);
  t.SetColName(1, "plain");
  t.SetColName(2, "with, comma; semi: colon\ttab");
  t.SetColName(3, "\"quoted\" and \xE4\xF6\xFC\xDF");
  t.SetColName(4, " padded ");
  // The row names add an embedded CR LF and an empty name, which only quoting keeps intact.
  const std::vector<std::string> rows = {"r1", "two\r\nlines", "", "\xC9l\xE8ve"};
  for (int32_t r = 1; r <= 4; ++r) {
    t.SetRowName(r, rows[static_cast<size_t>(r - 1)]);
    t.SetElem(1, r, r * 0.1 + 1e-17 * r);
    t.SetElem(2, r, -1.0 / (r * 3.0));
    // Column 4 mixes 1e300 with subnormal multiples of 5e-324, exercising both the shortest-digit
    // and the fixed-point output.
    t.SetElem(4, r, r == 2 ? 1e300 : 5e-324 * r);
  }
  // Cells (2,3) and (4,1) become empty, so they export as empty fields.
  t.SetIsEmpty(2, 3, true);
  t.SetIsEmpty(4, 1, true);
  // Column 3 turns nominal with two identifiers, one holding a comma and quotes; odd rows get that
  // one.
  for (int32_t r = 1; r <= 4; ++r) t.SetMScaleType(3, stNominal), t.SetElemNominal(3, r, r % 2 ? "odd, \"x\"" : "even");
}

// std::to_string prints six decimals, so tiny values all read 0.000000; the dimensions and the two
// CRCs cover names, attributes and states alongside them.
std::string Snapshot(const TDataTable& t) {
  std::string s = std::to_string(t.NrOfColumns()) + "x" + std::to_string(t.NrOfRows()) + "|" +
                  t.CRCofNamesAndAttributes() + t.CRCofCellStates() + "|";
  for (int32_t r = 1; r <= t.NrOfRows(); ++r)
    for (int32_t c = 1; c <= t.NrOfColumns(); ++c) s += std::to_string(t.GetElem(c, r)) + ",";
  return s;
}

// Exporting with Precision -1 and re-importing must reproduce the same bytes and the same doubles
// for every delimiter, with and without row names.
TEST(DataTableCSV, RoundTripsAreByteExactForEveryDelimiter) {
  TDataTable t;
  MakeAwkward(t);
  for (TCSVDelimiters d : {csvComma, csvColon, csvSemicolon, csvTab})
    for (bool rowNames : {false, true}) {
      SCOPED_TRACE(std::to_string(d) + (rowNames ? " with row names" : ""));
      const std::string text = t.CSVText(-1, d, true, rowNames);
      QEL_platform::TStringStream in(text);
      TDataTable back;
      back.ImportFromCSVStream(in, "mem", d, true, rowNames);
      EXPECT_EQ(back.CSVText(-1, d, true, rowNames), text);
      ASSERT_EQ(back.NrOfColumns(), 4);
      ASSERT_EQ(back.NrOfRows(), 4);
      for (int32_t c = 1; c <= 4; ++c) EXPECT_EQ(back.GetColName(c), t.GetColName(c));
      for (int32_t r = 1; r <= 4; ++r) {
        if (rowNames) {
          EXPECT_EQ(back.GetRowName(r), t.GetRowName(r));
        }
        for (int32_t c : {1, 2, 4}) {
          // Empty cells must come back empty; column 3 is compared by identifier text instead.
          EXPECT_EQ(back.GetIsEmpty(c, r), !t.GetIsNumber(c, r));
          if (t.GetIsNumber(c, r)) {
            EXPECT_EQ(back.GetElem(c, r), t.GetElem(c, r));
          }
        }
        EXPECT_EQ(back.GetElemNominal(3, r), t.GetElemNominal(3, r));
      }
      EXPECT_EQ(back.GetMScaleType(3), stNominal);
      // Detecting the delimiter finds comma and semicolon files too.
      if (d == csvComma || d == csvSemicolon) {
        QEL_platform::TStringStream again(text);
        TDataTable detected;
        detected.ImportFromCSVStream(again, "mem", csvUnknown, true, rowNames);
        EXPECT_EQ(detected.CSVText(-1, d, true, rowNames), text);
      }
    }
  // Row attributes and a quote around every field survive as well.
  t.SetRowAttrib(2, 200);
  // Precision 3, quotes on every field and the attribute column take the other paths of Field and
  // CSVText; the value 200 checks the attribute parse.
  const std::string text = t.CSVText(3, csvComma, true, true, true, true);
  QEL_platform::TStringStream in(text);
  TDataTable back;
  back.ImportFromCSVStream(in, "mem", csvComma, true, true, true);
  EXPECT_EQ(back.CSVText(3, csvComma, true, true, true, true), text);
  EXPECT_EQ(back.GetRowAttrib(2), 200);
}

// The input uses doubled quotes, a quoted CR LF and comma, and an empty last field; column 2 holds
// only texts and becomes nominal.
TEST(DataTableCSV, ReadsRFC4180Text) {
  const std::string text =
      "id,\"note\",value\r\n"
      "1,\"says \"\"hi\"\"\",2.5\r\n"
      "2,\"a\r\nb, c\",\r\n"
      "3,plain,-1e-3\r\n";
  QEL_platform::TStringStream in(text);
  TDataTable t;
  t.ImportFromCSVStream(in, "mem", csvComma, true, false);
  ASSERT_EQ(t.NrOfColumns(), 3);
  ASSERT_EQ(t.NrOfRows(), 3);
  EXPECT_EQ(t.GetColName(2), "note");
  EXPECT_EQ(t.GetMScaleType(2), stNominal);
  EXPECT_EQ(t.GetElemNominal(2, 1), "says \"hi\"");
  // The empty field after the quoted line break is an empty cell, not a parse error.
  EXPECT_TRUE(t.GetIsEmpty(3, 2));
  EXPECT_EQ(t.GetElem(3, 3), -0.001);
  EXPECT_EQ(t.GetMScaleType(1), stInterval);
  // Too many distinct or too long texts cannot be identifiers: invalid cells.
  QEL_platform::TStringStream longText("v\r\n1\r\na text longer than ten\r\n");
  t.ImportFromCSVStream(longText, "mem", csvComma, true, false);
  EXPECT_EQ(t.GetMScaleType(1), stInterval);
  EXPECT_EQ(t.GetCellState(1, 2), csNoNumber);
  EXPECT_EQ(t.GetElem(1, 1), 1);
}

TEST(DataTableCSV, AsManyTextsAsNumbersMakeANominalColumn) {
  // Column k: two texts and two numbers (the empty field counts for
  // neither) is a tie and becomes nominal, its numbers identifiers in the
  // order they first appear; one number more keeps it interval, the texts
  // then being cells without a number.
  QEL_platform::TStringStream tie("k,v\r\na,1\r\n1,2\r\nb,3\r\n2,4\r\n,5\r\n");
  TDataTable t;
  t.ImportFromCSVStream(tie, "mem", csvComma, true, false);
  ASSERT_EQ(t.NrOfRows(), 5);
  EXPECT_EQ(t.GetMScaleType(1), stNominal);
  const char* ids[] = {"a", "1", "b", "2"};
  for (int32_t r = 1; r <= 4; ++r) {
    EXPECT_EQ(t.GetElemNominal(1, r), ids[r - 1]) << r;
    // Identifiers are numbered from 1 in order of first appearance.
    EXPECT_EQ(t.GetElem(1, r), r);
  }
  EXPECT_TRUE(t.GetIsEmpty(1, 5));
  EXPECT_EQ(t.GetMScaleType(2), stInterval);

  QEL_platform::TStringStream more("k,v\r\na,1\r\n1,2\r\nb,3\r\n2,4\r\n3,5\r\n");
  t.ImportFromCSVStream(more, "mem", csvComma, true, false);
  EXPECT_EQ(t.GetMScaleType(1), stInterval);
  // Rows 1 and 3 held texts; the numbers in rows 2 and 5 keep the values they were read with.
  EXPECT_EQ(t.GetCellState(1, 1), csNoNumber);
  EXPECT_EQ(t.GetCellState(1, 3), csNoNumber);
  EXPECT_EQ(t.GetElem(1, 2), 1);
  EXPECT_EQ(t.GetElem(1, 5), 3);
}

// 255 is the last attribute accepted; 256 and -1 must throw.
TEST(DataTableCSV, RowAttributesRunFrom0To255) {
  for (const auto& [text, ok] : {std::pair{"0,1\r\n255,2\r\n", true}, std::pair{"0,1\r\n256,2\r\n", false},
                                 std::pair{"-1,1\r\n", false}}) {
    QEL_platform::TStringStream in(text);
    TDataTable t;
    if (ok) {
      // Without column names the first record is data, so row 2 holds the 255.
      t.ImportFromCSVStream(in, "mem", csvComma, false, false, true);
      EXPECT_EQ(t.GetRowAttrib(2), 255);
    } else {
      EXPECT_THROW(t.ImportFromCSVStream(in, "mem", csvComma, false, false, true), EQELDataTableError) << text;
    }
  }
}

TEST(DataTableCSV, MalformedInputLeavesTheTableAsItWas) {
  struct Case {
    std::string text, message;
  };
  const std::vector<Case> cases = {
      {"a,b\r\n1,2\r\n3,\"4\r\n", "mem: line 3, column 2: quoted cell not closed before the end of the input"},
      {"a,b\r\n1,2\r\n3,4,5\r\n", "mem: line 3, column 3: the row has 3 fields, the first row has 2"},
      {"a,b\r\n1\r\n", "mem: line 2, column 2: the row has 1 fields, the first row has 2"},
      {std::string("a,b\r\n1,\0\r\n", 10), "mem: line 2, column 2: binary byte 0x00"},
      {"a,b\r\n1,\"2\"x\r\n", "mem: line 2, column 2: text after the closing quote"},
      {"a,b\r\n1," + std::string(70000, '9') + "\r\n", "mem: line 2, column 2: cell longer than 65536 bytes"},
      {"a,b\r\n", "mem: line 1, column 1: no rows of data"},
  };
  TDataTable t;
  MakeAwkward(t);
  const std::string before = Snapshot(t);
  int events = 0;
  // All three change events count into one total, which must stay 0, because a failed import fires
  // nothing.
  t.OnChange = t.OnChangeSetup = t.OnChangeNames = [&](QEL_platform::TObject*) { ++events; };
  for (const Case& c : cases) {
    QEL_platform::TStringStream in(c.text);
    try {
      t.ImportFromCSVStream(in, "mem", csvComma, true, false);
      ADD_FAILURE() << c.message;
    } catch (const EQELDataTableError& e) {
      // Messages are compared by prefix: source, line and column, then the description.
      EXPECT_EQ(e.Message().substr(0, c.message.size()), c.message);
    }
    EXPECT_EQ(Snapshot(t), before);
  }
  EXPECT_EQ(events, 0);
}

TEST(DataTableCSV, FilesAndTheirErrors) {
  QEL_filesys::testing::TempTree tree;
  TDataTable t;
  MakeAwkward(t);
  const std::string path = tree.Path("t.csv");
  // A semicolon file with row names; its bytes must equal CSVText exactly.
  t.ExportAsCSV(path, -1, csvSemicolon, true, true);
  TDataTable back;
  back.ImportFromCSV(path, csvSemicolon, true, true);
  EXPECT_EQ(back.CSVText(-1, csvSemicolon, true, true), t.CSVText(-1, csvSemicolon, true, true));
  EXPECT_EQ(QEL_filesys::testing::ReadAll(path), t.CSVText(-1, csvSemicolon, true, true));
  try {
    // Importing a directory must fail with the path and a plain reason.
    back.ImportFromCSV(tree.MakeDir("dir"), csvComma, true, false);
    ADD_FAILURE();
  } catch (const EQELDataTableError& e) {
    EXPECT_EQ(e.Message(), tree.Path("dir") + ": is a directory, not a file");
  }
}

// A round trip through a string stream must keep the comment, names, attribute, exact doubles and
// empty state.
TEST(DataTableASC, RoundTripAndResultCodes) {
  TDataTable t;
  t.Resize(3, 2);
  t.SetFComment("measured in the lab");
  t.SetColName(1, "a b");
  t.SetRowName(2, "second row");
  t.SetRowAttrib(1, 4);
  t.SetElem(1, 1, 0.1);
  t.SetElem(3, 2, -2.5e-300);
  t.SetIsEmpty(2, 2, true);
  QEL_platform::TStringStream s;
  t.ExportAsASC(s, -1);
  s.SetPosition(0);
  TDataTable back;
  ASSERT_EQ(back.ImportASC(s), 0);
  EXPECT_EQ(back.Comment(), "measured in the lab");
  EXPECT_EQ(back.GetColName(1), "a b");
  EXPECT_EQ(back.GetRowName(2), "second row");
  EXPECT_EQ(back.GetRowAttrib(1), 4);
  EXPECT_EQ(back.GetElem(1, 1), 0.1);
  EXPECT_EQ(back.GetElem(3, 2), -2.5e-300);
  EXPECT_TRUE(back.GetIsEmpty(2, 2));
  EXPECT_EQ(back.CRCofNamesAndAttributes(), t.CRCofNamesAndAttributes());

  // head declares a 2x2 table with attributes, names and quoted column names; each case below
  // breaks one later part.
  const std::string head = "c\r\n2\t;cols\r\n2\t;rows\r\nTRUE TRUE TRUE\r\n\"x\" \"y\"\r\n";
  struct Case {
    std::string text;
    int32_t code;
  };
  // The first two cases fail in the header and return the header reader's codes; the rest fail in
  // the body with the codes ParseASC defines.
  for (const Case& c : std::vector<Case>{{"c\r\ntwo\r\n2\r\nTRUE TRUE TRUE\r\n", 255},
                                         {"c\r\n2\r\n2\r\nTRUE MAYBE TRUE\r\n", 253},
                                         {head + "1 \"a\" 1 2\r\nx \"b\" 3 4\r\n", 251},
                                         {head + "1 \"a\" 1 2\r\n2 \"b\" 3 four\r\n", 250},
                                         {head + "1 \"a\" 1 2\r\n", 250},
                                         {head + "1 \"a\" 1 2\r\n2 \"b\" 3\r\n", 249},
                                         {"c\r\n2000000000\r\n2000000000\r\nTRUE TRUE TRUE\r\n\"x\" \"y\"\r\n", 249}}) {
    QEL_platform::TStringStream bad(c.text);
    const std::string before = Snapshot(back);
    EXPECT_EQ(back.ImportASC(bad), c.code) << c.text;
    // A failed import rewinds the stream to where it started and leaves the table as it was.
    EXPECT_EQ(bad.Position(), 0);
    EXPECT_EQ(Snapshot(back), before);
  }
  // Into a part of another table, which grows to hold it.
  QEL_platform::TStringStream part(head + "1 \"a\" 1 2\r\n2 \"b\" 3 4\r\n");
  TDataTable big;
  ASSERT_EQ(big.ReadFromASC(part, 2, 3, true), 0);
  EXPECT_EQ(big.NrOfColumns(), 3);
  EXPECT_EQ(big.NrOfRows(), 4);
  EXPECT_EQ(big.GetElem(3, 4), 4);
  EXPECT_EQ(big.GetColName(2), "x");
  EXPECT_EQ(big.GetRowName(3), "a");
  EXPECT_EQ(big.GetColName(1), "C-1");

  QEL_filesys::testing::TempTree tree;
  // ExportAsASC reports success as an empty string and failure, here a missing directory, as a
  // message.
  EXPECT_EQ(t.ExportAsASC(tree.Path("t.asc"), 4), "");
  EXPECT_NE(t.ExportAsASC(tree.Path("no/such/dir/t.asc"), 4), "");
  TDataTable fromFile;
  ASSERT_EQ(fromFile.ImportASC(tree.Path("t.asc")), 0);
  EXPECT_EQ(fromFile.GetElem(1, 1), 0.1);
}

}  // namespace
}  // namespace QEL_datatable

namespace QEL_datatable {
namespace {

// A text and an empty cell in a column of numbers hold 0 in the matrix; the
// numeric accessors report them as missing, and the tests and fits that
// receive them refuse instead of computing with 0.
TEST(DataTableNumbers, MissingCellsReadAsNaNOrAreSkipped) {
  // Column x holds three numbers, one text and one empty field, so it stays numeric with two
  // missing cells; cell (1,2) is the text.
  QEL_platform::TStringStream in("x,y\r\n1.5,2\r\nabc,3\r\n,4\r\n2.5,5\r\n3.5,6\r\n");
  TDataTable t;
  t.ImportFromCSVStream(in, "mem", csvComma, true, false);
  ASSERT_EQ(t.NrOfRows(), 5);
  EXPECT_EQ(t.GetElem(1, 2), 0);  // the stored value, as documented
  EXPECT_TRUE(std::isnan(t.GetNumElem(1, 2)));
  EXPECT_TRUE(std::isnan(t.GetNumElem(1, 3)));
  EXPECT_EQ(t.GetNumElem(1, 4), 2.5);
  // Reading outside the table also gives NaN.
  EXPECT_TRUE(std::isnan(t.GetNumElem(3, 1)));  // outside the table
  std::vector<double> col = t.NumColumn(1);
  ASSERT_EQ(col.size(), 5u);
  EXPECT_EQ(std::count_if(col.begin(), col.end(), [](double v) { return std::isnan(v); }), 2);
  int32_t leftOut = -1;
  // Skipping drops both missing cells and reports how many were left out.
  EXPECT_EQ(t.NumColumnSkipping(1, leftOut), (std::vector<double>{1.5, 2.5, 3.5}));
  EXPECT_EQ(leftOut, 2);
  EXPECT_EQ(t.NumColumnSkipping(2, leftOut).size(), 5u);
  EXPECT_EQ(leftOut, 0);
  EXPECT_TRUE(t.NumColumn(9).empty());

  // The column holding NaN goes into a t-test, which must refuse it with an error naming the
  // function.
  QEL_vector::TVector x{std::span<const double>(col)};
  std::vector<double> yv = t.NumColumn(2);
  QEL_vector::TVector y{std::span<const double>(yv)};
  try {
    QEL_statis::Perform2SampleTTest(&x, &y, QEL_statis::ttHeteroScedastic, false);
    ADD_FAILURE() << "a NaN reached the t-test";
  } catch (const QEL_qelbase::EQELStatisError& e) {
    EXPECT_NE(std::string(e.what()).find("Perform2SampleTTest"), std::string::npos) << e.what();
  }
  // The fit accepts one good point, then rejects the NaN and keeps only that point.
  QEL_math2::TCurveFit fit;
  fit.EnterStatValue(1, 2);
  try {
    fit.EnterStatValue(col[1], yv[1]);
    ADD_FAILURE() << "a NaN reached the fit";
  } catch (const QEL_qelbase::EQELMath2Error& e) {
    EXPECT_STREQ(e.what(), "EnterStatValue: value is NaN or infinite");
  }
  EXPECT_EQ(fit.NumData(), 1);
  EXPECT_EQ(fit.GetMeanX(), 1);
}

}  // namespace
}  // namespace QEL_datatable
