#include <qel/math/matrix/decomp_kernels_internal.h>
#include <qel/math/isa/kernel_choice_internal.h>

#include <cstring>

// The eight-double vectors only pass between static functions of this file,
// so the note that their calling convention differs between instruction
// sets concerns no interface.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace QEL_matrix::detail {

namespace sse2 {
#define QEL_VW 2
#define QEL_MR 4
#define QEL_NV 3
#include <qel/math/matrix/decomp_kernels.inc>
#undef QEL_VW
#undef QEL_MR
#undef QEL_NV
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
#define QEL_MR 6
#define QEL_NV 2
#include <qel/math/matrix/decomp_kernels.inc>
#undef QEL_VW
#undef QEL_MR
#undef QEL_NV
}  // namespace avx2
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx512f")
namespace avx512 {
#define QEL_VW 8
#define QEL_MR 8
#define QEL_NV 2
#include <qel/math/matrix/decomp_kernels.inc>
#undef QEL_VW
#undef QEL_MR
#undef QEL_NV
}  // namespace avx512
#pragma GCC pop_options
#endif

namespace {

const TNamedKernels<TKernels> kAll[] = {
#ifdef QEL_WIDE_KERNELS
    {"avx512", {avx512::Dot, avx512::Axpy, avx512::Rotate, avx512::GemmSub}, CpuHasAvx512},
    {"avx2", {avx2::Dot, avx2::Axpy, avx2::Rotate, avx2::GemmSub}, CpuHasAvx2},
#endif
    {"sse2", {sse2::Dot, sse2::Axpy, sse2::Rotate, sse2::GemmSub}, CpuAlways},
};

TKernelChoice choice(kAll);

}  // namespace

const TKernels& Kernels() { return choice.Kernels(); }

const char* KernelName() { return choice.Name(); }

const char* UseKernels(const char* Name) { return choice.Use(Name); }

}  // namespace QEL_matrix::detail
