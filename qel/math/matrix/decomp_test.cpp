// The raw decomposition kernels against LAPACK (inverse, determinant) and
// Eigen (singular values), on matrices chosen to reach the block edges, the
// pivoting rules and the rank-deficient paths.
#include <qel/math/matrix/decomp.h>

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <qel/base/qelbase/hooks.h>
#include <qel/math/matrix/decomp_kernels_internal.h>

extern "C" {
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dgetri_(const int* n, double* a, const int* lda, const int* ipiv, double* work, const int* lwork, int* info);
}

namespace {

using QEL_matrix::DeterminantOf;
using QEL_matrix::InvertInPlace;
using QEL_matrix::LUDecompose;
using QEL_matrix::SingularValueDecomposition;
using QEL_matrix::SingularValuesOf;
using QEL_matrix::SolveInPlace;
using QEL_matrix::SVDBackSubstitution;

using RowMat = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// Row-major storage of a rows x cols matrix.
struct Mat {
  int rows = 0, cols = 0;
  std::vector<double> v;
  Mat(int r, int c) : rows(r), cols(c), v(size_t(r) * c, 0.0) {}
  double& operator()(int i, int j) { return v[size_t(i) * cols + j]; }
  double operator()(int i, int j) const { return v[size_t(i) * cols + j]; }
  double* data() { return v.data(); }
  const double* data() const { return v.data(); }
  RowMat eigen() const { return Eigen::Map<const RowMat>(v.data(), rows, cols); }
};

Mat Random(int r, int c, uint32_t seed) {
  Mat a(r, c);
  std::mt19937 g(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  for (double& x : a.v) x = u(g);
  return a;
}

// Random matrix of the given rank: the product of r x k and k x c factors.
Mat OfRank(int r, int c, int k, uint32_t seed) {
  RowMat p = Random(r, k, seed).eigen() * Random(k, c, seed + 1).eigen();
  Mat a(r, c);
  Eigen::Map<RowMat>(a.data(), r, c) = p;
  return a;
}

// Condition number about 10^decades: singular values spread geometrically.
Mat IllConditioned(int n, double decades, uint32_t seed) {
  Eigen::JacobiSVD<RowMat> q1(Random(n, n, seed).eigen(), Eigen::ComputeFullU);
  Eigen::JacobiSVD<RowMat> q2(Random(n, n, seed + 7).eigen(), Eigen::ComputeFullU);
  Eigen::VectorXd s(n);
  for (int i = 0; i < n; ++i) s[i] = std::pow(10.0, -decades * i / std::max(1, n - 1));
  RowMat p = q1.matrixU() * s.asDiagonal() * q2.matrixU().transpose();
  Mat a(n, n);
  Eigen::Map<RowMat>(a.data(), n, n) = p;
  return a;
}

Mat Hilbert(int n) {
  Mat a(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a(i, j) = 1.0 / (i + j + 1);
  return a;
}

// LAPACK on the transpose (its column-major view of our storage): the
// determinant is the same and the inverse comes back transposed, i.e. right.
bool LapackInverse(Mat& a, long double* det) {
  const int n = a.rows;
  std::vector<int> piv(n);
  int info = 0;
  dgetrf_(&n, &n, a.data(), &n, piv.data(), &info);
  if (info != 0) return false;
  if (det != nullptr) {
    long double d = 1;
    for (int i = 0; i < n; ++i) d *= (piv[i] != i + 1 ? -1 : 1) * a(i, i);
    *det = d;
  }
  int lwork = std::max(1, 64 * n);
  std::vector<double> work(lwork);
  dgetri_(&n, a.data(), &n, piv.data(), work.data(), &lwork, &info);
  return info == 0;
}

double MaxAbs(const RowMat& m) { return m.size() == 0 ? 0 : m.cwiseAbs().maxCoeff(); }

// --- LU decomposition -------------------------------------------------------

TEST(LUDecompose, ReproducesThePermutedMatrix) {
  for (int n : {1, 2, 5, 47, 48, 49, 97, 130}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    const Mat a = Random(n, n, 11 + n);
    Mat lu = a;
    std::vector<int> piv(n);
    int sign = 0;
    ASSERT_TRUE(LUDecompose(lu.data(), n, n, piv.data(), sign));
    RowMat L = RowMat::Identity(n, n), U = RowMat::Zero(n, n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) (j < i ? L(i, j) : U(i, j)) = lu(i, j);
    RowMat pa = a.eigen();
    int swaps = 0;
    for (int j = 0; j < n; ++j) {
      ASSERT_GE(piv[j], j);
      if (piv[j] != j) {
        pa.row(j).swap(pa.row(piv[j]));
        ++swaps;
      }
    }
    EXPECT_EQ(sign, swaps % 2 ? -1 : 1);
    EXPECT_LT(MaxAbs(L * U - pa), 1e-13 * n);
  }
}

TEST(LUDecompose, PivotRules) {
  // First column (0, 1): the second row is the pivot.
  {
    double a[] = {0, 1, 1, 0};
    int piv[2], sign;
    EXPECT_TRUE(LUDecompose(a, 2, 2, piv, sign));
    EXPECT_EQ(piv[0], 1);
    EXPECT_EQ(sign, -1);
  }
  // Rows weighed by their largest element: 1 in (1, 0.5) outweighs 2 in (2, 100).
  {
    double a[] = {2, 100, 1, 0.5};
    int piv[2], sign;
    EXPECT_TRUE(LUDecompose(a, 2, 2, piv, sign));
    EXPECT_EQ(piv[0], 1);
  }
  // Equal weighted candidates: the last row wins.
  {
    double a[] = {1, 0, 99, 1, 0.5, 99};
    int piv[2], sign;
    EXPECT_TRUE(LUDecompose(a, 2, 3, piv, sign)) << "2 x 2 in a stride of 3";
    EXPECT_EQ(piv[0], 1);
  }
  // A zero row: false at once, the matrix untouched.
  {
    double a[] = {1, 2, 0, 0};
    const std::vector<double> before(a, a + 4);
    int piv[2], sign = 7;
    EXPECT_FALSE(LUDecompose(a, 2, 2, piv, sign));
    EXPECT_EQ(sign, 1);
    EXPECT_EQ(std::vector<double>(a, a + 4), before);
  }
  // A vanishing pivot is floored at 1e-100 and the decomposition goes on.
  {
    double a[] = {1, 2, 2, 4};
    int piv[2], sign;
    EXPECT_FALSE(LUDecompose(a, 2, 2, piv, sign));
    EXPECT_EQ(a[3], 1e-100);
  }
}

// --- determinant ------------------------------------------------------------------

TEST(Determinant, SmallCases) {
  double a[] = {1, 2, 3, 4};
  EXPECT_NEAR(static_cast<double>(DeterminantOf(a, 2, 2)), -2, 1e-15);
  double id[] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_EQ(DeterminantOf(id, 3, 3), 1);
  double zeroRow[] = {1, 2, 3, 0, 0, 0, 4, 5, 6};
  EXPECT_EQ(DeterminantOf(zeroRow, 3, 3), 0);
  double singular[] = {1, 2, 2, 4};
  EXPECT_EQ(DeterminantOf(singular, 2, 2), 0);
}

TEST(Determinant, AgreesWithLapack) {
  struct Case {
    const char* name;
    Mat a;
    double tolerance;
  };
  const Case cases[] = {
      {"random 1", Random(1, 1, 3), 1e-15},       {"random 7", Random(7, 7, 4), 1e-13},
      {"random 49", Random(49, 49, 5), 1e-12},    {"random 200", Random(200, 200, 6), 1e-11},
      {"cond 1e8", IllConditioned(60, 8, 7), 1e-8}, {"Hilbert 8", Hilbert(8), 1e-6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Mat peer = c.a;
    long double expected;
    ASSERT_TRUE(LapackInverse(peer, &expected));
    const long double got = DeterminantOf(c.a.data(), c.a.rows, c.a.cols);
    EXPECT_LT(std::fabs(static_cast<double>((got - expected) / expected)), c.tolerance);
  }
  // Far outside the range of a double: the product is kept in extended precision.
  Mat big = Random(500, 500, 8);
  for (double& x : big.v) x *= 10;
  EXPECT_GT(std::fabs(DeterminantOf(big.data(), 500, 500)), 1e400L);
}

// --- inverse ----------------------------------------------------------------------

TEST(Invert, SmallCases) {
  double a[] = {4, 7, 2, 6};
  ASSERT_TRUE(InvertInPlace(a, 2, 2));
  const double expected[] = {0.6, -0.7, -0.2, 0.4};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], expected[i], 1e-15);
  double one[] = {-4};
  ASSERT_TRUE(InvertInPlace(one, 1, 1));
  EXPECT_EQ(one[0], -0.25);
}

TEST(Invert, FailureLeavesTheMatrixAsItWas) {
  const std::vector<std::vector<double>> cases = {
      {1, 2, 2, 4},                   // dependent rows: a pivot vanishes
      {1, 2, 3, 0, 0, 0, 4, 5, 6},    // zero row
      {0},                            //
      {1, 2, 3, NAN},                 // not finite
      {1e308, 1e308, -1e308, 1e308},  // the elimination overflows
  };
  for (const auto& c : cases) {
    std::vector<double> a = c;
    const int n = static_cast<int>(std::lround(std::sqrt(double(a.size()))));
    EXPECT_FALSE(InvertInPlace(a.data(), n, n));
    EXPECT_EQ(std::memcmp(a.data(), c.data(), a.size() * sizeof(double)), 0);
  }
  // Two equal rows at a size that goes through the blocked path: they stay
  // equal through the elimination, so one of them ends as an exact zero.
  Mat r = Random(120, 120, 9);
  for (int j = 0; j < 120; ++j) r(100, j) = r(20, j);
  const Mat before = r;
  EXPECT_FALSE(InvertInPlace(r.data(), 120, 120));
  EXPECT_EQ(r.v, before.v);
}

TEST(Invert, AgreesWithLapack) {
  struct Case {
    const char* name;
    Mat a;
    double residual;  // bound on |AX - I| (max element)
  };
  const Case cases[] = {
      {"random 3", Random(3, 3, 21), 1e-14},       {"random 48", Random(48, 48, 22), 1e-12},
      {"random 49", Random(49, 49, 23), 1e-12},    {"random 145", Random(145, 145, 24), 1e-11},
      {"random 300", Random(300, 300, 25), 1e-10}, {"cond 1e10", IllConditioned(80, 10, 26), 1e-4},
      {"Hilbert 10", Hilbert(10), 1e-3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = c.a.rows;
    Mat x = c.a;
    ASSERT_TRUE(InvertInPlace(x.data(), n, n));
    EXPECT_LT(MaxAbs(c.a.eigen() * x.eigen() - RowMat::Identity(n, n)), c.residual);
    Mat peer = c.a;
    ASSERT_TRUE(LapackInverse(peer, nullptr));
    const double scale = MaxAbs(peer.eigen());
    EXPECT_LT(MaxAbs(x.eigen() - peer.eigen()) / scale, c.residual);
  }
}

TEST(Invert, InAWiderStorage) {
  // 3 x 3 inside rows of 5: the two extra columns are never touched.
  Mat a(3, 5);
  const double vals[3][3] = {{2, 1, 0}, {1, 3, 1}, {0, 1, 4}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) a(i, j) = vals[i][j];
    a(i, 3) = 99;
    a(i, 4) = -99;
  }
  ASSERT_TRUE(InvertInPlace(a.data(), 3, 5));
  RowMat m(3, 3), x(3, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m(i, j) = vals[i][j], x(i, j) = a(i, j);
  EXPECT_LT(MaxAbs(m * x - RowMat::Identity(3, 3)), 1e-15);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(a(i, 3) == 99 && a(i, 4) == -99);
}

// --- singular value decomposition ---------------------------------------------------

struct Svd {
  Mat u;
  std::vector<double> w;
  Mat v;
  bool ok;
};

Svd Decompose(const Mat& a) {
  Svd r{a, std::vector<double>(a.cols), Mat(a.cols, a.cols), false};
  r.ok = SingularValueDecomposition(r.u.data(), a.rows, a.cols, a.cols, r.w.data(), r.v.data(), a.cols);
  return r;
}

std::vector<double> Sorted(std::vector<double> w) {
  std::sort(w.begin(), w.end(), [](double x, double y) { return x > y; });
  return w;
}

void CheckDecomposition(const Mat& a, const Svd& s, double tol) {
  const int m = a.rows, n = a.cols;
  ASSERT_TRUE(s.ok);
  for (double x : s.w) EXPECT_GE(x, 0);
  const RowMat U = s.u.eigen(), V = s.v.eigen();
  const Eigen::VectorXd w = Eigen::Map<const Eigen::VectorXd>(s.w.data(), n);
  const double norm = std::max(1.0, MaxAbs(a.eigen()));
  EXPECT_LT(MaxAbs(U * w.asDiagonal() * V.transpose() - a.eigen()) / norm, tol) << "reconstruction";
  EXPECT_LT(MaxAbs(V.transpose() * V - RowMat::Identity(n, n)), tol) << "V orthogonal";
  if (m >= n) {
    // Columns of U that belong to (numerically) zero singular values are
    // not determined by A; the others must be orthonormal.
    const double wmax = *std::max_element(s.w.begin(), s.w.end());
    RowMat gram = U.transpose() * U;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        if (s.w[i] > 1e-10 * wmax && s.w[j] > 1e-10 * wmax) {
          EXPECT_NEAR(gram(i, j), i == j ? 1.0 : 0.0, tol) << "U orthonormal";
        }
      }
  }
  Eigen::JacobiSVD<RowMat> peer(a.eigen());
  const std::vector<double> ours = Sorted(s.w);
  const Eigen::VectorXd theirs = peer.singularValues();
  for (int i = 0; i < n; ++i) EXPECT_NEAR(ours[i], i < theirs.size() ? theirs[i] : 0.0, tol * norm * n) << i;
}

// Several right-hand sides in a wider storage, against Eigen's LU; a
// singular system and a non-finite one leave b as it was.
TEST(SolveInPlace, SeveralRightHandSides) {
  for (int n : {1, 2, 5, 40}) {
    const Mat a = Random(n, n, 100 + n);
    const int k = 3;
    const std::ptrdiff_t ldb = k + 2;  // two unused columns must stay put
    std::vector<double> b(size_t(n) * ldb, 7.0);
    Mat rhs = Random(n, k, 200 + n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < k; ++j) b[i * ldb + j] = rhs(i, j);
    ASSERT_TRUE(SolveInPlace(a.data(), n, n, b.data(), k, ldb)) << n;
    const RowMat want = a.eigen().partialPivLu().solve(rhs.eigen());
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < k; ++j) EXPECT_NEAR(b[i * ldb + j], want(i, j), 1e-10 * (1 + std::fabs(want(i, j)))) << n;
      EXPECT_EQ(b[i * ldb + k], 7.0);
      EXPECT_EQ(b[i * ldb + k + 1], 7.0);
    }
  }
  Mat singular = Random(4, 4, 9);  // the last row twice the first: an exact zero pivot
  for (int j = 0; j < 4; ++j) singular(3, j) = 2 * singular(0, j);
  Mat b = Random(4, 2, 10);
  const std::vector<double> before = b.v;
  EXPECT_FALSE(SolveInPlace(singular.data(), 4, 4, b.data(), 2, 2));
  EXPECT_EQ(b.v, before);
  Mat nanRhs = Random(4, 2, 11);
  nanRhs(3, 1) = std::nan("");
  const std::vector<double> nanBefore = nanRhs.v;
  EXPECT_FALSE(SolveInPlace(Random(4, 4, 12).data(), 4, 4, nanRhs.data(), 2, 2));
  EXPECT_TRUE(std::isnan(nanRhs(3, 1)) && nanRhs(0, 0) == nanBefore[0]);
  EXPECT_FALSE(SolveInPlace(nullptr, 0, 0, nullptr, 1, 1));
}

