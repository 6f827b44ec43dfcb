// Uses the libraries through their umbrella headers and one module header,
// next to a header of its own named like one of ours.
#include "math/vector/vector.h"

#include <qel/base.h>
#include <qel/math.h>
#include <qel/math/matrix/matrix.h>
#include <qel/platform.h>
// The other libraries' umbrella headers must compile on their own too.
#if __has_include(<qel/geo.h>)
#include <qel/geo.h>
#endif
#if __has_include(<qel/chem.h>)
#include <qel/chem.h>
#endif

#include <cmath>
#include <cstdio>

int main() {
  app::Vector own{3, 4};
  QEL_vector::TVector v;
  if (!v.Resize(3)) return 1;
  v.SetVal(1, 1.0);
  v.SetVal(2, 2.0);
  v.SetVal(3, own.y + 2.0);
  double mean = 0, var = 0;
  v.MeanVar(1, 3, mean, var);
  QEL_matrix::TMatrix m;
  m.Resize(2, 2);
  m.SetVal(1, 1, 4);
  m.SetVal(2, 2, 2);
  const long double det = m.Determinant();
  std::printf("mean %g det %g\n", mean, static_cast<double>(det));
  return mean == 3.0 && det == 8.0L ? 0 : 1;
}
