// Plot marks: small shapes centred on a point, and characters.

#include <algorithm>
#include <array>
#include <vector>

#include <qel/base/drawing/drawing.h>

namespace QEL_qelbase {

using QEL_platform::TPoint;

namespace {

// The 7 x 7 pixel forms of the marks that a bitmap shows as patterns: rows
// top (Y - 3) to bottom (Y + 3), bit 6 the column X - 3, bit 0 X + 3.
struct Pattern {
  // The mark type these rows draw.
  uint8_t mark;
  // One byte per row, read through the 0x40 >> col mask in MarkPainter::Pattern.
  std::array<uint8_t, 7> rows;
};
// Only the mark types listed here have a pattern; DrawMarkOnCanvas draws these rows on screen, the
// DrawPrinterForm lines on a printer canvas, and sends every other type below 52 to DrawShape.
constexpr Pattern kPatterns[] = {
    {1, {0x00, 0x00, 0x08, 0x1C, 0x08, 0x00, 0x00}}, {2, {0x00, 0x08, 0x08, 0x3E, 0x08, 0x08, 0x00}},
    {3, {0x08, 0x08, 0x08, 0x7F, 0x08, 0x08, 0x08}}, {4, {0x00, 0x00, 0x14, 0x08, 0x14, 0x00, 0x00}},
    {5, {0x00, 0x22, 0x14, 0x08, 0x14, 0x22, 0x00}}, {6, {0x41, 0x22, 0x14, 0x08, 0x14, 0x22, 0x41}},
    {18, {0x55, 0x2A, 0x55, 0x2A, 0x55, 0x2A, 0x55}}, {25, {0x63, 0x77, 0x3E, 0x1C, 0x3E, 0x77, 0x63}},
};

// Draws relative to a centre point fixed at construction, so the shape code works in small
// offsets, and records whether any shape set the brush so the caller knows to restore its style.
class MarkPainter {
 public:
  MarkPainter(TCanvas& Canvas, int32_t X, int32_t Y) : c_(Canvas), x_(X), y_(Y) {}

  void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    c_.MoveTo(x_ + x0, y_ + y0);
    c_.LineTo(x_ + x1, y_ + y1);
  }
  // Plots in the current pen colour, since a single pixel is not drawn through the pen itself.
  void Dot(int32_t dx, int32_t dy) { c_.SetPixel(x_ + dx, y_ + dy, c_.Pen().Color()); }
  // Lines through the points, relative to the centre.
  void Path(std::initializer_list<TPoint> Points) {
    bool first = true;
    for (TPoint p : Points) {
      if (first) c_.MoveTo(x_ + p.X, y_ + p.Y);
      else c_.LineTo(x_ + p.X, y_ + p.Y);
      first = false;
    }
  }
  // Ends on its first corner to close the outline, with corners at -a and +a on both axes.
  void Square(int32_t a) { Path({{-a, -a}, {-a, a}, {a, a}, {a, -a}, {-a, -a}}); }
  void Polygon(std::initializer_list<TPoint> Points, bool Filled) {
    std::vector<TPoint> pts;
    for (TPoint p : Points) pts.push_back({x_ + p.X, y_ + p.Y});
    Brush(Filled);
    c_.Polygon(pts);
  }
  void Ellipse(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool Filled) {
    Brush(Filled);
    c_.Ellipse(x_ + x0, y_ + y0, x_ + x1, y_ + y1);
  }
  void Box(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool Filled) {
    Brush(Filled);
    c_.Rectangle(x_ + x0, y_ + y0, x_ + x1, y_ + y1);
  }
  // Row r maps to dy = r - 3 and mask 0x40 >> col to dx = col - 3; e.g. bit 0x40 in row 0 sets the
  // pixel at (-3, -3).
  void Pattern(const std::array<uint8_t, 7>& Rows) {
    for (int r = 0; r < 7; ++r)
      for (int col = 0; col < 7; ++col)
        if (Rows[r] & (0x40 >> col)) Dot(col - 3, r - 3);
  }
  bool UsedBrush() const { return used_brush_; }

 private:
  // Filled shapes take the pen colour; open ones a clear brush.
  void Brush(bool Filled) {
    used_brush_ = true;
    if (Filled) {
      c_.Brush().SetColor(c_.Pen().Color());
      c_.Brush().SetStyle(QEL_platform::bsSolid);
    } else {
      c_.Brush().SetStyle(QEL_platform::bsClear);
    }
  }

