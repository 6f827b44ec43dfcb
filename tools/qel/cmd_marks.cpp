// qel marks: a PNG sheet of the plot marks, the frame styles and the text
// label modes, drawn with the library's helpers and enlarged so that single
// pixels can be seen.
#include <iostream>
#include <string>

#include <qel/base/drawing/drawing.h>
#include <qel/platform/graphics/graphics.h>
#include "command.h"
#include "options.h"

namespace qel_tool {

namespace {

using namespace QEL_qelbase;
using QEL_platform::TBitmap;
using QEL_platform::TCanvas;

// Rows are kCell + 8 pixels apart, so the mark's number fits below it.
constexpr int kCell = 22;    // pixels per mark cell
constexpr int kColumns = 13;  // marks per row

// Text is drawn with a clear brush, so it has no background box; the solid brush is restored for
// the fills that follow.
void Caption(TCanvas& c, int x, int y, const std::string& text) {
  c.Brush().SetStyle(QEL_platform::bsClear);
  c.TextOut(x, y, text);
  c.Brush().SetStyle(QEL_platform::bsSolid);
}

// Marks 0..51 on a grid, each with its number; then the printer forms of the
// pattern marks and a few character marks.
int DrawMarkTable(TCanvas& c, int top) {
  c.Font().SetSize(6);
  Caption(c, 4, top, "plot marks 0..51");
  top += 14;
  for (int m = 0; m < 52; ++m) {
    // Mark 14, for example, lands in column 1 of row 1: x = 4 + 22 = 26 and y = top + 30.
    int x = 4 + kCell * (m % kColumns), y = top + (kCell + 8) * (m / kColumns);
    c.Pen().SetColor(0x800000);
    DrawMarkOnCanvas(c, static_cast<uint8_t>(m), x + kCell / 2, y + 8);
    c.Font().SetColor(0x606060);
    Caption(c, x + kCell / 2 - c.TextWidth(std::to_string(m)) / 2, y + 16, std::to_string(m));
  }
  // The 52 marks in 13 columns fill exactly 4 rows.
  top += 4 * (kCell + 8) + 4;
  Caption(c, 4, top, "printer forms, characters 65, 203");
  top += 14;
  int col = 0;
  // Printer mode is on only for the eight pattern marks; col carries on into the next loop, so
  // characters 65 and 203 fall in columns 8 and 9.
  c.SetPrinterCanvas(true);
  for (int m : {1, 2, 3, 4, 5, 6, 18, 25}) {
    c.Pen().SetColor(0x000080);
    DrawMarkOnCanvas(c, static_cast<uint8_t>(m), 4 + kCell * col++ + kCell / 2, top + 8);
  }
  c.SetPrinterCanvas(false);
  c.Font().SetColor(0x000000);
  for (int m : {65, 203}) DrawMarkOnCanvas(c, static_cast<uint8_t>(m), 4 + kCell * col++ + kCell / 2, top + 8);
  // Each section returns its bottom edge, which the next section uses as its top.
  return top + kCell;
}

int DrawFrameStyles(TCanvas& c, int top) {
  Caption(c, 4, top, "frame styles");
  top += 14;
  static const char* names[] = {"none", "simple", "lowered", "raised", "embossed", "engraved"};
  // A face colour behind the frames, so the white highlight shows.
  c.Brush().SetColor(0xD8D8D8);
  // The grey band reaches from 4 pixels above the frames to below their captions, which sit at top
  // + 27.
  c.FillRect({0, top - 4, c.Bitmap()->Width(), top + 40});
  c.Brush().SetColor(0xFFFFFF);
  // names is indexed by the style value, and frames are 40 pixels wide, 46 apart.
  for (int s = fsNone; s <= fsEngraved; ++s) {
    int x = 4 + 46 * s;
    DrawFrame(c, static_cast<TFrameStyle>(s), x, top, x + 40, top + 24, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x000000,
              0x800000);
    Caption(c, x + 2, top + 27, names[s]);
  }
  return top + 44;
}

int DrawLabelModes(TCanvas& c, int top) {
  Caption(c, 4, top, "text label modes");
  top += 16;
  TCustomTextLabel l;
  l.Font().SetName("DejaVu Sans");
  l.Font().SetSize(7);
  l.Font().SetColor(0x000000);
  l.SetAlignment(QEL_platform::taLeftJustify);
  l.SetVertAlignment(vaTop);
  l.SetShadowDx(2);
  l.SetShadowDy(2);
  static const char* names[] = {"off", "simple", "box", "underline", "shadow"};
  // names has one entry per mode, starting with "off", so "off" is never drawn; each label is
  // placed 70 pixels after the previous one.
  for (int m = tlsimple; m <= tlShadow; ++m) {
    l.SetMode(static_cast<TTxtLblMode>(m));
    l.SetCaption(names[m]);
    DrawTextLabel(c, l, 8 + 70 * (m - 1), top);
  }
  return top + 24;
}

// --scale is limited to 1..16.
const TOptionTable kOptions = {
    {"--scale", TValueKind::Int, 1, 16, "screen pixels per drawn pixel (default 4)"},
};

int DrawMarks(const Args& args) {
  const TOptions o(kOptions, args);
  const int scale = static_cast<int>(o.Int("--scale", 4));
  if (o.Operands().size() != 1) return UsageError("marks takes one output file (.png)");
  const std::string out = o.Operands()[0];

  // The height of 300 is provisional; it is trimmed to the last section's bottom once all the
  // sections are drawn.
  TBitmap sheet(kColumns * kCell + 8, 300);
  TCanvas& c = sheet.Canvas();
  c.Font().SetName("DejaVu Sans");
  int bottom = DrawMarkTable(c, 4);
  bottom = DrawFrameStyles(c, bottom + 6);
  bottom = DrawLabelModes(c, bottom + 6);
  sheet.SetHeight(bottom + 4);

  // The sheet is enlarged by StretchDraw: at scale 4 the width 13 * 22 + 8 = 294 becomes 1176.
  TBitmap big(sheet.Width() * scale, sheet.Height() * scale);
  big.Canvas().StretchDraw({0, 0, big.Width(), big.Height()}, sheet);
  try {
    QEL_platform::SavePNGToFile(big, out);
  } catch (const QEL_platform::Exception& e) {
    return Fail(e.Message());
  }
  std::cout << "wrote " << out << " (" << big.Width() << " x " << big.Height() << " pixels, " << scale
            << " screen pixels per drawn pixel)\n";
  return 0;
}

// Passing kOptions lets the registry know the options this command accepts.
const CommandRegistrar marks_command({"marks", "marks [--scale N] OUT.png",
                                      "draw the plot marks, frame styles and text label modes into a PNG",
                                      DrawMarks, "", &kOptions});

}  // namespace

}  // namespace qel_tool
