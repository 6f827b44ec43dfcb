// Geodetic <-> earth-centred, earth-fixed Cartesian coordinates on a
// built-in ellipsoid.
//
// GeoToCartesian is the closed formula X = (N + h) cos(lat) cos(long),
// Y = (N + h) cos(lat) sin(long), Z = (N (1 - e^2) + h) sin(lat), with
// N = a / sqrt(1 - e^2 sin^2(lat)); exact up to rounding (well below a
// micrometre).
//
// CartesianToGeo is Bowring's closed formula: one parametric-latitude guess
// from the ratio Z/p (p = distance from the polar axis) and one correction,
// no iteration. Against an exact inversion the latitude agrees to better than
// 1e-10 degrees and the height to a few micrometres from the earth's surface
// up to 10,000 km; more than 3,000 km below the surface it degrades (1 cm
// at 5,000 km depth, metres near the centre).
// Longitude comes from atan2 and covers -180..180. On the polar axis
// (X = Y = 0) it returns latitude +-90 (the sign of Z; +90 at the centre),
// longitude 0 and the height |Z| - b. All angles in degrees, lengths in
// metres; sums and products in extended precision, the trigonometric
// functions in double (their rounding is below a nanometre).
#pragma once

#include <qel/geo/geobasics/ellipsoids.h>

namespace QEL_geobasics {

void GeoToCartesian(double Lat, double Long, double Height, TGeoEllipsoid Ellipsoid, double& X, double& Y, double& Z);

void CartesianToGeo(double X, double Y, double Z, TGeoEllipsoid Ellipsoid, double& Lat, double& Long, double& Height);

}  // namespace QEL_geobasics
