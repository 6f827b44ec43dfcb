// The decompositions as TMatrix methods and the TMatrix/TVector entry point
// of the singular value decomposition.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include <qel/math/matrix/matrix.h>
#include <qel/math/matrix/svd.h>
#include <qel/math/vector/vector.h>

namespace {

using QEL_matrix::TMatrix;
using QEL_vector::TVector;

// Fills a matrix from rows written as in the text.
void SetRows(TMatrix& m, std::initializer_list<std::initializer_list<double>> rows) {
  m.Resize(static_cast<int32_t>(rows.begin()->size()), static_cast<int32_t>(rows.size()));
  int32_t r = 1;
  for (const auto& row : rows) {
    int32_t c = 1;
    for (double x : row) m.SetVal(c++, r, x);
    ++r;
  }
}

std::vector<double> Elements(const TMatrix& m) {
  std::vector<double> v;
  for (int32_t r = 1; r <= m.NrOfRows(); ++r)
    for (int32_t c = 1; c <= m.NrOfColumns(); ++c) v.push_back(m.GetVal(c, r));
  return v;
}

TEST(TMatrixDecomp, DeterminantCases) {
  TMatrix m;
  SetRows(m, {{1, 2}, {3, 4}});
  EXPECT_NEAR(static_cast<double>(m.Determinant()), -2, 1e-15);
  SetRows(m, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  EXPECT_EQ(m.Determinant(), 1);
  SetRows(m, {{1, 2, 3}, {4, 5, 6}});
  EXPECT_EQ(m.Determinant(), 0) << "not square";
  SetRows(m, {{1, 2}, {0, 0}});
  EXPECT_EQ(m.Determinant(), 0) << "zero row";
}

TEST(TMatrixDecomp, InvertAndItsFailures) {
  TMatrix m;
  int changes = 0;
  m.OnChange = [&](QEL_platform::TObject*) { ++changes; };
  SetRows(m, {{4, 7}, {2, 6}});
  changes = 0;
  ASSERT_TRUE(m.Invert());
  EXPECT_EQ(changes, 1);
  const std::vector<double> expected = {0.6, -0.7, -0.2, 0.4};
  const std::vector<double> got = Elements(m);
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], expected[i], 1e-15);

  // Singular: false, unchanged, yet OnChange fires.
  SetRows(m, {{1, 2}, {2, 4}});
  changes = 0;
  EXPECT_FALSE(m.Invert());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(Elements(m), (std::vector<double>{1, 2, 2, 4}));

  // Not square, or empty: false without a notification.
  SetRows(m, {{1, 2, 3}, {4, 5, 6}});
  changes = 0;
  EXPECT_FALSE(m.Invert());
  m.Resize(0, 0);
  changes = 0;
  EXPECT_FALSE(m.Invert());
  EXPECT_EQ(changes, 0);
}

