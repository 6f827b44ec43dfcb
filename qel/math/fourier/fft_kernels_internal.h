// Internal vector kernels of the fast Fourier transform, chosen once per
// process for the widest instruction set the processor offers (SSE2, AVX2 or
// AVX-512), the way the matrix decompositions choose theirs.
//
// The kernels work on split arrays (real parts in one array, imaginary parts
// in another), so a butterfly on a register of consecutive transforms needs
// no shuffles. Every variant performs, element for element, the same
// floating-point operations in the same order (products and sums stay
// separate, no fused multiply-add): the instruction set changes the speed,
// never a bit of a result.
#pragma once

#include <cstddef>

namespace QEL_fourier::detail {

struct TFftKernels {
  // One radix-4 pass of a self-sorting (Stockham) transform with the
  // positive exponent. The current sub-transforms have length n (a multiple
  // of 4) and are interleaved with stride s (n*s = the whole length); x is
  // read, y written (no overlap). w holds the m = n/4 twiddles of the pass as
  // six arrays of m: w1 re, w1 im, w2 re, w2 im, w3 re, w3 im, with
  // wk = exp(+2 pi i k p/n), p = 0..m-1.
  void (*Radix4)(std::ptrdiff_t n, std::ptrdiff_t s, const double* xr, const double* xi, double* yr, double* yi,
                 const double* w);
  // The closing radix-2 pass of odd powers of two (n = 2, stride s).
  void (*Radix2)(std::ptrdiff_t s, const double* xr, const double* xi, double* yr, double* yi);
};

const TFftKernels& FftKernels();

// Selects the kernels by name ("sse2", "avx2", "avx512") when the processor
// runs them, so tests can compare the variants; returns the previous name.
const char* UseFftKernels(const char* Name);
const char* FftKernelName();

}  // namespace QEL_fourier::detail
