// The great-circle distance between two positions on a sphere.
//
// SphereGreatCircleDist takes the radius and two positions in degrees
// (latitude, longitude; north and east positive) and returns the length of
// the shorter great-circle arc between them in the unit of the radius.
//
// The central angle is atan2(|n1 x n2|, n1 . n2) of the two unit position
// vectors rather than the arc cosine of their dot product: the arc cosine
// loses half the digits for nearby and for nearly antipodal points (a 1 m
// distance on the Earth came out about 1e-8 relative off), while this form
// keeps the relative error near 1e-15 everywhere. The longitude difference is
// reduced in degrees before conversion, so longitudes given as 359 and -1
// count as one.
#pragma once

namespace QEL_math2 {

double SphereGreatCircleDist(double Radius, double Lat1, double Long1, double Lat2, double Long2);

}  // namespace QEL_math2
