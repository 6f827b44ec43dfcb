#include <qel/platform/textfile/extended.h>

#include <cfloat>
#include <cmath>
#include <cstring>

namespace QEL_platform {

namespace {

constexpr int kBias = 16383;
constexpr int kMaxExponent = 0x7FFF;
constexpr uint64_t kIntegerBit = uint64_t{1} << 63;
constexpr uint64_t kQuietNaN = uint64_t{3} << 62;
// Significand * 2^(exponent - kScale) is the value of a finite encoding.
constexpr int kScale = kBias + 63;

#if defined(__x86_64__) || defined(__i386__)
constexpr bool kNativeExtended = LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384;
#else
constexpr bool kNativeExtended = false;
#endif

void Store(uint64_t significand, unsigned exponent, bool negative, uint8_t* bytes) {
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(significand >> (8 * i));
  unsigned word = exponent | (negative ? 0x8000u : 0u);
  bytes[8] = static_cast<uint8_t>(word);
  bytes[9] = static_cast<uint8_t>(word >> 8);
}

uint64_t LoadSignificand(const uint8_t* bytes) {
  uint64_t s = 0;
  for (int i = 7; i >= 0; --i) s = (s << 8) | bytes[i];
  return s;
}

unsigned LoadExponentWord(const uint8_t* bytes) { return bytes[8] | (unsigned{bytes[9]} << 8); }

}  // namespace

void PortableExtendedToBytes(long double Value, uint8_t* Bytes) {
  const bool negative = std::signbit(Value);
  if (std::isnan(Value)) return Store(kQuietNaN, kMaxExponent, negative, Bytes);
  if (std::isinf(Value)) return Store(kIntegerBit, kMaxExponent, negative, Bytes);
  if (Value == 0) return Store(0, 0, negative, Bytes);
  const long double magnitude = std::fabs(Value);
  int e;
  const long double m = std::frexp(magnitude, &e);  // magnitude = m * 2^e, m in [0.5, 1)
  int exponent = e - 1 + kBias;
  // The significand scaled to an integer and rounded to 64 bits (exact unless
  // long double is wider than the stored type); denormals use the fixed
  // scale of exponent 1.
  long double scaled = exponent >= 1 ? std::ldexp(m, 64) : std::ldexp(magnitude, kScale - 1);
  scaled = std::nearbyint(scaled);
  if (exponent < 1) exponent = 0;
  if (scaled >= 0x1p64L) {  // rounding carried into a new binade
    scaled = 0x1p63L;
    ++exponent;
  }
  uint64_t significand = static_cast<uint64_t>(scaled);
  if (exponent == 0 && (significand & kIntegerBit)) exponent = 1;  // rounded up to the smallest normal
  if (exponent >= kMaxExponent) return Store(kIntegerBit, kMaxExponent, negative, Bytes);
  Store(significand, static_cast<unsigned>(exponent), negative, Bytes);
}

long double PortableBytesToExtended(const uint8_t* Bytes) {
  const uint64_t significand = LoadSignificand(Bytes);
  const unsigned word = LoadExponentWord(Bytes);
  const bool negative = (word & 0x8000u) != 0;
  const int exponent = static_cast<int>(word & 0x7FFFu);
  long double value;
  if (exponent == kMaxExponent) {
    value = (significand & ~kIntegerBit) == 0 ? HUGE_VALL : NAN;
  } else {
    value = std::ldexp(static_cast<long double>(significand), (exponent == 0 ? 1 : exponent) - kScale);
  }
  return negative ? -value : value;
}

void ExtendedToBytes(long double Value, uint8_t* Bytes) {
  if constexpr (kNativeExtended) {
    if (!std::isnan(Value)) {
      std::memcpy(Bytes, &Value, kExtendedSize);
      return;
    }
  }
  PortableExtendedToBytes(Value, Bytes);
}

long double BytesToExtended(const uint8_t* Bytes) {
  if constexpr (kNativeExtended) {
    const uint64_t significand = LoadSignificand(Bytes);
    const unsigned exponent = LoadExponentWord(Bytes) & 0x7FFFu;
    // Only the encodings the hardware produces itself are copied; the odd ones
    // and NaNs take the portable path, which fixes their meaning.
    const bool integer_bit = (significand & kIntegerBit) != 0;
    if (exponent != kMaxExponent && integer_bit == (exponent != 0)) {
      long double value = 0;
      std::memcpy(&value, Bytes, kExtendedSize);
      return value;
    }
  }
  return PortableBytesToExtended(Bytes);
}

}  // namespace QEL_platform
