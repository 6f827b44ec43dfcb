/*
 * Checks that a TMatrix survives its XML form, text file, stream dump and binary file with every
 * element kept bit for bit, and that malformed input of each form is refused. On refusal, the
 * tests check that the matrix, its change notifications and, for streams, the read position are
 * left unchanged. A fixture gives each test its own temporary directory, which is deleted
 * afterwards. Matrices are built from rows with Mat and compared through Rows, and TChangeCounter
 * counts OnChange calls. The text-file tests also check the line number and reason a refused file
 * reports, and the message that the throwing loader raises.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include <qel/base/streams/streams_io.h>
#include <qel/math/matrix/mat4d.h>
#include <qel/math/matrix/matrix.h>
#include <qel/math/matrix/matrix_testing.h>
#include <qel/platform/textfile/extended.h>
#include <qel/platform/textfile/textfile_testing.h>

namespace QEL_matrix {
namespace {

using test::Mat;
using test::Rows;
using test::TChangeCounter;
using test::TRows;

// Values that a careless writer loses: signed zero, subnormals, extremes,
// infinities and a NaN.
std::unique_ptr<TMatrix> Awkward() {
  const double inf = std::numeric_limits<double>::infinity();
  // There are three rows of four columns; SetVal(4, 3, NaN) then replaces the last element of row
  // 3, which is written as 0.
  auto m = Mat({{0.1, -0.0, 4.9e-324, 1.7976931348623157e308},
                {-inf, inf, 1.0 / 3, -2.2250738585072014e-308},
                {123456789012345680.0, 1e-5, -7, 0}});
  m->SetVal(4, 3, std::nan(""));
  // The XML lookup and the binary-file round trip both rely on this identifier.
  m->DataID = "awk";
  return m;
}

// Bit for bit, NaNs included.
void ExpectSame(const TMatrix& a, const TMatrix& b) {
  // Sizes are asserted first so that the element loop never reads past the smaller matrix.
  ASSERT_EQ(a.NrOfColumns(), b.NrOfColumns());
  ASSERT_EQ(a.NrOfRows(), b.NrOfRows());
  for (int32_t r = 1; r <= a.NrOfRows(); ++r)
    for (int32_t c = 1; c <= a.NrOfColumns(); ++c) {
      double x = a.GetVal(c, r), y = b.GetVal(c, r);
      // memcmp is used instead of ==, because NaN != NaN would fail a correct load and -0.0 == 0.0
      // would hide a lost sign.
      EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << c << "," << r << ": " << x << " vs " << y;
    }
}

class MatrixFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Including the test name in the path keeps each test's files apart; remove_all in TearDown
    // deletes them all.
    dir_ = std::filesystem::temp_directory_path() /
           ("qel_matrix_io_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Write(const std::string& name, const std::string& text) const {
    QEL_platform::TFileStream f(Path(name), QEL_platform::fmCreate);
    f.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  }
  std::filesystem::path dir_;
};

TEST_F(MatrixFiles, EveryFormRoundTripsExactly) {
  auto m = Awkward();
  TMatrix back;

  ASSERT_TRUE(m->SaveAsXMLFile(Path("m.xml")));
  ASSERT_TRUE(back.LoadFromXMLFile(Path("m.xml"), "awk"));
  ExpectSame(*m, back);

  ASSERT_TRUE(m->StoreOnFile(Path("m.txt")));
  // Each load starts from a 1 x 1 matrix, so a pass shows that the loader itself restored the 4 x
  // 3 shape.
  back.Resize(1, 1);
  ASSERT_TRUE(back.LoadFromFile(Path("m.txt")));
  ExpectSame(*m, back);

  QEL_platform::TMemoryStream* stream = nullptr;
  // Passing a null pointer makes SaveToStream allocate the stream; the test then takes ownership
  // of it.
  ASSERT_TRUE(m->SaveToStream(stream));
  std::unique_ptr<QEL_platform::TMemoryStream> owned(stream);
  stream->SetPosition(0);
  back.Resize(1, 1);
  ASSERT_TRUE(back.LoadFromStream(stream));
  ExpectSame(*m, back);
  // The loader consumed exactly the dump, with nothing left unread.
  EXPECT_EQ(stream->Position(), stream->Size());

  ASSERT_TRUE(m->SaveBinary(Path("m.bin")));
  TMatrix bin;
  ASSERT_TRUE(bin.LoadBinary(Path("m.bin")));
  ExpectSame(*m, bin);
  // The binary file carries DataID back, unlike the XML reader.
  EXPECT_EQ(bin.DataID, "awk");
  int32_t c = 0, r = 0;
  std::string id;
  ASSERT_TRUE(TMatrix::ReadBinaryHeader(Path("m.bin"), c, r, id));
  EXPECT_EQ(c, 4);
  EXPECT_EQ(r, 3);
  EXPECT_EQ(id, "awk");
}

TEST_F(MatrixFiles, EmptyDimensionsRoundTripExceptInTheBinaryFile) {
  TMatrix m, back;
  // The matrix has no columns and three rows, since Resize takes columns first.
  m.Resize(0, 3);
  ASSERT_TRUE(m.StoreOnFile(Path("e.txt")));
  ASSERT_TRUE(back.LoadFromFile(Path("e.txt")));
  EXPECT_EQ(back.NrOfColumns(), 0);
  EXPECT_EQ(back.NrOfRows(), 3);
  QEL_platform::TMemoryStream s;
  m.WriteToXMLStream(s, false, 2);
  s.SetPosition(0);
  // A 5 x 5 target shows that the XML reader really shrinks the matrix to 0 x 3.
  back.Resize(5, 5);
  ASSERT_TRUE(back.ReadFromXMLStream(s, ""));
  EXPECT_EQ(back.NrOfColumns(), 0);
  EXPECT_EQ(back.NrOfRows(), 3);
  EXPECT_FALSE(m.SaveBinary(Path("e.bin")));
}

TEST(MatrixXML, LayoutAndObjectsFoundById) {
  auto a = Mat({{1, 2}});
  a->DataID = "first";
  auto b = Mat({{3}, {4}});
  b->DataID = "second";
  QEL_platform::TMemoryStream s;
  a->WriteToXMLStream(s, true, 1);
  b->WriteToXMLStream(s, false, 1);
  s.SetPosition(0);
  const std::string text = QEL_streams::StreamAsString(s);
  // Only the first write has the XML header; lines end in CR LF, and each line is indented from
  // the level given.
  EXPECT_NE(text.find("<?xml version=\"1.0\"?>\r\n\r\n <!-- TMatrix / QEL Kitset -->\r\n"
                      " <matrix sig=\"QELKitset\" vers=\"1.0\" id=\"first\">\r\n"
                      "   <numcols>2</numcols>\r\n   <numrows>1</numrows>\r\n"
                      "   <cell col=1 row=1>1</cell>\r\n   <cell col=2 row=1>2</cell>\r\n </matrix>\r\n"),
            std::string::npos)
      << text;
  TMatrix m;
  s.SetPosition(0);
  ASSERT_TRUE(m.ReadFromXMLStream(s, "second"));
  EXPECT_EQ(Rows(m), (TRows{{3}, {4}}));
  EXPECT_EQ(m.DataID, "");  // the reader does not rename the matrix
  s.SetPosition(0);
  ASSERT_TRUE(m.ReadFromXMLStream(s, ""));  // the first one
  EXPECT_EQ(Rows(m), (TRows{{1, 2}}));
  // The stream is left after the first matrix, so an empty identifier now finds the next one.
  ASSERT_TRUE(m.ReadFromXMLStream(s, ""));  // and the next one after it
  EXPECT_EQ(Rows(m), (TRows{{3}, {4}}));
}

TEST(MatrixXML, BadDocumentsLeaveTheMatrixAlone) {
  const std::string head = "<matrix sig=\"QELKitset\" vers=\"1.0\" id=\"x\">\n";
  const char* bodies[] = {
      "<numcols>2</numcols><numrows>1</numrows><cell col=1 row=1>5</cell></matrix>",  // a cell missing
      "<numcols>1</numcols><numrows>1</numrows><cell col=1 row=1>5</cell><cell col=1 row=1>6</cell></matrix>",
      "<numcols>1</numcols><numrows>1</numrows><cell col=2 row=1>5</cell></matrix>",  // outside
      "<numcols>1</numcols><numrows>1</numrows><cell col=1 row=1>5x</cell></matrix>",
      "<numcols>1</numcols><numrows>1</numrows><cell col=1 row=1></cell></matrix>",
      "<cell col=1 row=1>5</cell><numcols>1</numcols><numrows>1</numrows></matrix>",  // size after the cell
      "<numcols>-1</numcols><numrows>1</numrows></matrix>",
      "<numcols>99999999999</numcols><numrows>1</numrows></matrix>",
      "<numcols>2000000000</numcols><numrows>2000000000</numrows></matrix>",  // no room made for it
      "<numcols>0</numcols><numrows>300000000</numrows></matrix>",            // no cells, but a column of storage
      "<numcols>1</numcols><numrows>1</numrows><cell col=1 row=1>5</cell>",   // no end
      "<numcols>1</numcols><numrows>1</numrows><bogus /><cell col=1 row=1>5</cell></matrix>",
      "<numcols>1</numcols><numcols>1</numcols><numrows>1</numrows><cell col=1 row=1>5</cell></matrix>",
  };
  for (const char* body : bodies) {
    auto m = Mat({{7, 8}});
    TChangeCounter events;
    events.Attach(*m);
    QEL_platform::TMemoryStream s;
    QEL_streams::WriteStringStream(s, head + body);
    // Starting at a nonzero offset checks that a refusal restores that exact position, not
    // position 0.
    s.SetPosition(3);
    EXPECT_FALSE(m->ReadFromXMLStream(s, "x")) << body;
    EXPECT_EQ(s.Position(), 3);
    EXPECT_EQ(Rows(*m), (TRows{{7, 8}})) << body;
    // A refused document must not fire OnChange at all.
    EXPECT_EQ(events.count, 0);
  }
  auto m = Mat({{7, 8}});
  QEL_platform::TMemoryStream s;
  QEL_streams::WriteStringStream(s,
                                 head + "<numcols>1</numcols><numrows>1</numrows><cell col=1 row=1>5</cell></matrix>");
  s.SetPosition(0);
  EXPECT_FALSE(m->ReadFromXMLStream(s, "y"));  // another identifier
  s.SetPosition(0);
  EXPECT_TRUE(m->ReadFromXMLStream(s, "x"));
  EXPECT_EQ(Rows(*m), (TRows{{5}}));
}

TEST_F(MatrixFiles, BadTextFilesLeaveTheMatrixAlone) {
  const char* texts[] = {
      "",
      "2",
      "2 1\n1",    // a value missing
      "2 1\n1 x",  // not a number
      "1 1\n1 2",  // something after the last value
      "-1 1\n",
      "1.5 1\n1",
      "40000 40000\n1 2",  // far more than the file holds: refused before allocating
      "2147483647 2147483647\n0",
      "300000000 0\n",  // no values, but a whole row of storage
  };
  int k = 0;
  for (const char* text : texts) {
    const std::string name = "bad" + std::to_string(k++) + ".txt";
    Write(name, text);
    auto m = Mat({{7, 8}});
    TChangeCounter events;
    events.Attach(*m);
    EXPECT_FALSE(m->LoadFromFile(Path(name))) << text;
    EXPECT_EQ(Rows(*m), (TRows{{7, 8}})) << text;
    EXPECT_EQ(events.count, 0);
  }
  auto m = Mat({{7, 8}});
  EXPECT_FALSE(m->LoadFromFile(Path("missing.txt")));
  // Blanks, a TAB, CR LF and a leading plus sign are all accepted.
  Write("ok.txt", " 2\t1\r\n+1.5e0   -2 \n");
  ASSERT_TRUE(m->LoadFromFile(Path("ok.txt")));
  EXPECT_EQ(Rows(*m), (TRows{{1.5, -2}}));
}

TEST(MatrixDump, BadDumpsLeaveMatrixAndStreamAlone) {
  // Writes the two header counts as extended floats, then `values` elements 1, 2, ..., and rewinds
  // the stream.
  auto dump = [](long double cols, long double rows, int values) {
    auto s = std::make_unique<QEL_platform::TMemoryStream>();
    for (long double x : {cols, rows}) QEL_streams::WriteExtendedToStream(*s, x);
    for (int k = 0; k < values; ++k) QEL_streams::WriteExtendedToStream(*s, k + 1);
    s->SetPosition(0);
    return s;
  };
  struct Case {
    long double cols, rows;
    int values;
  } cases[] = {
      {2, 2, 3},                   // ends early
      {-1, 2, 0},                  // negative size
      {1.5, 2, 3},                 // not a whole number
      {NAN, 1, 1},   {3e9, 1, 1},  // beyond 32 bits
      {2e9, 2e9, 4},               // far more than the stream holds: refused before allocating
      {0, 3e8, 0},                 // no values, but a whole column of storage
  };
  for (const Case& c : cases) {
    auto s = dump(c.cols, c.rows, c.values);
    auto m = Mat({{7, 8}});
    EXPECT_FALSE(m->LoadFromStream(s.get())) << static_cast<double>(c.cols);
    // Every refusal puts the stream back where reading began.
    EXPECT_EQ(s->Position(), 0);
    EXPECT_EQ(Rows(*m), (TRows{{7, 8}}));
  }
  QEL_platform::TMemoryStream truncated;
  // A single extended value is too short for the two-item header.
  QEL_streams::WriteExtendedToStream(truncated, 1);
  truncated.SetPosition(0);
  auto m = Mat({{7, 8}});
  EXPECT_FALSE(m->LoadFromStream(&truncated));
  EXPECT_FALSE(m->LoadFromStream(nullptr));
  auto good = dump(2, 1, 2);
  ASSERT_TRUE(m->LoadFromStream(good.get()));
  EXPECT_EQ(Rows(*m), (TRows{{1, 2}}));
}

TEST_F(MatrixFiles, BinaryFileOfSeveralLayersIsNotAMatrix) {
  TMat4D block;
  // Two layers make the file a 4-D block that is not a matrix.
  ASSERT_TRUE(block.Resize(2, 2, 2, 1));
  ASSERT_TRUE(block.SaveBinary(Path("b.bin"), 0, 0));
  auto m = Mat({{7, 8}});
  int32_t c = -1, r = -1;
  std::string id = "keep";
  EXPECT_FALSE(TMatrix::ReadBinaryHeader(Path("b.bin"), c, r, id));
  // A refused header leaves every output argument unchanged.
  EXPECT_EQ(id, "keep");
  EXPECT_FALSE(m->LoadBinary(Path("b.bin")));
  EXPECT_FALSE(m->LoadBinary(Path("missing.bin")));
  EXPECT_EQ(Rows(*m), (TRows{{7, 8}}));
}

TEST(MatrixDump, LoaderFiresPerElementWithHandler) {
  // One row of three elements gives Resize, three SetVal calls and the final Changed.
  auto src = Mat({{1, 2, 3}});
  QEL_platform::TMemoryStream s;
  ASSERT_TRUE(src->SaveToStream(s));
  s.SetPosition(0);
  TMatrix m;
  TChangeCounter events;
  events.Attach(m);
  ASSERT_TRUE(m.LoadFromStream(&s));
  EXPECT_EQ(events.count, 1 + 3 + 1);  // Resize, each element, the end
}


// A refused text file says on which line and why; the throwing form raises
// the matrix's error with "FILE:LINE: reason".
TEST(MatrixTextFile, LoadErrorNamesLineAndCause) {
  struct Case {
    const char* text;
    int64_t line;
    const char* reason;
  } cases[] = {{"", 1, "ends before the number of columns"},
               {"2 x\n", 1, "no count for the number of rows: x"},
               {"-2 1\n1 2\n", 1, "no count for the number of columns: -2"},
               {"2 2\n1 2\n3\n", 3, "ends before column 2 of row 2"},
               {"2 2\n1 2\n3 z4\n", 3, "column 2 of row 2 is not a number: z4"},
               {"2 1\n1 2\n\n5\n", 4, "text follows the last value: 5"},
               {"9 9\n1\n", 1, "too short for 9 x 9 values"}};
  for (const Case& k : cases) {
    // Each case is written to its own temporary file.
    QEL_platform::test::TempFile file(k.text);
    auto m = Mat({{1, 2}});
    QEL_qelbase::TLoadError error;
    EXPECT_FALSE(m->LoadFromFile(file.Name(), &error)) << k.text;
    EXPECT_EQ(Rows(*m), (TRows{{1, 2}})) << k.text;
    EXPECT_EQ(error.FileName, file.Name());
    EXPECT_EQ(error.Line, k.line) << k.text;
    EXPECT_NE(error.Reason.find(k.reason), std::string::npos) << error.Reason;
    try {
      m->LoadFromFileOrThrow(file.Name());
      ADD_FAILURE() << "no error for " << k.text;
    } catch (const QEL_qelbase::EQELMatrixError& e) {
      // The message is the file name, the line and the reason, joined by colons.
      EXPECT_EQ(e.Message(), file.Name() + ":" + std::to_string(k.line) + ": " + error.Reason);
    }
  }
  auto m = Mat({{1, 2}});
  QEL_qelbase::TLoadError error;
  EXPECT_FALSE(m->LoadFromFile("/no/such/matrix.txt", &error));
  EXPECT_EQ(error.FileName, "/no/such/matrix.txt");
  // A file that cannot be opened reports no line, as -1.
  EXPECT_EQ(error.Line, -1);
  // The header means one column and two rows, so the values fill a column.
  QEL_platform::test::TempFile good("1 2\n5\n6\n");
  EXPECT_TRUE(m->LoadFromFile(good.Name(), &error));
  // A successful load clears the error left by the earlier failure.
  EXPECT_FALSE(error.Failed());
  EXPECT_EQ(Rows(*m), (TRows{{5}, {6}}));
}

}  // namespace
}  // namespace QEL_matrix
