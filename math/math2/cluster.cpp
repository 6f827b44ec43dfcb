// Agglomerative clustering: the greedy scheme with cached nearest partners.
#include <qel/math/math2/cluster.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <qel/base/qelbase/hooks.h>

namespace QEL_math2 {

using QEL_matrix::TMatrix;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// NaN distances sort behind every other value.
inline double Key(double d) { return std::isnan(d) ? kInf : d; }

// The working state: the distance matrix (row-major n x n, kept symmetric),
// and per slot whether it is active, its cluster id and size, and its
// nearest active partner above it with that distance.
struct TClusterState {
  int32_t n;
  double* d;
  std::vector<char> active;
  std::vector<int32_t> id, size, nn;
  std::vector<double> nnDist;

  double& D(int32_t i, int32_t j) { return d[static_cast<size_t>(i) * n + j]; }

  // The first active slot above l with the smallest distance (-1 if none).
  void SearchRow(int32_t l) {
    const double* row = d + static_cast<size_t>(l) * n;
    int32_t at = -1;
    double best = kInf;
    for (int32_t m = l + 1; m < n; ++m) {
      if (!active[m]) continue;
      const double v = Key(row[m]);
      if (at < 0 || v < best) {
        at = m;
        best = v;
      }
    }
    nn[l] = at;
    nnDist[l] = best;
  }

  // The pair the plain scan would take: the smallest distance over a
  // ascending, then b ascending, first of equal ones.
  bool ClosestPair(int32_t& a, int32_t& b) const {
    a = -1;
    double best = kInf;
    for (int32_t l = 0; l < n; ++l) {
      if (!active[l] || nn[l] < 0) continue;
      if (a < 0 || nnDist[l] < best) {
        a = l;
        best = nnDist[l];
      }
    }
    if (a < 0) return false;
    b = nn[a];
    return true;
  }

  // The caches after slots a < b were merged into b and D(l, b) updated.
  void AfterMerge(int32_t a, int32_t b) {
    for (int32_t l = 0; l < b; ++l) {
      if (!active[l]) continue;
      const double v = Key(D(l, b));
      if (nn[l] == b) {
        if (v <= nnDist[l]) {
          nnDist[l] = v;  // b stays first: every slot below it was farther
        } else {
          SearchRow(l);
        }
      } else if (nn[l] == a) {
        if (v < nnDist[l]) {
          nn[l] = b;
          nnDist[l] = v;
        } else {
          SearchRow(l);
        }
      } else if (nn[l] < 0 || v < nnDist[l] || (v == nnDist[l] && b < nn[l])) {
        nn[l] = b;
        nnDist[l] = v;
      }
    }
    SearchRow(b);
  }
};

// The dendrogram's leaf order: the last merge expanded depth first, each
// merged cluster m as (Merges(2, m - n), Merges(1, m - n)).
std::vector<int32_t> LeafOrder(const QEL_matrix::TIntMatrix& Merges, int32_t n) {
  std::vector<int32_t> order;
  order.reserve(n);
  std::vector<int32_t> stack = {Merges.GetVal(2, n - 1), Merges.GetVal(1, n - 1)};
  while (!stack.empty()) {
    const int32_t x = stack.back();
    stack.pop_back();
    if (x <= n) {
      order.push_back(x);
    } else {
      stack.push_back(Merges.GetVal(1, x - n));
      stack.push_back(Merges.GetVal(2, x - n));
    }
  }
  return order;
}

// The n x n distance matrix. The metric distances are computed here
// directly into storage that is written once (the distance matrix is the
// largest object of the computation: 200 MB for 5000 objects), with the
// arithmetic of TMatrix::CalcDistMat, so both give the same bits; the other
// modes ask CalcDistMat itself, with the caller's handler in place.
std::unique_ptr<double[]> DistanceMatrix(TMatrix& DataMat, QEL_matrix::TDistMode Mode,
                                         const QEL_matrix::TOnCalcDistanceEvent& OnCalcDistance) {
  const int32_t n = DataMat.NrOfRows(), m = DataMat.NrOfColumns();
  std::unique_ptr<double[]> d(new double[static_cast<size_t>(n) * n]);
  if (Mode == QEL_matrix::dmEuclid || Mode == QEL_matrix::dmEuclidSqr || Mode == QEL_matrix::dmManhattan) {
    const double* x = DataMat.Data();
    const std::ptrdiff_t stride = DataMat.Stride();
    // The upper triangle row by row, then the lower one mirrored in tiles:
    // element-wise mirroring would write a column of 200 MB per row.
    for (int32_t p = 0; p < n; ++p) {
      d[static_cast<size_t>(p) * n + p] = 0.0;
      for (int32_t q = p + 1; q < n; ++q) {
        const double* a = x + p * stride;
        const double* b = x + q * stride;
        long double s = 0;
        if (Mode == QEL_matrix::dmManhattan) {
          for (int32_t k = 0; k < m; ++k) s += std::fabs(static_cast<long double>(a[k]) - b[k]);
        } else {
          for (int32_t k = 0; k < m; ++k) {
            const long double e = static_cast<long double>(a[k]) - b[k];
            s += e * e;
          }
        }
        d[static_cast<size_t>(p) * n + q] = static_cast<double>(Mode == QEL_matrix::dmEuclid ? std::sqrt(s) : s);
      }
    }
    constexpr int32_t kTile = 64;
    for (int32_t p0 = 0; p0 < n; p0 += kTile)
      for (int32_t q0 = p0; q0 < n; q0 += kTile)
        for (int32_t q = q0; q < std::min(q0 + kTile, n); ++q)
          for (int32_t p = p0; p < std::min({p0 + kTile, n, q}); ++p)
            d[static_cast<size_t>(q) * n + p] = d[static_cast<size_t>(p) * n + q];
    return d;
  }
  TMatrix dist;
  dist.Resize(n, n);
  QEL_matrix::TOnCalcDistanceEvent saved = DataMat.OnCalcDistance;
  DataMat.OnCalcDistance = OnCalcDistance;
  try {
    DataMat.CalcDistMat(Mode, &dist);
  } catch (...) {
    DataMat.OnCalcDistance = saved;
    throw;
  }
  DataMat.OnCalcDistance = saved;
  std::copy(dist.Data(), dist.Data() + static_cast<size_t>(n) * n, d.get());
  return d;
}

}  // namespace

