// TCurveFit: point store, running sums, statistics and the rank measures.
#include <qel/math/fit/curvefit.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include <qel/base/qelbase/errors.h>
#include <qel/base/univconst/univconst.h>
#include <qel/math/fit/curvefit_internal.h>
#include <qel/math/statis/distrib.h>

namespace QEL_math2 {

namespace {
// Rows added to the point store each time it fills.
constexpr int32_t kGrowRows = 1000;
// Stands in for a reciprocal when x or y is within kTinyValue of zero, so the reciprocal sums stay
// finite.
constexpr long double kM = QEL_univconst::uc_MaxReal;
constexpr double kTinyValue = 1E-30;
// The extremes start at opposite ends, so the first point entered replaces all four.
constexpr double kBig = static_cast<double>(QEL_univconst::uc_MaxDouble);
}  // namespace

TCurveFit::TCurveFit(QEL_platform::TComponent* AOwner)
    : TComponent(AOwner), data_(std::make_unique<QEL_matrix::TMatrix>()), s_(std::make_unique<Sums>()) {
  // Each point takes one row of the matrix buffer, x then y, at n_ times Stride; GetVal(1, i) and
  // GetVal(2, i) read them back.
  data_->Resize(2, kGrowRows);
  Init();
}

TCurveFit::~TCurveFit() = default;

// Always returns false. Clears sums, count, extremes, error flags and stored values, then drops
// cached results.
bool TCurveFit::Init() {
  *s_ = Sums{};
  n_ = 0;
  minX_ = minY_ = kBig;
  maxX_ = maxY_ = -kBig;
  errors_.reset();
  data_->Fill(0);
  Invalidate();
  return false;
}

// Adds one point's contributions to every running sum with sign +1, or removes them with -1, in
// long double. Removal therefore undoes an earlier addition term by term without revisiting the
// other points.
void TCurveFit::AddToSums(double xd, double yd, int sign) {
  Sums& s = *s_;
  const long double x = xd, y = yd, g = sign;
  const bool record = sign > 0;
  // Error flags are set only when adding. Removing a point never clears a flag; only Init does.
  auto flag = [&](TCurveFitError e) {
    if (record) errors_.set(e);
  };
  s.x += g * x; s.y += g * y; s.x2 += g * x * x; s.y2 += g * y * y;
  s.d += g * (x - y); s.d2 += g * (x - y) * (x - y);
  s.xy += g * x * y; s.x2y += g * x * x * y; s.xy2 += g * x * y * y;
  s.x3 += g * x * x * x; s.y3 += g * y * y * y; s.x4 += g * x * x * x * x; s.y4 += g * y * y * y * y;
  const bool yTiny = std::fabs(yd) <= kTinyValue, xTiny = std::fabs(xd) <= kTinyValue;
  if (yTiny) {
    // With y near zero, kM replaces 1/y, so 1/y^2 becomes kM squared and x/y becomes x times kM.
    s.ry += g * kM; s.ry2 += g * kM * kM; s.xry += g * x * kM;
    flag(cfeYEQ0);
  } else {
    s.ry += g / y; s.ry2 += g / (y * y); s.xry += g * x / y;
  }
  if (yTiny) {
    // With both near zero, 1/(xy) is kM. With only one near zero, kM is divided by the other
    // value.
    if (xTiny) { s.rxy += g * kM; flag(cfeXEQ0); } else s.rxy += g * kM / x;
  } else if (xTiny) {
    s.rxy += g * kM / y;
    flag(cfeXEQ0);
  } else {
    s.rxy += g / x / y;
  }
  if (xTiny) {
    s.rx += g * kM; s.rx2 += g * kM * kM; s.yrx += g * y * kM;
    flag(cfeXEQ0);
  } else {
    s.rx += g / x; s.rx2 += g / (x * x); s.yrx += g * y / x;
  }
  // Logarithm sums are taken only for positive x (and positive y below). A point with x <= 0 still
  // counts in n_ but adds nothing to lx and its kin, and is flagged instead.
  if (xd > 0) {
    long double lx = std::log(x);
    s.lx += g * lx; s.lx2 += g * lx * lx; s.ylx += g * y * lx; s.xlx += g * x * lx;
    if (yd != 0) s.lxry += g * lx / y; else flag(cfeYEQ0);
    if (yd > 0) s.lxly += g * lx * std::log(y); else flag(cfeYLE0);
  } else {
    flag(cfeXLE0);
  }
  if (yd > 0) {
    long double ly = std::log(y);
    s.ly += g * ly; s.ly2 += g * ly * ly; s.xly += g * x * ly; s.x2ly += g * x * x * ly;
  } else {
    flag(cfeYLE0);
  }
}

void TCurveFit::EnterStatValue(double X, double Y) {
  // A NaN would spoil every running sum and extreme without a trace (a
  // missing table cell read as NaN lands here), so it is refused.
  if (!std::isfinite(X) || !std::isfinite(Y))
    throw EQELMath2Error(QEL_qelbase::RoutineMessage("EnterStatValue", "value is NaN or infinite"));
  // Grows the store by kGrowRows rows once it is full, so entering points costs one resize per
  // thousand.
  if (n_ >= data_->NrOfRows()) data_->Resize(2, data_->NrOfRows() + kGrowRows);
  AddToSums(X, Y, +1);
  // The extremes are only widened here; no other method shown changes them except Init.
  minX_ = std::min(minX_, X); maxX_ = std::max(maxX_, X);
  minY_ = std::min(minY_, Y); maxY_ = std::max(maxY_, Y);
  double* row = data_->Data() + static_cast<std::ptrdiff_t>(n_) * data_->Stride();
  row[0] = X;
  row[1] = Y;
  ++n_;
  data_->Changed();
  // Any cached fit or rank result is dropped, so the next query recomputes from the new point set.
  Invalidate();
}

void TCurveFit::RemoveStatValue(int32_t Index) {
  // Index is 1-based; out-of-range values are ignored without error.
  if (Index < 1 || Index > n_) return;
  double* base = data_->Data();
  const std::ptrdiff_t stride = data_->Stride();
  // The point's terms are subtracted from the sums before the rows move, while its values are
  // still at Index.
  AddToSums(base[(Index - 1) * stride], base[(Index - 1) * stride + 1], -1);
  // Shifts later rows up by one, keeping entry order, then zeroes the freed last row.
  for (int32_t r = Index; r < n_; ++r) {
    base[(r - 1) * stride] = base[r * stride];
    base[(r - 1) * stride + 1] = base[r * stride + 1];
  }
  base[(n_ - 1) * stride] = base[(n_ - 1) * stride + 1] = 0;
  --n_;
  data_->Changed();
  Invalidate();
}

// 1-based; outside 1..n_ both getters return 0.
double TCurveFit::GetDataX(int32_t Index) const { return Index >= 1 && Index <= n_ ? data_->GetVal(1, Index) : 0; }
double TCurveFit::GetDataY(int32_t Index) const { return Index >= 1 && Index <= n_ ? data_->GetVal(2, Index) : 0; }

// ---- statistics -----------------------------------------------------------------

double TCurveFit::GetMeanX() const { return n_ > 0 ? static_cast<double>(s_->x / n_) : 0; }
// Means come from the running sums, not from the stored values, and are 0 with no points.
double TCurveFit::GetMeanY() const { return n_ > 0 ? static_cast<double>(s_->y / n_) : 0; }
double TCurveFit::GetMeanDiff() const { return n_ > 0 ? static_cast<double>(s_->d / n_) : 0; }

namespace {
// sqrt(|(sum v^2 - (sum v)^2/n)/(n - 1)|); two points already have a spread.
double StdDevFromSums(long double sv, long double sv2, int32_t n) {
  if (n < 2) return 0;
  return static_cast<double>(std::sqrt(std::fabs((sv2 - sv * sv / n) / (n - 1))));
}
}  // namespace

double TCurveFit::GetStdDevX() const { return StdDevFromSums(s_->x, s_->x2, n_); }
double TCurveFit::GetStdDevY() const { return StdDevFromSums(s_->y, s_->y2, n_); }
double TCurveFit::GetStdDevDiff() const { return StdDevFromSums(s_->d, s_->d2, n_); }

// Computes the full statistics set just to return the correlation.
double TCurveFit::GetRxy() const {
  int32_t n;
  double mx, my, sx, sy, md, sd, r;
  CalcStatistics(n, mx, my, sx, sy, md, sd, r);
  return r;
}

void TCurveFit::CalcStatistics(int32_t& NumData, double& MeanX, double& MeanY, double& StdDevX, double& StdDevY,
                               double& MeanDiff, double& StdDevDiff, double& Rxy) const {
  NumData = n_;
  MeanX = MeanY = StdDevX = StdDevY = MeanDiff = StdDevDiff = Rxy = 0;
  // With no points every output stays 0 except NumData.
  if (n_ <= 0) return;
  MeanX = GetMeanX();
  MeanY = GetMeanY();
  MeanDiff = GetMeanDiff();
  StdDevX = GetStdDevX();
  StdDevY = GetStdDevY();
  StdDevDiff = GetStdDevDiff();
  // The correlation is left at 0 for fewer than three points.
  if (n_ <= 2) return;
  const Sums& s = *s_;
  long double lxx = s.x2 - s.x * s.x / n_, lyy = s.y2 - s.y * s.y / n_;
  // Pearson r from the sums. A constant column gives lxx or lyy 0, and the result stays 0 instead
  // of dividing by zero.
  if (s.x2 > 0 && s.y2 > 0 && lxx != 0 && lyy != 0)
    Rxy = static_cast<double>((s.xy - s.x * s.y / n_) / std::sqrt(std::fabs(lxx * lyy)));
}

bool TCurveFit::QuartilesX(double& Q1, double& Median, double& Q3) const {
  Q1 = Median = Q3 = 0;
  // Returns false with zeros when there are no points; otherwise the matrix computes the quartiles
  // over rows 1..n_ of the column.
  return n_ > 0 && data_->Quartiles(1, 1, 1, n_, Q1, Median, Q3);
}

bool TCurveFit::QuartilesY(double& Q1, double& Median, double& Q3) const {
  Q1 = Median = Q3 = 0;
  return n_ > 0 && data_->Quartiles(2, 1, 2, n_, Q1, Median, Q3);
}

namespace {
void SkewKurtOf(const QEL_matrix::TMatrix& m, int32_t col, int32_t n, double& skew, double& kurt) {
  skew = kurt = 0;
  // Skewness and kurtosis stay 0 for an empty store.
  if (n > 0) m.SkewKurtSample(col, 1, col, n, skew, kurt);
}
}  // namespace

double TCurveFit::GetSkewnessX() const { double s, k; SkewKurtOf(*data_, 1, n_, s, k); return s; }
double TCurveFit::GetSkewnessY() const { double s, k; SkewKurtOf(*data_, 2, n_, s, k); return s; }
double TCurveFit::GetKurtosisX() const { double s, k; SkewKurtOf(*data_, 1, n_, s, k); return k; }
double TCurveFit::GetKurtosisY() const { double s, k; SkewKurtOf(*data_, 2, n_, s, k); return k; }

// Averages angles in degrees as unit vectors, so values near 0 and 360 do not cancel. Example: 350
// and 10 give S 0 and C 2cos(10) > 0, so the result is 0, not 180.
double TCurveFit::CalcMeanDegrees(int32_t Column) const {
  if (Column != 1 && Column != 2) return 0;
  long double S = 0, C = 0;
  const long double toRad = 3.14159265358979323846264338327950288L / 180;
  for (int32_t r = 1; r <= n_; ++r) {
    long double v = data_->GetVal(Column, r) * toRad;
    S += std::sin(v);
    C += std::cos(v);
  }
  // Vectors summing along the vertical axis have no atan; 90 or 270 is returned, and 0 when S is 0
  // as well.
  if (C == 0) return S > 0 ? 90 : (S < 0 ? 270 : 0);
  double m = static_cast<double>(std::atan(S / C) * 180 / 3.14159265358979323846264338327950288L);
  // Moves atan's result from (-90, 90) into the right quadrant; the result lies in [0, 360).
  if (C < 0) m += 180;
  else if (S < 0) m += 360;
  return m >= 360 ? m - 360 : m;
}

void TCurveFit::ColumnMeanVar(int32_t Col, double& Mean, double& Var) const {
  Mean = Var = 0;
  if (n_ > 0) data_->MeanVar(Col, 1, Col, n_, Mean, Var);
}

// ---- rank statistics ---------------------------------------------------------------

void TCurveFit::BasicRankCounts(int64_t& Concordant, int64_t& Discordant, int64_t& TiedYOnly, int64_t& TiedXOnly) {
  if (!rankValid_) {
    concordant_ = discordant_ = tiedY_ = tiedX_ = 0;
    if (n_ > 2) {
      const double* d = data_->Data();
      const std::ptrdiff_t st = data_->Stride();
      for (int32_t i = 0; i < n_; ++i)
        for (int32_t j = i + 1; j < n_; ++j) {
          double dx = d[i * st] - d[j * st], dy = d[i * st + 1] - d[j * st + 1];
          // The sign of dx times dy classifies the pair. A pair equal in both x and y is counted
          // nowhere. Example: (1,1) with (2,1) has dx -1 and dy 0, so it adds to tiedY_.
          double p = dx * dy;
          if (p > 0) ++concordant_;
          else if (p < 0) ++discordant_;
          else if (dx != 0) ++tiedY_;
          else if (dy != 0) ++tiedX_;
        }
    }
    rankValid_ = true;
  }
  Concordant = concordant_;
  Discordant = discordant_;
  TiedYOnly = tiedY_;
  TiedXOnly = tiedX_;
}

double TCurveFit::KendallsTau(double& Prob) {
  int64_t c, d, ty, tx;
  BasicRankCounts(c, d, ty, tx);
  Prob = 1;
  // Tau-b denominator: pairs tied on y only are added to one factor and pairs tied on x only to
  // the other.
  double den = std::sqrt(static_cast<double>(c + d + ty) * static_cast<double>(c + d + tx));
  if (den == 0 || n_ < 2) return 0;
  double tau = (c - d) / den;
  // Normal approximation with variance (4n+10)/(9n(n-1)). Prob is 1 - ErfApprox(|z|/sqrt 2), and
  // stays 1 when tau cannot be formed.
  double z = tau / std::sqrt((4.0 * n_ + 10) / (9.0 * n_ * (n_ - 1)));
  Prob = 1 - QEL_statis::ErfApprox(std::fabs(z) / std::sqrt(2.0));
  return tau;
}

double TCurveFit::GetKruskalGamma() {
  int64_t c, d, ty, tx;
  BasicRankCounts(c, d, ty, tx);
  // Gamma ignores all tied pairs; without untied pairs it is 0.
  return c + d == 0 ? 0 : static_cast<double>(c - d) / static_cast<double>(c + d);
}

namespace {
// Mean ranks (1-based) of v; adds (t^3 - t)/12 per tie group to T.
std::vector<double> Ranks(const std::vector<double>& v, double& T) {
  const size_t n = v.size();
  std::vector<size_t> idx(n);
  std::iota(idx.begin(), idx.end(), 0);
  // Sorts indices rather than values, so each rank can be written back at its point's position.
  std::sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return v[a] < v[b]; });
  std::vector<double> r(n);
  T = 0;
  for (size_t i = 0; i < n;) {
    size_t j = i;
    while (j + 1 < n && v[idx[j + 1]] == v[idx[i]]) ++j;
    double mean = (i + j) / 2.0 + 1;
    for (size_t k = i; k <= j; ++k) r[idx[k]] = mean;
    double t = static_cast<double>(j - i + 1);
    if (t > 1) T += (t * t * t - t) / 12;
    i = j + 1;
  }
  return r;
}
}  // namespace

