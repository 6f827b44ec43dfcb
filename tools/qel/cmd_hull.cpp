// qel hull: the convex hull of a list of points and its area. Input: one
// point per line, X and Y separated by blanks, TABs, a comma or a semicolon;
// '#' starts a comment and lines without two numbers (a heading) are skipped.
// Output: the hull's vertices counter-clockwise, "X TAB Y" per line, then
// "area TAB A".
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include <qel/math/math2/polygon.h>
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

int Run(const Args& args) {
  if (args.size() != 1) return UsageError("hull: one FILE is needed ('-' for standard input)");
  TPDblArray points;
  long skipped = 0;
  if (!ReadPoints(args[0], points, skipped)) {
    std::cerr << "qel hull: " << args[0] << ": cannot open\n";
    return 1;
  }
  if (points.empty()) {
    std::cerr << "qel hull: " << args[0] << ": no points\n";
    return 1;
  }
  if (skipped > 0) std::cerr << "qel hull: skipped " << skipped << " line(s) without two numbers\n";
  const TPDblArray hull = QEL_math2::Convex2DHull(points);
  for (const auto& p : hull) std::cout << Text(p.X) << '\t' << Text(p.Y) << '\n';
  std::cout << "area\t" << Text(QEL_math2::PolygonArea(hull)) << '\n';
  return 0;
}

const CommandRegistrar hull_command(
    {"hull", "hull FILE", "convex hull (counter-clockwise) and area of the X Y points of FILE ('-': stdin)",
     Run});

}  // namespace

}  // namespace qel_tool
