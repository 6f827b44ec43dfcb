// qel hull: the convex hull of a list of points and its area. Input: a
// numeric table (ReadNumTable) whose first two columns are X and Y; rows
// with a missing number are skipped and counted.
// Output: the hull's vertices counter-clockwise, "X TAB Y" per line, then
// "area TAB A". With --png OUT.png the points and the hull are drawn too.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include <qel/math/datatable/numtable.h>
#include <qel/math/plane/polygon.h>
#include <qel/platform/system/system.h>
#include <qel/platform/graphics/graphics.h>
#include "command.h"

namespace qel_tool {

namespace {

using QEL_qelbase::TPDblArray;

// The points of a file ("-" standard input): the first two columns of a
// numeric table; rows missing either number are skipped and counted.
void ReadPoints(const std::string& name, TPDblArray& points, long& skipped) {
  const QEL_datatable::TNumTable table = QEL_datatable::ReadNumTable(name);
  if (table.NumCols < 2)
    throw QEL_datatable::EQELDataTableError(name + ": points need two columns, X and Y");
  for (int r = 1; r <= table.NumRows; ++r) {
    const double x = table.Cell(1, r), y = table.Cell(2, r);
    if (std::isnan(x) || std::isnan(y))
      ++skipped;
    else
      points.push_back({x, y});
  }
}

std::string Text(double v) { return QEL_platform::ShortestStr(v); }

// The points as grey dots and the hull as a shaded outline with red corners,
// scaled to fit a 480-pixel square (Y upwards).
void DrawHull(const TPDblArray& points, const TPDblArray& hull, const std::string& out) {
  constexpr int kSize = 480, kMargin = 16;
  double x0 = points[0].X, x1 = x0, y0 = points[0].Y, y1 = y0;
  for (const auto& p : points) {
    x0 = std::min(x0, p.X);
    x1 = std::max(x1, p.X);
    y0 = std::min(y0, p.Y);
    y1 = std::max(y1, p.Y);
  }
  const double span = std::max({x1 - x0, y1 - y0, 1e-300});
  const double scale = (kSize - 2 * kMargin) / span;
  auto pixel = [&](const QEL_qelbase::TPointDouble& p) {
    return QEL_platform::TPoint{int32_t(kMargin + (p.X - x0) * scale),
                                int32_t(kSize - kMargin - (p.Y - y0) * scale)};
  };
  QEL_platform::TBitmap picture(kSize, kSize);
  QEL_platform::TCanvas& c = picture.Canvas();
  c.Brush().SetColor(QEL_platform::clWhite);
  c.FillRect({0, 0, kSize, kSize});
  std::vector<QEL_platform::TPoint> outline;
  for (const auto& p : hull) outline.push_back(pixel(p));
  c.Brush().SetColor(0xF0E0D0);
  c.Pen().SetColor(0x804000);
  if (outline.size() >= 3)
    c.Polygon(outline);
  else if (outline.size() == 2)
    c.Polyline(outline);
  c.Brush().SetColor(0x808080);
  c.Pen().SetColor(0x808080);
  for (const auto& p : points) {
    const auto q = pixel(p);
    c.Ellipse(q.X - 1, q.Y - 1, q.X + 2, q.Y + 2);
  }
  c.Brush().SetColor(QEL_platform::clRed);
  c.Pen().SetColor(QEL_platform::clRed);
  for (const auto& q : outline) c.Ellipse(q.X - 3, q.Y - 3, q.X + 4, q.Y + 4);
  QEL_platform::SavePNGToFile(picture, out);
}

int Run(const Args& args) {
  std::string file, png;
  for (size_t k = 0; k < args.size(); ++k) {
    if (args[k] == "--png" && k + 1 < args.size())
      png = args[++k];
    else if (file.empty())
      file = args[k];
    else
      return UsageError("hull: one FILE is needed ('-' for standard input)");
  }
  if (file.empty()) return UsageError("hull: one FILE is needed ('-' for standard input)");
  TPDblArray points;
  long skipped = 0;
  try {
    ReadPoints(file, points, skipped);
  } catch (const QEL_qelbase::EQELError& e) {
    return Fail(e.Message());
  }
  if (points.empty()) {
    std::cerr << "qel hull: " << file << ": no points\n";
    return 1;
  }
  if (skipped > 0) std::cerr << "qel hull: skipped " << skipped << " row(s) without two numbers\n";
  const TPDblArray hull = QEL_math2::Convex2DHull(points);
  for (const auto& p : hull) std::cout << Text(p.X) << '\t' << Text(p.Y) << '\n';
  std::cout << "area\t" << Text(QEL_math2::PolygonArea(hull)) << '\n';
  if (!png.empty()) {
    try {
      DrawHull(points, hull, png);
    } catch (const QEL_platform::Exception& e) {
      std::cerr << "qel hull: " << e.Message() << "\n";
      return 1;
    }
  }
  return 0;
}

const CommandRegistrar hull_command(
    {"hull", "hull [--png OUT.png] FILE", "convex hull (counter-clockwise) and area of the X Y points of FILE",
     Run});

}  // namespace

}  // namespace qel_tool
