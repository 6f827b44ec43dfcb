/*
 * Tests the raster library by exact pixel expectations: line, rectangle, ellipse and polygon
 * shapes compared as '#'/'.' pictures; colour reduction of the 15-bit and indexed formats; scaling
 * and raster operations of Draw, StretchDraw and CopyRect; system colours; text measuring and
 * rotation; and BMP, PNG and JPEG files, both round trips and damaged bytes. Picture turns a
 * bitmap into text so an expected shape can be written out row by row, and Tmp names scratch files
 * in the temporary directory. Every test builds its own bitmaps, so no state is shared between
 * tests.
 */
#include <qel/platform/graphics/graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <qel/platform/graphics/graphics_testing.h>
#include <qel/platform/graphics/screen.h>
#include <qel/platform/streams/atomicfile_testing.h>
#include <qel/platform/streams/streams.h>

using namespace QEL_platform;

namespace {

// The set pixels of a bitmap as rows of '#' (not background) and '.'.
std::string Picture(const TBitmap& b, TColor background = clWhite) {
  std::string s;
  for (int y = 0; y < b.Height(); ++y) {
    // Whole 32-bit values are compared, so a pixel differing from background in any channel bit
    // shows as '#'. Each row ends in '\n', so row y of a W-wide bitmap starts at offset y * (W +
    // 1), which the substr offsets below rely on.
    for (int x = 0; x < b.Width(); ++x) s += b.Pixel(x, y) == background ? '.' : '#';
    s += '\n';
  }
  return s;
}

std::string Tmp(const std::string& name) {
  // TMPDIR wins when set, otherwise /tmp; names come out as <dir>/graphics_test_<name>.
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/graphics_test_" + name;
}

}  // namespace

TEST(Canvas, LinesExcludeTheirEndPixel) {
  TBitmap b(6, 4);
  b.Canvas().Pen().SetColor(clRed);
  b.Canvas().MoveTo(0, 0);
  b.Canvas().LineTo(4, 0);
  EXPECT_EQ(b.Pixel(3, 0), clRed);
  EXPECT_EQ(b.Pixel(4, 0), clWhite);
  // A polyline joins without gaps: the next segment starts on the excluded pixel.
  b.Canvas().Polyline({{0, 2}, {2, 2}, {2, 3}});
  // Row 0 holds x = 0..3 from the first line. The polyline's segment (0,2)-(2,2) sets x = 0, 1,
  // and the next segment (2,2)-(2,3) starts on the excluded (2,2) and itself excludes (2,3), so
  // row 2 shows three pixels and row 3 none.
  EXPECT_EQ(Picture(b),
            "####..\n"
            "......\n"
            "###...\n"
            "......\n");
  // A zero-length line draws nothing.
  TBitmap c(3, 3);
  c.Canvas().MoveTo(1, 1);
  c.Canvas().LineTo(1, 1);
  EXPECT_EQ(Picture(c), "...\n...\n...\n");
}

TEST(Canvas, RectanglesAndEllipsesExcludeRightAndBottomEdges) {
  TBitmap b(6, 5);
  b.Canvas().Brush().SetColor(clBlue);
  // Corners (1,1)-(5,4) cover columns 1..4 and rows 1..3; the default black pen outlines and the
  // blue brush fills the inside.
  b.Canvas().Rectangle(1, 1, 5, 4);
  EXPECT_EQ(b.Pixel(2, 2), clBlue);  // inside: the brush
  b.Canvas().Brush().SetColor(clWhite);
  // The same rectangle with a white brush paints the inside white again, so the picture shows the
  // outline alone.
  b.Canvas().Rectangle(1, 1, 5, 4);
  EXPECT_EQ(Picture(b),
            "......\n"
            ".####.\n"
            ".#..#.\n"
            ".####.\n"
            "......\n");
  EXPECT_EQ(b.Pixel(1, 1), clBlack);  // border: the pen

  TBitmap f(4, 4);
  f.Canvas().Brush().SetColor(clRed);
  // The corners are put in order as (1,1)-(3,3), which covers columns 1, 2 and rows 1, 2.
  f.Canvas().FillRect(Rect(3, 3, 1, 1));  // reversed corners are ordered
  EXPECT_EQ(Picture(f), "....\n.##.\n.##.\n....\n");

  TBitmap e(7, 7);
  e.Canvas().Brush().SetStyle(bsClear);
  // With a clear brush only the pen outline is drawn, and it stays within columns and rows 0..6.
  e.Canvas().Ellipse(0, 0, 7, 7);
  EXPECT_EQ(Picture(e),
            "..###..\n"
            ".#...#.\n"
            "#.....#\n"
            "#.....#\n"
            "#.....#\n"
            ".#...#.\n"
            "..###..\n");
  TBitmap e2(6, 6);
  e2.Canvas().Brush().SetColor(clBlack);
  // The centre is (3,3) with radii 2. Pixel (1,1) has its centre at (1.5,1.5), giving 0.75² +
  // 0.75² = 1.125 > 1, so it stays white; pixel (2,1) gives 0.25² + 0.75² = 0.625 ≤ 1, so it is
  // filled.
  e2.Canvas().Ellipse(1, 1, 5, 5);
  EXPECT_EQ(Picture(e2), "......\n..##..\n.####.\n.####.\n..##..\n......\n");
}

