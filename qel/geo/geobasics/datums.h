// Geodetic datums and the seven-parameter (Helmert) datum shift.
//
// GeoDatumData holds 271 datums, addressed by datum number 1..271 (datum n is
// GeoDatumData[n - 1]; GeoDatum(n) checks the number). Each carries its
// ellipsoid and the published shift from the datum to WGS 84: translations
// DX, DY, DZ in metres, a scale correction in ppm (k = 1 + ScalePPM 1e-6) and
// rotations RotX, RotY, RotZ in arc seconds in the position-vector convention:
//   X84 = DX + k ( X - rz Y + ry Z),  Y84 = DY + k (rz X + Y - rx Z),
//   Z84 = DZ + k (-ry X + rx Y + Z).
// Most sets are three-parameter sets (scale and rotations 0) of 1 to 25 m
// stated accuracy; national seven-parameter sets reach the metre or better.
// The data, its sources and the choices made are described in
// data/geobasics/README.md; the table is generated from data/geobasics/datums.csv.
//
// Rows to know about:
//  - 52 CYPRUS 1935, 77 ED50 Algeria, 99 HELSINKI KALLIO CHURCH, 238 SGS 85,
//    254 S-42 Afghanistan, 259 TIMBALAI 1968 (Bessel) and 261 TIMBALAI 1948
//    (Bessel) have no published parameters: all seven values are 0, so a
//    shift through them only changes the ellipsoid. Do not rely on them.
//  - 73 ED50 Former Yugoslavia N, 83 ED50 Oman and 85 ED79 Portugal carry
//    the mean set of the region that contains them (tens of metres).
//  - 112, 115-118 (INDIAN) and 123 (KANDAWALA) are on gelEver30Ind, the
//    Everest 1830 figure with the 1937 adjustment their parameters belong to.
//  - The datums on gelWGS84 with zero parameters (86, 91, 98, 111, 126, 133,
//    152, 154, 155, 157, 243, 269) are identical to WGS 84.
// Names and areas are descriptive only (upper-case names as commonly listed,
// odd spellings included) and no operation reads them.
#pragma once

#include <cstdint>

#include <qel/geo/geobasics/ellipsoids.h>

namespace QEL_geobasics {

struct TGeoDatum {
  const char* Name;  // datum name, at most 33 characters
  const char* Area;  // region or country of the parameter set, at most 35 characters
  TGeoEllipsoid Ellipsoid;
  double DX, DY, DZ;        // translation to WGS 84, m
  double ScalePPM;          // scale correction, ppm
  double RotX, RotY, RotZ;  // rotations, arc seconds, position-vector convention
};

inline constexpr int32_t kGeoDatumCount = 271;
inline constexpr int32_t kDatumWGS72 = 268;
inline constexpr int32_t kDatumWGS84 = 269;

extern const TGeoDatum GeoDatumData[kGeoDatumCount];

// The datum of the given number (1..271), or nullptr outside that range.
inline const TGeoDatum* GeoDatum(int32_t Number) {
  return Number >= 1 && Number <= kGeoDatumCount ? &GeoDatumData[Number - 1] : nullptr;
}

// Shifts a position from the source datum to the target datum through WGS 84:
// geodetic to Cartesian on the source ellipsoid, the source's seven
// parameters forward, the target's seven parameters negated, Cartesian to
// geodetic on the target ellipsoid. Negating the parameters is the usual
// first-order inverse; for the largest sets (20 ppm, 1 arc second) it
// departs from the exact inverse by about a centimetre, far below the
// accuracy of the sets themselves.
//
// Status: 0 success; -1 source datum outside 1..271; -2 target datum outside
// 1..271; -3 latitude outside -90..90; -4 longitude outside -180..180. The
// checks run in that order and the last failed one wins. With an invalid
// datum number (-1 or -2, or -3/-4 after an invalid datum) the table is not
// read and the result parameters hold the input position unchanged; a bad
// latitude or longitude alone does not stop the transformation, and the
// computed position is delivered with the status. Lat and Long in degrees,
// heights in metres above the ellipsoid. Never raises.
int32_t HelmertTransform(int32_t SourceDatum, double Lat, double Long, double Height, int32_t TargetDatum,
                         double& LatOut, double& LongOut, double& HeightOut);

}  // namespace QEL_geobasics
