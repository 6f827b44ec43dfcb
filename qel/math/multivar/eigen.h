// Eigenvalues and eigenvectors of real symmetric matrices by cyclic Jacobi
// rotations, kept as module-wide results.
//
// Method: cyclic sweeps over the strict upper triangle. During the first
// three sweeps only elements above 0.2 * (sum of |off-diagonal|) / n^2 are
// rotated away (threshold strategy); from the fifth sweep on an element that
// no longer changes either diagonal value in floating point is simply set
// to 0. Diagonal updates are accumulated in a separate vector per sweep to
// limit rounding. Each rotation works on two contiguous rows of the full
// symmetric matrix with the widest vector instructions the processor offers
// (every variant gives the same bits), so a sweep runs at streaming speed.
// The matching column elements are written back by symmetry only where the
// sweep still reads them, a panel of consecutive columns at a time; the
// sweep ends by mirroring the lower triangle onto the upper one. The next
// angle is found while the current rotation runs. The eigenvector rotations
// of a sweep are listed and applied at its end, a cache-sized strip of
// columns and four pivot rows at a time; every element still sees the same
// operations in the same order, so the results do not depend on any of
// this.
//
// Accuracy: the Jacobi method is the most accurate of the dense symmetric
// methods; eigenvalues come out with an absolute error of a few ulps of the
// largest one, eigenvectors orthonormal to a few ulps. The cost is about
// 6-10 sweeps of O(n^3) each, several times slower than tridiagonal
// reduction for large n. Matrices above 10000 x 10000 are refused.
//
// Results: the eigenvalue array of n doubles and the eigenvector array of n
// x n doubles (component i of eigenvector k at position k + (i - 1) n,
// 1-based), with the size n. They are process-wide, replaced by every
// computation and freed by RemoveEigenMatrix; two threads must not compute
// eigenvalues at the same time.
#pragma once

#include <cstdint>

#include <qel/base/qelbase/qelbase.h>
#include <qel/math/matrix/matrix.h>

namespace QEL_math2 {

using QEL_qelbase::EQELMath2Error;

// Eigen decomposition of the symmetric square matrix Mat (only its upper
// triangle and diagonal are read). Mat is destroyed: it is left holding the
// rotated matrix, whose off-diagonal elements are (close to) 0. The
// eigenvalues come unsorted, in the order of the diagonal they grew from.
// False when Mat is not square or larger than 10000, when the rotations did
// not converge within 99 sweeps, or when AbortMathProc was set through the
// progress hook (which is called before each sweep and each element).
// Raises EQELMath2Error "CalcEigVec: not enough memory" when the result
// arrays cannot be obtained.
bool CalcEigVec(QEL_matrix::TMatrix& Mat);

// Idx = 0: eigenvalue Index; Idx >= 1: component Idx of eigenvector Index.
// 0 when there are no results or an index lies outside 1..n (Idx 0..n).
double GetEigenResult(int32_t Index, int32_t Idx);
// The size n of the last computation (0 when there are no results).
int32_t GetEigenSize();
void RemoveEigenMatrix();

namespace detail {
// Exchange of two eigenpairs (1-based), used by the principal components'
// sort; nothing for an index outside 1..n.
void ExchangeEigenPairs(int32_t i, int32_t j);
void ScaleEigenvalues(double Factor);
// Direct access for library kernels: n values; n x n vectors (vector k,
// component i at [(i - 1) * n + k - 1]).
double* EigenValues();
double* EigenVectors();
// Selects the row-rotation kernel by name ("sse2", "avx2", "avx512") when
// the processor runs it, so tests can compare the variants; returns the
// previous name.
const char* UseEigenKernels(const char* Name);
}  // namespace detail

}  // namespace QEL_math2
