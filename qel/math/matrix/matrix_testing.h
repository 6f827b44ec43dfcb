// Helpers of the matrix tests: matrices made from and read back as lists of
// rows, and an event counter.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <qel/math/matrix/matrix.h>

namespace QEL_matrix::test {

using TRows = std::vector<std::vector<double>>;

// Rows top to bottom; element (c, r) is Rows[r-1][c-1].
inline std::unique_ptr<TMatrix> Mat(const TRows& rows) {
  auto m = std::make_unique<TMatrix>();
  const int32_t nr = static_cast<int32_t>(rows.size());
  const int32_t nc = nr > 0 ? static_cast<int32_t>(rows[0].size()) : 0;
  m->Resize(nc, nr);
  for (int32_t r = 1; r <= nr; ++r)
    for (int32_t c = 1; c <= nc; ++c) m->SetVal(c, r, rows[r - 1][c - 1]);
  return m;
}

inline TRows Rows(const TMatrix& m) {
  TRows rows(static_cast<size_t>(m.NrOfRows()), std::vector<double>(static_cast<size_t>(m.NrOfColumns())));
  for (int32_t r = 1; r <= m.NrOfRows(); ++r)
    for (int32_t c = 1; c <= m.NrOfColumns(); ++c) rows[r - 1][c - 1] = m.GetVal(c, r);
  return rows;
}

// Counts OnChange calls of the matrices it is attached to.
struct TChangeCounter {
  int count = 0;
  void Attach(TMatrix& m) {
    m.OnChange = [this](QEL_platform::TObject*) { ++count; };
  }
};

}  // namespace QEL_matrix::test
