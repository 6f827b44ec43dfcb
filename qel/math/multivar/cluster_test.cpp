// Agglomerative clustering against SciPy's linkage, a plain Lance-Williams
// scan, and the small cases worked by hand.
#include <qel/math/multivar/cluster.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <qel/base/qelbase/hooks.h>
#include <qel/math/matrix/matrix_testing.h>

namespace {

using QEL_math2::AgglomClustering;
using QEL_math2::TClusterMethod;
using QEL_matrix::TIntMatrix;
using QEL_matrix::TMatrix;
using QEL_vector::TVector;

// One merge as the tests compare it: the ids from columns 1 and 2 of Merges, or from a reference
// file, and the merge height.
struct TMerge {
  int a, b;
  double h;
};

// Each line that is neither empty nor starts with '#' becomes one row, holding the numbers read
// from it until the first token that does not parse. Row lengths are not checked against each
// other before the rows are handed to the test matrix builder.
std::unique_ptr<TMatrix> ReadPoints(const std::string& file) {
  std::ifstream in(file);
  QEL_matrix::test::TRows rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::vector<double> row;
    double x;
    while (s >> x) row.push_back(x);
    rows.push_back(row);
  }
  return QEL_matrix::test::Mat(rows);
}

std::vector<TMerge> ReadMerges(const std::string& file) {
  std::ifstream in(file);
  std::vector<TMerge> merges;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    TMerge m;
    s >> m.a >> m.b >> m.h;
    merges.push_back(m);
  }
  return merges;
}

// The clustering output in plain vectors: the merges in step order with their heights, every
// DendroPos entry in index order (objects 1..n, then clusters n+1..2n-1), and the return code.
struct TResult {
  std::vector<TMerge> merges;
  std::vector<double> dendro;
  int32_t rc;
};

// Runs AgglomClustering with no sender, feedback or user distance. It checks on the way that
// column 3 of every merge row k holds n + k, the id the new cluster gets. The flex value only
// matters for cmFlexLink.
TResult Cluster(TMatrix& data, QEL_matrix::TDistMode mode, TClusterMethod method, double flex = 0.625) {
  TIntMatrix merges;
  TVector dist, pos;
  TResult r;
  r.rc = AgglomClustering(nullptr, data, mode, method, flex, merges, dist, pos);
  for (int k = 1; k <= merges.NrOfRows(); ++k) {
    EXPECT_EQ(merges.GetVal(3, k), data.NrOfRows() + k);
    r.merges.push_back({merges.GetVal(1, k), merges.GetVal(2, k), dist.GetVal(k)});
  }
  for (int i = 1; i <= pos.NrOfElem(); ++i) r.dendro.push_back(pos.GetVal(i));
  return r;
}

TEST(AgglomClustering, AgreesWithSciPyLinkage) {
  // 60 points; each reference file below must then list 59 merges.
  auto points = ReadPoints(QEL_DATA_DIR "/math2/cluster_points.txt");
  ASSERT_EQ(points->NrOfRows(), 60);
  struct TCase {
    const char* file;
    TClusterMethod method;
    QEL_matrix::TDistMode mode;
    bool squared;  // our heights are the squares of the reference's
  };
  for (const TCase& t : {TCase{"single", QEL_math2::cmSingleLink, QEL_matrix::dmEuclid, false},
                         TCase{"complete", QEL_math2::cmCompleteLink, QEL_matrix::dmEuclid, false},
                         TCase{"avglink", QEL_math2::cmAvgLink, QEL_matrix::dmEuclid, false},
                         TCase{"upgma", QEL_math2::cmUpgma, QEL_matrix::dmEuclid, false},
                         TCase{"ward", QEL_math2::cmWard, QEL_matrix::dmEuclidSqr, true},
                         TCase{"flexible", QEL_math2::cmFlexLink, QEL_matrix::dmEuclid, false}}) {
    SCOPED_TRACE(t.file);
    const std::vector<TMerge> ref = ReadMerges(std::string(QEL_DATA_DIR "/math2/cluster_") + t.file + ".txt");
    ASSERT_EQ(ref.size(), 59u);
    const TResult r = Cluster(*points, t.mode, t.method);
    ASSERT_EQ(r.rc, 0);
    for (size_t k = 0; k < ref.size(); ++k) {
      // SciPy names the pair in its own order.
      EXPECT_EQ(std::minmax(r.merges[k].a, r.merges[k].b), std::minmax(ref[k].a, ref[k].b)) << "merge " << k + 1;
      // Ward on dmEuclidSqr gives squared Euclidean Ward heights, so a reference height of 2 is
      // expected as 4.
      const double h = t.squared ? ref[k].h * ref[k].h : ref[k].h;
      // The tolerance is relative, 1e-12 of the expected height, so a zero height must match
      // exactly.
      EXPECT_NEAR(r.merges[k].h, h, 1e-12 * h) << "merge " << k + 1;
    }
  }
}

