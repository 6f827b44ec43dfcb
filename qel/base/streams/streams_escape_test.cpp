/*
 * Checks that EscapeXMLText and UnescapeXMLText round-trip all 256 byte values. It checks that
 * escaped text holds no raw angle bracket, double quote, CR or LF. It also checks that unescaping
 * reads numeric and named references and refuses each malformed input listed.
 */
#include <qel/base/streams/streams_escape.h>

#include <gtest/gtest.h>

#include <string>

namespace QEL_streams {
namespace {

TEST(XMLEscape, EveryByteSurvivesOnOneLine) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  const std::string escaped = EscapeXMLText(all);
  EXPECT_EQ(escaped.find_first_of("<>\"\r\n"), std::string::npos);
  std::string back;
  ASSERT_TRUE(UnescapeXMLText(escaped, back));
  EXPECT_EQ(back, all);
  EXPECT_EQ(EscapeXMLText("a<b & \"c\"\n"), "a&lt;b &amp; &quot;c&quot;&#10;");
}

TEST(XMLEscape, ReadsReferencesAndRefusesMalformedText) {
  std::string out;
  ASSERT_TRUE(UnescapeXMLText("&#x41;&#66;&apos;&gt;", out));
  EXPECT_EQ(out, "AB'>");
  for (const char* bad : {"&", "&amp", "&nbsp;", "&#256;", "&#x1G;", "&#;", "a<b", "&#12345678;"})
    EXPECT_FALSE(UnescapeXMLText(bad, out)) << bad;
}

}  // namespace
}  // namespace QEL_streams
