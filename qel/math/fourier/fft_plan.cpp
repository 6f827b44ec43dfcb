#include <qel/math/fourier/fft_plan_internal.h>

#include <algorithm>
#include <cmath>

#include <qel/math/fourier/fft_kernels_internal.h>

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

// Columns (first pass) or rows (second pass) handled together: 8 complex
// values are two cache lines of each row of the matrix (measured best).
constexpr int64_t kBlock = 8;

}  // namespace

int64_t& TFftPlan::FourStepAbove() {
  static int64_t limit = int64_t(1) << 16;
  return limit;
}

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

void TFftPlan::TDirect::Run(double*& re, double*& im, double*& sr, double*& si, int64_t Batch) const {
  const TFftKernels& k = FftKernels();
  const double* w = twiddles.data();
  // A batch of signals side by side is one more level of stride.
  int64_t len = n, s = Batch;
  for (; len >= 4; len /= 4, s *= 4) {
    k.Radix4(len, s, re, im, sr, si, w);
    w += 6 * (len / 4);
    std::swap(re, sr);
    std::swap(im, si);
  }
  if (len == 2) {
    k.Radix2(s, re, im, sr, si);
    std::swap(re, sr);
    std::swap(im, si);
  }
}

TFftPlan::TFftPlan(int64_t n) : n_(n) {
  if (n <= FourStepAbove()) {
    direct_.Build(n);
    work_.resize(4 * size_t(n));
    return;
  }
  const int m = Log2(n);
  n1_ = int64_t(1) << (m / 2);
  n2_ = n / n1_;
  direct_.Build(n1_);
  rows_.Build(n2_);
  lowBits_ = m / 2;
  twLow_.resize(2 * size_t(n1_));
  for (int64_t t = 0; t < n1_; ++t) ExpI(t, n, twLow_[2 * t], twLow_[2 * t + 1]);
  twHigh_.resize(2 * size_t(n2_));
  for (int64_t t = 0; t < n2_; ++t) ExpI(t << lowBits_, n, twHigh_[2 * t], twHigh_[2 * t + 1]);
  const int64_t block = std::min(kBlock, n1_);
  work_.resize(2 * size_t(n) + 4 * size_t(block * n2_));
}

void TFftPlan::Execute(double* data, int Direction) {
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
  const int64_t n1 = n1_, n2 = n2_, B = std::min(kBlock, n1);
  const int64_t lowMask = (int64_t(1) << lowBits_) - 1;
  double* T = work_.data();  // the intermediate matrix, in the layout of the data
  double* br = T + 2 * n_;
  double* bi = br + B * n2;
  double* sr = bi + B * n2;
  double* si = sr + B * n2;

  // Columns: B length-n1 transforms of x[j1*n2 + j2 + b] over j1 at once,
  // times the twiddle, written to T at the same places.
  for (int64_t j2 = 0; j2 < n2; j2 += B) {
    for (int64_t j1 = 0; j1 < n1; ++j1) {
      const double* src = data + 2 * (j1 * n2 + j2);
      for (int64_t b = 0; b < B; ++b) {
        br[j1 * B + b] = src[2 * b];
        bi[j1 * B + b] = sign * src[2 * b + 1];
      }
    }
    double *re = br, *im = bi, *wr = sr, *wi = si;
    direct_.Run(re, im, wr, wi, B);
    for (int64_t k1 = 0; k1 < n1; ++k1) {
      double* dst = T + 2 * (k1 * n2 + j2);
      for (int64_t b = 0; b < B; ++b) {
        const int64_t t = (j2 + b) * k1;
        const double* lo = &twLow_[2 * (t & lowMask)];
        const double* hi = &twHigh_[2 * (t >> lowBits_)];
        const double cr = hi[0] * lo[0] - hi[1] * lo[1], ci = hi[0] * lo[1] + hi[1] * lo[0];
        const double xr = re[k1 * B + b], xi = im[k1 * B + b];
        dst[2 * b] = xr * cr - xi * ci;
        dst[2 * b + 1] = xr * ci + xi * cr;
      }
    }
  }

  // Rows: B length-n2 transforms of T[k1*n2 + j2] over j2 at once, written
  // transposed to X[k1 + n1*k2].
  for (int64_t k1 = 0; k1 < n1; k1 += B) {
    for (int64_t b = 0; b < B; ++b) {
      const double* src = T + 2 * ((k1 + b) * n2);
      for (int64_t j2 = 0; j2 < n2; ++j2) {
        br[j2 * B + b] = src[2 * j2];
        bi[j2 * B + b] = src[2 * j2 + 1];
      }
    }
    double *re = br, *im = bi, *wr = sr, *wi = si;
    rows_.Run(re, im, wr, wi, B);
    for (int64_t k2 = 0; k2 < n2; ++k2) {
      double* dst = data + 2 * (k1 + n1 * k2);
      for (int64_t b = 0; b < B; ++b) {
        dst[2 * b] = re[k2 * B + b];
        dst[2 * b + 1] = sign * im[k2 * B + b];
      }
    }
  }
}

}  // namespace QEL_fourier::detail
