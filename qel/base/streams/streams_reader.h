// Byte sources for the readers of this module.
//
// TByteSource hands out one byte at a time (-1 at the end). The readers of
// files and streams read text: a NUL byte ends the text as the end of the
// input does and is never consumed, so binary input (/dev/zero, an image
// given for a document) stops every reader at once and every later read at
// the same place. A UTF-8 byte order mark at the start of a stream is skipped.
// TStreamBytes reads
// a stream in blocks and, on Release (or destruction), moves the stream back
// to just after the last byte handed out, so the caller sees a stream read
// byte by byte at block-read speed. TStringBytes reads a string from a 1-based
// position.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include <qel/platform/streams/streams.h>

namespace QEL_streams {

class TByteSource {
 public:
  virtual ~TByteSource() = default;
  virtual int Next() = 0;  // the next byte, or -1 at the end of the input
  // Gives back the byte the last Next returned (never after -1).
  virtual void Unget() = 0;
};

class TStreamBytes : public TByteSource {
 public:
  // Binary: hand out NUL bytes too (for searches of any byte value).
  explicit TStreamBytes(QEL_platform::TStream& Stream, bool Binary = false) : stream_(Stream), binary_(Binary) {}
  ~TStreamBytes() override;
  TStreamBytes(const TStreamBytes&) = delete;
  TStreamBytes& operator=(const TStreamBytes&) = delete;

  int Next() override {
    if (next_ == filled_ && !Fill()) return -1;
    if (buffer_[next_] == 0 && !binary_) return -1;
    return buffer_[next_++];
  }
  void Unget() override { --next_; }
  // Moves the stream back to just after the last byte handed out.
  void Release();

 private:
  bool Fill();
  QEL_platform::TStream& stream_;
  bool binary_;
  bool filled_once_ = false;  // a byte order mark is looked for at the start only
  uint8_t buffer_[256];
  int64_t next_ = 0, filled_ = 0;
};

class TStringBytes : public TByteSource {
 public:
  // Pos is 1-based; reading starts there (Pos < 1 counts as 1).
  TStringBytes(const std::string& S, int Pos) : s_(S), next_(Pos < 1 ? 0 : std::min(static_cast<size_t>(Pos) - 1, S.size())) {}
  int Next() override { return next_ < s_.size() ? static_cast<unsigned char>(s_[next_++]) : -1; }
  void Unget() override { --next_; }
  // The 1-based position of the next byte (length + 1 at the end).
  int Pos() const { return static_cast<int>(next_) + 1; }

 private:
  const std::string& s_;
  size_t next_;
};

}  // namespace QEL_streams
