/*
 * Tests for the label settings objects: their defaults, which setters fire OnChange, the exact
 * text a text label writes, round trips through files that hold several labels, hand-written and
 * truncated input, and the error report of the file loader. The helpers write a label into a
 * temporary file through TTextFile and read it back, so each test creates its file, checks it and
 * then removes it. Unusual moves every property away from its default and ExpectSame compares them
 * one by one, so together they show that nothing is lost in a copy or a round trip.
 */
#include <qel/base/drawing/labels.h>
#include <qel/base/qelbase/errors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

using namespace QEL_qelbase;
using QEL_platform::TTextFile;

namespace {

// Builds a path in TMPDIR, or in /tmp when TMPDIR is unset, with a fixed prefix; e.g.
// Tmp("cut.xml") with TMPDIR unset gives /tmp/qelbase_labels_cut.xml.
std::string Tmp(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/qelbase_labels_" + name;
}

// Binary mode keeps the CR LF line ends exactly as written, which the layout test compares byte
// for byte; a missing file yields an empty string.
std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Replaces the file with the text verbatim, so a test can hand the reader exact bytes, including
// cut-off or foreign content.
void WriteAll(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

// A label with every property away from its default, and values that are
// hard to keep: positions that need 17 digits, markup in the caption, a
// system colour.
void Unusual(TCustomTextLabel& l) {
  // 0.1 + 0.2 is not exactly 0.3, so it reads back equal only if all 17 significant digits are
  // written.
  l.SetPosX(0.1 + 0.2);
  // A tiny negative value with a three-digit exponent checks that the sign and the exponent
  // survive the text form.
  l.SetPosY(-1.2345678901234567e-300);
  l.SetLayer(16);
  l.SetShadowDx(-3);
  l.SetShadowDy(4);
  l.SetColorShadow(0x102030);
  l.SetAlignment(QEL_platform::taRightJustify);
  l.SetVertAlignment(vaCenter);
  l.SetAttachMode(tlamBoth);
  // A system colour carries bits above the six hex digits, so it reads back as itself only if the
  // writer keeps all eight.
  l.SetColorBkg(QEL_platform::clBtnFace);
  l.SetColorBrd(0xABCDEF);
  l.SetTransparent(true);
  l.Font().SetName("Courier New");
  l.Font().SetSize(13);
  l.Font().SetColor(0x123456);
  l.Font().SetStyle({QEL_platform::fsBold, QEL_platform::fsUnderline});
  // Markup-like text, including a bare "</", must come back as caption text and must not end the
  // element early.
  l.SetCaption("a > b </b> c </\nsecond <line>");
  l.SetMode(tlShadow);
  l.SetVisible(false);
}

// Fonts are compared by name, size, colour and style, because each label owns a separate font
// object.
void ExpectSame(const TCustomTextLabel& a, const TCustomTextLabel& b) {
  EXPECT_EQ(a.PosX(), b.PosX());
  EXPECT_EQ(a.PosY(), b.PosY());
  EXPECT_EQ(a.Layer(), b.Layer());
  EXPECT_EQ(a.ShadowDx(), b.ShadowDx());
  EXPECT_EQ(a.ShadowDy(), b.ShadowDy());
  EXPECT_EQ(a.ColorShadow(), b.ColorShadow());
  EXPECT_EQ(a.Alignment(), b.Alignment());
  EXPECT_EQ(a.VertAlignment(), b.VertAlignment());
  EXPECT_EQ(a.AttachMode(), b.AttachMode());
  EXPECT_EQ(a.ColorBkg(), b.ColorBkg());
  EXPECT_EQ(a.ColorBrd(), b.ColorBrd());
  EXPECT_EQ(a.Transparent(), b.Transparent());
  EXPECT_EQ(a.Font().Name(), b.Font().Name());
  EXPECT_EQ(a.Font().Size(), b.Font().Size());
  EXPECT_EQ(a.Font().Color(), b.Font().Color());
  EXPECT_TRUE(a.Font().Style() == b.Font().Style());
  EXPECT_EQ(a.Caption(), b.Caption());
  EXPECT_EQ(a.Mode(), b.Mode());
  EXPECT_EQ(a.Visible(), b.Visible());
}

// When appending, CreateHeader is false, so the second label follows the first in the same file
// without another header; the file is closed before returning.
void Write(const TCustomTextLabel& l, const std::string& name, const std::string& id, int indent = 0,
           bool append = false) {
  TTextFile f(name);
  if (append) f.Append();
  else f.Rewrite();
  l.WriteToOpenXMLFile(f, !append, id, indent);
  f.Close();
}

// Opens the file at its start on every call, so each read searches from the top and not from where
// an earlier read stopped.
bool Read(TCustomTextLabel& l, const std::string& name, const std::string& id) {
  TTextFile f(name);
  f.Reset();
  return l.ReadFromOpenXMLFile(f, id);
}

}  // namespace

TEST(TextLabel, DefaultsAndSetters) {
  TCustomTextLabel l;
  EXPECT_EQ(l.PosX(), 100);
  EXPECT_EQ(l.PosY(), 10);
  EXPECT_EQ(l.Layer(), 1);
  EXPECT_EQ(l.Mode(), tlsimple);
  EXPECT_TRUE(l.Visible());
  EXPECT_FALSE(l.Transparent());
  EXPECT_EQ(l.ColorShadow(), 0x808080u);
  EXPECT_EQ(l.ColorBkg(), 0xC0C0C0u);
  EXPECT_EQ(l.ColorBrd(), 0x000000u);
  EXPECT_EQ(l.Alignment(), QEL_platform::taCenter);
  EXPECT_EQ(l.VertAlignment(), vaBottom);
  EXPECT_EQ(l.AttachMode(), tlamNone);

  // The handler checks that the sender is the label itself and counts the calls, so each step can
  // assert an exact number of events.
  int changes = 0;
  l.OnChange = [&](QEL_platform::TObject* sender) {
    EXPECT_EQ(sender, &l);
    ++changes;
  };
  // Out-of-range layers are ignored silently.
  for (int bad : {17, 0, -1}) l.SetLayer(bad);
  EXPECT_EQ(l.Layer(), 1);
  EXPECT_EQ(changes, 0);
  // 16 is the top of the accepted range 1..16, so it is stored and fires exactly once.
  l.SetLayer(16);
  EXPECT_EQ(l.Layer(), 16);
  EXPECT_EQ(changes, 1);

  // Every setter fires, also when the value stays.
  const std::vector<std::function<void()>> setters = {
      [&] { l.SetPosX(100); },        [&] { l.SetPosY(10); },      [&] { l.SetShadowDx(0); },
      [&] { l.SetShadowDy(0); },      [&] { l.SetColorShadow(0); }, [&] { l.SetAlignment(QEL_platform::taCenter); },
      [&] { l.SetVertAlignment(vaTop); }, [&] { l.SetAttachMode(tlamXOnly); }, [&] { l.SetColorBkg(1); },
      [&] { l.SetColorBrd(2); },      [&] { l.SetTransparent(false); }, [&] { l.SetFont(QEL_platform::TFont()); },
      [&] { l.SetCaption(""); },      [&] { l.SetMode(tlBox); },   [&] { l.SetVisible(true); },
      [&] { l.Font().SetSize(20); }};
  // Several entries store the value already held (SetPosX(100) still matches the default), which
  // shows that OnChange fires whether or not the value changes; the last entry changes the owned
  // font directly.
  for (size_t i = 0; i < setters.size(); ++i) {
    changes = 0;
    setters[i]();
    EXPECT_EQ(changes, 1) << "setter " << i;
  }

  // Tab, CR and char(1) each become one blank while LF stays, so "a", tab, "b", LF, "c", CR, "d",
  // char(1) gives "a b\nc d ".
  l.SetCaption(std::string("a\tb\nc\rd") + char(1));
  EXPECT_EQ(l.Caption(), "a b\nc d ");
}

TEST(TextLabel, AssignCopiesEverythingOnce) {
  TCustomTextLabel a, b;
  Unusual(a);
  int changes = 0;
  b.OnChange = [&](QEL_platform::TObject*) { ++changes; };
  // One event for the whole copy, not one per property.
  b.Assign(&a);
  EXPECT_EQ(changes, 1);
  ExpectSame(a, b);
  a.Font().SetSize(40);  // the fonts are separate objects
  // 13 is the size Unusual set; the change to a's font does not reach b.
  EXPECT_EQ(b.Font().Size(), 13);
}

TEST(TextLabel, WrittenLayout) {
  TCustomTextLabel l;
  l.SetCaption("Hi");
  l.SetPosX(12.5);
  l.Font().SetName("Arial");
  l.Font().SetSize(9);
  l.Font().SetColor(0x0000FF);
  l.Font().SetStyle({QEL_platform::fsItalic, QEL_platform::fsBold});
  const std::string name = Tmp("layout.xml");
  // Even with indent 0, the top lines get one leading space and the elements three, and every line
  // ends with CR LF.
  Write(l, name, "lbl1", 0);
  // 12.5 appears as 1.25E+01 and the default 10 as 1E+01, the shortest exponent forms; the styles
  // come out as "fsBold fsItalic" although italic was given first.
  const std::string expected =
      " <?xml version=\"1.0\"?>\r\n"
      "\r\n"
      " <!-- TCustomTextLabel / QEL Kitset -->\r\n"
      " <custtextlbl sig=\"QELKitset\" vers=\"1.0\" id=\"lbl1\">\r\n"
      "   <posxy x=1.25E+01 y=1E+01 />\r\n"
      "   <caption>Hi</caption>\r\n"
      "   <colors brd=$000000 bg=$C0C0C0 shdw=$808080 />\r\n"
      "   <shadowofs dx=0 dy=0 />\r\n"
      "   <layer val=1 />\r\n"
      "   <transparent val=0 />\r\n"
      "   <visible val=1 />\r\n"
      "   <alignment horiz=taCenter vert=vaBottom />\r\n"
      "   <attachmode val=tlamNone />\r\n"
      "   <font name=\"Arial\" size=9 color=$0000FF style=\"fsBold fsItalic\" />\r\n"
      "   <style val=tlsimple />\r\n"
      " </custtextlbl>\r\n";
  EXPECT_EQ(ReadAll(name), expected);
  std::remove(name.c_str());
}

TEST(TextLabel, RoundTripKeepsEveryProperty) {
  const std::string name = Tmp("roundtrip.xml");
  TCustomTextLabel first, second;
  Unusual(first);
  second.SetCaption("the other one");
  // The next double above 1.0 differs from it only in the last bit, so it survives only if every
  // digit is written.
  second.SetPosX(std::nextafter(1.0, 2.0));
  Write(second, name, "Other", 4);
  // The second label is appended with a different indent, so the reader has to find labels by
  // identifier and not by position.
  Write(first, name, "Odd One", 2, true);

  TCustomTextLabel r;
  int changes = 0;
  r.OnChange = [&](QEL_platform::TObject*) { ++changes; };
  ASSERT_TRUE(Read(r, name, "odd one"));  // identifiers match without regard to case
  // A successful read fires once, however many elements it sets.
  EXPECT_EQ(changes, 1);
  ExpectSame(first, r);
  ASSERT_TRUE(Read(r, name, ""));  // the first label of the file
  ExpectSame(second, r);
  // A failed search leaves r exactly as the previous read left it.
  EXPECT_FALSE(Read(r, name, "missing"));
  ExpectSame(second, r);
  std::remove(name.c_str());
}

TEST(TextLabel, ReaderKeepsLayerInRangeAndSkipsUnknownElements) {
  const std::string name = Tmp("hand.xml");
  // Hand-written input with no vers attribute, LF line ends, an unknown element with content, a
  // remark, an unknown alignment name, a CR LF inside the caption and a decimal comma.
  WriteAll(name,
           "<custtextlbl sig=\"QELKitset\" id=\"x\">\n"
           "  <layer val=99 />\n"
           "  <future kind=new>with content</future>\n"
           "  <!-- a remark -->\n"
           "  <alignment horiz=taNowhere vert=vaTop />\n"
           "  <caption>two\r\nlines</caption>\n"
           "  <posxy x=1,5 />\n"
           "</custtextlbl>\n");
  TCustomTextLabel l;
  l.SetLayer(3);
  ASSERT_TRUE(Read(l, name, "x"));
  // 99 is outside 1..16, so the layer set before the read stays.
  EXPECT_EQ(l.Layer(), 3);
  EXPECT_EQ(l.Alignment(), QEL_platform::taCenter);  // unknown name: unchanged
  EXPECT_EQ(l.VertAlignment(), vaTop);
  // The CR of the CR LF pair inside the caption is dropped, which leaves a single LF.
  EXPECT_EQ(l.Caption(), "two\nlines");
  // The decimal comma in "1,5" is read as 1.5.
  EXPECT_EQ(l.PosX(), 1.5);
  EXPECT_EQ(l.PosY(), 10);  // absent attribute: unchanged
  std::remove(name.c_str());
}

TEST(TextLabel, ReadsTheSharedFixture) {
  // QEL_DATA_DIR points at shared test data; both labels are then read through the same open file,
  // one after the other.
  TTextFile f(std::string(QEL_DATA_DIR) + "/tags/objects.xml");
  f.Reset();
  TCustomTextLabel l;
  ASSERT_TRUE(l.ReadFromOpenXMLFile(f, "north"));
  EXPECT_EQ(l.PosX(), 12.5);
  EXPECT_EQ(l.PosY(), 3.0);
  EXPECT_EQ(l.Caption(), "North gate");
  EXPECT_EQ(l.ColorBrd(), 0x0000FFu);
  ASSERT_TRUE(l.ReadFromOpenXMLFile(f, "south"));
  // The caption keeps its markup, its line break and the blanks that follow the break.
  EXPECT_EQ(l.Caption(), "South <b>gate</b>\n   two lines");
  EXPECT_FALSE(l.Visible());
}

TEST(TextLabel, ATruncatedFileFailsAndChangesNothing) {
  const std::string name = Tmp("cut.xml");
  TCustomTextLabel full;
  Unusual(full);
  Write(full, name, "cut");
  const std::string text = ReadAll(name);
  // The cuts stop before the closing tag is complete, so no truncated file holds a whole label.
  const size_t closing = text.find("</custtextlbl>");
  ASSERT_NE(closing, std::string::npos);
  // Cuts every third byte from an empty file up to one character short of the 14-character closing
  // tag; each cut must fail, fire nothing and leave a fresh label's caption empty.
  for (size_t cut = 0; cut < closing + 13; cut += 3) {
    WriteAll(name, text.substr(0, cut));
    TCustomTextLabel l;
    int changes = 0;
    l.OnChange = [&](QEL_platform::TObject*) { ++changes; };
    EXPECT_FALSE(Read(l, name, "cut")) << cut;
    EXPECT_EQ(changes, 0) << cut;
    EXPECT_EQ(l.Caption(), "") << cut;
  }
  std::remove(name.c_str());
}

// The file form names the line and the cause of a refusal and leaves the
// label as it was; a good file loads as the open-file reader loads it.
TEST(TextLabel, FileLoadErrorsNameLineAndCause) {
  const std::string name = Tmp("label_errors.xml");
  const std::string head = "<custtextlbl sig=\"QELKitset\" vers=\"1.0\" id=\"a\">\n<layer val=3 />\n";
  // Each case gives the file text, the identifier to look for, the line the error must name (-1
  // when no line applies) and a piece of the expected reason.
  struct Case {
    std::string text;
    const char* id;
    int64_t line;
    const char* reason;
  } cases[] = {
      {head + "</custtextlbl>\n", "b", -1, "no text label with id \"b\""},
      {"\n", "", -1, "no text label"},
      {head + "<caption>two\nlines", "", 4, "the file ends inside <caption>"},
      {head + "<caption>x</caption>\n\n", "", 5, "the file ends before </custtextlbl>"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    WriteAll(name, k.text);
    TCustomTextLabel l;
    // A caption set beforehand shows whether a failed load touched the label.
    l.SetCaption("kept");
    int changes = 0;
    l.OnChange = [&](QEL_platform::TObject*) { ++changes; };
    TLoadError error;
    // The reason is checked only for containing the expected text, while the file name and the
    // line must match exactly.
    EXPECT_FALSE(l.LoadFromXMLFile(name, k.id, &error));
    EXPECT_EQ(error.FileName, name);
    EXPECT_EQ(error.Line, k.line);
    EXPECT_NE(error.Reason.find(k.reason), std::string::npos) << error.Reason;
    // The throwing form must raise an error whose message equals the one the TLoadError builds.
    try {
      l.LoadFromXMLFileOrThrow(name, k.id);
      ADD_FAILURE() << "no error";
    } catch (const EQELError& e) {
      EXPECT_EQ(e.Message(), error.Message());
    }
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(l.Caption(), "kept");
  }
  TCustomTextLabel full, back;
  Unusual(full);
  Write(full, name, "full", 2);
  TLoadError error;
  // A file that cannot be opened reports no line.
  EXPECT_FALSE(back.LoadFromXMLFile(name + ".none", "", &error));
  EXPECT_EQ(error.Line, -1);
  // The same error object is reused, and after a success it must no longer report a failure.
  ASSERT_TRUE(back.LoadFromXMLFile(name, "full", &error));
  EXPECT_FALSE(error.Failed());
  ExpectSame(back, full);
  std::remove(name.c_str());
}

TEST(CrossHair, LayerIsClampedAndEverySetterFires) {
  TCrossHair c;
  EXPECT_EQ(c.Layer(), 0);
  EXPECT_EQ(c.Mode(), chOff);
  int changes = 0;
  c.OnChange = [&](QEL_platform::TObject*) { ++changes; };
  // Requested and stored layers: 5 clamps to 2, -3 and 0 clamp to 1, and 2 and 1 stay; each of the
  // five stores fires.
  const std::pair<int, int> layers[] = {{5, 2}, {-3, 1}, {0, 1}, {2, 2}, {1, 1}};
  for (auto [in, out] : layers) {
    c.SetLayer(in);
    EXPECT_EQ(c.Layer(), out) << in;
  }
  EXPECT_EQ(changes, 5);
  c.SetPosX(1);
  c.SetPosY(2);
  c.SetColor(3);
  c.SetMode(chBox);
  c.SetLineType(QEL_platform::psDot);
  c.SetLineWid(2);
  // Six more setters bring the count to 5 + 6 = 11.
  EXPECT_EQ(changes, 11);
}

TEST(DTLabel, OnlyFormatAndOrderFireWithoutAChange) {
  TDTLabel d;
  int changes = 0;
  d.OnChange = [&](QEL_platform::TObject*) { ++changes; };
  // Each of these stores the value the field already holds, so none of them fires.
  d.SetDateSeparator(0);
  d.SetTimeSeparator(0);
  d.SetYearLength(ylNone);
  d.SetMonthName(false);
  d.SetDateForTime(dtNone);
  EXPECT_EQ(changes, 0);
  // These two fire although the values equal the defaults.
  d.SetDateOrder(doMMDDYY);
  d.SetTimeFormat(tfHHMMSS);
  EXPECT_EQ(changes, 2);
  d.SetDateSeparator('.');
  d.SetTimeSeparator(':');
  d.SetYearLength(ylYYYY);
  d.SetMonthName(true);
  d.SetDateForTime(dtAllTicks);
  // Five real changes bring the count to 2 + 5 = 7.
  EXPECT_EQ(changes, 7);
  EXPECT_EQ(d.DateSeparator(), '.');
  EXPECT_EQ(d.DateForTime(), dtAllTicks);
}