  TCanvas& c_;
  int32_t x_, y_;
  bool used_brush_ = false;
};

// Line forms of the pattern marks for printer canvases; any other type draws nothing here.
void DrawPrinterForm(MarkPainter& m, uint8_t MarkType) {
  switch (MarkType) {
    case 1: case 2: case 3: {
      // The arms reach a = MarkType + 1, so type 2 draws from -3 to 3 on both axes.
      int a = MarkType + 1;
      m.Line(-a, 0, a, 0);
      m.Line(0, -a, 0, a);
      break;
    }
    case 4: case 5: case 6: {
      // a = MarkType - 2, so types 4 to 6 give diagonals of half-width 2, 3 and 4.
      int a = MarkType - 2;
      m.Line(-a, -a, a, a);
      m.Line(-a, a, a, -a);
      break;
    }
    case 18:
      // Dots at offsets -3..3 wherever i + j is even, which includes the centre (i = j = 4).
      for (int i = 1; i <= 7; ++i)
        for (int j = 1; j <= 7; ++j)
          if ((i + j) % 2 == 0) m.Dot(i - 4, j - 4);
      break;
    case 25:
      // The middle line of each diagonal plus one line on either side of it.
      m.Line(-3, -3, 3, 3);
      m.Line(-3, -2, 2, 3);
      m.Line(-2, -3, 3, 2);
      m.Line(-3, 3, 3, -3);
      m.Line(-3, 2, 2, -3);
      m.Line(-2, 3, 3, -2);
      break;
  }
}

// Draws the marks below 52 that have no pattern; a type without a case draws nothing.
void DrawShape(MarkPainter& m, uint8_t t) {
  switch (t) {
    case 0: m.Dot(0, 0); break;
    case 7: case 8: case 9: {
      // a = t - 6 gives filled boxes of half-size 1 to 3.
      int a = t - 6;
      m.Box(-a, -a, a + 1, a + 1, true);
      break;
    }
    case 10: case 11: case 12: m.Square(t - 9); break;
    // 13 and 19 share the diamond outline; only 13 adds a centre dot.
    case 13: case 19:
      m.Path({{-3, 0}, {0, 3}, {3, 0}, {0, -3}, {-3, 0}});
      if (t == 13) m.Dot(0, 0);
      break;
    case 14: case 15: {
      // a = t - 12, so 14 and 15 give filled diamonds of half-width 2 and 3.
      int a = t - 12;
      m.Polygon({{-a, 0}, {0, a}, {a, 0}, {0, -a}}, true);
      break;
    }
    case 16: m.Ellipse(-2, -2, 3, 3, false); break;
    case 17: m.Ellipse(-3, -3, 4, 4, false); break;
    case 20: case 21: {
      int a = t - 17;
      m.Line(0, 0, -a, a);
      m.Line(0, 0, a, a);
      break;
    }
    case 22: case 23: {
      int a = t - 19;
      m.Line(0, 0, -a, -a);
      m.Line(0, 0, a, -a);
      break;
    }
    case 24: m.Ellipse(-3, -3, 4, 4, true); break;
    case 26: m.Ellipse(-2, -2, 3, 3, true); break;
    case 27: m.Ellipse(-2, -2, 2, 2, false); break;
    case 28: m.Ellipse(-2, -2, 2, 2, true); break;
    case 29: case 30: case 31: case 32: {
      // 29 and 30 are filled with a = 2 and 3; 31 and 32 are open with the same sizes, through t -
      // 29.
      int a = t <= 30 ? t - 27 : t - 29;
      m.Polygon({{-a, 0}, {0, a}, {a, 0}}, t <= 30);
      break;
    }
    // In each pair of types from here to 47, the second fills the triangle and the first leaves it
    // open.
    case 33: case 34: m.Polygon({{-4, -3}, {0, 4}, {4, -3}}, t == 34); break;
    case 35: case 36: m.Polygon({{-4, 3}, {0, -4}, {4, 3}}, t == 36); break;
    case 37:
      m.Line(-3, 0, 4, 0);
      m.Line(0, 0, 0, -8);
      break;
    case 38:
      m.Line(-3, -2, 4, -2);
      m.Line(-3, 2, 4, 2);
      m.Line(0, -2, 0, 2);
      break;
    case 39: case 48:
      // 39 outlines a circle and 48 a square; both get the same cross through the centre.
      if (t == 39) m.Ellipse(-3, -3, 4, 4, false);
      else m.Box(-3, -3, 4, 4, false);
      m.Line(-3, 0, 4, 0);
      m.Line(0, -3, 0, 4);
      break;
    case 40: case 41: m.Polygon({{3, -2}, {-2, 0}, {3, 2}}, t == 41); break;
    case 42: case 43: m.Polygon({{4, -3}, {-3, 0}, {4, 3}}, t == 43); break;
    case 44: case 45: m.Polygon({{-3, -2}, {2, 0}, {-3, 2}}, t == 45); break;
    case 46: case 47: m.Polygon({{-4, -3}, {3, 0}, {-4, 3}}, t == 47); break;
    case 49:
      m.Box(-2, -2, 3, 3, false);
      m.Line(-4, 0, 5, 0);
      m.Line(0, -4, 0, 5);
      break;
    case 50:
      m.Line(-4, 0, 5, 0);
      m.Line(0, -4, 0, 5);
      m.Line(-3, -3, 4, 4);
      m.Line(-3, 3, 4, -4);
      break;
    case 51:
      m.Line(-4, 0, 5, 0);
      m.Line(0, -4, 0, 5);
      m.Line(-1, -3, 2, -3);
      m.Line(-1, 3, 2, 3);
      m.Line(-3, -1, -3, 2);
      m.Line(3, -1, 3, 2);
      break;
  }
}

}  // namespace

