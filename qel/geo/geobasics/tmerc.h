// Transverse Mercator (TM): the meridian arc and the Gauss-Krüger series of
// the projection and its inverse, in radians and metres, unscaled and
// without false origin (UTM adds those, see utm.h).
//
// ArcLengthOfMeridian sums the meridian-distance series in n = (a-b)/(a+b)
// to n^5 (error below 1e-8 m on the earth's ellipsoids). LatLongToTM and
// TMToLatLong are the classical series in powers of the longitude
// difference l (forward) or of the easting x (inverse) to the eighth power,
// with the footpoint latitude from the inverse meridian series. Against an
// exact transverse Mercator they agree to about 0.02 mm within 3 degrees of
// the central meridian and to below 1 mm at 6 degrees, at all latitudes up to
// 84; at 10 degrees the error reaches centimetres, and the series diverge as
// l approaches 90 degrees. Near the poles (where cos(lat) -> 0) the series
// stay finite. Sums and products in extended precision, sines and cosines in
// double (below a nanometre).
#pragma once

#include <cstdint>

#include <qel/geo/geobasics/ellipsoids.h>

namespace QEL_geobasics {

// Distance along the meridian from the equator to latitude Phi (radians), m.
double ArcLengthOfMeridian(double Phi, TGeoEllipsoid Ellipsoid);

// The central meridian of UTM zone 1..60 in radians ((6 Zone - 183) degrees);
// 0 for any other zone.
double UTMCentralMeridian(int32_t Zone);

// Latitude Phi and longitude Lambda (radians) to unscaled TM coordinates about
// the central meridian Lambda0 (radians; Lambda - Lambda0 is not normalised).
void LatLongToTM(double Phi, double Lambda, double Lambda0, TGeoEllipsoid Ellipsoid, double& X, double& Y);

// The inverse: unscaled TM coordinates X, Y (m) about Lambda0 to Phi, Lambda (radians).
void TMToLatLong(double X, double Y, double Lambda0, TGeoEllipsoid Ellipsoid, double& Phi, double& Lambda);

}  // namespace QEL_geobasics
