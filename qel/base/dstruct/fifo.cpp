/*
 * Implements TFifo's ring buffer with separate read and write indices into a vector of size_
 * slots. Every operation moves an index with Advance, which wraps at size_. A resize copies the
 * stored bytes into a fresh buffer starting at slot 0.
 */
#include <qel/base/dstruct/fifo.h>

#include <qel/base/dstruct/allocate.h>

namespace QEL_dstruct {

namespace {

std::vector<uint8_t> MakeBuffer(const QEL_platform::TComponent* owner, int32_t n) {
  std::vector<uint8_t> buffer;
  AllocateOrRaise(owner, "FIFO structure too large", [&] { buffer.assign(size_t(n), 0); });
  return buffer;
}

}  // namespace

TFifo::TFifo(QEL_platform::TComponent* AOwner) : TComponent(AOwner) {
  buffer_ = MakeBuffer(this, 256);
  size_ = 256;
}

void TFifo::SetSize(int32_t n) {
  if (n < 1 || n == size_) return;
  std::vector<uint8_t> fresh = MakeBuffer(this, n);
  int32_t count = CountBytes();
  // At most n - 1 bytes fit, so the newest are kept. With 5 stored and n = 4, keep = 3 and indices
  // 2, 3 and 4 are copied. The copy reads the old buffer through SenseByte, so it must happen
  // before the swap.
  int32_t keep = count < n - 1 ? count : n - 1;
  for (int32_t i = 0; i < keep; ++i)
    if (!SenseByte(count - keep + i, fresh[size_t(i)])) break;
  buffer_.swap(fresh);
  size_ = n;
  read_ = 0;
  write_ = keep;
}

// The write position may lie below the read position once it has wrapped;
// the count is taken modulo Size, never negative.
int32_t TFifo::CountBytes() const {
  // With size 5, read 3 and write 1, d = -2 and the count is 3.
  int32_t d = write_ - read_;
  return d < 0 ? d + size_ : d;
}

bool TFifo::PutByte(uint8_t b) {
  int32_t next = Advance(write_);
  if (next == read_) return false;
  buffer_[size_t(write_)] = b;
  write_ = next;
  return true;
}

bool TFifo::ForceByte(uint8_t b) {
  bool dropped = false;
  if (Advance(write_) == read_) {
    read_ = Advance(read_);
    dropped = true;
  }
  (void)PutByte(b);  // room was made above
  return dropped;
}

bool TFifo::GetByte(uint8_t& b) {
  if (read_ == write_) return false;
  b = buffer_[size_t(read_)];
  read_ = Advance(read_);
  return true;
}

bool TFifo::LoadBack(uint8_t b) {
  // Stepping back from slot 0 wraps to the last slot.
  int32_t prev = read_ == 0 ? size_ - 1 : read_ - 1;
  if (prev == write_) return false;  // full: stepping back would meet the newest byte
  read_ = prev;
  buffer_[size_t(read_)] = b;
  return true;
}

bool TFifo::SenseByte(int32_t Index, uint8_t& b) const {
  if (Index < 0 || Index >= CountBytes()) return false;
  // Index < CountBytes < size_, so one subtraction is enough to wrap the position.
  int64_t pos = int64_t(read_) + Index;
  if (pos >= size_) pos -= size_;
  b = buffer_[size_t(pos)];
  return true;
}

void TFifo::Clear() { read_ = write_ = 0; }

}  // namespace QEL_dstruct
