/*
 * Formats and converts angles. DegreeToStr dispatches on the format and hands the minute and
 * second forms to SexagesimalText, which rounds once on an integer count of the smallest printed
 * unit. ConvertDegrees rewrites its three references in place after range checks, keeping the sign
 * on the degree part through WithSignOf and std::trunc. CanonicalAngle folds an angle into one
 * turn centred on zero and serves both the radian and the degree wrapper.
 */
#include <qel/math/math1/math1_degrees.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include <qel/platform/system/system.h>

namespace QEL_math1 {

using QEL_platform::Str;

namespace {

// Text of |Angle| in whole degrees, then `fields` sexagesimal fields, the
// last with NDecimals decimals. Rounding is done once, on the count of the
// smallest unit, so the carry ripples into the higher fields exactly.
std::string SexagesimalText(double Angle, int fields, int NDecimals) {
  // Example: 12.3456 in minutes with 2 decimals has per_degree 6000 and units 74074, so degrees is
  // 12 and the rest 2074 prints as "20.74'". With seconds, per_degree 360000 leaves a rest of
  // 124416, which splits into 20 minutes and 4416, printed as 44.16.
  long double scale = std::pow(10.0L, NDecimals);
  long double per_degree = (fields == 1 ? 60 : 3600) * scale;
  long double units = std::floor(std::fabs(static_cast<long double>(Angle)) * per_degree + 0.5L);
  long double degrees = std::floor(units / per_degree);
  long double rest = units - degrees * per_degree;  // exact: both are integers below 2^64
  if (rest < 0 || rest >= per_degree) rest = 0;      // only when the angle is beyond 2^64 units
  // The sign test uses the rounded count, so an angle such as -0.0001 that rounds to zero units
  // prints without "-".
  std::string text = (std::signbit(Angle) && units != 0 ? "-" : "") + Str(degrees, 1, 0) + kDegreeSign + " ";
  if (fields == 1) return text + Str(rest / scale, NDecimals + 3, NDecimals) + "'";
  long double per_minute = 60 * scale;
  long double minutes = std::floor(rest / per_minute);
  long double seconds = rest - minutes * per_minute;
  return text + Str(minutes, 2, 0) + "' " + Str(seconds / scale, NDecimals + 3, NDecimals) + "\"";
}

// The fraction keeps the sign of x.
double Frac(double x) { return x - std::trunc(x); }

// Applies the sign of the degree part (a negative zero included) to a
// magnitude.
double WithSignOf(double Deg, double magnitude) { return std::signbit(Deg) ? -magnitude : magnitude; }

// Reduces only when |x| is more than one turn, then shifts by one turn when x lies beyond half a
// turn. Examples: 370 becomes 10; 1e6 reduces to 280 and then to -80; exactly 180 stays 180; 360
// becomes 0.
double CanonicalAngle(double x, double full) {
  if (x > full) x = Frac(x / full) * full;
  if (x < -full) x = Frac(x / -full) * -full;
  if (x > full / 2) x -= full;
  if (x < -full / 2) x += full;
  return x;
}

}  // namespace

std::string DegreeToStr(double Angle, TDegreeFormat Format, int32_t NDecimals) {
  // Clamping first means -3 decimals act as 0 and 12 act as 8.
  NDecimals = std::clamp(NDecimals, 0, 8);
  switch (Format) {
    case dfDeg:
      return Str(Angle, 1, NDecimals) + kDegreeSign;
    case dfDegMin:
    case dfDegMinSec:
      // Infinities and NaN give plain number text, since their unit count would not be finite.
      if (!std::isfinite(Angle)) return Str(Angle, 1, NDecimals);
      return SexagesimalText(Angle, Format == dfDegMin ? 1 : 2, NDecimals);
    case dfNumeric:
    default:
      return Str(Angle, 1, NDecimals);
  }
}

void ConvertDegrees(double& Deg, double& Min, double& Sec, TDegreeFormat InFormat, TDegreeFormat OutFormat) {
  // Both ranges are checked before anything is written, so a failure leaves Deg, Min and Sec
  // untouched. The negated form of the test also rejects NaN.
  if (!(Min >= 0 && Min <= 60)) throw QEL_qelbase::EQELMath1Error("ConvertDegrees: invalid range of minutes");
  if (!(Sec >= 0 && Sec <= 60)) throw QEL_qelbase::EQELMath1Error("ConvertDegrees: invalid range of seconds");
  switch (OutFormat) {
    case dfDeg:
      if (InFormat == dfDegMin) {
        // Any fraction on Deg itself is dropped. The magnitude is built first and the sign of Deg
        // applied after, so -10 with 30 minutes gives -10.5 and -0 with 30 gives -0.5.
        Deg = WithSignOf(Deg, std::fabs(std::trunc(Deg)) + Min / 60);
      } else if (InFormat == dfDegMinSec) {
        // Fractional minutes are truncated here, since in this form Sec carries the remainder.
        Deg = WithSignOf(Deg, std::fabs(std::trunc(Deg)) + std::trunc(Min) / 60 + Sec / 3600);
      } else if (InFormat != dfDeg) {
        // Any other input form, such as dfNumeric, returns with all three values unchanged.
        return;
      }
      Min = Sec = 0;
      return;
    case dfDegMin:
      if (InFormat == dfDeg) {
        // Minutes come from the magnitude, so they stay non-negative. Example: -10.5 gives Min 30
        // and Deg -10.
        Min = Frac(std::fabs(Deg)) * 60;
        Deg = std::trunc(Deg);  // keeps -0 for angles in (-1, 0)
      } else if (InFormat == dfDegMinSec) {
        Min = Min + Sec / 60;
      } else if (InFormat != dfDegMin) {
        return;
      }
      Sec = 0;
      return;
    case dfDegMinSec:
      // Example: -10.51 gives Deg -10 and m 30.6, so Min is 30 and Sec 36 (up to rounding).
      if (InFormat == dfDeg) {
        double t = Deg;
        Deg = std::trunc(t);
        double m = Frac(std::fabs(t)) * 60;
        Min = std::trunc(m);
        Sec = Frac(m) * 60;
      } else if (InFormat == dfDegMin) {
        double m = Min;
        Min = std::trunc(m);
        Sec = Frac(m) * 60;
      }
      // Equal forms and dfNumeric input leave all three values as they are.
      return;
    default:
      return;
  }
}

double CanonicalAngleRadians(double x) { return CanonicalAngle(x, 2 * std::numbers::pi); }
double CanonicalAngleDegrees(double x) { return CanonicalAngle(x, 360); }

double AngleToXAxis(double x, double y) {
  constexpr double pi = std::numbers::pi;
  // Both y < 0 and the zero vector give 3 pi / 2.
  if (x == 0) return y > 0 ? pi / 2 : 3 * pi / 2;
  double angle = std::atan(y / x);
  // atan only covers (-pi/2, pi/2). Adding pi moves vectors in the left half to the opposite side,
  // and the 2 pi shift lifts the fourth quadrant. Example: (1, -1) gives -pi/4 + 2 pi = 7 pi / 4.
  if (x < 0) angle += pi;
  if (angle < 0) angle += 2 * pi;
  return angle;
}

}  // namespace QEL_math1
