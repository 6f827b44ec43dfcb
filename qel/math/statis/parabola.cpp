/*
 * Fits y = k0 + k1 x + k2 x^2 by least squares. It centres x and y at their means and sums powers
 * of the centred values in long double. It then solves the normal equations for the centred
 * coefficients c0, c1 and c2, and expands the result back into powers of x.
 */
#include <qel/math/statis/parabola.h>

namespace QEL_statis {

void FitParabola(const QEL_matrix::TMatrix& XY, int32_t N, double& k0, double& k1, double& k2, double& FitQual) {
  double mx, my, var;
  XY.MeanVar(1, 1, 1, N, mx, var);
  XY.MeanVar(2, 1, 2, N, my, var);
  long double su = 0, sv = 0, suu = 0, svv = 0, suv = 0, suuv = 0, suuu = 0, suuuu = 0;
  const double* p = XY.Data();
  const std::ptrdiff_t st = XY.Stride();
  for (int32_t i = 0; i < N; ++i) {
    long double u = p[i * st] - mx, v = p[i * st + 1] - my, uu = u * u;
    su += u; sv += v; suu += uu; svv += v * v; suv += u * v;
    suuv += uu * v; suuu += uu * u; suuuu += uu * uu;
  }
  const long double n = N;
  long double D1 = n * suu - su * su, E = n * suuv - suu * sv, F = n * suuu - suu * su, G = n * suv - su * sv,
              H = n * suuuu - suu * suu;
  // When D1 H equals F F the system for c2 is singular, as with all x equal, so c2 is set to 0
  // instead of dividing by zero; c1 is guarded the same way by D1.
  long double c2 = D1 * H == F * F ? 0 : (D1 * E - F * G) / (D1 * H - F * F);
  long double c1 = D1 == 0 ? 0 : (G - F * c2) / D1;
  long double c0 = (sv - c1 * su - c2 * suu) / n;
  k2 = static_cast<double>(c2);
  // Expanding c0 + c1 (x - mx) + c2 (x - mx)^2 + my gives k1 = c1 - 2 c2 mx and k0 = c2 mx^2 - c1
  // mx + c0 + my.
  k1 = static_cast<double>(c1 - 2 * c2 * mx);
  k0 = static_cast<double>(static_cast<long double>(mx) * mx * c2 + c0 - mx * c1 + my);
  long double den = svv - sv * sv / n;
  // r^2 is the explained sum of squares over the total one; a constant y gives den 0 and the fixed
  // value 1.
  FitQual = den == 0 ? 1.0 : static_cast<double>((sv * c0 + c1 * suv + c2 * suuv - sv * sv / n) / den);
}

}  // namespace QEL_statis
