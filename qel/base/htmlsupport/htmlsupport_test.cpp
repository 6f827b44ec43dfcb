/*
 * Google Test checks for the HTML support. They cover tag replacement through a handler, the
 * producer's stream and file input and output, word counting over whole texts and over pieces, URL
 * encoding, decoding and path cutting, entity round trips, and the page head and foot. File tests
 * write a temporary file named after the process id and remove it afterwards.
 */
#include <qel/base/htmlsupport/htmlsupport.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <qel/base/streams/streams_io.h>

#include <gtest/gtest.h>

using namespace QEL_htmlsupport;

namespace {

std::string TempPath(const char* name) {
  // The process id in the name keeps test runs in separate processes from sharing one file.
  return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()))).string();
}

std::string FileText(const std::string& path) {
  // Binary mode keeps CR LF bytes exactly as written, so line endings can be compared.
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

TEST(HtmlProducer, ReplacesTemplateTagsThroughTheHandler) {
  struct Case {
    const char* tmpl;
    const char* expected;       // with the handler below
    const char* names;          // the tag names it saw, "|" after each
  } cases[] = {
      {"a<b>c", "a<b>c", ""},
      {"x<#date>y", "x2024y", "date|"},
      {"<#Table  rows=5  >!", "[table:rows=5]!", "table|"},
      {"<#other>", "<#other>", "other|"},  // left alone by the handler
      {"end<", "end<", ""},
      {"<", "<", ""},
      {"a<#open rest of it", "a[open:rest of it]", "open|"},
      {"<#>x", "[:]x", "|"},
      {"<#a><#b x>", "[a:][b:x]", "a|b|"},
      {"<<#date>>", "<2024>", "date|"},
  };
  for (const auto& c : cases) {
    THtmlProducer p;
    p.SetTemplate(c.tmpl);
    std::string names;
    // The handler gives "date" a fixed text and leaves "other" untouched. Every other tag becomes
    // "[name:params]", so each case's output shows the name and parameters Convert extracted.
    p.OnHTMLTag = [&](QEL_platform::TObject* sender, const std::string& name, const std::string& params,
                      std::string& replacement) {
      EXPECT_EQ(sender, &p);
      names += name + "|";
      if (name == "date")
        replacement = "2024";
      else if (name != "other")
        replacement = "[" + name + ":" + params + "]";
    };
    EXPECT_EQ(p.Convert(), c.expected) << c.tmpl;
    EXPECT_EQ(p.ConvertedHTML(), c.expected);
    EXPECT_EQ(names, c.names) << c.tmpl;
  }
  // With no handler at all the tag is copied unchanged.
  THtmlProducer bare;
  bare.SetTemplate("x<#date>y");
  EXPECT_EQ(bare.Convert(), "x<#date>y");
}

TEST(HtmlProducer, StreamsAndFiles) {
  THtmlProducer p;
  QEL_platform::TStringStream in("one <#n>\r\ntwo");
  // Positioned mid-stream to show that ReadTemplateFromStream still reads from the beginning.
  in.SetPosition(4);
  p.ReadTemplateFromStream(in);
  EXPECT_EQ(p.Template(), "one <#n>\r\ntwo");
  p.OnHTMLTag = [](QEL_platform::TObject*, const std::string&, const std::string&, std::string& r) { r = "1"; };
  p.Convert();

  // The stream stays the producer's and stays valid across calls.
  QEL_platform::TStringStream* s1 = p.ConvertedHTMLAsStream();
  EXPECT_EQ(QEL_streams::StreamAsString(*s1), "one 1\r\ntwo");
  p.SetTemplate("<#n><#n>");
  p.Convert();
  QEL_platform::TStringStream* s2 = p.ConvertedHTMLAsStream();
  // Equal pointers confirm that the same stream object is refilled rather than replaced.
  EXPECT_EQ(s1, s2);
  EXPECT_EQ(s1->Position(), 0);
  EXPECT_EQ(QEL_streams::StreamAsString(*s1), "11");

  const std::string path = TempPath("qel_html_");
  p.WriteConvertedHTMLToFile(path);
  EXPECT_EQ(FileText(path), "11");
  {
    // Overwrites the file with mixed LF and CR LF endings and no final line break. Reading it back
    // must end every line in CR LF.
    std::ofstream out(path, std::ios::binary);
    out << "line 1\nline 2\r\nlast";
  }
  p.ReadTemplateFromFile(path);
  EXPECT_EQ(p.Template(), "line 1\r\nline 2\r\nlast\r\n");
  std::filesystem::remove(path);
  // The file has just been removed, so reading fails. The template must keep its previous value.
  EXPECT_THROW(p.ReadTemplateFromFile(path), QEL_platform::Exception);
  EXPECT_EQ(p.Template(), "line 1\r\nline 2\r\nlast\r\n");  // unchanged by the failure
}

TEST(HtmlWords, CountsOutsideTagsOnly) {
  struct Case {
    const char* text;
    bool ignore_numbers;
    int words;
    bool in_tag_after;
  } cases[] = {
      {"<b>bold</b> text ", false, 2, false},
      {"<b>bold</b>text", false, 2, false},  // the ">" ends "bold"
      {"12ab cd ", true, 1, false},
      {"12ab cd ", false, 2, false},
      {"Hello world", false, 2, false},
      {"a <img src=\"x y z\"> b", false, 0, false},
      {"word <unfinished tag", false, 1, true},
      {"x > y", false, 0, false},
  };
  for (const auto& c : cases) {
    bool in_tag = false;
    EXPECT_EQ(CountWordsHTML(c.text, c.ignore_numbers, in_tag), c.words) << c.text;
    EXPECT_EQ(in_tag, c.in_tag_after) << c.text;
  }
  bool in_tag = true;  // a tag left open by the previous piece
  // Because InTag starts true, "still tag" is skipped up to ">", leaving "two" and "words".
  EXPECT_EQ(CountWordsHTML("still tag> two words", false, in_tag), 2);

  // In pieces, a word split between them counts once.
  const std::string pieces[] = {"<p>Hel", "lo wor", "ld</p", "> and <i", ">more"};
  THTMLWordRun run;
  in_tag = false;
  int total = 0;
  for (const auto& piece : pieces) total += CountWordsHTML(piece, false, in_tag, run);
  total += FinishWordsHTML(run, false);
  EXPECT_EQ(total, 4);
}

TEST(HtmlUrls, EncodeDecodeAndPaths) {
  EXPECT_EQ(URLEncode("a b&c"), "a%20b%26c");
  EXPECT_EQ(URLEncode("!*();:@&=+$,/?%#[]"), "%21%2A%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D");
  // High bytes and "-", "_", ".", "~" are not in the encode set and pass unchanged.
  EXPECT_EQ(URLEncode("\xE4-x_y.z~"), "\xE4-x_y.z~");
  EXPECT_EQ(URLDecode("a%20b"), "a b");
  EXPECT_EQ(URLDecode("100%"), "100%");
  EXPECT_EQ(URLDecode("%4"), "%4");
  EXPECT_EQ(URLDecode("%zz%4a%4A"), "%zzJJ");
  EXPECT_EQ(URLDecode("%2541"), "%41");  // decoded once
  // The explicit length of 2 keeps the leading NUL byte in the string, so the round trip covers
  // both extreme byte values.
  for (const std::string& s : std::vector<std::string>{"100% sure", "%2541", "a+b=c & d", std::string("\0\xff", 2)})
    EXPECT_EQ(URLDecode(URLEncode(s)), s);

  EXPECT_EQ(ExtractHTTPPath("http://server/dir/page.html"), "server/dir/");
  // An upper-case scheme still matches, and the case of the rest is kept.
  EXPECT_EQ(ExtractHTTPPath("HTTP://Server/Dir/"), "Server/Dir/");
  EXPECT_EQ(ExtractHTTPPath("http://host"), "host/");
  EXPECT_EQ(ExtractHTTPPath("https://host/a/b"), "host/a/");
  EXPECT_EQ(ExtractHTTPPath("dir/page.html"), "dir/");
  EXPECT_EQ(ExtractHTTPPath("page.html"), "");
  EXPECT_EQ(ExtractHTTPPath("http://"), "");
}

TEST(HtmlEntities, BothWays) {
  EXPECT_EQ(AnsiToHTMLEntity('a'), "a");
  EXPECT_EQ(AnsiToHTMLEntity('&'), "&amp;");
  EXPECT_EQ(AnsiToHTMLEntity('<'), "&lt;");
  EXPECT_EQ(AnsiToHTMLEntity('\xA0'), "&nbsp;");
  EXPECT_EQ(AnsiToHTMLEntity('\xE4'), "&auml;");
  EXPECT_EQ(AnsiToHTMLEntity('\xFF'), "&yuml;");
  // Every byte value must survive conversion to an entity and back, plain characters included.
  for (int c = 0; c < 256; ++c) {
    const std::string e = AnsiToHTMLEntity(char(c));
    EXPECT_EQ(HTMLEntityToAnsi(e), std::string(1, char(c))) << c;
  }
  EXPECT_EQ(HTMLEntityToAnsi("auml"), "\xE4");
  EXPECT_EQ(HTMLEntityToAnsi("&#65;"), "A");
  EXPECT_EQ(HTMLEntityToAnsi("&#x41;"), "A");
  EXPECT_EQ(HTMLEntityToAnsi("&#256;"), "&#256;");
  EXPECT_EQ(HTMLEntityToAnsi("&#x;"), "&#x;");
  EXPECT_EQ(HTMLEntityToAnsi("&bogus;"), "&bogus;");
  EXPECT_EQ(HTMLEntityToAnsi(""), "");

  // The literal is split so the "e" after "\xDF" is not read as a further hex digit of that
  // escape.
  const std::string text = "Gr\xFC\xDF" "e <&> \"Caf\xE9\"";
  const std::string safe = MakeStringHTMLCompatible(text);
  EXPECT_EQ(safe, "Gr&uuml;&szlig;e &lt;&amp;&gt; &quot;Caf&eacute;&quot;");
  EXPECT_EQ(ResolveHTMLEntities(safe), text);
  // A lone "&", "& b;" and an unknown name are left as they are; only "&#169;" resolves.
  EXPECT_EQ(ResolveHTMLEntities("a & b; &unknown; &#169; &"), "a & b; &unknown; \xA9 &");
}

TEST(HtmlPage, HeadAndFoot) {
  // Empty author and description, so only the keywords meta line may appear.
  const std::string head = DefaultHTMLHead("A & B", "", "k", "", true);
  EXPECT_NE(head.find("<title>A &amp; B</title>"), std::string::npos);
  EXPECT_NE(head.find("<meta name=\"keywords\" content=\"k\">"), std::string::npos);
  EXPECT_EQ(head.find("author"), std::string::npos);
  // With OpenBody the head ends with the body tag and its CR LF, which is 8 bytes.
  EXPECT_EQ(head.substr(head.size() - 8), "<body>\r\n");
  EXPECT_EQ(DefaultHTMLHead("t", "", "", "", false).find("<body>"), std::string::npos);
  EXPECT_EQ(DefaultHTMLFoot(true), "</body>\r\n</html>\r\n");
  EXPECT_EQ(DefaultHTMLFoot(false), "</html>\r\n");
}
