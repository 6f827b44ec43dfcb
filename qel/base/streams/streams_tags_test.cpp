/*
 * Checks the tag reader, attribute scanning and envelope helpers on streams built from literal
 * text, along with helpers from the included scan and replace headers. The tag tests read with
 * kTags and check the returned index, attributes and content, and where the stream is left
 * afterwards. The envelope test writes two objects into one stream and rewinds before each search.
 */
#include <qel/base/streams/streams_tags.h>

#include <gtest/gtest.h>

#include <qel/base/streams/streams_io.h>
#include <qel/base/streams/streams_replace.h>
#include <qel/base/streams/streams_scan.h>

namespace QEL_streams {
namespace {

using QEL_platform::TMemoryStream;
using QEL_platform::TStringStream;

// Indexes 0 to 4; "/obj" makes one closing tag known, and "dummy", last, is the sentinel returned
// for unknown tags and the end of input.
const TTagList kTags = {"posxy", "caption", "font", "/obj", "dummy"};

struct TagRead {
  int index;
  std::string attributes, contents;
};

// Bundles the index, attributes and content of one call; the stream position carries over from
// call to call.
TagRead Next(TStringStream& s, const TTagList& tags = kTags) {
  TagRead r;
  r.index = ReadNextTagInStream(s, tags, r.attributes, r.contents);
  return r;
}

TEST(ReadNextTagInStream, EmptyElementsContentAndClosingTags) {
  TStringStream s(
      "  <posxy x=1.5 y=2 />\r\n"
      "  <caption>Hello world</caption>tail\r\n"
      "  <FONT name=\"Arial Bold\" size=10>x</Font>\r\n"
      "  <unknown a=1 />\r\n"
      "</obj>");
  // The line starts with blanks and the tag ends with " />", so it is an empty element whose
  // attributes are "x=1.5 y=2".
  TagRead r = Next(s);
  EXPECT_EQ(r.index, 0);
  EXPECT_EQ(r.attributes, "x=1.5 y=2");
  EXPECT_EQ(r.contents, "");
  r = Next(s);
  EXPECT_EQ(r.index, 1);
  EXPECT_EQ(r.contents, "Hello world");
  // Content reading stopped right after "</caption>", so the next four bytes are the text after
  // it.
  EXPECT_EQ(s.ReadString(4), "tail") << "positioned just after the closing tag";
  r = Next(s);
  EXPECT_EQ(r.index, 2) << "tag names and closing tags match without regard to case";
  EXPECT_EQ(r.attributes, "name=\"Arial Bold\" size=10");
  EXPECT_EQ(r.contents, "x");
  // "<unknown a=1 />" is an empty element whose name is not in kTags, giving the sentinel 4.
  EXPECT_EQ(Next(s).index, 4);
  r = Next(s);
  // "</obj>" keeps its slash and matches "/obj" at index 3.
  EXPECT_EQ(r.index, 3);
  EXPECT_EQ(r.contents, "") << "a closing tag has no content";
  r = Next(s);
  EXPECT_EQ(r.index, 4) << "end of input gives the sentinel";
  EXPECT_EQ(r.attributes, "");
}

TEST(ReadNextTagInStream, ContentIsRawAndMayHoldOtherElements) {
  TStringStream s("<caption>\r\n  <b>bold</b> and <i>x</i>\r\n</CAPTION><font />");
  TagRead r = Next(s);
  EXPECT_EQ(r.index, 1);
  // The content keeps the CR LF pairs, the indentation and the inner tags, and stops at the
  // closing tag written in upper case.
  EXPECT_EQ(r.contents, "\r\n  <b>bold</b> and <i>x</i>\r\n");
  EXPECT_EQ(Next(s).index, 2);
}

TEST(ReadNextTagInStream, MalformedAndTruncatedInput) {
  struct Case {
    const char* text;
    int index;
    const char* contents;
  } cases[] = {
      {"<posxy/>", 4, ""},              // an empty element needs a blank before "/>"
      {"<posxy x=1", 4, ""},            // ends inside the tag
      {"<caption>never closed", 1, "never closed"},
      {"", 4, ""},
      {"no tags at all", 4, ""},
      {"<>", 4, ""},
      {"< posxy />", 4, ""},
  };
  // "<posxy/>" is named "posxy/>"; "< posxy />" splits at its leading blank into an empty name, as
  // "<>" also gives; the unclosed caption returns what it read. Every case must consume the whole
  // input.
  for (const auto& c : cases) {
    TStringStream s(c.text);
    TagRead r = Next(s);
    EXPECT_EQ(r.index, c.index) << c.text;
    EXPECT_EQ(r.contents, c.contents) << c.text;
    EXPECT_EQ(s.Position(), s.Size()) << c.text;
  }
}

TEST(ReadNextTagInStream, SkipsCommentsAndProcessingInstructions) {
  TStringStream s(
      "<?xml version=\"1.0\"?>\n"
      "<!-- a comment with <posxy x=9 /> and > inside -->\n"
      "<!DOCTYPE whatever>\n"
      "<caption>kept</caption>\n"
      "<!-- unterminated");
  // The declaration, the comment holding a tag and a ">", and the DOCTYPE are skipped; the
  // unterminated comment then reaches the end and gives the sentinel.
  TagRead r = Next(s);
  EXPECT_EQ(r.index, 1);
  EXPECT_EQ(r.contents, "kept");
  EXPECT_EQ(Next(s).index, 4);
  EXPECT_EQ(s.Position(), s.Size());

  // "<!---->" is six characters after "<", exactly opener plus tail, so it is a whole comment;
  // "<?>" is too short to end the instruction, which runs on to the next "?>". The "x" between
  // them is dropped.
  TStringStream tiny("<!---->x<?>?><font />");
  EXPECT_EQ(Next(tiny).index, 2);
}

TEST(ScanForXMLAttrib, QuotedAndBareValues) {
  // Blanks after "=" are skipped in "e= 5", a quoted value may hold "=", and the second "a" is
  // never reached.
  const std::string list = "a=1 b=\"two words\" C=3 e= 5  f=\"x=y\" a=again";
  struct Case {
    const char* name;
    const char* value;
  } cases[] = {{"a", "1"}, {"B", "two words"}, {"c", "3"}, {"e", "5"}, {"f", "x=y"}, {"g", ""}};
  for (const auto& c : cases) EXPECT_EQ(ScanForXMLAttrib(list, c.name), c.value) << c.name;

  // Malformed lists stop the scan before a later attribute is reached.
  EXPECT_EQ(ScanForXMLAttrib("a\"b=1 c=2", "c"), "");
  EXPECT_EQ(ScanForXMLAttrib("a==1 c=2", "c"), "");
  EXPECT_EQ(ScanForXMLAttrib("a=1=2 c=2", "c"), "");
  EXPECT_EQ(ScanForXMLAttrib("", "c"), "");
  // An unclosed quote still yields the text after it.
  EXPECT_EQ(ScanForXMLAttrib("c=\"open", "c"), "open");
}

// Two objects of the same kind in one file, told apart by their identifiers.
TEST(Envelope, FindsEachOfTwoObjectsByIdentifier) {
  // Only the first object gets the XML header; each holds one posxy element whose x tells which
  // object was found.
  TStringStream file;
  for (const char* id : {"First", "second"}) {
    WriteEnvelopeOpening(file, std::string(id) == "First", "TThing", "thing", "", id, 2);
    WriteLnStream(file, EnvelopeElementPrefix(2) + "<posxy x=" + (std::string(id) == "First" ? "1" : "2") + " />");
    WriteLnStream(file, EnvelopeClosing("thing", 2));
  }
  const TTagList tags = {"posxy", "/thing", "dummy"};
  // Identifiers match without regard to case, and the empty one accepts the first root line met,
  // that of the first object.
  for (auto [id, x] : {std::pair{"SECOND", 2.0}, std::pair{"first", 1.0}, std::pair{"", 1.0}}) {
    file.SetPosition(0);
    ASSERT_TRUE(FindEnvelopeRootInStream(file, "thing", id)) << id;
    std::string attrs, contents;
    ASSERT_EQ(ReadNextTagInStream(file, tags, attrs, contents), 0);
    int pos = 1;
    EXPECT_EQ(ScanFPNum(ScanForXMLAttrib(attrs, "x"), true, 3, pos), x) << id;
    // After posxy comes the object's own closing tag, "/thing" at index 1.
    EXPECT_EQ(ReadNextTagInStream(file, tags, attrs, contents), 1);
  }
  file.SetPosition(0);
  EXPECT_FALSE(FindEnvelopeRootInStream(file, "thing", "third"));
  file.SetPosition(0);
  // "thin" fails because each occurrence of "<thin" is followed by "g".
  EXPECT_FALSE(FindEnvelopeRootInStream(file, "thin", ""));
  file.SetPosition(0);
  // ListEnvelopes keeps the identifiers as written, unlike the lower-cased comparison used by the
  // search.
  auto list = ListEnvelopes(file);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].RootName, "thing");
  EXPECT_EQ(list[0].DataID, "First");
  EXPECT_EQ(list[1].DataID, "second");
}

