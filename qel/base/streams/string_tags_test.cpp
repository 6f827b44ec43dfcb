/*
 * Tests the string forms of the tag reader. The tests walk elements with comments and processing
 * instructions skipped, match names regardless of case, read content raw, and check that the
 * 1-based Pos is left after each read, including past the end of the text.
 */
#include <qel/base/streams/string_tags.h>

#include <gtest/gtest.h>

namespace QEL_stringl {
namespace {

// "dummy" is the sentinel, at index 3.
const std::vector<std::string> kTags = {"posxy", "caption", "/root", "dummy"};

TEST(ReadNextTagInString, WalksElementsAndSkipsComments) {
  const std::string s =
      "<root id=\"a\">\r\n  <!-- note <x> -->\r\n  <posxy x=1.5 y=\"2\" />\r\n"
      "  <?pi ?><Caption>Hello <b>world</b></CAPTION>\r\n</root>";
  int pos = 1;
  std::string attr, cont;
  // "root" is not in the list, so its whole content up to the closing tag is consumed.
  EXPECT_EQ(ReadNextTagInString(s, pos, kTags, attr, cont), 3);  // root: unknown
  EXPECT_EQ(attr, "id=\"a\"");
  EXPECT_EQ(pos, static_cast<int>(s.size()) + 1);  // its content ran to the end

  // find returns a 0-based index; taken as a 1-based Pos, it is the blank just before "<posxy".
  pos = static_cast<int>(s.find("<posxy"));  // the blank before it
  EXPECT_EQ(ReadNextTagInString(s, pos, kTags, attr, cont), 0);
  EXPECT_EQ(attr, "x=1.5 y=\"2\"");
  EXPECT_EQ(cont, "");
  EXPECT_EQ(ReadNextTagInString(s, pos, kTags, attr, cont), 1);
  EXPECT_EQ(cont, "Hello <b>world</b>");
  // Pos is left right after "</CAPTION>", at the CRLF.
  EXPECT_EQ(s.substr(pos - 1, 2), "\r\n");
  EXPECT_EQ(ReadNextTagInString(s, pos, kTags, attr, cont), 2);
  EXPECT_EQ(ReadNextTagInString(s, pos, kTags, attr, cont), 3);  // end of text
  EXPECT_EQ(pos, static_cast<int>(s.size()) + 1);
  pos = 1000;  // beyond the end: nothing, no reading outside S
  EXPECT_EQ(ReadNextTagInString(s, pos, kTags, attr, cont), 3);
}

TEST(DetectNextTagInString, FindsTagsWithoutReadingContent) {
  const std::string s = "ab<!-- c --><caption size=3>text</caption><posxy x=1 />";
  int pos = 1, tag_pos = -1;
  std::string attr;
  bool empty = true;
  EXPECT_EQ(DetectNextTagInString(s, pos, tag_pos, kTags, attr, empty), 1);
  // The "<" of the caption tag is the 13th byte: it follows "ab" and the ten-byte comment.
  EXPECT_EQ(tag_pos, 13);
  EXPECT_EQ(attr, "size=3");
  EXPECT_FALSE(empty);
  EXPECT_EQ(s.substr(pos - 1, 4), "text");
  // "/caption" is not in kTags, so the sentinel comes back while TagPos still points at the tag's
  // "<".
  EXPECT_EQ(DetectNextTagInString(s, pos, tag_pos, kTags, attr, empty), 3);  // "/caption"
  EXPECT_EQ(s.substr(tag_pos - 1, 2), "</");
  EXPECT_EQ(DetectNextTagInString(s, pos, tag_pos, kTags, attr, empty), 0);
  EXPECT_TRUE(empty);
  EXPECT_EQ(attr, "x=1");
  EXPECT_EQ(DetectNextTagInString(s, pos, tag_pos, kTags, attr, empty), 3);
  EXPECT_EQ(tag_pos, 0);
  pos = 1;
  // An unterminated tag counts as no tag at all.
  EXPECT_EQ(DetectNextTagInString("x <unterminated", pos, tag_pos, kTags, attr, empty), 3);
  EXPECT_EQ(tag_pos, 0);
}

}  // namespace
}  // namespace QEL_stringl
