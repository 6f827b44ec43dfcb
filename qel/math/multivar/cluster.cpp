// Agglomerative clustering: the greedy scheme with cached nearest partners.
#include <qel/math/multivar/cluster.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <qel/base/qelbase/hooks.h>
#include <qel/math/matrix/mat4d_block.h>

namespace QEL_math2 {

using QEL_matrix::TMatrix;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// NaN distances sort behind every other value.
inline double Key(double d) { return std::isnan(d) ? kInf : d; }

// Whether candidate (k1, i1) comes before (k2, i2): the smaller distance,
// then the lower slot; i < 0 marks no candidate, behind every real one.
inline bool Before(double k1, int32_t i1, double k2, int32_t i2) {
  return i1 >= 0 && (i2 < 0 || k1 < k2 || (k1 == k2 && i1 < i2));
}

// The working state: the distance matrix (row-major n x n, kept symmetric),
// and per slot whether it is active, its cluster id and size. Every row l
// has a tournament tree over the active slots above it (kFan children per
// node, the distances of row l as leaves): a node holds the first of its
// subtree's smallest distances and its slot. The root is the row's nearest
// partner. A changed leaf is carried upwards in O(kFan log n) at worst and
// usually stops at the first node; a node is searched afresh only when the
// slot it held grew farther or left. The nodes of one position are stored
// together for all rows, so that a merge, which changes the same leaf of
// every row, reads them in one sweep.
struct TClusterState {
  static constexpr int32_t kFan = 16;

  struct TNode {
    double key;
    int32_t slot;  // -1: nothing below
  };

  int32_t n;
  double* d;
  std::vector<char> active;
  std::vector<int32_t> id, size;
  // Level 0 are the nodes right above the leaves; the last level has one
  // node per row (the root). Node k of row l on level v is node[v][k n + l].
  std::vector<int32_t> width;  // nodes per row on each level
  std::vector<std::vector<TNode>> node;

  TClusterState(int32_t N, double* D) : n(N), d(D), active(N, 1), id(N), size(N, 1) {
    for (int32_t j = 0; j < n; ++j) id[j] = j + 1;
    int32_t w = n;
    do {
      w = (w + kFan - 1) / kFan;
      width.push_back(w);
    } while (w > 1);
    for (int32_t w : width) node.emplace_back(static_cast<size_t>(n) * w, TNode{kInf, -1});
    for (int32_t l = 0; l < n; ++l) BuildRow(l);
  }

  double& D(int32_t i, int32_t j) { return d[static_cast<size_t>(i) * n + j]; }
  int32_t Levels() const { return static_cast<int32_t>(width.size()); }
  TNode& Node(int32_t v, int32_t k, int32_t l) { return node[v][static_cast<size_t>(k) * n + l]; }
  const TNode& Root(int32_t l) const { return node.back()[l]; }

  // Node k of row l on level v searched afresh from what lies below it.
  void Search(int32_t l, int32_t v, int32_t k) {
    TNode best{kInf, -1};
    const int32_t c0 = k * kFan;
    // The candidates come in ascending slots: of equal distances the first
    // one stays.
    if (v == 0) {
      const double* row = d + static_cast<size_t>(l) * n;
      for (int32_t m = std::max(c0, l + 1); m < std::min(c0 + kFan, n); ++m) {
        const double km = Key(row[m]);
        if (active[m] && (best.slot < 0 || km < best.key)) best = {km, m};
      }
    } else {
      for (int32_t c = c0; c < std::min(c0 + kFan, width[v - 1]); ++c) {
        const TNode& below = Node(v - 1, c, l);
        if (below.slot >= 0 && (best.slot < 0 || below.key < best.key)) best = below;
      }
    }
    Node(v, k, l) = best;
  }

  // The whole tree of row l.
  void BuildRow(int32_t l) {
    for (int32_t v = 0; v < Levels(); ++v)
      for (int32_t k = 0; k < width[v]; ++k) Search(l, v, k);
  }

  // Leaf m of row l (m > l) changed to Leaf (a slot of -1 when m left).
  void Update(int32_t l, int32_t m, TNode Leaf) {
    int32_t k = m;
    for (int32_t v = 0; v < Levels(); ++v) {
      k /= kFan;
      TNode& at = Node(v, k, l);
      if (Before(Leaf.key, Leaf.slot, at.key, at.slot)) {
        at = Leaf;
      } else if (at.slot == m) {
        Search(l, v, k);
        Leaf = at;
      } else {
        return;  // this node, and so every one above, keeps its slot
      }
    }
  }