TEST(Canvas, XorDrawingTwiceRestoresThePicture) {
  TBitmap b(20, 20);
  b.Canvas().Brush().SetColor(clYellow);
  b.Canvas().Ellipse(2, 3, 15, 17);
  TBitmap before;
  // Assign takes a snapshot of the pixels before the XOR passes.
  before.Assign(&b);
  TCanvas& c = b.Canvas();
  c.Pen().SetMode(pmXor);
  c.Pen().SetColor(clWhite);
  c.Brush().SetStyle(bsClear);
  // Both passes draw the same shapes with white XOR, so each pixel is inverted an even number of
  // times in total, even where shapes cross within one pass. This holds only if the width-3 line
  // covers the same pixels both times.
  for (int pass = 0; pass < 2; ++pass) {
    c.Rectangle(1, 1, 18, 12);
    c.MoveTo(0, 19);
    c.LineTo(19, 0);
    // The width goes back to 1 at the end of each pass, so the second pass draws its rectangle and
    // thin line exactly as the first did.
    c.Pen().SetWidth(3);
    c.MoveTo(0, 5);
    c.LineTo(19, 9);
    c.Pen().SetWidth(1);
  }
  EXPECT_EQ(b.Pixels(), before.Pixels());
}

// Every direction of a 13 x 13 fan, one line per cell from the cell's
// centre, so that a change of the stepping rule in any octant shows; below,
// one pass of wide XOR lines, whose pixels must each be touched once.
TEST(Canvas, GoldenFanOfLinesAndWideXorPass) {
  constexpr int kCell = 15, kFan = 13;
  TBitmap b(kCell * kFan, kCell * kFan + 40);
  TCanvas& c = b.Canvas();
  c.Pen().SetColor(clBlack);
  for (int j = 0; j < kFan; ++j)
    for (int i = 0; i < kFan; ++i) {
      // The line starts at the cell centre i * 15 + 7 and its end offset (i - 6, j - 6) ranges
      // over -6..6. For example, cell (0,0) draws from (7,7) towards (1,1), and cell (6,6) is a
      // zero-length line that draws nothing.
      const int cx = i * kCell + kCell / 2, cy = j * kCell + kCell / 2;
      c.MoveTo(cx, cy);
      c.LineTo(cx + i - 6, cy + j - 6);
    }
  c.Pen().SetMode(pmXor);
  c.Pen().SetColor(clWhite);
  // The strip of 40 rows below the fan, from y = 195, holds the wide XOR lines.
  const int top = kCell * kFan;
  for (int w : {3, 4}) {
    c.Pen().SetWidth(w);
    // Width 3 is drawn at x offset 0 and width 4 at offset 90; the rightmost end, 90 + 85 = 175,
    // stays inside the 195-pixel width.
    const int x = (w - 3) * 90;
    c.MoveTo(x + 5, top + 5);
    c.LineTo(x + 40, top + 35);  // steep diagonal
    c.MoveTo(x + 45, top + 30);
    c.LineTo(x + 85, top + 8);   // shallow, rising
  }
  // The whole bitmap is compared against the stored golden image graphics/lines.png.
  QEL_platform::testing::ExpectGolden(b, "graphics/lines.png");
}

