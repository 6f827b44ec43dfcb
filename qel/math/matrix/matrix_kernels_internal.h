// Internal: the product kernel behind TMatrix::Multiply and
// TransposeAndMultiply, with the processor path selectable so that tests
// can run each path the machine has.
#pragma once

#include <cstddef>

namespace QEL_matrix::detail {

enum class TGemmPath { Best, Plain, Avx2 };

// Whether this processor can run Path (Best and Plain always).
bool GemmPathAvailable(TGemmPath Path);

// C (m x n, row stride ldc) := A B, every element of C written (0 when
// k = 0). A is m x k with element (i, p) at a[i * rsa + p * csa], so a
// transposed operand only swaps the strides; B is k x n row-major with row
// stride ldb. C must not overlap A or B. Path must be available.
void Gemm(TGemmPath Path, int m, int n, int k, const double* a, std::ptrdiff_t rsa, std::ptrdiff_t csa,
          const double* b, std::ptrdiff_t ldb, double* c, std::ptrdiff_t ldc);

}  // namespace QEL_matrix::detail
