#include <qel/math/matrix/decomp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include <qel/base/qelbase/hooks.h>
#include <qel/math/matrix/decomp_kernels_internal.h>

namespace QEL_matrix {

namespace {

using detail::Kernels;

// Columns per panel of the blocked LU and rows per block of the triangular
// solves: wide enough that the matrix products dominate, narrow enough that
// a panel stays in the second-level cache.
constexpr int kBlock = 32;

// Pivots below this magnitude are replaced by it and mark the matrix singular.
constexpr double kTinyPivot = 1e-100;

// The progress count of the decomposition; it never calls the feedback hook.
inline void CountStep() {
  QEL_qelbase::ProcStat = static_cast<int32_t>(static_cast<uint32_t>(QEL_qelbase::ProcStat) + 1u);
}

// |x| when y >= 0, else -|x|.
inline double WithSignOf(double x, double y) { return y >= 0 ? std::fabs(x) : -std::fabs(x); }

// sqrt(a^2 + b^2); rescaled where the squares would overflow or lose digits
// to underflow.
inline double Pythag(double a, double b) {
  const double r = std::sqrt(a * a + b * b);
  if (r >= 1e-150 && r <= 1e150) return r;
  const double fa = std::fabs(a), fb = std::fabs(b);
  const double big = std::max(fa, fb);
  if (big == 0 || !std::isfinite(big)) return big;
  const double p = fa / big, q = fb / big;
  return big * std::sqrt(p * p + q * q);
}

// c := a/r and s := b/r for a rotation of radius r, through one reciprocal
// unless that would overflow (r below the normal range: a nearly zero
// singular value), where it divides instead.
inline void RotationOf(double a, double b, double r, double& c, double& s) {
  if (r >= 0x1p-1020) {
    const double inv = 1 / r;
    c = a * inv;
    s = b * inv;
  } else {
    c = a / r;
    s = b / r;
  }
}

// Whether x no longer changes anorm: the test of negligible bidiagonal
// elements, done in extended precision so that it only passes for values
// below anorm times 2^-64.
inline bool Negligible(double x, double anorm) {
  const long double an = anorm;
  return std::fabs(static_cast<long double>(x)) + an == an;
}

// dst (cols x rows, stride ldd) := transpose of src (rows x cols, stride lds).
void Transpose(const double* src, int rows, int cols, std::ptrdiff_t lds, double* dst, std::ptrdiff_t ldd) {
  constexpr int kTile = 16;
  for (int r0 = 0; r0 < rows; r0 += kTile)
    for (int c0 = 0; c0 < cols; c0 += kTile)
      for (int r = r0; r < std::min(rows, r0 + kTile); ++r)
        for (int c = c0; c < std::min(cols, c0 + kTile); ++c) dst[c * ldd + r] = src[r * lds + c];
}

}  // namespace

// --- LU decomposition -------------------------------------------------------

bool LUDecompose(double* a, int n, std::ptrdiff_t lda, int* Pivot, int& Sign) {
  Sign = 1;
  if (n <= 0) return true;
  std::vector<double> scale(n);
  for (int i = 0; i < n; ++i) {
    const double* row = a + i * lda;
    double big = 0;
    for (int j = 0; j < n; ++j)
      if (std::fabs(row[j]) > big) big = std::fabs(row[j]);
    if (big == 0) return false;
    scale[i] = 1 / big;
  }

  const auto& K = Kernels();
  bool regular = true;
  // Right-looking and blocked, yet every element sees the same operations
  // in the same order as in the column-by-column method: the updates of
  // earlier columns are subtracted one by one, in ascending column order.
  for (int j0 = 0; j0 < n; j0 += kBlock) {
    const int j1 = std::min(n, j0 + kBlock);
    for (int j = j0; j < j1; ++j) {
      double* rj = a + j * lda;
      int p = j;
      double big = 0;
      for (int i = j; i < n; ++i) {
        const double d = scale[i] * std::fabs(a[i * lda + j]);
        if (d >= big) {  // the last of equal candidates wins
          big = d;
          p = i;
        }
      }
      if (p != j) {
        std::swap_ranges(rj, rj + n, a + p * lda);
        Sign = -Sign;
        scale[p] = scale[j];
      }
      Pivot[j] = p;
      if (std::fabs(rj[j]) < kTinyPivot) {
        rj[j] = kTinyPivot;
        regular = false;
      }
      const double pivot = rj[j];
      for (int i = j + 1; i < n; ++i) {
        double* ri = a + i * lda;
        ri[j] /= pivot;
        if (j + 1 < j1) K.Axpy(-ri[j], rj + j + 1, ri + j + 1, j1 - j - 1);
      }
    }
    if (j1 < n) {
      // Rows of the panel right of it, then the trailing matrix.
      for (int i = j0 + 1; i < j1; ++i)
        for (int k = j0; k < i; ++k) K.Axpy(-a[i * lda + k], a + k * lda + j1, a + i * lda + j1, n - j1);
      K.GemmSub(n - j1, n - j1, j1 - j0, a + j1 * lda + j0, lda, a + j0 * lda + j1, lda, a + j1 * lda + j1, lda);
    }
  }
  return regular;
}

long double DeterminantOf(const double* a, int n, std::ptrdiff_t lda) {
  if (n <= 0) return 1;
  std::vector<double> lu(static_cast<size_t>(n) * n);
  for (int i = 0; i < n; ++i) std::copy(a + i * lda, a + i * lda + n, lu.begin() + static_cast<std::ptrdiff_t>(i) * n);
  std::vector<int> pivot(n);
  int sign;
  if (!LUDecompose(lu.data(), n, n, pivot.data(), sign)) return 0;
  long double det = sign;
  for (int i = 0; i < n; ++i) det *= lu[static_cast<size_t>(i) * n + i];
  return det;
}

// --- inverse -------------------------------------------------------------------

bool SolveInPlace(const double* a, int n, std::ptrdiff_t lda, double* b, int nrhs, std::ptrdiff_t ldb) {
  if (n < 1 || nrhs < 0) return false;
  const std::ptrdiff_t ld = n, w = nrhs;
  std::vector<double> lu(static_cast<size_t>(n) * n);
  for (int i = 0; i < n; ++i) std::copy(a + i * lda, a + i * lda + n, lu.begin() + i * ld);
  std::vector<int> pivot(n);
  int sign;
  if (!LUDecompose(lu.data(), n, ld, pivot.data(), sign)) return false;
  // Work on a copy so that a failure leaves b untouched.
  std::vector<double> x(static_cast<size_t>(n) * w);
  for (int i = 0; i < n; ++i) std::copy(b + i * ldb, b + i * ldb + w, x.begin() + i * w);
  auto row = [&](int r) { return x.data() + r * w; };
  for (int j = 0; j < n; ++j)
    if (pivot[j] != j) std::swap_ranges(row(j), row(j) + w, row(pivot[j]));
  for (int r = 1; r < n; ++r)  // L y = P b, unit diagonal
    for (int c = 0; c < r; ++c) {
      const double f = lu[r * ld + c];
      for (std::ptrdiff_t k = 0; k < w; ++k) row(r)[k] -= f * row(c)[k];
    }
  for (int r = n - 1; r >= 0; --r) {  // U x = y
    for (int c = r + 1; c < n; ++c) {
      const double f = lu[r * ld + c];
      for (std::ptrdiff_t k = 0; k < w; ++k) row(r)[k] -= f * row(c)[k];
    }
    const double d = lu[r * ld + r];
    for (std::ptrdiff_t k = 0; k < w; ++k) row(r)[k] /= d;
  }
  for (double v : x)
    if (!std::isfinite(v)) return false;
  for (int i = 0; i < n; ++i) std::copy(row(i), row(i) + w, b + i * ldb);
  return true;
}

bool InvertInPlace(double* a, int n, std::ptrdiff_t lda) {
  if (n <= 0) return false;
  const std::ptrdiff_t ld = n;
  std::vector<double> lu(static_cast<size_t>(n) * n);
  for (int i = 0; i < n; ++i) std::copy(a + i * lda, a + i * lda + n, lu.begin() + i * ld);
  std::vector<int> pivot(n);
  int sign;
  if (!LUDecompose(lu.data(), n, ld, pivot.data(), sign)) return false;
  // Factors that overflowed (or came from an infinity or NaN) give no inverse.
  for (double x : lu)
    if (!std::isfinite(x)) return false;
  const double* f = lu.data();
  const auto& K = Kernels();

  // A^-1 = U^-1 L^-1 P. Solving for the permuted unit vectors e_p(c) one
  // by one is the same, column for column, as solving for the plain unit
  // vectors and permuting the columns of the result at the end; the plain
  // ones make L^-1 lower triangular, so its zero upper part is skipped.
  for (int i = 0; i < n; ++i) {
    std::fill(a + i * lda, a + i * lda + n, 0.0);
    a[i * lda + i] = 1;
  }
  // Forward substitution: Y = L^-1, block row by block row.
  for (int i0 = 0; i0 < n; i0 += kBlock) {
    const int i1 = std::min(n, i0 + kBlock);
    for (int c0 = 0; c0 < i0; c0 += kBlock) {
      const int c1 = std::min(i0, c0 + kBlock);
      K.GemmSub(i1 - i0, c1 - c0, i0 - c0, f + i0 * ld + c0, ld, a + c0 * lda + c0, lda, a + i0 * lda + c0, lda);
    }
    for (int i = i0 + 1; i < i1; ++i)
      for (int k = i0; k < i; ++k) K.Axpy(-f[i * ld + k], a + k * lda, a + i * lda, k + 1);
  }
  // Back substitution: X = U^-1 Y, from the last block row up.
  for (int i1 = n; i1 > 0; i1 -= kBlock) {
    const int i0 = std::max(0, i1 - kBlock);
    if (i1 < n) K.GemmSub(i1 - i0, n, n - i1, f + i0 * ld + i1, ld, a + i1 * lda, lda, a + i0 * lda, lda);
    for (int i = i1 - 1; i >= i0; --i) {
      double* row = a + i * lda;
      for (int k = i + 1; k < i1; ++k) K.Axpy(-f[i * ld + k], a + k * lda, row, n);
      const double d = f[i * ld + i];
      for (int c = 0; c < n; ++c) row[c] /= d;
    }
  }
  // Undo the row exchanges of the decomposition on the columns.
  for (int r = 0; r < n; ++r) {
    double* row = a + r * lda;
    for (int j = n - 1; j >= 0; --j)
      if (pivot[j] != j) std::swap(row[j], row[pivot[j]]);
  }
  return true;
}

// --- singular value decomposition ----------------------------------------------

bool SingularValueDecomposition(double* a, int m, int n, std::ptrdiff_t lda, double* w, double* v,
                                std::ptrdiff_t ldv) {
  if (n <= 0) return true;
  // An infinity or NaN would pass every negligibility test against an
  // infinite norm (or none against a NaN): refuse it rather than report
  // garbage as converged.
  double amax = 0;
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) {
      const double x = std::fabs(a[i * lda + j]);
      if (!std::isfinite(x)) return false;
      amax = std::max(amax, x);
    }
  if (m < n) {
    // Zero rows added below make it square without changing w or V; the
    // first m rows of the square U then satisfy A = U diag(w) V^T, and U^T b
    // is the same for b extended by zeros, so back-substitution and
    // pseudo-inverse stay right.
    std::vector<double> square(static_cast<size_t>(n) * n, 0.0);
    for (int i = 0; i < m; ++i) std::copy(a + i * lda, a + i * lda + n, square.begin() + static_cast<std::ptrdiff_t>(i) * n);
    const bool converged = SingularValueDecomposition(square.data(), n, n, n, w, v, ldv);
    for (int i = 0; i < m; ++i) std::copy(square.begin() + static_cast<std::ptrdiff_t>(i) * n, square.begin() + static_cast<std::ptrdiff_t>(i + 1) * n, a + i * lda);
    return converged;
  }
  const auto& K = Kernels();
  auto A = [a, lda](int i, int j) -> double& { return a[i * lda + j]; };
  std::vector<double> rv1(n), fj(n);

