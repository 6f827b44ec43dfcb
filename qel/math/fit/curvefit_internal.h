// The running sums of TCurveFit, shared by its implementation files.
#pragma once

#include <qel/math/fit/curvefit.h>

namespace QEL_math2 {

// All in extended precision; see EnterStatValue for what each point adds
// (tiny denominators are replaced by uc_MaxReal and flagged).
struct TCurveFit::Sums {
  long double x = 0, y = 0, x2 = 0, y2 = 0, d = 0, d2 = 0;
  long double xy = 0, x2y = 0, xy2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
  long double ry = 0, ry2 = 0, xry = 0;  // 1/y, 1/y^2, x/y
  long double rxy = 0;                   // 1/(x y)
  long double rx = 0, rx2 = 0, yrx = 0;  // 1/x, 1/x^2, y/x
  long double lx = 0, lx2 = 0, ylx = 0, xlx = 0;
  long double lxry = 0;  // ln x / y
  long double lxly = 0;  // ln x ln y
  long double ly = 0, ly2 = 0, xly = 0, x2ly = 0;
};

}  // namespace QEL_math2