int32_t AgglomClustering(QEL_platform::TObject* Sender, TMatrix& DataMat, QEL_matrix::TDistMode DistMode,
                         TClusterMethod Method, double FlexParam, QEL_matrix::TIntMatrix& Merges,
                         QEL_vector::TVector& MergeDist, QEL_vector::TVector& DendroPos, TClusterFeedback Feedback,
                         QEL_matrix::TOnCalcDistanceEvent OnCalcDistance) {
  if (Feedback != nullptr) Feedback(Sender, QEL_qelbase::ProcStat, 0);
  FlexParam = std::clamp(FlexParam, 0.5, 1.0);
  if (std::isnan(FlexParam)) FlexParam = 0.5;
  const int32_t n = DataMat.NrOfRows();
  if (n < 1) return 0;

  std::unique_ptr<double[]> dist = DistanceMatrix(DataMat, DistMode, OnCalcDistance);
  if (n > 1 && MergeDist.NrOfElem() != n - 1) (void)MergeDist.Resize(n - 1);
  if (DendroPos.NrOfElem() != 2 * n - 1) (void)DendroPos.Resize(2 * n - 1);
  if (Merges.NrOfColumns() != 3 || Merges.NrOfRows() != n - 1) Merges.Resize(3, n - 1);

  TClusterState s{n, dist.get(), std::vector<char>(n, 1), std::vector<int32_t>(n), std::vector<int32_t>(n, 1),
                  std::vector<int32_t>(n, -1), std::vector<double>(n, kInf)};
  for (int32_t j = 0; j < n; ++j) s.id[j] = j + 1;
  for (int32_t l = 0; l < n; ++l) s.SearchRow(l);

  QEL_qelbase::AbortMathProc = false;
  for (int32_t k = 1; k <= n - 1 && !QEL_qelbase::AbortMathProc; ++k) {
    QEL_qelbase::ReportProgress();
    if (Feedback != nullptr) Feedback(Sender, QEL_qelbase::ProcStat, 100.0 * k / n);
    if (QEL_qelbase::AbortMathProc) break;
    int32_t a, b;
    if (!s.ClosestPair(a, b)) break;  // cannot happen while two slots are active
    const double dab = s.D(a, b);
    const double na = s.size[a], nb = s.size[b];
    for (int32_t l = 0; l < n; ++l) {
      if (!s.active[l] || l == a || l == b) continue;
      const double dal = s.D(a, l), dbl = s.D(b, l), nl = s.size[l];
      double v;
      switch (Method) {
        case cmSingleLink: v = std::min(dal, dbl); break;
        case cmCompleteLink: v = std::max(dal, dbl); break;
        case cmWard: v = ((na + nl) * dal + (nb + nl) * dbl - nl * dab) / (na + nb + nl); break;
        case cmAvgLink: v = (dal + dbl) / 2; break;
        case cmFlexLink: v = FlexParam * (dal + dbl) + (1 - 2 * FlexParam) * dab; break;
        case cmUpgma: v = (na * dal + nb * dbl) / (na + nb); break;
        default: v = dal; break;
      }
      s.D(l, b) = s.D(b, l) = v;
    }
    Merges.SetVal(1, k, s.id[a]);
    Merges.SetVal(2, k, s.id[b]);
    Merges.SetVal(3, k, n + k);
    MergeDist.SetVal(k, dab);
    s.id[b] = n + k;
    s.size[b] = s.size[a] + s.size[b];
    s.active[a] = 0;
    s.id[a] = 0;
    s.size[a] = 0;
    s.AfterMerge(a, b);
  }

  if (QEL_qelbase::AbortMathProc) {
    DendroPos.Fill(0);
    if (n > 1) MergeDist.Fill(0);
    Merges.Fill(0);
    return -1;
  }
  if (n == 1) {
    DendroPos.SetVal(1, 1);
    return 0;
  }
  const std::vector<int32_t> order = LeafOrder(Merges, n);
  for (int32_t p = 0; p < static_cast<int32_t>(order.size()); ++p) DendroPos.SetVal(order[p], p + 1);
  for (int32_t k = 1; k <= n - 1; ++k)
    DendroPos.SetVal(n + k, (DendroPos.GetVal(Merges.GetVal(1, k)) + DendroPos.GetVal(Merges.GetVal(2, k))) / 2);
  return 0;
}

}  // namespace QEL_math2
