// Shared by the fit and test commands: the number text of their output and
// the finite values of table columns read by the numeric-table reader
// (missing cells are left out).
#pragma once

#include <charconv>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <qel/math/datatable/numtable.h>

namespace qel_tool {

// The finite cells of column col (1-based) of a table; leftOut (if given)
// is increased by the number of cells left out.
inline std::vector<double> FiniteColumn(const QEL_datatable::TNumTable& t, int col, int* leftOut = nullptr) {
  std::vector<double> out;
  for (double v : t.Column(col))
    if (std::isfinite(v)) out.push_back(v);
    else if (leftOut) ++*leftOut;
  return out;
}

// The message that a command computed without some cells ("" for none), so
// that a result over fewer values than the file holds never passes unseen.
inline std::string LeftOutNote(const std::string& cmd, const std::string& file, int leftOut, const char* what) {
  if (leftOut == 0) return "";
  return "qel " + cmd + ": " + file + ": " + std::to_string(leftOut) + " " + what +
         (leftOut == 1 ? " without a number left out\n" : "s without a number left out\n");
}

// Shortest text that reads back to the same double.
inline std::string NumText(double x) {
  char buf[32];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, p);
}

}  // namespace qel_tool