  // Column sums and the products of the shift overflow for large elements
  // and underflow for small ones: outside 2^-256..2^256 the matrix is
  // decomposed scaled by a power of two and w scaled back at the end. The
  // scaling is exact and every step is homogeneous, so the results are
  // those of the unscaled matrix wherever that stays in range.
  int exponent = 0;
  if (amax > 0x1p256 || (amax > 0 && amax < 0x1p-256)) {
    std::frexp(amax, &exponent);
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < n; ++j) A(i, j) = std::ldexp(A(i, j), -exponent);
  }

  // 1. Householder reduction to bidiagonal form. The left transformations
  // need column sums; they are gathered row by row, which gives each sum
  // the same terms in the same order as a walk down the column.
  double g = 0, scale = 0, anorm = 0;
  for (int i = 0; i < n; ++i) {
    const int l = i + 1;
    rv1[i] = scale * g;
    g = scale = 0;
    double s = 0;
    if (i < m) {
      for (int k = i; k < m; ++k) scale += std::fabs(A(k, i));
      if (scale != 0) {
        for (int k = i; k < m; ++k) {
          A(k, i) /= scale;
          s += A(k, i) * A(k, i);
        }
        const double f = A(i, i);
        g = -WithSignOf(std::sqrt(s), f);
        const double h = f * g - s;
        A(i, i) = f - g;
        if (l < n) {
          double* fr = fj.data() + l;
          std::fill(fr, fr + (n - l), 0.0);
          for (int k = i; k < m; ++k) K.Axpy(A(k, i), &A(k, l), fr, n - l);
          for (int j = 0; j < n - l; ++j) fr[j] /= h;
          for (int k = i; k < m; ++k) K.Axpy(A(k, i), fr, &A(k, l), n - l);
        }
        for (int k = i; k < m; ++k) A(k, i) *= scale;
      }
    }
    w[i] = scale * g;
    g = s = scale = 0;
    if (i < m && i != n - 1) {
      double* ai = &A(i, 0);
      for (int k = l; k < n; ++k) scale += std::fabs(ai[k]);
      if (scale != 0) {
        for (int k = l; k < n; ++k) {
          ai[k] /= scale;
          s += ai[k] * ai[k];
        }
        const double f = ai[l];
        g = -WithSignOf(std::sqrt(s), f);
        const double h = f * g - s;
        ai[l] = f - g;
        for (int k = l; k < n; ++k) rv1[k] = ai[k] / h;
        for (int j = l; j < m; ++j) {
          double* aj = &A(j, 0);
          K.Axpy(K.Dot(aj + l, ai + l, n - l), rv1.data() + l, aj + l, n - l);
        }
        for (int k = l; k < n; ++k) ai[k] *= scale;
      }
    }
    anorm = std::max(anorm, std::fabs(w[i]) + std::fabs(rv1[i]));
    CountStep();
  }

  // The later phases work on columns of U and V; they are kept as the rows
  // of ut (n x m) and vt (n x n), so every rotation runs along memory.
  std::vector<double> vtStore(static_cast<size_t>(n) * n), utStore(static_cast<size_t>(n) * m);
  double* vt = vtStore.data();
  double* ut = utStore.data();
  auto VT = [vt, n](int i, int j) -> double& { return vt[static_cast<std::ptrdiff_t>(i) * n + j]; };

  // 2. Accumulation of the right-hand transformations.
  int l = n;
  for (int i = n - 1; i >= 0; --i) {
    if (i < n - 1) {
      const double* ai = &A(i, 0);
      if (g != 0) {
        for (int j = l; j < n; ++j) VT(i, j) = (ai[j] / ai[l]) / g;  // two divisions avoid underflow
        for (int j = l; j < n; ++j) K.Axpy(K.Dot(ai + l, &VT(j, l), n - l), &VT(i, l), &VT(j, l), n - l);
      }
      for (int j = l; j < n; ++j) VT(i, j) = VT(j, i) = 0;
    }
    VT(i, i) = 1;
    g = rv1[i];
    l = i;
    CountStep();
  }

  // 3. Accumulation of the left-hand transformations.
  Transpose(a, m, n, lda, ut, m);
  auto UT = [ut, m](int i, int j) -> double& { return ut[static_cast<std::ptrdiff_t>(i) * m + j]; };
  for (int i = std::min(m, n) - 1; i >= 0; --i) {
    l = i + 1;
    g = w[i];
    for (int j = l; j < n; ++j) UT(j, i) = 0;
    if (g != 0) {
      g = 1 / g;
      for (int j = l; j < n; ++j) {
        const double f = (K.Dot(&UT(i, l), &UT(j, l), m - l) / UT(i, i)) * g;
        K.Axpy(f, &UT(i, i), &UT(j, i), m - i);
      }
      for (int j = i; j < m; ++j) UT(i, j) *= g;
    } else {
      for (int j = i; j < m; ++j) UT(i, j) = 0;
    }
    UT(i, i) += 1;
    CountStep();
  }

  // 4. Diagonalisation of the bidiagonal form by implicitly shifted QR.
  bool converged = true;
  for (int k = n - 1; k >= 0; --k) {
    for (int its = 1; its <= 30; ++its) {
      bool cancel = true;
      int nm = 0;
      for (l = k; l >= 0; --l) {  // rv1[0] is 0: the search ends at l = 0
        nm = l - 1;
        if (Negligible(rv1[l], anorm)) {
          cancel = false;
          break;
        }
        if (Negligible(w[nm], anorm)) break;
      }
      if (cancel) {
        // w[nm] is negligible: chase rv1[l] out with rotations from the left.
        double c = 0, s = 1;
        for (int i = l; i <= k; ++i) {
          const double f = s * rv1[i];
          rv1[i] = c * rv1[i];
          if (Negligible(f, anorm)) break;
          g = w[i];
          const double h = Pythag(f, g);
          w[i] = h;
          RotationOf(g, -f, h, c, s);
          K.Rotate(&UT(nm, 0), &UT(i, 0), c, s, m);
        }
      }
      double z = w[k];
      if (l == k) {  // converged: make the singular value non-negative
        if (z < 0) {
          w[k] = -z;
          for (int j = 0; j < n; ++j) VT(k, j) = -VT(k, j);
        }
        break;
      }
      if (its == 30) converged = false;
      // Shift from the bottom 2 x 2 minor.
      double x = w[l];
      nm = k - 1;
      double y = w[nm];
      g = rv1[nm];
      double h = rv1[k];
      double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2 * h * y);
      g = Pythag(f, 1);
      f = ((x - z) * (x + z) + h * ((y / (f + WithSignOf(g, f))) - h)) / x;
      // QR sweep.
      double c = 1, s = 1;
      for (int j = l; j <= nm; ++j) {
        const int i = j + 1;
        g = rv1[i];
        y = w[i];
        h = s * g;
        g = c * g;
        z = Pythag(f, h);
        rv1[j] = z;
        if (z != 0) {
          c = f / z;
          s = h / z;
        } else {
          c = 1;
          s = 0;
        }
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y *= c;
        K.Rotate(&VT(j, 0), &VT(i, 0), c, s, n);
        z = Pythag(f, h);
        w[j] = z;
        if (z != 0) RotationOf(f, h, z, c, s);
        f = c * g + s * y;
        x = c * y - s * g;
        K.Rotate(&UT(j, 0), &UT(i, 0), c, s, m);
      }
      rv1[l] = 0;
      rv1[k] = f;
      w[k] = x;
      if (its == 30) break;
    }
    CountStep();
  }

  Transpose(ut, n, m, m, a, lda);
  Transpose(vt, n, n, n, v, ldv);
  if (exponent != 0) {
    for (int i = 0; i < n; ++i) {
      w[i] = std::ldexp(w[i], exponent);
      if (!std::isfinite(w[i])) converged = false;  // beyond the largest double
    }
  }
  return converged;
}

