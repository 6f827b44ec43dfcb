/*
 * Checks that each array kind writes and reads back its XML form. One round trip puts a 4-D array,
 * a 3-D array and an integer matrix into a single string stream and reads them back in that order,
 * comparing checksums. A defective object is refused: the stream returns to where it was and the
 * array keeps its old contents. The file readers match the object id, and on failure fill a
 * load-error record with the file, line and reason. The throwing variant carries the same message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include <qel/math/matrix/intmatrix.h>
#include <qel/math/matrix/mat3d.h>
#include <qel/math/matrix/mat4d.h>
#include <qel/math/matrix/matrix.h>
#include <qel/platform/streams/streams.h>

namespace QEL_matrix {
namespace {

using QEL_platform::TStringStream;

// Denormal, negative zero and 0.1 sit among values scaled by 1e10, so equal checksums show that
// the written text keeps every bit of every value.
TEST(ArrayXML, RoundTripsOfAllThreeKinds) {
  TMat4D m4;
  ASSERT_TRUE(m4.Resize(2, 3, 2, 2));
  m4.FillRandomGauss(0, 1e10);
  m4.SetVal(1, 1, 1, 1, std::numeric_limits<double>::denorm_min());
  m4.SetVal(2, 1, 1, 1, -0.0);
  m4.SetVal(1, 2, 1, 1, 0.1);
  m4.DataID = "four";
  TMat3D m3;
  ASSERT_TRUE(m3.Resize(3, 1, 2));
  m3.FillRandomUniform(-1, 1);
  TIntMatrix mi;
  mi.Resize(3, 2);
  mi.SetVal(1, 1, INT32_MIN);
  mi.SetVal(3, 2, INT32_MAX);
  mi.SetVal(2, 1, -5);

  TStringStream s;
  // The three objects share one stream: only the first gets a header, and the second is indented
  // by 2.
  m4.WriteToXMLStream(s, true, 0);
  m3.WriteToXMLStream(s, false, 2);
  mi.WriteToXMLStream(s, false, 0);
  // The last element of the 2 x 3 x 2 x 2 array gets a cell tag with unquoted attributes naming
  // all four positions.
  EXPECT_NE(s.DataString().find("<cell col=2 row=3 plane=2 timeslot=2>"), std::string::npos);

  // Each reader takes the next object from the rewound stream, so the reads must follow the order
  // of the writes.
  s.SetPosition(0);
  TMat4D b4;
  TMat3D b3;
  TIntMatrix bi(nullptr, 3);  // a sparse matrix comes back dense
  int changes = 0;
  b4.OnChange = [&](QEL_platform::TObject*) { ++changes; };
  // Id "four" matches the DataID written; the empty id used below accepts any id, as the good read
  // of id "x" further on also shows.
  ASSERT_TRUE(b4.ReadFromXMLStream(s, "four"));
  ASSERT_TRUE(b3.ReadFromXMLStream(s, ""));
  ASSERT_TRUE(bi.ReadFromXMLStream(s, ""));
  // A successful read notifies the handler once, however many cells it held.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(b4.CRCofData(), m4.CRCofData());
  EXPECT_EQ(b4.NrOfTimeSlots(), 2);
  EXPECT_EQ(b3.CRCofData(), m3.CRCofData());
  EXPECT_EQ(b3.NrOfLayers(), 2);
  EXPECT_FALSE(bi.IsSparse());
  EXPECT_EQ(bi.CRCofData(), mi.CRCofData());
  EXPECT_EQ(bi.GetVal(1, 1), INT32_MIN);
}

// A defective object makes the read fail, rewinds the stream to position 0 and leaves the 1-column
// array holding 7.
TEST(ArrayXML, DefectiveObjectsAreRejectedAndChangeNothing) {
  const std::string head = "<matrix sig=\"QELKitset\" vers=\"1.0\" id=\"x\">\n";
  const std::string dims = "<numcols>2</numcols><numrows>1</numrows><numplanes>1</numplanes>";
  const char* bodies[] = {
      "<cell col=1 row=1 plane=1>5</cell></matrix>",                                  // a cell missing
      "<cell col=1 row=1 plane=1>5</cell><cell col=1 row=1 plane=1>6</cell></matrix>",  // one twice
      "<cell col=1 row=1 plane=1>5</cell><cell col=3 row=1 plane=1>6</cell></matrix>",  // outside
      "<cell col=1 row=1 plane=1>5</cell><cell col=2 row=1 plane=1>6x</cell></matrix>",  // no number
      "<cell col=1 row=1 plane=1>5</cell><cell col=2 row=1>6</cell></matrix>",          // no plane
      "<cell col=1 row=1 plane=1>5</cell><cell col=2 row=1 plane=1>6</cell>",           // not closed
  };
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    TStringStream s(head + dims + body);
    TMat3D m;
    m.SetVal(1, 1, 1, 7);
    EXPECT_FALSE(m.ReadFromXMLStream(s, ""));
    EXPECT_EQ(s.Position(), 0);
    EXPECT_EQ(m.NrOfColumns(), 1);
    EXPECT_EQ(m.GetVal(1, 1, 1), 7.0);
  }
  // Cells may come in any order; position, not sequence, decides where each value goes.
  TStringStream good(head + dims + "<cell col=2 row=1 plane=1>6</cell><cell col=1 row=1 plane=1>5</cell></matrix>");
  TMat3D m;
  ASSERT_TRUE(m.ReadFromXMLStream(good, ""));
  EXPECT_EQ(m.GetVal(2, 1, 1), 6.0);
  // Zero or huge extents in a 4-D array; a fraction in an integer matrix.
  TStringStream zero(head + "<numcols>0</numcols><numrows>1</numrows><numplanes>1</numplanes>"
                            "<numtimeslots>1</numtimeslots></matrix>");
  TMat4D m4;
  // A zero extent is refused for a 4-D array, though the integer matrix below accepts zero
  // columns.
  EXPECT_FALSE(m4.ReadFromXMLStream(zero, ""));
  // The extents multiply far beyond what can be stored, so the read must fail rather than
  // allocate.
  TStringStream huge(head + "<numcols>2147483647</numcols><numrows>2147483647</numrows>"
                            "<numplanes>2147483647</numplanes><numtimeslots>9</numtimeslots>"
                            "<cell col=1 row=1 plane=1 timeslot=1>1</cell></matrix>");
  EXPECT_FALSE(m4.ReadFromXMLStream(huge, ""));
  TStringStream frac(head + "<numcols>1</numcols><numrows>1</numrows><cell col=1 row=1>1.5</cell></matrix>");
  TIntMatrix mi;
  // A fraction has no integer value, so the integer matrix refuses the whole object.
  EXPECT_FALSE(mi.ReadFromXMLStream(frac, ""));
  TStringStream empty(head + "<numcols>0</numcols><numrows>3</numrows></matrix>");
  ASSERT_TRUE(mi.ReadFromXMLStream(empty, ""));
  EXPECT_EQ(mi.NrOfColumns(), 0);
  EXPECT_EQ(mi.NrOfRows(), 3);
}

TEST(ArrayXML, FilesHoldTheirObject) {
  const char* tmp = std::getenv("TMPDIR");
  // Falls back to /tmp when TMPDIR is unset or empty.
  const std::string file = std::string(tmp && *tmp ? tmp : "/tmp") + "/mat4d_xml_test.xml";
  TMat4D m, back;
  ASSERT_TRUE(m.Resize(2, 2, 2, 3));
  m.FillRandomUniform(0, 1);
  m.DataID = "cube";
  ASSERT_TRUE(m.SaveAsXMLFile(file));
  // The file holds id "cube", so asking for "other" finds no object and the load fails.
  EXPECT_FALSE(back.LoadFromXMLFile(file, "other"));
  ASSERT_TRUE(back.LoadFromXMLFile(file, "cube"));
  EXPECT_EQ(back.CRCofData(), m.CRCofData());
  QEL_platform::TTextFile f(file);
  f.Reset();
  TMat4D again;
  // Reading from a file opened by the caller gives the same data as loading by name.
  ASSERT_TRUE(again.ReadFromOpenXMLFile(f, ""));
  f.Close();
  EXPECT_EQ(again.CRCofData(), m.CRCofData());
  std::remove(file.c_str());
  EXPECT_FALSE(back.LoadFromXMLFile(file, ""));
  // A path below a regular file cannot be created, so saving reports failure instead of throwing.
  EXPECT_FALSE(m.SaveAsXMLFile(file + "/cannot/be"));
}

// The file readers say where and why they refused a file, for each kind of
// array; the array keeps what it held.
TEST(ArrayXML, FileLoadErrorsNameLineAndCause) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string file = std::string(tmp && *tmp ? tmp : "/tmp") + "/mat4d_xml_errors.xml";
  const std::string head = "<!-- T / QEL Kitset -->\n<matrix sig=\"QELKitset\" vers=\"1.0\" id=\"x\">\n";
  struct Case {
    const char* body;
    const char* id;
    // The expected line is -1 when the cause belongs to no line, such as an id that is not found.
    int64_t line;
    const char* reason;
  } cases[] = {
      {"<numcols>1</numcols>\n<numrows>1</numrows>\n<cell col=1 row=1>5</cell>\n</matrix>\n", "y", -1,
       "with id \"y\""},
      {"<numcols>2</numcols>\n<numrows>1</numrows>\n<cell col=1 row=1>5</cell>\n</matrix>\n", "", 6,
       "1 cells for 2 elements"},
      {"<numcols>1</numcols>\n<numrows>1</numrows>\n<cell col=1 row=1>5x</cell>\n</matrix>\n", "", 5,
       "<cell col=1 row=1> is not"},
      {"<numcols>1</numcols>\n<numrows>1</numrows>\n<cell col=2 row=1>5</cell>\n", "", 5, "outside the 1 x 1"},
      {"<numcols>1</numcols>\n<numcols>1</numcols>\n", "", 4, "<numcols> is given twice"},
      {"<numcols>1</numcols>\n<cell col=1 row=1>5</cell>\n", "", 4, "no <numrows> before the first cell"},
      {"<numcols>x</numcols>\n", "", 3, "<numcols> is not a"},
      {"<numcols>1</numcols>\n<numrows>1</numrows>\n<cell col=1 row=1>5</cell>\n", "", 6,
       "ends before </matrix>"},
      {"<numcols>1</numcols>\n<numrows>1</numrows>\n\n<vector>1</vector>\n", "", 6, "unexpected <vector>"},
      {"<numcols>2</numcols><numrows>1</numrows>\n<cell col=1 row=1>5</cell>\n<cell col=1 row=1>6</cell>\n"
       "</matrix>\n", "", 6, "given twice"},
  };
  auto write = [&](const std::string& body) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    const std::string text = head + body;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  };
  // After every failure, both the record-filling load and the throwing load must leave the
  // checksum as it was.
  auto check = [&](const Case& k, auto& m, auto&& crc) {
      const std::string before = crc();
      QEL_qelbase::TLoadError error;
      EXPECT_FALSE(m.LoadFromXMLFile(file, k.id, &error));
      EXPECT_EQ(crc(), before);
      EXPECT_EQ(error.FileName, file);
      EXPECT_EQ(error.Line, k.line);
      EXPECT_NE(error.Reason.find(k.reason), std::string::npos) << error.Reason;
      try {
        m.LoadFromXMLFileOrThrow(file, k.id);
        ADD_FAILURE() << "no error";
      } catch (const QEL_qelbase::EQELMatrixError& e) {
        EXPECT_EQ(e.Message(), error.Message());
      }
      EXPECT_EQ(crc(), before);
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.body);
    write(k.body);
    // Running each case for both a double and an integer matrix shows that they share the same
    // line numbers and reasons.
    TMatrix m(1, 1);
    m.SetVal(1, 1, 7);
    check(k, m, [&] { return m.CRCofData(); });
    TIntMatrix mi;
    mi.Resize(1, 1);
    mi.SetVal(1, 1, 7);
    check(k, mi, [&] { return mi.CRCofData(); });
  }
  const Case four = {"<numcols>1</numcols><numrows>1</numrows>\n<numplanes>1</numplanes>\n"
                     "<numtimeslots>1</numtimeslots>\n<cell col=1 row=1 plane=1 timeslot=2>5</cell>\n",
                     "", 6, "<cell col=1 row=1 plane=1 timeslot=2> lies outside the 1 x 1 x 1 x 1 extents"};
  write(four.body);
  TMat4D m4;
  // A 2 x 1 x 1 x 1 array differs from what the file describes, so a changed checksum would show a
  // partial load.
  ASSERT_TRUE(m4.Resize(2, 1, 1, 1));
  check(four, m4, [&] { return m4.CRCofData(); });
  // A good file loads and clears the record; a missing file is named.
  ASSERT_TRUE(m4.Resize(1, 2, 1, 1));
  ASSERT_TRUE(m4.SaveAsXMLFile(file));
  QEL_qelbase::TLoadError error;
  TMat4D back;
  // A missing file gives line -1 and is named exactly as requested.
  EXPECT_FALSE(back.LoadFromXMLFile(file + ".none", "", &error));
  EXPECT_EQ(error.Line, -1);
  EXPECT_EQ(error.FileName, file + ".none");
  // Reusing the record from the failed load, a good load clears it.
  EXPECT_TRUE(back.LoadFromXMLFile(file, "", &error));
  EXPECT_FALSE(error.Failed());
  EXPECT_EQ(back.NrOfRows(), 2);
  std::remove(file.c_str());
}

}  // namespace
}  // namespace QEL_matrix
