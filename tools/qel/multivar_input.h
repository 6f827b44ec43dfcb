// The data table of the multivariate commands (pca, cluster, som): a numeric
// table as ReadNumTable reads it (one object per line; commas, semicolons,
// TABs or blanks; "#" comments; an optional row of column names), in which
// every cell must be a finite number.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <qel/math/datatable/numtable.h>
#include <qel/math/matrix/matrix.h>

namespace qel_tool {

struct DataTable {
  std::vector<std::string> names;  // one per column; "v1", "v2", ... where unnamed
  std::unique_ptr<QEL_matrix::TMatrix> data;
};

// Reads FILE ("-" is standard input); on failure false with a message
// naming file, line and column.
inline bool ReadDataTable(const std::string& name, DataTable& table, std::string& error) {
  QEL_datatable::TNumTable t;
  try {
    t = QEL_datatable::ReadNumTable(name);
  } catch (const QEL_qelbase::EQELError& e) {
    error = e.Message();
    return false;
  }
  if (t.NumRows == 0 || t.NumCols == 0) {
    error = name + ": no numbers";
    return false;
  }
  for (int r = 1; r <= t.NumRows; ++r)
    for (int c = 1; c <= t.NumCols; ++c)
      if (!std::isfinite(t.Cell(c, r))) {
        error = name + ": row " + std::to_string(r) + ", column " + std::to_string(c) + ": not a finite number";
        return false;
      }
  table.names = t.ColumnNames;
  table.names.resize(static_cast<size_t>(t.NumCols));
  for (int c = 0; c < t.NumCols; ++c)
    if (table.names[c].empty()) table.names[c] = "v" + std::to_string(c + 1);
  table.data = std::make_unique<QEL_matrix::TMatrix>(t.NumCols, t.NumRows, std::span<const double>(t.Cells));
  return true;
}

}  // namespace qel_tool
