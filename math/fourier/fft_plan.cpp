/*
 * Plans and runs in-place complex transforms on interleaved re/im data, built from radix-4 stages
 * and a final radix-2 stage. Lengths up to FourStepAbove() run as one chain of stages that
 * ping-pong between two split re/im buffer pairs. Longer lengths use the four-step scheme:
 * n1-point column transforms, a twiddle multiply, n2-point row transforms and a transposed
 * write-back. The negative direction conjugates the imaginary parts on the way in and out around
 * the same stages, and no 1/n scaling is applied here.
 */
#include <qel/math/fourier/fft_plan.h>

#include <algorithm>
#include <cmath>

#include <qel/math/fourier/fft_kernels.h>

namespace QEL_fourier::detail {

namespace {

// exp(2 pi i j/n) in extended precision, rounded once to doubles.
void ExpI(int64_t j, int64_t n, double& c, double& s) {
  const long double pi = 3.141592653589793238462643383279502884L;
  const long double a = 2 * pi * static_cast<long double>(j) / static_cast<long double>(n);
  c = static_cast<double>(std::cos(a));
  s = static_cast<double>(std::sin(a));
}

int Log2(int64_t n) {
  int m = 0;
  while ((int64_t(1) << m) < n) ++m;
  return m;
}

// Columns (first pass) or rows (second pass) handled together: 16 complex
// values are four cache lines of each row of the matrix.
constexpr int64_t kBlock = 16;

}  // namespace

// A process-wide threshold returned by reference, so callers can change it; each plan chooses its
// path from the value at construction.
int64_t& TFftPlan::FourStepAbove() {
  static int64_t limit = int64_t(1) << 14;
  return limit;
}

// For each radix-4 stage length len (n, n/4, ... down to 4), appends 6 * len/4 values: for k = 1,
// 2 and 3, a block of cosines and then a block of sines of ExpI(k * p, len) for p < len/4. For
// example, n = 16 stores 24 values for len 16 and 6 for len 4.
void TFftPlan::TDirect::Build(int64_t Length) {
  n = Length;
  twiddles.clear();
  for (int64_t len = n; len >= 4; len /= 4) {
    const int64_t m = len / 4;
    const size_t base = twiddles.size();
    twiddles.resize(base + 6 * m);
    for (int k = 1; k <= 3; ++k)
      for (int64_t p = 0; p < m; ++p)
        ExpI(k * p, len, twiddles[base + (2 * k - 2) * m + p], twiddles[base + (2 * k - 1) * m + p]);
  }
}

void TFftPlan::TDirect::Run(double*& re, double*& im, double*& sr, double*& si) const {
  const TFftKernels& k = FftKernels();
  const double* w = twiddles.data();
  int64_t len = n, s = 1;
  for (; len >= 4; len /= 4, s *= 4) {
    k.Radix4(len, s, re, im, sr, si, w);
    // Steps past this stage's 6 * len/4 twiddles, following the layout Build writes.
    w += 6 * (len / 4);
    // Each stage writes into sr/si, and the swap makes re/im point at its output. Since the
    // pointers are references, the caller finds the result in re/im, which may be either buffer
    // pair.
    std::swap(re, sr);
    std::swap(im, si);
  }
  // A leftover factor of 2 needs one radix-2 stage: n = 8 runs one radix-4 stage and then reaches
  // len 2, while n = 16 ends at len 1.
  if (len == 2) {
    k.Radix2(s, re, im, sr, si);
    std::swap(re, sr);
    std::swap(im, si);
  }
}

TFftPlan::TFftPlan(int64_t n) : n_(n) {
  if (n <= FourStepAbove()) {
    direct_.Build(n);
    // Four n-length arrays: re, im and the scratch pair the stages alternate with.
    work_.resize(4 * size_t(n));
    return;
  }
  const int m = Log2(n);
  // n1 = 2^floor(m/2), so n1 <= n2. For example, n = 2^15 gives n1 = 128 and n2 = 256, so block *
  // n1 column buffers fit in the block * n2 ones.
  n1_ = int64_t(1) << (m / 2);
  n2_ = n / n1_;
  direct_.Build(n1_);
  rows_.Build(n2_);
  lowBits_ = m / 2;
  twLow_.resize(2 * size_t(n1_));
  // The twiddle exp(2 pi i t/n) is split as t = hi * n1 + lo, with twLow_ holding lo < n1 and
  // twHigh_ holding hi < n2, so n1 + n2 entries stand in for n.
  for (int64_t t = 0; t < n1_; ++t) ExpI(t, n, twLow_[2 * t], twLow_[2 * t + 1]);
  twHigh_.resize(2 * size_t(n2_));
  for (int64_t t = 0; t < n2_; ++t) ExpI(t << lowBits_, n, twHigh_[2 * t], twHigh_[2 * t + 1]);
  const int64_t block = std::min(kBlock, n1_);
  // 2n doubles for the interleaved intermediate T, plus four block * n2 arrays for br, bi, sr and
  // si.
  work_.resize(2 * size_t(n) + 4 * size_t(block * n2_));
}

void TFftPlan::Execute(double* data, int Direction) {
  // Lengths 0 and 1 are their own transform.
  if (n_ <= 1) return;
  const bool conjugate = Direction < 0;
  if (n1_ > 0) {
    ExecuteFourStep(data, conjugate);
    return;
  }
  const double sign = conjugate ? -1.0 : 1.0;
  double *re = work_.data(), *im = re + n_, *sr = im + n_, *si = sr + n_;
  for (int64_t k = 0; k < n_; ++k) {
    re[k] = data[2 * k];
    im[k] = sign * data[2 * k + 1];
  }
  direct_.Run(re, im, sr, si);
  for (int64_t k = 0; k < n_; ++k) {
    data[2 * k] = re[k];
    data[2 * k + 1] = sign * im[k];
  }
}

void TFftPlan::ExecuteFourStep(double* data, bool conjugate) {
  const double sign = conjugate ? -1.0 : 1.0;
  const int64_t n1 = n1_, n2 = n2_, block = std::min(kBlock, n1);
  const int64_t lowMask = (int64_t(1) << lowBits_) - 1;
  double* T = work_.data();  // the transposed intermediate: row j2 holds k1 = 0..n1-1
  double* br = T + 2 * n_;
  double* bi = br + block * n2;
  double* sr = bi + block * n2;
  double* si = sr + block * n2;
  double *resR[kBlock], *resI[kBlock];

  // Columns: length-n1 transforms of x[j1*n2 + j2] over j1, times the twiddle.
  for (int64_t j2 = 0; j2 < n2; j2 += block) {
    // Gathers columns j2 .. j2+block-1 of each row j1, which are contiguous in data, into block
    // rows of length n1.
    for (int64_t j1 = 0; j1 < n1; ++j1) {
      const double* src = data + 2 * (j1 * n2 + j2);
      for (int64_t b = 0; b < block; ++b) {
        br[b * n1 + j1] = src[2 * b];
        bi[b * n1 + j1] = sign * src[2 * b + 1];
      }
    }
    for (int64_t b = 0; b < block; ++b) {
      double *re = br + b * n1, *im = bi + b * n1, *wr = sr + b * n1, *wi = si + b * n1;
      direct_.Run(re, im, wr, wi);
      double* dst = T + 2 * (j2 + b) * n1;
      for (int64_t k1 = 0; k1 < n1; ++k1) {
        // t <= (n2-1)(n1-1) < n, so t >> lowBits stays below n2, and hi times lo is exp(2 pi i
        // t/n).
        const int64_t t = (j2 + b) * k1;
        const double* lo = &twLow_[2 * (t & lowMask)];
        const double* hi = &twHigh_[2 * (t >> lowBits_)];
        const double cr = hi[0] * lo[0] - hi[1] * lo[1], ci = hi[0] * lo[1] + hi[1] * lo[0];
        dst[2 * k1] = re[k1] * cr - im[k1] * ci;
        dst[2 * k1 + 1] = re[k1] * ci + im[k1] * cr;
      }
    }
  }

  // Rows: length-n2 transforms over j2, written transposed to X[k1 + n1*k2].
  for (int64_t k1 = 0; k1 < n1; k1 += block) {
    for (int64_t j2 = 0; j2 < n2; ++j2) {
      const double* src = T + 2 * (j2 * n1 + k1);
      for (int64_t b = 0; b < block; ++b) {
        br[b * n2 + j2] = src[2 * b];
        bi[b * n2 + j2] = src[2 * b + 1];
      }
    }
    for (int64_t b = 0; b < block; ++b) {
      resR[b] = br + b * n2;
      resI[b] = bi + b * n2;
      double *wr = sr + b * n2, *wi = si + b * n2;
      // resR/resI keep where each row's result ended up after Run's swaps, because the results are
      // read only once all block rows are done.
      rows_.Run(resR[b], resI[b], wr, wi);
    }
    for (int64_t k2 = 0; k2 < n2; ++k2) {
      double* dst = data + 2 * (k1 + n1 * k2);
      for (int64_t b = 0; b < block; ++b) {
        dst[2 * b] = resR[b][k2];
        // The sign undoes the conjugation applied on input.
        dst[2 * b + 1] = sign * resI[b][k2];
      }
    }
  }
}

}  // namespace QEL_fourier::detail
