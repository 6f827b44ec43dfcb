// Fast Fourier transform of a complex signal and its spectrum.
//
// TFastFourier holds N = 2^m complex samples, multiplies them by one of nine
// weighting windows, transforms them in place and reports the spectrum:
// power, magnitude, phase, Fourier-series cosine and sine coefficients, the
// RMS over a band of lines, the conversion between lines and frequencies and
// the extremes of the data.
//
// Convention: the forward transform uses the positive exponent and no
// scaling, X_k = sum_j x_j exp(+2 pi i jk/N); the inverse uses the negative
// exponent and divides by N, so InverseTransform undoes Transform exactly up
// to rounding (for the rectangular window). With this sign a real
// sin(2 pi j/N) has the sine coefficient +1 on line 1.
//
// Method: a self-sorting radix-4 transform on split arrays with precomputed
// twiddles, and a four-step layout for lengths beyond the cache (fft_plan_internal.h);
// the butterflies run on the widest vector instructions the processor has,
// chosen at run time, with bit-identical results on every instruction set.
// Accuracy: every line is within a few 1e-16 of the largest line (3e-16 at
// N = 2^20 against an extended-precision reference). NaN in the input
// spreads to every line; it never stalls.
//
// Samples are addressed 1..N; spectral lines 0..N/2. The spectrum functions
// read the transformed data and divide by N. The Nyquist line N/2, which has
// no mirror partner, counts once (like line 0) in the power, magnitude,
// cosine coefficient and RMS; the phase is the full-circle angle atan2.
//
// Limits: 1 <= N <= 2^28 (MaxSpectrumSize). SetNumData refuses other lengths
// with EQELFourierError and then leaves the object as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <qel/base/qelbase/qelbase.h>
#include <qel/platform/classes/classes.h>

namespace QEL_fourier {

using QEL_qelbase::EQELFourierError;

enum TFastFourierWgtWin {
  fwRectangle,
  fwTriangle,
  fwCos2,
  fwGauss,
  fwHamming,
  fwBlackman,
  fwBlkmHarris,
  fwBlkmNuttall,
  fwUserDef
};

namespace detail {
class TFftPlan;
}

// The weight of sample i (1..N) under Window, with u = i - N/2 (N/2 rounded
// down):
//   fwRectangle   1
//   fwTriangle    2 min(i, N + 1 - i)/N for i within the two outer halves
//   fwCos2        cos^2(pi u/N)
//   fwGauss       exp(-0.5 (6u/N)^2)
//   fwHamming     0.543478261 + 0.456521739 cos(2 pi u/N)
//   fwBlackman    0.42659 + 0.49656 cos(2 pi u/N) + 0.076848 cos(4 pi u/N)
//   fwBlkmHarris  0.35875 + 0.48829 cos(2 pi u/N) + 0.14128 cos(4 pi u/N)
//                 + 0.01168 cos(6 pi u/N)
//   fwBlkmNuttall 0.3635819 + 0.4891775 cos(2 pi u/N) + 0.1365995 cos(4 pi u/N)
//                 + 0.0106411 cos(6 pi u/N)
//   fwUserDef     1 (the component uses its user weights instead)
// The cosine windows peak at the centre sample N/2.
double WindowWeight(TFastFourierWgtWin Window, int64_t i, int64_t N);

// The window names used by the command line: "rectangle", "triangle",
// "cos2", "gauss", "hamming", "blackman", "blackman-harris",
// "blackman-nuttall" (fwUserDef has no name). False for an unknown name.
[[nodiscard]] bool WindowFromName(const char* Name, TFastFourierWgtWin& Window);

class TFastFourier : public QEL_platform::TComponent {
 public:
  static constexpr int32_t MaxSpectrumSize = int32_t(1) << 28;

  // N = 256, rectangular window, all samples 0, user weights 1.
  explicit TFastFourier(QEL_platform::TComponent* AOwner = nullptr);
  ~TFastFourier() override;

