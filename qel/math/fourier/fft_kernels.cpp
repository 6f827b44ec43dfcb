#include <qel/math/fourier/fft_kernels_internal.h>
#include <qel/math/isa/kernel_choice_internal.h>

#include <cstring>

// The vectors only pass between static functions of this file, so the note
// that their calling convention differs between instruction sets concerns
// no interface.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace QEL_fourier::detail {

namespace sse2 {
#define QEL_VW 2
#include <qel/math/fourier/fft_kernels.inc>
#undef QEL_VW
}  // namespace sse2

// The wider variants rely on GCC's target pragmas; other compilers (clang
// builds the fuzz targets) keep to the portable kernels, which give the
// same results.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QEL_WIDE_KERNELS 1

#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {
#define QEL_VW 4
#include <qel/math/fourier/fft_kernels.inc>
#undef QEL_VW
}  // namespace avx2
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx512f")
namespace avx512 {
#define QEL_VW 8
#include <qel/math/fourier/fft_kernels.inc>
#undef QEL_VW
}  // namespace avx512
#pragma GCC pop_options
#endif

namespace {

using QEL_matrix::detail::TNamedKernels;

const TNamedKernels<TFftKernels> kAll[] = {
#ifdef QEL_WIDE_KERNELS
    {"avx512", {avx512::Radix4, avx512::Radix2}, QEL_matrix::detail::CpuHasAvx512},
    {"avx2", {avx2::Radix4, avx2::Radix2}, QEL_matrix::detail::CpuHasAvx2},
#endif
    {"sse2", {sse2::Radix4, sse2::Radix2}, QEL_matrix::detail::CpuAlways},
};

QEL_matrix::detail::TKernelChoice choice(kAll);

}  // namespace

const TFftKernels& FftKernels() { return choice.Kernels(); }

const char* FftKernelName() { return choice.Name(); }

const char* UseFftKernels(const char* Name) { return choice.Use(Name); }

}  // namespace QEL_fourier::detail
