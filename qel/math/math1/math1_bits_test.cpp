/*
 * Tests the integer and bit helpers against hand-picked cases and brute-force definitions.
 * Primality is checked against a sieve, reversal and counting against bit-by-bit loops, and Gray
 * code, bit masks and byte order through round trips. ExChange is tested in both forms, including
 * a block larger than the untyped form's internal buffer.
 */
#include <qel/math/math1/math1_bits.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

using namespace QEL_math1;

TEST(IsPrime, SmallNumbersSignsAndLargePrimes) {
  struct Case {
    int32_t n;
    bool prime;
  };
  // The cases cover signs and the largest int32 prime in both signs. INT32_MIN is rejected because
  // its magnitude 2^31 is even. 2147117569 is 46337 squared, so trial division must reach its
  // square root to reject it.
  const Case cases[] = {
      {0, false},         {1, false},          {-1, false},        {2, true},          {3, true},
      {4, false},         {9, false},          {25, false},        {-7, true},         {-8, false},
      {97, true},         {1001003, true},     {990923, true},     {1400423, true},    {1000001, false},
      {2147483647, true}, {-2147483647, true}, {INT32_MIN, false}, {2147483629, true}, {2147117569, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPrime(c.n), c.prime) << c.n;
  // Against a sieve for the first ten thousand numbers.
  std::vector<bool> composite(10000);
  // composite[i] is final by the time i is checked, because every smaller divisor has already
  // marked its multiples. The inner loop starts at 2*i, so it never marks i itself.
  for (int i = 2; i < 10000; ++i) {
    if (!composite[i])
      for (int j = 2 * i; j < 10000; j += i) composite[j] = true;
    ASSERT_EQ(IsPrime(i), !composite[i]) << i;
  }
}

TEST(CancelFraction, ReducesAndKeepsSigns) {
  struct Case {
    int32_t num, den, rnum, rden;
  };
  // The INT32_MIN cases exercise the 64-bit path: INT32_MIN/2 has gcd 2 and gives -1073741824/1. A
  // zero in either place leaves both values untouched.
  const Case cases[] = {
      {12, -18, 2, -3},         {-12, 18, -2, 3},         {-12, -18, -2, -3}, {7, 13, 7, 13},
      {0, 5, 0, 5},             {5, 0, 5, 0},             {6, 6, 1, 1},       {1024, 4096, 1, 4},
      {INT32_MIN, 2, -1073741824, 1}, {INT32_MIN, INT32_MIN, -1, -1}, {2147483646, 1073741823, 2, 1},
  };
  for (const Case& c : cases) {
    int32_t n = c.num, d = c.den;
    CancelFraction(n, d);
    EXPECT_EQ(n, c.rnum) << c.num << "/" << c.den;
    EXPECT_EQ(d, c.rden) << c.num << "/" << c.den;
  }
}

TEST(BitHelpers, TablesAgainstBitByBitDefinitions) {
  for (int b = 0; b < 256; ++b) {
    int reversed = 0, count = 0;
    for (int bit = 0; bit < 8; ++bit) {
      if (b >> bit & 1) {
        reversed |= 0x80 >> bit;
        ++count;
      }
    }
    EXPECT_EQ(BitReversal(static_cast<uint8_t>(b)), reversed) << b;
    EXPECT_EQ(CountBits(static_cast<uint8_t>(b)), count) << b;
  }
  // Neighbouring Gray codes differ in exactly one bit.
  for (uint32_t w = 0; w < 65535; ++w)
    EXPECT_EQ(std::popcount(static_cast<unsigned>(GrayCode(uint16_t(w)) ^ GrayCode(uint16_t(w + 1)))), 1) << w;
  // GrayCode(2) = 2 ^ 1 = 3.
  EXPECT_EQ(GrayCode(2), 3);
  EXPECT_EQ(DecodeBit(0), 1);
  EXPECT_EQ(DecodeBit(7), 128);
  EXPECT_EQ(DecodeBit(8), 0);
  EXPECT_EQ(DecodeBit(-1), 0);
  EXPECT_EQ(DecodeLong(31), INT32_MIN);
  EXPECT_EQ(DecodeLong(32), 0);
  EXPECT_EQ(DecodeLong(-1), 0);
  EXPECT_EQ(EncodeLong(0), 31);
  // 12 is binary 1100, so its lowest set bit is at index 2.
  EXPECT_EQ(EncodeLong(12), 2);
  // INT32_MIN has only bit 31 set, which gives the same result as 0.
  EXPECT_EQ(EncodeLong(INT32_MIN), 31);
  // Round trip over all 32 single-bit masks.
  for (int n = 0; n < 32; ++n) EXPECT_EQ(EncodeLong(DecodeLong(n)), n);
  // 0 passes because 0 - 1 wraps to all ones and the AND is still 0.
  EXPECT_TRUE(CheckPowerOfTwo(0));
  EXPECT_TRUE(CheckPowerOfTwo(1));
  EXPECT_TRUE(CheckPowerOfTwo(0x80000000u));
  EXPECT_FALSE(CheckPowerOfTwo(6));
  EXPECT_FALSE(CheckPowerOfTwo(0xFFFFFFFFu));
}

TEST(BitHelpers, ConvertEndianReversesTheBytes) {
  EXPECT_EQ(ConvertEndian(uint16_t{0x1234}), 0x3412);
  EXPECT_EQ(ConvertEndian(int32_t{0x12345678}), 0x78563412);
  // -2 is 0xFFFFFFFE, so reversing its bytes gives 0xFEFFFFFF.
  EXPECT_EQ(ConvertEndian(int32_t{-2}), static_cast<int32_t>(0xFEFFFFFFu));
  double d = 1.5;
  unsigned char a[8], b[8];
  double swapped = ConvertEndian(d);
  std::memcpy(a, &d, 8);
  std::memcpy(b, &swapped, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(a[i], b[7 - i]);
  // Reversing twice must restore the exact value.
  EXPECT_EQ(ConvertEndian(ConvertEndian(d)), d);
  EXPECT_EQ(ConvertEndian(ConvertEndian(-3.25f)), -3.25f);
}

TEST(BitHelpers, ExChangeTypedAndUntyped) {
  std::string s1 = "left", s2 = "a much longer right-hand string";
  ExChange(s1, s2);
  EXPECT_EQ(s1, "a much longer right-hand string");
  EXPECT_EQ(s2, "left");
  long double x = 1, y = 2;
  ExChange(x, y);
  EXPECT_EQ(x, 2);
  bool p = true, q = false;
  ExChange(p, q);
  EXPECT_FALSE(p);
  // The untyped form swaps any number of bytes, also beyond its buffer size.
  std::vector<unsigned char> u(1000), v(1000);
  for (size_t i = 0; i < u.size(); ++i) u[i] = static_cast<unsigned char>(i), v[i] = static_cast<unsigned char>(~i);
  const auto u0 = u, v0 = v;
  // 1000 bytes take four passes through the 256-byte buffer: 256, 256, 256 and 232.
  ExChange(u.data(), v.data(), 1000);
  EXPECT_EQ(u, v0);
  EXPECT_EQ(v, u0);
  ExChange(u.data(), u.data(), 1000);  // the same place: nothing to do
  EXPECT_EQ(u, v0);
  int32_t i1 = 5, i2 = 7;
  // Size 0 leaves both values as they are.
  ExChange(&i1, &i2, 0);
  EXPECT_EQ(i1, 5);
}

}  // namespace
