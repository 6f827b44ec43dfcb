// qel.math: linear algebra on NumPy arrays (row-major, 0-based), principal
// components and hierarchical clustering.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

#include <qel/math/matrix/decomp.h>
#include <qel/math/matrix/intmatrix.h>
#include <qel/math/matrix/matrix.h>
#include <qel/math/multivar/cluster.h>
#include <qel/math/multivar/eigen.h>
#include <qel/math/multivar/multivar.h>
#include <qel/math/vector/vector.h>

#include "common/arrays.h"
#include "common/records.h"

namespace qel_python {

namespace {

using QEL_qelbase::EQELMath2Error;
using QEL_qelbase::EQELMatrixError;

// Record types set in BindMath; Svd and Pca call them to build their results.
py::handle svd_type, pca_type;

// A 2-D real array of finite values.
Doubles Matrix(py::handle obj, const char* what) {
  // The 2 asks AsReal for a 2-D real array, and RequireFinite then rejects NaN and infinities
  // before any library call sees the data.
  Doubles a = AsReal(obj, what, 2);
  RequireFinite(a, what);
  return a;
}

Doubles SquareMatrix(py::handle obj, const char* what) {
  Doubles a = Matrix(obj, what);
  // A 0 x 0 matrix is refused along with non-square ones; a 3 x 2 input reports "got 3 x 2".
  if (a.shape(0) != a.shape(1) || a.shape(0) == 0)
    throw py::value_error(std::string(what) + ": expected a non-empty square matrix, got " +
                          std::to_string(a.shape(0)) + " x " + std::to_string(a.shape(1)));
  return a;
}

// The library takes int dimensions, so sizes above one billion are refused before the cast could
// lose them.
int Dim(py::ssize_t n, const char* what) {
  if (n > 1'000'000'000) throw py::value_error(std::string(what) + ": too large");
  return static_cast<int>(n);
}

// b is copied into x first because SolveInPlace overwrites its right-hand sides with the
// solutions, while a is passed read-only. A 1-D b counts as one column (k = 1).
py::array Solve(py::handle a_obj, py::handle b_obj) {
  const Doubles a = SquareMatrix(a_obj, "a");
  Doubles b = AsReal(b_obj, "b");
  if (b.ndim() != 1 && b.ndim() != 2) throw py::value_error("b: expected a 1-D or 2-D array");
  RequireFinite(b, "b");
  const int n = Dim(a.shape(0), "a");
  if (b.shape(0) != n)
    throw py::value_error("b: has " + std::to_string(b.shape(0)) + " rows, the matrix " + std::to_string(n));
  const int k = b.ndim() == 1 ? 1 : Dim(b.shape(1), "b");
  // x takes b's full shape, 1-D or 2-D, so the solution has the same layout as the right-hand
  // side.
  py::array_t<double> x(std::vector<py::ssize_t>(b.shape(), b.shape() + b.ndim()));
  std::copy(b.data(), b.data() + b.size(), x.mutable_data());
  bool solved;
  {
    py::gil_scoped_release unlocked;
    // The leading dimensions equal the widths, n for a and k for x, because both arrays are dense
    // and row-major.
    solved = QEL_matrix::SolveInPlace(a.data(), n, n, x.mutable_data(), k, k);
  }
  if (!solved) throw EQELMatrixError("solve: the matrix is singular");
  return x;
}

double Det(py::handle a_obj) {
  const Doubles a = SquareMatrix(a_obj, "a");
  const int n = Dim(a.shape(0), "a");
  // The GIL stays released until the function returns; the cast makes the result a double whatever
  // type DeterminantOf returns.
  py::gil_scoped_release unlocked;
  return static_cast<double>(QEL_matrix::DeterminantOf(a.data(), n, n));
}

py::array Inv(py::handle a_obj) {
  const Doubles a = SquareMatrix(a_obj, "a");
  const int n = Dim(a.shape(0), "a");
  // InvertInPlace overwrites its argument, so the input is copied and the caller's array is left
  // untouched.
  py::array_t<double> x({a.shape(0), a.shape(1)});
  std::copy(a.data(), a.data() + a.size(), x.mutable_data());
  bool inverted;
  {
    py::gil_scoped_release unlocked;
    inverted = QEL_matrix::InvertInPlace(x.mutable_data(), n, n);
  }
  if (!inverted) throw EQELMatrixError("inv: the matrix is singular");
  return x;
}

py::object Svd(py::handle a_obj, bool compute_uv) {
  const Doubles a = Matrix(a_obj, "a");
  const int m = Dim(a.shape(0), "a"), n = Dim(a.shape(1), "a");
  if (m == 0 || n == 0) throw py::value_error("a: expected a non-empty matrix");
  // When only the singular values are wanted, an empty vector from SingularValuesOf is the sign of
  // failure.
  if (!compute_uv) {
    std::vector<double> s;
    {
      py::gil_scoped_release unlocked;
      // The GIL is released before SharedStateLock is taken. A thread waiting for the lock
      // therefore never holds the GIL, and two Python threads cannot run the library's
      // decompositions at once.
      std::lock_guard hooks(SharedStateLock());
      s = QEL_matrix::SingularValuesOf(a.data(), m, n, n);
    }
    if (s.empty()) throw EQELMatrixError("svd: the decomposition did not converge");
    return ToArray(std::move(s));
  }
  // The decomposition wants at least as many rows as columns: a wide matrix
  // is decomposed as its transpose, whose factors are those of A exchanged.
  const bool wide = m < n;
  // A 2 x 5 matrix, for example, is stored as its 5 x 2 transpose: rows = 5, cols = 2, k = 2.
  const int rows = wide ? n : m, cols = wide ? m : n, k = cols;
  std::vector<double> u(size_t(rows) * cols), w(cols), v(size_t(cols) * cols);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) (wide ? u[size_t(j) * cols + i] : u[size_t(i) * cols + j]) = a.data()[size_t(i) * n + j];
  bool ok;
  {
    py::gil_scoped_release unlocked;
    std::lock_guard hooks(SharedStateLock());
    ok = QEL_matrix::SingularValueDecomposition(u.data(), rows, cols, cols, w.data(), v.data(), cols);
  }
  if (!ok) throw EQELMatrixError("svd: the decomposition did not converge");
  std::vector<int> order(k);
  std::iota(order.begin(), order.end(), 0);
  // w is not assumed to be sorted. An index order, largest value first, is built instead, and
  // stable_sort keeps equal values in their original order.
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return w[x] > w[y]; });
  // Left factor of A: U of the tall form, or V of the transpose.
  const std::vector<double>& left = wide ? v : u;
  const std::vector<double>& right = wide ? u : v;
  // The left factor always has m rows (cols equals m when wide) and the right factor always has n
  // rows.
  const int left_rows = wide ? cols : rows, right_rows = wide ? rows : cols;
  py::array_t<double> U({py::ssize_t(m), py::ssize_t(k)}), Vt({py::ssize_t(k), py::ssize_t(n)});
  std::vector<double> s(k);
  for (int c = 0; c < k; ++c) {
    const int o = order[c];
    s[c] = w[o];
    // Column o of each factor becomes column c, so U, s and Vt are permuted together and a == U
    // diag(s) Vt still holds.
    for (int i = 0; i < left_rows; ++i) U.mutable_at(i, c) = left[size_t(i) * cols + o];
    for (int j = 0; j < right_rows; ++j) Vt.mutable_at(c, j) = right[size_t(j) * cols + o];
  }
  return svd_type(U, ToArray(std::move(s)), Vt);
}

