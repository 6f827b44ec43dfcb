// Internal: the fast Fourier transform behind TFastFourier.
//
// TFftPlan transforms n = 2^m complex values held interleaved (real part at
// 2k, imaginary part at 2k + 1) in place, without scaling:
//   X_k = sum_j x_j exp(Direction * 2 pi i jk/n),   Direction = +1 or -1.
//
// Method: a self-sorting radix-4 transform (one closing radix-2 pass for odd
// m) on split real/imaginary arrays with precomputed twiddles, for lengths
// whose working set fits in the processor's caches. Longer transforms take the
// four-step route: the data are seen as an n1 x n2 matrix; the n2 columns are
// transformed in blocks of 8 that fit in the cache (as one batch, 8 signals
// side by side) and multiplied by the twiddles exp(2 pi i j2 k1/n), the n1
// rows then likewise, and the result is written transposed, so every pass
// over memory reads and writes runs of whole cache lines. The inverse
// direction conjugates on the way in and out.
//
// Accuracy: twiddles are computed directly in extended precision (never by a
// recurrence); the four-step twiddles are the product of two such values.
// The error stays within a few 1e-16 of the largest line (3e-16 at n = 2^20).
//
// The plan holds its twiddles and work space (about 2n doubles beyond the
// data for the long route, 4n for the short one); building it may throw
// std::bad_alloc.
#pragma once

#include <cstdint>
#include <vector>

namespace QEL_fourier::detail {

class TFftPlan {
 public:
  explicit TFftPlan(int64_t n);
  int64_t Size() const { return n_; }
  void Execute(double* data, int Direction);

  // Lengths above this run the four-step route (tests lower it to reach that
  // route with small data).
  static int64_t& FourStepAbove();

 private:
  // Self-sorting transform of one length on split arrays.
  struct TDirect {
    int64_t n = 1;
    std::vector<double> twiddles;
    void Build(int64_t Length);
    // Transforms (re, im) with (sr, si) as work space; on return re and im
    // point at whichever pair holds the result. Batch > 1 transforms that
    // many signals at once, interleaved: element j of signal b at j*Batch + b
    // (the result in the same layout), so every pass runs on full registers.
    void Run(double*& re, double*& im, double*& sr, double*& si, int64_t Batch = 1) const;
  };

  void ExecuteFourStep(double* data, bool conjugate);

  int64_t n_;
  TDirect direct_;                 // the whole length (short route) or n1
  TDirect rows_;                   // n2 (long route)
  int64_t n1_ = 0, n2_ = 0;
  int lowBits_ = 0;
  std::vector<double> twLow_, twHigh_;  // exp(2 pi i t/n) = high[t >> lowBits] * low[t & mask]
  std::vector<double> work_;            // split buffers and the transposed copy
};

}  // namespace QEL_fourier::detail
