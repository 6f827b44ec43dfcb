// Checksums and digests: CRC-16, CRC-32 and SHA-1.
//
// CRC-32 is the reflected CRC with polynomial EDB88320 (hexadecimal), start
// FFFFFFFF and final complement: the checksum of zip and PNG ("123456789"
// gives CBF43926). CalcNextCRC32 is one table step of its register; the bulk
// forms give the same results, folding 64 bytes at a time with carry-less
// multiplication where the processor has it (chosen at run time) and
// slicing by 8 bytes elsewhere.
//
// CRC-16 is the non-reflected CRC with polynomial 1021 and no final XOR,
// started at 0 (crcZModem, "123456789" gives 31C3) or at FFFF (crcCCITT,
// "123456789" gives 29B1).
//
// SHA-1 follows FIPS 180-1; the digest is the five state words, each most
// significant byte first. Where the processor has the SHA instructions they
// are used (chosen at run time), otherwise a portable compression.
// Blocks are processed as they come, so streams and files of any length run
// in constant memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include <qel/base/qelbase/qelbase.h>
#include <qel/platform/streams/streams.h>

namespace QEL_dstruct {

// ---- CRC-32 ----

// One step of the register: Table[(CRC xor b) and 255] xor (CRC shr 8).
uint32_t CalcNextCRC32(uint8_t b, uint32_t CRC);
// CalcNextCRC32 over Len bytes, without start value or final complement, so
// it chains: UpdateCRC32(UpdateCRC32(r, a), b) = UpdateCRC32(r, a + b).
uint32_t UpdateCRC32(uint32_t CRC, const void* Data, size_t Len);
// The CRC-32 of Len bytes.
uint32_t CRC32ofBuffer(const void* Data, size_t Len);
// The CRC-32 of the first Len bytes of Buffer (Len clamped to 0..size).
uint32_t CRC32ofBuffer(const QEL_qelbase::TBytes& Buffer, int64_t Len);
// The CRC-32 of the bytes from the stream's position to its end.
uint32_t CRC32ofStream(QEL_platform::TStream& Stream);
// The CRC-32 of a file's bytes, the file opened read-only. Any failure (a
// missing or unreadable file, a directory) gives 0, as an empty file does;
// the second form tells them apart through Ok.
uint32_t CalcCRC32ofFile(const std::string& FileName);
uint32_t CalcCRC32ofFile(const std::string& FileName, bool& Ok);

// ---- CRC-16 ----

enum TCRC16Mode { crcZModem, crcCCITT };

// One step of the register: Table[(CRC shr 8) xor b] xor (CRC shl 8), 16 bits.
uint16_t CalcNextCRC16(uint8_t b, uint16_t CRC);
// CalcNextCRC16 over Len bytes.
uint16_t UpdateCRC16(uint16_t CRC, const void* Data, size_t Len);
// The start value of the mode (0 or FFFF).
uint16_t CRC16Start(TCRC16Mode Mode);
// The CRC-16 of the first Len bytes of Buffer (Len clamped to 0..size).
uint16_t CRC16ofBuffer(const QEL_qelbase::TBytes& Buffer, int64_t Len, TCRC16Mode Mode);
uint16_t CRC16ofBuffer(const void* Data, size_t Len, TCRC16Mode Mode);

// ---- SHA-1 ----

using TSHA1Digest = std::array<uint8_t, 20>;

// Incremental SHA-1: Update any number of times, then Final once.
class TSHA1Context {
 public:
  TSHA1Context();
  void Update(const void* Data, size_t Len);
  TSHA1Digest Final();

 private:
  uint32_t state_[5];
  uint64_t length_ = 0;  // bytes fed so far
  uint8_t block_[64];
  size_t fill_ = 0;
};

TSHA1Digest SHA1FromBuffer(const void* Data, size_t Len);
TSHA1Digest SHA1FromString(const std::string& Text);
// The bytes from the stream's position to its end.
TSHA1Digest SHA1FromStream(QEL_platform::TStream& Stream);
// The file opened read-only; the platform's file errors propagate
// (EFOpenError, also for a directory).
TSHA1Digest SHA1FromFile(const std::string& FileName);
// 40 upper-case hexadecimal characters.
std::string SHA1DigestToHex(const TSHA1Digest& Digest);

}  // namespace QEL_dstruct
