// Reference ellipsoids: the closed list of 61 built-in figures of the earth
// with their axes, and the relations between the axes, the flattening and
// the first eccentricity.
//
// Each ellipsoid is given by its semi-major axis a and semi-minor axis b in
// metres (GeoEllipsoidData); the flattening f = 1 - b/a and the squared
// eccentricity e^2 = 1 - b^2/a^2 follow from them. The axes are the values
// of the published definitions, rounded to the millimetre or better; for the
// ellipsoids defined by a and 1/f the stored b reproduces 1/f to about
// nine significant digits. Four entries are spheres (a = b): gelSphere,
// gelAuthSph, gelInt24AuthSph and gelPopVisSphere; their flattening,
// eccentricity and reciprocal flattening are 0.
//
// The functions are closed formulas in double precision (relative error a
// few units of the last place). They raise EQELGeoBasicsError only for
// arguments that describe no ellipsoid: a negative reciprocal flattening, a
// negative squared eccentricity, or one above 1 where 1/f is asked for.
#pragma once

#include <cstdint>
#include <string>

#include <qel/base/qelbase/qelbase.h>

namespace QEL_geobasics {

using QEL_qelbase::EQELGeoBasicsError;

enum TGeoEllipsoid : uint8_t {
  gelWGS84, gelWGS72, gelWGS66, gelWGS60, gelClrk80RGS, gelClrk66, gelBess41, gelBess41Jap, gelBess41Nam,
  gelNewInt67, gelInt24, gelEver69, gelEver56, gelEver48, gelEver30Ind, gelEverPak, gelEverest, gelGRS80,
  gelAiry30, gelModifAiry, gelFish68, gelFish60, gelModifFish60, gelAuNat65, gelKrass40, gelHough60,
  gelSphere, gelIndo74, gelHelm06, gelSGS85, gelSAm69, gelATS77, gelAuthSph, gelBesselMod, gelCGCS2000,
  gelClrk58, gelClrk66Mich, gelClrk80, gelClrk80Arc, gelClrk80Benoit, gelClrk80IGN, gelClrk80intfoot,
  gelClrk80SGA22, gelDan76, gelEver30, gelEver75, gelGEM10C, gelGRS67, gelGRS67Mod, gelHughes80, gelIAG75,
  gelInt24AuthSph, gelOSU86F, gelOSU91A, gelPlessis17, gelPopVisSphere, gelPZ90, gelStruve60, gelWarOffice,
  gelHongKong63, gelNahrwan29
};

// The number of built-in ellipsoids; valid values are 0 .. kGeoEllipsoidCount - 1.
inline constexpr int kGeoEllipsoidCount = 61;

// The hemisphere of a UTM zone, as the map calibration and the map view keep
// it; the conversion functions take a boolean southern-hemisphere flag.
enum THemisphere : uint8_t { hemiNorth, hemiSouth };

struct TGeoEllipsoidAxes {
  double a;  // semi-major axis, m
  double b;  // semi-minor axis, m
};

// Identifier (equal to the enumeration name, "gelWGS84" ...), display name
// ("WGS 1984" ...) and axes of each ellipsoid, indexed by TGeoEllipsoid.
extern const char* const GeoEllipsoidId[kGeoEllipsoidCount];
extern const char* const GeoEllipsoidName[kGeoEllipsoidCount];
extern const TGeoEllipsoidAxes GeoEllipsoidData[kGeoEllipsoidCount];

// Semi-minor axis from the semi-major axis and 1/f: a (1 - 1/RecipFlattening);
// 0 means a sphere and returns a. Negative: "invalid reciprocal flattening".
double EllipsoidMinAxFlat(double MajorAxis, double RecipFlattening);
// Semi-minor axis from the semi-major axis and e^2: a sqrt(1 - e^2).
// A negative e^2 raises "invalid eccentricity" (above 1 gives NaN).
double EllipsoidMinAxEcc(double MajorAxis, double EccSquared);

// Squared first eccentricity 1 - b^2/a^2: of a built-in ellipsoid; of two
// axes given in either order (the smaller over the larger); or from 1/f as
// 2f - f^2 (0 for a sphere, RecipFlattening = 0).
double GeoEllEccSquared(TGeoEllipsoid Ellipsoid);
double GeoEllEccSquared(double Axis1, double Axis2);
double GeoEllEccSquared(double RecipFlattening);

// Reciprocal flattening 1/(1 - b/a), 0 for a sphere: of a built-in
// ellipsoid; of the axes as given (no reordering); or from e^2 as
// 1/(1 - sqrt(1 - e^2)), where e^2 outside 0..1 raises "invalid eccentricity".
double RecipFlattening(TGeoEllipsoid Ellipsoid);
double RecipFlattening(double MajorAxis, double MinorAxis);
double RecipFlattening(double EccSquared);

// The ellipsoid whose identifier ("gelWGS84", also without the "gel" prefix)
// or display name equals Text, ignoring case; false when there is none.
[[nodiscard]] bool FindGeoEllipsoid(const std::string& Text, TGeoEllipsoid& Ellipsoid);

}  // namespace QEL_geobasics