double Cond(py::handle a_obj) {
  const Doubles a = Matrix(a_obj, "a");
  const int m = Dim(a.shape(0), "a"), n = Dim(a.shape(1), "a");
  if (m == 0 || n == 0) throw py::value_error("a: expected a non-empty matrix");
  std::vector<double> s;
  {
    py::gil_scoped_release unlocked;
    std::lock_guard hooks(SharedStateLock());
    s = QEL_matrix::SingularValuesOf(a.data(), m, n, n);
  }
  if (s.empty()) throw EQELMatrixError("cond: the singular value decomposition did not converge");
  // The last singular value is treated as the smallest, so s = [3, 0] gives infinity instead of a
  // division by zero.
  return s.back() > 0 ? s.front() / s.back() : INFINITY;
}

// TMatrix receives the column count first and the row count second, with the row-major data passed
// as it is.
QEL_matrix::TMatrix Table(const Doubles& x) {
  return QEL_matrix::TMatrix(Dim(x.shape(1), "x"), Dim(x.shape(0), "x"),
                             std::span<const double>(x.data(), static_cast<size_t>(x.size())));
}

py::object Pca(py::handle x_obj, bool correlation) {
  const Doubles x = Matrix(x_obj, "x");
  const py::ssize_t n = x.shape(0), p = x.shape(1);
  // At least two rows are needed because the standard deviation below divides by n - 1.
  if (n < 2 || p < 1) throw py::value_error("x: principal components need at least two rows and one column");
  if (p > 10000) throw py::value_error("x: at most 10000 variables");
  QEL_matrix::TMatrix data = Table(x);
  py::array_t<double> values(p), explained(p), components({p, p}), scores({n, p}), mean(p);
  {
    py::gil_scoped_release unlocked;
    std::lock_guard hooks(SharedStateLock());
    // Mode 2 selects the correlation matrix and 1 the covariance. The eigen results are read
    // through free functions until RemoveEigenMatrix, so both the failure path and the success
    // path call it while still holding the lock.
    if (!QEL_math2::CalcPrincComp(data, 0, 0, 0, 0, correlation ? 2 : 1, false)) {
      QEL_math2::RemoveEigenMatrix();
      throw EQELMath2Error("pca: the eigen decomposition did not converge");
    }
    double total = 0;
    // Eigenvalue k is GetEigenResult(k, 0) and entry i of its vector is (k, i + 1), both 1-based.
    // Summing absolute values keeps a slightly negative rounded eigenvalue from shrinking the
    // total; values 3, 1, 0 give explained 0.75, 0.25, 0.
    for (py::ssize_t k = 1; k <= p; ++k) total += std::fabs(QEL_math2::GetEigenResult(int32_t(k), 0));
    for (py::ssize_t k = 0; k < p; ++k) {
      values.mutable_at(k) = QEL_math2::GetEigenResult(int32_t(k + 1), 0);
      explained.mutable_at(k) = total > 0 ? values.at(k) / total : 0.0;
      for (py::ssize_t i = 0; i < p; ++i)
        components.mutable_at(k, i) = QEL_math2::GetEigenResult(int32_t(k + 1), int32_t(i + 1));
    }
    QEL_math2::RemoveEigenMatrix();
    // Scores: the centred (or standardised) rows projected on the components.
    std::vector<double> scale(p, 1.0);
    for (py::ssize_t j = 0; j < p; ++j) {
      // Column sums and squared deviations are accumulated in long double, and the standard
      // deviation divides by n - 1.
      long double s = 0, ss = 0;
      for (py::ssize_t i = 0; i < n; ++i) s += x.at(i, j);
      mean.mutable_at(j) = static_cast<double>(s / n);
      for (py::ssize_t i = 0; i < n; ++i) ss += (x.at(i, j) - mean.at(j)) * (x.at(i, j) - mean.at(j));
      const double sd = std::sqrt(static_cast<double>(ss / (n - 1)));
      // A constant column (sd 0) keeps scale 1, so it is only centred and never divided by zero.
      if (correlation && sd > 0) scale[j] = 1 / sd;
    }
    for (py::ssize_t i = 0; i < n; ++i)
      for (py::ssize_t k = 0; k < p; ++k) {
        double sum = 0;
        // score(i, k) = sum over j of (x[i][j] - mean[j]) * scale[j] * components[k][j], with each
        // component stored as a row.
        for (py::ssize_t j = 0; j < p; ++j) sum += (x.at(i, j) - mean.at(j)) * scale[j] * components.at(k, j);
        scores.mutable_at(i, k) = sum;
      }
  }
  return pca_type(values, explained, components, scores, mean);
}

