// Multiple linear and ridge regression against GSL.
#include <qel/math/fit/regression.h>

#include <gtest/gtest.h>
#include <gsl/gsl_multifit.h>

#include <cmath>
#include <random>

#include <qel/math/fit/curvefit.h>

namespace {

using namespace QEL_math2;
using QEL_matrix::TMatrix;
using QEL_vector::TVector;

// Builds a random m x n design with a column of ones first; every other column c is c times a
// standard normal plus 10. y sums (c - 2.5) times each column plus noise with standard deviation
// 0.3, so for n = 4 the true coefficients are -1.5, -0.5, 0.5 and 1.5.
struct Problem {
  TMatrix X;
  TVector y;
  Problem(int m, int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> g;
    X.Resize(n, m);
    EXPECT_TRUE(y.Resize(m));
    for (int r = 1; r <= m; ++r) {
      double s = 0.3 * g(rng);
      for (int c = 1; c <= n; ++c) {
        double v = c == 1 ? 1 : g(rng) * c + 10;
        X.SetVal(c, r, v);
        s += (c - 2.5) * v;
      }
      y.SetVal(r, s);
    }
  }
};

TEST(Regression, MultiLinRegMatchesGsl) {
  Problem p(60, 4, 8);
  TVector b, se;
  bool singular = true;
  // 60 rows and 4 independent columns give full rank, so Singular must be cleared.
  MultiLinReg(&p.X, &p.y, &b, &se, singular);
  EXPECT_FALSE(singular);
  gsl_matrix* X = gsl_matrix_alloc(60, 4);
  gsl_vector* Y = gsl_vector_alloc(60);
  gsl_vector* C = gsl_vector_alloc(4);
  gsl_matrix* cov = gsl_matrix_alloc(4, 4);
  for (int r = 0; r < 60; ++r) {
    gsl_vector_set(Y, r, p.y.GetVal(r + 1));
    for (int c = 0; c < 4; ++c) gsl_matrix_set(X, r, c, p.X.GetVal(c + 1, r + 1));
  }
  double chisq;
  gsl_multifit_linear_workspace* w = gsl_multifit_linear_alloc(60, 4);
  gsl_multifit_linear(X, Y, C, cov, &chisq, w);
  for (int c = 0; c < 4; ++c) {
    // GSL's coefficients and the square roots of its covariance diagonal are the reference values.
    EXPECT_NEAR(b.GetVal(c + 1), gsl_vector_get(C, c), 1e-10);
    EXPECT_NEAR(se.GetVal(c + 1), std::sqrt(gsl_matrix_get(cov, c, c)), 1e-9);
  }
  gsl_multifit_linear_free(w);
  gsl_matrix_free(X);
  gsl_matrix_free(cov);
  gsl_vector_free(Y);
  gsl_vector_free(C);
}

TEST(Regression, RidgeSolvesTheNormalEquations) {
  Problem p(40, 3, 9);
  const double lambda = 5;
  TVector b;
  RidgeReg(&p.X, &p.y, lambda, &b);
  // (X^T X + lambda I) b = X^T y
  for (int i = 1; i <= 3; ++i) {
    // lhs builds lambda b + X^T X b one row at a time, and rhs builds X^T y.
    double lhs = lambda * b.GetVal(i), rhs = 0;
    for (int r = 1; r <= 40; ++r) {
      rhs += p.X.GetVal(i, r) * p.y.GetVal(r);
      for (int j = 1; j <= 3; ++j) lhs += p.X.GetVal(i, r) * p.X.GetVal(j, r) * b.GetVal(j);
    }
    EXPECT_NEAR(lhs, rhs, 1e-8 * std::fabs(rhs));
  }
  // Without a penalty the standardised form reproduces least squares.
  Problem q(50, 3, 10);
  TVector bs, full, se;
  double icpt;
  TMatrix X2;  // the same variables without the column of ones
  X2.Resize(2, 50);
  for (int r = 1; r <= 50; ++r)
    for (int c = 1; c <= 2; ++c) X2.SetVal(c, r, q.X.GetVal(c + 1, r));
  // With factor 0 and the ones column removed, RidgeRegStd must return the intercept and slopes
  // that MultiLinReg gives with that column included.
  RidgeRegStd(&X2, &q.y, 0, &bs, icpt);
  bool singular;
  MultiLinReg(&q.X, &q.y, &full, &se, singular);
  EXPECT_NEAR(icpt, full.GetVal(1), 1e-9);
  EXPECT_NEAR(bs.GetVal(1), full.GetVal(2), 1e-10);
  EXPECT_NEAR(bs.GetVal(2), full.GetVal(3), 1e-10);
  EXPECT_THROW(RidgeReg(&p.X, &p.y, -1, &b), EQELMath2Error);
  TVector shorty;
  ASSERT_TRUE(shorty.Resize(3));
  // A y of length 3 against 40 rows throws.
  EXPECT_THROW(MultiLinReg(&p.X, &shorty, &b, &se, singular), EQELMath2Error);
}

}  // namespace

