// Least squares for the calibration fits: one decomposition of the design
// matrix, solved for several right-hand sides. Singular values below 1e-14
// of the largest are set to 0, so rank-deficient designs (too few or
// collinear points) give the minimum-norm solution rather than a blow-up.
#pragma once

#include <span>
#include <vector>

namespace QEL_geomap::detail {

// Design is row-major, NumCols columns. Solutions[k] receives the
// coefficients for Rhs[k]. False (Solutions untouched) without rows, for a
// non-finite element or when the decomposition fails.
bool SolveLeastSquares(const std::vector<double>& Design, int NumCols,
                       const std::vector<const std::vector<double>*>& Rhs,
                       const std::vector<std::span<double>>& Solutions);

// y = Slope x + Intercept by least squares; false for fewer than 2 points or
// all x equal (outputs untouched).
bool FitLine(std::span<const double> x, std::span<const double> y, double& Intercept, double& Slope);

}  // namespace QEL_geomap::detail
