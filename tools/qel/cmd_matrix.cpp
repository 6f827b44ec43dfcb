// qel matrix: determinant, inverse, singular values and condition number of a
// matrix read from a text file.
//
// The file is a numeric table as ReadNumTable reads it: one matrix row per
// line, the numbers apart by blanks and TABs, by commas or by semicolons,
// "#" comments, an optional row of column names (ignored). Every row must have
// the same count and no cell may be missing. A file in the library's own text
// form (TMatrix::StoreOnFile: a line "COLUMNS ROWS", then ROWS lines of
// COLUMNS numbers) is read as that, and `inv --qel` writes that form, so the
// tool and the library read each other's files.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <qel/math/datatable/numtable.h>
#include <qel/math/datatable/records.h>
#include <qel/platform/system/system.h>
#include <qel/platform/textfile/linereader.h>
#include <qel/math/matrix/decomp.h>
#include <qel/math/matrix/matrix.h>
#include <qel/platform/sysutils/sysutils.h>
#include "command.h"

namespace qel_tool {

namespace {

using QEL_matrix::TMatrix;

using QEL_platform::ShortestStr;

// Whether the lines of FileName have the shape of the library's text form: a
// first line of two whole numbers C and R, then exactly R lines of C cells.
bool LooksLikeStoredMatrix(const std::string& FileName) {
  if (FileName == "-") return false;
  std::string line;
  std::vector<size_t> cells;
  long long c = -1, r = -1;
  bool complete = false;
  try {
    // Whatever this reader refuses, the table reader reports better.
    QEL_platform::TLineReader in(FileName);
    while (cells.size() < 2'000'000 && !(complete = !in.Next(line))) {
      std::istringstream words(line);
      std::string w;
      size_t n = 0;
      while (words >> w) {
        if (cells.empty() && n < 2) {
          char* end = nullptr;
          const long long v = std::strtoll(w.c_str(), &end, 10);
          if (*end != 0 || v < 0) return false;
          (n == 0 ? c : r) = v;
        }
        ++n;
      }
      if (n > 0) cells.push_back(n);
    }
  } catch (const QEL_platform::Exception&) {
    return false;
  }
  if (cells.empty() || cells[0] != 2 || !complete || static_cast<long long>(cells.size()) != r + 1) return false;
  for (size_t i = 1; i < cells.size(); ++i)
    if (static_cast<long long>(cells[i]) != c) return false;
  return true;
}

// Reads the matrix; on failure returns null and sets the message.
std::unique_ptr<TMatrix> ReadMatrix(const std::string& name, std::string& error) {
  if (LooksLikeStoredMatrix(name)) {
    auto m = std::make_unique<TMatrix>();
    if (m->LoadFromFile(name) && m->NrOfColumns() > 0 && m->NrOfRows() > 0) return m;
    error = name + ": not a readable matrix file";
    return nullptr;
  }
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

int RunMatrix(const Args& all_args) {
  // Options anywhere: --tsv (TAB between the elements of a row) and --qel
  // (the inverse in the library's text form).
  bool tsv = false, stored_form = false;
  Args args;
  for (const std::string& a : all_args) {
    if (a == "--tsv")
      tsv = true;
    else if (a == "--qel")
      stored_form = true;
    else if (a.size() > 1 && a[0] == '-' && a[1] == '-')
      return UsageError("matrix: unknown option '" + a + "'");
    else
      args.push_back(a);
  }
  if (args.size() != 2) return UsageError("matrix needs an operation (det, inv, svd or cond) and a FILE");
  const std::string& op = args[0];
  if (op != "det" && op != "inv" && op != "svd" && op != "cond")
    return UsageError("matrix: unknown operation '" + op + "' (det, inv, svd, cond)");
  if (stored_form && op != "inv") return UsageError("matrix: --qel goes with inv");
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
    if (stored_form) std::cout << cols << " " << rows << "\n";
    const char* gap = tsv ? "\t" : " ";
    for (int32_t r = 1; r <= rows; ++r) {
      for (int32_t c = 1; c <= cols; ++c) std::cout << (c > 1 ? gap : "") << ShortestStr(m->GetVal(c, r));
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
    {"matrix", "matrix det|inv|svd|cond [--tsv] [--qel] FILE",
     "determinant, inverse, singular values or 2-norm condition of a matrix file (a row per line; numbers "
     "apart by blanks, commas or semicolons; # comments; or the library's text form); --qel writes the "
     "inverse in the library's form",
     RunMatrix});

}  // namespace

}  // namespace qel_tool
