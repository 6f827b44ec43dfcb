/*
 * SetOrder builds the scaling filter h and the wavelet filter g derived from it. SetNumData
 * allocates the sample buffer and a scratch buffer of the same power-of-two length. PartialWLT
 * runs one analysis or synthesis level on a block, writes into the scratch buffer and copies the
 * result back. Source indices before the block start are handled by EdgeIndex according to the
 * edge mode. DoWLT chains levels, halving the block on the forward pass and doubling it from the
 * coarsest level on the inverse.
 */
#include <qel/math/wavelet/wavelet.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace QEL_wavelet {

using QEL_qelbase::ComponentMessage;

namespace {

// The scaling coefficients, sum sqrt(2). Orders 1 and 2 in closed form at
// extended precision; Order 3 as the table's seventeen digits.
std::vector<long double> ScalingFilter(int Order) {
  const long double r2 = std::sqrt(2.0L), r3 = std::sqrt(3.0L);
  switch (Order) {
    case 1: return {1 / r2, 1 / r2};
    // These are the closed-form Order 2 filter taps. The numerators sum to (1+r3) + (3+r3) +
    // (3-r3) + (1-r3) = 8, and 8 / (4 r2) = sqrt(2).
    case 2: return {(1 + r3) / (4 * r2), (3 + r3) / (4 * r2), (3 - r3) / (4 * r2), (1 - r3) / (4 * r2)};
    default:
      return {0.33267055295008263L, 0.8068915093110925L,   0.45987750211849154L,
              -0.13501102001025458L, -0.08544127388202666L, 0.03522629188570953L};
  }
}

}  // namespace

TWavelet1D::TWavelet1D(QEL_platform::TComponent* AOwner) : TComponent(AOwner) {
  // The order is set before the data length. Both values are valid, so neither call can throw
  // here.
  SetOrder(2);
  SetNumData(256);
}

TWavelet1D::~TWavelet1D() = default;

void TWavelet1D::SetOrder(int32_t Order) {
  // The check runs before any member is touched, so a refused order leaves h_, g_ and order_ as
  // they were.
  if (Order < 1 || Order > 3)
    throw EQELWaveletError(ComponentMessage(this, "invalid order of Daubechies wavelet family"));
  h_ = ScalingFilter(Order);
  const size_t K = h_.size();
  g_.resize(K);
  // Each tap is mirrored and every odd tap negated. For Order 1, h = {a, a} gives g = {a, -a}.
  for (size_t j = 0; j < K; ++j) g_[j] = (j % 2 ? -1 : 1) * h_[K - 1 - j];
  order_ = Order;
}

void TWavelet1D::SetNumData(int32_t n) {
  // n & (n - 1) clears the lowest set bit, so it is zero only for powers of two. For example, 8 &
  // 7 = 0, while 6 & 5 = 4.
  if (n < 1 || (n & (n - 1)) != 0)
    throw EQELWaveletError(ComponentMessage(this, "data length must be power of 2"));
  if (n > MaxSize) throw EQELWaveletError(ComponentMessage(this, "data length exceeds 268435456"));
  try {
    // Both buffers are allocated into locals and swapped in only after both succeed. A bad_alloc
    // therefore leaves the old buffers and n_ unchanged.
    std::vector<long double> data(size_t(n), 0.0L), work(size_t(n), 0.0L);
    data_.swap(data);
    work_.swap(work);
  } catch (const std::bad_alloc&) {
    throw EQELWaveletError(ComponentMessage(this, QEL_qelbase::kNotEnoughMemory));
  }
  n_ = n;
}

void TWavelet1D::Clear() { std::fill(data_.begin(), data_.end(), 0.0L); }

