// TMatrix: the spectral norm, the largest singular value.
#include <qel/math/matrix/decomp.h>
#include <qel/math/matrix/matrix.h>

namespace QEL_matrix {

double TMatrix::SpectralNorm() const {
  if (nrows_ == 0 || ncols_ == 0) return 0;  // like the other norms of an empty matrix
  std::vector<double> w = SingularValuesOf(data_.data(), nrows_, ncols_, scols_);
  if (w.empty()) throw EQELMatrixError("near singular covariance matrix");
  return w.front();  // in descending order
}

}  // namespace QEL_matrix