TEST(Canvas, PenStyles) {
  TBitmap b(30, 3);
  b.Canvas().Pen().SetStyle(psDot);
  b.Canvas().MoveTo(0, 0);
  b.Canvas().LineTo(12, 0);
  // A dotted line here alternates three set and three clear pixels.
  EXPECT_EQ(Picture(b).substr(0, 12), "###...###...");
  b.Canvas().Pen().SetStyle(psClear);
  b.Canvas().MoveTo(0, 1);
  b.Canvas().LineTo(12, 1);
  // Row 1 starts at offset 31: a 30-pixel row plus its newline.
  EXPECT_EQ(Picture(b).substr(31, 12), "............");
  b.Canvas().Pen().SetStyle(psSolid);
  // pmNot ignores the pen colour and inverts the pixel already there, so white becomes black.
  b.Canvas().Pen().SetMode(pmNot);
  b.Canvas().MoveTo(0, 2);
  b.Canvas().LineTo(2, 2);
  EXPECT_EQ(b.Pixel(0, 2), clBlack);  // not white
}

TEST(Canvas, PolygonFillsPixelCentresInside) {
  TBitmap b(8, 8);
  b.Canvas().Pen().SetStyle(psClear);
  b.Canvas().Brush().SetColor(clBlack);
  b.Canvas().Polygon({{1, 1}, {6, 1}, {6, 6}, {1, 6}});
  std::string p = Picture(b);
  // Row 1 starts at offset 9. Pixel centres x + 0.5 lie inside 1..6 only for x = 1..5, so column 6
  // stays clear.
  EXPECT_EQ(p.substr(9, 9), ".#####..\n");
  b.Canvas().Pen().SetStyle(psSolid);
  b.Canvas().Polygon({{1, 1}, {6, 1}, {6, 6}, {1, 6}});
  // The fill leaves (6,6) white because its centre (6.5,6.5) lies outside the square. The outline
  // sets it, because the closing segment from (6,6) to (1,6) starts there.
  EXPECT_EQ(b.Pixel(6, 6), clBlack);  // a closed outline reaches every vertex
}

TEST(Bitmap, FifteenBitFormatKeepsFiveBitsPerChannel) {
  TBitmap b(2, 1, pf15bit);
  b.SetPixel(0, 0, RGB(0xFF, 0x87, 0x07));
  // Each channel keeps its top five bits: 0xFF becomes 0xF8, 0x87 becomes 0x80 and 0x07 becomes
  // 0x00.
  EXPECT_EQ(b.Pixel(0, 0), RGB(0xF8, 0x80, 0x00));
  b.Canvas().Pen().SetColor(RGB(9, 17, 250));
  b.Canvas().MoveTo(1, 0);
  b.Canvas().LineTo(2, 0);
  // Pen drawing is reduced too: 9 becomes 8, 17 becomes 16 and 250 becomes 248.
  EXPECT_EQ(b.Pixel(1, 0), RGB(8, 16, 248));
  TBitmap c(1, 1, pf24bit);
  c.SetPixel(0, 0, RGB(7, 200, 255));
  // Changing the format reduces the stored pixel: 7 becomes 0, 200 (0xC8) keeps its value because
  // its low three bits are already zero, and 255 becomes 248.
  c.SetPixelFormat(pf15bit);
  EXPECT_EQ(c.Pixel(0, 0), RGB(0, 200, 248));
}

TEST(Bitmap, IndexedFormatsTakeTheNearestPaletteColour) {
  TBitmap b(1, 1, pf4bit);
  b.SetPixel(0, 0, RGB(250, 10, 5));
  EXPECT_EQ(b.Pixel(0, 0), clRed);
  // A new pf4bit bitmap gets the sixteen-colour default palette.
  EXPECT_EQ(b.Palette().size(), 16u);
  TBitmap c(1, 1, pf1bit);
  c.SetPixel(0, 0, RGB(100, 100, 100));
  // Each channel of (100,100,100) is 100 away from black and 155 away from white, so black is the
  // nearest of the two pf1bit entries.
  EXPECT_EQ(c.Pixel(0, 0), clBlack);
}

TEST(Canvas, StretchOfAPartlyOutsideSourceLeavesTheRestAlone) {
  TBitmap src(4, 4);
  src.Canvas().Brush().SetColor(clRed);
  src.Canvas().FillRect(Rect(0, 0, 4, 4));
  TBitmap dst(8, 8);
  dst.Canvas().Brush().SetColor(clBlue);
  dst.Canvas().FillRect(Rect(0, 0, 8, 8));
  // Source (2, 2)-(6, 6): only its top-left quarter lies in the image.
  dst.Canvas().CopyRect(Rect(0, 0, 8, 8), src.Canvas(), Rect(2, 2, 6, 6));
  EXPECT_EQ(dst.Pixel(3, 3), clRed);
  EXPECT_EQ(dst.Pixel(4, 3), clBlue);
  EXPECT_EQ(dst.Pixel(3, 4), clBlue);
  // The brush is still blue, so this refills the whole destination before the smooth run.
  dst.Canvas().FillRect(Rect(0, 0, 8, 8));
  dst.Canvas().SetStretchMode(smSmooth);
  // Only source pixels 0 and 1 of the rectangle -2..2 lie in the image, and they map to
  // destination 4..7. Smooth averaging ignores the outside part, so (4,4) is pure red rather than
  // a blend with anything.
  dst.Canvas().CopyRect(Rect(0, 0, 8, 8), src.Canvas(), Rect(-2, -2, 2, 2));
  EXPECT_EQ(dst.Pixel(4, 4), clRed);
  EXPECT_EQ(dst.Pixel(3, 3), clBlue);
}

