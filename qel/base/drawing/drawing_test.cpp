/*
 * Checks the drawing helpers by painting onto small bitmaps filled with a known background. Each
 * test then looks at single pixels, counts of pixels that differ from that background, the canvas
 * state left afterwards, and golden PNG sheets. Printer tests use the platform printer and a
 * canvas flagged as a printer canvas.
 */
#include <qel/base/drawing/drawing.h>

#include <gtest/gtest.h>

#include <qel/platform/graphics/graphics_testing.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <qel/base/qelbase/errors.h>
#include <qel/platform/controls/printers.h>
#include <qel/platform/graphics/screen.h>

using namespace QEL_qelbase;
using QEL_platform::clWhite;
using QEL_platform::RGB;

namespace {

// Background and frame colours, all distinct, so every painted pixel shows which colour argument
// drew it.
constexpr TColor kBack = 0xE0E0E0;
constexpr TColor kHighlight = 0xFFFFFF, kLight = 0xC0C0C0, kShadow = 0x808080, kDark = 0x000000,
                 kSimple = 0x800000;

// A bitmap w by h pixels filled with one colour.
std::unique_ptr<TBitmap> Blank(int w, int h, TColor color = kBack) {
  auto b = std::make_unique<TBitmap>(w, h);
  b->Canvas().Brush().SetColor(color);
  b->Canvas().FillRect({0, 0, w, h});
  return b;
}

// Every pixel that differs from the background colour.
std::vector<QEL_platform::TPoint> Painted(const TBitmap& b, TColor back) {
  std::vector<QEL_platform::TPoint> p;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Pixel(x, y) != back) p.push_back({x, y});
  return p;
}

// Compares a drawing with its golden PNG under data/qelbase.
void ExpectGolden(const TBitmap& drawn, const std::string& name) {
  QEL_platform::testing::ExpectGolden(drawn, "qelbase/" + name);
}

}  // namespace

TEST(DrawFrame, EveryStyleColoursItsTwoRings) {
  struct Case {
    TFrameStyle style;
    TColor a, b, c, d;  // outer top/left, outer bottom/right, inner top/left, inner bottom/right
  } cases[] = {{fsLowered, kShadow, kHighlight, kDark, kLight},
               {fsRaised, kHighlight, kDark, kLight, kShadow},
               {fsEmbossed, kHighlight, kShadow, kShadow, kHighlight},
               {fsEngraved, kShadow, kHighlight, kHighlight, kShadow}};
  for (const Case& k : cases) {
    // The 0x123456 background differs from all five frame colours, and the frame 0..9 leaves
    // columns and rows 10..11 free to show that nothing is drawn past the box.
    auto b = Blank(12, 12, 0x123456);
    TCanvas& c = b->Canvas();
    DrawFrame(c, k.style, 0, 0, 9, 9, kHighlight, kLight, kShadow, kDark, kSimple);
    const struct {
      int x, y;
      TColor want;
    } pixels[] = {{0, 0, k.a}, {5, 0, k.a}, {9, 0, k.a}, {0, 5, k.a}, {9, 9, k.b}, {9, 5, k.b},
                  {0, 9, k.b}, {5, 9, k.b}, {9, 1, k.b}, {1, 1, k.c}, {8, 1, k.c}, {1, 7, k.c}, {1, 8, k.d},
                  {8, 8, k.d}, {8, 2, k.d}, {2, 8, k.d}, {5, 5, 0x123456}, {10, 0, 0x123456},
                  {0, 10, 0x123456}};
    for (auto p : pixels) EXPECT_EQ(b->Pixel(p.x, p.y), p.want) << int(k.style) << " at " << p.x << "," << p.y;
    // The pen keeps the last colour DrawFrame used, the inner bottom/right one.
    EXPECT_EQ(c.Pen().Color(), k.d);
  }

  auto b = Blank(12, 12);
  DrawFrame(b->Canvas(), fsNone, 0, 0, 9, 9, kHighlight, kLight, kShadow, kDark, kSimple);
  EXPECT_TRUE(Painted(*b, kBack).empty());
  DrawFrame(b->Canvas(), fsSimple, 1, 2, 9, 8, kHighlight, kLight, kShadow, kDark, kSimple);
  // A closed outline with both the right and the bottom edge.
  EXPECT_EQ(Painted(*b, kBack).size(), 2u * (8 + 6));
  // The four corners and a point on the bottom edge all take the fsSimple colour.
  for (auto [x, y] : {std::pair{1, 2}, {9, 2}, {9, 8}, {1, 8}, {5, 8}}) EXPECT_EQ(b->Pixel(x, y), kSimple);
  EXPECT_EQ(b->Canvas().Pen().Color(), kSimple);
}