// Below three points the result is 0. Ranks are taken from the stored x and y columns.
double TCurveFit::GetSpearman() const {
  if (n_ < 3) return 0;
  std::vector<double> xs(n_), ys(n_);
  for (int32_t i = 0; i < n_; ++i) {
    xs[i] = data_->GetVal(1, i + 1);
    ys[i] = data_->GetVal(2, i + 1);
  }
  double Tx, Ty;
  auto rx = Ranks(xs, Tx), ry = Ranks(ys, Ty);
  long double dsq = 0;
  for (int32_t i = 0; i < n_; ++i) dsq += (rx[i] - ry[i]) * (rx[i] - ry[i]);
  double F = static_cast<double>(n_) * (static_cast<double>(n_) * n_ - 1);
  // With ties, the tie-corrected form uses the T sums of both rank sets. Without ties this reduces
  // to 1 - 6 dsq/(n(n^2 - 1)); example: three points in the same order give dsq 0 and a result of
  // 1.
  if (Tx != 0 || Ty != 0) {
    double den = std::sqrt((F - 12 * Tx) * (F - 12 * Ty));
    return den == 0 ? 0 : static_cast<double>((F - 6 * (dsq + Tx + Ty)) / den);
  }
  return static_cast<double>(1 - 6 * dsq / F);
}

// ---- spline settings ---------------------------------------------------------------

void TCurveFit::SetNatural1(bool Value) { natural1_ = Value; Invalidate(); }
void TCurveFit::SetNaturalN(bool Value) { naturalN_ = Value; Invalidate(); }
void TCurveFit::SetY1Dash(double Value) { y1Dash_ = Value; Invalidate(); }
void TCurveFit::SetYNDash(double Value) { yNDash_ = Value; Invalidate(); }
void TCurveFit::SetSplineSmoothing(double Value) { smoothing_ = Value; Invalidate(); }

// Throws for the first flag in Bad that is set, in Bad's order. The message table is indexed by
// the flag's value, so its order must follow the enumeration's.
void TCurveFit::RequireNoErrors(const char* Routine, std::initializer_list<TCurveFitError> Bad) const {
  for (TCurveFitError e : Bad)
    if (errors_.test(e)) {
      static const char* const what[] = {"some x values are zero or negative", "some y values are zero or negative",
                                         "some x values are zero", "some y values are zero"};
      throw EQELMath2Error(QEL_qelbase::RoutineMessage(Routine, what[e]));
    }
}

}  // namespace QEL_math2
