/*
 * Implements the integer and bit helpers. A byte-reversal table built at compile time backs
 * BitReversal, and one memcpy-based template serves every ConvertEndian overload. IsPrime and
 * CancelFraction widen to 64 bits, so INT32_MIN and squares near 2^31 do not overflow.
 */
#include <qel/math/math1/math1_bits.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include <qel/base/qelbase/qelbase.h>

namespace QEL_math1 {

namespace {

// Bit i of b moves to bit 7 - i of the entry. Example: 0x06 (bits 1 and 2) becomes 0x60.
constexpr std::array<uint8_t, 256> MakeReversedBytes() {
  std::array<uint8_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    int r = 0;
    for (int bit = 0; bit < 8; ++bit)
      if (b & (1 << bit)) r |= 0x80 >> bit;
    table[static_cast<size_t>(b)] = static_cast<uint8_t>(r);
  }
  return table;
}

constexpr std::array<uint8_t, 256> kReversedBytes = MakeReversedBytes();

template <typename T>
T ReverseBytes(T x) {
  unsigned char bytes[sizeof(T)];
  // Copying through a byte array reverses the object representation without type punning, so one
  // template serves floating types and integers alike.
  std::memcpy(bytes, &x, sizeof(T));
  for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
  std::memcpy(&x, bytes, sizeof(T));
  return x;
}

}  // namespace

bool IsPrime(int32_t n) {
  // Taking the magnitude in 64 bits turns INT32_MIN into 2^31, which fits in uint32.
  const uint32_t m = static_cast<uint32_t>(std::llabs(static_cast<int64_t>(n)));
  if (m < 2) return false;
  if (m < 4) return true;
  if (m % 2 == 0) return false;
  // The product is computed in 64 bits because c*c can pass 2^32 near the top of the range.
  for (uint32_t c = 3; static_cast<uint64_t>(c) * c <= m; c += 2)
    if (m % c == 0) return false;
  return true;
}

void CancelFraction(int32_t& Num, int32_t& Den) {
  if (Num == 0 || Den == 0) return;
  const int64_t n = Num, d = Den;
  // The gcd of two nonzero values is positive, so dividing by it keeps both signs. Example: 12/-18
  // with g = 6 gives 2/-3, and INT32_MIN/INT32_MIN gives -1/-1.
  const int64_t g = std::gcd(n, d);  // positive
  Num = static_cast<int32_t>(n / g);
  Den = static_cast<int32_t>(d / g);
}

long double Factorial(int32_t n) {
  if (n < 0) throw QEL_qelbase::EQELMath1Error("Factorial: negative argument");
  if (n > 1000) throw QEL_qelbase::EQELMath1Error("Factorial: argument too big");
  long double product = 1;
  for (int32_t i = 2; i <= n; ++i) product *= i;
  return product;
}

uint8_t BitReversal(uint8_t b) { return kReversedBytes[b]; }

double ConvertEndian(double x) { return ReverseBytes(x); }
float ConvertEndian(float x) { return ReverseBytes(x); }
uint16_t ConvertEndian(uint16_t x) { return ReverseBytes(x); }
int32_t ConvertEndian(int32_t x) { return ReverseBytes(x); }

void ExChange(void* A, void* B, uint16_t Size) {
  if (A == B || A == nullptr || B == nullptr) return;
  auto* a = static_cast<unsigned char*>(A);
  auto* b = static_cast<unsigned char*>(B);
  unsigned char buffer[256];
  // Swaps in chunks of at most 256 bytes, so any Size up to 65535 fits through a fixed stack
  // buffer. Size 0 skips the loop.
  for (size_t done = 0; done < Size;) {
    size_t n = std::min<size_t>(sizeof buffer, Size - done);
    std::memcpy(buffer, a + done, n);
    std::memcpy(a + done, b + done, n);
    std::memcpy(b + done, buffer, n);
    done += n;
  }
}

}  // namespace QEL_math1
