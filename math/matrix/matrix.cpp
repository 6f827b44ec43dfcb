// TMatrix: storage, events, ranges, filling and copying.
#include "math/matrix/matrix.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace QEL_matrix {

using QEL_qelbase::ComponentMessage;

// Starts with one zero storage cell, and a failed allocation is reported as the component's
// not-enough-memory error.
TMatrix::TMatrix(QEL_platform::TComponent* AOwner) : TComponent(AOwner) {
  try {
    data_.assign(1, 0.0);
  } catch (const std::bad_alloc&) {
    throw EQELMatrixError(ComponentMessage(this, QEL_qelbase::kNotEnoughMemory));
  }
}

TMatrix::~TMatrix() = default;

// scols_ and srows_ are the storage extents, kept at least 1 each. The overlapping top-left block
// is copied row by row from stride scols_ to stride NCols: going from 3 by 2 to 2 by 4 copies two
// values from each of rows 0 and 1 and leaves rows 2 and 3 zero.
void TMatrix::Reshape(int32_t NCols, int32_t NRows) {
  NCols = std::max(NCols, 1);
  NRows = std::max(NRows, 1);
  if (NCols == scols_ && NRows == srows_) return;
  std::vector<double> fresh;
  try {
    fresh.assign(static_cast<size_t>(NCols) * static_cast<size_t>(NRows), 0.0);
  } catch (const std::bad_alloc&) {
    throw EQELMatrixError(ComponentMessage(this, QEL_qelbase::kNotEnoughMemory));
  } catch (const std::length_error&) {
    throw EQELMatrixError(ComponentMessage(this, QEL_qelbase::kNotEnoughMemory));
  }
  const int32_t cc = std::min<int32_t>(NCols, static_cast<int32_t>(scols_));
  const int32_t cr = std::min(NRows, srows_);
  for (int32_t r = 0; r < cr; ++r)
    std::copy_n(data_.data() + static_cast<size_t>(r) * scols_, cc, fresh.data() + static_cast<size_t>(r) * NCols);
  data_.swap(fresh);
  scols_ = NCols;
  srows_ = NRows;
}

// The logical size may be 0 by 0 while the storage stays at least 1 by 1; Changed fires even when
// the size did not change.
bool TMatrix::Resize(int32_t NCols, int32_t NRows) {
  NCols = std::max(NCols, 0);
  NRows = std::max(NRows, 0);
  Reshape(NCols, NRows);
  ncols_ = NCols;
  nrows_ = NRows;
  Changed();
  return true;
}

void TMatrix::SetVal(int32_t Col, int32_t Row, double Value) {
  if (!InRange(Col, Row)) return;
  data_[Index(Col, Row)] = Value;
  Changed();
}

void TMatrix::Changed() {
  if (OnChange) OnChange(this);
}

void TMatrix::SortExchange(uint8_t ExchgWhat, int32_t Index1, int32_t Index2, int32_t First, int32_t Last) {
  if (OnSortExchange) OnSortExchange(this, ExchgWhat, Index1, Index2, First, Last);
}

namespace {

// 0 and 0 stand for the whole range; otherwise both ends are clamped to 1..n and ordered, so (7,
// -3) with n = 5 becomes (1, 5).
void ValidRange(int32_t& Lo, int32_t& Hi, int32_t n) {
  if (Lo == 0 && Hi == 0) {
    Lo = 1;
    Hi = n;
    return;
  }
  Lo = std::clamp(Lo, 1, std::max(n, 1));
  Hi = std::clamp(Hi, 1, std::max(n, 1));
  if (Lo > Hi) std::swap(Lo, Hi);
}

}  // namespace

void TMatrix::MakeValidColRange(int32_t& Lo, int32_t& Hi) const { ValidRange(Lo, Hi, ncols_); }
void TMatrix::MakeValidRowRange(int32_t& Lo, int32_t& Hi) const { ValidRange(Lo, Hi, nrows_); }

// Copying onto itself is ignored. Resize fires Changed first, and a final Changed follows the
// copy.
void TMatrix::Clone(const TMatrix* Source) {
  if (Source == nullptr || Source == this) return;
  Resize(Source->ncols_, Source->nrows_);
  if (!OnChange) {
    data_ = Source->data_;
  } else {  // one notification per element, as SetVal gives
    for (int32_t r = 1; r <= nrows_; ++r)
      for (int32_t c = 1; c <= ncols_; ++c) SetVal(c, r, Source->data_[Source->Index(c, r)]);
  }
  Changed();
}

}  // namespace QEL_matrix
