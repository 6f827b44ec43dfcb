// Number scanners for attribute values and number text in files.
//
// The string scanners take a 1-based position Pos (1..length+1; values
// outside are moved to the nearest end) and leave it on the first character
// that is not part of the number, so numbers can be read one after another.
// Malformed numbers never raise: they give 0 or the value read so far.
//
// ScanDecimal and ScanHex saturate instead of wrapping: a decimal beyond the
// 32-bit range gives INT32_MAX or INT32_MIN, a hexadecimal number beyond 32
// bits gives $FFFFFFFF. The digits are consumed either way. Up to eight hex
// digits are a 32-bit pattern, so "$FFFFFFFF" is -1.
//
// ScanFPNum runs a small automaton over the characters (blanks, sign,
// integer digits, decimal separator, fraction digits, "E", exponent sign,
// exponent digits) and converts the collected text with correct rounding,
// independent of the locale. DecPMode chooses the separator: 1 ".", 2 ",",
// 3 either, other values none. A second separator or a malformed start gives
// 0; "5." is 5; an exponent marker without digits ("2Ex") counts as no
// exponent. Exponents beyond 4200 stop growing and the result is clamped to
// +-uc_MaxDouble (1.7E308).
#pragma once

#include <cstdint>
#include <string>

#include <qel/platform/streams/streams.h>

namespace QEL_streams {

int32_t ScanDecimal(const std::string& Text, int& Pos);
int32_t ScanHex(const std::string& Text, int& Pos);
double ScanFPNum(const std::string& Text, bool AllowExponent, int32_t DecPMode, int& Pos);

// The stream forms read from the stream's position. ScanStreamDecimal skips
// blanks, takes one sign and the digits (saturating like ScanDecimal) and
// leaves the stream on the byte that ended the number, so a following
// ReadLnStream still sees the rest of the line. ScanStreamFPNum runs the
// automaton on bytes (TAB, CR and LF count as leading blanks; an exponent
// marker must be followed by a sign or digit) and leaves the stream on the
// byte that stopped it, or at the end when the stream ran out.
int32_t ScanStreamDecimal(QEL_platform::TStream& Stream);
double ScanStreamFPNum(QEL_platform::TStream& Stream, bool AllowExponent, int32_t DecPMode);

}  // namespace QEL_streams