TEST(Marks, BitmapsOfAFilledSquare) {
  // Mark 9 is the 7-pixel filled square; with margin 0 the bitmap is 7 x 7 and every pixel has the
  // mark colour.
  auto full = CreateMarkAsBitmap(9, 0x0000FF, 0xFFFFFF, 0);
  ASSERT_EQ(full->Width(), 7);
  ASSERT_EQ(full->Height(), 7);
  EXPECT_TRUE(Painted(*full, 0x0000FF).empty());
  // Mark 7, the 3-pixel square, covers only rows and columns 2..4 at the centre of the 7 x 7
  // bitmap.
  auto small = CreateMarkAsBitmap(7, 0x0000FF, 0xFFFFFF, 0);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x)
      EXPECT_EQ(small->Pixel(x, y), (x >= 2 && x <= 4 && y >= 2 && y <= 4) ? 0x0000FFu : 0xFFFFFFu) << x << y;
  // A negative margin clamps to 0, giving side 7; 300 clamps to 255, giving 2 * 255 + 7 = 517 with
  // the single pixel of mark 0 at 255 + 3 = 258.
  EXPECT_EQ(CreateMarkAsBitmap(0, 0, 0xFFFFFF, -5)->Width(), 7);
  auto big = CreateMarkAsBitmap(0, 0, 0xFFFFFF, 300);
  EXPECT_EQ(big->Width(), 2 * 255 + 7);
  EXPECT_EQ(Painted(*big, 0xFFFFFF).size(), 1u);
  EXPECT_EQ(big->Pixel(258, 258), 0u);
}

TEST(Marks, NamedTrianglesAndArrowsPointWhereTheirNamesSay) {
  // Pixels of the first and last painted row (or column): a mark pointing
  // up is narrow at its top, one pointing left narrow at its left.
  enum Dir { kUp, kDown, kLeft, kRight };
  const std::pair<TPlotMark, Dir> cases[] = {
      {mkTriangleUpLarge, kUp},         {mkTriangleUpLargeFilled, kUp},      {mkTriangleDownLarge, kDown},
      {mkTriangleDownLargeFilled, kDown}, {mkTriangleDown5, kDown},           {mkTriangleDownFilled7, kDown},
      {mkTriangleLeft, kLeft},          {mkTriangleLeftLargeFilled, kLeft},  {mkTriangleRight, kRight},
      {mkTriangleRightLargeFilled, kRight}, {mkCaret9, kUp},                  {mkVee7, kDown},
  };
  for (auto [mark, dir] : cases) {
    auto b = Blank(21, 21);
    DrawMarkOnCanvas(b->Canvas(), mark, 10, 10);
    const auto pixels = Painted(*b, kBack);
    ASSERT_FALSE(pixels.empty()) << int(mark);
    const bool vertical = dir == kUp || dir == kDown;
    int lo = 99, hi = -1;
    // lo and hi are the first and last painted row, or column for left/right marks.
    for (auto [x, y] : pixels) lo = std::min(lo, vertical ? y : x), hi = std::max(hi, vertical ? y : x);
    int at_lo = 0, at_hi = 0;
    for (auto [x, y] : pixels) at_lo += (vertical ? y : x) == lo, at_hi += (vertical ? y : x) == hi;
    const bool narrow_first = dir == kUp || dir == kLeft;
    // The end the mark points to must hold fewer painted pixels than the opposite end.
    EXPECT_LT(narrow_first ? at_lo : at_hi, narrow_first ? at_hi : at_lo) << int(mark);
  }
}

TEST(Marks, PatternsOnBitmapsAndLinesOnPrinters) {
  // Mark 25 as a pattern: rows 63 77 3E 1C 3E 77 63.
  auto b = Blank(9, 9);
  b->Canvas().Pen().SetColor(0x00FF00);
  DrawMarkOnCanvas(b->Canvas(), 25, 4, 4);
  const char* rows[] = {".........", ".XX...XX.", ".XXX.XXX.", "..XXXXX..", "...XXX...",
                        "..XXXXX..", ".XXX.XXX.", ".XX...XX.", "........."};
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_EQ(b->Pixel(x, y) == 0x00FF00u, rows[y][x] == 'X') << x << "," << y;

  // Mark 3: the pattern reaches X + 3, the printer's lines stop before X + 4.
  auto screen = Blank(11, 11), printer = Blank(11, 11);
  // The printer flag makes pattern marks draw as lines.
  printer->Canvas().SetPrinterCanvas(true);
  DrawMarkOnCanvas(screen->Canvas(), 3, 5, 5);
  DrawMarkOnCanvas(printer->Canvas(), 3, 5, 5);
  // The pattern has arms of 7 sharing a centre, 7 + 7 - 1 = 13 pixels; the printer lines run from
  // X - 4 to X + 3, 8 + 8 - 1 = 15 pixels, in the default pen colour 0.
  EXPECT_EQ(Painted(*screen, kBack).size(), 13u);
  EXPECT_EQ(Painted(*printer, kBack).size(), 15u);
  EXPECT_EQ(screen->Pixel(1, 5), kBack);
  EXPECT_EQ(printer->Pixel(1, 5), 0u);
  EXPECT_EQ(printer->Pixel(9, 5), kBack);
  EXPECT_EQ(printer->Pixel(5, 1), 0u);
}

