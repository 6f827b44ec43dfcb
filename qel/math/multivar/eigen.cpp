// Cyclic Jacobi eigenvalue method with module-wide results.
#include <qel/math/multivar/eigen.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <qel/base/qelbase/hooks.h>
#include <qel/math/isa/kernel_choice_internal.h>

// The vector types only pass between static functions of this file, so the
// note that their calling convention differs between instruction sets
// concerns no interface.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace QEL_math2 {

namespace {

// The results of the last computation.
struct TEigenResults {
  int32_t n = 0;
  std::vector<double> values;   // n
  std::vector<double> vectors;  // n x n, component i of vector k at (i - 1) n + k - 1
};
TEigenResults& Results() {
  static TEigenResults results;
  return results;
}

constexpr int32_t kMaxSize = 10000;
constexpr int kMaxPasses = 99;

// Working storage aligned to cache lines, zeroed.
struct TFree {
  void operator()(double* p) const { std::free(p); }
};
using TBuffer = std::unique_ptr<double[], TFree>;
TBuffer ZeroedBuffer(size_t Count) {
  const size_t bytes = (Count * sizeof(double) + 63) / 64 * 64;
  void* p = std::aligned_alloc(64, std::max<size_t>(bytes, 64));
  if (p == nullptr) throw std::bad_alloc();
  std::memset(p, 0, std::max<size_t>(bytes, 64));
  return TBuffer(static_cast<double*>(p));
}

// The vector kernels of the sweeps, compiled once per instruction set; the
// widest one the processor runs is chosen when the library loads.
// RotateRows: x' = x - s (y + x tau), y' = y + s (x - y tau) over n elements
// of two rows; every variant performs the same operations lane by lane
// (products and sums stay separate), so every processor gives the same
// bits. CopyColumns: a(r, q) = a(q, r) for rows r in [r0, r1) and columns q
// in [q0, q1) of the row-major matrix a (rows ld apart; the two ranges
// disjoint).
// ApplyRotations: RotateRows of the listed rows of the n x n matrix vt in
// effect one by one in their order, but a strip of columns at a time (a
// strip stays in cache through the whole list) and four pivot rows at a
// time, held in registers while every other row is loaded once for them.
struct TRotation {
  int32_t p, q;
  double s, tau;
};
struct TJacobiKernels {
  void (*RotateRows)(double* __restrict x, double* __restrict y, int32_t n, double s, double tau);
  void (*CopyColumns)(double* a, size_t ld, int32_t r0, int32_t r1, int32_t q0, int32_t q1);
  void (*ApplyRotations)(double* vt, int32_t n, size_t ld, const TRotation* Rotations, size_t Count);
};

namespace sse2 {
#define QEL_VW 2
#define QEL_STRIP 4
#include <qel/math/multivar/eigen_kernels.inc>
#undef QEL_VW
#undef QEL_STRIP

void CopyColumns(double* a, size_t ld, int32_t r0, int32_t r1, int32_t q0, int32_t q1) {
  for (int32_t r = r0; r < r1; ++r) {
    double* row = a + r * ld;
    for (int32_t q = q0; q < q1; ++q) row[q] = a[q * ld + r];
  }
}
}  // namespace sse2

// The wider variants rely on GCC's target pragmas; other compilers keep to
// the portable one, which gives the same results.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QEL_WIDE_KERNELS 1
#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {
#define QEL_VW 4
#define QEL_STRIP 2
#include <qel/math/multivar/eigen_kernels.inc>
#undef QEL_VW
#undef QEL_STRIP
}  // namespace avx2
#pragma GCC pop_options
#pragma GCC push_options
#pragma GCC target("avx512f")
namespace avx512 {
#define QEL_VW 8
#define QEL_STRIP 4
#include <qel/math/multivar/eigen_kernels.inc>
#undef QEL_VW
#undef QEL_STRIP

// Transposes the 8 x 8 block whose rows are in[0..7]: three rounds of
// pairwise interleaving, 1, 2 and 4 elements wide.
inline __attribute__((always_inline)) void Transpose8(const vn (&in)[8], vn (&out)[8]) {
  vn t[8], u[8];
#pragma GCC unroll 8
  for (int i = 0; i < 8; i += 2) {
    t[i] = __builtin_shufflevector(in[i], in[i + 1], 0, 8, 2, 10, 4, 12, 6, 14);
    t[i + 1] = __builtin_shufflevector(in[i], in[i + 1], 1, 9, 3, 11, 5, 13, 7, 15);
  }
#pragma GCC unroll 8
  for (int i = 0; i < 8; i += 4)
#pragma GCC unroll 8
    for (int j = 0; j < 2; ++j) {
      u[i + j] = __builtin_shufflevector(t[i + j], t[i + j + 2], 0, 1, 8, 9, 4, 5, 12, 13);
      u[i + j + 2] = __builtin_shufflevector(t[i + j], t[i + j + 2], 2, 3, 10, 11, 6, 7, 14, 15);
    }
#pragma GCC unroll 8
  for (int j = 0; j < 4; ++j) {
    out[j] = __builtin_shufflevector(u[j], u[j + 4], 0, 1, 2, 3, 8, 9, 10, 11);
    out[j + 4] = __builtin_shufflevector(u[j], u[j + 4], 4, 5, 6, 7, 12, 13, 14, 15);
  }
}

void CopyColumns(double* a, size_t ld, int32_t r0, int32_t r1, int32_t q0, int32_t q1) {
  int32_t r = r0;
  for (; r + 8 <= r1; r += 8) {
    int32_t q = q0;
    for (; q + 8 <= q1; q += 8) {
      vn in[8], out[8];
#pragma GCC unroll 8
      for (int i = 0; i < 8; ++i) std::memcpy(&in[i], a + (q + i) * ld + r, sizeof(vn));
      Transpose8(in, out);
#pragma GCC unroll 8
      for (int i = 0; i < 8; ++i) std::memcpy(a + (r + i) * ld + q, &out[i], sizeof(vn));
    }
    if (q < q1) sse2::CopyColumns(a, ld, r, r + 8, q, q1);
  }
  if (r < r1) sse2::CopyColumns(a, ld, r, r1, q0, q1);
}
}  // namespace avx512
#pragma GCC pop_options
#endif

