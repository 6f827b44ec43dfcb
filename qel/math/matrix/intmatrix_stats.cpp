// TIntMatrix: statistics over regions and searches, on the vector kernels.
#include <algorithm>
#include <cmath>
#include <new>
#include <span>

#include <qel/math/math1/math1_sort.h>
#include <qel/math/matrix/intmatrix.h>
#include <qel/math/matrix/region_stats_internal.h>
#include <qel/math/vector/vector_kernels.h>

namespace QEL_matrix {

namespace kernel = QEL_vector::detail;

template <typename F>
void TIntMatrix::ForEachEntryIn(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi, F&& f) const {
  for (size_t k = LowerBound(ColLo, RowLo); k < entries_.size() && entries_[k].Col <= ColHi; ++k)
    if (entries_[k].Row >= RowLo && entries_[k].Row <= RowHi) f(entries_[k]);
}

// Copies the region column by column: the value at (c, r) goes to index (c - ColLo) * height + (r
// - RowLo). The ranges are made valid on the by-value copies first; the tests pass 0, 0 for a
// whole dimension. In sparse mode absent elements stay 0, so every statistic built on this vector
// counts them as zeros.
std::vector<int32_t> TIntMatrix::RegionValues(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi) const {
  std::vector<int32_t> values;
  if (!Addressable()) return values;
  MakeValidColRange(ColLo, ColHi);
  MakeValidRowRange(RowLo, RowHi);
  const size_t height = static_cast<size_t>(RowHi - RowLo + 1);
  try {
    values.assign(static_cast<size_t>(ColHi - ColLo + 1) * height, 0);
  } catch (const std::bad_alloc&) {
    OutOfMemory();
  }
  if (!sparse_) {
    for (int32_t c = ColLo; c <= ColHi; ++c)
      for (int32_t r = RowLo; r <= RowHi; ++r) values[(c - ColLo) * height + (r - RowLo)] = dense_[Index(c, r)];
  } else {
    // Only the stored entries need placing; the rest stays 0.
    ForEachEntryIn(ColLo, RowLo, ColHi, RowHi,
                   [&](const TSparseEntry& e) { values[(e.Col - ColLo) * height + (e.Row - RowLo)] = e.Value; });
  }
  return values;
}


std::vector<int32_t> TIntMatrix::SortedRegion(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi) const {
  // A sorted copy of the region, the input that the order statistics Quartiles and Percentile
  // need.
  std::vector<int32_t> s = RegionValues(ColLo, RowLo, ColHi, RowHi);
  QEL_math1::SortArray(std::span<int32_t>(s), true);
  return s;
}

// Accumulates in 64 bits so a region of large 32-bit values does not wrap; the tests sum INT32_MIN
// + 3 * INT32_MAX. Sparse mode adds only stored entries, because absent ones are 0.
int64_t TIntMatrix::Sum(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi) const {
  int64_t s = 0;
  if (!Addressable()) return 0;
  MakeValidColRange(ColLo, ColHi);
  MakeValidRowRange(RowLo, RowHi);
  if (sparse_) {
    ForEachEntryIn(ColLo, RowLo, ColHi, RowHi, [&](const TSparseEntry& e) { s += e.Value; });
    return s;
  }
  for (int32_t r = RowLo; r <= RowHi; ++r)
    for (int32_t c = ColLo; c <= ColHi; ++c) s += dense_[Index(c, r)];
  return s;
}

void TIntMatrix::MinMax(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi, int32_t& Min,
                        int32_t& Max) const {
  // Starting from the widest pair, any value replaces it: the smallest
  // integer is found like every other.
  int32_t lo = INT32_MAX, hi = INT32_MIN;
  // An unaddressable matrix or an empty region leaves the pair at INT32_MAX and INT32_MIN. In
  // sparse mode only stored entries are compared, so absent zeros never become an extreme.
  if (!Addressable()) {
  } else if (sparse_) {
    MakeValidColRange(ColLo, ColHi);
    MakeValidRowRange(RowLo, RowHi);
    ForEachEntryIn(ColLo, RowLo, ColHi, RowHi, [&](const TSparseEntry& e) {
      lo = std::min(lo, e.Value);
      hi = std::max(hi, e.Value);
    });
  } else {
    MakeValidColRange(ColLo, ColHi);
    MakeValidRowRange(RowLo, RowHi);
    for (int32_t r = RowLo; r <= RowHi; ++r)
      for (int32_t c = ColLo; c <= ColHi; ++c) {
        lo = std::min(lo, dense_[Index(c, r)]);
        hi = std::max(hi, dense_[Index(c, r)]);
      }
  }
  Min = lo;
  Max = hi;
}

void TIntMatrix::MeanVar(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi, double& Mean,
                         double& Variance) const {
  // RegionValues includes the zeros of absent sparse elements, so the result equals that of the
  // same matrix in dense mode.
  detail::RegionMeanVar(RegionValues(ColLo, RowLo, ColHi, RowHi), Mean, Variance);
}

double TIntMatrix::GeometricMean(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi) const {
  // this is passed along with the values; the tests see an EQELMatrixError naming TIntMatrix for a
  // negative value.
  return detail::RegionGeometricMean(this, RegionValues(ColLo, RowLo, ColHi, RowHi));
}

double TIntMatrix::HarmonicMean(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi) const {
  return detail::RegionHarmonicMean(this, RegionValues(ColLo, RowLo, ColHi, RowHi));
}

void TIntMatrix::SkewKurtIntern(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi, double& Skewness,
                                double& Kurtosis, int32_t& NumData) const {
  // NumData is the count that RegionSkewKurt returns; SkewKurtSample needs it for its correction.
  NumData = detail::RegionSkewKurt(RegionValues(ColLo, RowLo, ColHi, RowHi), Skewness, Kurtosis);
}

void TIntMatrix::SkewKurt(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi, double& Skewness,
                          double& Kurtosis) const {
  int32_t n;
  SkewKurtIntern(ColLo, RowLo, ColHi, RowHi, Skewness, Kurtosis, n);
}

void TIntMatrix::SkewKurtSample(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi, double& Skewness,
                                double& Kurtosis) const {
  int32_t n;
  SkewKurtIntern(ColLo, RowLo, ColHi, RowHi, Skewness, Kurtosis, n);
  // Adjusts the population skewness and kurtosis using the number of values n.
  kernel::SampleCorrection(n, Skewness, Kurtosis);
}

bool TIntMatrix::Quartiles(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi, double& Q1, double& Q2,
                           double& Q3) const {
  return detail::RegionQuartiles(SortedRegion(ColLo, RowLo, ColHi, RowHi), Q1, Q2, Q3);
}

double TIntMatrix::Percentile(double Prob, int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi) const {
  // A NaN probability is returned unchanged, before any region is built.
  if (std::isnan(Prob)) return Prob;
  return detail::RegionPercentile(Prob, SortedRegion(ColLo, RowLo, ColHi, RowHi));
}

void TIntMatrix::Find(int32_t ColLo, int32_t ColHi, int32_t RowLo, int32_t RowHi, int32_t Value, int32_t& Col,
                      int32_t& Row) const {
  Col = 0;
  Row = 0;
  // Find takes ColLo, ColHi, RowLo, RowHi, unlike the other region methods, and passes them on in
  // RegionValues order.
  std::vector<int32_t> x = RegionValues(ColLo, RowLo, ColHi, RowHi);
  if (x.empty()) return;
  const int32_t k = kernel::FindClosest(x, 1, static_cast<int32_t>(x.size()), Value);
  if (k == 0) return;
  MakeValidColRange(ColLo, ColHi);
  MakeValidRowRange(RowLo, RowHi);
  const int32_t height = RowHi - RowLo + 1;
  // k is a 1-based position in the column-major region vector, and the ranges were validated again
  // on Find's own copies to map it back to a cell: with height 3, k = 5 gives column ColLo + 1,
  // row RowLo + 1.
  Col = ColLo + (k - 1) / height;
  Row = RowLo + (k - 1) % height;
}

int32_t TIntMatrix::FindInSortedColumn(int32_t Col, bool Ascending, int32_t Value) const {
  // A column outside 1..ncols_, or a matrix with no rows, answers 0 without searching.
  if (Col < 1 || Col > ncols_ || nrows_ < 1) return 0;
  return kernel::FindSorted(RegionValues(Col, 1, Col, nrows_), Ascending, Value);
}

}  // namespace QEL_matrix
