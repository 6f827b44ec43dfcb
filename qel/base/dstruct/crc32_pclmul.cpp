// CRC-32 by folding: the message is cut into 128-bit lanes and each lane is
// carried forward by carry-less multiplication with x^k mod P, which keeps
// the message's remainder unchanged while shortening it. Four lanes run side
// by side over 64-byte strides, then fold into one; the last 16 bytes left
// are reduced by the byte table, starting from a zero register (the folded
// value already carries the start value).
#include <qel/base/dstruct/checksum_kernels_internal.h>

#if defined(__x86_64__)

#include <immintrin.h>

namespace QEL_dstruct::kernels {

namespace {

// Reflected constants x^(4*128+32) mod P, x^(4*128-32) mod P (four lanes)
// and x^(128+32) mod P, x^(128-32) mod P (one lane), each shifted left by one.
__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
  __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
  __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(lo, hi), next);
}

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

}  // namespace

__attribute__((target("pclmul,sse4.1"))) uint32_t CRC32Pclmul(uint32_t CRC, const uint8_t* Data, size_t Len) {
  const __m128i k4lanes = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
  const __m128i k1lane = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);

  __m128i x0 = _mm_xor_si128(Load(Data), _mm_cvtsi32_si128(int(CRC)));
  __m128i x1 = Load(Data + 16), x2 = Load(Data + 32), x3 = Load(Data + 48);
  Data += 64;
  Len -= 64;
  while (Len >= 64) {
    x0 = Fold(x0, k4lanes, Load(Data));
    x1 = Fold(x1, k4lanes, Load(Data + 16));
    x2 = Fold(x2, k4lanes, Load(Data + 32));
    x3 = Fold(x3, k4lanes, Load(Data + 48));
    Data += 64;
    Len -= 64;
  }
  __m128i x = Fold(x0, k1lane, x1);
  x = Fold(x, k1lane, x2);
  x = Fold(x, k1lane, x3);
  while (Len >= 16) {
    x = Fold(x, k1lane, Load(Data));
    Data += 16;
    Len -= 16;
  }
  alignas(16) uint8_t rest[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(rest), x);
  return CRC32Slice8(0, rest, 16);
}

}  // namespace QEL_dstruct::kernels

#else

namespace QEL_dstruct::kernels {
uint32_t CRC32Pclmul(uint32_t CRC, const uint8_t* Data, size_t Len) { return CRC32Slice8(CRC, Data, Len & ~size_t(15)); }
}  // namespace QEL_dstruct::kernels

#endif
