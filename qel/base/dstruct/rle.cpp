/*
 * Implements TRLEncoder. The encoder and decoder write into one shared vector whose bytes from
 * head_ on are ready. GetResult and Finish hand out chunks through Take, which advances head_ and
 * compacts the vector. The encoder holds the current run in run_count_ and run_value_ and writes
 * it only when a different byte arrives, when the run reaches 255, or at Finish.
 */
#include <qel/base/dstruct/rle.h>

#include <algorithm>
#include <cstring>

#include <qel/base/dstruct/allocate.h>

namespace QEL_dstruct {

TRLEncoder::TRLEncoder(QEL_platform::TComponent* AOwner) : TComponent(AOwner) {
  AllocateOrRaise(this, QEL_qelbase::kNotEnoughMemory, [&] { buf_.reserve(size_t(4) * size_t(buf_leng_)); });
}

void TRLEncoder::SetBufLeng(int32_t n) {
  n = std::max(n, 1);
  if (n == buf_leng_) return;
  AllocateOrRaise(this, QEL_qelbase::kNotEnoughMemory, [&] { buf_.reserve(size_t(4) * size_t(n)); });
  buf_leng_ = n;
}

void TRLEncoder::EmitTriple(uint8_t n, uint8_t v) {
  Emit(LeadIn);
  Emit(n);
  Emit(v);
}

void TRLEncoder::Flush() {
  // A LeadIn byte can never be a literal, so even one or two of them become a triple.
  if (run_count_ <= 2 && run_value_ != LeadIn) {
    for (int32_t i = 0; i < run_count_; ++i) Emit(run_value_);
  } else {
    EmitTriple(uint8_t(run_count_), run_value_);
  }
}

bool TRLEncoder::Encode(const uint8_t* Data, int32_t Count) {
  encoding_ = true;
  for (int32_t i = 0; i < Count; ++i) {
    uint8_t a = Data[i];
    if (run_count_ == 0) {
      run_count_ = 1;
      run_value_ = a;
    } else if (a == run_value_) {
      // At 255 the run is written at once and the count drops to 0, so the next byte starts a new
      // run. For example, 300 sevens give (255, 7) here and leave a run of 45.
      if (++run_count_ == 255) {
        EmitTriple(255, a);
        run_count_ = 0;
      }
    } else {
      Flush();
      run_count_ = 1;
      run_value_ = a;
    }
  }
  return ReadyBytes() >= buf_leng_;
}

void TRLEncoder::Take(uint8_t* Dest, size_t n) {
  if (n > 0) std::memcpy(Dest, buf_.data() + head_, n);
  head_ += n;
  // Compact once the handed-out front outweighs what is still ready, so the
  // buffer returns to its resting size and each byte moves O(1) times.
  if (head_ == buf_.size()) {
    buf_.clear();
    head_ = 0;
  } else if (head_ >= buf_.size() - head_) {
    buf_.erase(buf_.begin(), buf_.begin() + std::ptrdiff_t(head_));
    head_ = 0;
  }
}

void TRLEncoder::GetResult(uint8_t* Dest) {
  if (ReadyBytes() >= buf_leng_) Take(Dest, size_t(buf_leng_));
}

int32_t TRLEncoder::Finish(uint8_t* Dest) {
  if (encoding_) {
    EmitTriple(uint8_t(run_count_), run_value_);
    run_count_ = 0;
    encoding_ = false;
  }
  int32_t n = std::min(ReadyBytes(), buf_leng_);
  Take(Dest, size_t(n));
  return n;
}

bool TRLEncoder::Decode(uint8_t b) {
  switch (decode_state_) {
    case rlData:
      if (b == LeadIn)
        decode_state_ = rlLeadin;
      else
        Emit(b);
      break;
    case rlLeadin:
      decode_count_ = b;
      decode_state_ = rlCnt;
      break;
    case rlCnt:
      buf_.insert(buf_.end(), decode_count_, b);
      decode_count_ = 0;
      decode_state_ = rlData;
      break;
  }
  return ReadyBytes() >= buf_leng_;
}

void TRLEncoder::Reset() {
  buf_.clear();
  head_ = 0;
  run_count_ = 0;
  run_value_ = 0;
  encoding_ = false;
  decode_state_ = rlData;
  decode_count_ = 0;
}

}  // namespace QEL_dstruct
