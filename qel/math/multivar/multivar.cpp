// Covariance, principal components, nearest neighbours, centres, k-means and
// Gaussian kernels.
#include <qel/math/multivar/multivar.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <qel/base/qelbase/hooks.h>

namespace QEL_math2 {

using QEL_matrix::TMatrix;
using QEL_vector::TIntVector;
using QEL_vector::TVector;

namespace {

// The columns Lo..Hi of rows RowLo..RowHi, one contiguous block per column.
std::vector<double> ColumnBlocks(const TMatrix& m, int32_t ColLo, int32_t ColHi, int32_t RowLo, int32_t RowHi) {
  // Copies the block in column-major order, so each of the p variables gets n contiguous values;
  // rows are read through the matrix stride, and RowLo and ColLo are 1-based.
  const int32_t p = ColHi - ColLo + 1, n = RowHi - RowLo + 1;
  std::vector<double> x(static_cast<size_t>(p) * n);
  const double* d = m.Data();
  for (int32_t r = 0; r < n; ++r) {
    const double* row = d + (RowLo - 1 + r) * m.Stride() + (ColLo - 1);
    for (int32_t c = 0; c < p; ++c) x[static_cast<size_t>(c) * n + r] = row[c];
  }
  return x;
}

double SquaredDistance(const double* a, const double* b, int32_t n) {
  double s = 0;
  for (int32_t i = 0; i < n; ++i) {
    const double t = a[i] - b[i];
    s += t * t;
  }
  return s;
}

// The Capacity smallest distances seen so far with their rows, ascending;
// a distance equal to one already held goes behind it, so the first of
// equal distances stays first.
class TNearestList {
 public:
  // One spare slot lets an item be inserted before the last one is dropped.
  explicit TNearestList(int32_t Capacity) : cap_(Capacity) { items_.reserve(Capacity + 1); }
  void Offer(double Dist, int32_t Row) {
    // A full list rejects at once any distance that is not strictly below its current largest, so
    // a later equal distance never displaces an earlier one.
    if (static_cast<int32_t>(items_.size()) == cap_ && !(Dist < items_.back().dist)) return;
    // NaN distances are never kept.
    if (std::isnan(Dist)) return;
    // upper_bound places the new item after all equal distances. Example with capacity 2 holding 1
    // and 3: offering 3 is rejected, and offering 2 gives 1, 2, 3, after which 3 is dropped.
    auto at = std::upper_bound(items_.begin(), items_.end(), Dist,
                               [](double d, const TItem& it) { return d < it.dist; });
    items_.insert(at, {Dist, Row});
    if (static_cast<int32_t>(items_.size()) > cap_) items_.pop_back();
  }
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  double Dist(int32_t k) const { return items_[k].dist; }
  int32_t Row(int32_t k) const { return items_[k].row; }