#include <qel/math/fit/simpls.h>

namespace {

TEST(Regression, SimPLSWithAllComponentsIsLeastSquares) {
  Problem p(30, 4, 12);  // column 1 is the constant; predictors are 2..4
  TMatrix X, Y, B;
  X.Resize(3, 30);
  Y.Resize(2, 30);
  for (int r = 1; r <= 30; ++r) {
    for (int c = 1; c <= 3; ++c) X.SetVal(c, r, p.X.GetVal(c + 1, r));
    Y.SetVal(1, r, p.y.GetVal(r));
    Y.SetVal(2, r, 2 * p.y.GetVal(r) - p.X.GetVal(3, r));
  }
  TVector icpt, full, se;
  bool singular;
  MultiLinReg(&p.X, &p.y, &full, &se, singular);
  for (auto mode : {QEL_statis::scmCenter, QEL_statis::scmStandardize}) {
    // With as many components as predictors (3), both scaling modes reproduce least squares. B is
    // read as GetVal(response, predictor).
    ASSERT_TRUE(SimPLS(&X, &Y, 3, mode, &B, &icpt));
    ASSERT_EQ(B.NrOfColumns(), 2);
    ASSERT_EQ(B.NrOfRows(), 3);
    EXPECT_NEAR(icpt.GetVal(1), full.GetVal(1), 1e-8);
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(B.GetVal(1, i), full.GetVal(i + 1), 1e-9) << i;
    // The second response is linear in the first and in predictor 2.
    EXPECT_NEAR(B.GetVal(2, 2), 2 * full.GetVal(3) - 1, 1e-8);
  }
  // One component shrinks towards the dominant direction; bad arguments fail.
  ASSERT_TRUE(SimPLS(&X, &Y, 1, QEL_statis::scmCenter, &B, &icpt));
  // More components than predictors, or none at all, make SimPLS return false.
  EXPECT_FALSE(SimPLS(&X, &Y, 4, QEL_statis::scmCenter, &B, &icpt));
  EXPECT_FALSE(SimPLS(&X, &Y, 0, QEL_statis::scmCenter, &B, &icpt));
}

}  // namespace

namespace {

// The curve-fit module's Fisher ratio is the statistics one: the plain ratio
// and the floor on the denominator.
TEST(Regression, FisherRatio) {
  // (1 - 3)^2 / (1 + 1) = 2 and (3 - 1)^2 / 0.25 = 16. A denominator of 0 or of 1e-6 is held at
  // 1e-6, giving 1e6.
  EXPECT_DOUBLE_EQ(QEL_math2::CalcFishQ(1, 3, 1, 1), 2);
  EXPECT_DOUBLE_EQ(QEL_math2::CalcFishQ(3, 1, 0.5, 0), 16);
  EXPECT_DOUBLE_EQ(QEL_math2::CalcFishQ(1, 2, 0, 0), 1e6);
  EXPECT_DOUBLE_EQ(QEL_math2::CalcFishQ(1, 2, 0, 0.001), 1e6);
}

}  // namespace
