// Random numbers by rejection from a probability table.
#include <qel/math/statis/randgen.h>

#include <algorithm>
#include <cmath>
#include <new>

#include <qel/math/math1/math1_round.h>
#include <qel/platform/system/system.h>

namespace QEL_statis {

namespace {

// The cap on rejected candidates before GetRandNum throws.
constexpr int32_t kMaxAttempts = 100000;

// The densities of the fillers, each in logarithmic form so that large
// degrees of freedom neither overflow nor lose accuracy. Weibull as
// Shape x^(Shape-1) / Scale^Shape exp(-(x/Scale)^Shape), 0 for x <= 0 or
// Scale <= 0.
double Weibull(double x, double shape, double scale) {
  if (x <= 0 || scale <= 0) return 0.0;
  // Computed through logs and exp so that large Shape or x / Scale does not overflow a direct
  // power.
  return shape * std::exp((shape - 1) * std::log(x) - shape * std::log(scale)) *
         std::exp(-std::exp(shape * std::log(x / scale)));
}

double StudentT(double x, int32_t df) {
  if (df < 1) return 0.0;
  const double v = df;
  // log1p keeps accuracy when x^2 / v is tiny, as it is for large df near 0.
  return std::exp(std::lgamma((v + 1) / 2) - std::lgamma(v / 2) - 0.5 * std::log(v * M_PI) -
                  (v + 1) / 2 * std::log1p(x * x / v));
}

double ChiSquare(double x, int32_t df) {
  if (df < 1 || x < 0) return 0.0;
  const double k = df / 2.0;
  // At x = 0, log(0) would make the general formula NaN for df 2, where (k - 1) is 0. So the
  // limits are given directly: 1/2 for df 2, a pole for df 1 (later turned into 0 by Fill), and 0
  // above.
  if (x == 0) return df == 2 ? 0.5 : df == 1 ? HUGE_VAL : 0.0;
  return std::exp((k - 1) * std::log(x) - x / 2 - k * std::log(2.0) - std::lgamma(k));
}

double FisherF(double x, int32_t df1, int32_t df2) {
  if (df1 < 1 || df2 < 1 || x <= 0) return 0.0;
  const double a = df1 / 2.0, b = df2 / 2.0;
  return std::exp(a * std::log(df1 / static_cast<double>(df2)) + (a - 1) * std::log(x) -
                  (a + b) * std::log1p(df1 * x / df2) - (std::lgamma(a) + std::lgamma(b) - std::lgamma(a + b)));
}

}  // namespace

TRandGen::TRandGen(QEL_platform::TComponent* AOwner) : TComponent(AOwner) {
  Allocate(500, QEL_qelbase::kNotEnoughMemory);
}

TRandGen::~TRandGen() = default;

void TRandGen::Allocate(int32_t R, const char* Words) {
  try {
    // Building a new vector and swapping leaves table_ unchanged if allocation throws; bad_alloc
    // becomes the component-shaped EQELStatisError.
    std::vector<double>(static_cast<size_t>(R), 1.0).swap(table_);
  } catch (const std::bad_alloc&) {
    throw EQELStatisError(QEL_qelbase::ComponentMessage(this, Words));
  }
}

void TRandGen::SetResolution(int32_t R) { Allocate(std::clamp(R, 10, 4000), "not enough memory"); }

double TRandGen::GetProbability(int32_t i) const {
  return i >= 1 && i <= Resolution() ? table_[i - 1] : 0.0;
}

void TRandGen::SetProbability(int32_t i, double p) {
  if (i < 1 || i > Resolution()) return;
  // The NaN check comes first, because std::clamp passes NaN through unchanged.
  table_[i - 1] = std::isnan(p) ? 0.0 : std::clamp(p, 0.0, 1.0);
}

double TRandGen::GetLambda(int32_t i) const {
  if (i <= 0) return LowBorder;
  if (i > Resolution()) return HighBorder;
  // For example, with LowBorder 0, HighBorder 10 and R 500, bin 3 starts at 10 * 2 / 500 = 0.04.
  return LowBorder + (HighBorder - LowBorder) * (i - 1) / Resolution();
}

int32_t TRandGen::IndexOfLambda(double x) const {
  const int32_t R = Resolution();
  if (x < LowBorder) return 0;
  if (x > HighBorder) return R + 1;
  if (HighBorder == LowBorder) return 1;
  return QEL_math1::IntNeg((x - LowBorder) * R / (HighBorder - LowBorder)) + 1;
}

double TRandGen::GetRandNum() {
  const int32_t R = Resolution();
  for (int32_t attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    // k serves as a 0-based bin index, and e as the position within that bin.
    const int32_t k = QEL_platform::Random(R);
    const double e = QEL_platform::Random();
    // The last bin has no neighbour to lean towards: it keeps its value.
    const double a = k + 1 < R ? table_[k] + e * (table_[k + 1] - table_[k]) : table_[k];
    // Values of 1 or more are accepted without a further draw. The result lies at fraction e
    // across bin k; with borders 0..10, R 500, k 2 and e 0.5 it is 0.05.
    if (a >= 1 || a > QEL_platform::Random()) return LowBorder + (k + e) * (HighBorder - LowBorder) / R;
  }
  throw EQELStatisError(QEL_qelbase::ComponentMessage(this, "no random number accepted in 100000 attempts"));
}

bool TRandGen::Normalize() {
  const auto [lo, hi] = std::minmax_element(table_.begin(), table_.end());
  const double m = *lo, M = *hi;
  // Equal entries give a zero range and would divide by zero, so the table is left as it is.
  if (!(M > m)) return false;
  for (double& p : table_) p = (p - m) / (M - m);
  return true;
}

bool TRandGen::Standardize() {
  const double M = *std::max_element(table_.begin(), table_.end());
  if (!(M > 0)) return false;
  for (double& p : table_) p /= M;
  return true;
}

template <typename F>
void TRandGen::Fill(F&& Density) {
  for (int32_t i = 1; i <= Resolution(); ++i) {
    // A pole (chi-square of one degree of freedom at 0) has no mass of its
    // own; an infinite entry would spoil Standardize for every other bin.
    const double p = Density(GetLambda(i));
    // Any non-finite value, not only a pole, enters as 0.
    table_[i - 1] = std::isfinite(p) ? p : 0.0;
  }
}

void TRandGen::UniformDistri() {
  Fill([](double) { return 1.0; });
}

void TRandGen::NormalDistri(double Mean, double StdDev) {
  Fill([&](double x) { return std::exp(-(x - Mean) * (x - Mean) / (2 * StdDev * StdDev)); });
}

void TRandGen::WeibullDistri(double Shape, double Scale) {
  Fill([&](double x) { return Weibull(x, Shape, Scale); });
}

void TRandGen::tDistri(int32_t df) {
  Fill([&](double x) { return StudentT(x, df); });
}

void TRandGen::Chi2Distri(int32_t df) {
  Fill([&](double x) { return ChiSquare(x, df); });
}

void TRandGen::FDistri(int32_t df1, int32_t df2) {
  Fill([&](double x) { return FisherF(x, df1, df2); });
}

}  // namespace QEL_statis
