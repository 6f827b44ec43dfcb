// TMatrix: the spectral norm, the largest singular value.
#include "math/matrix/matrix.h"

#if __has_include("math/matrix/decomp.h")
#include "math/matrix/decomp.h"
// Without the decomposition header this stays undefined and SpectralNorm always throws.
#define QEL_MATRIX_HAVE_SVD 1
#endif

namespace QEL_matrix {

double TMatrix::SpectralNorm() const {
#ifdef QEL_MATRIX_HAVE_SVD
  // scols_ is the storage row stride; the first returned value is the result.
  std::vector<double> w = SingularValuesOf(data_.data(), nrows_, ncols_, scols_);
  if (w.empty()) throw EQELMatrixError("near singular covariance matrix");
  return w.front();
#else
  throw EQELMatrixError("near singular covariance matrix");
#endif
}

}  // namespace QEL_matrix