TEST(Envelope, LinesAndIndentation) {
  // Indent 0 is raised to one blank; the empty second line has no prefix.
  auto lines = EnvelopeOpening(true, "TCustomTextLabel", "custtextlbl", "", "lbl1", 0);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], " <?xml version=\"1.0\"?>");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], " <!-- TCustomTextLabel / QEL Kitset -->");
  EXPECT_EQ(lines[3], " <custtextlbl sig=\"QELKitset\" vers=\"1.0\" id=\"lbl1\">");
  // Without a header the root line is at index 2, and indent 300 is cut to 255 blanks.
  EXPECT_EQ(EnvelopeOpening(false, "K", "geomap", "model=x", "m", 300)[2],
            std::string(255, ' ') + "<geomap model=x sig=\"QELKitset\" vers=\"1.0\" id=\"m\">");
  EXPECT_EQ(EnvelopeClosing("custtextlbl", 3), "   </custtextlbl>");
  // Case and the blanks inside the quotes are ignored on both sides.
  EXPECT_TRUE(IsEnvelopeRoot("<GeoMap sig=\"QELKitset\" id=\" Map A \">", "geomap", "map a"));
  EXPECT_FALSE(IsEnvelopeRoot("<geomap sig=\"QELKitset\" id=\"b\">", "geomap", "a"));
  EXPECT_FALSE(IsEnvelopeRoot("<geomap sig=\"other\" id=\"a\">", "geomap", "a"));
  // The id value has no closing quote, so the line is not a root.
  EXPECT_FALSE(IsEnvelopeRoot("<geomap sig=\"QELKitset\" id=\"a>", "geomap", "a"));
}

