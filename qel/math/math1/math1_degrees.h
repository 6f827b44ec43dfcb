// Angles: conversions between decimal degrees and degrees/minutes/seconds,
// angle text, canonical ranges, and the direction of a vector.
//
// In the minute and second forms the sign of the angle lives on the degree
// part only; minutes and seconds are magnitudes. An angle between -1 and 0
// degrees keeps its sign through a negative zero in the degree part
// (std::signbit), so -0 degrees 30 minutes is -0.5 degrees.
#pragma once

#include <cstdint>
#include <string>

#include <qel/base/qelbase/qelbase.h>

namespace QEL_math1 {

using QEL_qelbase::TDegreeFormat;
using QEL_qelbase::dfDeg;
using QEL_qelbase::dfDegMin;
using QEL_qelbase::dfDegMinSec;
using QEL_qelbase::dfNumeric;

// The degree sign of the Latin-1 strings the libraries use.
inline constexpr char kDegreeSign = '\xB0';

// Text of an angle in decimal degrees. NDecimals (forced into 0..8) counts
// the decimals of the last field:
//   dfDeg        "12.35\xB0"
//   dfDegMin     "12\xB0 20.74'"   minutes in a field of NDecimals + 3
//   dfDegMinSec  "12\xB0 20' 44.16\""  minutes in 2, seconds in NDecimals + 3
//   dfNumeric    "12.35"
// The last field is rounded (halves away from zero) with the carry into the
// higher fields, so 59.999 minutes never prints as "60". A negative angle
// has "-" before its degrees, also when they are 0 ("-0\xB0 30'"); an angle
// that rounds to zero prints without a sign. Infinities and NaN give the
// plain number text.
std::string DegreeToStr(double Angle, TDegreeFormat Format, int32_t NDecimals);

// Converts in place between decimal degrees (dfDeg: Deg), degrees and
// decimal minutes (dfDegMin) and degrees, whole minutes and decimal seconds
// (dfDegMinSec). Min and Sec must lie in [0, 60]; otherwise EQELMath1Error
// "ConvertDegrees: invalid range of minutes" (or "... of seconds"). Unused
// parts are set to 0; dfNumeric and equal forms leave everything as it is
// except that unused parts are cleared.
void ConvertDegrees(double& Deg, double& Min, double& Sec, TDegreeFormat InFormat, TDegreeFormat OutFormat);

// The angle brought into [-pi, pi] (radians) or [-180, 180] (degrees).
double CanonicalAngleRadians(double x);
double CanonicalAngleDegrees(double x);

// The angle of the vector (x, y) against the positive x axis, in [0, 2 pi];
// the zero vector and (0, y < 0) give 3 pi / 2.
double AngleToXAxis(double x, double y);

}  // namespace QEL_math1