TEST(Canvas, SmoothShrinkAveragesAreas) {
  TBitmap src(4, 2);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 2; ++y) src.SetPixel(x, y, (x + y) % 2 ? clWhite : clBlack);
  TBitmap dst(2, 1);
  dst.Canvas().SetStretchMode(smSmooth);
  dst.Canvas().StretchDraw(Rect(0, 0, 2, 1), src);
  // Each destination pixel averages a 2 x 2 block holding two black and two white pixels: 255 / 2
  // = 127.5, which rounds to 128.
  EXPECT_EQ(dst.Pixel(0, 0), RGB(128, 128, 128));
  dst.Canvas().SetStretchMode(smNearest);
  dst.Canvas().StretchDraw(Rect(0, 0, 2, 1), src);
  EXPECT_EQ(dst.Pixel(0, 0), clBlack);  // source pixel (1, 1)
}

TEST(Canvas, SmoothShrinkWeighsEverySourcePixelByTheAreaItCovers) {
  // 7 x 5 pixels, each channel a different slope, onto 3 x 2: every
  // destination pixel covers parts of several rows and columns.
  const int sw = 7, sh = 5, dw = 3, dh = 2;
  // The three channels stay within 0..255 on this grid: the first reaches at most 54 + 124 = 178,
  // the second 123, and the third falls to 250 - 102 - 92 = 56. So RGB's byte masks never cut a
  // value.
  auto channel = [](int k, int x, int y) { return k == 0 ? 9 * x + 31 * y : k == 1 ? 5 * x * y + 3 : 250 - 17 * x - 23 * y; };
  TBitmap src(sw, sh);
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x)
      src.SetPixel(x, y, RGB(uint32_t(channel(0, x, y)), uint32_t(channel(1, x, y)), uint32_t(channel(2, x, y))));
  TBitmap dst(dw, dh);
  dst.Canvas().SetStretchMode(smSmooth);
  dst.Canvas().StretchDraw(Rect(0, 0, dw, dh), src);
  // The covered length of source cell [i, i + 1) by [a, b).
  auto overlap = [](double a, double b, int i) { return std::max(0.0, std::min(b, i + 1.0) - std::max(a, double(i))); };
  for (int j = 0; j < dh; ++j)
    for (int i = 0; i < dw; ++i) {
      // Destination column i covers source x in [i * 7/3, (i+1) * 7/3); for i = 0 that is [0,
      // 2.333), so source column 2 adds weight 1/3.
      const double x0 = double(i) * sw / dw, x1 = double(i + 1) * sw / dw;
      const double y0 = double(j) * sh / dh, y1 = double(j + 1) * sh / dh;
      uint32_t want[3];
      for (int k = 0; k < 3; ++k) {
        double sum = 0, area = 0;
        for (int y = 0; y < sh; ++y)
          for (int x = 0; x < sw; ++x) {
            const double w = overlap(x0, x1, x) * overlap(y0, y1, y);
            sum += w * channel(k, x, y), area += w;
          }
        // The expectation is the area-weighted mean rounded to nearest, which the smooth scaler
        // has to match exactly in every channel.
        want[k] = uint32_t(std::lround(sum / area));
      }
      EXPECT_EQ(dst.Pixel(i, j), RGB(want[0], want[1], want[2])) << "pixel " << i << "," << j;
    }
}