TEST(TMatrixDecomp, LUdecompositionSplitsTheFactors) {
  TMatrix a, l, u;
  SetRows(a, {{0, 2, 1}, {1, 1, 1}, {2, 1, 3}});
  ASSERT_TRUE(a.LUdecomposition(&l, &u));
  ASSERT_EQ(l.NrOfColumns(), 3);
  ASSERT_EQ(l.NrOfRows(), 3);
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(l.GetVal(r, r), 1);
    for (int c = r + 1; c <= 3; ++c) {
      EXPECT_EQ(l.GetVal(c, r), 0) << "L lower";
      EXPECT_EQ(u.GetVal(r, c), 0) << "U upper";
    }
  }
  // L U is A with its rows permuted: each row of the product is a row of A.
  std::vector<bool> used(3, false);
  for (int r = 1; r <= 3; ++r) {
    std::vector<double> row(3, 0);
    for (int c = 1; c <= 3; ++c)
      for (int k = 1; k <= 3; ++k) row[c - 1] += l.GetVal(k, r) * u.GetVal(c, k);
    bool found = false;
    for (int s = 1; s <= 3 && !found; ++s) {
      bool same = !used[s - 1];
      for (int c = 1; c <= 3; ++c) same = same && std::fabs(row[c - 1] - a.GetVal(c, s)) < 1e-15;
      if (same) found = used[s - 1] = true;
    }
    EXPECT_TRUE(found) << "row " << r;
  }
  // First column (0, 1, 2) weighed by row maxima (1/2, 1, 1/3): row 2 leads.
  EXPECT_EQ(u.GetVal(1, 1), 1);

  // Failures: not square, missing or shared factors, a zero row (U is then
  // a plain copy of A and L stays zero).
  TMatrix wide;
  SetRows(wide, {{1, 2, 3}, {4, 5, 6}});
  EXPECT_FALSE(wide.LUdecomposition(&l, &u));
  EXPECT_FALSE(a.LUdecomposition(nullptr, &u));
  EXPECT_FALSE(a.LUdecomposition(&l, &l));
  SetRows(a, {{1, 2}, {0, 0}});
  EXPECT_FALSE(a.LUdecomposition(&l, &u));
  EXPECT_EQ(Elements(u), Elements(a));
  EXPECT_EQ(Elements(l), (std::vector<double>{0, 0, 0, 0}));
  // L may be the matrix itself: U is taken first.
  SetRows(a, {{4, 3}, {6, 3}});
  ASSERT_TRUE(a.LUdecomposition(&a, &u));
  EXPECT_EQ(a.GetVal(1, 2), 4.0 / 6.0);
  EXPECT_EQ(u.GetVal(1, 1), 6);
}

TEST(TMatrixDecomp, SvdEntryPointOnTallAndWideMatrices) {
  for (bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "3 x 5" : "5 x 3");
    TMatrix a, u, v;
    TVector w;
    const int rows = wide ? 3 : 5, cols = wide ? 5 : 3;
    a.Resize(cols, rows);
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= cols; ++c) a.SetVal(c, r, std::sin(3.0 * r + c) + (r == c ? 2 : 0));
    u.Clone(&a);
    ASSERT_TRUE(QEL_matrix::SingularValueDecomposition(&u, &v, &w));
    ASSERT_EQ(v.NrOfColumns(), cols);
    ASSERT_EQ(v.NrOfRows(), cols);
    ASSERT_EQ(w.NrOfElem(), cols);
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= cols; ++c) {
        double x = 0;
        for (int k = 1; k <= cols; ++k) x += u.GetVal(k, r) * w.GetVal(k) * v.GetVal(k, c);
        EXPECT_NEAR(x, a.GetVal(c, r), 1e-14);
      }
    // Minimum-norm solution of A x = b through the back-substitution: it
    // solves the system (the wide one exactly) with x in the row space.
    TVector b, x, errs;
    EXPECT_TRUE(b.Resize(rows));
    for (int r = 1; r <= rows; ++r) b.SetVal(r, r);
    const double wmax = w.GetVal(1) > w.GetVal(2) ? w.GetVal(1) : w.GetVal(2);
    for (int k = 1; k <= cols; ++k)
      if (w.GetVal(k) < 1e-12 * wmax) w.SetVal(k, 0);
    ASSERT_TRUE(QEL_matrix::SVDBackSubstitution(&u, &v, &w, &errs, &x, &b));
    ASSERT_EQ(x.NrOfElem(), cols);
    ASSERT_EQ(errs.NrOfElem(), cols);
    if (wide) {
      for (int r = 1; r <= rows; ++r) {
        double ax = 0;
        for (int c = 1; c <= cols; ++c) ax += a.GetVal(c, r) * x.GetVal(c);
        EXPECT_NEAR(ax, b.GetVal(r), 1e-13);
      }
    }
  }
  TMatrix a, v;
  TVector w;
  EXPECT_FALSE(QEL_matrix::SingularValueDecomposition(&a, &a, &w));
  EXPECT_FALSE(QEL_matrix::SingularValueDecomposition(&a, &v, nullptr));
}

}  // namespace
