#include <qel/math/fourier/fourier.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include <qel/base/univconst/univconst.h>
#include <qel/math/fourier/fft_plan_internal.h>

namespace QEL_fourier {

using QEL_qelbase::ComponentMessage;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Pairs a lowercase name with its window for WindowFromName. fwUserDef has no name.
struct TWindowName {
  const char* name;
  TFastFourierWgtWin window;
};
constexpr TWindowName kWindowNames[] = {
    {"rectangle", fwRectangle}, {"triangle", fwTriangle},        {"cos2", fwCos2},
    {"gauss", fwGauss},         {"hamming", fwHamming},          {"blackman", fwBlackman},
    {"blackman-harris", fwBlkmHarris}, {"blackman-nuttall", fwBlkmNuttall},
};

}  // namespace

// i counts from 1, and u is its offset from N/2. At u = 0 the Hamming, Blackman-Harris and
// Blackman-Nuttall sums give 1. At u = ±N/2, c1 = -1, so Hamming gives about 0.087.
double WindowWeight(TFastFourierWgtWin Window, int64_t i, int64_t N) {
  const double u = double(i - N / 2), n = double(N);
  const double c1 = std::cos(2 * kPi * u / n), c2 = std::cos(4 * kPi * u / n), c3 = std::cos(6 * kPi * u / n);
  switch (Window) {
    case fwTriangle: {
      // For i in 1..N, j runs 1..N/2. Example N = 8: i = 1 and i = 8 give 0.25, i = 4 and i = 5
      // give 1.
      const int64_t j = std::min(i, N + 1 - i);
      return j >= 1 && j <= N / 2 ? 2.0 * double(j) / n : 1.0;
    }
    case fwCos2: {
      const double c = std::cos(kPi * u / n);
      return c * c;
    }
    case fwGauss: {
      // At the edges a = ±3, so the weight falls to exp(-4.5), about 0.011.
      const double a = 6 * u / n;
      return std::exp(-0.5 * a * a);
    }
    case fwHamming: return 0.543478261 + 0.456521739 * c1;
    case fwBlackman: return 0.42659 + 0.49656 * c1 + 0.076848 * c2;
    case fwBlkmHarris: return 0.35875 + 0.48829 * c1 + 0.14128 * c2 + 0.01168 * c3;
    case fwBlkmNuttall: return 0.3635819 + 0.4891775 * c1 + 0.1365995 * c2 + 0.0106411 * c3;
    case fwRectangle:
    case fwUserDef: break;
  }
  return 1.0;
}

// Exact, case-sensitive match. Window is left unchanged when no name matches.
bool WindowFromName(const char* Name, TFastFourierWgtWin& Window) {
  for (const auto& w : kWindowNames)
    if (std::strcmp(w.name, Name) == 0) {
      Window = w.window;
      return true;
    }
  return false;
}

TFastFourier::TFastFourier(QEL_platform::TComponent* AOwner) : TComponent(AOwner) {
  // Weights are set to 1 afterwards because SetNumData leaves them at 0, so fwUserDef starts out
  // as no weighting.
  SetNumData(256);
  std::fill(weights_.begin(), weights_.end(), 1.0);
}

TFastFourier::~TFastFourier() = default;

void TFastFourier::SetNumData(int32_t n) {
  // n & (n - 1) clears the lowest set bit, so it is zero only for powers of two. Example: 96 & 95
  // = 64, so 96 is rejected.
  if (n < 1 || (n & (n - 1)) != 0)
    throw EQELFourierError(ComponentMessage(this, "data length must be power of 2"));
  if (n > MaxSpectrumSize) throw EQELFourierError(ComponentMessage(this, "data length exceeds 268435456"));
  // Everything is built aside first, so a shortage leaves the old state whole.
  try {
    // A new length drops all samples and weights; both start at zero.
    std::vector<double> data(2 * size_t(n), 0.0), weights(size_t(n), 0.0);
    auto plan = std::make_unique<detail::TFftPlan>(n);
    // The swaps and the move come after every allocation, so a failure leaves size, data and plan
    // consistent.
    data_.swap(data);
    weights_.swap(weights);
    plan_ = std::move(plan);
  } catch (const std::bad_alloc&) {
    throw EQELFourierError(ComponentMessage(this, QEL_qelbase::kNotEnoughMemory));
  }
  n_ = n;
  cacheValid_ = false;
}

