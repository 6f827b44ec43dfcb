// Internal kernels of the 3-D and 4-D arrays (TMat3D, TMat4D). Both keep
// their elements in one flat block of doubles, columns varying fastest, then
// rows, layers and time slots (a 3-D array is a 4-D one with a single time
// slot). The kernels work on that raw block; regions handed to them are
// already normalised, so no element access is checked here.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include <qel/base/univconst/univconst.h>
#include <qel/math/vector/vector_kernels.h>
#include <qel/platform/classes/classes.h>

namespace QEL_matrix::detail {

// Extents of a block; every extent is at least 1.
struct TShape4D {
  std::array<int32_t, 4> n{1, 1, 1, 1};

  int64_t Count() const { return int64_t(n[0]) * n[1] * n[2] * n[3]; }
  // 0-based flat position of the 1-based element (c, r, l, t).
  int64_t Addr(int32_t c, int32_t r, int32_t l, int32_t t) const {
    return (c - 1) + int64_t(n[0]) * ((r - 1) + int64_t(n[1]) * ((l - 1) + int64_t(n[2]) * (t - 1)));
  }
  bool Contains(int32_t c, int32_t r, int32_t l, int32_t t) const {
    return c >= 1 && c <= n[0] && r >= 1 && r <= n[1] && l >= 1 && l <= n[2] && t >= 1 && t <= n[3];
  }
};

// Element count of the extents, or -1 when they are not all positive or the
// block would not be addressable (more than 2^60 elements).
inline int64_t CheckedCount(const std::array<int32_t, 4>& n) {
  int64_t count = 1;
  for (int32_t e : n) {
    if (e < 1) return -1;
    if (count > (int64_t(1) << 60) / e) return -1;
    count *= e;
  }
  return count;
}

// Storage holds at least one element along every extent, so an array
// announced as 0 x n still takes n elements: a reader accepts a size with an
// empty extent only up to this many stored elements beyond the values its
// input carries, so that a few bytes of input never drive a huge allocation.
constexpr int64_t kEmptyAllowance = int64_t{1} << 16;

inline bool StorageFits(const std::array<int32_t, 4>& n, int64_t Values) {
  int64_t stored = 1;
  for (int32_t e : n) {
    stored *= std::max<int64_t>(e, 1);
    if (stored > Values + kEmptyAllowance) return false;
  }
  return true;
}

// A range pair of one dimension: (0, 0) is the whole extent, anything else is
// forced into 1..n and put in order.
inline void ValidRange(int32_t& lo, int32_t& hi, int32_t n) {
  if (lo == 0 && hi == 0) {
    lo = 1;
    hi = n;
    return;
  }
  lo = std::clamp(lo, 1, n);
  hi = std::clamp(hi, 1, n);
  if (lo > hi) std::swap(lo, hi);
}

// A normalised region: lo[d]..hi[d] in every dimension d.
struct TRegion4D {
  std::array<int32_t, 4> lo{1, 1, 1, 1}, hi{1, 1, 1, 1};