  int32_t SpectrumSize() const { return n_; }
  // Reallocates for n samples (also for an unchanged n): samples 0, user
  // weights 0. n must be a power of two in 1..MaxSpectrumSize, otherwise
  // "data length must be power of 2" (or "data length exceeds 268435456");
  // storage shortage raises "not enough memory on heap". Errors change nothing.
  void SetNumData(int32_t n);
  TFastFourierWgtWin WeightingWindow() const { return window_; }
  void SetWgtWin(TFastFourierWgtWin Window);

  // Samples 1..N: getters give 0 and setters do nothing outside.
  double GetRealVal(int32_t i) const { return InRange(i) ? data_[2 * size_t(i - 1)] : 0.0; }
  double GetImagVal(int32_t i) const { return InRange(i) ? data_[2 * size_t(i - 1) + 1] : 0.0; }
  void SetRealVal(int32_t i, double Value);
  void SetImagVal(int32_t i, double Value);
  // User weights of fwUserDef, 1..N, same range rule.
  double GetWgtVal(int32_t i) const { return InRange(i) ? weights_[size_t(i - 1)] : 0.0; }
  void SetWgtVal(int32_t i, double Value);
  void Clear();
  void ClearReal();
  void ClearImag();

  // Raw interleaved samples (real part of sample k at 2k, imaginary part at
  // 2k + 1, k 0-based) for bulk loading; code that writes through it calls
  // DataChanged().
  double* Data() { return data_.data(); }
  const double* Data() const { return data_.data(); }
  void DataChanged() { cacheValid_ = false; }

  // Window (applied to the data in place) then the forward transform.
  void Transform();
  // The inverse transform, without a window.
  void InverseTransform();
  // The transform itself: Direction > 0 forward, < 0 inverse (divided by
  // N); only the sign counts, 0 counts as forward.
  void DoFFT(int Direction);

  // Lines 0..N/2 (the phase and the sine coefficient 1..N/2); 0 outside.
  double GetPowerSpec(int32_t k) const;
  double GetMagnitude(int32_t k) const;
  double GetPhase(int32_t k) const;
  double GetFSerSin(int32_t k) const;
  double GetFSerCos(int32_t k) const;
  // sqrt(sum of the line powers of LowLine..HighLine)/N; the bounds are
  // clamped to 0..N/2 and put in order.
  double RMS(int32_t LowLine, int32_t HighLine) const;
  // k/(SampInt N) for k in 1..N/2, else 0.
  double FreqOfLine(int32_t k, double SampInt) const;
  // round(N Freq SampInt) (halves to even) when in 1..N/2, else 0.
  int32_t LineOfFreq(double Freq, double SampInt) const;

  // Extremes of the current data, from a cache refreshed on demand: the
  // largest and smallest real and imaginary parts over all N samples, the
  // largest power over lines 1..N/2 - 1 and the largest magnitude over lines
  // 1..N/2 (0 when there is no such line). NaN in the data makes them NaN.
  double GetMaxPower();
  double GetMaxMagni();
  double GetMaxReal();
  double GetMaxImag();
  double GetMinReal();
  double GetMinImag();
  void CalcMaxValues();

 private:
  bool InRange(int32_t i) const { return i >= 1 && i <= n_; }
  // re_k^2 + im_k^2 (+ the mirror line N - k for 0 < k < N/2).
  double LinePower(int64_t k) const;
  void EnsureCache();

  int32_t n_ = 0;
  TFastFourierWgtWin window_ = fwRectangle;
  std::vector<double> data_;
  std::vector<double> weights_;
  std::unique_ptr<detail::TFftPlan> plan_;
  bool cacheValid_ = false;
  double maxReal_ = 0, maxImag_ = 0, minReal_ = 0, minImag_ = 0, maxPower_ = 0, maxMagni_ = 0;
};

}  // namespace QEL_fourier
