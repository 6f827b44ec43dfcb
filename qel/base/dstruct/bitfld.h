// TBitFld: a field of Size + 1 bits with indices 0..Size, used to mark
// subsets of items (samples, landmarks, matrix rows).
//
// Bit i is bit (i mod 8) of byte i div 8, least significant first. The bits
// beyond Size in the last byte are kept zero by every operation, so counts,
// searches and a later growth never see stale bits. Counting and searching
// work on 64-bit words with the processor's population count; combination
// works on whole bytes. Out-of-range indices read false and are not written.
#pragma once

#include <cstdint>
#include <vector>

#include <qel/base/dstruct/logicop.h>
#include <qel/base/qelbase/qelbase.h>
#include <qel/platform/classes/classes.h>

namespace QEL_dstruct {

class TBitFld : public QEL_platform::TComponent {
 public:
  // Raises EQELDStructError ("not enough memory on heap") when the storage
  // cannot be had.
  explicit TBitFld(QEL_platform::TComponent* AOwner = nullptr);

  // The highest index; the field holds Size + 1 bits. Default 1000.
  int32_t Size() const { return size_; }
  // For n > 0 different from Size: bits that survive keep their value, new
  // ones are 0. Values below 1 are ignored.
  void SetSize(int32_t n);

  bool GetBit(int32_t i) const;
  void SetBit(int32_t i, bool Value);
  void ToggleBit(int32_t i);
  void Clear();
  // Takes Source's Size and bits; a null Source does nothing.
  void Clone(const TBitFld* Source);

  int32_t CountTrueBits() const;
  // The lowest index of a set bit, or -1.
  int32_t FirstTrueBit() const;
  // Inverts all bits 0..Size.
  void Invert();
  // Combines bit by bit with Other; nothing when the sizes differ or Other is null.
  void CombineWith(const TBitFld* Other, TLogicOp Op);
  // List := the ascending indices whose bit equals Value.
  void MakeListOfBits(QEL_qelbase::TIntArray& List, bool Value) const;

  // Random fills that leave exactly n of the Size + 1 bits set, chosen
  // uniformly with the platform's random generator. The percent form takes
  // n = round(clamp(Percent, 0, 100) / 100 * (Size + 1)), so 100 sets every
  // bit and 0 clears every bit; the count form clamps Count to 0..Size + 1.
  void RandomFill(double Percent);
  void RandomFill(int32_t Count);

  // The raw bytes (Size div 8 + 1 of them), for fast loops over the marks.
  const uint8_t* Data() const { return bits_.data(); }

 private:
  int64_t BitCount() const { return int64_t(size_) + 1; }
  void Allocate(int32_t n);
  void ClearJunk();
  void FillWith(int64_t n);

  int32_t size_ = 0;
  std::vector<uint8_t> bits_;
};

}  // namespace QEL_dstruct