const QEL_matrix::detail::TNamedKernels<TJacobiKernels> kAllKernels[] = {
#ifdef QEL_WIDE_KERNELS
    {"avx512", {avx512::RotateRowsOut, avx512::CopyColumns, avx512::ApplyRotations}, QEL_matrix::detail::CpuHasAvx512},
    {"avx2", {avx2::RotateRowsOut, sse2::CopyColumns, avx2::ApplyRotations}, QEL_matrix::detail::CpuHasAvx2},
#endif
    {"sse2", {sse2::RotateRowsOut, sse2::CopyColumns, sse2::ApplyRotations}, QEL_matrix::detail::CpuAlways},
};
QEL_matrix::detail::TKernelChoice kernelChoice(kAllKernels);

// Within a sweep, the rotations (p, q) of one pivot row p change rows p and
// q and, by symmetry, columns p and q. Rows below p are not read again
// until the sweep ends, so only the rows above p keep their copies of the
// changed columns; a sweep ends by mirroring the lower triangle, which is
// then complete, onto the upper one. The rotations of a row p are applied
// in panels of kPanel consecutive q: inside a panel only the panel's own
// rows get their column q written at once (no other row is read before the
// panel ends); every other row receives the panel's columns afterwards as
// one contiguous run of kPanel values instead of kPanel scattered elements.
constexpr int32_t kPanel = 16;

// One rotation of the pair (p, q) on the symmetric matrix a (row-major,
// n x n), listed for the eigenvectors (ApplyToVectors). Rows p and q are
// rotated in one contiguous pass; column q follows by symmetry in
// the rows [r0, r1) of the current panel (WritePanelColumns does the rest).
// Column p is brought up to date once after all pairs (p, q) of a sweep
// (SyncColumn): until then only rows p and q > p are read, and the only
// element of column p they hold, (q, p), is overwritten by the rotation. The
// diagonal is not kept in a (d holds it), so the two diagonal elements
// touched by the row pass are put back unchanged.
void Rotate(const TJacobiKernels& k, double* a, std::vector<TRotation>& rotations, int32_t n, size_t ld, int32_t p,
            int32_t q, double s, double tau, int32_t r0, int32_t r1) {
  double* rp = a + p * ld;
  double* rq = a + q * ld;
  const double app = rp[p], aqq = rq[q];
  k.RotateRows(rp, rq, n, s, tau);
  rp[p] = app;
  rq[q] = aqq;
  rp[q] = rq[p] = 0.0;
  for (int32_t r = r0; r < r1; ++r) a[r * ld + q] = rq[r];
  rotations.push_back({p, q, s, tau});
}

// Columns [q0, q1) of the rows above p outside the panel, copied from the
// panel's rows.
void WritePanelColumns(const TJacobiKernels& k, double* a, int32_t n, size_t ld, int32_t p, int32_t q0, int32_t q1) {
  k.CopyColumns(a, ld, p + 1, q0, q0, q1);
  k.CopyColumns(a, ld, q1, n, q0, q1);
}

