// The number tokens of free-format text input, checked and converted.
//
// ParseIntegerToken accepts [+|-] decimal digits, or [+|-] "$" and hexadecimal
// digits (either case). Bits is 32 or 64: a decimal value must fit the signed
// type; a hexadecimal one may use all Bits as two's complement ($FFFFFFFF is -1
// in 32 bits) before the sign is applied. ParseRealToken accepts [+|-] digits
// [. digits] [E|e [+|-] digits] with at least one mantissa digit, and converts
// with correct rounding to the target type, independent of the locale; a value
// beyond the type's range is refused, one below it becomes a denormal or zero.
// Both return false, leaving Value alone, for any other text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace QEL_platform {

// Tokens longer than this are refused without conversion: no valid number of
// ours needs more, and a bounded token keeps huge garbage cheap.
constexpr size_t kMaxNumberToken = 4096;

[[nodiscard]] bool ParseIntegerToken(const std::string& Token, int Bits, int64_t& Value);
[[nodiscard]] bool ParseRealToken(const std::string& Token, double& Value);
[[nodiscard]] bool ParseRealToken(const std::string& Token, long double& Value);

}  // namespace QEL_platform