struct Method {
  const char* name;
  QEL_math2::TClusterMethod method;
};
// Linkage finds the Python name by a linear scan; an unknown name raises an error listing these
// six names.
constexpr Method kMethods[] = {{"single", QEL_math2::cmSingleLink},   {"complete", QEL_math2::cmCompleteLink},
                               {"average", QEL_math2::cmUpgma},       {"weighted", QEL_math2::cmAvgLink},
                               {"ward", QEL_math2::cmWard},           {"flexible", QEL_math2::cmFlexLink}};
struct Metric {
  const char* name;
  QEL_matrix::TDistMode mode;
};
constexpr Metric kMetrics[] = {
    {"euclidean", QEL_matrix::dmEuclid}, {"sqeuclidean", QEL_matrix::dmEuclidSqr}, {"cityblock", QEL_matrix::dmManhattan}};

py::array Linkage(py::handle x_obj, const std::string& method_name, const std::string& metric_name, double flex) {
  const Method* method = nullptr;
  for (const Method& m : kMethods)
    if (method_name == m.name) method = &m;
  if (method == nullptr)
    throw py::value_error("linkage: unknown method '" + method_name +
                          "' (single, complete, average, weighted, ward, flexible)");
  const Metric* metric = nullptr;
  for (const Metric& m : kMetrics)
    if (metric_name == m.name) metric = &m;
  if (metric == nullptr)
    throw py::value_error("linkage: unknown metric '" + metric_name + "' (euclidean, sqeuclidean, cityblock)");
  const bool ward = method->method == QEL_math2::cmWard;
  // Ward accepts only "euclidean" because the code itself passes squared distances to the library
  // and takes square roots of the heights afterwards.
  if (ward && metric->mode != QEL_matrix::dmEuclid) throw py::value_error("linkage: ward takes the euclidean metric");
  const Doubles x = Matrix(x_obj, "x");
  const py::ssize_t n = x.shape(0);
  if (n < 2 || x.shape(1) < 1) throw py::value_error("x: clustering needs at least two rows and one column");
  if (n > 20000) throw py::value_error("x: at most 20000 objects (the distances are held in memory)");
  QEL_matrix::TMatrix data = Table(x);
  QEL_matrix::TIntMatrix merges;
  QEL_vector::TVector heights, pos;
  py::array_t<double> z({n - 1, py::ssize_t(4)});
  {
    py::gil_scoped_release unlocked;
    std::lock_guard hooks(SharedStateLock());
    // Ward's rule runs on squared distances; its heights come back as the
    // Euclidean Ward distances other tools report.
    QEL_math2::AgglomClustering(nullptr, data, ward ? QEL_matrix::dmEuclidSqr : metric->mode, method->method, flex,
                                merges, heights, pos);
  }
  // size is indexed by the library's 1-based cluster numbers. Entries 1..n are objects of size 1,
  // and the cluster made at step k is n + k, the sum of its two parts; for n = 3, merging 1 and 3
  // at step 1 gives size[4] = 2.
  std::vector<double> size(size_t(2 * n), 1.0);
  for (py::ssize_t k = 1; k < n; ++k) {
    const int32_t a = merges.GetVal(1, int32_t(k)), b = merges.GetVal(2, int32_t(k));
    size[n + k] = size[a] + size[b];
    // Subtracting 1 gives 0-based numbers: objects 0..n-1, and the cluster from step k becomes n +
    // k - 1, with the smaller number first.
    z.mutable_at(k - 1, 0) = std::min(a, b) - 1;
    z.mutable_at(k - 1, 1) = std::max(a, b) - 1;
    const double h = heights.GetVal(int32_t(k));
    // Ward heights come back as squared distances. Clamping at 0 keeps a rounding result just
    // below zero from turning into NaN under sqrt.
    z.mutable_at(k - 1, 2) = ward ? std::sqrt(std::max(h, 0.0)) : h;
    z.mutable_at(k - 1, 3) = size[n + k];
  }
  return z;
}

}  // namespace

