// Multiple linear and ridge regression on the singular value decomposition.
//
// MultiLinReg: ordinary least squares y = X b (add a column of ones to X
//   for an intercept), O(m n^2); singular values below 1e-14 of the largest
//   are dropped (Singular), giving the minimum-norm solution.
//   DeltaCoeffs receives the standard errors of b from the residual
//   variance (0 without residual degrees of freedom).
// RidgeReg: b = (X^T X + RidgeFact I)^-1 X^T y, from the same decomposition
//   as V diag(w / (w^2 + RidgeFact)) U^T y; RidgeFact 0 is MultiLinReg.
// RidgeRegStd: ridge regression on standardised columns (mean 0, standard
//   deviation 1) and a centred y, so the penalty treats every variable
//   alike; the coefficients are returned in the original units with the
//   intercept that goes with them.
// Errors (EQELMath2Error): missing arguments, fewer rows than columns,
// y of another length than the rows of X, a negative RidgeFact, NaN or
// infinite values, or a decomposition that does not converge.
#pragma once

#include <qel/math/matrix/matrix.h>
#include <qel/math/vector/vector.h>

namespace QEL_math2 {

void MultiLinReg(const QEL_matrix::TMatrix* InMat, const QEL_vector::TVector* InVec, QEL_vector::TVector* Coeffs,
                 QEL_vector::TVector* DeltaCoeffs, bool& Singular);
void RidgeReg(const QEL_matrix::TMatrix* InMat, const QEL_vector::TVector* InVec, double RidgeFact,
              QEL_vector::TVector* Coeffs);
void RidgeRegStd(const QEL_matrix::TMatrix* InMat, const QEL_vector::TVector* InVec, double RidgeFact,
                 QEL_vector::TVector* Coeffs, double& Intercept);

// Fisher's separation of two classes along one variable,
// (Mean1 - Mean2)^2 / (StdDev1^2 + StdDev2^2), the denominator held at
// 1e-6 or more; the same function as QEL_statis::CalcFishQ, offered here
// beside the regressions that rank variables by it.
double CalcFishQ(double Mean1, double Mean2, double StdDev1, double StdDev2);

}  // namespace QEL_math2