  // The pair the plain scan would take: the smallest distance over a
  // ascending, then b ascending, first of equal ones.
  bool ClosestPair(int32_t& a, int32_t& b) const {
    a = -1;
    double best = kInf;
    for (int32_t l = 0; l < n; ++l) {
      if (!active[l] || Root(l).slot < 0) continue;
      if (a < 0 || Root(l).key < best) {
        a = l;
        best = Root(l).key;
      }
    }
    if (a < 0) return false;
    b = Root(a).slot;
    return true;
  }

  // Slot a < b merged into b: the distances from b to every other active
  // slot by the rule (D(a, b) and the sizes from before the merge), and the
  // trees the merge changed (the leaves a and b of the rows below b, the
  // whole row b).
  void Merge(int32_t a, int32_t b, TClusterMethod Method, double FlexParam) {
    const double dab = D(a, b), na = size[a], nb = size[b];
    const double* ra = d + static_cast<size_t>(a) * n;
    double* rb = d + static_cast<size_t>(b) * n;
    active[a] = 0;
    for (int32_t l = 0; l < n; ++l) {
      if (!active[l] || l == b) continue;
      const double dal = ra[l], dbl = rb[l], nl = size[l];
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
      rb[l] = D(l, b) = v;
      if (l < b) {
        if (l < a) Update(l, a, TNode{kInf, -1});
        Update(l, b, TNode{Key(v), b});
      }
    }
    size[b] += size[a];
    size[a] = 0;
    BuildRow(b);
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

// The n x n distance matrix, in huge pages where the system offers them (it
// is the largest object of the computation: 200 MB for 5000 objects, and
// faulting it in page by page would cost more than filling it). The metric
// distances are computed here directly, with the arithmetic of
// TMatrix::CalcDistMat so that both give the same bits, tile by tile into
// both triangles, so every element is written once; the other modes ask
// CalcDistMat itself, with the caller's handler in place.
QEL_matrix::detail::TBlock DistanceMatrix(TMatrix& DataMat, QEL_matrix::TDistMode Mode,
                                          const QEL_matrix::TOnCalcDistanceEvent& OnCalcDistance) {
  const int32_t n = DataMat.NrOfRows(), m = DataMat.NrOfColumns();
  QEL_matrix::detail::TBlock d = QEL_matrix::detail::AllocateBlock(nullptr, static_cast<int64_t>(n) * n);
  if (Mode == QEL_matrix::dmEuclid || Mode == QEL_matrix::dmEuclidSqr || Mode == QEL_matrix::dmManhattan) {
    const double* x = DataMat.Data();
    const std::ptrdiff_t stride = DataMat.Stride();
    constexpr int32_t kTile = 64;
    for (int32_t p0 = 0; p0 < n; p0 += kTile)
      for (int32_t q0 = p0; q0 < n; q0 += kTile)
        for (int32_t p = p0; p < std::min(p0 + kTile, n); ++p) {
          d[static_cast<size_t>(p) * n + p] = 0.0;
          for (int32_t q = std::max(q0, p + 1); q < std::min(q0 + kTile, n); ++q) {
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
            d[static_cast<size_t>(p) * n + q] = d[static_cast<size_t>(q) * n + p] =
                static_cast<double>(Mode == QEL_matrix::dmEuclid ? std::sqrt(s) : s);
          }
        }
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

  QEL_matrix::detail::TBlock dist = DistanceMatrix(DataMat, DistMode, OnCalcDistance);
  if (n > 1 && MergeDist.NrOfElem() != n - 1) (void)MergeDist.Resize(n - 1);
  if (DendroPos.NrOfElem() != 2 * n - 1) (void)DendroPos.Resize(2 * n - 1);
  if (Merges.NrOfColumns() != 3 || Merges.NrOfRows() != n - 1) Merges.Resize(3, n - 1);

  TClusterState s(n, dist.get());

  QEL_qelbase::AbortMathProc = false;
  for (int32_t k = 1; k <= n - 1 && !QEL_qelbase::AbortMathProc; ++k) {
    QEL_qelbase::ReportProgress();
    if (Feedback != nullptr) Feedback(Sender, QEL_qelbase::ProcStat, 100.0 * k / n);
    if (QEL_qelbase::AbortMathProc) break;
    int32_t a, b;
    if (!s.ClosestPair(a, b)) break;  // cannot happen while two slots are active
    Merges.SetVal(1, k, s.id[a]);
    Merges.SetVal(2, k, s.id[b]);
    Merges.SetVal(3, k, n + k);
    MergeDist.SetVal(k, s.D(a, b));
    s.id[b] = n + k;
    s.id[a] = 0;
    s.Merge(a, b, Method, FlexParam);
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
