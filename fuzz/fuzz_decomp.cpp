// The decompositions on matrices built from the input: small integers (ties,
// zeros, rank deficiency) mixed with raw bit patterns (infinities, NaNs,
// subnormals, extremes). Nothing may crash or hang; a failed inversion
// leaves the matrix as it was; a decomposition that reports success on
// finite input has non-negative finite singular values and, where the
// elements are of moderate size, reproduces the matrix.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <qel/math/matrix/decomp.h>

namespace {

struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t Byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  double Value() {
    const uint8_t b = Byte();
    if (b < 200 || n < 8) return (b % 200 - 100) / 8.0;
    double x;
    std::memcpy(&x, p, 8);
    p += 8;
    n -= 8;
    return x;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const int m = in.Byte() % 12 + 1, n = in.Byte() % 12 + 1;
  std::vector<double> a(size_t(m) * n);
  bool finite = true, moderate = true;
  for (double& x : a) {
    x = in.Value();
    finite = finite && std::isfinite(x);
    moderate = moderate && (x == 0 || (std::fabs(x) > 1e-100 && std::fabs(x) < 1e100));
  }

  // Singular value decomposition and back-substitution, any shape.
  std::vector<double> u = a, w(n), v(size_t(n) * n);
  const bool ok = QEL_matrix::SingularValueDecomposition(u.data(), m, n, n, w.data(), v.data(), n);
  if (!finite && ok) std::abort();
  if (ok) {
    double norm = 0;
    for (double x : a) norm = std::max(norm, std::fabs(x));
    for (double x : w)
      if (!(x >= 0) || !std::isfinite(x)) std::abort();
    if (moderate) {
      for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) {
          double s = 0;
          for (int k = 0; k < n; ++k) s += u[size_t(i) * n + k] * w[k] * v[size_t(j) * n + k];
          if (std::fabs(s - a[size_t(i) * n + j]) > 1e-10 * norm) std::abort();
        }
    }
    std::vector<double> b(m, 1.0), x(n), err(n);
    QEL_matrix::SVDBackSubstitution(u.data(), m, n, n, w.data(), v.data(), n, b.data(), x.data(), err.data());
  }
  (void)QEL_matrix::SingularValuesOf(a.data(), m, n, n);

  // Square part: determinant and inverse.
  const int k = std::min(m, n);
  (void)QEL_matrix::DeterminantOf(a.data(), k, n);
  std::vector<double> inv = a;
  if (!QEL_matrix::InvertInPlace(inv.data(), k, n) && std::memcmp(inv.data(), a.data(), a.size() * 8) != 0)
    std::abort();
  return 0;
}