// The window only takes effect in Transform and does not change the samples, so the cache stays
// valid.
void TFastFourier::SetWgtWin(TFastFourierWgtWin Window) { window_ = Window; }

void TFastFourier::SetRealVal(int32_t i, double Value) {
  if (!InRange(i)) return;
  data_[2 * size_t(i - 1)] = Value;
  cacheValid_ = false;
}

void TFastFourier::SetImagVal(int32_t i, double Value) {
  if (!InRange(i)) return;
  data_[2 * size_t(i - 1) + 1] = Value;
  cacheValid_ = false;
}

void TFastFourier::SetWgtVal(int32_t i, double Value) {
  if (InRange(i)) weights_[size_t(i - 1)] = Value;
}

void TFastFourier::Clear() {
  std::fill(data_.begin(), data_.end(), 0.0);
  cacheValid_ = false;
}

void TFastFourier::ClearReal() {
  for (size_t k = 0; k < data_.size(); k += 2) data_[k] = 0.0;
  cacheValid_ = false;
}

void TFastFourier::ClearImag() {
  for (size_t k = 1; k < data_.size(); k += 2) data_[k] = 0.0;
  cacheValid_ = false;
}

void TFastFourier::Transform() {
  if (window_ != fwRectangle) {
    for (int64_t i = 1; i <= n_; ++i) {
      // Windowing overwrites data_. Running InverseTransform afterwards returns the weighted
      // samples, not the original ones.
      const double w = window_ == fwUserDef ? weights_[size_t(i - 1)] : WindowWeight(window_, i, n_);
      data_[2 * size_t(i - 1)] *= w;
      data_[2 * size_t(i - 1) + 1] *= w;
    }
  }
  DoFFT(+1);
}

void TFastFourier::InverseTransform() { DoFFT(-1); }

void TFastFourier::DoFFT(int Direction) {
  // The direction is reduced to ±1. Only the inverse is scaled, so forward then inverse restores
  // the data up to rounding.
  plan_->Execute(data_.data(), Direction < 0 ? -1 : +1);
  if (Direction < 0) {
    const double scale = 1.0 / double(n_);  // a power of two: exact
    for (double& v : data_) v *= scale;
  }
  cacheValid_ = false;
}

double TFastFourier::LinePower(int64_t k) const {
  const double re = data_[2 * size_t(k)], im = data_[2 * size_t(k) + 1];
  double s = re * re + im * im;
  if (k > 0 && 2 * k < n_) {
    const double rm = data_[2 * size_t(n_ - k)], imm = data_[2 * size_t(n_ - k) + 1];
    s += rm * rm + imm * imm;
  }
  return s;
}

double TFastFourier::GetPowerSpec(int32_t k) const {
  if (k < 0 || k > n_ / 2) return 0.0;
  return LinePower(k) / n_;
}

double TFastFourier::GetMagnitude(int32_t k) const {
  if (k < 0 || k > n_ / 2) return 0.0;
  const double re = data_[2 * size_t(k)], im = data_[2 * size_t(k) + 1];
  if (k == 0 || 2 * k == n_) return std::hypot(re, im) / n_;
  // For real input X[n-k] is the conjugate of X[k], so this is 2|X[k]|/n, the amplitude of that
  // frequency.
  return std::hypot(re + data_[2 * size_t(n_ - k)], im - data_[2 * size_t(n_ - k) + 1]) / n_;
}

double TFastFourier::GetFSerCos(int32_t k) const {
  if (k < 0 || k > n_ / 2) return 0.0;
  const double re = data_[2 * size_t(k)];
  if (k == 0 || 2 * k == n_) return re / n_;
  return (re + data_[2 * size_t(n_ - k)]) / n_;
}