// Types from 52 up are drawn as one character; lower types as shapes, after which the brush colour
// is restored.
void DrawMarkOnCanvas(TCanvas& Canvas, uint8_t MarkType, int32_t X, int32_t Y) {
  if (MarkType >= 52) {
    // 200 to 209 map to the digits '0' to '9' (203 gives '3'); any other type from 52 up is used
    // as the character code itself.
    char ch = MarkType >= 200 && MarkType <= 209 ? static_cast<char>('0' + MarkType - 200)
                                                 : static_cast<char>(MarkType);
    const std::string text(1, ch);
    int32_t w = Canvas.TextWidth(text), h = Canvas.TextHeight(text);
    // Centres the character on the point by half its measured width and height.
    Canvas.TextOut(X - w / 2, Y - h / 2, text);
    return;
  }
  // Saved because a filled shape overwrites the brush colour with the pen colour.
  const TColor brush = Canvas.Brush().Color();
  MarkPainter m(Canvas, X, Y);
  auto pattern = std::find_if(std::begin(kPatterns), std::end(kPatterns),
                              [&](const Pattern& p) { return p.mark == MarkType; });
  // Pattern marks get line forms on a printer and per-pixel rows elsewhere; all other types go to
  // DrawShape.
  if (pattern == std::end(kPatterns)) DrawShape(m, MarkType);
  else if (Canvas.IsPrinterCanvas()) DrawPrinterForm(m, MarkType);
  else m.Pattern(pattern->rows);
  Canvas.Brush().SetColor(brush);
  // The style is set to solid, not to its earlier value, and only when a shape changed the brush.
  if (m.UsedBrush()) Canvas.Brush().SetStyle(QEL_platform::bsSolid);
}

std::unique_ptr<TBitmap> CreateMarkAsBitmap(uint8_t MarkType, TColor Color, TColor BkColor, int32_t Margin) {
  // Margin is clamped to 0..255 and the side is 2 * Margin + 7, room for the 7 x 7 mark; e.g.
  // Margin 2 gives an 11 x 11 bitmap with its centre at (5, 5).
  Margin = std::clamp(Margin, 0, 255);
  const int32_t side = 2 * Margin + 7;
  auto bitmap = std::make_unique<TBitmap>(side, side);
  TCanvas& c = bitmap->Canvas();
  c.Pen().SetColor(BkColor);
  c.Brush().SetColor(BkColor);
  c.Brush().SetStyle(QEL_platform::bsSolid);
  // Pen and brush both take the background colour, so the fill shows no border.
  c.Rectangle(0, 0, side, side);
  // The mark is drawn in the pen colour, which filled shapes also copy into the brush.
  c.Pen().SetColor(Color);
  DrawMarkOnCanvas(c, MarkType, Margin + 3, Margin + 3);
  return bitmap;
}

}  // namespace QEL_qelbase
