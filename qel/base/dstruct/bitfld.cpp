#include <qel/base/dstruct/bitfld.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include <qel/base/dstruct/allocate.h>
#include <qel/platform/system/system.h>

namespace QEL_dstruct {

namespace {

size_t BytesFor(int32_t size) { return size_t(size) / 8 + 1; }

uint64_t LoadWord(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;  // the bit order inside the word does not matter for counting
}

}  // namespace

TBitFld::TBitFld(QEL_platform::TComponent* AOwner) : TComponent(AOwner) { Allocate(1000); }

void TBitFld::Allocate(int32_t n) {
  AllocateOrRaise(this, QEL_qelbase::kNotEnoughMemory, [&] { bits_.resize(BytesFor(n), 0); });
  size_ = n;
  ClearJunk();
}

void TBitFld::SetSize(int32_t n) {
  if (n <= 0 || n == size_) return;
  Allocate(n);
}

// Bits Size + 1 .. 8 * bytes - 1 stay zero, whatever an operation did to them.
void TBitFld::ClearJunk() {
  int used = int((int64_t(size_) + 1) % 8);
  if (used != 0) bits_.back() &= uint8_t((1u << used) - 1);
}

bool TBitFld::GetBit(int32_t i) const {
  if (i < 0 || i > size_) return false;
  return (bits_[size_t(i) >> 3] >> (i & 7)) & 1;
}

void TBitFld::SetBit(int32_t i, bool Value) {
  if (i < 0 || i > size_) return;
  uint8_t mask = uint8_t(1u << (i & 7));
  if (Value)
    bits_[size_t(i) >> 3] |= mask;
  else
    bits_[size_t(i) >> 3] &= uint8_t(~mask);
}

void TBitFld::ToggleBit(int32_t i) {
  if (i < 0 || i > size_) return;
  bits_[size_t(i) >> 3] ^= uint8_t(1u << (i & 7));
}

void TBitFld::Clear() { std::fill(bits_.begin(), bits_.end(), 0); }

void TBitFld::Clone(const TBitFld* Source) {
  if (Source == nullptr || Source == this) return;
  SetSize(Source->size_);
  bits_ = Source->bits_;
}

int32_t TBitFld::CountTrueBits() const {
  const uint8_t* p = bits_.data();
  size_t n = bits_.size(), i = 0;
  int64_t count = 0;
  for (; i + 8 <= n; i += 8) count += std::popcount(LoadWord(p + i));
  for (; i < n; ++i) count += std::popcount(p[i]);
  return int32_t(count);
}

int32_t TBitFld::FirstTrueBit() const {
  const uint8_t* p = bits_.data();
  size_t n = bits_.size(), i = 0;
  for (; i + 8 <= n; i += 8)
    if (LoadWord(p + i) != 0) break;
  for (; i < n; ++i)
    if (p[i] != 0) return int32_t(i * 8 + size_t(std::countr_zero(p[i])));
  return -1;
}

void TBitFld::Invert() {
  for (auto& b : bits_) b = uint8_t(~b);
  ClearJunk();
}

void TBitFld::CombineWith(const TBitFld* Other, TLogicOp Op) {
  if (Other == nullptr || Other->size_ != size_) return;
  CombineBytes(bits_.data(), Other->bits_.data(), bits_.size(), Op);
  ClearJunk();
}

void TBitFld::MakeListOfBits(QEL_qelbase::TIntArray& List, bool Value) const {
  List.clear();
  int32_t count = CountTrueBits();
  List.reserve(size_t(Value ? count : BitCount() - count));
  uint8_t flip = Value ? 0 : 0xFF;
  for (size_t byte = 0; byte < bits_.size(); ++byte) {
    unsigned b = uint8_t(bits_[byte] ^ flip);
    while (b != 0) {
      int64_t index = int64_t(byte) * 8 + std::countr_zero(b);
      if (index > size_) break;
      List.push_back(int32_t(index));
      b &= b - 1;
    }
  }
}

// Starting from the nearer of all-clear and all-set, flips randomly chosen
// bits until n are set; fewer than half of the bits are ever drawn, so the
// redraws on hits are few.
void TBitFld::FillWith(int64_t n) {
  const int64_t total = BitCount();
  const bool start_set = n > total / 2;
  std::fill(bits_.begin(), bits_.end(), start_set ? 0xFF : 0);
  ClearJunk();
  int64_t flips = start_set ? total - n : n;
  while (flips > 0) {
    // Random(n) is 32-bit; a field of 2^31 bits needs the long double draw.
    int32_t i = total <= INT32_MAX ? QEL_platform::Random(int32_t(total))
                                   : int32_t(std::min<int64_t>(int64_t(QEL_platform::Random() * double(total)), size_));
    if (GetBit(i) == start_set) {
      ToggleBit(i);
      --flips;
    }
  }
}

void TBitFld::RandomFill(double Percent) {
  if (!(Percent >= 0)) Percent = 0;  // NaN counts as 0
  if (Percent > 100) Percent = 100;
  // Dividing last keeps exact halves exact (25 % of 10 bits is 2.5, rounded to 2).
  FillWith(QEL_platform::Round((long double)Percent * (long double)BitCount() / 100));
}

void TBitFld::RandomFill(int32_t Count) { FillWith(std::clamp<int64_t>(Count, 0, BitCount())); }

}  // namespace QEL_dstruct
