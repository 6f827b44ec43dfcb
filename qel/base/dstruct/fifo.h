// TFifo: a byte ring buffer of Size slots holding at most Size - 1 bytes (one
// slot stays free so that full and empty differ). Bytes leave in the order
// they came; LoadBack returns a byte to the front.
#pragma once

#include <cstdint>
#include <vector>

#include <qel/base/qelbase/qelbase.h>
#include <qel/platform/classes/classes.h>

namespace QEL_dstruct {

class TFifo : public QEL_platform::TComponent {
 public:
  // Raises EQELDStructError ("FIFO structure too large") when the buffer
  // cannot be had.
  explicit TFifo(QEL_platform::TComponent* AOwner = nullptr);

  // Default 256.
  int32_t Size() const { return size_; }
  // For n > 0 different from Size: the buffer takes n slots and keeps the
  // stored bytes in order; when they no longer fit, the oldest are dropped
  // (as ForceByte would). Values below 1 are ignored.
  void SetSize(int32_t n);

  // False when full; otherwise appends b.
  [[nodiscard]] bool PutByte(uint8_t b);
  // Appends b; when full the oldest byte is dropped first. True exactly when
  // a byte was dropped.
  bool ForceByte(uint8_t b);
  // False when empty; otherwise takes the oldest byte.
  [[nodiscard]] bool GetByte(uint8_t& b);
  // Puts b in front so that it is read next. False, changing nothing, when
  // the FIFO is full.
  [[nodiscard]] bool LoadBack(uint8_t b);
  // The byte Index places after the next one to be read (0 = the next),
  // without removing it; false when Index < 0 or Index >= CountBytes.
  [[nodiscard]] bool SenseByte(int32_t Index, uint8_t& b) const;
  int32_t CountBytes() const;
  void Clear();

 private:
  int32_t Advance(int32_t pos) const { return pos + 1 == size_ ? 0 : pos + 1; }

  int32_t size_ = 0;
  int32_t read_ = 0;
  int32_t write_ = 0;
  std::vector<uint8_t> buffer_;
};

}  // namespace QEL_dstruct
