// The transverse Mercator kernels shared by the TM and UTM functions: they
// take the angles as sine/cosine or as an already formed longitude
// difference, so UTM need not round its central meridian through radians.
#pragma once

#include <qel/geo/geobasics/ellipsoids.h>

namespace QEL_geobasics::internal {

// Per-ellipsoid constants of the series, computed once.
struct TTMConstants {
  long double a2b;                       // a^2 / b
  long double ep2;                       // second eccentricity squared (a^2 - b^2) / b^2
  long double alpha;                     // (a + b)/2 (1 + n^2/4 + n^4/64)
  long double beta, gamma, delta, eps;   // meridian arc
  long double betaF, gammaF, deltaF, epsF;  // footpoint latitude
};
const TTMConstants& TMConstants(TGeoEllipsoid Ellipsoid);

long double MeridianArc(const TTMConstants& c, long double Phi, long double SinPhi, long double CosPhi);
// l = longitude difference from the central meridian, radians.
void TMForward(const TTMConstants& c, long double Phi, long double l, long double& X, long double& Y);
// Returns latitude and the longitude difference from the central meridian, radians.
void TMReverse(const TTMConstants& c, long double X, long double Y, long double& Phi, long double& l);

}  // namespace QEL_geobasics::internal