TEST(ScanStreamForXMLTag, FindsTheTagInsideOtherElements) {
  TStringStream s("<outer><a x=1 /><inner y=2>text</inner></outer><inner y=3 />");
  std::string attrs, contents;
  // The outer element's content is not read, so the first inner tag is found inside it, and its
  // content and closing tag are consumed.
  ASSERT_TRUE(ScanStreamForXMLTag(s, "INNER", attrs, contents));
  EXPECT_EQ(attrs, "y=2");
  EXPECT_EQ(contents, "text");
  // The search resumes after "</inner>", passes "</outer>" and finds the empty element with y=3.
  ASSERT_TRUE(ScanStreamForXMLTag(s, "inner", attrs, contents));
  EXPECT_EQ(attrs, "y=3");
  // Nothing is left, so the call fails and clears both outputs.
  EXPECT_FALSE(ScanStreamForXMLTag(s, "inner", attrs, contents));
  EXPECT_EQ(attrs, "");
}

TEST(ReadStreamUntilTagList, StopsAfterTheFirstListedTag) {
  TStringStream s("<a /><b>text</b><c />");
  int32_t index = -5;
  // "<a />" is not listed; "<b>" is, at index 1, and its content stays in the stream.
  ReadStreamUntilTagList(s, {"c", "b", "dummy"}, index);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(s.ReadString(4), "text");
  // Neither "</b>" nor "<c />" is listed, so Index becomes the last index, 1, and the stream is
  // read to its end.
  ReadStreamUntilTagList(s, {"a", "dummy"}, index);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(s.Position(), s.Size());
}

TEST(ExtractFromStream, CopiesTheNamedElements) {
  TStringStream s("<r><a x=1 /><b>one<a /></b><c>no</c><B>two</B></r>");
  std::unique_ptr<TMemoryStream> out;
  QEL_platform::TStringList names;
  names.Add("A");
  names.Add("b");
  // The test expects names matched without regard to case, the "<a />" nested in "<b>" copied only
  // as part of it, "<c>" left out, and each copy followed by CR LF.
  EXPECT_EQ(ExtractFromStream(s, out, names), 3);
  ASSERT_TRUE(out);
  EXPECT_EQ(StreamAsString(*out), "<a x=1 />\r\n<b>one<a /></b>\r\n<B>two</B>\r\n");
}

TEST(SearchAndReplace, PlainFieldsCallbackAndLimits) {
  TMemoryStream src, dst;
  WriteStringStream(src, "Dear {{Name}}, your {{item}} from {{name}} ships. {{open");
  // The test expects each "{{...}}" handed to the callback with its delimiters, and the unclosed
  // "{{open" left as it is.
  int32_t n = SearchAndReplace(src, dst, "{{", "", false, 1, 0, "}}",
                               [](const std::string& found, std::string& repl) { repl = "<" + found.substr(2, found.size() - 4) + ">"; });
  EXPECT_EQ(n, 3);
  EXPECT_EQ(StreamAsString(dst), "Dear <Name>, your <item> from <name> ships. {{open");

  TMemoryStream a, b;
  WriteStringStream(a, "aXa xa XA");
  // Expected: "aXa" stays as it is, while the separate "xa" and "XA" both become "yy".
  EXPECT_EQ(SearchAndReplace(a, b, "xa", "yy", true, 3, 0, "", nullptr), 2);
  EXPECT_EQ(StreamAsString(b), "aXa yy yy");
  // Source and destination are one stream here; only the first two "a"s are doubled, and inserted
  // text is not scanned again.
  EXPECT_EQ(SearchAndReplace(a, a, "a", "aa", false, 1, 2, "", nullptr), 2);
  EXPECT_EQ(StreamAsString(a), "aaXaa xa XA") << "replacements are not searched again";
  // An empty search text replaces nothing.
  EXPECT_EQ(SearchAndReplace(a, b, "", "z", false, 1, 0, "", nullptr), 0);
}

}  // namespace
}  // namespace QEL_streams