TEST(Canvas, RasterOperationsOfBitmapCopies) {
  struct Case {
    TCopyMode mode;
    TColor expect;
  } cases[] = {{cmSrcCopy, 0x00FFF0}, {cmSrcAnd, 0x000F00}, {cmSrcPaint, 0x0FFFFF}, {cmSrcInvert, 0x0FF0FF}};
  for (const Case& k : cases) {
    TBitmap src(1, 1), dst(1, 1);
    src.SetPixel(0, 0, 0x00FFF0);
    dst.SetPixel(0, 0, 0x0F0F0F);
    dst.Canvas().SetCopyMode(k.mode);
    dst.Canvas().Draw(0, 0, src);
    EXPECT_EQ(dst.Pixel(0, 0), k.expect) << int(k.mode);
  }
  // Copying a bitmap onto itself with overlap reads the original pixels.
  TBitmap b(3, 1);
  b.SetPixel(0, 0, clRed);
  // An in-place copy run left to right would write red into (1,0) and then read that red for
  // (2,0). A white (2,0) shows the copy read the pixels as they were before it started.
  b.Canvas().CopyRect(Rect(1, 0, 3, 1), b.Canvas(), Rect(0, 0, 2, 1));
  EXPECT_EQ(b.Pixel(1, 0), clRed);
  EXPECT_EQ(b.Pixel(2, 0), clWhite);
}

TEST(Canvas, OneToOneCopiesMoveEveryPixelByTheOffsetAndClipBothSides) {
  // Source and destination rectangles of equal size, inside, across the edges
  // of either bitmap, and outside; into a true-colour and a 15-bit bitmap.
  TBitmap src(7, 5);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 7; ++x) src.SetPixel(x, y, RGB(uint32_t(30 * x + 9), uint32_t(40 * y + 7), uint32_t(x * y)));
  const struct {
    TRect dest, source;
  } cases[] = {{Rect(0, 0, 7, 5), Rect(0, 0, 7, 5)},   {Rect(2, 1, 6, 4), Rect(1, 1, 5, 4)},
               {Rect(-3, -2, 4, 3), Rect(0, 0, 7, 5)}, {Rect(3, 2, 10, 7), Rect(0, 0, 7, 5)},
               {Rect(0, 0, 6, 4), Rect(-2, -1, 4, 3)}, {Rect(1, 1, 8, 6), Rect(3, 2, 10, 7)},
               {Rect(6, 4, 2, 1), Rect(5, 3, 1, 0)},   {Rect(0, 0, 3, 3), Rect(20, 20, 23, 23)}};
  for (TPixelFormat format : {pf24bit, pf15bit}) {
    for (const auto& c : cases) {
      TBitmap dst(8, 6, format);
      dst.Canvas().Brush().SetColor(clBlue);
      dst.Canvas().FillRect(Rect(0, 0, 8, 6));
      dst.Canvas().CopyRect(c.dest, src.Canvas(), c.source);
      // Scaled by nearest neighbours, plain copy, the same rows and columns
      // as the general loop would take them.
      TBitmap scaled(8, 6, format);
      scaled.Canvas().SetStretchMode(smNearest);
      // A destination twice as wide and tall makes nearest scaling map each source pixel onto a 2
      // x 2 block. The scaled bitmap is not prefilled, so uncovered pixels stay white.
      const TRect doubled = Rect(c.dest.Left, c.dest.Top, c.dest.Left + 2 * (c.dest.Right - c.dest.Left),
                                 c.dest.Top + 2 * (c.dest.Bottom - c.dest.Top));
      scaled.Canvas().CopyRect(doubled, src.Canvas(), c.source);
      for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x) {
          // Here sx is (x - left) / 2 + source left; for case 2, x = 4 gives (4 - 2) / 2 + 1 = 2.
          // For x left of the rectangle, inside is false, so how the division rounds negative
          // values never matters.
          const int32_t sx = (x - std::min(doubled.Left, doubled.Right)) / 2 + std::min(c.source.Left, c.source.Right);
          const int32_t sy = (y - std::min(doubled.Top, doubled.Bottom)) / 2 + std::min(c.source.Top, c.source.Bottom);
          const bool inside = x >= std::min(doubled.Left, doubled.Right) && x < std::max(doubled.Left, doubled.Right) &&
                              y >= std::min(doubled.Top, doubled.Bottom) && y < std::max(doubled.Top, doubled.Bottom) &&
                              sx >= 0 && sx < 7 && sy >= 0 && sy < 5;
          TColor want = inside ? src.Pixel(sx, sy) : TColor(clWhite);
          // 0xF8F8F8 keeps the top five bits of each channel, as pf15bit stores them.
          if (format == pf15bit) want &= 0xF8F8F8;
          ASSERT_EQ(scaled.Pixel(x, y), want) << "doubled, format " << int(format) << " pixel " << x << "," << y;
        }
      const int32_t dl = std::min(c.dest.Left, c.dest.Right), dt = std::min(c.dest.Top, c.dest.Bottom);
      const int32_t sl = std::min(c.source.Left, c.source.Right), st = std::min(c.source.Top, c.source.Bottom);
      const int32_t w = std::abs(c.dest.Right - c.dest.Left), h = std::abs(c.dest.Bottom - c.dest.Top);
      for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x) {
          // A one-to-one copy moves every pixel by the corner offset. In case 3, with destination
          // corner (-3,-2), pixel x = 0 reads source x = 3.
          const int32_t sx = x - dl + sl, sy = y - dt + st;
          const bool covered = x >= dl && x < dl + w && y >= dt && y < dt + h && sx >= 0 && sx < 7 && sy >= 0 && sy < 5;
          TColor want = covered ? src.Pixel(sx, sy) : TColor(clBlue);
          if (format == pf15bit) want &= 0xF8F8F8;
          ASSERT_EQ(dst.Pixel(x, y), want) << "format " << int(format) << ", destination " << c.dest.Left << ","
                                           << c.dest.Top << " pixel " << x << "," << y;
        }
    }
  }
}

