// Shared constants of the geodesy module's implementation.
#pragma once

namespace QEL_geobasics::internal {

inline constexpr long double kPi = 3.14159265358979323846264338327950288L;
inline constexpr long double kDegToRad = kPi / 180;
inline constexpr long double kRadToDeg = 180 / kPi;

}  // namespace QEL_geobasics::internal