TEST(SingularValueDecomposition, AgreesWithEigen) {
  struct Case {
    const char* name;
    Mat a;
  };
  Mat zeroColumn = Random(30, 12, 31);
  for (int i = 0; i < 30; ++i) zeroColumn(i, 4) = 0;
  const Case cases[] = {
      {"1 x 1", Random(1, 1, 32)},
      {"5 x 3", Random(5, 3, 33)},
      {"40 x 40", Random(40, 40, 34)},
      {"120 x 35", Random(120, 35, 35)},
      {"rank 5 of 50 x 20", OfRank(50, 20, 5, 36)},
      {"rank 1 of 9 x 9", OfRank(9, 9, 1, 37)},
      {"zero column", zeroColumn},
      {"zero matrix", Mat(6, 4)},
      {"cond 1e12", IllConditioned(30, 12, 38)},
      {"Hilbert 12", Hilbert(12)},
      // Wide: completed by zero rows inside.
      {"3 x 5", Random(3, 5, 39)},
      {"20 x 70", Random(20, 70, 40)},
      {"rank 4 of 10 x 30", OfRank(10, 30, 4, 41)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CheckDecomposition(c.a, Decompose(c.a), 1e-12);
  }
}

TEST(SingularValueDecomposition, CancellationUpdatesTheSuperdiagonal) {
  // A zero column forces the cancellation step; the true values are
  // 0 and sqrt((13 +- sqrt(89)) / 2).
  Mat a(3, 3);
  a.v = {0, 2, 2, 0, 1, 0, 0, 2, 0};
  const Svd s = Decompose(a);
  CheckDecomposition(a, s, 1e-14);
  const std::vector<double> w = Sorted(s.w);
  EXPECT_NEAR(w[0], std::sqrt((13 + std::sqrt(89.0)) / 2), 1e-14);
  EXPECT_NEAR(w[1], std::sqrt((13 - std::sqrt(89.0)) / 2), 1e-14);
  EXPECT_NEAR(w[2], 0, 1e-15);
}

TEST(SingularValueDecomposition, DiagonalExampleAndProgressCount) {
  Mat a(3, 2);
  a.v = {3, 0, 0, 4, 0, 0};
  QEL_qelbase::ProcStat = 0;
  const Svd s = Decompose(a);
  EXPECT_EQ(QEL_qelbase::ProcStat, 8) << "one step per column in each of four phases";
  CheckDecomposition(a, s, 1e-15);
  EXPECT_EQ(Sorted(s.w), (std::vector<double>{4, 3}));
}

TEST(SingularValueDecomposition, RefusesInfinitiesAndNaNs) {
  for (double bad : {INFINITY, -INFINITY, NAN}) {
    Mat a = Random(6, 4, 42);
    a(3, 2) = bad;
    const Mat before = a;
    QEL_qelbase::ProcStat = 0;
    const Svd s = Decompose(a);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(QEL_qelbase::ProcStat, 0);
    EXPECT_EQ(std::memcmp(s.u.data(), before.data(), before.v.size() * sizeof(double)), 0);
    EXPECT_TRUE(SingularValuesOf(a.data(), 6, 4, 4).empty());
  }
}

TEST(SingularValueDecomposition, ExtremeMagnitudes) {
  // Far above and below the range where squares stay finite and normal:
  // the same decomposition as the moderate matrix, scaled.
  const Mat base = Random(7, 5, 43);
  const std::vector<double> reference = Sorted(Decompose(base).w);
  for (double factor : {1e300, 1e-300, 0x1p-1060}) {
    SCOPED_TRACE(factor);
    Mat a = base;
    for (double& x : a.v) x *= factor;
    const Svd s = Decompose(a);
    ASSERT_TRUE(s.ok);
    const std::vector<double> w = Sorted(s.w);
    const double tol = factor < 0x1p-1000 ? 1e-3 : 1e-13;  // subnormal inputs keep few digits
    for (size_t i = 0; i < w.size(); ++i) EXPECT_NEAR(w[i] / factor, reference[i], tol);
  }
  // A singular value in the subnormal range: no rotation may take its
  // reciprocal.
  Mat tiny(2, 2);
  tiny.v = {-12.375, -12.5, 0x0.000000000000ep-1022, 0};
  const Svd t = Decompose(tiny);
  ASSERT_TRUE(t.ok);
  for (double x : t.w) EXPECT_TRUE(std::isfinite(x));
  EXPECT_NEAR(Sorted(t.w)[0], std::hypot(12.375, 12.5), 1e-13);
  // A singular value beyond the largest double cannot be given.
  Mat big(2, 1);
  big.v = {1.5e308, 1.5e308};
  EXPECT_FALSE(Decompose(big).ok);
}

TEST(SingularValuesOf, AnyShapeSortedDescending) {
  const Mat tall = Random(9, 4, 51);
  Mat wide(4, 9);
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 4; ++j) wide(j, i) = tall(i, j);
  const std::vector<double> a = SingularValuesOf(tall.data(), 9, 4, 4), b = SingularValuesOf(wide.data(), 4, 9, 9);
  ASSERT_EQ(a.size(), 4u);
  ASSERT_EQ(b.size(), 4u);
  EXPECT_TRUE(std::is_sorted(a.rbegin(), a.rend()));
  const Eigen::VectorXd peer = Eigen::JacobiSVD<RowMat>(tall.eigen()).singularValues();
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(a[i], peer[i], 1e-14);
    EXPECT_NEAR(b[i], peer[i], 1e-14);
  }
  EXPECT_TRUE(SingularValuesOf(tall.data(), 0, 4, 4).empty());
}

