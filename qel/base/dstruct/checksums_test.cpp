/*
 * Tests the checksum module against published check values and against zlib's crc32 and OpenSSL's
 * SHA1 as references, over many lengths, alignments and piecewise feeds. Random inputs come from a
 * seeded mt19937, so failures reproduce. The kernel tests call the internal CRC and SHA-1 kernels
 * directly; the parts that need processor instructions run only when CpuHasPclmul or CpuHasShaNi
 * reports them. Temporary files in the system temp directory exercise the file forms and are
 * removed afterwards.
 */
#include <qel/base/dstruct/checksums.h>

#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include <qel/base/dstruct/checksum_kernels_internal.h>

using namespace QEL_dstruct;

namespace {

// The fixed seed gives the same bytes on every run; each byte is the low 8 bits of a 32-bit draw.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = uint8_t(rng());
  return v;
}

// crc32(0, nullptr, 0) yields zlib's initial value, so this is the complete CRC-32, with start
// value and final complement.
uint32_t ZlibCRC(const uint8_t* p, size_t n) { return uint32_t(crc32(crc32(0, nullptr, 0), p, uInt(n))); }

TSHA1Digest OpenSSLSHA1(const uint8_t* p, size_t n) {
  TSHA1Digest d;
  SHA1(p, n, d.data());
  return d;
}

// Empty, single bytes, every length across the first few 16- and 64-byte
// strides and the fold threshold, and lengths around larger block and read
// boundaries.
std::vector<size_t> Lengths() {
  std::vector<size_t> v;
  for (size_t n = 0; n <= 300; ++n) v.push_back(n);
  // For each base, d takes the values 0, 1, 2, 3, 16, 29, 42, 55, 68, 69 and 70, so the lengths
  // sit at the base, just beside it and up to about one 64-byte stride away on either side.
  for (size_t base : {512, 1024, 4096, 65536, 65536 * 2})
    for (size_t d = 0; d <= 70; d += (d < 3 || d > 62 ? 1 : 13)) {
      v.push_back(base - d);
      v.push_back(base + d);
    }
  return v;
}

// Writes content under a fixed name in the temp directory, overwriting any earlier file, and
// returns the path. The temporary stream closes at the end of the statement, so the file is
// complete on return.
std::string TempFile(const std::string& name, const std::vector<uint8_t>& content) {
  auto path = std::filesystem::temp_directory_path() / ("qel_dstruct_" + name);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(content.data()),
                                               std::streamsize(content.size()));
  return path.string();
}

}  // namespace

TEST(CRC, PublishedCheckValues) {
  const std::string check = "123456789";
  QEL_qelbase::TBytes bytes(check.begin(), check.end());
  EXPECT_EQ(CRC32ofBuffer(bytes, 9), 0xCBF43926u);
  EXPECT_EQ(CRC16ofBuffer(bytes, 9, crcZModem), 0x31C3);
  EXPECT_EQ(CRC16ofBuffer(bytes, 9, crcCCITT), 0x29B1);
  // Length 0 leaves the start FFFFFFFF, whose complement is 0; a negative Len is clamped to 0.
  EXPECT_EQ(CRC32ofBuffer(bytes, 0), 0u);
  EXPECT_EQ(CRC32ofBuffer(bytes, 100), 0xCBF43926u);  // Len beyond the buffer is clamped
  EXPECT_EQ(CRC32ofBuffer(bytes, -3), 0u);
  // An empty CCITT CRC is just its start value.
  EXPECT_EQ(CRC16ofBuffer(bytes, 0, crcCCITT), 0xFFFF);
  uint16_t crc16 = 0xFFFF;
  for (char c : check) crc16 = CalcNextCRC16(uint8_t(c), crc16);
  EXPECT_EQ(crc16, 0x29B1);
  // The single-step form needs the caller to supply the start value and the final complement.
  uint32_t crc = 0xFFFFFFFFu;
  for (char c : check) crc = CalcNextCRC32(uint8_t(c), crc);
  EXPECT_EQ(~crc, 0xCBF43926u);
}

TEST(CRC, CRC32AgreesWithZlibAtEveryBoundaryAndAlignment) {
  const auto data = RandomBytes(65536 * 2 + 200, 1);
  // Offsets 1 and 7 shift the start away from the buffer's own alignment for the word-wise
  // kernels.
  for (size_t offset : {0, 1, 7}) {
    for (size_t n : Lengths()) {
      const uint8_t* p = data.data() + offset;
      ASSERT_EQ(CRC32ofBuffer(p, n), ZlibCRC(p, n)) << "length " << n << " offset " << offset;
    }
  }
  // Chaining the register over pieces equals one pass.
  uint32_t r = 0xFFFFFFFFu;
  size_t pos = 0;
  for (size_t piece : {5, 64, 127, 1000, 3, 4096}) {
    r = UpdateCRC32(r, data.data() + pos, piece);
    pos += piece;
  }
  // The register starts at FFFFFFFF and is complemented once at the end, which matches zlib's full
  // CRC.
  EXPECT_EQ(~r, ZlibCRC(data.data(), pos));
}

