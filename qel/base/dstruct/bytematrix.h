// TByteMatrix: a matrix of bytes addressed (Col, Row), both 1-based, with
// bit access inside each byte (bit 0 least significant). Reads outside the
// matrix give 0 / false and writes there are ignored. Changes of the contents
// fire OnChange, except CombineWith.
#pragma once

#include <cstdint>
#include <vector>

#include <qel/base/dstruct/logicop.h>
#include <qel/base/qelbase/qelbase.h>
#include <qel/platform/classes/classes.h>

namespace QEL_dstruct {

class TByteMatrix : public QEL_platform::TComponent {
 public:
  // A 1 x 1 matrix holding 0. Raises EQELDStructError ("not enough memory on
  // heap") when the storage cannot be had, here and in Resize.
  explicit TByteMatrix(QEL_platform::TComponent* AOwner = nullptr);

  int32_t NrOfColumns() const { return cols_; }
  int32_t NrOfRows() const { return rows_; }
  // Resize with the new value; values below 1 are taken as 1.
  void SetNrOfColumns(int32_t n);
  void SetNrOfRows(int32_t n);
  // False when the size is unchanged or a dimension is <= 0; otherwise keeps
  // the overlapping bytes (new ones 0), fires OnChange and returns true.
  bool Resize(int32_t Cols, int32_t Rows);

  uint8_t GetByte(int32_t Col, int32_t Row) const;
  void SetByte(int32_t Col, int32_t Row, uint8_t b);
  bool GetBit(int32_t Col, int32_t Row, int32_t Bit) const;
  void SetBit(int32_t Col, int32_t Row, int32_t Bit, bool Value);
  void ToggleBit(int32_t Col, int32_t Row, int32_t Bit);
  void Fill(uint8_t b);
  // Byte by byte; nothing unless both sizes are equal. Fires no event.
  void CombineWith(const TByteMatrix* Other, TLogicOp Op);

  // Row-major raw storage: byte (Col, Row) is Data()[(Row - 1) * NrOfColumns + Col - 1].
  const uint8_t* Data() const { return data_.data(); }

  QEL_platform::TNotifyEvent OnChange;

 protected:
  virtual void Changed();

 private:
  // Index of (Col, Row) in data_, or -1 outside.
  int64_t IndexOf(int32_t Col, int32_t Row) const;

  int32_t cols_ = 0;
  int32_t rows_ = 0;
  std::vector<uint8_t> data_;
};

}  // namespace QEL_dstruct
