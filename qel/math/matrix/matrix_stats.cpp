// TMatrix: statistics over regions, searches, the histogram, standardising,
// correlation, norms and distance matrices.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <span>

#include <qel/math/math1/math1_sort.h>
#include <qel/math/matrix/matrix.h>
#include <qel/math/matrix/region_stats_internal.h>
#include <qel/math/vector/vector.h>
#include <qel/math/vector/vector_kernels.h>

namespace QEL_matrix {

using QEL_qelbase::ComponentMessage;
namespace kernel = QEL_vector::detail;

// Collects the region column by column, each column top to bottom, after MakeValidColRange and
// MakeValidRowRange normalise the bounds; Find relies on this order to map a position back to a
// column and row. An unaddressable matrix gives an empty vector.
std::vector<double> TMatrix::RegionValues(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi) const {
  std::vector<double> values;
  if (!Addressable()) return values;
  MakeValidColRange(ColLo, ColHi);
  MakeValidRowRange(RowLo, RowHi);
  // Reserving the full count up front means the push_back calls below never reallocate; a failed
  // reservation surfaces as EQELMatrixError naming this component, not as std::bad_alloc.
  try {
    values.reserve(static_cast<size_t>(ColHi - ColLo + 1) * static_cast<size_t>(RowHi - RowLo + 1));
  } catch (const std::bad_alloc&) {
    throw EQELMatrixError(ComponentMessage(this, QEL_qelbase::kNotEnoughMemory));
  }
  for (int32_t c = ColLo; c <= ColHi; ++c)
    for (int32_t r = RowLo; r <= RowHi; ++r) values.push_back(data_[Index(c, r)]);
  return values;
}

double TMatrix::Sum(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi) const {
  if (!Addressable()) return 0;
  MakeValidColRange(ColLo, ColHi);
  MakeValidRowRange(RowLo, RowHi);
  // Accumulated in long double and rounded to double once at the end.
  long double s = 0;
  for (int32_t r = RowLo; r <= RowHi; ++r)
    for (int32_t c = ColLo; c <= ColHi; ++c) s += data_[Index(c, r)];
  return static_cast<double>(s);
}

void TMatrix::MinMax(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi, double& Min, double& Max) const {
  // These sentinels are left when no non-NaN value is found, including for an unaddressable
  // matrix, which the tests detect as Min greater than Max.
  Min = static_cast<double>(QEL_univconst::uc_MaxDouble);
  Max = -Min;
  if (!Addressable()) return;
  MakeValidColRange(ColLo, ColHi);
  MakeValidRowRange(RowLo, RowHi);
  // The first non-NaN value seeds both extremes, so the result never depends on the sentinels.
  bool found = false;
  double lo = 0, hi = 0;
  for (int32_t r = RowLo; r <= RowHi; ++r)
    for (int32_t c = ColLo; c <= ColHi; ++c) {
      const double v = data_[Index(c, r)];
      if (std::isnan(v)) continue;
      if (!found) {
        lo = hi = v;
        found = true;
      }
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  if (found) {
    Min = lo;
    Max = hi;
  }
}

void TMatrix::MeanVar(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi, double& Mean,
                      double& Variance) const {
  detail::RegionMeanVar(RegionValues(ColLo, RowLo, ColHi, RowHi), Mean, Variance);
}

double TMatrix::GeometricMean(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi) const {
  return detail::RegionGeometricMean(this, RegionValues(ColLo, RowLo, ColHi, RowHi));
}

double TMatrix::HarmonicMean(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi) const {
  return detail::RegionHarmonicMean(this, RegionValues(ColLo, RowLo, ColHi, RowHi));
}

void TMatrix::SkewKurtIntern(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi, double& Skewness,
                             double& Kurtosis, int32_t& NumData) const {
  // The count of values used is passed out so that SkewKurtSample can apply its sample correction;
  // SkewKurt drops it.
  NumData = detail::RegionSkewKurt(RegionValues(ColLo, RowLo, ColHi, RowHi), Skewness, Kurtosis);
}

void TMatrix::SkewKurt(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi, double& Skewness,
                       double& Kurtosis) const {
  int32_t n;
  SkewKurtIntern(ColLo, RowLo, ColHi, RowHi, Skewness, Kurtosis, n);
}

void TMatrix::SkewKurtSample(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi, double& Skewness,
                             double& Kurtosis) const {
  int32_t n;
  SkewKurtIntern(ColLo, RowLo, ColHi, RowHi, Skewness, Kurtosis, n);
  kernel::SampleCorrection(n, Skewness, Kurtosis);
}

std::vector<double> TMatrix::SortedRegion(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi) const {
  std::vector<double> s = RegionValues(ColLo, RowLo, ColHi, RowHi);
  QEL_math1::SortArray(std::span<double>(s), true);
  return s;
}

bool TMatrix::Quartiles(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi, double& Q1, double& Q2,
                        double& Q3) const {
  return detail::RegionQuartiles(SortedRegion(ColLo, RowLo, ColHi, RowHi), Q1, Q2, Q3);
}

double TMatrix::Percentile(double Prob, int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi) const {
  // A NaN probability is returned unchanged before any region is read.
  if (std::isnan(Prob)) return Prob;
  return detail::RegionPercentile(Prob, SortedRegion(ColLo, RowLo, ColHi, RowHi));
}

// ---------------------------------------------------------------------------
// Searches

void TMatrix::Find(int32_t ColLo, int32_t ColHi, int32_t RowLo, int32_t RowHi, double Value, int32_t& Col,
                   int32_t& Row) const {
  // Col and Row stay 0 for an empty region or when FindClosest returns 0, as for a NaN Value.
  Col = 0;
  Row = 0;
  // The parameters arrive as ColLo, ColHi, RowLo, RowHi, unlike the other region methods, and are
  // passed on in RegionValues' order.
  std::vector<double> x = RegionValues(ColLo, RowLo, ColHi, RowHi);
  if (x.empty()) return;
  const int32_t k = kernel::FindClosest(x, 1, static_cast<int32_t>(x.size()), Value);
  if (k == 0) return;
  // Normalised again because RegionValues worked on its own copies, and the same bounds are needed
  // to map the 1-based position k back.
  MakeValidColRange(ColLo, ColHi);
  MakeValidRowRange(RowLo, RowHi);
  // Values run down each column first. Example: column 2, rows 1..3, closest value at k = 2: Col =
  // 2 + (2 - 1) / 3 = 2, Row = 1 + (2 - 1) % 3 = 2.
  const int32_t height = RowHi - RowLo + 1;
  Col = ColLo + (k - 1) / height;
  Row = RowLo + (k - 1) % height;
}

int32_t TMatrix::FindInSortedColumn(int32_t Col, bool Ascending, double Value) const {
  // 0 for a column outside 1..ncols_ or a matrix without rows.
  if (Col < 1 || Col > ncols_ || nrows_ < 1) return 0;
  std::vector<double> x = RegionValues(Col, 1, Col, nrows_);
  return kernel::FindSorted(x, Ascending, Value);
}

bool TMatrix::Histogram(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi, double FirstBin,
                        double LastBin, double BinWidth, QEL_vector::TIntVector* Histo, int32_t& Underflow,
                        int32_t& Overflow, int32_t& MaxHistVal) const {
  // The region's values inside the matrix go into a work vector; positions
  // of the raw region outside the matrix read as 0, which the vector's
  // histogram does for positions past its end, so they are passed on as such.
  const int64_t width = std::max<int64_t>(0, static_cast<int64_t>(ColHi) - ColLo + 1);
  // Extents in 64 bits keep ColHi - ColLo + 1 from overflowing, negative extents count as 0, and
  // the cap keeps the total within the int32_t passed to Histogram. The raw bounds are used, so 0
  // here does not mean the whole matrix.
  const int64_t height = std::max<int64_t>(0, static_cast<int64_t>(RowHi) - RowLo + 1);
  const int64_t total = std::min<int64_t>(width * height, std::numeric_limits<int32_t>::max());
  std::vector<double> inside;
  // Only positions inside the matrix are read; counts do not depend on order, so the outside
  // positions may all follow these values. Example: columns 1..3, rows 1..2 of a 2 x 2 matrix give
  // 4 values and a total of 6, positions 5 and 6 reading as 0.
  for (int64_t c = std::max<int64_t>(ColLo, 1); c <= std::min<int64_t>(ColHi, ncols_); ++c)
    for (int64_t r = std::max<int64_t>(RowLo, 1); r <= std::min<int64_t>(RowHi, nrows_); ++r)
      inside.push_back(data_[Index(static_cast<int32_t>(c), static_cast<int32_t>(r))]);
  QEL_vector::TVector work;
  if (!inside.empty() && work.Resize(static_cast<int32_t>(inside.size()))) {
    std::copy(inside.begin(), inside.end(), work.Data());
  }
  if (total == 0) return work.Histogram(1, 0, FirstBin, LastBin, BinWidth, Histo, Underflow, Overflow, MaxHistVal);
  return work.Histogram(1, static_cast<int32_t>(total), FirstBin, LastBin, BinWidth, Histo, Underflow, Overflow,
                        MaxHistVal);
}

// ---------------------------------------------------------------------------
// Standardising and centring

void TMatrix::Standardize(bool PerColumn, bool Scale, QEL_vector::TVector* Means, QEL_vector::TVector* StdDevs) {
  const int32_t lines = PerColumn ? ncols_ : nrows_;
  for (int32_t k = 1; k <= lines && Addressable(); ++k) {
    // A single column or row comes out of RegionValues in index order, so element i is row i + 1
    // of column k or column i + 1 of row k, as the write-back below assumes.
    std::vector<double> x = PerColumn ? RegionValues(k, 1, k, nrows_) : RegionValues(1, k, ncols_, k);
    long double mean, var;
    kernel::MeanAndVariance(x, 1, static_cast<int32_t>(x.size()), mean, var);
    const long double sd = std::sqrt(var);
    // A line with zero spread is only centred, never divided by zero.
    const bool scale = Scale && sd > 0;
    for (size_t i = 0; i < x.size(); ++i) {
      const int32_t c = PerColumn ? k : static_cast<int32_t>(i) + 1;
      const int32_t r = PerColumn ? static_cast<int32_t>(i) + 1 : k;
      long double v = x[i] - mean;
      // Writing data_ directly sends no per-element notice; the single Changed call after the loop
      // reports the whole operation.
      data_[Index(c, r)] = static_cast<double>(scale ? v / sd : v);
    }
    // Line k's mean and deviation go to index k; neither vector is resized here.
    if (Means != nullptr) Means->SetVal(k, static_cast<double>(mean));
    if (StdDevs != nullptr) StdDevs->SetVal(k, static_cast<double>(sd));
  }
  Changed();
}

void TMatrix::StandardizeColumns(QEL_vector::TVector* Means, QEL_vector::TVector* StdDevs) {
  Standardize(true, true, Means, StdDevs);
}
void TMatrix::StandardizeRows(QEL_vector::TVector* Means, QEL_vector::TVector* StdDevs) {
  Standardize(false, true, Means, StdDevs);
}
void TMatrix::MeanCenterColumns(QEL_vector::TVector* Means) { Standardize(true, false, Means, nullptr); }
void TMatrix::MeanCenterRows(QEL_vector::TVector* Means) { Standardize(false, false, Means, nullptr); }

// ---------------------------------------------------------------------------
// Correlation, norms, distances

double TMatrix::Correlate(const TMatrix* Other) const {
  if (Other == nullptr || Other->ncols_ != ncols_ || Other->nrows_ != nrows_)
    throw EQELMatrixError(ComponentMessage(this, "matrices do not match"));
  const int64_t count = static_cast<int64_t>(ncols_) * nrows_;
  // Two or fewer elements give a coefficient of 0.
  if (count <= 2) return 0;
  long double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (size_t i = 0; i < data_.size(); ++i) {
    const long double x = data_[i], y = Other->data_[i];
    sx += x;
    sy += y;
    sxx += x * x;
    syy += y * y;
    sxy += x * y;
  }
  const long double n = static_cast<long double>(count);
  // vx and vy are n times the population variances, and r = (sxy - sx sy / n) / sqrt(vx vy). The
  // test !(sxx > 0) also rejects NaN sums, and exactly zero spread returns 0 rather than dividing
  // by zero.
  const long double vx = sxx - sx * sx / n, vy = syy - sy * sy / n;
  if (!(sxx > 0) || !(syy > 0) || vx == 0 || vy == 0) return 0;
  return static_cast<double>((sxy - sx * sy / n) / std::sqrt(std::fabs(vx * vy)));
}

double TMatrix::Norm(TNormType NormType) const {
  if (!Addressable()) return 0;
  switch (NormType) {
    case ntColwise:
    case ntRowwise: {
      // Largest sum of absolute values over the columns or over the rows. Example: columns (1, -2)
      // and (3, 4) give column sums 3 and 7, so 7, and row sums 4 and 6, so 6.
      const bool by_col = NormType == ntColwise;
      std::vector<long double> sums(static_cast<size_t>(by_col ? ncols_ : nrows_), 0.0L);
      for (int32_t r = 1; r <= nrows_; ++r)
        for (int32_t c = 1; c <= ncols_; ++c) sums[(by_col ? c : r) - 1] += std::fabs(data_[Index(c, r)]);
      return static_cast<double>(*std::max_element(sums.begin(), sums.end()));
    }
    case ntSpectral:
      return SpectralNorm();
    case ntFrobenius: {
      long double s = 0;  // the range of long double holds any sum of squared doubles
      for (double v : data_) s += static_cast<long double>(v) * v;
      return static_cast<double>(std::sqrt(s));
    }
  }
  return 0;
}

int32_t TMatrix::CalcDistMat(TDistMode Mode, TMatrix* DMat) {
  // -1 means no square result matrix, -2 a square one whose size is not this matrix's row count;
  // each row here is one object and its columns are the features.
  if (DMat == nullptr) return -1;
  if (DMat->ncols_ != DMat->nrows_) return -1;
  if (DMat->ncols_ != nrows_) return -2;
  const int32_t n = nrows_;
  // A zero-filled buffer gives the 0 diagonal and lets DMat be this matrix itself, since every row
  // is read before anything is written back.
  std::vector<double> d(static_cast<size_t>(n) * n, 0.0);
  const int32_t m = ncols_;
  // Only pairs p < q are computed; each result is mirrored into both triangles.
  for (int32_t p = 1; p <= n; ++p)
    for (int32_t q = p + 1; q <= n; ++q) {
      double dist = 0;
      if (Mode == dmUserDef) {
        // dist starts at 0, so without a handler every user-defined distance stays 0.
        if (OnCalcDistance) OnCalcDistance(this, p, q, dist);
      } else {
        const double* x = data_.data() + static_cast<size_t>(p - 1) * scols_;
        const double* y = data_.data() + static_cast<size_t>(q - 1) * scols_;
        long double sxy = 0, sxx = 0, syy = 0, sabs = 0, ssq = 0;
        for (int32_t k = 0; k < m; ++k) {
          const long double a = x[k], b = y[k], e = a - b;
          sxy += a * b;
          sxx += a * a;
          syy += b * b;
          sabs += std::fabs(e);
          ssq += e * e;
        }
        // Jaccard and Dice are similarities (1 for identical rows); their
        // distances are 1 - similarity, so that the diagonal 0 fits and two
        // all-zero rows, identical, are at distance 0.
        switch (Mode) {
          // Example: x = (1, 2, 0), y = (2, 0, 1) give sxy = 2, sxx = syy = 5, so Jaccard 1 - 2 /
          // 8 = 0.75 and Dice 1 - 4 / 10 = 0.6.
          case dmJaccard: {
            const long double den = sxx + syy - sxy;
            dist = den == 0 ? 0.0 : static_cast<double>(1 - sxy / den);
            break;
          }
          case dmDice: {
            const long double den = sxx + syy;
            dist = den == 0 ? 0.0 : static_cast<double>(1 - 2 * sxy / den);
            break;
          }
          case dmManhattan:
            dist = static_cast<double>(sabs);
            break;
          case dmEuclid:
            dist = static_cast<double>(std::sqrt(ssq));
            break;
          case dmEuclidSqr:
            dist = static_cast<double>(ssq);
            break;
          case dmUserDef:
            break;
        }
      }
      d[static_cast<size_t>(p - 1) * n + (q - 1)] = dist;
      d[static_cast<size_t>(q - 1) * n + (p - 1)] = dist;
    }
  // A handler may have resized D (or this matrix) meanwhile.
  if (DMat->ncols_ != n || DMat->nrows_ != n) return -2;
  if (n > 0) std::copy(d.begin(), d.end(), DMat->data_.begin());
  // DMat reports one change, after the whole buffer is in place.
  DMat->Changed();
  return 0;
}

}  // namespace QEL_matrix