void BindMath(py::module_& m) {
  using namespace pybind11::literals;
  svd_type = MakeRecordType(m, "SVD", {"u", "s", "vt"},
                            "Singular value decomposition a = u @ diag(s) @ vt: u (m x k) and vt (k x n) with "
                            "orthonormal columns and rows, s the k = min(m, n) singular values, largest first.");
  pca_type = MakeRecordType(
      m, "PCA", {"eigenvalues", "explained", "components", "scores", "mean"},
      "Principal components: eigenvalues of the covariance (or correlation) matrix, largest first; the "
      "fraction of the total variance each explains; components (one unit vector per row, in variable "
      "space); scores (the centred, or standardised, rows projected on the components); the column means.");

  m.def("solve", &Solve, "a"_a, "b"_a,
        "Solve a @ x = b for a square matrix a; b is a vector or a matrix of right-hand sides.\n\n"
        "LU decomposition with scaled partial pivoting, factorised once for all right-hand sides; the relative\n"
        "error of x is about cond(a) times the rounding unit. Raises ValueError for shapes that do not fit or\n"
        "NaN/infinity, qel.MathError for a singular matrix.");
  m.def("det", &Det, "a"_a,
        "Determinant of a square matrix through its LU decomposition (product taken in extended precision);\n"
        "0.0 for a singular matrix.");
  m.def("inv", &Inv, "a"_a,
        "Inverse of a square matrix through its LU decomposition; qel.MathError for a singular matrix.");
  m.def("svd", &Svd, "a"_a, "compute_uv"_a = true,
        "Singular value decomposition of any m x n matrix by the Golub-Reinsch method.\n\n"
        "Returns SVD(u, s, vt) with the k = min(m, n) singular values s sorted largest first and the thin\n"
        "factors (u: m x k, vt: k x n), so that a == u @ np.diag(s) @ vt to rounding. With compute_uv=False\n"
        "only s. qel.MathError when the iteration does not converge.");
  m.def("cond", &Cond, "a"_a,
        "2-norm condition number: largest over smallest singular value; inf for a rank-deficient matrix.");
  m.def("pca", &Pca, "x"_a, py::kw_only(), "correlation"_a = false,
        "Principal components of the rows of x (objects in rows, variables in columns).\n\n"
        "Eigenvectors of the covariance matrix (correlation=True: of the correlation matrix) by cyclic Jacobi\n"
        "rotations. Returns PCA(eigenvalues, explained, components, scores, mean); the sign of each component\n"
        "is arbitrary, as with every eigenvector.");
  m.def("linkage", &Linkage, "x"_a, "method"_a = "single", py::kw_only(), "metric"_a = "euclidean",
        "flex"_a = 0.625,
        "Agglomerative hierarchical clustering of the rows of x.\n\n"
        "method: single, complete, average (UPGMA), weighted (WPGMA), ward or flexible (Lance-Williams with\n"
        "parameter flex in 0.5..1); metric: euclidean, sqeuclidean or cityblock (ward takes euclidean).\n"
        "Returns the (n - 1) x 4 merge matrix in the usual layout: the two clusters merged at each step\n"
        "(objects 0..n-1, the cluster made at step k is n + k), the merge height and the new cluster's size.");
}

}  // namespace qel_python
