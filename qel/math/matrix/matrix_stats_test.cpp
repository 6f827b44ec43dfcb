/*
 * Checks TMatrix region statistics, searches, histograms, standardising, correlation, norms and
 * distance matrices against hand-worked values. Matrices are built with Mat from nested rows, so
 * the first inner list is row 1, while GetVal, Find and the region bounds take the column first.
 * Eigen's SVD is the reference for the spectral norm, and TChangeCounter counts change
 * notifications.
 */
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <random>

#include <qel/math/matrix/matrix.h>
#include <qel/math/matrix/matrix_testing.h>
#include <qel/math/vector/vector.h>

namespace QEL_matrix {
namespace {

using test::Mat;
using test::Rows;
using test::TChangeCounter;
using test::TRows;

// Columns (1, 4, 7), (2, 5, 8), (3, 6, 9).
std::unique_ptr<TMatrix> Nine() { return Mat({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}); }

TEST(MatrixRegions, NormalisationOfEachPair) {
  auto m = Nine();
  struct Case {
    int32_t col_lo, row_lo, col_hi, row_hi;
    double sum;
  } cases[] = {
      {0, 0, 0, 0, 45},     // everything
      {2, 0, 2, 0, 15},     // column 2, all rows
      {3, 1, 1, 1, 6},      // columns 1..3 of row 1, bounds exchanged
      {-4, 9, 1, 9, 7},     // bounds forced into range: column 1, row 3
      {0, 2, 0, 3, 39},     // all columns, rows 2..3
  };
  for (const Case& c : cases)
    EXPECT_EQ(m->Sum(c.col_lo, c.row_lo, c.col_hi, c.row_hi), c.sum)
        << c.col_lo << "," << c.row_lo << "," << c.col_hi << "," << c.row_hi;
  // A matrix with no columns and three rows (Resize takes columns first) sums to 0.
  TMatrix empty;
  empty.Resize(0, 3);
  EXPECT_EQ(empty.Sum(0, 0, 0, 0), 0);
}

TEST(MatrixStatistics, MeanAndVarianceOfFewValues) {
  auto m = Mat({{2, 4, 6}});
  double mean, var;
  m->MeanVar(1, 1, 2, 1, mean, var);  // two values: their variance, not 1
  EXPECT_EQ(mean, 3);
  EXPECT_EQ(var, 2);
  m->MeanVar(3, 1, 3, 1, mean, var);  // one value: no spread
  EXPECT_EQ(mean, 6);
  EXPECT_EQ(var, 0);
  // The whole row 2, 4, 6 has mean 4 and squared deviations 4 + 0 + 4 over n - 1 = 2, so a
  // variance of 4.
  m->MeanVar(0, 0, 0, 0, mean, var);
  EXPECT_EQ(var, 4);
  TMatrix empty;
  empty.Resize(2, 0);
  mean = var = 7;
  empty.MeanVar(0, 0, 0, 0, mean, var);
  EXPECT_EQ(mean, 0);
  EXPECT_EQ(var, 0);
}

TEST(MatrixStatistics, ExtremesAreTheDataOwn) {
  auto m = Mat({{3e38, 1e300}, {5e38, NAN}});
  double lo, hi;
  m->MinMax(0, 0, 0, 0, lo, hi);
  EXPECT_EQ(lo, 3e38);
  EXPECT_EQ(hi, 1e300);
  auto n = Mat({{-1e200, -5e38}});
  n->MinMax(0, 0, 0, 0, lo, hi);
  EXPECT_EQ(lo, -1e200);
  EXPECT_EQ(hi, -5e38);
  TMatrix empty;
  empty.Resize(0, 0);
  empty.MinMax(0, 0, 0, 0, lo, hi);
  EXPECT_GT(lo, hi);  // nothing found
}

TEST(MatrixStatistics, SkewnessAndKurtosisFromTwoValues) {
  auto m = Mat({{1, 2, 6}});
  double skew, kurt;
  int32_t n = 0;
  m->SkewKurtIntern(0, 0, 0, 0, skew, kurt, n);
  EXPECT_EQ(n, 3);
  // c = (-2, -1, 3), s = sqrt(14 / 2)
  const double s = std::sqrt(7.0);
  EXPECT_NEAR(skew, (-8 - 1 + 27) / 3.0 / (s * s * s), 1e-15);
  EXPECT_NEAR(kurt, (16 + 1 + 81) / 3.0 / (s * s * s * s) - 3, 1e-15);
  // With the sample correction these three values give 0 for both measures.
  m->SkewKurtSample(0, 0, 0, 0, skew, kurt);
  EXPECT_EQ(skew, 0);
  EXPECT_EQ(kurt, 0);
  auto flat = Mat({{5, 5, 5, 5}});
  flat->SkewKurt(0, 0, 0, 0, skew, kurt);
  EXPECT_EQ(skew, 0);
  EXPECT_EQ(kurt, 0);
}

TEST(MatrixStatistics, MeansAndQuantilesOverTheRegion) {
  auto m = Nine();
  // Column 1, all rows, is 1, 4, 7 with product 28; row 1, all columns, is 1, 2, 3 for the
  // harmonic mean.
  EXPECT_NEAR(m->GeometricMean(1, 0, 1, 0), std::cbrt(28.0), 1e-14);
  EXPECT_NEAR(m->HarmonicMean(0, 1, 0, 1), 3 / (1 + 0.5 + 1.0 / 3), 1e-15);
  double q1, q2, q3;
  ASSERT_TRUE(m->Quartiles(0, 0, 0, 0, q1, q2, q3));
  EXPECT_EQ(q1, 2.5);
  EXPECT_EQ(q2, 5);
  EXPECT_EQ(q3, 7.5);
  // Probabilities are percentages here: 100 gives the largest value and an out-of-range -5 the
  // smallest; column 2, (2, 5, 8), has median 5.
  EXPECT_EQ(m->Percentile(100, 0, 0, 0, 0), 9);
  EXPECT_EQ(m->Percentile(-5, 0, 0, 0, 0), 1);
  EXPECT_EQ(m->Percentile(50, 2, 0, 2, 0), 5);

  auto bad = Mat({{2, 0}, {-1, 3}});
  bad->SetName("mx");
  // Rows (2, 0) and (-1, 3): the single element at column 1, row 1 is 2, but the whole region
  // holds -1 and column 2, row 1 holds 0; both errors carry the component name.
  EXPECT_EQ(bad->GeometricMean(1, 1, 1, 1), 2);
  try {
    bad->GeometricMean(0, 0, 0, 0);
    ADD_FAILURE();
  } catch (const EQELMatrixError& e) {
    EXPECT_EQ(e.Message(), "Component \"mx\": negative argument passed to GeometricMean");
  }
  try {
    bad->HarmonicMean(2, 1, 2, 1);
    ADD_FAILURE();
  } catch (const EQELMatrixError& e) {
    EXPECT_EQ(e.Message(), "Component \"mx\": negative or zero argument passed to HarmonicMean");
  }
}

TEST(MatrixSearch, ClosestElementAndBisection) {
  auto m = Mat({{1, 5}, {3, 2}, {4, 3}});  // columns (1, 3, 4) and (5, 2, 3)
  int32_t c, r;
  m->Find(0, 0, 0, 0, 3, c, r);  // ties: lowest column, then row
  EXPECT_EQ(c, 1);
  EXPECT_EQ(r, 2);
  // Column 2 holds 5, 2, 3; 2.4 is closest to the 2 at position 2, so column 2, row 2.
  m->Find(2, 2, 0, 0, 2.4, c, r);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(r, 2);
  m->Find(0, 0, 3, 3, 4.9, c, r);  // Find takes (ColLo, ColHi, RowLo, RowHi)
  EXPECT_EQ(c, 1);
  EXPECT_EQ(r, 3);
  m->Find(0, 0, 0, 0, NAN, c, r);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(r, 0);

  auto sorted = Mat({{1}, {2}, {3}, {4}});
  EXPECT_EQ(sorted->FindInSortedColumn(1, true, 2.5), 3);  // ties to the upper
  EXPECT_EQ(sorted->FindInSortedColumn(1, true, 2.4), 2);
  EXPECT_EQ(sorted->FindInSortedColumn(1, true, -9), 1);
  EXPECT_EQ(sorted->FindInSortedColumn(2, true, 1), 0);
}

TEST(MatrixHistogram, RegionWithPositionsOutsideCountingAsZero) {
  auto m = Mat({{0.5, 1.5}, {2.5, 9}});
  QEL_vector::TIntVector h;
  int32_t under, over, maxv;
  // Columns 1..3 (column 3 is outside: two zeros), rows 1..2.
  ASSERT_TRUE(m->Histogram(1, 1, 3, 2, 0, 3, 1, &h, under, over, maxv));
  ASSERT_EQ(h.NrOfElem(), 3);
  EXPECT_EQ(h.GetVal(1), 3);  // 0.5 and the two outside zeros
  EXPECT_EQ(h.GetVal(2), 1);
  EXPECT_EQ(h.GetVal(3), 1);
  EXPECT_EQ(under, 0);
  EXPECT_EQ(over, 1);
  EXPECT_EQ(maxv, 3);
  // Histogram does not widen 0 to the whole matrix, so the raw region 0..0 lies wholly outside it,
  // and the call reports failure.
  EXPECT_FALSE(m->Histogram(0, 0, 0, 0, 0, 1000, 1, &h, under, over, maxv));
}

TEST(MatrixStandardize, ColumnsRowsAndShortVectors) {
  auto m = Mat({{1, 10}, {3, 10}});  // column 1 of two values, column 2 constant
  QEL_vector::TVector means, sds;
  EXPECT_TRUE(means.Resize(2));
  EXPECT_TRUE(sds.Resize(1));  // too short for column 2: its value is dropped
  TChangeCounter events;
  events.Attach(*m);
  // One change notification for the whole call, though every element of both columns is written.
  m->StandardizeColumns(&means, &sds);
  EXPECT_EQ(events.count, 1);
  // Column 1 is (1, 3): mean 2, sample standard deviation sqrt 2, so the values become -1/sqrt 2
  // and 1/sqrt 2.
  const double h = 1 / std::sqrt(2.0);
  EXPECT_NEAR(m->GetVal(1, 1), -h, 1e-15);
  EXPECT_NEAR(m->GetVal(1, 2), h, 1e-15);
  EXPECT_EQ(m->GetVal(2, 1), 0);  // only centred
  EXPECT_EQ(means.GetVal(1), 2);
  EXPECT_EQ(means.GetVal(2), 10);
  EXPECT_NEAR(sds.GetVal(1), std::sqrt(2.0), 1e-15);

  auto r = Mat({{1, 2, 6}, {4, 4, 4}});
  QEL_vector::TVector rm;
  EXPECT_TRUE(rm.Resize(2));
  r->MeanCenterRows(&rm);
  EXPECT_EQ(Rows(*r), (TRows{{-2, -1, 3}, {0, 0, 0}}));
  EXPECT_EQ(rm.GetVal(1), 3);
  // Row 1 is now (-2, -1, 3) and is scaled to unit sample variance, checked over all columns of
  // row 1; the all-zero row 2 has no spread and stays 0.
  r->StandardizeRows(nullptr, nullptr);
  double mean, var;
  r->MeanVar(0, 1, 0, 1, mean, var);
  EXPECT_NEAR(var, 1, 1e-15);
  auto c = Mat({{1, 5}, {3, 7}});
  c->MeanCenterColumns(nullptr);
  EXPECT_EQ(Rows(*c), (TRows{{-1, -1}, {1, 1}}));
}

TEST(MatrixCorrelate, CoefficientAndMismatch) {
  auto a = Mat({{1, 2}, {3, 4}});
  auto b = Mat({{2, 4}, {6, 8}});
  // b is exactly 2a element by element, so the coefficient is 1, and -1 once b is negated.
  EXPECT_NEAR(a->Correlate(b.get()), 1, 1e-15);
  b->SMult(-1);
  EXPECT_NEAR(a->Correlate(b.get()), -1, 1e-15);
  EXPECT_EQ(Mat({{1, 2}})->Correlate(Mat({{3, 4}}).get()), 0);  // fewer than three
  a->SetName("ma");
  try {
    a->Correlate(Mat({{1, 2, 3}}).get());
    ADD_FAILURE();
  } catch (const EQELMatrixError& e) {
    EXPECT_EQ(e.Message(), "Component \"ma\": matrices do not match");
  }
}

TEST(MatrixNorm, TheFourNorms) {
  auto m = Mat({{1, 3}, {-2, 4}});  // columns (1, -2) and (3, 4)
  EXPECT_EQ(m->Norm(ntColwise), 7);
  EXPECT_EQ(m->Norm(ntRowwise), 6);
  EXPECT_EQ(m->Norm(ntFrobenius), std::sqrt(30.0));
  // Each square, 1e400, lies beyond the double range, yet the Frobenius norm must come out finite;
  // the tiny case checks the opposite end.
  auto huge = Mat({{1e200, 1e200}});
  EXPECT_NEAR(huge->Norm(ntFrobenius), std::sqrt(2.0) * 1e200, 1e186);
  auto tiny = Mat({{3e-200, 4e-200}});
  EXPECT_NEAR(tiny->Norm(ntFrobenius), 5e-200, 1e-214);
}

TEST(MatrixNorm, SpectralIsTheLargestSingularValue) {
  // A fixed seed keeps the random matrices the same on every run; the shapes cover tall, wide,
  // single-column and square matrices, each checked to a relative 1e-13.
  std::mt19937 gen(5);
  std::normal_distribution<double> g;
  for (auto [cols, rows] : {std::pair{4, 7}, {7, 4}, {1, 5}, {6, 6}}) {
    TMatrix m;
    m.Resize(cols, rows);
    Eigen::MatrixXd e(rows, cols);
    for (int32_t r = 1; r <= rows; ++r)
      for (int32_t c = 1; c <= cols; ++c) m.SetVal(c, r, e(r - 1, c - 1) = g(gen));
    const double expected = Eigen::JacobiSVD<Eigen::MatrixXd>(e).singularValues()(0);
    EXPECT_NEAR(m.Norm(ntSpectral), expected, 1e-13 * expected) << cols << "x" << rows;
  }
}

TEST(MatrixNorm, EveryNormOfAnEmptyMatrixIsZero) {
  for (auto [cols, rows] : {std::pair{0, 3}, {3, 0}, {0, 0}}) {
    TMatrix m;
    m.Resize(cols, rows);
    for (TNormType t : {ntColwise, ntRowwise, ntSpectral, ntFrobenius})
      EXPECT_EQ(m.Norm(t), 0) << cols << "x" << rows << " norm " << int(t);
  }
}

// ---------------------------------------------------------------------------
// Distance matrices

TEST(MatrixDistances, ResultCodesAndShape) {
  auto m = Mat({{1, 2, 3}, {4, 6, 3}});  // 3 columns, 2 rows: two objects
  TMatrix d;
  d.Resize(2, 3);
  // d is 2 columns by 3 rows, not square, so -1; 3 x 3 is square but the matrix has two rows, so
  // -2.
  EXPECT_EQ(m->CalcDistMat(dmEuclid, &d), -1);
  d.Resize(3, 3);
  EXPECT_EQ(m->CalcDistMat(dmEuclid, &d), -2);
  d.Resize(2, 2);
  d.Fill(7);
  // The 7s are all overwritten, the diagonal with 0, and rows (1, 2, 3) and (4, 6, 3) differ by
  // (3, 4, 0), so 5.
  ASSERT_EQ(m->CalcDistMat(dmEuclid, &d), 0);
  EXPECT_EQ(Rows(d), (TRows{{0, 5}, {5, 0}}));
}

TEST(MatrixDistances, EveryModeAgainstItsFormula) {
  // Rows: x, y, an all-zero row, and x again.
  auto m = Mat({{1, 2, 0}, {2, 0, 1}, {0, 0, 0}, {1, 2, 0}});
  TMatrix d;
  d.Resize(4, 4);
  const double sxy = 2, sxx = 5, syy = 5;
  struct Case {
    TDistMode mode;
    // xy is x against y, x0 x against the all-zero row, xx x against its copy; against zero
    // Jaccard and Dice are 1, Manhattan 3 and Euclid sqrt 5.
    double xy, x0, xx;
  } cases[] = {
      {dmJaccard, 1 - sxy / (sxx + syy - sxy), 1, 0},
      {dmDice, 1 - 2 * sxy / (sxx + syy), 1, 0},
      {dmManhattan, 4, 3, 0},
      {dmEuclid, std::sqrt(6.0), std::sqrt(5.0), 0},
      {dmEuclidSqr, 6, 5, 0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(m->CalcDistMat(c.mode, &d), 0);
    EXPECT_NEAR(d.GetVal(1, 2), c.xy, 1e-15) << c.mode;
    EXPECT_EQ(d.GetVal(2, 1), d.GetVal(1, 2));
    EXPECT_NEAR(d.GetVal(1, 3), c.x0, 1e-15) << c.mode;
    EXPECT_EQ(d.GetVal(1, 4), c.xx) << c.mode;  // identical rows: distance 0
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(d.GetVal(i, i), 0);
  }
  // Two all-zero rows are identical: distance 0, no NaN.
  auto zeros = Mat({{0, 0}, {0, 0}});
  TMatrix dz;
  dz.Resize(2, 2);
  for (TDistMode mode : {dmJaccard, dmDice}) {
    ASSERT_EQ(zeros->CalcDistMat(mode, &dz), 0);
    EXPECT_EQ(dz.GetVal(1, 2), 0);
  }
}

TEST(MatrixDistances, UserDefinedAndInPlace) {
  auto m = Mat({{1}, {2}, {4}});
  TMatrix d;
  d.Resize(3, 3);
  EXPECT_EQ(m->CalcDistMat(dmUserDef, &d), 0);
  EXPECT_EQ(Rows(d), (TRows{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
  m->OnCalcDistance = [&](QEL_platform::TObject* sender, int32_t p, int32_t q, double& dist) {
    EXPECT_EQ(sender, m.get());
    EXPECT_LT(p, q);
    // The handler sees only p < q; the result is mirrored, so (1, 3) and (3, 1) both hold 13.
    dist = 10 * p + q;
  };
  EXPECT_EQ(m->CalcDistMat(dmUserDef, &d), 0);
  EXPECT_EQ(Rows(d), (TRows{{0, 12, 13}, {12, 0, 23}, {13, 23, 0}}));
  // A square matrix can hold its own distances.
  auto s = Mat({{0, 0}, {3, 4}});
  // Rows (0, 0) and (3, 4) are read before the 2 x 2 matrix is overwritten with its own distances,
  // 5 apart.
  ASSERT_EQ(s->CalcDistMat(dmEuclid, s.get()), 0);
  EXPECT_EQ(Rows(*s), (TRows{{0, 5}, {5, 0}}));
}

}  // namespace
}  // namespace QEL_matrix