// The plain O(n^3) scan the fast scheme must reproduce bit for bit.
std::vector<TMerge> PlainScan(TMatrix& data, QEL_matrix::TDistMode mode, TClusterMethod method, double f) {
  const int n = data.NrOfRows();
  TMatrix dm;
  dm.Resize(n, n);
  data.CalcDistMat(mode, &dm);
  // Reference into dm's storage at row i, column j. It uses a flat index i * n + j with 0-based
  // indices, which assumes dm's rows lie n apart.
  auto D = [&](int i, int j) -> double& { return dm.Data()[i * n + j]; };
  // id is the current cluster id of each slot, objects 1..n at the start; size counts the objects
  // in each slot.
  std::vector<int> id(n), size(n, 1);
  std::vector<char> active(n, 1);
  for (int i = 0; i < n; ++i) id[i] = i + 1;
  std::vector<TMerge> out;
  for (int k = 1; k < n; ++k) {
    int a = -1, b = -1;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; ++i) {
      if (!active[i]) continue;
      const double* row = &D(i, 0);
      for (int j = i + 1; j < n; ++j)
        if (active[j] && (a < 0 || row[j] < best)) {
          best = row[j];
          a = i;
          b = j;
        }
    }
    // D(a, b) and the two sizes are read before the loop rewrites row and column b, because the
    // Ward and flexible rules need the values from before the merge.
    const double dab = D(a, b), na = size[a], nb = size[b];
    for (int l = 0; l < n; ++l) {
      if (!active[l] || l == a || l == b) continue;
      const double dal = D(a, l), dbl = D(b, l), nl = size[l];
      double v = 0;
      switch (method) {
        case QEL_math2::cmSingleLink: v = std::min(dal, dbl); break;
        case QEL_math2::cmCompleteLink: v = std::max(dal, dbl); break;
        case QEL_math2::cmWard: v = ((na + nl) * dal + (nb + nl) * dbl - nl * dab) / (na + nb + nl); break;
        case QEL_math2::cmAvgLink: v = (dal + dbl) / 2; break;
        case QEL_math2::cmFlexLink: v = f * (dal + dbl) + (1 - 2 * f) * dab; break;
        case QEL_math2::cmUpgma: v = (na * dal + nb * dbl) / (na + nb); break;
      }
      // The union lives in slot b, the higher of the two. Both triangles are written because later
      // scans read D(i, j) only with i < j, and the rules read D(a, l) and D(b, l) for any l.
      D(l, b) = D(b, l) = v;
    }
    out.push_back({id[a], id[b], dab});
    // For objects 0, 1 and 10, the first merge joins slots 0 and 1; slot 1 then takes id 4 and
    // size 2, and slot 0 goes inactive.
    id[b] = n + k;
    size[b] += size[a];
    active[a] = 0;
  }
  return out;
}

// Runs on 70 random 2-D points, once uniform in [0, 1) and once with integer coordinates 0..5.
// Each method from cmSingleLink through cmUpgma is run under both Euclidean and Manhattan
// distances.
TEST(AgglomClustering, SameMergesAsThePlainScanAlsoWithTies) {
  std::mt19937 rng(5);
  for (bool grid : {false, true}) {
    // On a small integer grid most distances tie: the tie-breaks must match too.
    QEL_matrix::test::TRows rows(70, std::vector<double>(2));
    for (auto& row : rows)
      for (double& x : row) x = grid ? static_cast<double>(rng() % 6) : std::uniform_real_distribution<>(0, 1)(rng);
    auto data = QEL_matrix::test::Mat(rows);
    for (int m = QEL_math2::cmSingleLink; m <= QEL_math2::cmUpgma; ++m)
      for (auto mode : {QEL_matrix::dmEuclid, QEL_matrix::dmManhattan}) {
        SCOPED_TRACE(testing::Message() << "grid " << grid << " method " << m << " mode " << int(mode));
        const auto method = static_cast<TClusterMethod>(m);
        const std::vector<TMerge> ref = PlainScan(*data, mode, method, 0.75);
        const TResult r = Cluster(*data, mode, method, 0.75);
        ASSERT_EQ(r.merges.size(), ref.size());
        for (size_t k = 0; k < ref.size(); ++k) {
          ASSERT_EQ(r.merges[k].a, ref[k].a) << "merge " << k + 1;
          ASSERT_EQ(r.merges[k].b, ref[k].b) << "merge " << k + 1;
          // The heights must be equal exactly, not just near, since both sides are meant to do the
          // same arithmetic.
          ASSERT_EQ(r.merges[k].h, ref[k].h) << "merge " << k + 1;
        }
      }
  }
}