int64_t TWavelet1D::EdgeIndex(int64_t t, int64_t Len) const {
  switch (mode_) {
    // For a power-of-two Len, masking gives t mod Len even for negative t. For example, -1 & 7 =
    // 7.
    case wseWrap: return t & (Len - 1);
    case wseZeroPad: return -1;
    case wseSymmetric: {
      // Mirror images repeat with period 2 Len: needed once the filter is
      // longer than the level (Order 3 on 2 or 4 samples).
      const int64_t r = t & (2 * Len - 1);
      // With Len 4: t = -1 gives r = 7 and maps to 0, and t = -2 gives r = 6 and maps to 1. So
      // x_-1 = x_0 and x_-2 = x_1.
      return r < Len ? r : 2 * Len - 1 - r;
    }
  }
  return -1;
}

void TWavelet1D::PartialWLT(int32_t Len, int32_t Offset, bool Inverse) {
  if (Len <= 1) return;
  if ((Len & (Len - 1)) != 0) throw EQELWaveletError(ComponentMessage(this, "data length must be power of 2"));
  // The end of the block is computed in 64 bits so that Offset + Len cannot overflow.
  if (Offset < 0 || int64_t(Offset) + Len > n_) throw EQELWaveletError(ComponentMessage(this, "range exceeds the data"));
  const int64_t K = int64_t(h_.size()), half = Len / 2;
  const long double* h = h_.data();
  const long double* g = g_.data();
  long double* x = data_.data() + Offset;
  long double* w = work_.data();
  // The scratch buffer is cleared because the inverse adds its contributions into it.
  std::fill(w, w + Len, 0.0L);
  // Positions l whose window starts at or after sample 0 need no edge rule.
  const int64_t firstInner = std::min<int64_t>(half, K / 2 - 1);
  if (!Inverse) {
    for (int64_t l = 0; l < half; ++l) {
      const int64_t base = 2 * l - K + 2;
      long double s = 0, d = 0;
      if (l >= firstInner) {
        const long double* xs = x + base;
        for (int64_t m = 0; m < K; ++m) {
          s += h[m] * xs[m];
          d += g[m] * xs[m];
        }
      } else {
        for (int64_t m = 0; m < K; ++m) {
          // Only negative indices need the edge rule, since no window reaches past the end of the
          // block.
          const int64_t t = base + m < 0 ? EdgeIndex(base + m, Len) : base + m;
          // Zero-pad mode returns -1, so those taps add nothing.
          if (t < 0) continue;
          s += h[m] * x[t];
          d += g[m] * x[t];
        }
      }
      w[l] = s;
      w[l + half] = d;
    }
  } else {
    // The inverse is the transpose of the forward step. Each smooth and detail pair is scattered
    // back onto the positions its window read, and edge images add onto the samples they mirror or
    // wrap.
    for (int64_t l = 0; l < half; ++l) {
      const int64_t base = 2 * l - K + 2;
      const long double s = x[l], d = x[l + half];
      for (int64_t m = 0; m < K; ++m) {
        const int64_t t = base + m < 0 ? EdgeIndex(base + m, Len) : base + m;
        if (t >= 0) w[t] += h[m] * s + g[m] * d;
      }
    }
  }
  std::copy(w, w + Len, x);
}

void TWavelet1D::DoWLT(int32_t NumSteps, bool Inverse) {
  if (n_ <= 1) return;
  int levels = 0;
  while ((int64_t(1) << levels) < n_) ++levels;
  levels = std::min<int>(std::max(NumSteps, 1), levels);
  if (!Inverse) {
    int64_t len = n_;
    for (int k = 0; k < levels; ++k, len /= 2) PartialWLT(int32_t(len), 0, false);
  } else {
    // Start at the coarsest of the levels a forward call of NumSteps made.
    int64_t len = int64_t(n_) >> (levels - 1);
    for (int k = 0; k < levels; ++k, len *= 2) PartialWLT(int32_t(len), 0, true);
  }
}

void TWavelet1D::Transform(int32_t NumSteps) { DoWLT(NumSteps, false); }
void TWavelet1D::InverseTransform(int32_t NumSteps) { DoWLT(NumSteps, true); }
void TWavelet1D::SingleStep(bool Inverse) { PartialWLT(n_, 0, Inverse); }

}  // namespace QEL_wavelet
