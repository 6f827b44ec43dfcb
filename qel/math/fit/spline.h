// Cubic splines on sorted knots: the interpolating spline (natural ends or
// given end slopes) and Reinsch's penalised smoothing spline. Both set up
// in O(n) by a banded solve and evaluate in O(log n); exact for data on a
// cubic (interpolation) or a straight line (any smoothing).
#pragma once

#include <span>
#include <vector>

namespace QEL_math2 {

// Second derivatives at the knots X (strictly increasing, two or more) of
// the interpolating spline through Y; at an end marked natural the second
// derivative is 0, otherwise the slope there is the given one.
std::vector<double> CubicSplineSecondDerivs(std::span<const double> X, std::span<const double> Y, bool Natural1,
                                            double Y1Dash, bool NaturalN, double YNDash);

// Value (and slope in Deriv) at x of the cubic spline with knot values Y
// and second derivatives Y2; beyond the ends the end pieces continue.
double EvalCubicSpline(std::span<const double> X, std::span<const double> Y, std::span<const double> Y2, double x,
                       double& Deriv);

// Reinsch's smoothing spline: minimises sum (Y_i - g_i)^2 + Lambda * the
// integral of g''^2 over natural cubic splines with knots X (strictly
// increasing, three or more). Smoothed receives g at the knots and
// SecondDerivs g'' there (both resized to n). Lambda 0 interpolates; large
// Lambda tends to the least-squares line. False for bad input (fewer than
// three knots, unsorted X, Lambda < 0 or not finite).
bool PenalizedCubicSpline(std::span<const double> X, std::span<const double> Y, double Lambda,
                          std::vector<double>& Smoothed, std::vector<double>& SecondDerivs);

}  // namespace QEL_math2