TEST(Marks, BrushIsRestoredAndOpenShapesLeaveItSolid) {
  auto b = Blank(20, 20);
  TCanvas& c = b->Canvas();
  c.Pen().SetColor(0x0000FF);
  c.Brush().SetColor(0x123456);
  DrawMarkOnCanvas(c, 24, 10, 10);  // filled circle, in the pen colour
  EXPECT_EQ(b->Pixel(10, 10), 0x0000FFu);
  // The filled circle fills in the pen colour, yet the brush keeps its colour and ends up solid.
  EXPECT_EQ(c.Brush().Color(), 0x123456u);
  EXPECT_EQ(c.Brush().Style(), QEL_platform::bsSolid);
  c.Brush().SetStyle(QEL_platform::bsClear);
  // Mark 20 is lines only, so a clear brush stays clear.
  DrawMarkOnCanvas(c, 20, 5, 5);  // lines only: the brush is not touched
  EXPECT_EQ(c.Brush().Style(), QEL_platform::bsClear);
  auto open = Blank(20, 20);
  open->Canvas().Pen().SetColor(0x0000FF);
  DrawMarkOnCanvas(open->Canvas(), 17, 10, 10);  // open circle: the inside stays
  EXPECT_EQ(open->Pixel(10, 10), kBack);
  // Pixel 7,10 is the left edge of the 7-pixel circle centred on 10,10.
  EXPECT_EQ(open->Pixel(7, 10), 0x0000FFu);
  EXPECT_EQ(open->Canvas().Brush().Style(), QEL_platform::bsSolid);
}

TEST(Marks, CharactersAreCentredInTheCanvasFont) {
  // 203 and 200 are digits, 65 and 52 their own character codes ("A" and "4").
  for (auto [mark, text] : {std::pair{203, "3"}, {65, "A"}, {200, "0"}, {52, "4"}}) {
    auto drawn = Blank(40, 40), expected = Blank(40, 40);
    DrawMarkOnCanvas(drawn->Canvas(), static_cast<uint8_t>(mark), 20, 20);
    TCanvas& e = expected->Canvas();
    // The expected text is offset by half its width and height from the centre.
    e.TextOut(20 - e.TextWidth(text) / 2, 20 - e.TextHeight(text) / 2, text);
    EXPECT_EQ(drawn->Pixels(), expected->Pixels()) << mark;
    // Guards against both bitmaps matching only because neither got any text.
    EXPECT_FALSE(Painted(*drawn, kBack).empty()) << mark;
  }
}

TEST(Marks, GoldenSheetOfAllMarks) {
  // Rows of 13 marks on 16-pixel cells, then the printer forms of the
  // pattern marks.
  auto b = Blank(13 * 16, 5 * 16, clWhite);
  TCanvas& c = b->Canvas();
  c.Pen().SetColor(0x800000);
  // 52 marks in four rows of 13, each centred in its 16-pixel cell.
  for (int m = 0; m < 52; ++m) DrawMarkOnCanvas(c, static_cast<uint8_t>(m), 8 + 16 * (m % 13), 8 + 16 * (m / 13));
  c.SetPrinterCanvas(true);
  c.Pen().SetColor(0x000080);
  int col = 0;
  // The fifth row, at y = 72, holds the printer forms of the pattern marks.
  for (int m : {1, 2, 3, 4, 5, 6, 18, 25}) DrawMarkOnCanvas(c, static_cast<uint8_t>(m), 8 + 16 * col++, 72);
  ExpectGolden(*b, "marks.png");
}

TEST(DrawFrame, GoldenSheetOfAllStyles) {
  auto b = Blank(6 * 24, 24);
  // Each style from fsNone to fsEngraved gets its own 24-pixel cell with a 2-pixel inset.
  for (int s = fsNone; s <= fsEngraved; ++s)
    DrawFrame(b->Canvas(), static_cast<TFrameStyle>(s), 24 * s + 2, 2, 24 * s + 21, 21, kHighlight, kLight, kShadow,
              kDark, kSimple);
  ExpectGolden(*b, "frames.png");
}

