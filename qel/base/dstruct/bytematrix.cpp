/*
 * Stores the byte matrix row-major in one vector with 1-based (Col, Row) addressing, and funnels
 * every accessor through IndexOf so all share one bounds check. Each modifying call except
 * CombineWith reports through Changed, which calls OnChange when a handler is set. Resize builds
 * the new storage in a fresh vector and swaps it in only after the allocation has succeeded.
 */
#include <qel/base/dstruct/bytematrix.h>

#include <algorithm>
#include <cstring>

#include <qel/base/dstruct/allocate.h>

namespace QEL_dstruct {

// Starts as a 1 x 1 matrix, so neither dimension is ever below 1.
TByteMatrix::TByteMatrix(QEL_platform::TComponent* AOwner) : TComponent(AOwner) {
  data_.assign(1, 0);
  cols_ = rows_ = 1;
}

void TByteMatrix::Changed() {
  if (OnChange) OnChange(this);
}

// Example: in a 3-column matrix, (2, 2) maps to 1 * 3 + 1 = 4.
int64_t TByteMatrix::IndexOf(int32_t Col, int32_t Row) const {
  if (Col < 1 || Col > cols_ || Row < 1 || Row > rows_) return -1;
  return int64_t(Row - 1) * cols_ + (Col - 1);
}

bool TByteMatrix::Resize(int32_t Cols, int32_t Rows) {
  if (Cols <= 0 || Rows <= 0 || (Cols == cols_ && Rows == rows_)) return false;
  std::vector<uint8_t> fresh;
  // The new vector is allocated before data_ is touched, so a failed allocation leaves the old
  // contents and size as they were.
  AllocateOrRaise(this, QEL_qelbase::kNotEnoughMemory, [&] { fresh.assign(size_t(Cols) * size_t(Rows), 0); });
  // Only the overlap of old and new rows and columns is copied. The copy goes row by row because
  // the row stride changes with the column count.
  size_t keep_cols = size_t(std::min(Cols, cols_));
  for (int32_t r = 0; r < std::min(Rows, rows_); ++r)
    std::memcpy(fresh.data() + size_t(r) * size_t(Cols), data_.data() + size_t(r) * size_t(cols_), keep_cols);
  data_.swap(fresh);
  cols_ = Cols;
  rows_ = Rows;
  Changed();
  return true;
}

// Values of 0 or below become 1. When the result equals the current size, Resize returns false and
// fires nothing.
void TByteMatrix::SetNrOfColumns(int32_t n) { Resize(std::max(n, 1), rows_); }
void TByteMatrix::SetNrOfRows(int32_t n) { Resize(cols_, std::max(n, 1)); }

uint8_t TByteMatrix::GetByte(int32_t Col, int32_t Row) const {
  int64_t i = IndexOf(Col, Row);
  return i < 0 ? 0 : data_[size_t(i)];
}

void TByteMatrix::SetByte(int32_t Col, int32_t Row, uint8_t b) {
  int64_t i = IndexOf(Col, Row);
  if (i < 0) return;
  data_[size_t(i)] = b;
  Changed();
}

bool TByteMatrix::GetBit(int32_t Col, int32_t Row, int32_t Bit) const {
  int64_t i = IndexOf(Col, Row);
  if (i < 0 || Bit < 0 || Bit > 7) return false;
  return (data_[size_t(i)] >> Bit) & 1;
}

void TByteMatrix::SetBit(int32_t Col, int32_t Row, int32_t Bit, bool Value) {
  int64_t i = IndexOf(Col, Row);
  if (i < 0 || Bit < 0 || Bit > 7) return;
  uint8_t mask = uint8_t(1u << Bit);
  data_[size_t(i)] = Value ? uint8_t(data_[size_t(i)] | mask) : uint8_t(data_[size_t(i)] & ~mask);
  Changed();
}

void TByteMatrix::ToggleBit(int32_t Col, int32_t Row, int32_t Bit) {
  int64_t i = IndexOf(Col, Row);
  if (i < 0 || Bit < 0 || Bit > 7) return;
  data_[size_t(i)] ^= uint8_t(1u << Bit);
  Changed();
}

void TByteMatrix::Fill(uint8_t b) {
  std::fill(data_.begin(), data_.end(), b);
  Changed();
}

void TByteMatrix::CombineWith(const TByteMatrix* Other, TLogicOp Op) {
  if (Other == nullptr || Other->cols_ != cols_ || Other->rows_ != rows_) return;
  CombineBytes(data_.data(), Other->data_.data(), data_.size(), Op);
}

}  // namespace QEL_dstruct