double TFastFourier::GetFSerSin(int32_t k) const {
  if (k < 1 || k > n_ / 2) return 0.0;
  // For x_j = sin(2 pi j/n), Im X[1] = n/2 and Im X[n-1] = -n/2, giving 1. At k = n/2 both terms
  // are the same line, so the result is 0.
  return (data_[2 * size_t(k) + 1] - data_[2 * size_t(n_ - k) + 1]) / n_;
}

double TFastFourier::GetPhase(int32_t k) const {
  if (k < 1 || k > n_ / 2) return 0.0;
  // Phase of line k alone, in (-pi, pi].
  return std::atan2(data_[2 * size_t(k) + 1], data_[2 * size_t(k)]);
}

double TFastFourier::RMS(int32_t LowLine, int32_t HighLine) const {
  // Lines are clamped to 0..n/2 and swapped if reversed. Over the full range each line is counted
  // once, so by Parseval the result is the RMS of the samples.
  int64_t lo = std::clamp<int64_t>(LowLine, 0, n_ / 2), hi = std::clamp<int64_t>(HighLine, 0, n_ / 2);
  if (lo > hi) std::swap(lo, hi);
  long double sum = 0;
  for (int64_t k = lo; k <= hi; ++k) sum += LinePower(k);
  return double(std::sqrt(sum)) / n_;
}

double TFastFourier::FreqOfLine(int32_t k, double SampInt) const {
  if (k < 1 || k > n_ / 2) return 0.0;
  return double(k) / (SampInt * n_);
}

int32_t TFastFourier::LineOfFreq(double Freq, double SampInt) const {
  const double r = std::nearbyint(double(n_) * Freq * SampInt);
  return r >= 1 && r <= double(n_ / 2) ? int32_t(r) : 0;
}

void TFastFourier::CalcMaxValues() {
  const double big = double(QEL_univconst::uc_MaxDouble);
  // A NaN once met stays: comparisons alone would skip it.
  auto raise = [](double& m, double v) {
    if (!std::isnan(m) && (std::isnan(v) || v > m)) m = v;
  };
  auto lower = [](double& m, double v) {
    if (!std::isnan(m) && (std::isnan(v) || v < m)) m = v;
  };
  maxReal_ = maxImag_ = maxPower_ = maxMagni_ = -big;
  minReal_ = minImag_ = big;
  for (int64_t k = 0; k < n_; ++k) {
    raise(maxReal_, data_[2 * k]);
    lower(minReal_, data_[2 * k]);
    raise(maxImag_, data_[2 * k + 1]);
    lower(minImag_, data_[2 * k + 1]);
  }
  for (int64_t k = 1; k < n_ / 2; ++k) raise(maxPower_, LinePower(k) / n_);
  for (int64_t k = 1; k <= n_ / 2; ++k) raise(maxMagni_, GetMagnitude(int32_t(k)));
  // With no line in range the loops leave ±uc_MaxDouble, so the maxima are set to 0 instead: n = 2
  // has no power line and n = 1 has no magnitude line.
  if (n_ < 4) maxPower_ = 0.0;
  if (n_ < 2) maxMagni_ = 0.0;
  cacheValid_ = true;
}

void TFastFourier::EnsureCache() {
  if (!cacheValid_) CalcMaxValues();
}

// The comma operator refreshes the cache before the member is read, which is why these getters are
// not const.
double TFastFourier::GetMaxPower() { return EnsureCache(), maxPower_; }
double TFastFourier::GetMaxMagni() { return EnsureCache(), maxMagni_; }
double TFastFourier::GetMaxReal() { return EnsureCache(), maxReal_; }
double TFastFourier::GetMaxImag() { return EnsureCache(), maxImag_; }
double TFastFourier::GetMinReal() { return EnsureCache(), minReal_; }
double TFastFourier::GetMinImag() { return EnsureCache(), minImag_; }

}  // namespace QEL_fourier