TEST(TextLabel, DrawnInEveryMode) {
  auto b = Blank(200, 120, clWhite);
  TCanvas& c = b->Canvas();
  // Pen and brush colours that the label never uses, so their survival can be checked afterwards.
  c.Pen().SetColor(0x00FF00);
  c.Brush().SetColor(0x0000FF);
  TCustomTextLabel l;
  l.Font().SetName("DejaVu Sans");
  l.Font().SetSize(9);
  l.Font().SetColor(0x000000);
  l.SetCaption("Label");
  const struct {
    TTxtLblMode mode;
    QEL_platform::TAlignment align;
    TVerticalAlignment vert;
    int x, y;
  } placements[] = {{tlsimple, QEL_platform::taLeftJustify, vaTop, 5, 5},
                    {tlBox, QEL_platform::taCenter, vaCenter, 100, 15},
                    {tlUnderline, QEL_platform::taRightJustify, vaBottom, 195, 25},
                    {tlShadow, QEL_platform::taLeftJustify, vaTop, 10, 50}};
  for (const auto& p : placements) {
    l.SetMode(p.mode);
    l.SetAlignment(p.align);
    l.SetVertAlignment(p.vert);
    // Shadow offsets are set on every pass but only the tlShadow placement shows them.
    l.SetShadowDx(3);
    l.SetShadowDy(2);
    DrawTextLabel(c, l, p.x, p.y);
  }
  // Two lines of different width, right aligned in a transparent box: only the border and the text
  // are drawn.
  l.SetCaption("two lines\nright aligned");
  l.SetMode(tlBox);
  l.SetTransparent(true);
  l.SetAlignment(QEL_platform::taRightJustify);
  DrawTextLabel(c, l, 190, 60);
  // The canvas settings survive.
  EXPECT_EQ(c.Pen().Color(), 0x00FF00u);
  EXPECT_EQ(c.Brush().Color(), 0x0000FFu);
  // The canvas font is back to a default TFont's name, not the label's font.
  EXPECT_EQ(c.Font().Name(), QEL_platform::TFont().Name());
  ExpectGolden(*b, "label.png");

  auto none = Blank(50, 50);
  l.SetMode(tlOff);
  DrawTextLabel(none->Canvas(), l, 25, 25);
  l.SetMode(tlBox);
  l.SetVisible(false);
  DrawTextLabel(none->Canvas(), l, 25, 25);
  // Neither tlOff nor an invisible label may paint any pixel.
  EXPECT_TRUE(Painted(*none, kBack).empty());
}

TEST(Printing, BitmapGoesOntoThePageUnchanged) {
  QEL_platform::TPrinter& p = QEL_platform::Printer();
  auto mark = CreateMarkAsBitmap(24, 0x0000FF, 0x00FF00, 2);
  p.BeginDoc();
  // A copy mode other than cmSrcCopy, to show that PrintBitmap overrides it while drawing and
  // restores it afterwards.
  p.Canvas().SetCopyMode(QEL_platform::cmSrcInvert);
  PrintBitmap(*mark, 30, 40);
  for (int y = 0; y < mark->Height(); ++y)
    for (int x = 0; x < mark->Width(); ++x) EXPECT_EQ(p.Canvas().Pixel(30 + x, 40 + y), mark->Pixel(x, y));
  EXPECT_EQ(p.Canvas().CopyMode(), QEL_platform::cmSrcInvert);
  // After Abort there is no document, so PrintBitmap must raise.
  p.Abort();
  EXPECT_ANY_THROW(PrintBitmap(*mark, 0, 0));  // no document
}

TEST(Fonts, ScaledSizeKeepsTheScreenPixelHeight) {
  const int screen_height = static_cast<int>(std::lround(12 * QEL_platform::Screen().PixelsPerInch() / 72.0));
  TBitmap page(10, 10);
  // A 300 pixels-per-inch font must still end up with the screen's pixel height for 12 points.
  page.Canvas().Font().SetPixelsPerInch(300);
  SetCanvasFontSizeScaled(page.Canvas(), 12);
  EXPECT_EQ(page.Canvas().Font().Height(), screen_height);
  EXPECT_EQ(page.Canvas().Font().Size(), 12);
  TBitmap plain(10, 10);
  SetCanvasFontSizeScaled(plain.Canvas(), 12);
  EXPECT_EQ(plain.Canvas().Font().Height(), screen_height);

  EXPECT_TRUE(FontIsTrueType("DejaVu Sans"));
  EXPECT_TRUE(FontIsTrueType("Arial"));  // a common face mapped onto an installed one
  EXPECT_THROW(FontIsTrueType("No Such Face"), EQELError);
  try {
    FontIsTrueType("No Such Face");
  } catch (const EQELError& e) {
    EXPECT_EQ(e.Message(), "FontIsTrueType: font \"No Such Face\" is not installed");
  }
}
