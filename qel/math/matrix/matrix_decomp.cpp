// The decompositions of TMatrix and the TMatrix/TVector forms of the
// singular value decomposition, on the raw kernels of decomp.h.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include <qel/math/matrix/decomp.h>
#include <qel/math/matrix/matrix.h>
#include <qel/math/matrix/svd.h>
#include <qel/math/vector/vector.h>

namespace QEL_matrix {

using QEL_qelbase::ComponentMessage;
using QEL_vector::TVector;

// Forwards with no pivot vector, so only the factors are produced.
bool TMatrix::LUdecomposition(TMatrix* L, TMatrix* U) const { return LUdecomposition(L, U, nullptr); }

bool TMatrix::LUdecomposition(TMatrix* L, TMatrix* U, QEL_vector::TIntVector* Pivots) const {
  // L == U is refused because U is cloned first and L's resize and zero fill would then wipe the
  // source that U holds.
  if (L == nullptr || U == nullptr || L == U || ncols_ != nrows_) return false;
  const int n = ncols_;
  U->Clone(this);  // first, so that L may be this matrix itself
  L->Resize(n, n);
  // L is zeroed before the kernel runs, so on a singular matrix L is left all zero and only U
  // holds the kernel's partial work.
  std::fill(L->Data(), L->Data() + static_cast<std::ptrdiff_t>(n) * n, 0.0);
  L->Changed();
  std::vector<int> pivot(n);
  int sign;
  // The kernel factors U's storage in place, leaving multipliers below the diagonal and U above
  // it; pivot receives 0-based row indices, and the sign is not used here.
  const bool regular = LUDecompose(U->Data(), n, U->Stride(), pivot.data(), sign);
  if (Pivots != nullptr && n > 0) {
    if (!Pivots->Resize(n)) return false;
    // The pivots are reported 1-based and are written even when the matrix then proves singular.
    for (int j = 0; j < n; ++j) Pivots->Data()[j] = pivot[j] + 1;
    Pivots->Changed();
  }
  if (!regular) {
    U->Changed();
    return false;
  }
  // Multipliers below the diagonal go to L, whose diagonal is 1.
  double* l = L->Data();
  double* u = U->Data();
  const std::ptrdiff_t ls = L->Stride(), us = U->Stride();
  // Splits the combined storage. For A = {{4, 3}, {6, 3}} with row 2 as pivot, U keeps row (6, 3),
  // and the multiplier 4/6 moves to L(2,1) while U(2,1) becomes 0.
  for (int r = 0; r < n; ++r) {
    l[r * ls + r] = 1;
    for (int c = 0; c < r; ++c) {
      l[r * ls + c] = u[r * us + c];
      u[r * us + c] = 0;
    }
  }
  L->Changed();
  U->Changed();
  return true;
}

long double TMatrix::Determinant() const {
  // A non-square matrix gives 0 rather than an error; only an allocation failure throws.
  if (ncols_ != nrows_) return 0;
  try {
    return DeterminantOf(Data(), ncols_, Stride());
  } catch (const std::bad_alloc&) {
    throw EQELMatrixError(ComponentMessage(this, QEL_qelbase::kNotEnoughMemory));
  }
}

bool TMatrix::Invert() {
  if (ncols_ != nrows_ || nrows_ == 0) return false;
  bool inverted;
  try {
    inverted = InvertInPlace(Data(), ncols_, Stride());
  } catch (const std::bad_alloc&) {
    throw EQELMatrixError(ComponentMessage(this, QEL_qelbase::kNotEnoughMemory));
  }
  // Changed fires whether or not the inversion succeeded, so a singular matrix still notifies.
  Changed();
  return inverted;
}

bool TMatrix::Solve(const TVector* B, TVector* X) const {
  if (B == nullptr || X == nullptr || ncols_ != nrows_ || ncols_ < 1 || B->NrOfElem() != ncols_) return false;
  const int n = ncols_;
  // B is copied so that it is never altered. X is resized only after the solve succeeded, so a
  // failed solve leaves X as it was.
  std::vector<double> x(B->Data(), B->Data() + n);
  if (!SolveInPlace(Data(), n, Stride(), x.data(), 1, 1)) return false;
  if (!X->Resize(n)) return false;
  if (X->OnChange) {
    // With a handler attached, each element goes through SetVal so the handler sees every write;
    // otherwise the whole solution is copied at once.
    for (int i = 0; i < n; ++i) X->SetVal(i + 1, x[i]);
  } else {
    std::copy(x.begin(), x.end(), X->Data());
  }
  X->Changed();
  return true;
}

std::vector<double> TMatrix::SingularValues() const {
  // A matrix that is not Addressable yields an empty list.
  if (!Addressable()) return {};
  return SingularValuesOf(Data(), nrows_, ncols_, Stride());
}

double TMatrix::ConditionNumber() const {
  const std::vector<double> w = SingularValues();
  // The result is the first singular value over the last. It is infinity when the list is empty or
  // the last value is zero or NaN, since !(x > 0) catches both.
  if (w.empty() || !(w.back() > 0)) return std::numeric_limits<double>::infinity();
  return w.front() / w.back();
}

bool SingularValueDecomposition(TMatrix* A, TMatrix* V, TVector* W) {
  if (A == nullptr || V == nullptr || W == nullptr || A == V) return false;
  const int m = A->NrOfRows(), n = A->NrOfColumns();
  // With no columns, nothing is touched and the call counts as success.
  if (n == 0) return true;
  // V and W only grow; a larger V keeps its size and is addressed through its own stride, and A is
  // overwritten in place by U.
  if (V->NrOfColumns() < n || V->NrOfRows() < n) V->Resize(n, n);
  if (W->NrOfElem() < n && !W->Resize(n)) return false;
  const bool converged =
      SingularValueDecomposition(A->Data(), m, n, A->Stride(), W->Data(), V->Data(), V->Stride());
  A->Changed();
  V->Changed();
  W->Changed();
  return converged;
}

namespace {

// The elements (1..cols, 1..rows) of M as a dense row-major block, with 0
// where M is smaller.
std::vector<double> DenseBlock(const TMatrix* M, int rows, int cols) {
  std::vector<double> block(static_cast<size_t>(rows) * cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) block[static_cast<size_t>(r) * cols + c] = M->GetVal(c + 1, r + 1);
  return block;
}

std::vector<double> DenseVector(const TVector* v, int n) {
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i) x[i] = v->GetVal(i + 1);
  return x;
}

}  // namespace

