/*
 * Tests the tag reader and the envelope helpers on open text files: against a fixture holding
 * several objects, and against a file that WriteEnvelopeOpening has just written. The tests check
 * tag indices, attributes, raw contents and where the file is left afterwards. Each test opens its
 * own TTextFile and calls Reset before searching, because the envelope search and the tag reader
 * need a file that is open for input.
 */
#include <qel/base/streams/streams_textfile.h>

#include <gtest/gtest.h>

#include <qel/base/streams/streams_scan.h>
#include <qel/platform/textfile/textfile_testing.h>

namespace QEL_streams {
namespace {

using QEL_platform::TTextFile;

const std::string kFixture = std::string(QEL_DATA_DIR) + "/tags/objects.xml";
// "dummy" is the sentinel, so index 5 stands both for an unknown name and for the end of the file.
// Index 4 is the closing tag of the label object.
const TTagList kLabelTags = {"posxy", "caption", "colors", "visible", "/custtextlbl", "dummy"};

TEST(ReadNextTagInTextFile, ReadsTheSecondObjectOfAFile) {
  TTextFile f(kFixture);
  f.Reset();
  // The id is given with blanks and in upper case, yet the object is found, so the root lookup
  // tolerates both differences.
  ASSERT_TRUE(FindEnvelopeRootInTextFile(f, "custtextlbl", " SOUTH "));
  std::string attrs, contents;
  ASSERT_EQ(ReadNextTagInTextFile(f, kLabelTags, attrs, contents), 0);
  int pos = 1;
  // The scan starts at position 1 of the value of attribute "x".
  EXPECT_EQ(ScanFPNum(ScanForXMLAttrib(attrs, "x"), true, 3, pos), -4.5);
  ASSERT_EQ(ReadNextTagInTextFile(f, kLabelTags, attrs, contents), 1);
  // Content is kept raw: inner markup, the CRLF and the next line's indentation all stay in it.
  EXPECT_EQ(contents, "South <b>gate</b>\r\n   two lines");
  ASSERT_EQ(ReadNextTagInTextFile(f, kLabelTags, attrs, contents), 3);
  EXPECT_EQ(attrs, "val=0");
  EXPECT_EQ(ReadNextTagInTextFile(f, kLabelTags, attrs, contents), 4);
  // The next object is unknown to this list: its root is read whole, with
  // its content, and then the file ends.
  EXPECT_EQ(ReadNextTagInTextFile(f, kLabelTags, attrs, contents), 5);
  EXPECT_EQ(attrs, "model=utm sig=\"QELKitset\" vers=\"1.0\" id=\"Sheet 12\"");
  EXPECT_EQ(contents, "\r\n   <utmzone val=33 />\r\n ");
  // Once the file is exhausted, the sentinel index comes back again and Eof confirms that nothing
  // is left.
  EXPECT_EQ(ReadNextTagInTextFile(f, kLabelTags, attrs, contents), 5);
  EXPECT_TRUE(f.Eof());
}

TEST(ReadNextTagInTextFile, CommentsBetweenElementsAreSkipped) {
  TTextFile f(kFixture);
  f.Reset();
  ASSERT_TRUE(FindEnvelopeRootInTextFile(f, "custtextlbl", "north"));
  std::string attrs, contents;
  EXPECT_EQ(ReadNextTagInTextFile(f, kLabelTags, attrs, contents), 0);
  EXPECT_EQ(ReadNextTagInTextFile(f, kLabelTags, attrs, contents), 1);
  EXPECT_EQ(contents, "North gate");
  EXPECT_EQ(ReadNextTagInTextFile(f, kLabelTags, attrs, contents), 2);
  int pos = 1;
  EXPECT_EQ(ScanHex(ScanForXMLAttrib(attrs, "bg"), pos), 0xFFFFFF);
  EXPECT_EQ(ReadNextTagInTextFile(f, kLabelTags, attrs, contents), 3);
  EXPECT_EQ(ReadNextTagInTextFile(f, kLabelTags, attrs, contents), 4);
}

TEST(FindEnvelopeRootInTextFile, MissingObjectLeavesFalseAtTheEnd) {
  TTextFile f(kFixture);
  f.Reset();
  // A missing id reads all the way to the end and returns false. The file must be closed and reset
  // before a second search can start from the top.
  EXPECT_FALSE(FindEnvelopeRootInTextFile(f, "custtextlbl", "east"));
  EXPECT_TRUE(f.Eof());
  f.Close();
  f.Reset();
  EXPECT_TRUE(FindEnvelopeRootInTextFile(f, "geomap", "sheet 12"));
}

TEST(WriteEnvelopeOpening, TextFileAndReadBack) {
  QEL_platform::test::TempFile tmp;
  TTextFile out(tmp.Name());
  out.Rewrite();
  WriteEnvelopeOpening(out, true, "TThing", "thing", "", "t1", 0);
  out.Writeln(EnvelopeElementPrefix(0) + "<val v=\"a b\" />");
  out.Writeln(EnvelopeClosing("thing", 0));
  out.Close();
  // The expected bytes show the line format: CRLF line ends, one leading blank at indent 0, and
  // elements two blanks deeper than the root line.
  EXPECT_EQ(QEL_platform::test::ReadAll(tmp.Name()),
            " <?xml version=\"1.0\"?>\r\n\r\n <!-- TThing / QEL Kitset -->\r\n"
            " <thing sig=\"QELKitset\" vers=\"1.0\" id=\"t1\">\r\n   <val v=\"a b\" />\r\n </thing>\r\n");
  TTextFile in(tmp.Name());
  in.Reset();
  // The id is found despite the difference in case ("T1" against "t1").
  ASSERT_TRUE(FindEnvelopeRootInTextFile(in, "thing", "T1"));
  std::string attrs, contents;
  EXPECT_EQ(ReadNextTagInTextFile(in, {"val", "/thing", "dummy"}, attrs, contents), 0);
  EXPECT_EQ(ScanForXMLAttrib(attrs, "v"), "a b");
  EXPECT_EQ(ReadNextTagInTextFile(in, {"val", "/thing", "dummy"}, attrs, contents), 1);
}

}  // namespace
}  // namespace QEL_streams
