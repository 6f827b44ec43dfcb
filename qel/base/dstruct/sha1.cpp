/*
 * Computes SHA-1 digests. TSHA1Context collects input into 64-byte blocks and hands whole blocks
 * to a compression function that is chosen once: the SHA-instruction kernel when the CPU reports
 * support, otherwise the portable 80-round kernel below. Final feeds the padding back through
 * Update, then writes the five state words big-endian. SHA1FromBuffer and SHA1FromString run one
 * context from start to finish, and SHA1DigestToHex renders the 20 bytes as 40 upper-case hex
 * digits.
 */
#include <algorithm>
#include <bit>
#include <cstring>

#include <qel/base/dstruct/checksum_kernels_internal.h>
#include <qel/base/dstruct/checksums.h>

namespace QEL_dstruct {

namespace {

using Compressor = void (*)(uint32_t*, const uint8_t*, size_t);

Compressor ChooseCompressor() {
  return kernels::CpuHasShaNi() ? kernels::SHA1ShaNi : kernels::SHA1Portable;
}

uint32_t LoadBigEndian(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

namespace kernels {

// The 80 rounds with the message schedule kept in a 16-word ring.
void SHA1Portable(uint32_t State[5], const uint8_t* Data, size_t Blocks) {
  for (; Blocks > 0; --Blocks, Data += 64) {
    uint32_t w[16];
    for (int i = 0; i < 16; ++i) w[i] = LoadBigEndian(Data + 4 * i);
    uint32_t a = State[0], b = State[1], c = State[2], d = State[3], e = State[4];
    auto round = [&](int i, uint32_t f, uint32_t k) {
      uint32_t wi;
      if (i < 16) {
        wi = w[i];
      } else {
        // w[i & 15] still holds w[i-16], and the other three indexes are w[i-3], w[i-8] and
        // w[i-14] taken mod 16. Writing the result back into that slot keeps each word until it is
        // used again 16 rounds later.
        wi = std::rotl(w[(i + 13) & 15] ^ w[(i + 8) & 15] ^ w[(i + 2) & 15] ^ w[i & 15], 1);
        w[i & 15] = wi;
      }
      uint32_t t = std::rotl(a, 5) + f + e + k + wi;
      e = d;
      d = c;
      c = std::rotl(b, 30);
      b = a;
      a = t;
    };
    for (int i = 0; i < 20; ++i) round(i, (b & c) | (~b & d), 0x5A827999);
    for (int i = 20; i < 40; ++i) round(i, b ^ c ^ d, 0x6ED9EBA1);
    for (int i = 40; i < 60; ++i) round(i, (b & c) | (b & d) | (c & d), 0x8F1BBCDC);
    for (int i = 60; i < 80; ++i) round(i, b ^ c ^ d, 0xCA62C1D6);
    State[0] += a;
    State[1] += b;
    State[2] += c;
    State[3] += d;
    State[4] += e;
  }
}

}  // namespace kernels

TSHA1Context::TSHA1Context()
    : state_{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0}, block_{} {}

void TSHA1Context::Update(const void* Data, size_t Len) {
  // The static is initialised on the first call only, so the CPU check runs once and every later
  // Update reuses the same kernel.
  static const Compressor compress = ChooseCompressor();
  const uint8_t* p = static_cast<const uint8_t*>(Data);
  length_ += Len;
  // Bytes held over from an earlier call are completed to a full block first. If the input still
  // falls short of 64 bytes, it stays buffered and nothing is compressed.
  if (fill_ > 0) {
    size_t take = std::min(Len, 64 - fill_);
    std::memcpy(block_ + fill_, p, take);
    fill_ += take;
    p += take;
    Len -= take;
    if (fill_ < 64) return;
    compress(state_, block_, 1);
    fill_ = 0;
  }
  // Whole blocks are compressed straight from the caller's buffer without copying. Len & 63 is the
  // tail that is shorter than a block.
  if (Len >= 64) {
    compress(state_, p, Len / 64);
    p += Len & ~size_t(63);
    Len &= 63;
  }
  if (Len > 0) std::memcpy(block_, p, Len);
  fill_ = Len;
}

TSHA1Digest TSHA1Context::Final() {
  // Padding: 0x80, zeros up to 56 mod 64, then the bit length big-endian.
  uint64_t bits = length_ * 8;
  uint8_t pad[72] = {0x80};
  // Padding ends exactly on a block boundary. With fill_ 10, pad_len is 46, and 10 + 46 + 8 = 64.
  // With fill_ 60, pad_len is 60, and 60 + 68 = 128, which is two blocks. The largest case, 64 +
  // 8, is why pad holds 72 bytes.
  size_t pad_len = (fill_ < 56 ? 56 : 120) - fill_;
  for (int i = 0; i < 8; ++i) pad[pad_len + size_t(i)] = uint8_t(bits >> (56 - 8 * i));
  // Update also adds the padding to length_, which does not matter because bits has already been
  // taken.
  Update(pad, pad_len + 8);
  TSHA1Digest digest;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 4; ++j) digest[size_t(4 * i + j)] = uint8_t(state_[i] >> (24 - 8 * j));
  return digest;
}

TSHA1Digest SHA1FromBuffer(const void* Data, size_t Len) {
  TSHA1Context ctx;
  ctx.Update(Data, Len);
  return ctx.Final();
}

TSHA1Digest SHA1FromString(const std::string& Text) { return SHA1FromBuffer(Text.data(), Text.size()); }

std::string SHA1DigestToHex(const TSHA1Digest& Digest) {
  static const char hex[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(40);
  for (uint8_t b : Digest) {
    s += hex[b >> 4];
    s += hex[b & 15];
  }
  return s;
}

}  // namespace QEL_dstruct
