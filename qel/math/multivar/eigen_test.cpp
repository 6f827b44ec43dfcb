// Jacobi eigen decomposition, covariance and principal components, checked
// against LAPACK's divide-and-conquer symmetric solver.
#include <qel/math/multivar/eigen.h>
#include <qel/math/multivar/multivar.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include <qel/base/qelbase/hooks.h>
#include <qel/math/matrix/matrix_testing.h>

extern "C" {
// Fortran LAPACK routine that takes every argument by pointer; jobz "V" asks for the eigenvectors
// as well, uplo "U" reads the upper triangle, and info is 0 on success.
void dsyevd_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w, double* work,
             const int* lwork, int* iwork, const int* liwork, int* info);
}

namespace {

using QEL_math2::CalcCovar;
using QEL_math2::CalcEigVec;
using QEL_math2::CalcPrincComp;
using QEL_math2::GetEigenResult;
using QEL_math2::GetEigenSize;
using QEL_matrix::TMatrix;

// Eigenvalues ascending and eigenvectors (column-major, vector k in column k).
void Lapack(const std::vector<double>& sym, int n, std::vector<double>& w, std::vector<double>& v) {
  // dsyevd overwrites its matrix argument with the eigenvectors, so it works on the copy v; a
  // symmetric row-major matrix reads the same in column-major order.
  v = sym;
  w.assign(n, 0);
  // With lwork and liwork set to -1, the first call only reports the workspace sizes, the real one
  // in wq and the integer one in iw; the second call allocates them and does the work.
  int lwork = -1, liwork = -1, info = 0, iw = 0;
  double wq = 0;
  dsyevd_("V", "U", &n, v.data(), &n, w.data(), &wq, &lwork, &iw, &liwork, &info);
  lwork = static_cast<int>(wq);
  liwork = iw;
  std::vector<double> work(lwork);
  std::vector<int> iwork(liwork);
  dsyevd_("V", "U", &n, v.data(), &n, w.data(), work.data(), &lwork, iwork.data(), &liwork, &info);
  ASSERT_EQ(info, 0);
}

// A random covariance matrix (row-major n x n) of data with distinct spreads.
std::vector<double> RandomCovariance(int n, unsigned seed) {
  // A fixed seed makes every run see the same matrix.
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> g;
  // Three observations per variable; column c is scaled by 1 + c and gets 0.3 of the column before
  // it, so the variables are correlated and their spreads differ.
  const int m = 3 * n;
  std::vector<double> x(static_cast<size_t>(m) * n);
  for (int r = 0; r < m; ++r)
    for (int c = 0; c < n; ++c) x[r * n + c] = g(rng) * (1.0 + c) + 0.3 * (c > 0 ? x[r * n + c - 1] : 0);
  // Raw cross products over m - 1, without centring; the result is still symmetric and positive
  // semidefinite, which is all the tests need.
  std::vector<double> s(static_cast<size_t>(n) * n, 0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double t = 0;
      for (int r = 0; r < m; ++r) t += x[r * n + i] * x[r * n + j];
      s[i * n + j] = t / (m - 1);
    }
  // Copies the upper triangle onto the lower one so both are bitwise equal.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < i; ++j) s[i * n + j] = s[j * n + i];
  return s;
}

// Builds an n x n TMatrix from the row-major values by copying them into its storage.
std::unique_ptr<TMatrix> FromRowMajor(const std::vector<double>& s, int n) {
  auto m = std::make_unique<TMatrix>();
  m->Resize(n, n);
  std::copy(s.begin(), s.end(), m->Data());
  return m;
}

TEST(CalcEigVec, AgreesWithLapack) {
  // Size 1 has nothing off the diagonal, and size 2 needs a single rotation.
  for (int n : {1, 2, 7, 40}) {
    SCOPED_TRACE(n);
    const std::vector<double> s = RandomCovariance(n, 7 + n);
    auto mp = FromRowMajor(s, n);
    TMatrix& m = *mp;
    ASSERT_TRUE(CalcEigVec(m));
    ASSERT_EQ(GetEigenSize(), n);
    std::vector<double> w, v;
    Lapack(s, n, w, v);
    // LAPACK sorts ascending, so its last value is the largest; for this positive semidefinite
    // input it also bounds every magnitude, which makes it the scale of the absolute tolerance.
    const double scale = std::fabs(w.back());
    // Our values are unsorted: pair them with LAPACK's by sorting.
    std::vector<int> order(n);
    // 1-based indices, as GetEigenResult expects.
    std::iota(order.begin(), order.end(), 1);
    std::sort(order.begin(), order.end(),
              [](int a, int b) { return GetEigenResult(a, 0) < GetEigenResult(b, 0); });
    for (int k = 0; k < n; ++k) {
      const int ours = order[k];
      EXPECT_NEAR(GetEigenResult(ours, 0), w[k], 1e-12 * scale) << "eigenvalue " << k;
      // Eigenvectors are fixed only up to sign; the sign of the dot product with LAPACK's vector
      // aligns ours before the comparison.
      double dot = 0;
      // LAPACK's vector k is column k, found at v[k * n + i] in column-major storage.
      for (int i = 0; i < n; ++i) dot += GetEigenResult(ours, i + 1) * v[k * n + i];
      const double sign = dot < 0 ? -1 : 1;
      for (int i = 0; i < n; ++i)
        EXPECT_NEAR(sign * GetEigenResult(ours, i + 1), v[k * n + i], 1e-12) << "vector " << k << " component " << i;
    }
    // The input is destroyed into a diagonal matrix.
    for (int i = 1; i <= n; ++i)
      for (int j = i + 1; j <= n; ++j) EXPECT_EQ(m.GetVal(j, i), 0.0);
  }
}

// The cyclic Jacobi method written plainly: every rotation on the whole
// rows and columns of the full matrix and the eigenvector columns, in the
// order of the sweeps, with the same arithmetic. The library arranges the
// work differently and must give the same bits.
void PlainJacobi(std::vector<double> a, int n, std::vector<double>& d, std::vector<double>& v) {
  // Row-major access to the working copy; the matrix is taken by value, so the caller's s is
  // untouched.
  auto A = [&](int i, int j) -> double& { return a[i * n + j]; };
  d.assign(n, 0);
  v.assign(static_cast<size_t>(n) * n, 0);
  for (int i = 0; i < n; ++i) {
    d[i] = A(i, i);
    v[i * n + i] = 1;
  }
  // b keeps the diagonal as it stood at the start of a sweep, and z keeps the sum of the sweep's
  // changes; d is the running diagonal used for the angles and is reset to b + z at the end of
  // each sweep.
  std::vector<double> b(d), z(n, 0.0);
  for (int pass = 1; pass <= 99; ++pass) {
    double sm = 0;
    for (int p = 0; p < n - 1; ++p)
      for (int q = p + 1; q < n; ++q) sm += std::fabs(A(p, q));
    // All off-diagonal elements are exactly 0, so the method is done; a diagonal input returns
    // here before any rotation.
    if (sm == 0.0) return;
    // Passes 1 to 3 skip small elements. Example: n = 3 and sm = 4.5 give a threshold of 0.2 * 4.5
    // / 9 = 0.1.
    const double thresh = pass < 4 ? 0.2 * sm / (static_cast<double>(n) * n) : 0.0;
    for (int p = 0; p < n - 1; ++p)
      for (int q = p + 1; q < n; ++q) {
        const double g = 200.0 * std::fabs(A(p, q));
        // From pass 5 on, an element whose 200-fold magnitude is lost when added to both |d[p]|
        // and |d[q]| is set to 0 without a rotation.
        if (pass > 4 && std::fabs(d[p]) + g == std::fabs(d[p]) && std::fabs(d[q]) + g == std::fabs(d[q])) {
          A(p, q) = A(q, p) = 0.0;
          continue;
        }
        // The negated test also skips an element that is NaN.
        if (!(std::fabs(A(p, q)) > thresh)) continue;
        // h is the difference of the two diagonal values; when a_pq is negligible next to it, t =
        // a_pq / h approximates the small tangent without squaring a huge theta.
        double h = d[q] - d[p], t;
        if (std::fabs(h) + g == std::fabs(h)) {
          t = A(p, q) / h;
        } else {
          const double theta = 0.5 * h / A(p, q);
          // t is the root of smaller magnitude of t^2 + 2 theta t - 1 = 0, the tangent of a
          // rotation angle of at most 45 degrees.
          t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
          if (theta < 0.0) t = -t;
        }
        // With tau = s / (1 + c), the rotation becomes a small correction to each old value: x - s
        // (y + tau x) equals c x - s y, with less rounding.
        const double c = 1.0 / std::sqrt(1 + t * t), s = t * c, tau = s / (1.0 + c);
        // t * a_pq moves between the two diagonal values. For [[2, 1], [1, 2]], h = 0, theta = 0
        // and t = 1, so 1 moves and the eigenvalues come out as 1 and 3.
        h = t * A(p, q);
        z[p] -= h;
        z[q] += h;
        d[p] -= h;
        d[q] += h;
        auto rotate = [&](double& x, double& y) {
          const double gx = x, hy = y;
          x = gx - s * (hy + gx * tau);
          y = hy + s * (gx - hy * tau);
        };
        // Rotates rows p and q element by element, leaving out the pivots, and mirrors each result
        // into columns p and q; the pivot elements come from the diagonal update and are zeroed
        // below.
        for (int r = 0; r < n; ++r)
          if (r != p && r != q) {
            rotate(A(p, r), A(q, r));
            A(r, p) = A(p, r);
            A(r, q) = A(q, r);
          }
        A(p, q) = A(q, p) = 0.0;
        // The same rotation is applied to columns p and q of the row-major eigenvector matrix, so
        // vector k is column k.
        for (int r = 0; r < n; ++r) rotate(v[r * n + p], v[r * n + q]);
      }
    for (int k = 0; k < n; ++k) {
      b[k] += z[k];
      d[k] = b[k];
      z[k] = 0.0;
    }
  }
}

// Exact comparison with no tolerance: index k + 1 of the results must equal diagonal position k of
// the plain method, since neither sorts its values.
TEST(CalcEigVec, SameBitsAsThePlainMethod) {
  // Sizes around the panels of columns and the strips of the eigenvectors.
  for (int n : {3, 17, 50}) {
    SCOPED_TRACE(n);
    const std::vector<double> s = RandomCovariance(n, 3 + n);
    std::vector<double> d, v;
    PlainJacobi(s, n, d, v);
    auto m = FromRowMajor(s, n);
    ASSERT_TRUE(CalcEigVec(*m));
    for (int k = 0; k < n; ++k) {
      ASSERT_EQ(GetEigenResult(k + 1, 0), d[k]) << "eigenvalue " << k + 1;
      for (int i = 0; i < n; ++i) ASSERT_EQ(GetEigenResult(k + 1, i + 1), v[i * n + k]) << "vector " << k + 1;
    }
  }
}

TEST(CalcEigVec, EveryKernelGivesTheSameBits) {
  // 37 rows: three panels of rotations, the last one partial, and rows that
  // are no multiple of any vector width.
  const int n = 37;
  const std::vector<double> s = RandomCovariance(n, 11);
  std::vector<double> first;
  for (const char* kernel : {"avx512", "avx2", "sse2"}) {
    const char* previous = QEL_math2::detail::UseEigenKernels(kernel);
    auto m = FromRowMajor(s, n);
    const bool ok = CalcEigVec(*m);
    // The previous kernel is restored before any assertion can leave the test.
    QEL_math2::detail::UseEigenKernels(previous);
    ASSERT_TRUE(ok) << kernel;
    std::vector<double> got(m->Data(), m->Data() + n * n);
    for (int k = 1; k <= n; ++k)
      for (int i = 0; i <= n; ++i) got.push_back(GetEigenResult(k, i));
    // The first kernel's results become the reference; every later kernel must reproduce the
    // destroyed matrix, every eigenvalue and every component exactly.
    if (first.empty()) first = got;
    EXPECT_EQ(got, first) << kernel;
  }
}

TEST(CalcEigVec, DiagonalMatrixAndIdentity) {
  auto mp = FromRowMajor({3, 0, 0, 0, -1, 0, 0, 0, 5}, 3);
  TMatrix& m = *mp;
  // ProcStat is reset so that the count read afterwards comes from this computation only.
  QEL_qelbase::ProcStat = 0;
  ASSERT_TRUE(CalcEigVec(m));
  EXPECT_EQ(QEL_qelbase::ProcStat, 1);  // converged on the first pass, before any sweep
  EXPECT_EQ(GetEigenResult(1, 0), 3);
  EXPECT_EQ(GetEigenResult(2, 0), -1);
  EXPECT_EQ(GetEigenResult(3, 0), 5);
  // No rotation took place, so the eigenvectors stay the unit vectors.
  for (int k = 1; k <= 3; ++k)
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(GetEigenResult(k, i), k == i ? 1.0 : 0.0);
}

TEST(CalcEigVec, ResultsOutsideRangeAndRemoval) {
  QEL_math2::RemoveEigenMatrix();
  // After removal there are no results, so any index reads 0.
  EXPECT_EQ(GetEigenResult(1, 0), 0);
  EXPECT_EQ(GetEigenSize(), 0);
  auto mp = FromRowMajor({2, 1, 1, 2}, 2);
  TMatrix& m = *mp;
  ASSERT_TRUE(CalcEigVec(m));
  // Vector indices 0 and n + 1 and component indices n + 1 and -1 all lie outside their ranges and
  // read 0.
  EXPECT_EQ(GetEigenResult(0, 0), 0);
  EXPECT_EQ(GetEigenResult(3, 0), 0);
  EXPECT_EQ(GetEigenResult(1, 3), 0);
  EXPECT_EQ(GetEigenResult(1, -1), 0);
  // Inside the ranges, a component of an eigenvector of [[2, 1], [1, 2]] has magnitude 1/sqrt(2).
  EXPECT_NE(GetEigenResult(2, 2), 0);
  QEL_math2::RemoveEigenMatrix();
  EXPECT_EQ(GetEigenResult(2, 2), 0);
}

TEST(CalcEigVec, RefusesWhatItCannotSolve) {
  TMatrix rect;
  // 3 x 2 is not square.
  rect.Resize(3, 2);
  EXPECT_FALSE(CalcEigVec(rect));
  auto badp = FromRowMajor({1, NAN, NAN, 1}, 2);
  TMatrix& bad = *badp;
  EXPECT_FALSE(CalcEigVec(bad));  // returns instead of sweeping 99 times
}

TEST(CalcEigVec, AbortThroughTheHook) {
  // A static counter can be used by a lambda that captures nothing.
  static int calls;
  calls = 0;
  // The third progress call sets the abort flag.
  QEL_qelbase::MathFeedBackProc = [](int32_t) {
    if (++calls == 3) QEL_qelbase::AbortMathProc = true;
  };
  auto mp = FromRowMajor(RandomCovariance(5, 1), 5);
  TMatrix& m = *mp;
  EXPECT_FALSE(CalcEigVec(m));
  QEL_qelbase::MathFeedBackProc = nullptr;
  // Exactly three calls means nothing reported progress after the abort.
  EXPECT_EQ(calls, 3);
}

// ---- covariance ---------------------------------------------------------------

std::unique_ptr<TMatrix> Data(const QEL_matrix::test::TRows& rows) { return QEL_matrix::test::Mat(rows); }

TEST(CalcCovar, Modes) {
  // Column 2 = 2 * column 1 + 1e9: the offset must cost no accuracy.
  auto dp = Data({{1, 1e9 + 2, 5}, {2, 1e9 + 4, 3}, {4, 1e9 + 8, 4}, {7, 1e9 + 14, 0}});
  TMatrix& d = *dp;
  TMatrix c;
  c.Resize(3, 3);
  struct TCase {
    int mode;
    double c11, c12, c13, c22;
  };
  // x1 = 1 2 4 7 (mean 3.5, ss 21), x3 = 5 3 4 0 (mean 3, ss 14), sum d1 d3 = -15,
  // sum (x1 - x3)^2 = 66.
  const double r13 = -15 / std::sqrt(21.0 * 14);
  // Mode 1 is the covariance: 21 / 3 = 7 and -15 / 3 = -5, and column 2 gives 2 * 7 = 14 and 4 * 7
  // = 28. Modes 2 and 3 are the correlation and its square, 1 for the exactly linear pair. Mode 4
  // is the mean squared difference, 66 / 3 = 22, with 0 on the diagonal.
  for (const TCase& t : {TCase{1, 7, 14, -5, 28}, TCase{2, 1, 1, r13, 1}, TCase{3, 1, 1, r13 * r13, 1},
                         TCase{4, 0, 0, 22, 0}}) {
    SCOPED_TRACE(t.mode);
    ASSERT_TRUE(CalcCovar(d, c, 0, 0, 0, 0, t.mode));
    EXPECT_NEAR(c.GetVal(1, 1), t.c11, 1e-12);
    EXPECT_NEAR(c.GetVal(3, 1), t.c13, 1e-12);
    EXPECT_EQ(c.GetVal(3, 1), c.GetVal(1, 3));
    if (t.mode != 4) {  // column 2 against 1: offset 1e9
      // The tolerance is relative to the expected value, because these values are computed from
      // columns offset by 1e9.
      EXPECT_NEAR(c.GetVal(2, 1), t.c12, 1e-12 * std::fabs(t.c12));
      EXPECT_NEAR(c.GetVal(2, 2), t.c22, 1e-12 * t.c22);
    }
  }
  ASSERT_TRUE(CalcCovar(d, c, 1, 1, 1, 2, 0));  // sum x^2 / (n - 1) = 5
  EXPECT_EQ(c.GetVal(1, 1), 5);
}

TEST(CalcCovar, RefusesTooSmallTargetsAndSingleObservations) {
  auto dp = Data({{1, 2}, {3, 5}});
  TMatrix& d = *dp;
  TMatrix c;
  c.Resize(1, 2);
  c.SetVal(1, 1, 42);
  // The target is too small for 2 variables, so the call fails before anything is written.
  EXPECT_FALSE(CalcCovar(d, c, 0, 0, 0, 0, 1));
  c.Resize(2, 2);
  EXPECT_FALSE(CalcCovar(d, c, 0, 0, 1, 1, 1));  // one observation: no divisor
  // The refused calls left the target as it was.
  EXPECT_EQ(c.GetVal(1, 1), 42);
  EXPECT_TRUE(CalcCovar(d, c, 0, 0, 0, 0, 9));  // unknown mode: zeros
  EXPECT_EQ(c.GetVal(2, 1), 0);
}

// ---- principal components ---------------------------------------------------------

TEST(CalcPrincComp, NormalisedAndSortedLargestFirst) {
  // Points along the diagonals with spreads giving covariance eigenvalues 3 and 1.
  auto dp = Data({{1, 1}, {-1, -1}, {1, -1}, {-1, 1}, {2, 2}, {-2, -2}});
  TMatrix& d = *dp;
  // The default call divides the eigenvalues by the sum of their magnitudes.
  ASSERT_TRUE(CalcPrincComp(d, 0, 0, 0, 0, 1));
  // covariance [[2.4, 1.6], [1.6, 2.4]]: eigenvalues 4 and 0.8, i.e. 5/6 and 1/6
  EXPECT_NEAR(GetEigenResult(1, 0), 5.0 / 6, 1e-15);
  EXPECT_NEAR(GetEigenResult(2, 0), 1.0 / 6, 1e-15);
  // The leading eigenvector lies along (1, 1) / sqrt(2) and the second along (1, -1) / sqrt(2),
  // with either sign.
  EXPECT_NEAR(std::fabs(GetEigenResult(1, 1)), std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(GetEigenResult(1, 1), GetEigenResult(1, 2), 1e-15);
  EXPECT_NEAR(GetEigenResult(2, 1), -GetEigenResult(2, 2), 1e-15);
  ASSERT_TRUE(CalcPrincComp(d, 0, 0, 0, 0, 1, false));
  EXPECT_NEAR(GetEigenResult(1, 0), 4, 1e-14);
  EXPECT_NEAR(GetEigenResult(2, 0), 0.8, 1e-14);
}

TEST(CalcPrincComp, SortKeepsPairsTogetherAndNonPositiveBehind) {
  const int n = 12;
  const std::vector<double> s = RandomCovariance(n, 99);
  auto mp = FromRowMajor(s, n);
  TMatrix& m = *mp;
  ASSERT_TRUE(CalcEigVec(m));
  std::vector<double> w, v;
  Lapack(s, n, w, v);
  // Through the principal components of a data set spanning only 2 dimensions of 3.
  auto flatp = Data({{1, 2, 3}, {2, 4, 6.5}, {0, 0, 0.5}, {5, 10, 15}});
  TMatrix& flat = *flatp;
  ASSERT_TRUE(CalcPrincComp(flat, 0, 0, 0, 0, 1, false));
  EXPECT_GT(GetEigenResult(1, 0), GetEigenResult(2, 0));
  EXPECT_GT(GetEigenResult(2, 0), 0);
  EXPECT_NEAR(GetEigenResult(3, 0), 0, 1e-12);
  // Every pair is still an eigenpair of the covariance.
  TMatrix cov;
  cov.Resize(3, 3);
  ASSERT_TRUE(CalcCovar(flat, cov, 0, 0, 0, 0, 1));
  // A v = lambda v is checked component by component for each pair after the sort, so the
  // exchanges must have moved values and vectors together.
  for (int k = 1; k <= 3; ++k)
    for (int i = 1; i <= 3; ++i) {
      double av = 0;
      for (int j = 1; j <= 3; ++j) av += cov.GetVal(j, i) * GetEigenResult(k, j);
      EXPECT_NEAR(av, GetEigenResult(k, 0) * GetEigenResult(k, i), 1e-12);
    }
}

}  // namespace