 private:
  struct TItem {
    double dist;
    int32_t row;
  };
  int32_t cap_;
  std::vector<TItem> items_;
};

}  // namespace

// ---------------------------------------------------------------------------

bool CalcCovar(const TMatrix& DataMat, TMatrix& CovMat, int32_t LowCol, int32_t HighCol, int32_t LowRow,
               int32_t HighRow, int32_t Mode) {
  DataMat.MakeValidColRange(LowCol, HighCol);
  DataMat.MakeValidRowRange(LowRow, HighRow);
  // p variables and n observations over the clamped ranges.
  const int32_t p = HighCol - LowCol + 1, n = HighRow - LowRow + 1;
  // The target must hold p x p; otherwise the call returns false with nothing written and the
  // abort flag left as it was.
  if (CovMat.NrOfColumns() < p || CovMat.NrOfRows() < p) return false;
  QEL_qelbase::AbortMathProc = false;
  // n - 1 is the divisor, so at least two observations are needed.
  if (DataMat.NrOfColumns() < 1 || n < 2) return false;

  std::vector<double> x = ColumnBlocks(DataMat, LowCol, HighCol, LowRow, HighRow);
  auto column = [&](int32_t c) { return x.data() + static_cast<size_t>(c) * n; };
  const long double divisor = n - 1;
  std::vector<double> variance(p, 0.0);
  // Modes 1 to 4 centre the copy, while mode 0 works on the raw values and gives sums of products
  // over n - 1.
  if (Mode > 0) {
    // Centre every variable on its mean (the sums run in extended precision).
    std::vector<long double> sums(p, 0.0L);
    for (int32_t r = 0; r < n; ++r) {
      QEL_qelbase::ReportProgress();
      for (int32_t c = 0; c < p; ++c) sums[c] += column(c)[r];
    }
    for (int32_t c = 0; c < p; ++c) {
      // The mean is rounded to double before it is subtracted; each variance is the centred sum of
      // squares over n - 1 and is kept for the correlation modes.
      const double mean = static_cast<double>(sums[c] / n);
      long double q = 0;
      double* col = column(c);
      for (int32_t r = 0; r < n; ++r) {
        col[r] -= mean;
        q += static_cast<long double>(col[r]) * col[r];
      }
      variance[c] = static_cast<double>(q / divisor);
    }
    if (Mode == 4) {  // differences of the raw values: undo the centring
      x = ColumnBlocks(DataMat, LowCol, HighCol, LowRow, HighRow);
    }
  }

  double* out = CovMat.Data();
  const std::ptrdiff_t stride = CovMat.Stride();
  // Only the lower triangle j <= i is computed, and each value is written to both (i, j) and (j,
  // i), so the result is exactly symmetric.
  for (int32_t i = 0; i < p; ++i) {
    QEL_qelbase::ReportProgress();
    // An abort leaves the remaining rows unwritten, and the call returns false.
    if (QEL_qelbase::AbortMathProc) break;
    const double* xi = column(i);
    for (int32_t j = 0; j <= i; ++j) {
      const double* xj = column(j);
      long double s = 0;
      double v = 0;
      switch (Mode) {
        case 0:
        case 1:
          for (int32_t r = 0; r < n; ++r) s += static_cast<long double>(xi[r]) * xj[r];
          v = static_cast<double>(s / divisor);
          break;
        case 2:
        case 3: {
          // Mode 2 puts exactly 1 on the diagonal, whereas mode 3 computes the diagonal and
          // squares it.
          if (i == j && Mode == 2) {
            v = 1.0;
            break;
          }
          for (int32_t r = 0; r < n; ++r) s += static_cast<long double>(xi[r]) * xj[r];
          double e = std::sqrt(variance[i] * variance[j]);
          // A column without spread makes the product of variances 0; the tiny divisor keeps the
          // division from being by zero.
          if (e == 0) e = 1e-38;
          v = static_cast<double>(s / e / divisor);
          if (Mode == 3) v *= v;
          break;
        }
        case 4:
          // Squared differences of the raw values over n - 1, so the diagonal is 0.
          for (int32_t r = 0; r < n; ++r) {
            const long double t = static_cast<long double>(xi[r]) - xj[r];
            s += t * t;
          }
          v = static_cast<double>(s / divisor);
          break;
        // Unknown modes write 0 everywhere and still succeed.
        default:
          break;
      }
      out[j * stride + i] = v;
      out[i * stride + j] = v;
    }
  }
  CovMat.Changed();
  return !QEL_qelbase::AbortMathProc;
}

bool CalcPrincComp(const TMatrix& DataMat, int32_t LowCol, int32_t HighCol, int32_t LowRow, int32_t HighRow,
                   int32_t Mode, bool Normalize) {
  DataMat.MakeValidColRange(LowCol, HighCol);
  const int32_t p = HighCol - LowCol + 1;
  TMatrix cov;
  cov.Resize(p, p);
  // Covariance of the chosen block, then its eigen decomposition, which destroys the local copy;
  // the results land in the module-wide eigen arrays.
  if (!CalcCovar(DataMat, cov, LowCol, HighCol, LowRow, HighRow, Mode)) return false;
  if (!CalcEigVec(cov)) return false;
  double* values = detail::EigenValues();
  if (Normalize) {
    long double sum = 0;
    // Dividing by the sum of magnitudes makes the absolute values add up to 1; an all-zero
    // spectrum is left alone.
    for (int32_t k = 0; k < p; ++k) sum += std::fabs(values[k]);
    if (sum != 0) {
      for (int32_t k = 0; k < p; ++k) values[k] = static_cast<double>(values[k] / sum);
    }
  }
  // Selection sort, descending, among the positive eigenvalues.
  for (int32_t i = 1; i <= p; ++i) {
    // Only values above 0 can be picked, so once no positive value is left nothing is swapped and
    // the non-positive ones keep their order at the back. Example: 0.2, -1, 0.5 becomes 0.5, -1,
    // 0.2 and then 0.5, 0.2, -1.
    double best = 0;
    int32_t at = 0;
    for (int32_t j = i; j <= p; ++j)
      if (values[j - 1] > best) {
        best = values[j - 1];
        at = j;
      }
    // Value and vector are exchanged together.
    if (at > 0) detail::ExchangeEigenPairs(i, at);
  }
  return true;
}

// ---------------------------------------------------------------------------

void MeanDistanceKNN(const TMatrix& DataMat, int32_t K, int32_t First, int32_t Last, TVector& MeanDists) {
  const int32_t rows = DataMat.NrOfRows(), cols = DataMat.NrOfColumns();
  if (rows < 1 || cols < 1) return;
  // The row range is clamped to 1..rows and put in order.
  First = std::clamp(First, 1, rows);
  Last = std::clamp(Last, 1, rows);
  if (First > Last) std::swap(First, Last);
  const int32_t m = Last - First + 1;
  // K is held to 1..50 and to the number of other rows; a one-row range gives K = 0 and a mean of
  // 0.
  K = std::min(std::clamp(K, 1, 50), m - 1);
  const double* d = DataMat.Data();
  const std::ptrdiff_t stride = DataMat.Stride();
  for (int32_t r = First; r <= Last; ++r) {
    double mean = 0;
    if (K > 0) {
      TNearestList list(K);
      const double* a = d + (r - 1) * stride;
      // Every other row of the range is a candidate, so each row costs m - 1 distances, and the
      // mean is taken over the K smallest Euclidean distances.
      for (int32_t s = First; s <= Last; ++s)
        if (s != r) list.Offer(std::sqrt(SquaredDistance(a, d + (s - 1) * stride, cols)), s);
      long double sum = 0;
      for (int32_t k = 0; k < list.Count(); ++k) sum += list.Dist(k);
      mean = list.Count() > 0 ? static_cast<double>(sum / list.Count()) : 0.0;
    }
    // Only rows First..Last of MeanDists are written.
    MeanDists.SetVal(r, mean);
  }
}

void FindNearestNeighbors(int32_t K, const TMatrix& DataMat, int32_t First, int32_t Last, const TVector& Query,
                          TMatrix& Neighbors, TKnnDistFunc DistFunc) {
  const int32_t rows = DataMat.NrOfRows();
  // At most 100 neighbours, and no more than the data has rows.
  K = std::min({K, 100, rows});
  if (K < 1) return;
  First = std::clamp(First, 1, rows);
  Last = std::clamp(Last, 1, rows);
  if (First > Last) std::swap(First, Last);
  const int32_t dims = std::min(Query.NrOfElem(), DataMat.NrOfColumns());
  const double* d = DataMat.Data();
  // The list keeps the 100 best whatever K is; only the first K are reported.
  TNearestList list(100);
  for (int32_t i = First; i <= Last; ++i) {
    double dist;
    // A given DistFunc replaces the Euclidean distance and receives the 1-based row.
    if (DistFunc != nullptr) {
      dist = DistFunc(i);
    } else {
      // Query elements beyond the data's columns meet zeros.
      double s = SquaredDistance(d + (i - 1) * DataMat.Stride(), Query.Data(), dims);
      for (int32_t c = dims; c < Query.NrOfElem(); ++c) s += Query.Data()[c] * Query.Data()[c];
      dist = std::sqrt(s);
    }
    list.Offer(dist, i);
  }
  for (int32_t k = 1; k <= std::min(K, list.Count()); ++k) {
    // Column 1 of row k gets the row number and column 2 its distance, nearest first; rows beyond
    // the found count stay as they were.
    Neighbors.SetVal(1, k, list.Row(k - 1));
    Neighbors.SetVal(2, k, list.Dist(k - 1));
  }
}

void EstimateByKNN(const TMatrix& DataMat, const TVector& Response, int32_t K, TKnnWMode WeightMode, double Kappa,
                   const TVector& Query, double& Estimate, double& MeanDist) {
  Estimate = 0;
  MeanDist = 0;
  K = std::min(K, DataMat.NrOfRows());
  if (K < 1) return;
  TMatrix nb;
  nb.Resize(2, K);
  // All rows are searched; nb holds K rows of (row number, distance).
  FindNearestNeighbors(K, DataMat, 1, DataMat.NrOfRows(), Query, nb);
  std::vector<double> y(K), dist(K);
  long double sum = 0;
  for (int32_t k = 0; k < K; ++k) {
    // The row number comes back as a double and selects the response of that row.
    y[k] = Response.GetVal(static_cast<int32_t>(nb.GetVal(1, k + 1)));
    dist[k] = nb.GetVal(2, k + 1);
    sum += dist[k];
  }
  MeanDist = static_cast<double>(sum / K);
  // The mean neighbour distance scales the weights; a mean of 0, with every neighbour on the
  // query, is replaced by 0.001.
  const double scale = MeanDist == 0 ? 0.001 : MeanDist;
  long double sy = 0, sw = 0;
  switch (WeightMode) {
    case kwmGauss:
      for (int32_t k = 0; k < K; ++k) {
        // Gaussian weight exp(-(d Kappa / scale)^2): a neighbour at the mean distance with Kappa 1
        // weighs e^-1, about 0.37.
        const double t = dist[k] * Kappa / scale;
        const double w = std::exp(-t * t);
        sy += y[k] * w;
        sw += w;
      }
      if (sw > 0) Estimate = static_cast<double>(sy / sw);
      break;
    case kwmAverage:
      for (double v : y) sy += v;
      Estimate = static_cast<double>(sy / K);
      break;
    case kwmMedian: {
      TVector v;
      (void)v.Resize(K);
      std::copy(y.begin(), y.end(), v.Data());
      double q1, q2, q3;
      (void)v.Quartiles(1, K, q1, q2, q3);
      Estimate = q2;
      break;
    }
    case kwmLinear:
      for (int32_t k = 0; k < K; ++k) {
        // Linear weight 1 - d / (scale Kappa); neighbours at or beyond scale Kappa are left out.
        // Example: Kappa 2 and d twice the mean give 0, so that neighbour is dropped.
        const double w = 1.0 - dist[k] / scale / Kappa;
        if (w > 0) {
          sy += y[k] * w;
          sw += w;
        }
      }
      // If no weight is positive, Estimate stays 0.
      if (sw > 0) Estimate = static_cast<double>(sy / sw);
      break;
  }
}

// ---------------------------------------------------------------------------

double CalcGaussKernel(const TVector& Vec1, const TVector& Vec2, double Sigma) {
  long double s = 0;
  // The sum runs over Vec2's elements, with Vec1 read at the same indices.
  for (int32_t i = 1; i <= Vec2.NrOfElem(); ++i) {
    const double t = Vec1.GetVal(i) - Vec2.GetVal(i);
    s += static_cast<long double>(t) * t;
  }
  // The exponent is capped at 20, so the kernel never falls below e^-20, about 2e-9, even for far
  // points.
  return std::exp(-std::min(20.0L, s / (static_cast<long double>(Sigma) * Sigma)));
}

double CalcGaussKernelMat(const TVector& Vec, const TMatrix& Mat, int32_t Row, double Sigma) {
  long double s = 0;
  // The distance runs over the columns of Mat in row Row, with Vec read at the same indices.
  for (int32_t i = 1; i <= Mat.NrOfColumns(); ++i) {
    const double t = Vec.GetVal(i) - Mat.GetVal(i, Row);
    s += static_cast<long double>(t) * t;
  }
  return std::exp(-std::min(20.0L, s / (static_cast<long double>(Sigma) * Sigma)));
}

// ---------------------------------------------------------------------------

void FindCenters(const TMatrix& DataMat, int32_t LowRow, int32_t HighRow, int32_t NumCenters, TMatrix& Centers,
                 double& MeanDist) {
  MeanDist = 0;
  const int32_t cols = DataMat.NrOfColumns();
  DataMat.MakeValidRowRange(LowRow, HighRow);
  if (cols < 1 || DataMat.NrOfRows() < 1) return;
  int32_t m = HighRow - LowRow + 1;
  // The number of centres is held to 1..m.
  NumCenters = std::clamp(NumCenters, 1, m);
  // The rows to reduce, with their weights, in a scratch copy.
  std::vector<double> x(DataMat.Data() + (LowRow - 1) * cols, DataMat.Data() + HighRow * cols);
  std::vector<double> w(m, 1.0);
  auto row = [&](int32_t i) { return x.data() + static_cast<size_t>(i) * cols; };
  constexpr double kFar = 1e10;
  // Each round merges the closest pair of the m live rows into their weighted mean until
  // NumCenters are left. Example: 0 and 3 with weight 1 merge to 1.5 with weight 2, which merged
  // with 6 gives (1.5 * 2 + 6) / 3 = 3.
  while (m > NumCenters) {
    QEL_qelbase::ReportProgress();
    // A squared distance of 1e10 or more never counts as closest.
    double best = kFar;
    int32_t bi = -1, bj = -1;
    for (int32_t i = 0; i < m - 1; ++i)
      for (int32_t j = i + 1; j < m; ++j) {
        const double d = SquaredDistance(row(i), row(j), cols);
        if (d < best) {
          best = d;
          bi = i;
          bj = j;
        }
      }
    if (bi < 0) break;  // everything left is too far apart to merge
    const double wi = w[bi], wj = w[bj];
    for (int32_t c = 0; c < cols; ++c) row(bi)[c] = (row(bi)[c] * wi + row(bj)[c] * wj) / (wi + wj);
    w[bi] = wi + wj;
    // The last live row and its weight move into the freed slot j, so slots 0..m-2 stay live.
    std::copy(row(m - 1), row(m - 1) + cols, row(bj));
    w[bj] = w[m - 1];
    --m;
  }
  for (int32_t k = 1; k <= std::min(NumCenters, m); ++k)
    for (int32_t c = 1; c <= Centers.NrOfColumns(); ++c) Centers.SetVal(c, k, c <= cols ? row(k - 1)[c - 1] : 0.0);
  const int32_t centres = std::min(NumCenters, m);
  long double sum = 0;
  // MeanDist is the mean distance from each centre to its nearest other centre; with a single
  // centre it is 0.
  for (int32_t i = 0; i < centres; ++i) {
    double best = kFar;
    for (int32_t j = 0; j < centres; ++j)
      if (j != i) best = std::min(best, SquaredDistance(row(i), row(j), cols));
    if (best < kFar) sum += std::sqrt(best);
  }
  MeanDist = centres > 0 ? static_cast<double>(sum / centres) : 0.0;
}

void kMeansClustering(const TMatrix& DataMat, int32_t, int32_t, int32_t NumClusters, TMatrix& Centers,
                      TIntVector& ClassIx) {
  const int32_t rows = DataMat.NrOfRows(), cols = DataMat.NrOfColumns();
  // More clusters than rows raises an error; fewer than one cluster or no columns returns with
  // nothing changed.
  if (NumClusters > rows)
    throw EQELMath2Error("kMeansClustering: number of clusters is greater than number of objects");
  if (NumClusters < 1 || cols < 1) return;
  // Centers takes the shape of the data, cols x rows; only its first NumClusters rows receive
  // centres, and the rest are set to 0.
  if (Centers.NrOfColumns() != cols || Centers.NrOfRows() != rows) Centers.Resize(cols, rows);
  (void)ClassIx.Resize(rows);
  const double* x = DataMat.Data();
  // The first NumClusters rows are the starting centres.
  std::vector<double> c(x, x + static_cast<size_t>(NumClusters) * cols);
  // Class numbers are 1-based, so starting at 0 makes the first pass always count as a change.
  std::vector<int32_t> cls(rows, 0);
  std::vector<int32_t> counts(NumClusters);
  std::vector<long double> sums(static_cast<size_t>(NumClusters) * cols);
  bool settled = false;
  for (int pass = 1; pass <= 1001; ++pass) {
    QEL_qelbase::ReportProgress();
    bool changed = false;
    for (int32_t i = 0; i < rows; ++i) {
      const double* xi = x + static_cast<size_t>(i) * cols;
      double best = std::numeric_limits<double>::infinity();
      int32_t at = 1;
      // The nearest centre is found by squared distance; ties go to the lower cluster number.
      for (int32_t k = 0; k < NumClusters; ++k) {
        const double d = SquaredDistance(xi, c.data() + static_cast<size_t>(k) * cols, cols);
        if (d < best) {
          best = d;
          at = k + 1;
        }
      }
      if (cls[i] != at) {
        cls[i] = at;
        changed = true;
      }
    }
    // A pass that changes no class ends the loop; only such a pass before the 1001st counts as
    // settled.
    if (!changed) {
      settled = pass < 1001;
      break;
    }
    std::fill(sums.begin(), sums.end(), 0.0L);
    std::fill(counts.begin(), counts.end(), 0);
    for (int32_t i = 0; i < rows; ++i) {
      const int32_t k = cls[i] - 1;
      ++counts[k];
      const double* xi = x + static_cast<size_t>(i) * cols;
      long double* s = sums.data() + static_cast<size_t>(k) * cols;
      for (int32_t j = 0; j < cols; ++j) s[j] += xi[j];
    }
    // Each centre becomes the mean of its members, summed in long double; an empty cluster's
    // centre becomes the origin.
    for (int32_t k = 0; k < NumClusters; ++k)
      for (int32_t j = 0; j < cols; ++j)
        c[static_cast<size_t>(k) * cols + j] =
            counts[k] > 0 ? static_cast<double>(sums[static_cast<size_t>(k) * cols + j] / counts[k]) : 0.0;
  }
  // The results are written before the error is raised, so an unsettled run still leaves its last
  // classes and centres.
  std::copy(cls.begin(), cls.end(), ClassIx.Data());
  ClassIx.Changed();
  double* out = Centers.Data();
  std::fill(out, out + static_cast<size_t>(rows) * cols, 0.0);
  std::copy(c.begin(), c.end(), out);
  Centers.Changed();
  if (!settled) throw EQELMath2Error("kMeansClustering: max. number of iterations exceeded");
}

}  // namespace QEL_math2
