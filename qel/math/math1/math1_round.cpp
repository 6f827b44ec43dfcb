#include <qel/math/math1/math1_round.h>

#include <array>
#include <cmath>
#include <cstdlib>

#include <qel/platform/system/system.h>

namespace QEL_math1 {

namespace {

// 10^n, correctly rounded for |n| <= 27 in long double (10^27 is the largest
// power of ten whose digits fit the 64-bit mantissa); for negative n the
// quotient by the exact positive power keeps a single rounding.
long double Pow10(int n) {
  long double p = std::pow(10.0L, static_cast<long double>(std::abs(n)));
  return n >= 0 ? p : 1.0L / p;
}

// The scaled member w * 10^e, with one rounding when e is negative.
double Scaled(double w, int e) {
  if (e >= 0) return static_cast<double>(w * std::pow(10.0L, static_cast<long double>(e)));
  return static_cast<double>(w / std::pow(10.0L, static_cast<long double>(-e)));
}

enum class Direction { Nearest, Up, Down };

double Round125Towards(double x, Direction dir) {
  if (x == 0 || std::isnan(x)) return x == 0 ? 0.0 : x;
  if (std::isinf(x)) return x;
  double s = x >= 0 ? 1.0 : -1.0;
  double a = std::fabs(x);
  double L = std::log10(a);
  if (std::fabs(L - std::nearbyint(L)) < 1e-14) L = std::nearbyint(L);
  int e = static_cast<int>(std::floor(L));
  long double m = static_cast<long double>(a) / Pow10(e);
  // A double is the nearest to w * 10^e only within its own precision; such
  // a value must count as w, or the series would not map onto itself.
  if (std::fabs(m - std::nearbyint(m)) < 1e-14L * m) m = std::nearbyint(m);
  // Up and down swap their meaning on the mantissa for negative values.
  bool up = (dir == Direction::Up) == (x > 0);
  double w;
  if (dir == Direction::Nearest) {
    w = m < 1.5L ? 1 : m < 3 ? 2 : m < 8 ? 5 : 10;
  } else if (up) {
    w = m > 5 ? 10 : m > 2 ? 5 : m > 1 ? 2 : 1;
  } else {
    w = m < 2 ? 1 : m < 5 ? 2 : m < 10 ? 5 : 10;
  }
  return s * Scaled(w, e);
}

int32_t ClampToInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

constexpr std::array<int32_t, 12> kDegreeSteps = {1, 2, 3, 5, 10, 15, 20, 30, 60, 90, 180, 360};

// Index (0-based) of the step for v in units of `unit` among the first
// `count` steps: the first step >= v when rounding up (last if none), the
// last step <= v when rounding down (first if none).
int StepIndex(double v, double unit, int count, bool RoundUp) {
  if (RoundUp) {
    for (int i = 0; i < count; ++i)
      if (kDegreeSteps[i] / unit >= v) return i;
    return count - 1;
  }
  for (int i = count - 1; i >= 0; --i)
    if (kDegreeSteps[i] / unit <= v) return i;
  return 0;
}

}  // namespace

double Round125(double x) { return Round125Towards(x, Direction::Nearest); }
double RoundPos125(double x) { return Round125Towards(x, Direction::Up); }
double RoundNeg125(double x) { return Round125Towards(x, Direction::Down); }

int32_t IntPos(double x) { return ClampToInt32(std::ceil(x)); }
int32_t IntNeg(double x) { return ClampToInt32(std::floor(x)); }

void RoundDegrees(int32_t& Deg, int32_t& Min, int32_t& Sec, bool RoundUp) {
  if (Deg < 0 || Min < 0 || Sec < 0) {
    Deg = Min = Sec = 0;
    return;
  }
  if (Min > 59) Min = 59;
  if (Sec > 59) Sec = 59;
  double v = Deg + Min / 60.0 + Sec / 3600.0;
  if (Deg >= 1) {
    Min = Sec = 0;
    Deg = kDegreeSteps[StepIndex(v, 1, 12, RoundUp)];
  } else if (Min >= 1) {
    Sec = 0;
    int i = StepIndex(v, 60, 9, RoundUp);
    if (RoundUp && i == 8) {
      Deg = 1;
      Min = 0;
    } else {
      Min = kDegreeSteps[i];
    }
  } else if (Sec >= 1) {
    int i = StepIndex(v, 3600, 9, RoundUp);
    if (RoundUp && i == 8) {
      Min = 1;
      Sec = 0;
    } else {
      Sec = kDegreeSteps[i];
    }
  }
}

void CalcScalePars(int32_t NTicks, long double Low, long double High, long double& StartTick, long double& Distance,
                   uint16_t& NMinor) {
  if (Low == High) {
    StartTick = Low;
    Distance = 0;
    NMinor = 1;
    return;
  }
  const long double dir = Low < High ? 1 : -1;
  const long double span = std::fabs(High - Low);
  const int64_t ticks = std::llabs(static_cast<int64_t>(NTicks));
  if (ticks == 0) {
    Distance = 1;
    StartTick = std::trunc(Low) - 1;
    NMinor = span > 10 ? 1 : 5;
  } else {
    long double g = std::log10(span / ticks);
    long double f = g - std::trunc(g);
    if (std::fabs(f) < 1e-10L || std::fabs(f) > 0.9999999999L) {
      f = 0;
      g = std::nearbyint(g);
    }
    if (g < 0 && f != 0) g -= 1;
    if (f < 0) f += 1;
    const long double lambda2 = std::log10(2.0L), lambda5 = std::log10(5.0L);
    long double step;  // 1, 2 or 5
    if (f < lambda2 + 1e-10L) {
      step = 1;
      NMinor = 5;
    } else if (f < lambda5 + 1e-10L) {
      step = 2;
      NMinor = 4;
    } else {
      step = 5;
      NMinor = 5;
    }
    // The power is applied as an exact power of ten so that the distance is
    // exactly 20 rather than 10^1.30103 (19.9999...).
    long double e = std::trunc(g);
    if (!std::isfinite(e) || std::fabs(e) > 4900) {
      Distance = dir * step * std::pow(10.0L, e);
    } else {
      int n = static_cast<int>(e);
      Distance = dir * (n >= 0 ? step * std::pow(10.0L, static_cast<long double>(n))
                               : step / std::pow(10.0L, static_cast<long double>(-n)));
    }
    StartTick = (std::trunc(Low / Distance) - 1) * Distance;
  }
  // Advance onto the first tick at or beyond Low. The loop ends after a few
  // steps for every finite input; the progress check guards spans so small
  // against Low that adding the distance no longer changes the tick.
  const long double slack = 0.001L * std::fabs(Distance);
  for (int guard = 0; guard < 64 && dir * (Low - StartTick) > slack; ++guard) {
    long double next = StartTick + Distance;
    if (next == StartTick) break;
    StartTick = next;
  }
}

}  // namespace QEL_math1