// --- back-substitution ------------------------------------------------------------------

TEST(SVDBackSubstitution, MinimumNormSolutionWithAZeroedValue) {
  // Rank 3 of 8 x 5, plus noise far below the kept values: zeroing the two
  // smallest singular values must give the pseudo-inverse solution of the
  // rank-3 part.
  const int m = 8, n = 5;
  Mat a = OfRank(m, n, 3, 61);
  Svd s = Decompose(a);
  ASSERT_TRUE(s.ok);
  const double wmax = *std::max_element(s.w.begin(), s.w.end());
  int zeroed = 0;
  for (double& x : s.w) {
    if (x < 1e-12 * wmax) {
      x = 0;
      ++zeroed;
    }
  }
  EXPECT_EQ(zeroed, 2);
  const Mat b = Random(m, 1, 62);
  std::vector<double> x(n);
  SVDBackSubstitution(s.u.data(), m, n, n, s.w.data(), s.v.data(), n, b.data(), x.data(), nullptr);
  const Eigen::VectorXd expected = a.eigen().completeOrthogonalDecomposition().solve(b.eigen());
  for (int i = 0; i < n; ++i) EXPECT_NEAR(x[i], expected[i], 1e-12);

  // Wide system: the minimum-norm exact solution.
  const Mat wide = Random(3, 6, 63);
  Svd sw = Decompose(wide);
  const Mat bw = Random(3, 1, 64);
  for (double& w : sw.w) w = w < 1e-12 ? 0 : w;
  std::vector<double> xw(6);
  SVDBackSubstitution(sw.u.data(), 3, 6, 6, sw.w.data(), sw.v.data(), 6, bw.data(), xw.data(), nullptr);
  const Eigen::VectorXd ew = wide.eigen().completeOrthogonalDecomposition().solve(bw.eigen());
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(xw[i], ew[i], 1e-12);
}

