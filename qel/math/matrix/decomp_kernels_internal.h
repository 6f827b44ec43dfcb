// Internal vector kernels of the decompositions, chosen once per process for
// the widest instruction set the processor offers (SSE2, AVX2 or AVX-512).
//
// Every variant performs, element for element, the same floating-point
// operations in the same order: the instruction set changes the speed, never
// a single bit of a result. Products and sums stay separate operations (no
// fused multiply-add), like everywhere else in the libraries.
#pragma once

#include <cstddef>

namespace QEL_matrix::detail {

struct TKernels {
  // Sum of x[k]*y[k], k = 0..n-1, accumulated in eight interleaved partial
  // sums (k mod 8) that are added in a fixed order at the end.
  double (*Dot)(const double* x, const double* y, std::ptrdiff_t n);
  // y[k] += a*x[k]
  void (*Axpy)(double a, const double* x, double* y, std::ptrdiff_t n);
  // Plane rotation of two rows: x' = x*c + y*s, y' = y*c - x*s.
  void (*Rotate)(double* x, double* y, double c, double s, std::ptrdiff_t n);
  // C -= A*B on row-major blocks (C m x n, A m x k, B k x n); every element
  // of C has the products subtracted one by one in ascending k, exactly as
  // a plain triple loop with the k loop innermost would.
  void (*GemmSub)(int m, int n, int k, const double* A, std::ptrdiff_t lda, const double* B, std::ptrdiff_t ldb,
                  double* C, std::ptrdiff_t ldc);
};

const TKernels& Kernels();

// Selects the kernels by name ("sse2", "avx2", "avx512") when the processor
// runs them, so tests can compare the variants; returns the previous name.
const char* UseKernels(const char* Name);
const char* KernelName();

}  // namespace QEL_matrix::detail
