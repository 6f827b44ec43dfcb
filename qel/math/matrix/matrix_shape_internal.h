// Shape checks shared by the constructors of the dense matrices (TMatrix and
// TIntMatrix): nested rows must all be as long as the first, a row-major list
// must fill the matrix exactly, and no extent may pass 32 bits. Errors name
// the component they come from.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include <qel/base/qelbase/errors.h>

namespace QEL_matrix::detail {

// Columns and rows of nested rows; throws EQELMatrixError on rows of
// different lengths or extents beyond 32 bits.
template <class T>
void NestedRowsShape(const QEL_platform::TComponent* Self, std::initializer_list<std::initializer_list<T>> Rows,
                     int32_t& NCols, int32_t& NRows) {
  const size_t cols = Rows.size() == 0 ? 0 : Rows.begin()->size();
  for (const auto& row : Rows)
    if (row.size() != cols)
      throw QEL_qelbase::EQELMatrixError(QEL_qelbase::ComponentMessage(Self, "rows of different lengths"));
  if (cols > static_cast<size_t>(INT32_MAX) || Rows.size() > static_cast<size_t>(INT32_MAX))
    throw QEL_qelbase::EQELMatrixError(QEL_qelbase::ComponentMessage(Self, "too many elements"));
  NCols = static_cast<int32_t>(cols);
  NRows = static_cast<int32_t>(Rows.size());
}

// Copies nested rows one after the other into row-major storage.
template <class T>
void CopyNestedRows(std::initializer_list<std::initializer_list<T>> Rows, T* Out) {
  for (const auto& row : Rows) Out = std::copy(row.begin(), row.end(), Out);
}

// Throws EQELMatrixError unless Size values fill NCols x NRows elements.
inline void CheckRowMajorSize(const QEL_platform::TComponent* Self, int32_t NCols, int32_t NRows, size_t Size) {
  if (Size != static_cast<size_t>(NCols) * static_cast<size_t>(NRows))
    throw QEL_qelbase::EQELMatrixError(QEL_qelbase::ComponentMessage(
        Self, "the values do not fill " + std::to_string(NCols) + " x " + std::to_string(NRows) + " elements"));
}

}  // namespace QEL_matrix::detail
