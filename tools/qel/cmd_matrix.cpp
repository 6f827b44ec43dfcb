// qel matrix: determinant, inverse, singular values and condition number of a
// matrix read from a text file.
//
// The file holds one matrix row per line, the numbers separated by blanks,
// TABs or commas (so plain CSV works); empty lines and lines starting with
// "#" are skipped. Every row must have the same count. Numbers are read
// with the library's own scanner (a dot as the decimal separator, exponent
// allowed).
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <qel/platform/system/system.h>
#include <qel/math/math1/math1.h>
#include <qel/math/matrix/decomp.h>
#include <qel/math/matrix/matrix.h>
#include <qel/platform/sysutils/sysutils.h>
#include <qel/platform/textfile/textfile.h>
#include "command.h"

namespace qel_tool {

namespace {

using QEL_matrix::TMatrix;

using QEL_platform::ShortestStr;

// Reads the matrix; on failure returns null and sets the message.
std::unique_ptr<TMatrix> ReadMatrix(const std::string& name, std::string& error) {
  std::vector<std::vector<double>> rows;
  QEL_platform::TTextFile file(name);
  try {
    file.Reset();
    for (int line = 1; !file.Eof(); ++line) {
      std::string text;
      file.Readln(text);
      std::vector<double> row;
      const size_t first = text.find_first_not_of(" \t\r");
      if (first != std::string::npos && text[first] == '#') continue;
      size_t pos = 0;
      while (pos < text.size()) {
        const size_t start = text.find_first_not_of(" \t,\r", pos);
        if (start == std::string::npos) break;
        size_t end = text.find_first_of(" \t,\r", start);
        if (end == std::string::npos) end = text.size();
        const std::string token = text.substr(start, end - start);
        int32_t p = 1;
        const double x = QEL_math1::IsValidFPNum(token, QEL_qelbase::dsDot)
                             ? QEL_math1::ScanFPNum(token, true, 1, p)
                             : std::nan("");
        if (!std::isfinite(x)) {
          error = name + ":" + std::to_string(line) + ": '" + token + "' is not a finite number";
          return nullptr;
        }
        row.push_back(x);
        pos = end;
      }
      if (row.empty()) continue;
      if (!rows.empty() && row.size() != rows.front().size()) {
        error = name + ":" + std::to_string(line) + ": " + std::to_string(row.size()) + " numbers, the first row has " +
                std::to_string(rows.front().size());
        return nullptr;
      }
      rows.push_back(std::move(row));
    }
    file.Close();
  } catch (const QEL_platform::Exception& e) {
    error = e.Message();
    return nullptr;
  }
  if (rows.empty()) {
    error = name + ": no numbers";
    return nullptr;
  }
  auto m = std::make_unique<TMatrix>();
  const auto cols = static_cast<int32_t>(rows.front().size()), nrows = static_cast<int32_t>(rows.size());
  m->Resize(cols, nrows);
  for (int32_t r = 0; r < nrows; ++r)
    for (int32_t c = 0; c < cols; ++c) m->Data()[r * m->Stride() + c] = rows[r][c];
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
     "apart by blanks, TABs or commas; # comments)",
     RunMatrix});

}  // namespace

}  // namespace qel_tool
