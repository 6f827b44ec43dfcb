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

// The finite cells of column col (1-based) of a table.
inline std::vector<double> FiniteColumn(const QEL_datatable::TNumTable& t, int col) {
  std::vector<double> out;
  for (double v : t.Column(col))
    if (std::isfinite(v)) out.push_back(v);
  return out;
}

// Shortest text that reads back to the same double.
inline std::string NumText(double x) {
  char buf[32];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, p);
}

}  // namespace qel_tool
