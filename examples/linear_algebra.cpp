// Linear algebra: build a matrix, solve a system, invert, and look at the
// singular values and the condition number.
#include <iostream>

#include <qel/math/matrix/matrix.h>
#include <qel/math/vector/vector.h>

using QEL_matrix::TMatrix;
using QEL_vector::TVector;

int main() {
  // Rows as written; elements are addressed column first: a(2, 1) == 2.
  const TMatrix a{{4, 2, 0},
                  {2, 5, 3},
                  {0, 3, 6}};
  const TVector b{2, 10, 9};

  TVector x;
  if (!a.Solve(&b, &x)) {
    std::cerr << "the matrix is singular\n";
    return 1;
  }
  std::cout << "x = " << x << "\n";  // 0 1 1

  TVector check;
  if (!a.Multiply(&x, &check)) return 1;
  std::cout << "A x = " << check << "\n";

  std::cout << "det A = " << static_cast<double>(a.Determinant()) << "\n";
  std::cout << "condition number = " << a.ConditionNumber() << "\n";

  TMatrix inverse{{4, 2, 0}, {2, 5, 3}, {0, 3, 6}};
  if (!inverse.Invert()) return 1;
  std::cout << "inverse:\n" << inverse;

  // Checked access throws where GetVal quietly answers 0.
  try {
    std::cout << a(4, 1) << "\n";
  } catch (const QEL_qelbase::EQELMatrixError& e) {
    std::cout << "as expected: " << e.Message() << "\n";
  }
  return check(2) == 10 ? 0 : 1;
}
