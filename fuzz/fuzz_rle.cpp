// Run-length decoder on arbitrary code: it must never crash or overrun, and
// whatever it decodes must survive an encode and decode unchanged. The first
// byte chooses BufLeng, so small buffers with long runs get exercised.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include <qel/base/dstruct/rle.h>

namespace {

using Bytes = std::vector<uint8_t>;

void Drain(QEL_dstruct::TRLEncoder& rle, Bytes& out, Bytes& dest) {
  while (rle.ReadyBytes() >= rle.BufLeng()) {
    rle.GetResult(dest.data());
    out.insert(out.end(), dest.begin(), dest.end());
  }
}

void Finish(QEL_dstruct::TRLEncoder& rle, Bytes& out, Bytes& dest) {
  for (int32_t n; (n = rle.Finish(dest.data())) > 0;) out.insert(out.end(), dest.begin(), dest.begin() + n);
}

Bytes Decode(const uint8_t* code, size_t size, int32_t buf_leng) {
  QEL_dstruct::TRLEncoder rle;
  rle.SetBufLeng(buf_leng);
  Bytes out, dest(static_cast<size_t>(buf_leng), 0);
  for (size_t i = 0; i < size; ++i)
    if (rle.Decode(code[i])) Drain(rle, out, dest);
  Finish(rle, out, dest);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int32_t buf_leng = 1 + data[0] % 100;
  Bytes plain = Decode(data + 1, size - 1, buf_leng);

  QEL_dstruct::TRLEncoder enc;
  enc.SetBufLeng(buf_leng);
  Bytes code, dest(static_cast<size_t>(buf_leng), 0);
  // Feed in uneven chunks, larger than BufLeng, to stress the buffer.
  for (size_t i = 0; i < plain.size();) {
    size_t n = std::min(plain.size() - i, size_t(1 + (i * 7 + size) % (3 * size_t(buf_leng) + 1)));
    enc.Encode(plain.data() + i, int32_t(n));
    Drain(enc, code, dest);
    i += n;
  }
  Finish(enc, code, dest);
  if (Decode(code.data(), code.size(), 1 + buf_leng / 2) != plain) std::abort();

  // The raw input as data must round-trip too.
  Bytes raw(data + 1, data + size);
  QEL_dstruct::TRLEncoder enc2;
  enc2.SetBufLeng(buf_leng);
  Bytes code2;
  enc2.Encode(raw.data(), int32_t(raw.size()));
  Drain(enc2, code2, dest);
  Finish(enc2, code2, dest);
  if (Decode(code2.data(), code2.size(), buf_leng) != raw) std::abort();
  return 0;
}
