// TRLEncoder: run-length coding of byte streams, both directions, with the
// output collected in an internal buffer and handed out BufLeng bytes at a
// time.
//
// Code: the triple (165, n, v) stands for n copies of byte v (n = 0..255,
// n = 0 for nothing); every other byte stands for itself, so 165 never
// appears as a literal. Runs of three or more and every run of 165 become
// triples (longer runs are split at 255); runs of one or two other bytes stay
// literal. The worst case is a lone 165 between other bytes: three output
// bytes for one input byte.
//
// Use: feed bytes with Encode (or Decode) and call GetResult whenever it
// reports true; at the end call Finish until it returns less than BufLeng.
// The buffer grows when a caller feeds more than it drains, so no call ever
// writes past it and no byte is lost; its resting size is 4 x BufLeng.
#pragma once

#include <cstdint>
#include <vector>

#include <qel/base/qelbase/qelbase.h>
#include <qel/platform/classes/classes.h>

namespace QEL_dstruct {

enum TDecodeSt { rlData, rlLeadin, rlCnt };

class TRLEncoder : public QEL_platform::TComponent {
 public:
  static constexpr uint8_t LeadIn = 165;

  // Raises EQELDStructError ("not enough memory on heap") when the buffer
  // cannot be had, here and in SetBufLeng.
  explicit TRLEncoder(QEL_platform::TComponent* AOwner = nullptr);

  // The chunk size of the output; default 256.
  int32_t BufLeng() const { return buf_leng_; }
  // Values below 1 are taken as 1. The buffered bytes and the pending run
  // and decoder state are kept.
  void SetBufLeng(int32_t n);

  // Encodes the first Count bytes of Data (Count <= 0: none). True when at
  // least BufLeng bytes are ready.
  bool Encode(const uint8_t* Data, int32_t Count);
  // When at least BufLeng bytes are ready: moves the first BufLeng of them to
  // Dest (which must have room for BufLeng bytes); otherwise does nothing.
  void GetResult(uint8_t* Dest);
  // Ends the data: after encoding, the triple of the pending run is appended
  // (even a run of 0, 1 or 2). Then min(BufLeng, ready bytes) are moved to
  // Dest and their number returned. Calling Finish again hands out the next
  // chunk (appending nothing more), so repeat it while it returns BufLeng.
  int32_t Finish(uint8_t* Dest);

  // Decodes one byte of code. True when at least BufLeng bytes are ready.
  bool Decode(uint8_t b);
  // rlData between complete codes; rlLeadin or rlCnt when the code fed so far
  // ends inside a triple (a truncated code, when it is the end of the input).
  TDecodeSt DecodeState() const { return decode_state_; }

  // The number of bytes ready to be handed out.
  int32_t ReadyBytes() const { return int32_t(buf_.size() - head_); }

  // Empties the buffer and clears the pending run and the decoder state.
  void Reset();

 private:
  void Flush();
  void Emit(uint8_t b) { buf_.push_back(b); }
  void EmitTriple(uint8_t n, uint8_t v);
  void Take(uint8_t* Dest, size_t n);

  int32_t buf_leng_ = 256;
  std::vector<uint8_t> buf_;  // bytes head_.. are ready
  size_t head_ = 0;
  int32_t run_count_ = 0;
  uint8_t run_value_ = 0;
  bool encoding_ = false;  // an Encode since the last Finish or Reset
  TDecodeSt decode_state_ = rlData;
  uint8_t decode_count_ = 0;
};

}  // namespace QEL_dstruct
