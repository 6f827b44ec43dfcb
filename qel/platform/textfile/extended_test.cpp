/*
 * Tests the 10-byte extended layout in both directions. Values are stored with the fast and the
 * portable form, split into a significand and a sign-exponent word, and compared with known
 * patterns; patterns built from those parts must read back as the value. A seeded random sweep
 * checks that the fast and portable reads agree, and that storing a read value again gives the
 * same bytes by either store. The last test reads encodings that x87 hardware does not produce.
 */
#include <qel/platform/textfile/extended.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace QEL_platform {
namespace {

// A stored value split into its two little-endian parts: bytes 0-7 as one integer and bytes 8-9 as
// the 16-bit word.
struct Encoded {
  uint64_t significand;
  unsigned exponent_word;  // sign in bit 15
};

// Stores v with the chosen form, then rebuilds the significand from byte 7 down to byte 0, so byte
// 0 ends lowest: bytes 01 00 00 00 00 00 00 00 give significand 1.
Encoded Encode(long double v, bool portable) {
  uint8_t b[10];
  portable ? PortableExtendedToBytes(v, b) : ExtendedToBytes(v, b);
  Encoded e{0, unsigned(b[8]) | unsigned(b[9]) << 8};
  for (int i = 7; i >= 0; --i) e.significand = e.significand << 8 | b[i];
  return e;
}

// The inverse of Encode: the significand goes out low byte first, and only the low 16 bits of word
// are kept, as bytes 8 and 9.
void Bytes(uint64_t significand, unsigned word, uint8_t* b) {
  for (int i = 0; i < 8; ++i) b[i] = uint8_t(significand >> (8 * i));
  b[8] = uint8_t(word);
  b[9] = uint8_t(word >> 8);
}

// Plain == cannot tell -0 from +0 and never holds for NaN, so sign bits are compared too; any two
// NaNs of one sign count as equal, since payloads are not kept.
bool SameBits(long double a, long double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

TEST(Extended, KnownLayouts) {
  using L = std::numeric_limits<long double>;
  struct Case {
    long double value;
    uint64_t significand;
    unsigned word;
  };
  std::vector<Case> cases = {
      {0.0L, 0, 0},
      {-0.0L, 0, 0x8000},
      {1.0L, 0x8000000000000000u, 0x3FFF},
      {-2.0L, 0x8000000000000000u, 0xC000},
      {0.1L, 0xCCCCCCCCCCCCCCCDu, 0x3FFB},
      {HUGE_VALL, 0x8000000000000000u, 0x7FFF},
      {-HUGE_VALL, 0x8000000000000000u, 0xFFFF},
      {NAN, 0xC000000000000000u, 0x7FFF},
      {-NAN, 0xC000000000000000u, 0xFFFF},
  };
  // The limits of long double equal the 80-bit extremes only when its significand has 64 bits.
  if (LDBL_MANT_DIG == 64) {
    cases.push_back({L::max(), 0xFFFFFFFFFFFFFFFFu, 0x7FFE});
    cases.push_back({-L::max(), 0xFFFFFFFFFFFFFFFFu, 0xFFFE});
    cases.push_back({L::min(), 0x8000000000000000u, 0x0001});
    cases.push_back({L::denorm_min(), 1, 0});
    // 12345 times the smallest denormal is exact and stores as significand 12345 with exponent 0,
    // leaving the sign bit alone in the word.
    cases.push_back({-L::denorm_min() * 12345, 12345, 0x8000});
  }
  for (const Case& c : cases) {
    for (bool portable : {false, true}) {
      Encoded e = Encode(c.value, portable);
      EXPECT_EQ(e.significand, c.significand) << double(c.value) << " portable " << portable;
      EXPECT_EQ(e.exponent_word, c.word) << double(c.value) << " portable " << portable;
      uint8_t b[10];
      Bytes(c.significand, c.word, b);
      EXPECT_TRUE(SameBits(BytesToExtended(b), c.value)) << double(c.value);
      EXPECT_TRUE(SameBits(PortableBytesToExtended(b), c.value)) << double(c.value);
    }
  }
}

TEST(Extended, FastAndPortableFormsAgreeOnRandomPatterns) {
  std::mt19937_64 rng(12345);
  for (int i = 0; i < 200000; ++i) {
    uint8_t b[10];
    uint64_t s = rng();
    // Only the low 16 bits of this word are used, once it is masked when the bytes are built.
    unsigned w = unsigned(rng());
    // i % 8 == 0 picks exponent 0 and the other multiples of 4 pick 0x7FFF; the random sign bit is
    // kept in both cases.
    if (i % 4 == 0) w = (w & 0x8000) | (i % 8 == 0 ? 0 : 0x7FFF);  // the special exponents often
    Bytes(s, w & 0xFFFF, b);
    long double fast = BytesToExtended(b);
    long double portable = PortableBytesToExtended(b);
    ASSERT_TRUE(SameBits(fast, portable)) << std::hex << s << " " << w;
    // Every value read back is stored again as the same value.
    uint8_t again[10];
    ExtendedToBytes(fast, again);
    ASSERT_TRUE(SameBits(BytesToExtended(again), fast));
    uint8_t again_portable[10];
    PortableExtendedToBytes(fast, again_portable);
    // The two stores must give identical bytes, not just equal values, so the stored NaN pattern
    // is checked as well.
    ASSERT_EQ(std::memcmp(again, again_portable, 10), 0) << std::hex << s << " " << w;
  }
}

TEST(Extended, OddEncodingsReadByTheirValue) {
  uint8_t b[10];
  // 0x4000000000000000 is 2^62, and 2^62 * 2^(16383 - 16446) = 2^-1 = 0.5.
  Bytes(0x4000000000000000u, 0x3FFF, b);  // unnormal: integer bit clear
  EXPECT_EQ(BytesToExtended(b), 0.5L);
  // 2^63 * 2^-16445 = 2^-16382, the smallest normal of the 80-bit type, hence the check only where
  // the significand has 64 bits.
  Bytes(0x8000000000000000u, 0x0000, b);  // pseudo-denormal
  if (LDBL_MANT_DIG == 64) {
    EXPECT_EQ(BytesToExtended(b), std::numeric_limits<long double>::min());
  }
  Bytes(0, 0x7FFF, b);  // pseudo-infinity
  EXPECT_EQ(BytesToExtended(b), HUGE_VALL);
  // The quiet bit is clear and the fraction is 1; the read must still give a NaN carrying the sign
  // from bit 15 of the word.
  Bytes(1, 0xFFFF, b);  // signalling NaN pattern
  long double v = BytesToExtended(b);
  EXPECT_TRUE(std::isnan(v));
  EXPECT_TRUE(std::signbit(v));
}

}  // namespace
}  // namespace QEL_platform