TEST(CRC, EveryKernelGivesTheSameRegister) {
  const auto data = RandomBytes(5000, 2);
  // All lengths meet CRC32Pclmul's minimum of 64. Of them, 65, 127, 200 and 4999 leave a tail that
  // is not a multiple of 16.
  for (size_t n : {64, 65, 80, 127, 128, 200, 4999}) {
    // A start register other than FFFFFFFF checks that each kernel carries any incoming state.
    uint32_t reference = 0x12345678u;
    for (size_t i = 0; i < n; ++i) reference = CalcNextCRC32(data[i], reference);
    uint32_t sliced = kernels::CRC32Slice8(0x12345678u, data.data(), n);
    EXPECT_EQ(sliced, reference) << n;
    if (kernels::CpuHasPclmul()) {
      // CRC32Pclmul covers only the first n div 16 x 16 bytes; the slicing kernel finishes the
      // remainder from the folded register.
      size_t folded = n & ~size_t(15);
      uint32_t f = kernels::CRC32Pclmul(0x12345678u, data.data(), n);
      EXPECT_EQ(kernels::CRC32Slice8(f, data.data() + folded, n - folded), reference) << n;
    }
  }
}

TEST(CRC, StreamAndFileForms) {
  const auto data = RandomBytes(200000, 3);
  QEL_platform::TMemoryStream ms;
  ms.WriteBuffer(data.data(), int64_t(data.size()));
  ms.SetPosition(100);
  EXPECT_EQ(CRC32ofStream(ms), ZlibCRC(data.data() + 100, data.size() - 100));

  bool ok = false;
  std::string full = TempFile("crc_full", data), empty = TempFile("crc_empty", {});
  EXPECT_EQ(CalcCRC32ofFile(full, ok), ZlibCRC(data.data(), data.size()));
  EXPECT_TRUE(ok);
  // An empty file gives 0 with Ok true; only Ok tells it apart from a failure.
  EXPECT_EQ(CalcCRC32ofFile(empty, ok), 0u);
  EXPECT_TRUE(ok);
  std::string missing = (std::filesystem::temp_directory_path() / "qel_dstruct_no_such_file").string();
  EXPECT_EQ(CalcCRC32ofFile(missing, ok), 0u);
  EXPECT_FALSE(ok);
  EXPECT_EQ(CalcCRC32ofFile(missing), 0u);
  // A directory counts as a failure: the result is 0 with Ok false.
  EXPECT_EQ(CalcCRC32ofFile(std::filesystem::temp_directory_path().string(), ok), 0u);  // a directory
  EXPECT_FALSE(ok);
  std::filesystem::remove(full);
  std::filesystem::remove(empty);
}

TEST(SHA1, PublishedVectors) {
  struct Case {
    std::string text, hex;
  } cases[] = {
      {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
      {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
      {std::string(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
  };
  // The million 'a' vector runs over 15625 full 64-byte blocks.
  for (const auto& c : cases) EXPECT_EQ(SHA1DigestToHex(SHA1FromString(c.text)), c.hex) << c.text.size();
}

TEST(SHA1, AgreesWithOpenSSLAtEveryBoundary) {
  const auto data = RandomBytes(65536 * 2 + 200, 4);
  for (size_t n : Lengths())
    ASSERT_EQ(SHA1FromBuffer(data.data() + 3, n), OpenSSLSHA1(data.data() + 3, n)) << "length " << n;
  // Fed in uneven pieces.
  TSHA1Context ctx;
  size_t pos = 0;
  // Pieces of 1, 63, 64 and 65 bytes cross the 64-byte block edge from both sides, and the piece
  // of 0 checks an empty update.
  for (size_t piece : {1, 63, 64, 65, 0, 200, 7, 1000}) {
    ctx.Update(data.data() + pos, piece);
    pos += piece;
  }
  EXPECT_EQ(ctx.Final(), OpenSSLSHA1(data.data(), pos));
}

TEST(SHA1, BothCompressionsAgree) {
  if (!kernels::CpuHasShaNi()) GTEST_SKIP() << "no SHA instructions on this processor";
  const auto data = RandomBytes(64 * 37, 5);
  // Any starting state serves for comparing the two compressions, since no padding is involved.
  uint32_t a[5] = {1, 2, 3, 4, 5}, b[5] = {1, 2, 3, 4, 5};
  kernels::SHA1Portable(a, data.data(), 37);
  kernels::SHA1ShaNi(b, data.data(), 37);
  EXPECT_TRUE(std::equal(a, a + 5, b));
}

TEST(SHA1, StreamAndFileForms) {
  const auto data = RandomBytes(5000, 6);
  QEL_platform::TMemoryStream ms;
  ms.WriteBuffer(data.data(), int64_t(data.size()));
  // Position 1000 of 5000 leaves 4000 bytes to hash.
  ms.SetPosition(1000);
  EXPECT_EQ(SHA1FromStream(ms), OpenSSLSHA1(data.data() + 1000, 4000));
  std::string file = TempFile("sha1", data);
  EXPECT_EQ(SHA1FromFile(file), OpenSSLSHA1(data.data(), data.size()));
  std::filesystem::remove(file);
  // After removal the file is missing, so SHA1FromFile throws EFOpenError instead of returning a
  // digest; a directory throws the same.
  EXPECT_THROW(SHA1FromFile(file), QEL_platform::EFOpenError);
  EXPECT_THROW(SHA1FromFile(std::filesystem::temp_directory_path().string()), QEL_platform::EFOpenError);
}
