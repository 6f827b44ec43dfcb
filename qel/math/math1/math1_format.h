// Numbers as text: fixed, scientific and engineering notation, integers in
// bases 10, 16, 8 and 2, Roman numerals, and the bytes of floating values.
#pragma once

#include <cstdint>
#include <string>

namespace QEL_math1 {

// Fixed notation with exactly Decimals decimals, right-aligned in at least
// Width characters (Decimals >= 0); Decimals = -2 gives scientific notation
// in Width characters with a two-digit exponent ("-1.2345E+03"), or Width
// stars when the exponent needs three or more digits. Other negative
// Decimals give the classic exponent form with four exponent digits.
// Infinities and NaN give "+Inf", "-Inf" and "Nan".
std::string strf(double x, int32_t Width, int32_t Decimals);

// Scientific notation with a leading "0.": " 0.1235E+04" for 1234.56 with
// Digits 4 (Digits significant digits, forced into 2..15), left-padded to
// Width characters (forced into 8..40). The exponent has two digits, more
// only when it needs them.
std::string MakeEFormat(double x, int32_t Width, int32_t Digits);

// Engineering notation with an SI prefix letter (a f p n u m, k M G T) for
// the power 10^(3k), k = -6..4. Prec (forced into -9..9) asks for |Prec|
// significant digits when |Prec| > 1; for Prec < -1 the prefix letter takes
// the place of the decimal point ("4k70" for 4700 with Prec -3), otherwise
// it is appended ("4.70k" with Prec 3). A mantissa rounded up to 1000 is not
// re-normalised.
std::string EEngStr(double x, int32_t Prec);

// Exactly NDig digits (0 counts as 1) of |value|, higher digits cut off,
// "-" in front of negative values: Decimal(-7, 3) = "-007".
std::string Decimal(int32_t value, uint8_t NDig);
// The lowest NDig digits (0 counts as 1; at most 8, 11 and 32) of the value
// taken as unsigned, most significant first: Hex(255, 4) = "00FF",
// Hex(-1, 8) = "FFFFFFFF".
std::string Hex(int32_t value, uint8_t NDig);
std::string Octal(int32_t value, uint8_t NDig);
std::string Bin(int32_t value, uint8_t NDig);

// Roman numeral by greedy composition (3999 = "MMMCMXCIX", 10000 = ten
// "M"); empty for values <= 0 or >= 30000.
std::string Roman(int32_t value);

// The bytes of the value's memory representation, most significant first,
// as uppercase hex: 16 characters for a double, 8 for a float, 20 for the
// 80-bit extended format. The readers take exactly that many hex digits in
// either case and raise EQELError ("HexToDouble: invalid hex string \"...\"")
// otherwise; HexToDouble(FPNumToHex(x)) restores x bit for bit.
std::string FPNumToHex(double x);
std::string FPNumToHex(float x);
std::string FPNumToHex(long double x);
double HexToDouble(const std::string& s);
float HexToSingle(const std::string& s);
long double HexToExtended(const std::string& s);

// The decimal integer s (optional blanks around it, optional sign), or
// Default when s is empty, malformed or outside the 32-bit range.
int32_t StrToIntDefault(const std::string& s, int32_t Default);

}  // namespace QEL_math1
