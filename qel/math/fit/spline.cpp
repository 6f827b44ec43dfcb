// Cubic splines: tridiagonal and pentadiagonal solves without pivoting
// (both systems are diagonally dominant or positive definite).
#include <qel/math/fit/spline.h>

#include <algorithm>
#include <cmath>

namespace QEL_math2 {

// Solves the tridiagonal system with one forward sweep and one back substitution. y2 first holds
// the elimination factors. Fewer than two knots give all zeros. Two knots with both ends natural
// give zeros, i.e. a straight line.
std::vector<double> CubicSplineSecondDerivs(std::span<const double> X, std::span<const double> Y, bool Natural1,
                                            double Y1Dash, bool NaturalN, double YNDash) {
  const size_t n = X.size();
  std::vector<double> y2(n, 0.0), u(n, 0.0);
  if (n < 2) return y2;
  if (!Natural1) {
    // With a given start slope, the first equation becomes y2[0] = -0.5 y2[1] + u[0].
    y2[0] = -0.5;
    u[0] = (3 / (X[1] - X[0])) * ((Y[1] - Y[0]) / (X[1] - X[0]) - Y1Dash);
  }
  // After step i, the stored values satisfy y2[i] = y2[i] * y2[i + 1] + u[i] for back
  // substitution.
  for (size_t i = 1; i + 1 < n; ++i) {
    // sig is X[i]'s fractional place in [X[i-1], X[i+1]]. Equal spacing gives 0.5 and p = 2 + 0.5
    // y2[i-1].
    double sig = (X[i] - X[i - 1]) / (X[i + 1] - X[i - 1]);
    double p = sig * y2[i - 1] + 2;
    y2[i] = (sig - 1) / p;
    // Change of slope across knot i.
    u[i] = (Y[i + 1] - Y[i]) / (X[i + 1] - X[i]) - (Y[i] - Y[i - 1]) / (X[i] - X[i - 1]);
    u[i] = (6 * u[i] / (X[i + 1] - X[i - 1]) - sig * u[i - 1]) / p;
  }
  double qn = 0, un = 0;
  if (!NaturalN) {
    qn = 0.5;
    un = (3 / (X[n - 1] - X[n - 2])) * (YNDash - (Y[n - 1] - Y[n - 2]) / (X[n - 1] - X[n - 2]));
  }
  // At a natural end qn = un = 0, so y2[n-1] is 0. Otherwise the end-slope equation is solved
  // together with the last elimination pair.
  y2[n - 1] = (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1);
  // Counts k from n - 2 down to 0 without wrapping the unsigned index.
  for (size_t k = n - 1; k-- > 0;) y2[k] = y2[k] * y2[k + 1] + u[k];
  return y2;
}

double EvalCubicSpline(std::span<const double> X, std::span<const double> Y, std::span<const double> Y2, double x,
                       double& Deriv) {
  const size_t n = X.size();
  Deriv = 0;
  if (n == 0) return 0;
  if (n == 1) return Y[0];
  // First knot above x, clamped to 1..n-1 so that any x outside the knots uses the first or last
  // interval. Example with X = {0, 1, 2}: x = 5 gives lo 1, hi 2; x = -1 gives lo 0, hi 1; x = 1
  // picks [1, 2] with a = 1 and returns Y[1].
  size_t hi = std::upper_bound(X.begin(), X.end(), x) - X.begin();
  hi = std::clamp<size_t>(hi, 1, n - 1);
  size_t lo = hi - 1;
  // a and b are the linear weights, and a + b = 1.
  double h = X[hi] - X[lo], a = (X[hi] - x) / h, b = (x - X[lo]) / h;
  // Derivative of the value formula below, using da/dx = -1/h and db/dx = 1/h.
  Deriv = (Y[hi] - Y[lo]) / h - (3 * a * a - 1) / 6 * h * Y2[lo] + (3 * b * b - 1) / 6 * h * Y2[hi];
  // Linear interpolation plus a cubic term that vanishes at both knots.
  return a * Y[lo] + b * Y[hi] + ((a * a * a - a) * Y2[lo] + (b * b * b - b) * Y2[hi]) * (h * h) / 6;
}

// Solves (R + Lambda Q^T Q) gamma = Q^T Y for the interior second derivatives gamma, then forms g
// = Y - Lambda Q gamma. Outputs are written only when it succeeds.
bool PenalizedCubicSpline(std::span<const double> X, std::span<const double> Y, double Lambda,
                          std::vector<double>& Smoothed, std::vector<double>& SecondDerivs) {
  const size_t n = X.size();
  // !(Lambda >= 0) also rejects NaN. The !(>) test on X does the same.
  if (n < 3 || Y.size() != n || !(Lambda >= 0) || !std::isfinite(Lambda)) return false;
  for (size_t i = 1; i < n; ++i)
    if (!(X[i] > X[i - 1])) return false;
  // n = 3 gives a single equation.
  const size_t m = n - 2;  // interior knots
  std::vector<double> h(n - 1);
  for (size_t i = 0; i + 1 < n; ++i) h[i] = X[i + 1] - X[i];
  // Q (n x m): column j has 1/h[j], -1/h[j] - 1/h[j+1], 1/h[j+1] in rows j..j+2.
  auto q = [&](size_t j, int k) { return k == 0 ? 1 / h[j] : (k == 1 ? -1 / h[j] - 1 / h[j + 1] : 1 / h[j + 1]); };
  // A = R + Lambda Q^T Q, symmetric pentadiagonal: diagonals a0, a1, a2.
  std::vector<double> a0(m), a1(m, 0.0), a2(m, 0.0), rhs(m);
  for (size_t j = 0; j < m; ++j) {
    // R's diagonal (h[j] + h[j+1])/3 plus Lambda times the squared length of Q's column j.
    a0[j] = (h[j] + h[j + 1]) / 3 + Lambda * (q(j, 0) * q(j, 0) + q(j, 1) * q(j, 1) + q(j, 2) * q(j, 2));
    // Columns j and j+1 of Q overlap in rows j+1 and j+2.
    if (j + 1 < m) a1[j] = h[j + 1] / 6 + Lambda * (q(j, 1) * q(j + 1, 0) + q(j, 2) * q(j + 1, 1));
    // Columns j and j+2 share only row j+2. R has no entry this far from the diagonal.
    if (j + 2 < m) a2[j] = Lambda * q(j, 2) * q(j + 2, 0);
    rhs[j] = q(j, 0) * Y[j] + q(j, 1) * Y[j + 1] + q(j, 2) * Y[j + 2];
  }
  // Banded LDL^T of the positive definite A.
  std::vector<double> d(m), l1(m, 0.0), l2(m, 0.0);
  for (size_t j = 0; j < m; ++j) {
    double dj = a0[j];
    if (j >= 1) dj -= l1[j - 1] * l1[j - 1] * d[j - 1];
    if (j >= 2) dj -= l2[j - 2] * l2[j - 2] * d[j - 2];
    // A non-positive or NaN pivot returns false before any output is written.
    if (!(dj > 0)) return false;
    d[j] = dj;
    if (j + 1 < m) {
      double v = a1[j];
      // Follows from A[j+1][j] = l1[j] d[j] + l2[j-1] l1[j-1] d[j-1].
      if (j >= 1) v -= l2[j - 1] * l1[j - 1] * d[j - 1];
      l1[j] = v / dj;
    }
    if (j + 2 < m) l2[j] = a2[j] / dj;
  }
  std::vector<double> g(m);
  // Solves L z = rhs, then divides by D, then solves with L^T, all in place in g.
  for (size_t j = 0; j < m; ++j) {
    double v = rhs[j];
    if (j >= 1) v -= l1[j - 1] * g[j - 1];
    if (j >= 2) v -= l2[j - 2] * g[j - 2];
    g[j] = v;
  }
  for (size_t j = 0; j < m; ++j) g[j] /= d[j];
  for (size_t j = m; j-- > 0;) {
    if (j + 1 < m) g[j] -= l1[j] * g[j + 1];
    if (j + 2 < m) g[j] -= l2[j] * g[j + 2];
  }
  // Values: Y - Lambda Q gamma; second derivatives gamma, 0 at the ends.
  Smoothed.assign(Y.begin(), Y.end());
  SecondDerivs.assign(n, 0.0);
  // Column j of Q touches rows j..j+2, and gamma[j] is g'' at knot j + 1. With Lambda 0, Smoothed
  // stays equal to Y.
  for (size_t j = 0; j < m; ++j) {
    Smoothed[j] -= Lambda * q(j, 0) * g[j];
    Smoothed[j + 1] -= Lambda * q(j, 1) * g[j];
    Smoothed[j + 2] -= Lambda * q(j, 2) * g[j];
    SecondDerivs[j + 1] = g[j];
  }
  return true;
}

}  // namespace QEL_math2
