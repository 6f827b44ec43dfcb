// Construction, checked access, ranges, moves, printing and the linear
// algebra conveniences of TMatrix.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <utility>
#include <vector>

#include <qel/math/matrix/matrix.h>
#include <qel/math/vector/vector.h>

namespace QEL_matrix {
namespace {

using QEL_vector::TIntVector;
using QEL_vector::TVector;

// The brace rows appear as written, so rows(3, 1) is the third value of the first row. The span
// form fills row by row: spanned(2, 2) reads index (2-1)*3 + (2-1) = 4, which holds 5. Asking for
// 4 x 2 needs 8 values but gets 6, so it raises. A 0 x 3 matrix still keeps storage, yet it
// reports size 0 and an empty range.
TEST(MatrixAccess, ConstructionForms) {
  const TMatrix rows{{1, 2, 3}, {4, 5, 6}};
  EXPECT_EQ(rows.NrOfColumns(), 3);
  EXPECT_EQ(rows.NrOfRows(), 2);
  EXPECT_EQ(rows(3, 1), 3);  // column first
  EXPECT_EQ(rows(1, 2), 4);
  const TMatrix filled(2, 3, -1.5);
  EXPECT_EQ(std::vector<double>(filled.begin(), filled.end()), std::vector<double>(6, -1.5));
  const std::vector<double> values{1, 2, 3, 4, 5, 6};
  const TMatrix spanned(3, 2, values);
  EXPECT_EQ(std::vector<double>(spanned.begin(), spanned.end()), values);
  EXPECT_EQ(spanned(2, 2), 5);
  EXPECT_THROW((TMatrix{{1, 2}, {3}}), EQELMatrixError);
  EXPECT_THROW(TMatrix(4, 2, values), EQELMatrixError);
  const TMatrix empty(0, 3);
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_EQ(empty.begin(), empty.end());
}

TEST(MatrixAccess, CheckedElementThrowsWhereGetValGivesZero) {
  TMatrix m{{1, 2}, {3, 4}};
  m(2, 1) = 20;
  EXPECT_EQ(m.GetVal(2, 1), 20);
  // Each position lies just outside the 2 x 2 matrix on one side. GetVal quietly gives 0 there,
  // while the checked operator raises.
  for (auto [c, r] : {std::pair{0, 1}, {3, 1}, {1, 0}, {1, 3}}) {
    EXPECT_EQ(m.GetVal(c, r), 0);
    EXPECT_THROW(m(c, r), EQELMatrixError) << c << "," << r;
  }
  try {
    (void)m(3, 1);
    FAIL();
  } catch (const EQELMatrixError& e) {
    // The message gives the position column first, then the size.
    EXPECT_EQ(e.Message(), "Component \"TMatrix\": element (3, 1) outside 2 x 2");
  }
}

TEST(MatrixAccess, MovesTakeSizeElementsAndID) {
  TMatrix a{{1, 2, 3}};
  a.DataID = "a";
  // The moved-from matrix becomes a fresh 1 x 1 matrix holding 0, as the next checks confirm.
  TMatrix b(std::move(a));
  EXPECT_EQ(b.NrOfColumns(), 3);
  EXPECT_EQ(b.DataID, "a");
  EXPECT_EQ(a.NrOfColumns(), 1);
  EXPECT_EQ(a.NrOfRows(), 1);
  EXPECT_EQ(a.GetVal(1, 1), 0);
  TMatrix c;
  // Move assignment takes the elements the same way and leaves b as a 1 x 1 matrix.
  c = std::move(b);
  EXPECT_EQ(c(3, 1), 3);
  EXPECT_EQ(b.size(), 1u);
}

TEST(MatrixAccess, PrintsRowsPerLine) {
  std::ostringstream out;
  out << TMatrix{{1, 0.5}, {-3, 1e-7}};
  // Each value is the shortest text that reads back exactly, so 1e-7 prints in the stream's
  // exponent form "1e-07".
  EXPECT_EQ(out.str(), "1 0.5\n-3 1e-07\n");
}

TEST(MatrixLinearAlgebra, SolveAgreesWithTheSystem) {
  // Needs a row exchange: the first pivot is 0.
  const TMatrix a{{0, 2, 1}, {1, 1, 1}, {2, 1, 3}};
  // With x = (1, 2, 1): 0+4+1 = 5, 1+2+1 = 4 and 2+2+3 = 7, which is why those exact values are
  // expected.
  const TVector b{5, 4, 7};
  TVector x;
  ASSERT_TRUE(a.Solve(&b, &x));
  TVector ax;
  ASSERT_TRUE(a.Multiply(&x, &ax));
  for (int32_t i = 1; i <= 3; ++i) EXPECT_NEAR(ax(i), b(i), 1e-14);
  EXPECT_NEAR(x(1), 1, 1e-14);
  EXPECT_NEAR(x(2), 2, 1e-14);
  EXPECT_NEAR(x(3), 1, 1e-14);

  const TMatrix singular{{1, 2}, {2, 4}};
  const TVector b2{1, 2};
  TVector untouched{9};
  // The rows are proportional, so the LU pivot falls below the threshold and X keeps its single
  // element.
  EXPECT_FALSE(singular.Solve(&b2, &untouched));
  EXPECT_EQ(untouched.NrOfElem(), 1);
  EXPECT_FALSE(a.Solve(&b2, &x));  // b of the wrong length
  // A 3-column, 1-row matrix is not square.
  EXPECT_FALSE((TMatrix{{1, 2, 3}}).Solve(&b, &x));
}

TEST(MatrixLinearAlgebra, LUWithPivotsReproducesThePermutedMatrix) {
  const TMatrix a{{0, 2, 1}, {1, 1, 1}, {2, 1, 3}};
  TMatrix l, u, lu;
  TIntVector pivots;
  ASSERT_TRUE(a.LUdecomposition(&l, &u, &pivots));
  ASSERT_EQ(pivots.NrOfElem(), 3);
  ASSERT_TRUE(l.Multiply(&u, &lu));
  // Apply the recorded exchanges to the rows of A and compare.
  TMatrix pa{{0, 2, 1}, {1, 1, 1}, {2, 1, 3}};
  // Applying the exchanges in step order, row j with row pivots(j), rebuilds P A, which must match
  // L U.
  for (int32_t j = 1; j <= 3; ++j) {
    ASSERT_GE(pivots(j), j);
    ASSERT_LE(pivots(j), 3);
    for (int32_t c = 1; c <= 3; ++c) std::swap(pa(c, j), pa(c, pivots(j)));
  }
  for (int32_t r = 1; r <= 3; ++r)
    for (int32_t c = 1; c <= 3; ++c) EXPECT_NEAR(lu(c, r), pa(c, r), 1e-15) << c << "," << r;
  EXPECT_NE(pivots(1), 1);  // the zero pivot forced an exchange
}

// d has 2 columns and 3 rows. Its singular values are |-4| and |3|, largest first, so the
// condition number is 4/3.
TEST(MatrixLinearAlgebra, SingularValuesSortedAndConditionNumber) {
  const TMatrix d{{3, 0}, {0, -4}, {0, 0}};
  EXPECT_EQ(d.SingularValues(), (std::vector<double>{4, 3}));
  EXPECT_DOUBLE_EQ(d.ConditionNumber(), 4.0 / 3.0);
  EXPECT_EQ((TMatrix{{1, 0}, {0, 0}}).ConditionNumber(), std::numeric_limits<double>::infinity());
  // This matrix is singular in theory, but rounding leaves a tiny nonzero smallest value, so the
  // result is huge rather than infinite.
  EXPECT_GT((TMatrix{{1, 2}, {2, 4}}).ConditionNumber(), 1e15);
  EXPECT_EQ(TMatrix(0, 2).ConditionNumber(), std::numeric_limits<double>::infinity());
  EXPECT_TRUE(TMatrix(0, 2).SingularValues().empty());
}

TEST(MatrixLinearAlgebra, ConstOperationsFireNothingOnThis) {
  TMatrix a{{2, 1}, {1, 3}};
  int changes = 0;
  a.OnChange = [&](QEL_platform::TObject*) { ++changes; };
  const TMatrix& ca = a;
  TMatrix l, u, p;
  // The determinant is 2*3 - 1*1 = 5. Every result goes to l, u or p, so the counter on a must
  // stay 0.
  EXPECT_DOUBLE_EQ(static_cast<double>(ca.Determinant()), 5.0);
  EXPECT_TRUE(ca.LUdecomposition(&l, &u));
  EXPECT_TRUE(ca.Multiply(&a, &p));
  EXPECT_TRUE(ca.TransposeAndMultiply(&a, &p));
  EXPECT_EQ(changes, 0);
}

}  // namespace
}  // namespace QEL_matrix