TEST(SVDBackSubstitution, LeastSquaresAndStandardErrors) {
  // Full rank: the least-squares solution, and standard errors that are the
  // square roots of the diagonal of (A^T A)^-1.
  const int m = 30, n = 4;
  const Mat a = Random(m, n, 71), b = Random(m, 1, 72);
  Svd s = Decompose(a);
  std::vector<double> x(n), err(n);
  SVDBackSubstitution(s.u.data(), m, n, n, s.w.data(), s.v.data(), n, b.data(), x.data(), err.data());
  const RowMat A = a.eigen();
  const Eigen::VectorXd expected = A.colPivHouseholderQr().solve(b.eigen());
  const RowMat cov = (A.transpose() * A).inverse();
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(x[i], expected[i], 1e-13);
    EXPECT_NEAR(err[i], std::sqrt(cov(i, i)), 1e-13);
  }
}

// --- instruction sets -----------------------------------------------------------------------

TEST(Kernels, EveryInstructionSetGivesTheSameBits) {
  namespace d = QEL_matrix::detail;
  const Mat sq = Random(101, 101, 81), rect = Random(77, 53, 82);
  struct Result {
    std::vector<double> inv, u, w, v;
    long double det;
  };
  auto run = [&] {
    Result r;
    Mat x = sq;
    EXPECT_TRUE(InvertInPlace(x.data(), 101, 101));
    r.inv = x.v;
    r.det = DeterminantOf(sq.data(), 101, 101);
    Svd s = Decompose(rect);
    r.u = s.u.v, r.w = s.w, r.v = s.v.v;
    return r;
  };
  const std::string original = d::KernelName();
  d::UseKernels("sse2");
  const Result base = run();
  for (const char* name : {"avx2", "avx512"}) {
    d::UseKernels(name);
    if (std::string(d::KernelName()) != name) continue;  // not on this processor
    SCOPED_TRACE(name);
    const Result r = run();
    EXPECT_EQ(r.inv, base.inv);
    EXPECT_EQ(r.det, base.det);
    EXPECT_EQ(r.u, base.u);
    EXPECT_EQ(r.w, base.w);
    EXPECT_EQ(r.v, base.v);
  }
  d::UseKernels(original.c_str());
}

}  // namespace
