// Helpers shared by the test routines of the statistics module.
#pragma once

#include <vector>

#include <qel/math/vector/vector.h>

namespace QEL_statis {

// The values of Data; EQELStatisError naming the routine for a missing
// vector or an infinite or NaN value.
std::vector<double> CheckedValues(const char* routine, const QEL_vector::TVector* Data);

}  // namespace QEL_statis
