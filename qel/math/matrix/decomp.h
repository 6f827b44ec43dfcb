// Raw kernels of the matrix decompositions: LU with scaled partial
// pivoting, the inverse and determinant built on it, and the singular value
// decomposition with its back-substitution. TMatrix and the fitting code of
// the mathematics and geography libraries reach them through these
// functions; svd.h gives the same on TMatrix/TVector.
//
// Storage: a matrix of m rows and n columns is a row-major block; the
// element in row i, column j (0-based) lives at a[i*lda + j], so the row
// stride lda is at least n. Nothing here allocates the caller's matrices;
// work storage lives only during a call.
#pragma once

#include <cstddef>
#include <vector>

namespace QEL_matrix {

// LU decomposition of the square matrix a (n x n) by Crout's method with
// implicit partial pivoting: each row is weighed by the reciprocal of its
// largest magnitude, and the pivot of column j is the row with the largest
// weighted magnitude, the last such row on ties. On return a holds the
// unit lower factor below the diagonal and the upper factor on and above
// it, for the rows permuted as recorded: Pivot[j] (j = 0..n-1) is the row
// exchanged with row j at step j. Sign is the sign of that permutation.
// Pivots smaller than 1e-100 in magnitude are replaced by 1e-100 and the
// decomposition carries on; the result is then false. A zero row makes the
// result false at once, with a left as it was and Sign = +1.
// Blocked so that nearly all the work is a matrix product; the operations
// on each element are those of the plain column-by-column method.
[[nodiscard]] bool LUDecompose(double* a, int n, std::ptrdiff_t lda, int* Pivot, int& Sign);

// Determinant through the LU decomposition of a copy, the diagonal product
// taken in extended precision; 0 for a singular matrix (zero row or pivot
// below 1e-100). Relative error about n times the rounding unit times the
// growth of the elimination, as for any LU-based determinant.
long double DeterminantOf(const double* a, int n, std::ptrdiff_t lda);

// Inverse of the square matrix a in place: LU decomposition of a copy, then
// forward substitution of the permuted unit vectors (skipping their leading
// zeros) and back substitution. False, with a left as it was, when the
// matrix is singular in the sense of LUDecompose, or when its factors are
// not finite (an infinity or NaN in it, or overflow). The residual |AX - I| is
// of the order of the condition number times the rounding unit.
[[nodiscard]] bool InvertInPlace(double* a, int n, std::ptrdiff_t lda);

// Solves A X = B for the square a (n x n, row stride lda; not changed) and
// the n x nrhs block b (row stride ldb), which receives X: the LU
// decomposition of a copy, the row exchanges, then forward and back
// substitution on whole rows of b, so each right-hand side costs n^2 and
// the factorisation is shared. Backward stable like Gaussian elimination
// with partial pivoting. False, with b as it was, for n < 1, nrhs < 0, a
// matrix singular in the sense of LUDecompose, or a solution that is not
// finite (overflow, an infinity or NaN in a or b).
[[nodiscard]] bool SolveInPlace(const double* a, int n, std::ptrdiff_t lda, double* b, int nrhs, std::ptrdiff_t ldb);

// Singular value decomposition A = U diag(w) V^T of a (m x n) by the
// Golub-Reinsch method: Householder bidiagonalisation, accumulation of the
// transformations, then implicitly shifted QR steps on the bidiagonal
// matrix. a is replaced by U (m x n, orthonormal columns), w (n values)
// receives the singular values (non-negative, in no particular order) and
// v (n x n, row stride ldv) the right singular vectors as its columns. With
// fewer rows than columns the matrix is completed by zero rows: at least
// n - m of the w are then zero up to rounding, and U is the first m rows of
// the square factor, so reconstruction, back-substitution and pseudo-inverse
// stay right.
// Negligibility is tested in extended precision against the largest
// bidiagonal row norm. Adds 1 to ProcStat per outer step of each of the four
// phases (4n in all). False when some singular value has not converged in
// 30 QR steps; a, w and v then hold the last iterates. False at once, with
// nothing changed, for a matrix holding an infinity or NaN, and false when
// a singular value lies beyond the largest double. Matrices of very large or
// very small elements are decomposed scaled by a power of two. Backward stable:
// U diag(w) V^T reproduces A to a small multiple of the rounding unit times
// its norm.
[[nodiscard]] bool SingularValueDecomposition(double* a, int m, int n, std::ptrdiff_t lda, double* w, double* v,
                                std::ptrdiff_t ldv);

// Solves A x = b in the least-squares sense from a decomposition above
// (u m x n, w n values, v n x n): x = V diag(1/w) U^T b, where exactly zero
// singular values contribute nothing, so zeroing the small ones first gives
// the minimum-norm solution in the remaining subspace. With stdErrs, also
// stdErrs[l] = sqrt(sum_k v[l][k]^2 / w[k]^2) over the non-zero w[k], the
// standard errors of the solution for unit-variance data.
void SVDBackSubstitution(const double* u, int m, int n, std::ptrdiff_t ldu, const double* w, const double* v,
                         std::ptrdiff_t ldv, const double* b, double* x, double* stdErrs);

// Singular values of any rows x columns matrix (a is not changed), sorted
// in descending order; min(rows, columns) of them. A matrix with fewer rows
// than columns has the singular values of its transpose. Empty when the
// decomposition fails (no convergence, an infinity or NaN) or either
// dimension is 0.
std::vector<double> SingularValuesOf(const double* a, int rows, int columns, std::ptrdiff_t stride);

}  // namespace QEL_matrix