void SVDBackSubstitution(const double* u, int m, int n, std::ptrdiff_t ldu, const double* w, const double* v,
                         std::ptrdiff_t ldv, const double* b, double* x, double* stdErrs) {
  if (n <= 0) return;
  const auto& K = Kernels();
  // t = U^T b, gathered row by row of U, then divided by w.
  std::vector<double> t(n, 0.0);
  for (int j = 0; j < m; ++j) K.Axpy(b[j], u + j * ldu, t.data(), n);
  for (int i = 0; i < n; ++i) t[i] = w[i] != 0 ? t[i] / w[i] : 0;
  for (int j = 0; j < n; ++j) x[j] = K.Dot(v + j * ldv, t.data(), n);
  if (stdErrs != nullptr) {
    for (int k = 0; k < n; ++k) t[k] = w[k] != 0 ? 1 / (w[k] * w[k]) : 0;
    for (int l = 0; l < n; ++l) {
      const double* vl = v + l * ldv;
      double s = 0;
      for (int k = 0; k < n; ++k) s += vl[k] * vl[k] * t[k];
      stdErrs[l] = std::sqrt(s);
    }
  }
}

std::vector<double> SingularValuesOf(const double* a, int rows, int columns, std::ptrdiff_t stride) {
  if (rows <= 0 || columns <= 0) return {};
  // A wide matrix has the singular values of its transpose.
  const int m = std::max(rows, columns), n = std::min(rows, columns);
  std::vector<double> work(static_cast<size_t>(m) * n);
  if (rows >= columns) {
    for (int i = 0; i < rows; ++i) std::copy(a + i * stride, a + i * stride + columns, work.begin() + i * n);
  } else {
    Transpose(a, rows, columns, stride, work.data(), n);
  }
  std::vector<double> w(n), v(static_cast<size_t>(n) * n);
  if (!SingularValueDecomposition(work.data(), m, n, n, w.data(), v.data(), n)) return {};
  std::sort(w.begin(), w.end(), [](double x, double y) { return x > y; });
  return w;
}

}  // namespace QEL_matrix
