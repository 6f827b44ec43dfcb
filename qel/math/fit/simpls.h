// Partial least squares regression by de Jong's SIMPLS algorithm.
//
// X (n rows of p predictors) and Y (n rows of m responses) are centred
// (scmCenter) or also scaled to unit standard deviation (scmStandardize);
// NumComp latent components are extracted by deflating the cross-product
// S = X^T Y (for several responses the leading direction comes from a
// power iteration on S^T S). The regression coefficients are returned in
// the original units: Coeffs is resized to m columns and p rows
// (Coeffs(response, predictor)), Intercepts to m values, so that
// y_j = Intercepts[j] + sum_i Coeffs(j, i) x_i. With NumComp equal to the
// rank of X the result is the least-squares fit. Cost O(NumComp n (p + m)).
// False, leaving the outputs alone, for missing arguments, n < 2, rows of X
// and Y that differ in number, NumComp outside 1..min(n - 1, p), or NaN or
// infinite values.
#pragma once

#include <cstdint>

#include <qel/math/matrix/matrix.h>
#include <qel/math/statis/stattests.h>
#include <qel/math/vector/vector.h>

namespace QEL_math2 {

bool SimPLS(const QEL_matrix::TMatrix* X, const QEL_matrix::TMatrix* Y, int32_t NumComp,
            QEL_statis::TPLSSclMode Scaling, QEL_matrix::TMatrix* Coeffs, QEL_vector::TVector* Intercepts);

}  // namespace QEL_math2