TEST(Colors, SystemColoursResolveToTheLightTheme) {
  EXPECT_EQ(ColorToRGB(clBtnFace), clSilver);
  EXPECT_EQ(ColorToRGB(clWindow), clWhite);
  EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
  // System colour number 0xFF has no entry in the theme and resolves to black.
  EXPECT_EQ(ColorToRGB(0xFF0000FF), clBlack);  // unknown system colour
  EXPECT_EQ(ColorToRGB(clRed), clRed);
  TBitmap b(1, 1);
  // SetPixel resolves system colours, so clBtnShadow is stored as its theme RGB value.
  b.SetPixel(0, 0, clBtnShadow);
  EXPECT_EQ(b.Pixel(0, 0), clGray);
}

TEST(Text, MeasuresAndDrawsWithTheMappedFaces) {
  TBitmap b(120, 40);
  TCanvas& c = b.Canvas();
  c.Font().SetName("Arial");
  c.Font().SetSize(12);
  int w = c.TextWidth("Hello"), h = c.TextHeight("Hello");
  // The bounds are loose, so that small metric differences between face builds still pass while a
  // wrong face or size fails.
  EXPECT_GT(w, 20);
  EXPECT_LT(w, 60);
  EXPECT_GE(h, 16);
  EXPECT_LT(h, 22);
  EXPECT_EQ(c.TextWidth(""), 0);
  // For these two letters the width of the string equals the sum of the single-letter widths.
  EXPECT_EQ(c.TextWidth("ab") , c.TextWidth("a") + c.TextWidth("b"));
  // Courier New is fixed pitch.
  c.Font().SetName("Courier New");
  EXPECT_EQ(c.TextWidth("iiii"), c.TextWidth("WWWW"));
  // Opaque text fills its cell with the brush; transparent text does not.
  c.Brush().SetColor(clYellow);
  c.Font().SetColor(clBlack);
  c.TextOut(2, 2, "Wi");
  // (2,2) is the cell's top-left corner; with the default solid brush it is painted yellow.
  EXPECT_EQ(b.Pixel(2, 2), clYellow);
  int blacks = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) blacks += b.Pixel(x, y) == clBlack;
  EXPECT_GT(blacks, 10);
  TBitmap t(60, 30);
  t.Canvas().Brush().SetStyle(bsClear);
  t.Canvas().TextOut(2, 2, "Wi");
  // The default font colour clWindowText resolves to black. With aliased glyphs and a clear brush,
  // every pixel is therefore either black glyph or untouched white.
  EXPECT_EQ(t.Pixel(2, 2), clWhite);
  // Aliased text holds only the two colours.
  for (uint32_t p : t.Pixels()) EXPECT_TRUE(p == clWhite || p == clBlack);
}

TEST(Text, ResolutionScalesThePixelHeight) {
  TFont f;
  f.SetSize(10);
  f.SetPixelsPerInch(96);
  // 10 * 96 / 72 = 13.33, which rounds to 13; 10 * 300 / 72 = 41.67, which rounds to 42.
  EXPECT_EQ(f.Height(), 13);
  f.SetPixelsPerInch(300);
  EXPECT_EQ(f.Height(), 42);
  EXPECT_TRUE(FontIsInstalled("Times New Roman"));
  // The lower-case family name is recognised as well.
  EXPECT_TRUE(FontIsInstalled("dejavu sans"));
  EXPECT_FALSE(FontIsInstalled("No Such Face"));
  EXPECT_GE(Screen().Fonts().IndexOf("Courier New"), 0);
  EXPECT_NE(FontFileFor("Times New Roman", {}).find("Serif"), std::string::npos);
  // The bold style selects the bold file of the mapped mono face.
  EXPECT_NE(FontFileFor("Courier New", {fsBold}).find("Mono-Bold"), std::string::npos);
}

