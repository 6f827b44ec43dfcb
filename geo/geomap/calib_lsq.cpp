/*
 * Least-squares solvers for the calibration fits: SolveLeastSquares decomposes the design matrix
 * once by singular value decomposition and back-substitutes every right-hand side against it, and
 * FitLine fits a straight line from centred sums.
 */
#include <qel/geo/geomap/calib_lsq.h>

#include <algorithm>
#include <cmath>

#include <qel/math/matrix/svd.h>

namespace QEL_geomap::detail {

using QEL_matrix::TMatrix;
using QEL_vector::TVector;

bool SolveLeastSquares(const std::vector<double>& Design, int NumCols,
                       const std::vector<const std::vector<double>*>& Rhs,
                       const std::vector<std::span<double>>& Solutions) {
  // The row count comes from the element count: 12 values with NumCols = 3 give 4 rows.
  if (NumCols < 1 || Design.empty() || Design.size() % NumCols != 0) return false;
  const int rows = static_cast<int>(Design.size() / NumCols);
  for (double v : Design)
    if (!std::isfinite(v)) return false;
  for (const auto* b : Rhs)
    for (double v : *b)
      if (!std::isfinite(v)) return false;
  // TMatrix takes columns before rows; a, v and w as the decomposition leaves them are reused for
  // every right-hand side.
  TMatrix a(NumCols, rows, std::span<const double>(Design));
  TMatrix v(NumCols, NumCols);
  TVector w(NumCols);
  if (!QEL_matrix::SingularValueDecomposition(&a, &v, &w)) return false;
  double wmax = 0;
  for (int k = 1; k <= NumCols; ++k) wmax = std::max(wmax, w(k));
  for (int k = 1; k <= NumCols; ++k)
    if (w(k) < 1e-14 * wmax) w(k) = 0;
  for (size_t r = 0; r < Rhs.size(); ++r) {
    TVector b{std::span<const double>(*Rhs[r])};
    TVector x(NumCols);
    if (!QEL_matrix::SVDBackSubstitution(&a, &v, &w, nullptr, &x, &b)) return false;
    // TVector indices start at 1, so coefficient k is x(k + 1).
    for (int k = 0; k < NumCols; ++k) Solutions[r][k] = x(k + 1);
  }
  return true;
}

bool FitLine(std::span<const double> x, std::span<const double> y, double& Intercept, double& Slope) {
  const size_t n = x.size();
  if (n < 2) return false;
  // Centred sums: no cancellation for pixel radii of a million.
  long double mx = 0, my = 0;
  for (size_t i = 0; i < n; ++i) mx += x[i], my += y[i];
  mx /= n, my /= n;
  long double sxx = 0, sxy = 0;
  for (size_t i = 0; i < n; ++i) {
    sxx += (x[i] - mx) * (x[i] - mx);
    sxy += (x[i] - mx) * (y[i] - my);
  }
  if (!(sxx > 0)) return false;
  Slope = static_cast<double>(sxy / sxx);
  // Example: points (0, 1) and (2, 5) give means 1 and 3, sxx = 2 and sxy = 4, so the slope is 2
  // and the intercept is 3 - 2 * 1 = 1.
  Intercept = static_cast<double>(my - sxy / sxx * mx);
  return true;
}

}  // namespace QEL_geomap::detail