TEST(AgglomClustering, SameMergesAsThePlainScanWhenDistancesTieEverywhere) {
  // Over 256 objects, so that the search trees have three levels, on
  // data where nearly every distance equals many others: identical points,
  // a few values on a line, the corners of a cube.
  const int n = 260;
  // In set 0 every point is the origin. Set 1 has x = (7i) mod 5, for example 1 when i = 3. Set 2
  // takes its three coordinates from bits 0..2 of i, so i = 5 gives (1, 0, 1).
  std::vector<QEL_matrix::test::TRows> sets(3, QEL_matrix::test::TRows(n, std::vector<double>(3, 0.0)));
  for (int i = 0; i < n; ++i) {
    sets[1][i][0] = (i * 7) % 5;
    for (int j = 0; j < 3; ++j) sets[2][i][j] = (i >> j) & 1;
  }
  for (size_t set = 0; set < sets.size(); ++set) {
    auto data = QEL_matrix::test::Mat(sets[set]);
    for (int m = QEL_math2::cmSingleLink; m <= QEL_math2::cmUpgma; ++m) {
      SCOPED_TRACE(testing::Message() << "set " << set << " method " << m);
      const auto method = static_cast<TClusterMethod>(m);
      // With f = 0.5 the flexible rule reduces to (D(a,l) + D(b,l)) / 2, the same as cmAvgLink.
      const std::vector<TMerge> ref = PlainScan(*data, QEL_matrix::dmManhattan, method, 0.5);
      const TResult r = Cluster(*data, QEL_matrix::dmManhattan, method, 0.5);
      ASSERT_EQ(r.merges.size(), ref.size());
      for (size_t k = 0; k < ref.size(); ++k) {
        ASSERT_EQ(r.merges[k].a, ref[k].a) << "merge " << k + 1;
        ASSERT_EQ(r.merges[k].b, ref[k].b) << "merge " << k + 1;
        ASSERT_EQ(r.merges[k].h, ref[k].h) << "merge " << k + 1;
      }
    }
  }
}

TEST(AgglomClustering, ThreeObjectsAndTheDendrogram) {
  // 0, 1 and 10 on a line: 1 and 2 merge first into 4, then 3 and 4 into 5.
  auto data = QEL_matrix::test::Mat({{0}, {1}, {10}});
  const TResult r = Cluster(*data, QEL_matrix::dmEuclid, QEL_math2::cmWard);
  ASSERT_EQ(r.merges.size(), 2u);
  EXPECT_EQ(r.merges[0].a, 1);
  EXPECT_EQ(r.merges[0].b, 2);
  EXPECT_EQ(r.merges[0].h, 1);
  // The union lives in the higher slot: cluster 4 in slot 2 meets object 3 in slot 3.
  EXPECT_EQ(r.merges[1].a, 4);
  EXPECT_EQ(r.merges[1].b, 3);
  // Ward from the distance before the merge: (2*10 + 2*9 - 1*1)/3.
  EXPECT_DOUBLE_EQ(r.merges[1].h, 37.0 / 3);
  // Leaf order: the last merge's members (4, 3), cluster 4 expanded second member first: 2, 1, 3.
  ASSERT_EQ(r.dendro.size(), 5u);
  // Cluster 4 sits at the mean of objects 2 and 1, (2 + 1) / 2 = 1.5. Cluster 5 sits at the mean
  // of 1.5 and 3, which is 2.25.
  EXPECT_EQ(r.dendro, (std::vector<double>{2, 1, 3, 1.5, 2.25}));
}

