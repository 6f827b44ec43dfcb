// The generated isotope-mass table behind IsotopeMass (cdata.h); internal.
#pragma once

#include <cstdint>

namespace QEL_CData::detail {

// The isotopes of one element: mass numbers First .. First+Count-1, whose
// masses start at kIsotopeMasses[Offset].
struct TIsotopeRun {
  int32_t First;
  int32_t Count;
  int32_t Offset;
};

extern const TIsotopeRun kIsotopeRuns[103];
extern const double kIsotopeMasses[];

}  // namespace QEL_CData::detail
