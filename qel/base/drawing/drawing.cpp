/*
 * Draws on the platform's TCanvas with pen moves and canvas calls: closed outlines, two-pixel 3-D
 * frames, a bitmap copied onto the printer page, a font size sized for the screen's resolution, a
 * TrueType check for installed faces, and text labels. DrawFrame uses DrawRectangle for its simple
 * style. DrawTextLabel first splits and measures the caption, then places the text block against
 * the reference point. It then draws shadow, box, text and underline in that order, and finally
 * puts back the pen, brush and font it saved on entry.
 */
#include <qel/base/drawing/drawing.h>

#include <algorithm>
#include <vector>

#include <qel/base/qelbase/errors.h>
#include <qel/platform/controls/printers.h>
#include <qel/platform/graphics/screen.h>

namespace QEL_qelbase {

// Each segment paints its start pixel but not its end, so coming back to Left,Top closes the
// outline; for 1,2 to 9,8 that is 2 * (8 + 6) = 28 pixels.
void DrawRectangle(TCanvas& Canvas, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
  Canvas.MoveTo(Left, Top);
  Canvas.LineTo(Left, Bottom);
  Canvas.LineTo(Right, Bottom);
  Canvas.LineTo(Right, Top);
  Canvas.LineTo(Left, Top);
}

void DrawFrame(TCanvas& Canvas, TFrameStyle Style, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom,
               TColor Color1, TColor Color2, TColor Color3, TColor Color4, TColor Color5) {
  // a, b, c and d are the outer top/left, outer bottom/right, inner top/left and inner
  // bottom/right colours.
  TColor a, b, c, d;
  switch (Style) {
    case fsSimple:
      Canvas.Pen().SetColor(Color5);
      DrawRectangle(Canvas, Left, Top, Right, Bottom);
      return;
    case fsLowered: a = Color3, b = Color1, c = Color4, d = Color2; break;
    case fsRaised: a = Color1, b = Color4, c = Color2, d = Color3; break;
    case fsEmbossed: a = Color1, b = Color3, c = Color3, d = Color1; break;
    case fsEngraved: a = Color3, b = Color1, c = Color1, d = Color3; break;
    // fsNone, or any other value, draws nothing and leaves the pen colour as it was.
    default: return;
  }
  auto pen = [&Canvas](TColor color) { Canvas.Pen().SetColor(color); };
  pen(a);
  Canvas.MoveTo(Left, Bottom);
  Canvas.LineTo(Left, Top);
  // Right + 1 because LineTo stops before its end point, so the top-right corner pixel takes
  // colour a.
  Canvas.LineTo(Right + 1, Top);
  Canvas.MoveTo(Right, Top + 1);
  pen(b);
  Canvas.LineTo(Right, Bottom);
  // Left - 1 lets the bottom edge reach column Left, so the bottom-left corner pixel takes colour
  // b rather than a.
  Canvas.LineTo(Left - 1, Bottom);
  pen(c);
  Canvas.MoveTo(Left + 1, Bottom - 1);
  Canvas.LineTo(Left + 1, Top + 1);
  Canvas.LineTo(Right, Top + 1);
  // The inner bottom ends at Left + 1 (LineTo excludes Left), so pixel Left, Bottom - 1 keeps the
  // outer colour a; the pen is left at d.
  Canvas.MoveTo(Right - 1, Top + 2);
  pen(d);
  Canvas.LineTo(Right - 1, Bottom - 1);
  Canvas.LineTo(Left, Bottom - 1);
}

void PrintBitmap(const TBitmap& Bitmap, int32_t X, int32_t Y) {
  TCanvas& page = QEL_platform::Printer().Canvas();
  // The caller's copy mode is saved and restored, and cmSrcCopy in between puts the bitmap's
  // pixels on the page unchanged.
  QEL_platform::TCopyMode mode = page.CopyMode();
  page.SetCopyMode(QEL_platform::cmSrcCopy);
  page.Draw(X, Y, Bitmap);
  page.SetCopyMode(mode);
}

void SetCanvasFontSizeScaled(TCanvas& Canvas, int32_t Size) {
  QEL_platform::TFont& font = Canvas.Font();
  const int32_t screen = QEL_platform::Screen().PixelsPerInch();
  // The font is switched to the screen's resolution before SetSize, so the size in points turns
  // into the screen's pixel height; 12 pt at 96 pixels per inch gives 16 pixels.
  if (font.PixelsPerInch() != screen) font.SetPixelsPerInch(screen);
  font.SetSize(Size);
}

bool FontIsTrueType(const std::string& FontName) {
  // A face that is not in the screen's font list raises an error instead of reaching the file
  // check.
  if (QEL_platform::Screen().Fonts().IndexOf(FontName) < 0)
    throw EQELError(RoutineMessage("FontIsTrueType", "font \"" + FontName + "\" is not installed"));
  return QEL_platform::FontFileIsTrueType(FontName);
}


void DrawTextLabel(TCanvas& Canvas, const TCustomTextLabel& Label, int32_t X, int32_t Y) {
  if (!Label.Visible() || Label.Mode() == tlOff) return;
  // Copies of the canvas's pen, brush and font, put back at the end so the caller's settings
  // survive.
  QEL_platform::TPen pen;
  QEL_platform::TBrush brush;
  QEL_platform::TFont font;
  pen.Assign(&Canvas.Pen());
  brush.Assign(&Canvas.Brush());
  font.Assign(&Canvas.Font());

  std::vector<std::string> lines;
  const std::string& caption = Label.Caption();
  // Splits on LF. An empty caption, or one ending in LF, yields an empty last line, which still
  // counts one line of height.
  for (size_t at = 0;;) {
    size_t lf = caption.find('\n', at);
    lines.push_back(caption.substr(at, lf == std::string::npos ? std::string::npos : lf - at));
    if (lf == std::string::npos) break;
    at = lf + 1;
  }
  Canvas.Font().Assign(&Label.Font());
  // One line height for every line, measured on "Mg" for a tall capital and a descender.
  const int32_t line_height = Canvas.TextHeight("Mg");
  int32_t width = 0;
  for (const std::string& l : lines) width = std::max(width, Canvas.TextWidth(l));
  const int32_t height = line_height * static_cast<int32_t>(lines.size());
  int32_t left = X, top = Y;
  // X is the block's right end or middle; for a width of 40 centred on X = 100, left is 80.
  if (Label.Alignment() == QEL_platform::taRightJustify) left = X - width;
  else if (Label.Alignment() == QEL_platform::taCenter) left = X - width / 2;
  if (Label.VertAlignment() == vaBottom) top = Y - height;
  else if (Label.VertAlignment() == vaCenter) top = Y - height / 2;

  const int32_t pad = 2;
  // The box lies pad pixels outside the text on each side; the +1 on Right and Bottom is needed
  // because Rectangle leaves those edges out.
  const QEL_platform::TRect box = {left - pad, top - pad, left + width + pad + 1, top + height + pad + 1};
  // The shadow is drawn first, so the box drawn next covers all of it but the offset strip.
  if (Label.Mode() == tlShadow) {
    Canvas.Pen().SetColor(Label.ColorShadow());
    Canvas.Brush().SetColor(Label.ColorShadow());
    Canvas.Brush().SetStyle(QEL_platform::bsSolid);
    Canvas.Rectangle(box.Left + Label.ShadowDx(), box.Top + Label.ShadowDy(), box.Right + Label.ShadowDx(),
                     box.Bottom + Label.ShadowDy());
  }
  if (Label.Mode() == tlBox || Label.Mode() == tlShadow) {
    Canvas.Pen().SetColor(Label.ColorBrd());
    Canvas.Brush().SetColor(Label.ColorBkg());
    Canvas.Brush().SetStyle(Label.Transparent() ? QEL_platform::bsClear : QEL_platform::bsSolid);
    Canvas.Rectangle(box);
  }
  // Text gets no background cell, whatever box was drawn under it.
  Canvas.Brush().SetStyle(QEL_platform::bsClear);
  for (size_t i = 0; i < lines.size(); ++i) {
    int32_t w = Canvas.TextWidth(lines[i]), x = left;
    // Each line is aligned inside the block's width, so shorter lines shift right or to the
    // middle.
    if (Label.Alignment() == QEL_platform::taRightJustify) x = left + width - w;
    else if (Label.Alignment() == QEL_platform::taCenter) x = left + (width - w) / 2;
    Canvas.TextOut(x, top + line_height * static_cast<int32_t>(i), lines[i]);
  }
  if (Label.Mode() == tlUnderline) {
    Canvas.Pen().SetColor(Label.ColorBrd());
    // The underline runs just below the last line, across the full block width.
    Canvas.MoveTo(left, top + height);
    Canvas.LineTo(left + width, top + height);
  }
  Canvas.Pen().Assign(&pen);
  Canvas.Brush().Assign(&brush);
  Canvas.Font().Assign(&font);
}

}  // namespace QEL_qelbase
