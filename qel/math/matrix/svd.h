// The singular value decomposition and its back-substitution on TMatrix and
// TVector: the one entry point of the curve fits, the multivariate analysis
// and the map calibration. Method, accuracy and limits are those of the raw
// kernels in decomp.h (Golub-Reinsch; backward stable; false only when a
// singular value does not converge in 30 QR steps).
#pragma once

#include <qel/math/matrix/matrix.h>
#include <qel/math/vector/vector.h>

namespace QEL_matrix {

// A (m = NrOfRows, n = NrOfColumns) is replaced by U (m x n), W receives
// the n singular values (non-negative, unsorted) and V the right singular
// vectors as its columns, so that A = U diag(W) V^T. Any shape: a matrix
// with fewer rows than columns is completed by zero rows inside, which
// keeps the spectral norm, back-substitution and pseudo-inverse right. V
// smaller than n x n is resized to n x n and W shorter than n to n; larger
// ones keep their other elements. A, V and W fire OnChange once each.
// False without one of the three, when A and V are one matrix, for an
// infinity or NaN in A (nothing changes), or when the iteration does not
// converge (the outputs then hold the last iterates).
[[nodiscard]] bool SingularValueDecomposition(TMatrix* A, TMatrix* V, QEL_vector::TVector* W);

// X := V diag(1/W) U^T B, skipping exactly zero elements of W (zero the
// small ones first for the minimum-norm solution); with StdErrs also the
// standard errors sqrt(sum_k V(k, l)^2 / W[k]^2). U has m = NrOfRows rows
// and n = NrOfColumns columns; elements of B, W and V missing from their
// sizes count as 0. X and StdErrs are resized to n when shorter. False only
// without U, V, W, X or B.
[[nodiscard]] bool SVDBackSubstitution(const TMatrix* U, const TMatrix* V, const QEL_vector::TVector* W,
                         QEL_vector::TVector* StdErrs, QEL_vector::TVector* X, const QEL_vector::TVector* B);

}  // namespace QEL_matrix
