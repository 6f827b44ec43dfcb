// qel matrix: determinant, inverse, singular values and condition number of a
// matrix read from a text file.
//
// The file is a numeric table as ReadNumTable reads it: one matrix row per
// line, the numbers apart by blanks and TABs, by commas or by semicolons,
// "#" comments, an optional row of column names (ignored). Every row must have
// the same count and no cell may be missing.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <qel/math/datatable/numtable.h>
#include <qel/math/datatable/records.h>
#include <qel/platform/system/system.h>
#include <qel/math/matrix/decomp.h>
#include <qel/math/matrix/matrix.h>
#include <qel/platform/sysutils/sysutils.h>
#include "command.h"

namespace qel_tool {

namespace {

using QEL_matrix::TMatrix;

using QEL_platform::ShortestStr;

// Reads the matrix; on failure returns null and sets the message.
std::unique_ptr<TMatrix> ReadMatrix(const std::string& name, std::string& error) {
  QEL_datatable::TNumTable table;
  try {
    table = QEL_datatable::ReadNumTable(name);
  } catch (const QEL_platform::Exception& e) {
    error = e.Message();
    return nullptr;
  }
  if (table.NumRows == 0) {
    error = QEL_datatable::SourceNameOf(name) + ": no numbers";
    return nullptr;
  }
  auto m = std::make_unique<TMatrix>();
  const int32_t cols = table.NumCols, nrows = table.NumRows;
  m->Resize(cols, nrows);
  for (int32_t r = 1; r <= nrows; ++r)
    for (int32_t c = 1; c <= cols; ++c) {
      const double x = table.Cell(c, r);
      if (std::isnan(x)) {
        error = QEL_datatable::SourceNameOf(name) + ": row " + std::to_string(r) + ", column " + std::to_string(c) +
                ": a missing cell";
        return nullptr;
      }
      m->Data()[(r - 1) * m->Stride() + (c - 1)] = x;
    }
  return m;
}

int Fail(const std::string& message) {
  std::cerr << "qel matrix: " << message << "\n";
  return 1;
}

int RunMatrix(const Args& args) {
  if (args.size() != 2) return UsageError("matrix needs an operation (det, inv, svd or cond) and a FILE");
  const std::string& op = args[0];
  if (op != "det" && op != "inv" && op != "svd" && op != "cond")
    return UsageError("matrix: unknown operation '" + op + "' (det, inv, svd, cond)");
  std::string error;
  const auto m = ReadMatrix(args[1], error);
  if (m == nullptr) return Fail(error);
  const int32_t cols = m->NrOfColumns(), rows = m->NrOfRows();
  const bool square = cols == rows;
  const std::string size = std::to_string(rows) + " x " + std::to_string(cols);

  if (op == "det") {
    if (!square) return Fail("the determinant needs a square matrix, not " + size);
    const long double det = m->Determinant();
    if (std::fabs(det) <= std::numeric_limits<double>::max()) {
      std::cout << ShortestStr(static_cast<double>(det)) << "\n";
    } else {  // beyond the doubles: the extended value in full
      char text[64];
      std::snprintf(text, sizeof text, "%.19Lg", det);
      std::cout << text << "\n";
    }
    return 0;
  }
  if (op == "inv") {
    if (!square) return Fail("the inverse needs a square matrix, not " + size);
    if (!m->Invert()) return Fail("the matrix is singular");
    for (int32_t r = 1; r <= rows; ++r) {
      for (int32_t c = 1; c <= cols; ++c) std::cout << (c > 1 ? " " : "") << ShortestStr(m->GetVal(c, r));
      std::cout << "\n";
    }
    return 0;
  }
  const std::vector<double> w = m->SingularValues();
  if (w.empty()) return Fail("the singular value decomposition did not converge");
  if (op == "svd") {
    for (double x : w) std::cout << ShortestStr(x) << "\n";
  } else {
    std::cout << ShortestStr(m->ConditionNumber()) << "\n";
  }
  return 0;
}

const CommandRegistrar matrix_command(
    {"matrix", "matrix det|inv|svd|cond FILE",
     "determinant, inverse, singular values or 2-norm condition of a matrix file (a row per line; numbers "
     "apart by blanks, commas or semicolons; # comments)",
     RunMatrix});

}  // namespace

}  // namespace qel_tool
