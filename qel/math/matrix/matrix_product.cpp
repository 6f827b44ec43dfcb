// TMatrix: the matrix products.
//
// C = op(A) B by a cache-blocked kernel: B is packed in panels of KC rows by
// NC columns (kept in L2/L3), A in blocks of MC rows by KC columns (kept in
// L2), both reordered so that the innermost kernel reads them sequentially
// and computes an MR x NR tile of C in registers. Processors with AVX2 and
// FMA run a vectorised tile kernel (chosen once at run time); others run a
// plain one. The summation order depends only on the sizes, so results are
// reproducible for a given processor path; the two paths may differ in the
// last bits because FMA rounds once per multiply-add.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QEL_MATRIX_X86 1
#endif

#include <qel/math/matrix/matrix.h>
#include <qel/math/matrix/matrix_kernels_internal.h>
#include <qel/math/vector/vector.h>

namespace QEL_matrix {

namespace {

constexpr int kMR = 6;     // tile rows
constexpr int kNR = 8;     // tile columns: two vectors of four doubles
constexpr int kKC = 256;   // depth of a packed block
constexpr int kMC = 96;    // rows of a packed A block (a multiple of kMR)
constexpr int kNC = 2048;  // columns of a packed B panel (a multiple of kNR)

// A read-only matrix view: element (i, j) (0-based row, column) at
// p[i * rs + j * cs]; a transposed operand just swaps the strides.
struct TView {
  const double* p;
  std::ptrdiff_t rs, cs;
  double operator()(std::ptrdiff_t i, std::ptrdiff_t j) const { return p[i * rs + j * cs]; }
};

// A block rows i0.., depth p0..: tiles of kMR rows, each stored depth by
// depth (kMR values per depth step), short tiles padded with zeros.
void PackA(const TView& a, int i0, int mc, int p0, int kc, double* out) {
  for (int ir = 0; ir < mc; ir += kMR) {
    const int mr = std::min(kMR, mc - ir);
    for (int p = 0; p < kc; ++p) {
      for (int i = 0; i < mr; ++i) *out++ = a(i0 + ir + i, p0 + p);
      for (int i = mr; i < kMR; ++i) *out++ = 0;
    }
  }
}

// B block depth p0.., columns j0..: panels of kNR columns, each stored
// depth by depth, short panels padded with zeros.
void PackB(const TView& b, int p0, int kc, int j0, int nc, double* out) {
  for (int jr = 0; jr < nc; jr += kNR) {
    const int nr = std::min(kNR, nc - jr);
    for (int p = 0; p < kc; ++p) {
      for (int j = 0; j < nr; ++j) *out++ = b(p0 + p, j0 + jr + j);
      for (int j = nr; j < kNR; ++j) *out++ = 0;
    }
  }
}

// Adds (or, for the first depth block, stores) a full kMR x kNR tile held
// row by row in t into C, keeping only its mr x nr corner.
void StoreTile(const double* t, double* c, std::ptrdiff_t ldc, int mr, int nr, bool first) {
  for (int i = 0; i < mr; ++i)
    for (int j = 0; j < nr; ++j) c[i * ldc + j] = first ? t[i * kNR + j] : c[i * ldc + j] + t[i * kNR + j];
}

void TilePlain(int kc, const double* a, const double* b, double* c, std::ptrdiff_t ldc, int mr, int nr, bool first) {
  double t[kMR * kNR] = {};
  for (int p = 0; p < kc; ++p, a += kMR, b += kNR)
    for (int i = 0; i < kMR; ++i) {
      const double ai = a[i];
      for (int j = 0; j < kNR; ++j) t[i * kNR + j] += ai * b[j];
    }
  StoreTile(t, c, ldc, mr, nr, first);
}

#ifdef QEL_MATRIX_X86
__attribute__((target("avx2,fma"))) void TileAvx2(int kc, const double* a, const double* b, double* c,
                                                  std::ptrdiff_t ldc, int mr, int nr, bool first) {
  __m256d c00 = _mm256_setzero_pd(), c01 = _mm256_setzero_pd();
  __m256d c10 = _mm256_setzero_pd(), c11 = _mm256_setzero_pd();
  __m256d c20 = _mm256_setzero_pd(), c21 = _mm256_setzero_pd();
  __m256d c30 = _mm256_setzero_pd(), c31 = _mm256_setzero_pd();
  __m256d c40 = _mm256_setzero_pd(), c41 = _mm256_setzero_pd();
  __m256d c50 = _mm256_setzero_pd(), c51 = _mm256_setzero_pd();
  for (int p = 0; p < kc; ++p, a += kMR, b += kNR) {
    const __m256d b0 = _mm256_loadu_pd(b), b1 = _mm256_loadu_pd(b + 4);
    __m256d ai = _mm256_broadcast_sd(a + 0);
    c00 = _mm256_fmadd_pd(ai, b0, c00);
    c01 = _mm256_fmadd_pd(ai, b1, c01);
    ai = _mm256_broadcast_sd(a + 1);
    c10 = _mm256_fmadd_pd(ai, b0, c10);
    c11 = _mm256_fmadd_pd(ai, b1, c11);
    ai = _mm256_broadcast_sd(a + 2);
    c20 = _mm256_fmadd_pd(ai, b0, c20);
    c21 = _mm256_fmadd_pd(ai, b1, c21);
    ai = _mm256_broadcast_sd(a + 3);
    c30 = _mm256_fmadd_pd(ai, b0, c30);
    c31 = _mm256_fmadd_pd(ai, b1, c31);
    ai = _mm256_broadcast_sd(a + 4);
    c40 = _mm256_fmadd_pd(ai, b0, c40);
    c41 = _mm256_fmadd_pd(ai, b1, c41);
    ai = _mm256_broadcast_sd(a + 5);
    c50 = _mm256_fmadd_pd(ai, b0, c50);
    c51 = _mm256_fmadd_pd(ai, b1, c51);
  }
  const __m256d acc[kMR][2] = {{c00, c01}, {c10, c11}, {c20, c21}, {c30, c31}, {c40, c41}, {c50, c51}};
  if (mr == kMR && nr == kNR) {
    for (int i = 0; i < kMR; ++i) {
      double* row = c + i * ldc;
      if (first) {
        _mm256_storeu_pd(row, acc[i][0]);
        _mm256_storeu_pd(row + 4, acc[i][1]);
      } else {
        _mm256_storeu_pd(row, _mm256_add_pd(_mm256_loadu_pd(row), acc[i][0]));
        _mm256_storeu_pd(row + 4, _mm256_add_pd(_mm256_loadu_pd(row + 4), acc[i][1]));
      }
    }
    return;
  }
  double t[kMR * kNR];
  for (int i = 0; i < kMR; ++i) {
    _mm256_storeu_pd(t + i * kNR, acc[i][0]);
    _mm256_storeu_pd(t + i * kNR + 4, acc[i][1]);
  }
  StoreTile(t, c, ldc, mr, nr, first);
}
#endif

using TTile = void (*)(int, const double*, const double*, double*, std::ptrdiff_t, int, int, bool);

bool HasAvx2() {
#ifdef QEL_MATRIX_X86
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return has;
#else
  return false;
#endif
}

TTile TileOf(detail::TGemmPath Path) {
#ifdef QEL_MATRIX_X86
  if (Path == detail::TGemmPath::Avx2 || (Path == detail::TGemmPath::Best && HasAvx2())) return TileAvx2;
#endif
  (void)Path;
  return TilePlain;
}

}  // namespace

bool detail::GemmPathAvailable(TGemmPath Path) { return Path != TGemmPath::Avx2 || HasAvx2(); }

void detail::Gemm(TGemmPath Path, int m, int n, int k, const double* a_data, std::ptrdiff_t rsa, std::ptrdiff_t csa,
                  const double* b_data, std::ptrdiff_t ldb, double* c, std::ptrdiff_t ldc) {
  const TView a{a_data, rsa, csa}, b{b_data, ldb, 1};
  if (m <= 0 || n <= 0) return;
  if (k <= 0) {
    for (int i = 0; i < m; ++i) std::fill_n(c + i * ldc, n, 0.0);
    return;
  }
  const TTile tile = TileOf(Path);
  const int nc_max = std::min(kNC, (n + kNR - 1) / kNR * kNR);
  const int mc_max = std::min(kMC, (m + kMR - 1) / kMR * kMR);
  const int kc_max = std::min(kKC, k);
  std::vector<double> bp(static_cast<size_t>(kc_max) * nc_max), ap(static_cast<size_t>(mc_max) * kc_max);
  for (int jc = 0; jc < n; jc += kNC) {
    const int nc = std::min(kNC, n - jc);
    for (int pc = 0; pc < k; pc += kKC) {
      const int kc = std::min(kKC, k - pc);
      PackB(b, pc, kc, jc, nc, bp.data());
      for (int ic = 0; ic < m; ic += kMC) {
        const int mc = std::min(kMC, m - ic);
        PackA(a, ic, mc, pc, kc, ap.data());
        for (int jr = 0; jr < nc; jr += kNR)
          for (int ir = 0; ir < mc; ir += kMR)
            tile(kc, ap.data() + static_cast<size_t>(ir) * kc, bp.data() + static_cast<size_t>(jr) * kc,
                 c + (ic + ir) * ldc + jc + jr, ldc, std::min(kMR, mc - ir), std::min(kNR, nc - jr), pc == 0);
      }
    }
  }
}

namespace {

// P := A B, A being m x Inner; P takes the size m x B.NrOfColumns. Self is
// the matrix A is read from: when P is an operand the product is formed
// aside first.
bool ProductInto(const TMatrix* Self, const TView& A, int32_t m, int32_t Inner, const TMatrix* B, TMatrix* P) {
  const int32_t n = B->NrOfColumns();
  const bool aliased = P == Self || P == B;
  if (m > 0 && n > 0 && !aliased && !P->OnChange) {
    if (P->NrOfColumns() != n || P->NrOfRows() != m) P->Resize(n, m);
    detail::Gemm(detail::TGemmPath::Best, m, n, Inner, A.p, A.rs, A.cs, B->Data(), B->Stride(), P->Data(),
                 P->Stride());
    return true;
  }
  std::vector<double> c(static_cast<size_t>(m) * static_cast<size_t>(n));
  if (m > 0 && n > 0)
    detail::Gemm(detail::TGemmPath::Best, m, n, Inner, A.p, A.rs, A.cs, B->Data(), B->Stride(), c.data(), n);
  if (P->NrOfColumns() != n || P->NrOfRows() != m) P->Resize(n, m);
  if (!P->OnChange) {
    std::copy(c.begin(), c.end(), P->Data());
  } else {
    for (int32_t r = 1; r <= m; ++r)
      for (int32_t col = 1; col <= n; ++col) P->SetVal(col, r, c[static_cast<size_t>(r - 1) * n + (col - 1)]);
  }
  return true;
}

// Stores a computed vector in W, sized to Values, per element when W
// reports each.
bool StoreVector(const std::vector<double>& Values, QEL_vector::TVector* W) {
  if (Values.empty() || !W->Resize(static_cast<int32_t>(Values.size()))) return false;
  if (W->OnChange) {
    for (size_t i = 0; i < Values.size(); ++i) W->SetVal(static_cast<int32_t>(i + 1), Values[i]);
  } else {
    std::copy(Values.begin(), Values.end(), W->Data());
  }
  return true;
}

}  // namespace

bool TMatrix::Multiply(const TMatrix* B, TMatrix* Product) const {
  if (B == nullptr || Product == nullptr || ncols_ != B->nrows_) return false;
  return ProductInto(this, TView{data_.data(), scols_, 1}, nrows_, ncols_, B, Product);
}

bool TMatrix::TransposeAndMultiply(const TMatrix* B, TMatrix* Product) const {
  if (B == nullptr || Product == nullptr || nrows_ != B->nrows_) return false;
  return ProductInto(this, TView{data_.data(), 1, scols_}, ncols_, nrows_, B, Product);
}

bool TMatrix::Multiply(const QEL_vector::TVector* V, QEL_vector::TVector* W) const {
  if (V == nullptr || W == nullptr || V->NrOfElem() != ncols_ || nrows_ < 1) return false;
  std::vector<double> w(static_cast<size_t>(nrows_), 0.0);
  for (int32_t r = 0; r < nrows_ && ncols_ > 0; ++r) {
    const double* row = data_.data() + static_cast<size_t>(r) * scols_;
    const double* v = V->Data();
    double sum = 0;
    for (int32_t c = 0; c < ncols_; ++c) sum += row[c] * v[c];
    w[r] = sum;
  }
  return StoreVector(w, W);
}

bool TMatrix::TransposeAndMultiply(const QEL_vector::TVector* V, QEL_vector::TVector* W) const {
  if (V == nullptr || W == nullptr || V->NrOfElem() != nrows_ || ncols_ < 1) return false;
  // Row by row, so the matrix is read in storage order.
  std::vector<double> w(static_cast<size_t>(ncols_), 0.0);
  for (int32_t r = 1; r <= nrows_ && Addressable(); ++r) {
    const double v = V->Data()[r - 1];
    const double* row = data_.data() + static_cast<size_t>(r - 1) * scols_;
    for (int32_t c = 0; c < ncols_; ++c) w[c] += v * row[c];
  }
  return StoreVector(w, W);
}

}  // namespace QEL_matrix
