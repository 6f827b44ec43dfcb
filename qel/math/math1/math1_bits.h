// Integer and bit helpers: primality, fraction reduction, factorial, Gray
// code, bit reversal and counting, single-bit masks, byte order, swapping.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace QEL_math1 {

// Primality by trial division up to sqrt|n|; a negative n is judged by its
// magnitude. 0, 1 and -1 are not prime.
bool IsPrime(int32_t n);

// Divides numerator and denominator by their greatest common divisor,
// keeping the signs. A zero in either leaves both unchanged.
void CancelFraction(int32_t& Num, int32_t& Den);

// n! in extended precision as the running product 2 * 3 * ... * n. Each
// product up to 20! is exact; after that every step rounds once, so the
// error is bounded by about n/2 units in the last place and in practice
// stays far below (at most 14 units for n <= 1000 against a 30-digit
// reference). 1000! ~ 4.02e2567 is beyond the double range.
// EQELMath1Error for n < 0 ("Factorial: negative argument") and n > 1000
// ("Factorial: argument too big").
long double Factorial(int32_t n);

constexpr uint16_t GrayCode(uint16_t w) { return static_cast<uint16_t>(w ^ (w >> 1)); }
// The byte with its bit order reversed (bit 0 becomes bit 7).
uint8_t BitReversal(uint8_t b);
constexpr int32_t CountBits(uint8_t b) { return std::popcount(b); }
// 1 shl n for n in 0..7, else 0.
constexpr uint8_t DecodeBit(int32_t n) { return n >= 0 && n <= 7 ? static_cast<uint8_t>(1u << n) : 0; }
// 1 shl n for n in 0..31 (bit 31 gives the most negative value), else 0.
constexpr int32_t DecodeLong(int32_t n) { return n >= 0 && n <= 31 ? static_cast<int32_t>(1u << n) : 0; }
// Index of the lowest set bit; 31 for 0.
constexpr int32_t EncodeLong(int32_t v) { return v == 0 ? 31 : std::countr_zero(static_cast<uint32_t>(v)); }
// True for powers of two, and for 0.
constexpr bool CheckPowerOfTwo(uint32_t v) { return (v & (v - 1)) == 0; }

// The value with its bytes in reverse order.
double ConvertEndian(double x);
float ConvertEndian(float x);
uint16_t ConvertEndian(uint16_t x);
int32_t ConvertEndian(int32_t x);

// Swaps two variables of the same type.
template <typename T>
  requires std::is_nothrow_move_constructible_v<T> && std::is_nothrow_move_assignable_v<T>
inline void ExChange(T& A, T& B) noexcept {
  std::swap(A, B);
}
// Swaps Size bytes at A and B (the two ranges must not overlap).
void ExChange(void* A, void* B, uint16_t Size);

}  // namespace QEL_math1
