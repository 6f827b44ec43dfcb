// The 10-byte extended floating-point layout of binary files.
//
// Layout, little-endian: bytes 0-7 the 64-bit significand with an explicit
// integer bit, bytes 8-9 the 15-bit exponent biased by 16383 with the sign in
// bit 15 of that 16-bit word. This is the memory image of the x87 80-bit type.
//
// ExtendedToBytes stores a long double in that layout; BytesToExtended reads
// it back. Where long double is itself the 80-bit type (x86) both are exact
// and round trips are bit-exact for every value: zeros of either sign,
// denormals, the largest values and infinities. A NaN is stored as the quiet
// NaN 0xC000000000000000 of its sign (payloads are not kept), and every NaN
// pattern reads back as a quiet NaN of its sign. Encodings x87 hardware does not
// produce are read by their value: an unnormal (integer bit clear, exponent
// not 0) as significand * 2^(exponent - 16446), a pseudo-denormal (exponent 0,
// integer bit set) as significand * 2^-16445, a pseudo-infinity as infinity.
// Where long double is wider (quadruple precision) stores round to the nearest
// 64-bit significand (ties to even, an overflow becoming infinity); where it
// is narrower (double) reads round to the long double.
//
// The conversion goes through frexp/ldexp and so never depends on the memory
// layout of long double; on x86 a copy of the memory image serves as a fast
// path that gives the same bytes and values (the portable forms stay exported
// so that this can be checked).
#pragma once

#include <cstddef>
#include <cstdint>

namespace QEL_platform {

constexpr size_t kExtendedSize = 10;

void ExtendedToBytes(long double Value, uint8_t* Bytes);
long double BytesToExtended(const uint8_t* Bytes);

void PortableExtendedToBytes(long double Value, uint8_t* Bytes);
long double PortableBytesToExtended(const uint8_t* Bytes);

}  // namespace QEL_platform
