#include <qel/base/dstruct/ascii85.h>

#include <string>
#include <vector>

namespace QEL_dstruct {

namespace {

constexpr size_t kChunk = 1 << 12;

// Reads a stream in chunks and hands out single bytes.
class ByteReader {
 public:
  explicit ByteReader(QEL_platform::TStream& s) : s_(s), buf_(kChunk) {}
  // Next byte, or -1 at the end.
  int Next() {
    if (pos_ == len_) {
      int64_t n = s_.Read(buf_.data(), int64_t(buf_.size()));
      if (n <= 0) return -1;
      len_ = size_t(n);
      pos_ = 0;
    }
    return buf_[pos_++];
  }
  // Gives back to the stream what was read ahead and not used.
  void Unread() {
    if (pos_ < len_) s_.Seek(-int64_t(len_ - pos_), QEL_platform::soCurrent);
    pos_ = len_ = 0;
  }

 private:
  QEL_platform::TStream& s_;
  std::vector<uint8_t> buf_;
  size_t pos_ = 0, len_ = 0;
};

// Collects output and writes it in chunks; the owner calls Flush at the end.
class ByteWriter {
 public:
  explicit ByteWriter(QEL_platform::TStream& s) : s_(s) { buf_.reserve(kChunk + 8); }
  void Put(const char* p, size_t n) {
    buf_.append(p, n);
    if (buf_.size() >= kChunk) Flush();
  }
  void Flush() {
    if (!buf_.empty()) s_.WriteBuffer(buf_.data(), int64_t(buf_.size()));
    buf_.clear();
  }

 private:
  QEL_platform::TStream& s_;
  std::string buf_;
};

}  // namespace

void EncodeASCII85(QEL_platform::TStream& Source, QEL_platform::TStream& Dest) {
  ByteReader in(Source);
  ByteWriter out(Dest);
  for (;;) {
    uint32_t value = 0;
    int k = 0;
    for (int c; k < 4 && (c = in.Next()) >= 0; ++k) value = value << 8 | uint32_t(c);
    if (k == 0) break;
    if (k == 4 && value == 0) {
      out.Put("z", 1);
      continue;
    }
    char digits[5];
    for (int i = k; i >= 0; --i) {
      digits[i] = char(value % 85 + 33);
      value /= 85;
    }
    out.Put(digits, size_t(k) + 1);
    if (k < 4) break;
  }
  out.Put("~>", 2);
  out.Flush();
}

int32_t DecodeASCII85(QEL_platform::TStream& Source, QEL_platform::TStream& Dest) {
  ByteReader in(Source);
  ByteWriter out(Dest);
  int32_t result = a85Ok;
  auto next = [&in] {
    int c;
    do c = in.Next();
    while (c == '\r' || c == '\n');
    return c;
  };
  bool ended = false;  // "~" met
  while (!ended) {
    int c = next();
    if (c < 0) break;
    if (c == 'z') {
      out.Put("\0\0\0\0", 4);
      continue;
    }
    // Wide arithmetic so that faulty digits (negative or above 84) neither
    // overflow nor hide a group that is too large.
    int64_t value = 0;
    int m = 0;
    for (;;) {
      if (c == '~') {
        ended = true;
        break;
      }
      if (c < '!' || c > 'u') result = c == 'z' ? a85ZInGroup : a85BadChar;
      value = value * 85 + (c - 33);
      if (++m == 5) break;
      c = next();
      if (c < 0) break;
    }
    if (m < 2) continue;
    const int bytes = m - 1;
    if (value < 0 || value >= int64_t(1) << (8 * bytes)) result = a85GroupTooLarge;
    char group[4];
    for (int i = 0; i < bytes; ++i) group[i] = char(uint8_t(uint64_t(value) >> (8 * (bytes - 1 - i))));
    out.Put(group, size_t(bytes));
  }
  in.Unread();
  out.Flush();
  return result;
}

}  // namespace QEL_dstruct