// Column p of the rows above p from row p.
void SyncColumn(double* a, int32_t n, size_t ld, int32_t p) {
  const double* rp = a + p * ld;
  for (int32_t r = p + 1; r < n; ++r) a[r * ld + p] = rp[r];
}

// The upper triangle from the lower one, a panel of columns at a time.
void MirrorLowerTriangle(const TJacobiKernels& k, double* a, int32_t n, size_t ld) {
  for (int32_t q0 = 0; q0 < n; q0 += kPanel) {
    const int32_t q1 = std::min(q0 + kPanel, n);
    k.CopyColumns(a, ld, 0, q0, q0, q1);
    for (int32_t q = q0 + 1; q < q1; ++q)
      for (int32_t r = q0; r < q; ++r) a[r * ld + q] = a[q * ld + r];
  }
}

// The rotations of a sweep applied to the transposed eigenvectors vt (row
// k = eigenvector k) in their order, a strip of columns at a time (whole
// rows would stream from memory once per rotation and crowd the matrix out
// of the cache while it is being rotated). Every element sees the same
// operations in the same order as with whole rows.
void ApplyToVectors(const TJacobiKernels& k, std::vector<TRotation>& rotations, double* vt, int32_t n, size_t ld) {
  k.ApplyRotations(vt, n, ld, rotations.data(), rotations.size());
  rotations.clear();
}

double OffDiagonalSum(const double* a, int32_t n, size_t ld) {
  double sm = 0;
  for (int32_t p = 0; p < n - 1; ++p) {
    const double* row = a + p * ld;
    for (int32_t q = p + 1; q < n; ++q) sm += std::fabs(row[q]);
  }
  return sm;
}

// What to do with the element a(p, q) of a sweep: nothing, set it to 0
// (from the fifth sweep on, when it no longer changes either diagonal
// value), or rotate it away.
struct TStep {
  enum { kSkip, kZero, kRotate } kind;
  double s, tau, h;
};

TStep Decide(double apq, double dp, double dq, int pass, double thresh) {
  const double g = 200.0 * std::fabs(apq);
  if (pass > 4 && std::fabs(dp) + g == std::fabs(dp) && std::fabs(dq) + g == std::fabs(dq))
    return {TStep::kZero, 0, 0, 0};
  if (!(std::fabs(apq) > thresh)) return {TStep::kSkip, 0, 0, 0};
  const double h = dq - dp;
  double t;
  if (std::fabs(h) + g == std::fabs(h)) {
    t = apq / h;
  } else {
    const double theta = 0.5 * h / apq;
    t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
    if (theta < 0.0) t = -t;
  }
  const double c = 1.0 / std::sqrt(1 + t * t);
  const double s = t * c;
  return {TStep::kRotate, s, s / (1.0 + c), t * apq};
}

// The Jacobi iteration proper. False when aborted, when the matrix holds a
// value that is not finite, or without convergence.
//
// The step for (p, q + 1) is decided before the rotation of (p, q) runs:
// it only needs a(p, q + 1) after that rotation, computed ahead with the
// rotation's own arithmetic, so the divisions and roots of the next angle
// overlap the row passes instead of waiting for them.
bool Jacobi(double* A, double* vt, std::vector<double>& d, int32_t n, size_t ld) {
  std::vector<double> b(d), z(n, 0.0);
  const TJacobiKernels& kernels = kernelChoice.Kernels();
  std::vector<TRotation> rotations;
  rotations.reserve(static_cast<size_t>(n) * (n - 1) / 2);
  for (int pass = 1; pass <= kMaxPasses; ++pass) {
    QEL_qelbase::ReportProgress();
    if (QEL_qelbase::AbortMathProc) return false;
    const double sm = OffDiagonalSum(A, n, ld);
    if (sm == 0.0) return true;
    if (!std::isfinite(sm)) return false;  // NaN or overflow would never converge
    const double thresh = pass < 4 ? 0.2 * sm / (static_cast<double>(n) * n) : 0.0;
    for (int32_t p = 0; p < n - 1; ++p) {
      double* rp = A + p * ld;
      TStep next = Decide(rp[p + 1], d[p], d[p + 1], pass, thresh);
      for (int32_t q0 = p + 1; q0 < n; q0 += kPanel) {
        const int32_t q1 = std::min(q0 + kPanel, n);
        bool rotated = false;
        for (int32_t q = q0; q < q1; ++q) {
          QEL_qelbase::ReportProgress();
          if (QEL_qelbase::AbortMathProc) {
            // Leave the rotated matrix whole.
            if (rotated) WritePanelColumns(kernels, A, n, ld, p, q0, q);
            SyncColumn(A, n, ld, p);
            MirrorLowerTriangle(kernels, A, n, ld);
            ApplyToVectors(kernels, rotations, vt, n, ld);
            return false;
          }
          const TStep step = next;
          if (step.kind == TStep::kZero) {
            rp[q] = 0.0;
            A[q * ld + p] = 0.0;
          } else if (step.kind == TStep::kRotate) {
            z[p] -= step.h;
            z[q] += step.h;
            d[p] -= step.h;
            d[q] += step.h;
          }
          if (q + 1 < n) {
            double ahead = rp[q + 1];
            if (step.kind == TStep::kRotate)
              ahead = ahead - step.s * (A[q * ld + q + 1] + ahead * step.tau);
            next = Decide(ahead, d[p], d[q + 1], pass, thresh);
          }
          if (step.kind == TStep::kRotate) {
            Rotate(kernels, A, rotations, n, ld, p, q, step.s, step.tau, q0, q1);
            rotated = true;
          }
        }
        if (rotated) WritePanelColumns(kernels, A, n, ld, p, q0, q1);
      }
      SyncColumn(A, n, ld, p);
    }
    MirrorLowerTriangle(kernels, A, n, ld);
    ApplyToVectors(kernels, rotations, vt, n, ld);
    for (int32_t k = 0; k < n; ++k) {
      b[k] += z[k];
      d[k] = b[k];
      z[k] = 0.0;
    }
  }
  return false;
}

}  // namespace

