// Discrete wavelet transform with orthonormal Daubechies filters.
//
// TWavelet1D holds N = 2^m samples in extended precision and transforms them
// in place, one or more levels at a time, with the scaling filter h of 2, 4
// or 6 taps (Order 1, 2, 3) and the wavelet filter g_j = (-1)^j h_{K-1-j}:
//   smooth_l = sum_m h_m x_{2l-K+1+m},  detail_l = sum_m g_m x_{2l-K+1+m}
// (l = 0..Len/2-1, m = 0..K-1). After k forward levels the first N/2^k
// samples hold the smooth signal and the following blocks the details,
// coarsest first. These are the leading Len/2 coefficients of the usual
// filter-bank convolution; the edge mode says what the samples before the
// start are:
//   wseWrap       the signal repeats (periodic); the level is an orthogonal
//                 map, so the inverse restores the signal to rounding;
//   wseZeroPad    zeros;
//   wseSymmetric  the signal mirrored about its first sample edge
//                 (x_-1 = x_0, x_-2 = x_1, ...) and repeated with period 2Len
//                 when the filter is longer than the signal.
// With Order 1 every mode gives the same orthogonal transform. With Orders 2
// and 3 the zero and mirror modes keep only Len coefficients of a signal
// they extend, which loses what lies at the start: no inverse exists, and
// InverseTransform applies the transposed filter bank (the exact inverse in
// wrap mode, an approximation in the other two).
//
// Accuracy: sums in extended precision; a wrap-mode round trip is exact to
// about 1e-18 relative. NaN spreads through the filters; nothing stalls.
// Limits: 1 <= N <= 2^28; other lengths raise EQELWaveletError and change
// nothing.
#pragma once

#include <cstdint>
#include <vector>

#include <qel/base/qelbase/qelbase.h>
#include <qel/platform/classes/classes.h>

namespace QEL_wavelet {

using QEL_qelbase::EQELWaveletError;

enum TWaveletFamily { wlfDaubechies };
enum TWLSigExtMode { wseWrap, wseZeroPad, wseSymmetric };

class TWavelet1D : public QEL_platform::TComponent {
 public:
  static constexpr int32_t MaxSize = int32_t(1) << 28;

  // Order 2, N = 256 zero samples, wrap mode.
  explicit TWavelet1D(QEL_platform::TComponent* AOwner = nullptr);
  ~TWavelet1D() override;

  TWaveletFamily WaveletFamily() const { return family_; }
  void SetWaveletFam(TWaveletFamily Family) { family_ = Family; }
  int32_t Order() const { return order_; }
  // 1..3, else "invalid order of Daubechies wavelet family" (nothing changes).
  void SetOrder(int32_t Order);
  int32_t Size() const { return n_; }
  // n zero samples; n must be a power of two in 1..MaxSize, else "data
  // length must be power of 2" (or "data length exceeds 268435456"); storage
  // shortage raises "not enough memory on heap". Errors change nothing.
  void SetNumData(int32_t n);
  TWLSigExtMode SignalExtMode() const { return mode_; }
  void SetSigExtMode(TWLSigExtMode Mode) { mode_ = Mode; }

  // Samples 1..N: the getter gives 0 and the setter does nothing outside.
  long double GetDataVal(int32_t i) const { return i >= 1 && i <= n_ ? data_[size_t(i - 1)] : 0.0L; }
  void SetDataVal(int32_t i, long double Value) {
    if (i >= 1 && i <= n_) data_[size_t(i - 1)] = Value;
  }
  // The N samples, contiguous, for bulk access.
  long double* Data() { return data_.data(); }
  const long double* Data() const { return data_.data(); }
  void Clear();

  // NumSteps levels (<= 0 counts as 1, at most log2 N). The inverse undoes
  // the same number of forward levels: InverseTransform(k) after
  // Transform(k) starts at the coarsest of those k levels.
  void Transform(int32_t NumSteps);
  void InverseTransform(int32_t NumSteps);
  // One level over the whole signal.
  void SingleStep(bool Inverse);
  void DoWLT(int32_t NumSteps, bool Inverse);
  // One level on samples Offset + 1 .. Offset + Len. Nothing for Len <= 1;
  // otherwise Len must be a power of two and the range lie within 1..N, else
  // EQELWaveletError ("data length must be power of 2", "range exceeds the
  // data") and nothing changes.
  void PartialWLT(int32_t Len, int32_t Offset, bool Inverse);

  // The scaling and wavelet filters of the current order (2 Order taps).
  const std::vector<long double>& LowPass() const { return h_; }
  const std::vector<long double>& HighPass() const { return g_; }

 private:
  // Where a source index t < 0 of a level of length Len reads; -1 to skip.
  int64_t EdgeIndex(int64_t t, int64_t Len) const;

  TWaveletFamily family_ = wlfDaubechies;
  TWLSigExtMode mode_ = wseWrap;
  int32_t order_ = 0;
  int32_t n_ = 0;
  std::vector<long double> data_, work_, h_, g_;
};

}  // namespace QEL_wavelet
