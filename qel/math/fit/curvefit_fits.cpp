// TCurveFit: the fits (closed-form, polynomial by SVD, circle, the
// linearisable curves) and the regression ANOVA.
#include <qel/math/fit/curvefit.h>

#include <array>
#include <cmath>
#include <vector>

#include <qel/base/qelbase/errors.h>
#include <qel/math/fit/curvefit_internal.h>
#include <qel/math/matrix/svd.h>
#include <qel/math/statis/parabola.h>

namespace QEL_math2 {

namespace {

// Every error of these fits leaves through here, so the caller always gets EQELMath2Error with the
// routine name in front of the text.
[[noreturn]] void Fail(const char* routine, const char* text) {
  throw EQELMath2Error(QEL_qelbase::RoutineMessage(routine, text));
}

// Straight line v = k u + d from the sums of a transformed pair; r^2 as fit
// quality (1 when v does not vary). All zero when u does not vary.
void LineFromSums(long double n, long double su, long double sv, long double suu, long double svv, long double suv,
                  double& k, double& d, double& r2) {
  // Zeroing first means that the early return for a u without spread leaves k, d and r² at 0.
  k = d = r2 = 0;
  // Corrected sums of squares and products. For example, lxx = Σu² − (Σu)²/n, so for u = 1, 2, 3
  // it is 14 − 36/3 = 2.
  long double lxx = suu - su * su / n, lyy = svv - sv * sv / n, lxy = suv - su * sv / n;
  if (lxx == 0) return;
  long double kk = lxy / lxx;
  k = static_cast<double>(kk);
  d = static_cast<double>((sv - kk * su) / n);
  // r² = lxy²/(lxx lyy). A constant v gives lyy = 0 and is counted as a perfect fit.
  r2 = lyy != 0 ? static_cast<double>(lxy * lxy / (lxx * lyy)) : 1;
}

// Three-parameter least squares from the normal equations M c = r
// (symmetric 3 x 3) by elimination with partial pivoting; false when
// singular. r2 from the residual sum SSres = svv - c.r.
bool Solve3(std::array<std::array<long double, 3>, 3> M, std::array<long double, 3> r, std::array<long double, 3>& c) {
  // M arrives by value and rhs is a copy, so elimination can overwrite both while the caller's r
  // stays intact for R2Of3.
  std::array<long double, 3> rhs = r;
  for (int col = 0; col < 3; ++col) {
    // Partial pivoting makes the row with the largest magnitude in this column the pivot, which
    // keeps every factor f at most 1 in size.
    int piv = col;
    for (int i = col + 1; i < 3; ++i)
      if (std::fabs(M[i][col]) > std::fabs(M[piv][col])) piv = i;
    // Only an exactly zero pivot counts as singular; a tiny one passes and yields large
    // coefficients.
    if (M[piv][col] == 0) return false;
    std::swap(M[piv], M[col]);
    std::swap(rhs[piv], rhs[col]);
    for (int i = col + 1; i < 3; ++i) {
      long double f = M[i][col] / M[col][col];
      for (int j = col; j < 3; ++j) M[i][j] -= f * M[col][j];
      rhs[i] -= f * rhs[col];
    }
  }
  // Back substitution runs from the last row up. Each c[j] with j > i was set in an earlier pass,
  // so c needs no initial value.
  for (int i = 2; i >= 0; --i) {
    long double v = rhs[i];
    for (int j = i + 1; j < 3; ++j) v -= M[i][j] * c[j];
    c[i] = v / M[i][i];
  }
  return true;
}

double R2Of3(long double n, long double sv, long double svv, const std::array<long double, 3>& c,
             const std::array<long double, 3>& r) {
  long double sst = svv - sv * sv / n;
  // For a least-squares solution the residual sum equals Σv² − c·r, so no pass over the points is
  // needed.
  long double ssres = svv - (c[0] * r[0] + c[1] * r[1] + c[2] * r[2]);
  if (sst == 0) return 1;
  double q = static_cast<double>(1 - ssres / sst);
  // Rounding can push ssres slightly above sst, so the result is clamped at 0.
  return q < 0 ? 0 : q;
}

// r^2 between fitted and observed values by the raw-sum formula of the fits.
double FitR2(const std::vector<double>& fit, const std::vector<double>& obs) {
  long double n = static_cast<long double>(obs.size()), sf = 0, so = 0, sff = 0, soo = 0, sfo = 0;
  for (size_t i = 0; i < obs.size(); ++i) {
    sf += fit[i]; so += obs[i]; sff += fit[i] * fit[i]; soo += obs[i] * obs[i]; sfo += fit[i] * obs[i];
  }
  long double lff = sff - sf * sf / n, loo = soo - so * so / n;
  // No spread in either series, or all-zero squares, gives 0 rather than a division by zero.
  if (!(sff > 0 && soo > 0 && lff != 0 && loo != 0)) return 0;
  long double r = (sfo - sf * so / n) / std::sqrt(std::fabs(loo * lff));
  return static_cast<double>(r * r);
}

// Least squares of v on t^1..t^Order and 1, t = (x - c)/s, by the singular
// value decomposition. b[j] is the coefficient of t^j (b[0] the constant).
bool PolyBySVD(const std::vector<double>& xs, const std::vector<double>& v, int Order, double c, double s,
               std::vector<double>& b, std::vector<double>& se, double& FitQual, bool& Singular) {
  // p = Order + 1 unknowns: one per power of t plus the constant.
  const int32_t n = static_cast<int32_t>(xs.size()), p = Order + 1;
  QEL_matrix::TMatrix A, V;
  QEL_vector::TVector W, X, B, E;
  A.Resize(p, n);
  double* a = A.Data();
  const std::ptrdiff_t st = A.Stride();
  for (int32_t i = 0; i < n; ++i) {
    // Row i of the design matrix holds t, t², ..., t^Order and then 1 in the last column; for t =
    // 2 and Order 2 that is 2, 4, 1.
    double t = (xs[i] - c) / s, pw = 1;
    for (int j = 0; j < Order; ++j) a[i * st + j] = (pw *= t);
    a[i * st + Order] = 1;
  }
  if (!B.Resize(n)) return false;
  std::copy(v.begin(), v.end(), B.Data());
  if (!QEL_matrix::SingularValueDecomposition(&A, &V, &W)) return false;
  double wmax = 0;
  for (int j = 1; j <= p; ++j) wmax = std::max(wmax, W.GetVal(j));
  // Singular values under 1e-14 of the largest are set to zero, so the back-substitution drops
  // those directions instead of dividing by almost nothing; Singular reports that this happened.
  for (int j = 1; j <= p; ++j)
    if (W.GetVal(j) < 1E-14 * wmax) {
      W.Data()[j - 1] = 0;
      Singular = true;
    }
  if (!QEL_matrix::SVDBackSubstitution(&A, &V, &W, &E, &X, &B)) return false;
  b.assign(p, 0);
  se.assign(p, 0);
  // The constant sits in the last column, so X(p) becomes b[0] and X(j) for j = 1..Order becomes
  // the coefficient of t^j.
  b[0] = X.GetVal(p);
  se[0] = E.GetVal(p);
  for (int j = 1; j <= Order; ++j) {
    b[j] = X.GetVal(j);
    se[j] = E.GetVal(j);
  }
  std::vector<double> fit(n);
  long double ssres = 0;
  // Horner evaluation from b[Order] down gives each fitted value; the squared residuals feed the
  // variance estimate.
  for (int32_t i = 0; i < n; ++i) {
    double t = (xs[i] - c) / s, y = b[Order];
    for (int j = Order - 1; j >= 0; --j) y = y * t + b[j];
    fit[i] = y;
    ssres += (v[i] - y) * (v[i] - y);
  }
  FitQual = FitR2(fit, v);
  // sigma² = SSres/(n − p); without spare degrees of freedom sigma is 0. The values from E are
  // multiplied by sigma to give the standard errors.
  double sigma = n > p ? static_cast<double>(std::sqrt(ssres / (n - p))) : 0;
  for (double& e : se) e *= sigma;
  return true;
}

}  // namespace

void TCurveFit::CalcLinFit(double& k, double& d, double& FitQual) const {
  // Outputs are zeroed before the check, so a raised error or an x without spread still leaves 0
  // behind.
  k = d = FitQual = 0;
  if (n_ < 2) Fail("CalcLinFit", "not enough data points");
  double mx, my, var;
  // Only the means are used; var is written twice and discarded.
  ColumnMeanVar(1, mx, var);
  ColumnMeanVar(2, my, var);
  long double su = 0, sv = 0, suu = 0, svv = 0, suv = 0;
  const double* p = data_->Data();
  const std::ptrdiff_t st = data_->Stride();
  // Centring on the means keeps large offsets in x and y from cancelling digits in the products.
  // su and sv come out near zero, yet they enter the formulas as computed.
  for (int32_t i = 0; i < n_; ++i) {
    long double u = p[i * st] - mx, v = p[i * st + 1] - my;
    su += u; sv += v; suu += u * u; svv += v * v; suv += u * v;
  }
  // D = n Σu² − (Σu)² is zero when all x are equal; the outputs then stay 0.
  long double D = n_ * suu - su * su;
  if (D == 0) return;
  long double kk = (n_ * suv - su * sv) / D;
  long double dd = (suu * sv - su * suv) / D;
  k = static_cast<double>(kk);
  // dd is the intercept in centred coordinates. Substituting u = x − mx and v = y − my gives d =
  // dd − kk mx + my; for (1,2), (2,4), (3,6): mx = 2, my = 4, kk = 2, dd = 0, so d = 0.
  d = static_cast<double>(dd - kk * mx + my);
  long double den = svv - sv * sv / n_;
  // FitQual is the explained share of Σ(v − v̄)², and a constant y counts as a perfect fit. In the
  // example above den = 8 and the numerator is 2·4 = 8, so FitQual = 1.
  FitQual = den == 0 ? 1.0 : static_cast<double>((sv * dd + kk * suv - sv * sv / n_) / den);
}

void TCurveFit::CalcParabolFit(double& k0, double& k1, double& k2, double& FitQual) const {
  k0 = k1 = k2 = FitQual = 0;
  if (n_ < 3) Fail("CalcParabolFit", "not enough data points");
  // n_ is passed because rows beyond NumData are spare capacity.
  QEL_statis::FitParabola(*data_, n_, k0, k1, k2, FitQual);
}

bool TCurveFit::CalcPolyFit(uint8_t Order, std::span<double> Coeffs, double& FitQual, bool& Singular,
                            std::span<double> StdErrs) const {
  // c = 0 and scale 1 make t = x, so the coefficients come back in plain powers of x.
  double c = 0;
  FitQual = 0;
  Singular = false;
  if (Coeffs.size() < static_cast<size_t>(Order) + 1) Fail("CalcPolyFit", "coefficient array is too short");
  // Order + 1 parameters need at least as many points, so the design matrix never has fewer rows
  // than columns.
  if (n_ < Order + 1) Fail("CalcPolyFit", "not enough data points");
  std::vector<double> xs(n_), ys(n_), b, se;
  for (int32_t i = 0; i < n_; ++i) { xs[i] = GetDataX(i + 1); ys[i] = GetDataY(i + 1); }
  if (!PolyBySVD(xs, ys, Order, c, 1, b, se, FitQual, Singular)) return false;
  for (int j = 0; j <= Order; ++j) {
    Coeffs[j] = b[j];
    // StdErrs may be shorter or empty; only the slots it has are filled.
    if (StdErrs.size() > static_cast<size_t>(j)) StdErrs[j] = se[j];
  }
  return true;
}

bool TCurveFit::CalcCenteredPolyFit(uint8_t Order, std::span<double> Coeffs, double& XCenter, double& FitQual,
                                    bool& Singular, std::span<double> StdErrs) const {
  FitQual = 0;
  Singular = false;
  if (Coeffs.size() < static_cast<size_t>(Order) + 1) Fail("CalcCenteredPolyFit", "coefficient array is too short");
  if (n_ < Order + 1) Fail("CalcCenteredPolyFit", "not enough data points");
  double mx, vx, my, vy;
  ColumnMeanVar(1, mx, vx);
  ColumnMeanVar(2, my, vy);
  if (XCenter == 0) XCenter = mx;
  double s = std::sqrt(vx);
  // All x equal gives zero spread, and 1 then avoids a division by zero in t.
  if (s == 0) s = 1;
  std::vector<double> xs(n_), v(n_), b, se;
  // The fit is made to y minus its mean, and that mean is added back to Coeffs[0] below.
  for (int32_t i = 0; i < n_; ++i) { xs[i] = GetDataX(i + 1); v[i] = GetDataY(i + 1) - my; }
  if (!PolyBySVD(xs, v, Order, XCenter, s, b, se, FitQual, Singular)) return false;
  double sp = 1;
  for (int j = 0; j <= Order; ++j) {
    // With t = (x − XCenter)/s, b_j t^j = (b_j/s^j)(x − XCenter)^j; for s = 2, b₂ = 8 becomes 2.
    // The standard errors scale the same way.
    Coeffs[j] = b[j] / sp + (j == 0 ? my : 0);
    if (StdErrs.size() > static_cast<size_t>(j)) StdErrs[j] = se[j] / sp;
    sp *= s;
  }
  return true;
}

void TCurveFit::CalcCircleFit(double& Radius, double& CenterX, double& CenterY) const {
  Radius = CenterX = CenterY = 0;
  if (n_ < 3) Fail("CalcCircleFit", "not enough data points");
  const Sums& s = *s_;
  const long double n = n_;
  // These are the coefficients of Kasa's 2 x 2 linear system for the centre, built from the raw
  // sums only.
  long double o = s.y * s.y - n * s.y2, r = s.x * s.x - n * s.x2, a = n * s.xy - s.x * s.y;
  long double t = o * r - a * a;
  // t vanishes when the system for the centre is singular, as for points on one straight line.
  if (t == 0) Fail("CalcCircleFit", "radius is infinite");
  long double c = (s.x2 + s.y2) * s.y - (s.x2y + s.y3) * n;
  long double e = (s.x2 + s.y2) * s.x - (s.xy2 + s.x3) * n;
  long double cx = (a * c + o * e) / 2 / t, cy = (a * e + r * c) / 2 / t;
  CenterX = static_cast<double>(cx);
  CenterY = static_cast<double>(cy);
  // r² is the mean squared distance from the centre, Σ((x − cx)² + (y − cy)²)/n expanded into the
  // running sums; fabs shields the square root from a slight negative caused by rounding.
  long double r2 = ((cx * cx + cy * cy) * n + s.x2 + s.y2 - 2 * (s.x * cx + s.y * cy)) / n;
  Radius = static_cast<double>(std::sqrt(std::fabs(r2)));
}

void TCurveFit::CalcAnovaReg(int32_t NumParams, bool Intercept, int32_t& DFReg, int32_t& DFRes, int32_t& DFTot,
                             double& SSRes, double& SSReg, double& SSTot, double& MSRes, double& MSReg,
                             double& FValue) const {
  const Sums& s = *s_;
  const long double n = n_;
  DFReg = NumParams;
  DFTot = Intercept ? n_ - 1 : n_;
  DFRes = DFTot - DFReg;
  // a is the column-1 sum over n when there is an intercept, else 0. SSReg and SSTot are sums of
  // squares about a, expanded into the running sums.
  long double a = Intercept && n_ > 0 ? s.x / n : 0;
  SSRes = static_cast<double>(s.d2);
  SSReg = static_cast<double>(s.y2 - 2 * a * s.y + n * a * a);
  SSTot = static_cast<double>(s.x2 - 2 * a * s.x + n * a * a);
  // Without residual (or regression) degrees of freedom there is no mean
  // square to speak of; 0 rather than a division by zero.
  MSRes = DFRes > 0 ? SSRes / DFRes : 0;
  MSReg = DFReg > 0 ? SSReg / DFReg : 0;
  // A residual mean square of 0 with a regression one above 0 gives 1e10 in place of an infinite
  // F.
  FValue = MSReg == 0 ? 0 : (MSRes == 0 ? 1E10 : MSReg / MSRes);
}

// ---- linearisable curves -------------------------------------------------------------

void TCurveFit::FitTransformed(const char* Routine, std::initializer_list<TCurveFitError> Bad,
                               long double Sums::*U, long double Sums::*V, long double Sums::*UU,
                               long double Sums::*VV, long double Sums::*UV, double& k, double& d,
                               double& FitQual) const {
  k = d = FitQual = 0;
  if (n_ < 2) Fail(Routine, "not enough data points");
  // Raises when any point entered since Init set one of the flags in Bad, that is, when the
  // transform was undefined for it.
  RequireNoErrors(Routine, Bad);
  const Sums& s = *s_;
  // The member pointers pick which running sums act as u and v, so each linearisable fit is a
  // single call.
  LineFromSums(n_, s.*U, s.*V, s.*UU, s.*VV, s.*UV, k, d, FitQual);
}

void TCurveFit::CalcReciLinFit(double& k, double& d, double& FitQual) const {
  // Fits 1/y = k x + d, with u = x and v = 1/y.
  FitTransformed("CalcReciLinFit", {cfeYEQ0}, &Sums::x, &Sums::ry, &Sums::x2, &Sums::ry2, &Sums::xry, k, d, FitQual);
}

void TCurveFit::CalcHyperbolFit(double& k, double& d, double& FitQual) const {
  FitTransformed("CalcHyperbolFit", {cfeXEQ0}, &Sums::rx, &Sums::y, &Sums::rx2, &Sums::y2, &Sums::yrx, k, d, FitQual);
}

void TCurveFit::CalcReciHyperbolFit(double& k, double& d, double& FitQual) const {
  // 1/y = k (1/x) + d rearranges to y = x/(d x + k); the cross sum is 1/(x y).
  FitTransformed("CalcReciHyperbolFit", {cfeXEQ0, cfeYEQ0}, &Sums::rx, &Sums::ry, &Sums::rx2, &Sums::ry2,
                 &Sums::rxy, k, d, FitQual);
}

void TCurveFit::CalcLogFit(double& k, double& d, double& FitQual) const {
  FitTransformed("CalcLogFit", {cfeXLE0}, &Sums::lx, &Sums::y, &Sums::lx2, &Sums::y2, &Sums::ylx, k, d, FitQual);
}

void TCurveFit::CalcReciLogFit(double& k, double& d, double& FitQual) const {
  FitTransformed("CalcReciLogFit", {cfeXLE0, cfeYEQ0}, &Sums::lx, &Sums::ry, &Sums::lx2, &Sums::ry2, &Sums::lxry,
                 k, d, FitQual);
}

// The last two fit ln y; their factor d comes back from its logarithm.
void TCurveFit::CalcPowerFit(double& k, double& d, double& FitQual) const {
  FitTransformed("CalcPowerFit", {cfeXLE0, cfeYLE0}, &Sums::lx, &Sums::ly, &Sums::lx2, &Sums::ly2, &Sums::lxly, k,
                 d, FitQual);
  // ln y = k ln x + ln d, so d is exp of the intercept. When LineFromSums returned all zeros, d
  // stays 0 instead of becoming exp(0) = 1.
  d = k == 0 && FitQual == 0 ? 0 : std::exp(d);
}

void TCurveFit::CalcExponentialFit(double& k, double& d, double& FitQual) const {
  FitTransformed("CalcExponentialFit", {cfeYLE0}, &Sums::x, &Sums::ly, &Sums::x2, &Sums::ly2, &Sums::xly, k, d,
                 FitQual);
  d = k == 0 && FitQual == 0 ? 0 : std::exp(d);
}

void TCurveFit::CalcHoerlFit(double& a, double& b, double& c, double& FitQual) const {
  a = b = c = FitQual = 0;
  if (n_ < 3) Fail("CalcHoerlFit", "not enough data points");
  RequireNoErrors("CalcHoerlFit", {cfeXLE0, cfeYLE0});
  const Sums& s = *s_;
  const long double n = n_;
  // ln y = c0 + c1 x + c2 ln x; this is the normal-equation matrix for the basis 1, x, ln x, and r
  // is its right side.
  std::array<std::array<long double, 3>, 3> M{{{n, s.x, s.lx}, {s.x, s.x2, s.xlx}, {s.lx, s.xlx, s.lx2}}};
  std::array<long double, 3> r{s.ly, s.xly, s.lxly}, coef{};
  if (!Solve3(M, r, coef)) return;
  // ln a and ln b come back as a = e^c0 and b = e^c1; c is the exponent of x as fitted.
  a = static_cast<double>(std::exp(coef[0]));
  b = static_cast<double>(std::exp(coef[1]));
  c = static_cast<double>(coef[2]);
  FitQual = R2Of3(n, s.ly, s.ly2, coef, r);
}

void TCurveFit::CalcGaussFit(double& A, double& Mu, double& Sigma, double& FitQual) const {
  A = Mu = Sigma = FitQual = 0;
  if (n_ < 3) Fail("CalcGaussFit", "not enough data points");
  RequireNoErrors("CalcGaussFit", {cfeYLE0});
  const Sums& s = *s_;
  const long double n = n_;
  std::array<std::array<long double, 3>, 3> M{{{n, s.x, s.x2}, {s.x, s.x2, s.x3}, {s.x2, s.x3, s.x4}}};
  std::array<long double, 3> r{s.ly, s.xly, s.x2ly}, coef{};
  // A parabola in ln y that opens upwards has no bell to offer.
  if (!Solve3(M, r, coef) || !(coef[2] < 0)) return;
  // Matching ln A − (x − Mu)²/(2 Sigma²) gives c2 = −1/(2 var) and c1 = Mu/var. For example, c2 =
  // −0.5 and c1 = 3 give var = 1 and Mu = 3.
  long double var = -1 / (2 * coef[2]), mu = coef[1] * var;
  Sigma = static_cast<double>(std::sqrt(var));
  Mu = static_cast<double>(mu);
  // c0 = ln A − Mu²/(2 var), so A = exp(c0 + Mu²/(2 var)).
  A = static_cast<double>(std::exp(coef[0] + mu * mu / (2 * var)));
  FitQual = R2Of3(n, s.ly, s.ly2, coef, r);
}

}  // namespace QEL_math2