  int32_t Extent(int d) const { return hi[d] - lo[d] + 1; }
  int64_t Count() const { return int64_t(Extent(0)) * Extent(1) * Extent(2) * Extent(3); }
};

inline TRegion4D MakeRegion(const TShape4D& s, std::array<int32_t, 4> lo, std::array<int32_t, 4> hi) {
  TRegion4D g;
  for (int d = 0; d < 4; ++d) {
    ValidRange(lo[d], hi[d], s.n[d]);
    g.lo[d] = lo[d];
    g.hi[d] = hi[d];
  }
  return g;
}

// Calls f(run, count, r, l, t) for each run of consecutive columns of the
// region, time slots outermost: the memory order of the block.
template <typename Ptr, typename F>
void ForEachRun(Ptr data, const TShape4D& s, const TRegion4D& g, F&& f) {
  const int32_t width = g.Extent(0);
  for (int32_t t = g.lo[3]; t <= g.hi[3]; ++t)
    for (int32_t l = g.lo[2]; l <= g.hi[2]; ++l)
      for (int32_t r = g.lo[1]; r <= g.hi[1]; ++r) f(data + s.Addr(g.lo[0], r, l, t), width, r, l, t);
}

// Smallest and largest value of the region, starting from -/+uc_MaxDouble so
// that NaNs are passed over and the results never leave that range.
inline void RegionMinMax(const double* data, const TShape4D& s, const TRegion4D& g, double& mn, double& mx) {
  double lo = static_cast<double>(QEL_univconst::uc_MaxDouble), hi = -lo;
  ForEachRun(data, s, g, [&](const double* p, int32_t count, int32_t, int32_t, int32_t) {
    for (int32_t i = 0; i < count; ++i) {
      lo = p[i] < lo ? p[i] : lo;
      hi = p[i] > hi ? p[i] : hi;
    }
  });
  mn = lo;
  mx = hi;
}

// Sum of the region in extended precision.
inline double RegionSum(const double* data, const TShape4D& s, const TRegion4D& g) {
  long double sum = 0;
  ForEachRun(data, s, g, [&](const double* p, int32_t count, int32_t, int32_t, int32_t) {
    for (int32_t i = 0; i < count; ++i) sum += p[i];
  });
  return static_cast<double>(sum);
}

// Mean and sample variance (divisor n - 1; 0 for one value) of the region in
// extended precision, from the deviations of a first mean corrected by their
// own mean: a large common offset costs no accuracy and constant data give
// exactly 0.
inline void RegionMeanVar(const double* data, const TShape4D& s, const TRegion4D& g, double& mean, double& var) {
  const long double n = static_cast<long double>(g.Count());
  const long double m = RegionSum(data, s, g) / n;
  long double d = 0, q = 0;
  ForEachRun(data, s, g, [&](const double* p, int32_t count, int32_t, int32_t, int32_t) {
    for (int32_t i = 0; i < count; ++i) {
      long double c = p[i] - m;
      d += c;
      q += c * c;
    }
  });
  mean = static_cast<double>(m + d / n);
  long double v = n > 1 ? (q - d * d / n) / (n - 1) : 0.0L;
  var = static_cast<double>(v > 0 ? v : 0.0L);
}

// The element of the region closest to value, the first in the order
// column, row, layer, time slot among equally close ones; pos stays all 0
// when no distance falls below uc_MaxDouble (NaN data or value).
inline void RegionFind(const double* data, const TShape4D& s, const TRegion4D& g, double value,
                       std::array<int32_t, 4>& pos) {
  pos = {0, 0, 0, 0};
  double best = static_cast<double>(QEL_univconst::uc_MaxDouble);
  ForEachRun(data, s, g, [&](const double* p, int32_t count, int32_t r, int32_t l, int32_t t) {
    for (int32_t i = 0; i < count; ++i) {
      const double d = std::fabs(p[i] - value);
      if (!(d <= best)) continue;  // also passes over NaN
      // The block is walked time slot first; a tie still goes to the lowest
      // column, then row, layer and slot.
      const std::array<int32_t, 4> here{g.lo[0] + i, r, l, t};
      if (d < best || here < pos) {
        best = d;
        pos = here;
      }
    }
  });
}

// Copies the common part of the old block (shape from) into the new one
// (shape to), which must already hold zeros elsewhere.
inline void CopyCommonPart(const double* src, const TShape4D& from, double* dst, const TShape4D& to) {
  TRegion4D g;
  for (int d = 0; d < 4; ++d) g.hi[d] = std::min(from.n[d], to.n[d]);
  ForEachRun(src, from, g, [&](const double* p, int32_t count, int32_t r, int32_t l, int32_t t) {
    std::memcpy(dst + to.Addr(1, r, l, t), p, sizeof(double) * static_cast<size_t>(count));
  });
}

// Moves the region to the front of the block in the element order of its
// own extents. Every run lands at or before the place it is read from, so
// the move can be done in place, front to back.
inline void CompactRegion(double* data, const TShape4D& s, const TRegion4D& g) {
  double* out = data;
  ForEachRun(data, s, g, [&](double* p, int32_t count, int32_t, int32_t, int32_t) {
    if (out != p) std::memmove(out, p, sizeof(double) * static_cast<size_t>(count));
    out += count;
  });
}

// Reverses the order along dimension d.
inline void MirrorDimension(double* data, const TShape4D& s, int d) {
  // Element (.., k, ..) pairs with (.., n + 1 - k, ..): a run of `inner`
  // consecutive elements repeated every `inner * n` positions.
  int64_t inner = 1;
  for (int e = 0; e < d; ++e) inner *= s.n[e];
  const int64_t n = s.n[d], outer = s.Count() / (inner * n);
  for (int64_t o = 0; o < outer; ++o) {
    double* base = data + o * inner * n;
    for (int64_t k = 0; k < n / 2; ++k) {
      double* a = base + k * inner;
      double* b = base + (n - 1 - k) * inner;
      if (inner == 1)
        std::swap(*a, *b);
      else
        std::swap_ranges(a, a + inner, b);
    }
  }
}

// The element block: obtained with AllocateBlock, given back with free.
struct TBlockFree {
  void operator()(double* p) const;
};
using TBlock = std::unique_ptr<double[], TBlockFree>;

// A block of Count doubles, uninitialised; raises EQELMatrixError "not
// enough memory on heap" in Owner's name when it cannot be had. Blocks of
// 2 MiB and more are aligned to 2 MiB and, where the system offers them,
// backed by huge pages: first touching a 256 MiB block then costs 128 page
// faults instead of 65536, which dominates loading and resizing.
TBlock AllocateBlock(const QEL_platform::TComponent* Owner, int64_t Count);

// Outcome of ResizeBlock.
enum class TResized { Refused, Same, Changed };

// Gives Data the extents To, keeping the values of the common part and
// zeroing the rest; Refused (nothing touched) unless every extent is
// positive. The old block stays in place if the new one cannot be had.
TResized ResizeBlock(const QEL_platform::TComponent* Owner, TShape4D& Shape, TBlock& Data,
                     const std::array<int32_t, 4>& To);

// 0-based flat position of (c, r, l, t); raises EQELMatrixError in Owner's
// name when the element lies outside Shape (checked element access).
int64_t CheckedAddr(const QEL_platform::TComponent* Owner, const TShape4D& Shape, int32_t c, int32_t r, int32_t l,
                    int32_t t);
// Shape and block of the constructors that take extents and values: the
// extents must all be positive and Values, when given, must hold exactly
// their product (EQELMatrixError in Owner's name otherwise); without Values
// every element is Fill.
void MakeBlock(const QEL_platform::TComponent* Owner, const std::array<int32_t, 4>& Extents,
               std::span<const double> Values, double Fill, TShape4D& Shape, TBlock& Data);

// Low + r (High - Low) and GRandom * StdDev + Mean, r and GRandom drawn from
// the platform's generator.
void FillUniform(double* Data, int64_t Count, double Low, double High);
void FillGauss(double* Data, int64_t Count, double Mean, double StdDev);

// The checksum text of the arrays is the vectors' byte-lane CRC.
using QEL_vector::detail::ByteLaneCRC;

}  // namespace QEL_matrix::detail
