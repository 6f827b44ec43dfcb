// Universal Transverse Mercator (UTM) and Universal Polar Stereographic (UPS)
// coordinates on a built-in ellipsoid; latitudes and longitudes in degrees,
// eastings and northings in metres.
//
// UTM zones: 60 zones of 6 degrees from 180 W, latitude bands C..X of 8
// degrees (X is 12 degrees high) from 80 S to 84 N, with the exceptions of
// southern Norway (band V, 3..12 E is zone 32) and Svalbard (band X,
// 0..42 E is zones 31, 33, 35, 37). UTM is the transverse Mercator series of
// tmerc.h scaled by 0.9996 with a false easting of 500 km and a false
// northing of 10,000 km in the south: 0.02 mm within a standard zone, below
// 1 mm across the widened Norway and Svalbard zones.
//
// UPS is the polar stereographic projection of the ellipsoid with scale
// 0.994 at the pole and false easting and northing of 2,000 km, in closed
// form forward and with a Newton iteration (converging to rounding in a few
// steps) backward. It is meant for the polar caps (north of 84 N, south of
// 80 S) but valid over the whole hemisphere.
//
// The projection functions do not validate their inputs except as stated.
#pragma once

#include <cstdint>
#include <string>

#include <qel/geo/geobasics/ellipsoids.h>

namespace QEL_geobasics {

// The UTM zone (1..60) and band letter ('C'..'X' without I and O) of a
// position. The bounds -80, 84 and -180 are inclusive, 180 exclusive; outside
// them (or for NaN) Zone is 0 and Letter a space.
void GeoToUTMZone(double Lat, double Long, int32_t& Zone, char& Letter);
// The same as text, zone and letter ("32T"); empty outside the UTM grid.
std::string GeoToUTMZone(double Lat, double Long);

// Latitude and longitude to UTM. The zone is the one GeoToUTMZone gives for
// the longitude brought into -180..180 (so 180 E lies in zone 1); the
// hemisphere is not returned, the sign of Lat tells it (northing + 10,000 km
// when the unscaled northing is negative). Outside the UTM latitude range
// (80 S .. 84 N) or for a non-finite input, Zone is 0 and Easting and
// Northing are NaN: there is no UTM position there (see LatLongToUPS).
void LatLongToUTM(double Lat, double Long, TGeoEllipsoid Ellipsoid, int32_t& Zone, double& Easting,
                  double& Northing);

// UTM to latitude and longitude; SouthHemi removes the false northing of the
// south. The zone is not checked: outside 1..60 the central meridian is 0.
void UTMToLatLong(double Easting, double Northing, int32_t Zone, bool SouthHemi, TGeoEllipsoid Ellipsoid,
                  double& Lat, double& Long);

// Latitude and longitude to UPS about the pole of Lat's hemisphere (Lat >= 0:
// north). Either pole maps to (2000000, 2000000).
void LatLongToUPS(double Lat, double Long, TGeoEllipsoid Ellipsoid, double& X, double& Y);

// UPS about the north pole, or the south pole when SouthHemi, to latitude and
// longitude. The pole itself gives longitude 0.
void UPSToLatLong(double X, double Y, bool SouthHemi, TGeoEllipsoid Ellipsoid, double& Lat, double& Long);

}  // namespace QEL_geobasics