TEST(Text, RotatedTextRunsUpwards) {
  TBitmap b(40, 80);
  b.Canvas().Brush().SetStyle(bsClear);
  b.Canvas().Font().SetSize(12);
  // An orientation of 900 is 90 degrees counter-clockwise, so the text runs upward from its start
  // point.
  b.Canvas().Font().SetOrientation(900);
  b.Canvas().TextOut(5, 70, "HHHH");
  int top = 80, bottom = -1;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 40; ++x)
      if (b.Pixel(x, y) != clWhite) top = std::min(top, y), bottom = std::max(bottom, y);
  // Four 12-point letters stacked vertically span well over 25 rows, while lying flat they would
  // be only about one letter tall.
  EXPECT_GT(bottom - top, 25);  // the text stands upright
  EXPECT_LE(bottom, 70);
}

TEST(BMPFiles, RoundTripEveryDepth) {
  for (TPixelFormat f : {pf1bit, pf4bit, pf8bit, pf15bit, pf24bit, pf32bit}) {
    TBitmap b(13, 7, f);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13; ++x) b.SetPixel(x, y, RGB(x * 19, y * 37, (x * y * 11) & 0xFF));
    TMemoryStream s;
    b.SaveToStream(s);
    // The stream is rewound so the loader reads from the first byte written.
    s.SetPosition(0);
    TBitmap r;
    r.LoadFromStream(s);
    EXPECT_EQ(r.PixelFormat(), f);
    EXPECT_EQ(r.Width(), 13);
    EXPECT_EQ(r.Height(), 7);
    EXPECT_EQ(r.Pixels(), b.Pixels()) << int(f);
  }
}

TEST(BMPFiles, DamagedFilesFailCleanly) {
  TBitmap b(10, 10);
  TMemoryStream s;
  b.SaveToStream(s);
  std::vector<uint8_t> good(s.Memory(), s.Memory() + s.Size());
  // Each attempt loads into a 3 x 3 bitmap and returns false only when EInvalidGraphic was raised,
  // after checking that the failed load left the size alone.
  auto load = [](std::vector<uint8_t> bytes) {
    TMemoryStream m;
    if (!bytes.empty()) m.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    m.SetPosition(0);
    TBitmap r(3, 3);
    try {
      r.LoadFromStream(m);
    } catch (const EInvalidGraphic&) {
      EXPECT_EQ(r.Width(), 3);  // unchanged
      return false;
    }
    return true;
  };
  EXPECT_TRUE(load(good));
  EXPECT_FALSE(load({}));
  // Dropping the last byte cuts off part of the pixel data.
  EXPECT_FALSE(load(std::vector<uint8_t>(good.begin(), good.end() - 1)));  // truncated pixels
  std::vector<uint8_t> huge = good;  // 100000 x 100000 pixels claimed
  for (int at : {18, 22}) {
    // In the BMP info header, offsets 18 and 22 hold width and height as little-endian 32-bit
    // values; the bytes A0 86 01 00 make 100000, while the file holds only 10 x 10 pixels.
    huge[at] = 0xA0, huge[at + 1] = 0x86, huge[at + 2] = 0x01, huge[at + 3] = 0;
  }
  EXPECT_FALSE(load(huge));
  std::vector<uint8_t> depth = good;
  // Offset 28 is the bit count; 7 is none of the supported depths.
  depth[28] = 7;
  EXPECT_FALSE(load(depth));
  std::vector<uint8_t> rle = good;
  // Offset 30 is the compression field; 1 selects run-length coding, which is neither uncompressed
  // nor bit fields.
  rle[30] = 1;
  EXPECT_FALSE(load(rle));
}

TEST(PNGFiles, RoundTrip) {
  TBitmap b(9, 5);
  b.Canvas().Brush().SetColor(RGB(10, 200, 30));
  b.Canvas().Ellipse(0, 0, 9, 5);
  std::string name = Tmp("roundtrip.png");
  SavePNGToFile(b, name);
  TBitmap r;
  LoadPNGFromFile(r, name);
  // PNG is written as 8-bit RGB, so a 24-bit bitmap comes back exactly.
  EXPECT_EQ(r.Pixels(), b.Pixels());
  EXPECT_THROW(LoadPNGFromFile(r, Tmp("missing.png")), EInvalidGraphic);
  std::remove(name.c_str());
}

