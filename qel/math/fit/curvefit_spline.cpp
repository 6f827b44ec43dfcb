// TCurveFit: the interpolating cubic spline and Reinsch's smoothing spline.
#include <qel/math/fit/curvefit.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include <qel/base/qelbase/errors.h>
#include <qel/math/fit/spline.h>

namespace QEL_math2 {

namespace {

// The points sorted by x; false when two share an x.
bool SortedPoints(const TCurveFit& cf, std::vector<double>& xs, std::vector<double>& ys) {
  const int32_t n = cf.NumData();
  std::vector<int32_t> idx(n);
  // Point indices are 1-based, so the index list starts at 1. stable_sort orders the indices by x
  // without moving the stored points. The loop then checks each neighbour pair for equal x: for x
  // values 1, 1, 2 it returns false at i = 1.
  std::iota(idx.begin(), idx.end(), 1);
  std::stable_sort(idx.begin(), idx.end(), [&](int32_t a, int32_t b) { return cf.GetDataX(a) < cf.GetDataX(b); });
  xs.resize(n);
  ys.resize(n);
  for (int32_t i = 0; i < n; ++i) {
    xs[i] = cf.GetDataX(idx[i]);
    ys[i] = cf.GetDataY(idx[i]);
    if (i > 0 && !(xs[i] > xs[i - 1])) return false;
  }
  return true;
}

}  // namespace

void TCurveFit::BuildSpline() {
  // Too few points and a repeated x throw the same message, so a duplicate x is reported even when
  // there are enough points.
  if (!SortedPoints(*this, sx_, sy_) || sx_.size() < 2) {
    throw EQELMath2Error(QEL_qelbase::RoutineMessage(
        "CubicSpline", "needs at least two points with distinct x values"));
  }
  s2_ = CubicSplineSecondDerivs(sx_, sy_, natural1_, y1Dash_, naturalN_, yNDash_);
  splineValid_ = true;
}

double TCurveFit::CubicSpline(double x) {
  // The knots and second derivatives are built once and reused while splineValid_ stays true. The
  // slope that EvalCubicSpline also computes is discarded here.
  if (!splineValid_) BuildSpline();
  double deriv;
  return EvalCubicSpline(sx_, sy_, s2_, x, deriv);
}

void TCurveFit::BuildSmoothedSpline() {
  // The flag is set before the checks, so a failure is cached as well. Later calls return Valid
  // false without sorting again.
  smoothValid_ = true;
  smoothOk_ = SortedPoints(*this, mx_, my_) && mx_.size() >= 3;
  if (!smoothOk_) return;
  std::vector<double> g(mx_.size());
  smoothOk_ = PenalizedCubicSpline(mx_, my_, smoothing_, g, mc2_);
  // my_ now holds the smoothed ordinates g, so evaluation interpolates through them with the
  // second derivatives in mc2_.
  my_ = g;
}

double TCurveFit::SmoothedSpline(double x, double& Deriv, bool& Valid) {
  if (!smoothValid_) BuildSmoothedSpline();
  Valid = smoothOk_;
  Deriv = 0;
  if (!Valid) return 0;
  return EvalCubicSpline(mx_, my_, mc2_, x, Deriv);
}

}  // namespace QEL_math2
