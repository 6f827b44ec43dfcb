// qel hull: the convex hull of a list of points and its area. Input: one
// point per line, X and Y separated by blanks, TABs, a comma or a semicolon;
// '#' starts a comment and lines without two numbers (a heading) are skipped.
// Output: the hull's vertices counter-clockwise, "X TAB Y" per line, then
// "area TAB A". With --png OUT.png the points and the hull are drawn too.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include <qel/math/math2/polygon.h>
#include <qel/platform/graphics/graphics.h>
#include "command.h"

namespace qel_tool {

namespace {

using QEL_qelbase::TPDblArray;

// Two numbers at the start of the line, or false.
bool ParsePoint(const std::string& line, double& x, double& y) {
  const char* p = line.c_str();
  auto skip = [&p] {
    while (*p == ' ' || *p == '\t' || *p == ',' || *p == ';' || *p == '\r') ++p;
  };
  char* end = nullptr;
  skip();
  x = std::strtod(p, &end);
  if (end == p) return false;
  p = end;
  skip();
  y = std::strtod(p, &end);
  return end != p;
}

// The points of a file ("-" standard input); rows counts the lines skipped.
bool ReadPoints(const std::string& name, TPDblArray& points, long& skipped) {
  std::ifstream file;
  if (name != "-") {
    file.open(name, std::ios::binary);
    if (!file) return false;
  }
  std::istream& in = name == "-" ? std::cin : file;
  std::string line;
  double x, y;
  while (std::getline(in, line)) {
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    if (ParsePoint(line, x, y))
      points.push_back({x, y});
    else
      ++skipped;
  }
  return true;
}

std::string Text(double v) {
  char buffer[32];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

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
  if (!ReadPoints(file, points, skipped)) {
    std::cerr << "qel hull: " << file << ": cannot open\n";
    return 1;
  }
  if (points.empty()) {
    std::cerr << "qel hull: " << file << ": no points\n";
    return 1;
  }
  if (skipped > 0) std::cerr << "qel hull: skipped " << skipped << " line(s) without two numbers\n";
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
