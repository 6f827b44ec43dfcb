/*
 * Moves a geodetic position from one datum to another through WGS 84 in Earth-centred Cartesian
 * coordinates. HelmertTransform converts on the source ellipsoid. ShiftByDatum then applies the
 * source's parameters forward and the target's with Sign -1. The result is converted back on the
 * target ellipsoid, and the shifts run in long double.
 */
#include <qel/geo/geobasics/datums.h>

#include <qel/geo/geobasics/geobasics_internal.h>
#include <qel/geo/geobasics/geocentric.h>

namespace QEL_geobasics {

namespace {

constexpr long double kArcSecond = internal::kPi / 180 / 3600;

// The position-vector Helmert step, small-angle form, with the parameters
// taken times Sign (+1 datum to WGS 84, -1 back).
void ShiftByDatum(const TGeoDatum& d, long double Sign, long double& X, long double& Y, long double& Z) {
  const long double rx = Sign * d.RotX * kArcSecond, ry = Sign * d.RotY * kArcSecond,
                    rz = Sign * d.RotZ * kArcSecond;
  const long double k = 1 + Sign * d.ScalePPM * 1e-6L;
  const long double x = k * (X - rz * Y + ry * Z) + Sign * d.DX;
  const long double y = k * (rz * X + Y - rx * Z) + Sign * d.DY;
  const long double z = k * (-ry * X + rx * Y + Z) + Sign * d.DZ;
  // Written back only after all three are computed, since each formula reads the old X, Y and Z.
  X = x;
  Y = y;
  Z = z;
}

}  // namespace

int32_t HelmertTransform(int32_t SourceDatum, double Lat, double Long, double Height, int32_t TargetDatum,
                         double& LatOut, double& LongOut, double& HeightOut) {
  int32_t status = 0;
  const TGeoDatum* source = GeoDatum(SourceDatum);
  const TGeoDatum* target = GeoDatum(TargetDatum);
  if (!source) status = -1;
  if (!target) status = -2;
  // A NaN latitude fails this test too and gets -3.
  if (!(Lat >= -90 && Lat <= 90)) status = -3;
  if (!(Long >= -180 && Long <= 180)) status = -4;
  if (!source || !target) {
    LatOut = Lat;
    LongOut = Long;
    HeightOut = Height;
    return status;
  }
  double x, y, z;
  GeoToCartesian(Lat, Long, Height, source->Ellipsoid, x, y, z);
  long double X = x, Y = y, Z = z;
  ShiftByDatum(*source, 1, X, Y, Z);
  ShiftByDatum(*target, -1, X, Y, Z);
  CartesianToGeo(static_cast<double>(X), static_cast<double>(Y), static_cast<double>(Z), target->Ellipsoid, LatOut,
                 LongOut, HeightOut);
  return status;
}

}  // namespace QEL_geobasics
