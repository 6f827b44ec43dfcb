// The least-squares parabola y = k0 + k1 x + k2 x^2 through a set of points,
// shared by the curve fit and the statistical tables that interpolate
// between tabulated levels.
//
// Method: the normal equations in closed form over sums taken in extended
// precision of the data centred at their means (TMatrix::MeanVar), which
// keeps them well conditioned when x lies far from 0; the coefficients are
// then shifted back to the uncentred form. A coefficient the data cannot
// determine (fewer than three distinct x, or all x equal) comes out as 0.
#pragma once

#include <cstdint>

#include <qel/math/matrix/matrix.h>

namespace QEL_statis {

// Fits the points of columns 1 (x) and 2 (y), rows 1..N, of XY (N >= 3 is the
// caller's business). FitQual is r^2 of the fit, 1 when y does not vary.
void FitParabola(const QEL_matrix::TMatrix& XY, int32_t N, double& k0, double& k1, double& k2, double& FitQual);

}  // namespace QEL_statis
