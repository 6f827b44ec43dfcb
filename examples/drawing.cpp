// A drawing saved as PNG: a frame, a row of plot marks and a text label on a
// bitmap's canvas. Pixels count from 0 at the top left; like every classic
// canvas, a rectangle covers Left..Right-1 and Top..Bottom-1.
#include <cstdlib>
#include <iostream>
#include <string>

#include <qel/base/drawing/drawing.h>
#include <qel/base/drawing/labels.h>
#include <qel/base/stringl/stringl_case.h>
#include <qel/platform/graphics/graphics.h>

using namespace QEL_qelbase;
using namespace QEL_platform;

int main(int argc, char** argv) {
  const char* dir = std::getenv("TMPDIR");
  const std::string out = argc > 1 ? argv[1] : std::string(dir ? dir : "/tmp") + "/qel-example-drawing.png";

  TBitmap bitmap(240, 100);
  TCanvas& canvas = bitmap.Canvas();
  DrawFrame(canvas, fsRaised, 0, 0, 239, 99, clBtnHighlight, clBtnFace, clBtnShadow, clBlack, clBlack);

  canvas.Pen().SetColor(clNavy);
  const TPlotMark marks[] = {mkPlus9, mkCross7, mkSquare7, mkCircleFilled7, mkTriangleUpLargeFilled, mkStar};
  int x = 30;
  for (TPlotMark mark : marks) {
    DrawMarkOnCanvas(canvas, mark, x, 30);
    x += 36;
  }

  // Labels hold Latin-1 text; convert UTF-8 source text first.
  TCustomTextLabel label;
  label.SetCaption(QEL_stringl::Utf8ToLatin1("Temperature 20 °C"));
  DrawTextLabel(canvas, label, 30, 60);

  bitmap.SaveToFile(out);  // the format follows the extension
  std::cout << "wrote " << out << "\n";
  return 0;
}