bool CalcEigVec(QEL_matrix::TMatrix& Mat) {
  const int32_t n = Mat.NrOfColumns();
  if (n != Mat.NrOfRows() || n > kMaxSize) return false;
  QEL_qelbase::AbortMathProc = false;
  // Rows padded to whole cache lines, so that the vectors of every row
  // start on a line.
  const size_t ld = (static_cast<size_t>(n) + 7) / 8 * 8;
  TBuffer a, vt;
  std::vector<double> d;
  try {
    a = ZeroedBuffer(static_cast<size_t>(n) * ld);
    vt = ZeroedBuffer(static_cast<size_t>(n) * ld);
    d.resize(n);
    Results().values.reserve(n);
    Results().vectors.reserve(static_cast<size_t>(n) * n);
  } catch (const std::bad_alloc&) {
    throw EQELMath2Error("CalcEigVec: not enough memory");
  }
  // The full symmetric matrix from the upper triangle.
  const double* m = Mat.Data();
  const std::ptrdiff_t stride = Mat.Stride();
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = i; j < n; ++j) {
      const double v = m[i * stride + j];
      a[i * ld + j] = v;
      a[j * ld + i] = v;
    }
    d[i] = a[i * ld + i];
    vt[i * ld + i] = 1.0;
  }
  const bool ok = Jacobi(a.get(), vt.get(), d, n, ld);

  TEigenResults& r = Results();
  r.n = n;
  r.values.assign(d.begin(), d.end());
  r.vectors.resize(static_cast<size_t>(n) * n);
  for (int32_t k = 0; k < n; ++k)
    for (int32_t i = 0; i < n; ++i) r.vectors[static_cast<size_t>(i) * n + k] = vt[k * ld + i];

  double* out = Mat.Data();
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) out[i * stride + j] = a[i * ld + j];
  Mat.Changed();
  return ok;
}

double GetEigenResult(int32_t Index, int32_t Idx) {
  const TEigenResults& r = Results();
  if (r.n == 0 || Index < 1 || Index > r.n || Idx < 0 || Idx > r.n) return 0.0;
  if (Idx == 0) return r.values[Index - 1];
  return r.vectors[static_cast<size_t>(Idx - 1) * r.n + (Index - 1)];
}

int32_t GetEigenSize() { return Results().n; }

void RemoveEigenMatrix() {
  TEigenResults& r = Results();
  r.n = 0;
  std::vector<double>().swap(r.values);
  std::vector<double>().swap(r.vectors);
}

namespace detail {

void ExchangeEigenPairs(int32_t i, int32_t j) {
  TEigenResults& r = Results();
  if (i < 1 || j < 1 || i > r.n || j > r.n || i == j) return;
  std::swap(r.values[i - 1], r.values[j - 1]);
  for (int32_t c = 0; c < r.n; ++c) {
    double* row = r.vectors.data() + static_cast<size_t>(c) * r.n;
    std::swap(row[i - 1], row[j - 1]);
  }
}

void ScaleEigenvalues(double Factor) {
  for (double& v : Results().values) v *= Factor;
}

double* EigenValues() { return Results().values.data(); }
double* EigenVectors() { return Results().vectors.data(); }
const char* UseEigenKernels(const char* Name) { return kernelChoice.Use(Name); }

}  // namespace detail

}  // namespace QEL_math2
