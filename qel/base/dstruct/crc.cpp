/*
 * Computes CRC-32 and CRC-16 from tables built at compile time. UpdateCRC32 gives long inputs
 * first to the carry-less-multiply folding kernel when the CPU supports it. The eight-slice table
 * kernel then finishes the tail, and it handles short inputs entirely. The buffer overloads supply
 * the start value and final complement and clamp the length to the buffer.
 */
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include <qel/base/dstruct/checksum_kernels_internal.h>
#include <qel/base/dstruct/checksums.h>

namespace QEL_dstruct {

namespace {

// Slice k of the table answers "the register after byte b and k zero bytes":
// slice 0 is the classic byte table; eight slices let one step swallow an
// aligned-free 64-bit word.
constexpr std::array<std::array<uint32_t, 256>, 8> MakeCRC32Tables() {
  std::array<std::array<uint32_t, 256>, 8> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    // This is the reflected, LSB-first form: each of the eight bit steps shifts right and xors in
    // the polynomial when the bit shifted out was 1.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  for (int s = 1; s < 8; ++s)
    for (uint32_t i = 0; i < 256; ++i) t[s][i] = t[0][t[s - 1][i] & 0xFF] ^ (t[s - 1][i] >> 8);
  return t;
}

constexpr auto kCRC32 = MakeCRC32Tables();

constexpr std::array<uint16_t, 256> MakeCRC16Table() {
  std::array<uint16_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i << 8;
    for (int k = 0; k < 8; ++k) c = (c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1;
    t[i] = uint16_t(c);
  }
  return t;
}

constexpr auto kCRC16 = MakeCRC16Table();

// Below this length the folding kernel's set-up costs more than it saves.
constexpr size_t kFoldThreshold = 128;

}  // namespace

namespace kernels {

uint32_t CRC32Slice8(uint32_t CRC, const uint8_t* Data, size_t Len) {
  const auto& t = kCRC32;
  uint32_t c = CRC;
  while (Len >= 8) {
    uint32_t lo, hi;
    std::memcpy(&lo, Data, 4);
    std::memcpy(&hi, Data + 4, 4);
    if constexpr (std::endian::native == std::endian::big) {
      lo = __builtin_bswap32(lo);
      hi = __builtin_bswap32(hi);
    }
    lo ^= c;
    // The byte at the lowest address has seven bytes after it in the word, so it is looked up in
    // slice 7, and the last byte is looked up in slice 0.
    c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
        t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    Data += 8;
    Len -= 8;
  }
  while (Len-- > 0) c = t[0][(c ^ *Data++) & 0xFF] ^ (c >> 8);
  return c;
}

}  // namespace kernels

uint32_t CalcNextCRC32(uint8_t b, uint32_t CRC) { return kCRC32[0][(CRC ^ b) & 0xFF] ^ (CRC >> 8); }

uint32_t UpdateCRC32(uint32_t CRC, const void* Data, size_t Len) {
  static const bool fold = kernels::CpuHasPclmul();
  const uint8_t* p = static_cast<const uint8_t*>(Data);
  // The folding kernel consumes 64 bytes before it checks any length, so it needs Len >= 64; the
  // threshold of 128 keeps that true.
  if (fold && Len >= kFoldThreshold) {
    CRC = kernels::CRC32Pclmul(CRC, p, Len);
    // The kernel covers whole 16-byte blocks only: for Len = 200 it takes 192 bytes, and the table
    // kernel handles the remaining 8.
    size_t done = Len & ~size_t(15);
    p += done;
    Len -= done;
  }
  return kernels::CRC32Slice8(CRC, p, Len);
}

uint32_t CRC32ofBuffer(const void* Data, size_t Len) { return ~UpdateCRC32(0xFFFFFFFFu, Data, Len); }

uint32_t CRC32ofBuffer(const QEL_qelbase::TBytes& Buffer, int64_t Len) {
  // A negative Len counts as 0 and a Len past the end counts as the buffer size: Len = 100 on a
  // 10-byte buffer checksums 10 bytes.
  return CRC32ofBuffer(Buffer.data(), size_t(std::clamp<int64_t>(Len, 0, int64_t(Buffer.size()))));
}

uint16_t CalcNextCRC16(uint8_t b, uint16_t CRC) { return uint16_t(kCRC16[(CRC >> 8) ^ b] ^ (CRC << 8)); }

uint16_t UpdateCRC16(uint16_t CRC, const void* Data, size_t Len) {
  const uint8_t* p = static_cast<const uint8_t*>(Data);
  for (size_t i = 0; i < Len; ++i) CRC = uint16_t(kCRC16[(CRC >> 8) ^ p[i]] ^ (CRC << 8));
  return CRC;
}

uint16_t CRC16Start(TCRC16Mode Mode) { return Mode == crcCCITT ? 0xFFFF : 0; }

uint16_t CRC16ofBuffer(const void* Data, size_t Len, TCRC16Mode Mode) {
  return UpdateCRC16(CRC16Start(Mode), Data, Len);
}

uint16_t CRC16ofBuffer(const QEL_qelbase::TBytes& Buffer, int64_t Len, TCRC16Mode Mode) {
  return CRC16ofBuffer(Buffer.data(), size_t(std::clamp<int64_t>(Len, 0, int64_t(Buffer.size()))), Mode);
}

}  // namespace QEL_dstruct