bool SVDBackSubstitution(const TMatrix* U, const TMatrix* V, const TVector* W, TVector* StdErrs, TVector* X,
                         const TVector* B) {
  if (U == nullptr || V == nullptr || W == nullptr || X == nullptr || B == nullptr) return false;
  const int m = U->NrOfRows(), n = U->NrOfColumns();
  if (n == 0) return true;
  const std::vector<double> w = DenseVector(W, n), b = DenseVector(B, m);
  std::vector<double> vCopy;
  const double* v = V->Data();
  std::ptrdiff_t ldv = V->Stride();
  // A V smaller than n x n is replaced by a dense n x n copy padded with zeros, with stride n.
  if (V->NrOfColumns() < n || V->NrOfRows() < n) {
    vCopy = DenseBlock(V, n, n);
    v = vCopy.data();
    ldv = n;
  }
  // Standard errors are computed only when StdErrs is given; otherwise the kernel receives null.
  std::vector<double> x(n), errs(StdErrs != nullptr ? n : 0);
  SVDBackSubstitution(U->Data(), m, n, U->Stride(), w.data(), v, ldv, b.data(), x.data(),
                      StdErrs != nullptr ? errs.data() : nullptr);
  // X and StdErrs grow only if they are shorter than n, and are written only after the kernel has
  // run.
  if (X->NrOfElem() < n && !X->Resize(n)) return false;
  std::copy(x.begin(), x.end(), X->Data());
  X->Changed();
  if (StdErrs != nullptr) {
    if (StdErrs->NrOfElem() < n && !StdErrs->Resize(n)) return false;
    std::copy(errs.begin(), errs.end(), StdErrs->Data());
    StdErrs->Changed();
  }
  return true;
}

}  // namespace QEL_matrix
