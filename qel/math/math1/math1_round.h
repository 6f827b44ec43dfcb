// Nice numbers for chart axes: rounding onto the 1-2-5 series, integer
// ceiling and floor, degree steps, and tick parameters of an axis.
#pragma once

#include <cstdint>

namespace QEL_math1 {

// Round125 maps x onto the nearest member of +-{1, 2, 5} * 10^k in the
// sense of the thresholds 1.5, 3 and 8 of the mantissa m in [1, 10): below
// 1.5 gives 1, below 3 gives 2, below 8 gives 5, otherwise 10. RoundPos125
// rounds towards +infinity, RoundNeg125 towards -infinity. 0 gives 0. A
// value within 1e-14 (relative) of a power of ten counts as that power, so
// 1000 stays 1000 although its logarithm is inexact. The mantissa is taken
// as x / 10^k and snapped to a whole number within 1e-14, so members of the
// series (the doubles nearest to them) map onto themselves.
double Round125(double x);
double RoundPos125(double x);
double RoundNeg125(double x);

// Smallest integer >= x and largest integer <= x. Values beyond the 32-bit
// range are clamped to it; NaN gives 0.
int32_t IntPos(double x);
int32_t IntNeg(double x);

// Rounds an angle of whole degrees, minutes and seconds onto the steps
// 1, 2, 3, 5, 10, 15, 20, 30, 60, 90, 180, 360 of its largest non-zero unit
// (degrees, else minutes, else seconds), up or down. A negative part sets
// all three to 0; minutes and seconds above 59 count as 59. Rounding 45
// minutes up gives 1 degree; degrees never exceed 360 when rounding up and
// never fall below 1 when rounding down.
void RoundDegrees(int32_t& Deg, int32_t& Min, int32_t& Sec, bool RoundUp);

// First tick and tick distance of a chart axis from Low to High with about
// NTicks intervals. The distance is dir * {1, 2, 5} * 10^k (dir = -1 for a
// reversed axis, Low > High); NMinor is the number of minor intervals per
// major one (5, 4, 5 for the steps 1, 2, 5). StartTick is the first
// multiple of the distance at or beyond Low, with a slack of 0.001 of the
// distance. NTicks = 0 chooses the distance 1 and NMinor 1 for a span above
// 10 (else 5); Low = High gives Distance 0 and NMinor 1. A negative NTicks
// counts as its magnitude. Extended precision throughout.
void CalcScalePars(int32_t NTicks, long double Low, long double High, long double& StartTick, long double& Distance,
                   uint16_t& NMinor);

}  // namespace QEL_math1
