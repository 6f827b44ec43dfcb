// Number and time text.
//
// All number text comes from the platform's classic formatter
// (QEL_platform::Str): fixed-point text with exact halves rounded away from
// zero, or the exponent form "d.ddddE+dddd"; these routines only choose the
// form and width and adjust the padding.
#pragma once

#include <cstdint>
#include <string>

namespace QEL_stringl {

// x with width |Width| and Decimals decimals. Decimals = -2 asks for the
// exponent form with a two-digit exponent in |Width| characters; a value
// whose exponent needs more digits gives |Width| stars. A negative Width pads
// with zeros instead of blanks, after the sign ("-0005").
std::string strff(long double x, int Width, int Decimals);
// strff with a "+" in front of values >= 0, taking the place of the last
// padding character when there is one.
std::string strffForcePlus(long double x, int Width, int Decimals);
// Fixed notation when |x| suits Decimals (0..8: from 10^-Decimals up to 9
// digits before the point for 0 decimals, 8 - Decimals digits otherwise),
// otherwise strff(x, Width + 6, -2). Zero always
// counts as suitable.
std::string FormatData(double x, int Width, int Decimals);
// x with SigDig significant digits in Width characters, falling back to the
// exponent form when the fixed form would not fit. Strip removes the padding.
std::string SigDigStr(double x, int Width, int SigDig);
std::string SigDigStr(double x, int Width, int SigDig, bool Strip);

// Kind 0 "TRUE"/"FALSE", 1 "T"/"F", 2 ".T."/".F.", 3 "1"/"0", 4 "-1"/"0",
// 5 "FF"/"00"; any other Kind "TRUE"/"FALSE".
std::string BoolToStr(bool b, int Kind);
std::string BinString(bool b, const std::string& IfTrue, const std::string& IfFalse);

// Seconds as time text (negative counts as 0):
//   0 hh:mm:ss.cc   1 hh:mm:ss   2 hhhmm ("10h05", hour blank-padded)
//   3 hhhmm'ss"     4 hh:mm      5 12-hour clock " 1:05p"
// any other Format gives "". Hours above 99 take more places.
std::string TimeString(double Seconds, uint8_t Format);

}  // namespace QEL_stringl
