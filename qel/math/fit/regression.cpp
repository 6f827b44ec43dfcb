// Multiple linear and ridge regression (see regression.h).
#include <qel/math/fit/regression.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <qel/base/qelbase/errors.h>
#include <qel/math/fit/curvefit.h>
#include <qel/math/matrix/svd.h>
#include <qel/math/statis/distrib.h>

namespace QEL_math2 {

using QEL_matrix::TMatrix;
using QEL_vector::TVector;

namespace {

// Throws EQELMath2Error with the routine name prefixed to the text and never returns.
[[noreturn]] void Fail(const char* routine, const std::string& text) {
  throw EQELMath2Error(QEL_qelbase::RoutineMessage(routine, text));
}

// Copies X into U (checked), decomposes it; m rows, n columns.
void Decompose(const char* routine, const TMatrix* X, const TVector* y, TMatrix& U, TMatrix& V, TVector& W) {
  // All arguments are checked before the copy. X must have m >= n >= 1 and y must have length m;
  // any NaN or infinity in X or y throws.
  if (!X || !y) Fail(routine, "matrix or vector is undefined");
  const int32_t m = X->NrOfRows(), n = X->NrOfColumns();
  if (m < n || n < 1) Fail(routine, "fewer observations than variables");
  if (y->NrOfElem() != m) Fail(routine, "length of y differs from the number of rows");
  U.Resize(n, m);
  for (int32_t r = 1; r <= m; ++r) {
    if (!std::isfinite(y->GetVal(r))) Fail(routine, "data contain an infinite value or NaN");
    for (int32_t c = 1; c <= n; ++c) {
      double v = X->GetVal(c, r);
      if (!std::isfinite(v)) Fail(routine, "data contain an infinite value or NaN");
      // Writes directly into U's row-major storage, row r starting at offset (r - 1) * Stride.
      // After the decomposition, Solve reads U as the m x n left factor.
      U.Data()[(r - 1) * U.Stride() + (c - 1)] = v;
    }
  }
  if (!QEL_matrix::SingularValueDecomposition(&U, &V, &W)) Fail(routine, "decomposition did not converge");
}

// b = V diag(f(w)) U^T y.
void Solve(const TMatrix& U, const TMatrix& V, const std::vector<double>& f, const TVector* y, TVector* b) {
  const int32_t m = U.NrOfRows(), n = U.NrOfColumns();
  // U^T y is accumulated in long double before the factors are applied. Coefficient j is the sum
  // over k of V(j,k) f_k (U^T y)_k.
  std::vector<long double> uty(n, 0.0L);
  for (int32_t k = 1; k <= n; ++k)
    for (int32_t r = 1; r <= m; ++r) uty[k - 1] += U.GetVal(k, r) * y->GetVal(r);
  if (!b->Resize(n)) Fail("Solve", "no coefficients to solve for");
  for (int32_t j = 1; j <= n; ++j) {
    long double s = 0;
    for (int32_t k = 1; k <= n; ++k) s += V.GetVal(k, j) * f[k - 1] * uty[k - 1];
    b->Data()[j - 1] = static_cast<double>(s);
  }
  b->Changed();
}

}  // namespace

void MultiLinReg(const TMatrix* InMat, const TVector* InVec, TVector* Coeffs, TVector* DeltaCoeffs, bool& Singular) {
  Singular = false;
  if (!Coeffs || !DeltaCoeffs) Fail("MultiLinReg", "output vector is undefined");
  TMatrix U, V;
  TVector W;
  Decompose("MultiLinReg", InMat, InVec, U, V, W);
  const int32_t m = U.NrOfRows(), n = U.NrOfColumns();
  double wmax = 0;
  for (int32_t k = 1; k <= n; ++k) wmax = std::max(wmax, W.GetVal(k));
  std::vector<double> inv(n);
  for (int32_t k = 1; k <= n; ++k) {
    double w = W.GetVal(k);
    // A singular value below 1e-14 of the largest counts as zero and gets inverse 0. That drops
    // its direction and yields the minimum-norm solution, and Singular records that it happened.
    if (w < 1E-14 * wmax) {
      Singular = true;
      inv[k - 1] = 0;
    } else {
      inv[k - 1] = 1 / w;
    }
  }
  Solve(U, V, inv, InVec, Coeffs);
  // Residual sum of squares, from the original X and the new coefficients.
  long double ss = 0;
  for (int32_t r = 1; r <= m; ++r) {
    long double fit = 0;
    for (int32_t c = 1; c <= n; ++c) fit += InMat->GetVal(c, r) * Coeffs->GetVal(c);
    ss += (InVec->GetVal(r) - fit) * (InVec->GetVal(r) - fit);
  }
  // Residual variance with m - n degrees of freedom; for example, 60 rows and 4 columns divide by
  // 56. When m == n it is 0, and so are all the standard errors.
  const double s2 = m > n ? static_cast<double>(ss / (m - n)) : 0;
  if (!DeltaCoeffs->Resize(n)) Fail("MultiLinReg", "no coefficients to solve for");
  for (int32_t j = 1; j <= n; ++j) {
    long double v = 0;
    // Diagonal of (X^T X)^-1 from the decomposition: the sum over k of V(j,k)^2 / w_k^2, where
    // dropped values contribute 0.
    for (int32_t k = 1; k <= n; ++k) v += V.GetVal(k, j) * V.GetVal(k, j) * inv[k - 1] * inv[k - 1];
    DeltaCoeffs->Data()[j - 1] = std::sqrt(static_cast<double>(v) * s2);
  }
  DeltaCoeffs->Changed();
}

void RidgeReg(const TMatrix* InMat, const TVector* InVec, double RidgeFact, TVector* Coeffs) {
  // The negated comparison also rejects NaN.
  if (!(RidgeFact >= 0) || !std::isfinite(RidgeFact)) Fail("RidgeReg", "ridge factor must not be negative");
  if (!Coeffs) Fail("RidgeReg", "output vector is undefined");
  TMatrix U, V;
  TVector W;
  Decompose("RidgeReg", InMat, InVec, U, V, W);
  const int32_t n = U.NrOfColumns();
  std::vector<double> f(n);
  for (int32_t k = 1; k <= n; ++k) {
    double w = W.GetVal(k), den = w * w + RidgeFact;
    // Filter factor w / (w^2 + RidgeFact). With RidgeFact 0 it is 1 / w, and only an exactly zero
    // singular value is set to 0, without MultiLinReg's relative cutoff.
    f[k - 1] = den > 0 ? w / den : 0;
  }
  Solve(U, V, f, InVec, Coeffs);
}

void RidgeRegStd(const TMatrix* InMat, const TVector* InVec, double RidgeFact, TVector* Coeffs, double& Intercept) {
  Intercept = 0;
  if (!InMat || !InVec || !Coeffs) Fail("RidgeRegStd", "matrix or vector is undefined");
  const int32_t m = InMat->NrOfRows(), n = InMat->NrOfColumns();
  if (m < 2) Fail("RidgeRegStd", "fewer observations than variables");
  TMatrix Z;
  Z.Resize(n, m);
  std::vector<double> mean(n), sd(n);
  for (int32_t c = 1; c <= n; ++c) {
    // MeanVar writes the variance of column c into sd, and the next line turns it into a standard
    // deviation.
    InMat->MeanVar(c, 1, c, m, mean[c - 1], sd[c - 1]);
    sd[c - 1] = std::sqrt(sd[c - 1]);
    if (sd[c - 1] == 0) sd[c - 1] = 1;  // a constant column stays at 0
    for (int32_t r = 1; r <= m; ++r)
      Z.Data()[(r - 1) * Z.Stride() + (c - 1)] = (InMat->GetVal(c, r) - mean[c - 1]) / sd[c - 1];
  }
  double ym, yv;
  InVec->MeanVar(1, m, ym, yv);
  TVector yc;
  if (!yc.Resize(m)) Fail("RidgeRegStd", "no observations");
  for (int32_t r = 1; r <= m; ++r) yc.Data()[r - 1] = InVec->GetVal(r) - ym;
  // Centred y and standardised columns need no intercept column. Decompose still requires m >= n.
  RidgeReg(&Z, &yc, RidgeFact, Coeffs);
  Intercept = ym;
  for (int32_t c = 1; c <= n; ++c) {
    // Converts back to original units: a standardised coefficient becomes b / sd, and the
    // intercept is mean y minus each b times its column mean.
    double b = Coeffs->GetVal(c) / sd[c - 1];
    Coeffs->Data()[c - 1] = b;
    Intercept -= b * mean[c - 1];
  }
  Coeffs->Changed();
}

double CalcFishQ(double Mean1, double Mean2, double StdDev1, double StdDev2) {
  // Forwards the arguments unchanged to the statistics module.
  return QEL_statis::CalcFishQ(Mean1, Mean2, StdDev1, StdDev2);
}

}  // namespace QEL_math2