TEST(AgglomClustering, FlexibleUsesTheDistanceBeforeTheMerge) {
  // D(1,2) = 1 merges first; D(3, {1,2}) = f (9 + 10) + (1 - 2f) 1 with f = 0.5 clamped from 0.2.
  auto data = QEL_matrix::test::Mat({{0}, {1}, {10}});
  const TResult r = Cluster(*data, QEL_matrix::dmEuclid, QEL_math2::cmFlexLink, 0.2);
  // 0.5 * (9 + 10) + (1 - 2 * 0.5) * 1 = 9.5.
  EXPECT_EQ(r.merges[1].h, 9.5);
  const TResult r2 = Cluster(*data, QEL_matrix::dmEuclid, QEL_math2::cmFlexLink, 3.0);  // clamped to 1
  // With f = 1 the rule becomes (9 + 10) + (1 - 2) * 1 = 18.
  EXPECT_EQ(r2.merges[1].h, 19 - 1);
}

TEST(AgglomClustering, HugeAndMissingDistancesStillMerge) {
  auto data = QEL_matrix::test::Mat({{0}, {1e300}, {-1e300}, {NAN}});
  const TResult r = Cluster(*data, QEL_matrix::dmEuclid, QEL_math2::cmSingleLink);
  ASSERT_EQ(r.rc, 0);
  ASSERT_EQ(r.merges.size(), 3u);
  std::vector<int> seen;
  for (const TMerge& m : r.merges) {
    seen.push_back(m.a);
    seen.push_back(m.b);
  }
  std::sort(seen.begin(), seen.end());
  // With 4 objects, ids 1..4 are objects and 5 and 6 the first two clusters, each joined once;
  // cluster 7, made by the last merge, is never a member.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6}));  // every object and cluster used once
}

TEST(AgglomClustering, UserDistancesAndTheHandlerIsRestored) {
  // The three identical points leave the user handler as the only source of distances. The
  // original handler only raises a flag, so the test can tell whether it was called.
  auto data = QEL_matrix::test::Mat({{0}, {0}, {0}});
  bool original = false;
  data->OnCalcDistance = [&](QEL_platform::TObject*, int32_t, int32_t, double&) { original = true; };
  TIntMatrix merges;
  TVector dist, pos;
  // Objects 1 and 3 are closest.
  auto user = [](QEL_platform::TObject*, int32_t i, int32_t j, double& d) { d = i + j == 4 ? 1 : 5; };
  ASSERT_EQ(AgglomClustering(nullptr, *data, QEL_matrix::dmUserDef, QEL_math2::cmCompleteLink, 0.5, merges, dist,
                             pos, nullptr, user),
            0);
  EXPECT_EQ(merges.GetVal(1, 1), 1);
  EXPECT_EQ(merges.GetVal(2, 1), 3);
  EXPECT_FALSE(original);
  double d = 0;
  // Calling the matrix's handler after the clustering shows that the original handler is back in
  // place.
  data->OnCalcDistance(nullptr, 1, 2, d);
  EXPECT_TRUE(original);
}

TEST(AgglomClustering, AbortClearsTheResults) {
  // The counter is static so that the lambda captures nothing and converts to the plain function
  // pointer that TClusterFeedback needs.
  static int steps;
  steps = 0;
  auto feedback = [](QEL_platform::TObject*, int32_t, double) {
    // Raising the global abort flag at the third report makes the check before a later merge stop
    // the run with -1.
    if (++steps == 3) QEL_qelbase::AbortMathProc = true;
  };
  auto data = QEL_matrix::test::Mat({{0}, {1}, {3}, {7}, {15}});
  TIntMatrix merges;
  TVector dist, pos;
  EXPECT_EQ(AgglomClustering(nullptr, *data, QEL_matrix::dmEuclid, QEL_math2::cmSingleLink, 0.5, merges, dist, pos,
                             feedback),
            -1);
  // Five objects give four merge rows, and all of them must come back cleared.
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(merges.GetVal(1, k), 0);
    EXPECT_EQ(dist.GetVal(k), 0);
  }
  EXPECT_EQ(pos.GetVal(1), 0);
  // The flag is global, so it is reset here for the code that runs after this test.
  QEL_qelbase::AbortMathProc = false;
}

TEST(AgglomClustering, SingleObject) {
  auto data = QEL_matrix::test::Mat({{4, 2}});
  const TResult r = Cluster(*data, QEL_matrix::dmEuclid, QEL_math2::cmWard);
  EXPECT_EQ(r.rc, 0);
  EXPECT_TRUE(r.merges.empty());
  // A single object yields no merges and one dendrogram position, 1.
  EXPECT_EQ(r.dendro, std::vector<double>{1});
}

}  // namespace