TEST(PictureFiles, SaveToFileChoosesTheFormatByExtension) {
  TBitmap b(6, 4);
  b.Canvas().Brush().SetColor(RGB(250, 20, 20));
  b.Canvas().FillRect(Rect(0, 0, 6, 4));
  struct Case {
    const char* name;
    std::vector<uint8_t> magic;
  } cases[] = {
      {"pic.bmp", {'B', 'M'}},
      {"pic.PNG", {0x89, 'P', 'N', 'G'}},
      {"pic.jpg", {0xFF, 0xD8, 0xFF}},
      {"pic.Jpeg", {0xFF, 0xD8, 0xFF}},
  };
  for (const Case& c : cases) {
    const std::string name = Tmp(c.name);
    b.SaveToFile(name);
    TFileStream f(name, fmOpenRead);
    std::vector<uint8_t> head(c.magic.size());
    f.ReadBuffer(head.data(), static_cast<int64_t>(head.size()));
    EXPECT_EQ(head, c.magic) << c.name;
    std::remove(name.c_str());
  }
  // "dir.png/pic" has no extension of its own; the .png belongs to a directory part that does not
  // exist.
  for (const char* bad : {"pic.gif", "pic", "dir.png/pic"}) {
    const std::string name = Tmp(bad);
    EXPECT_THROW(b.SaveToFile(name), EInvalidGraphic) << bad;
    EXPECT_FALSE(std::ifstream(name).good()) << bad;
  }
}

TEST(PictureFiles, AFailedSaveLosesNothing) {
  TBitmap b(40, 30);
  b.Canvas().Brush().SetColor(RGB(10, 200, 30));
  b.Canvas().FillRect(Rect(0, 0, 40, 30));
  // The same failed-write check runs once for each format SaveToFile writes.
  for (const char* ext : {".png", ".bmp", ".jpg"})
    QEL_platform::testing::ExpectFailedWritesLoseNothing(
        [&](const std::string& name) {
          b.SaveToFile(name);
          return true;
        },
        ext);
}

TEST(PNGFiles, DamagedFilesFailCleanlyAndFast) {
  TBitmap b(40, 30);
  b.Canvas().Brush().SetColor(RGB(200, 10, 30));
  b.Canvas().Ellipse(0, 0, 40, 30);
  const std::string name = Tmp("damaged.png");
  SavePNGToFile(b, name);
  std::ifstream in(name, std::ios::binary);
  const std::vector<uint8_t> good((std::istreambuf_iterator<char>(in)), {});
  in.close();
  // 33 bytes are the 8-byte signature plus the IHDR chunk: 4 length, 4 type, 13 data and 4 CRC
  // bytes.
  ASSERT_GT(good.size(), 33u);

  // The header chunk (IHDR) with its CRC mended, so only the size is wrong.
  auto crc32 = [](const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
      c ^= p[i];
      // This is the bitwise reflected CRC-32 used by PNG chunks. 0u - (c & 1) is all ones when the
      // low bit is set, which selects the polynomial without a branch.
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
  };
  std::vector<uint8_t> huge = good;
  // IHDR width and height sit at offsets 16 and 20, big-endian; 00 01 86 A0 is 100000.
  for (int at : {16, 20}) huge[at] = 0, huge[at + 1] = 0x01, huge[at + 2] = 0x86, huge[at + 3] = 0xA0;  // 100000
  // The CRC covers the chunk type and its 13 data bytes (17 bytes from offset 12) and is stored
  // big-endian right after them, at offset 29.
  uint32_t c = crc32(&huge[12], 17);
  for (int k = 0; k < 4; ++k) huge[29 + k] = uint8_t(c >> (24 - 8 * k));

  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {{"truncated", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
               {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 33)},
               {"100000 x 100000", huge},
               {"no signature", std::vector<uint8_t>(100, 0x42)}};
  for (const auto& k : cases) {
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(k.bytes.data()),
                                                static_cast<std::streamsize>(k.bytes.size()));
    TBitmap r(3, 2);
    auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(LoadPNGFromFile(r, name), EInvalidGraphic) << k.what;
    // Each bad file must be rejected within a second, so a claimed 100000 x 100000 image fails on
    // its header rather than after long decoding.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << k.what;
    EXPECT_EQ(r.Width(), 3) << k.what;
  }
  std::remove(name.c_str());
}
