/*
 * Holds the ellipsoid tables and the formulas that relate the two semi-axes, the squared
 * eccentricity and the reciprocal flattening. Three parallel arrays share one index, the
 * TGeoEllipsoid value: identifier, display name and the (a, b) semi-axes in metres. The conversion
 * functions take either an enum value, read through the axes table, or raw numbers, and all of
 * them use a reciprocal flattening of 0 to mean a sphere. FindGeoEllipsoid maps text back to an
 * index by searching the identifier and name tables.
 */
#include <qel/geo/geobasics/ellipsoids.h>

#include <cmath>
#include <strings.h>

namespace QEL_geobasics {

// Row i of this table, of GeoEllipsoidName and of GeoEllipsoidData belong together. Each
// identifier starts with the three characters that FindGeoEllipsoid skips to allow a short form.
const char* const GeoEllipsoidId[kGeoEllipsoidCount] = {
    "gelWGS84",
    "gelWGS72",
    "gelWGS66",
    "gelWGS60",
    "gelClrk80RGS",
    "gelClrk66",
    "gelBess41",
    "gelBess41Jap",
    "gelBess41Nam",
    "gelNewInt67",
    "gelInt24",
    "gelEver69",
    "gelEver56",
    "gelEver48",
    "gelEver30Ind",
    "gelEverPak",
    "gelEverest",
    "gelGRS80",
    "gelAiry30",
    "gelModifAiry",
    "gelFish68",
    "gelFish60",
    "gelModifFish60",
    "gelAuNat65",
    "gelKrass40",
    "gelHough60",
    "gelSphere",
    "gelIndo74",
    "gelHelm06",
    "gelSGS85",
    "gelSAm69",
    "gelATS77",
    "gelAuthSph",
    "gelBesselMod",
    "gelCGCS2000",
    "gelClrk58",
    "gelClrk66Mich",
    "gelClrk80",
    "gelClrk80Arc",
    "gelClrk80Benoit",
    "gelClrk80IGN",
    "gelClrk80intfoot",
    "gelClrk80SGA22",
    "gelDan76",
    "gelEver30",
    "gelEver75",
    "gelGEM10C",
    "gelGRS67",
    "gelGRS67Mod",
    "gelHughes80",
    "gelIAG75",
    "gelInt24AuthSph",
    "gelOSU86F",
    "gelOSU91A",
    "gelPlessis17",
    "gelPopVisSphere",
    "gelPZ90",
    "gelStruve60",
    "gelWarOffice",
    "gelHongKong63",
    "gelNahrwan29"};

const char* const GeoEllipsoidName[kGeoEllipsoidCount] = {
    "WGS 1984",
    "WGS 1972",
    "WGS 1966",
    "WGS 1960",
    "Clarke 1880 RGS",
    "Clarke 1866",
    "Bessel 1841",
    "Bessel 1841 (Japan)",
    "Bessel 1841 (Namibia)",
    "New International 1967",
    "International 1924",
    "Everest 1969 (Malaysia)",
    "Everest 1956 (India)",
    "Everest 1948",
    "Everest 1830 (India 1937 adj.)",
    "Everest (Pakistan)",
    "Everest (1967 Definition)",
    "GRS 1980",
    "Airy 1830",
    "Modified Airy",
    "Fisher 1968",
    "Fisher 1960",
    "Modified Fisher 1960",
    "Australian Nat 1965",
    "Krassovsky 1940",
    "Hough 1960",
    "Normal Sphere",
    "Indonesian 1974",
    "Helmert 1906",
    "SGS 1985",
    "South American 1969",
    "ATS77",
    "Authalic Sphere",
    "Bessel Modified",
    "CGCS2000",
    "Clarke 1858",
    "Clarke 1866 Michigan",
    "Clarke 1880",
    "Clarke 1880 (Arc)",
    "Clarke 1880 (Benoit)",
    "Clarke 1880 (IGN)",
    "Clarke 1880 (international foot)",
    "Clarke 1880 (SGA 1922)",
    "Danish 1876",
    "Everest (1830 Definition)",
    "Everest 1830 (1975 Definition)",
    "GEM 10C",
    "GRS 1967",
    "GRS 1967 Modified",
    "Hughes 1980",
    "IAG 1975",
    "International 1924 Authalic Sphere",
    "OSU86F",
    "OSU91A",
    "Plessis 1817",
    "Popular Visualisation Sphere",
    "PZ-90",
    "Struve 1860",
    "War Office",
    "Hong Kong 1963",
    "Nahrwan 1929"};

// Semi-major axis a, then semi-minor axis b, in metres; rows with a equal to b are spheres.
const TGeoEllipsoidAxes GeoEllipsoidData[kGeoEllipsoidCount] = {
    {6378137.0, 6356752.314245},
    {6378135.0, 6356750.519915},
    {6378145.0, 6356759.769356},
    {6378165.0, 6356783.286959},
    {6378249.145, 6356514.86955},
    {6378206.4, 6356583.8},
    {6377397.155, 6356078.96284},
    {6377397.155, 6356078.963},
    {6377483.865, 6356165.382966},
    {6378157.5, 6356772.2},
    {6378388.0, 6356911.94613},
    {6377295.664, 6356094.667915},
    {6377301.243, 6356100.228368},
    {6377304.063, 6356103.039},
    {6377276.3452, 6356075.4133},
    {6377309.613, 6356108.570542},
    {6377298.556, 6356097.550301},
    {6378137.0, 6356752.31414},
    {6377563.396, 6356256.91},
    {6377340.189, 6356034.448},
    {6378150.0, 6356768.337303},
    {6378166.0, 6356784.283666},
    {6378155.0, 6356773.3205},
    {6378160.0, 6356774.719},
    {6378245.0, 6356863.0188},
    {6378270.0, 6356794.343479},
    {6370997.0, 6370997.0},
    {6378160.0, 6356774.504086},
    {6378200.0, 6356818.169628},
    {6378136.0, 6356751.301569},
    {6378160.0, 6356774.719},
    {6378135.0, 6356750.304922},
    {6371000.0, 6371000.0},
    {6377492.018, 6356173.508713},
    {6378137.0, 6356752.31414},
    {6378293.6452, 6356617.987671},
    {6378450.0475, 6356826.62144},
    {6378249.1448, 6356514.966196},
    {6378249.145, 6356514.966399},
    {6378300.789, 6356566.435},
    {6378249.2, 6356515.0},
    {6378306.3696, 6356571.996},
    {6378249.2, 6356514.996942},
    {6377019.2567, 6355762.525844},
    {6377299.3656, 6356098.35901},
    {6377299.151, 6356098.14512},
    {6378137.0, 6356752.314245},
    {6378160.0, 6356774.516091},
    {6378160.0, 6356774.719195},
    {6378273.0, 6356889.449},
    {6378140.0, 6356755.288158},
    {6371228.0, 6371228.0},
    {6378136.2, 6356751.516927},
    {6378136.3, 6356751.616592},
    {6376523.0, 6355862.933256},
    {6378137.0, 6378137.0},
    {6378136.0, 6356751.361746},
    {6378298.3, 6356657.14267},
    {6378300.0, 6356751.689189},
    {6378235.6, 6356560.13971},
    {6378300.782, 6356566.42744}};

// The minor axis is b = a (1 - 1/rf); with a = 6378137 and rf = 298.257223563 this gives b of
// about 6356752.314. A value of 0 stands for a sphere and returns a unchanged.
double EllipsoidMinAxFlat(double MajorAxis, double RecipFlattening) {
  if (RecipFlattening < 0) throw EQELGeoBasicsError("invalid reciprocal flattening");
  if (RecipFlattening == 0) return MajorAxis;
  return MajorAxis * (1 - 1 / RecipFlattening);
}

// b = a sqrt(1 - e²), the inverse of GeoEllEccSquared on the axes.
double EllipsoidMinAxEcc(double MajorAxis, double EccSquared) {
  if (EccSquared < 0) throw EQELGeoBasicsError("invalid eccentricity");
  return MajorAxis * std::sqrt(1 - EccSquared);
}

double GeoEllEccSquared(TGeoEllipsoid Ellipsoid) {
  const TGeoEllipsoidAxes& e = GeoEllipsoidData[Ellipsoid];
  return GeoEllEccSquared(e.a, e.b);
}

double GeoEllEccSquared(double Axis1, double Axis2) {
  // Dividing the smaller axis by the larger makes the argument order irrelevant. For WGS 84, q is
  // about 0.9966472 and 1 - q² is about 0.0066944.
  const double q = Axis2 > Axis1 ? Axis1 / Axis2 : Axis2 / Axis1;
  return 1 - q * q;
}

double GeoEllEccSquared(double RecipFlattening) {
  // With f = 1/rf, e² = 2f - f². rf = 298.257223563 gives f of about 0.0033528 and e² of about
  // 0.0066944, the same as from the axes.
  if (RecipFlattening == 0) return 0;
  const double f = 1 / RecipFlattening;
  return 2 * f - f * f;
}

double RecipFlattening(TGeoEllipsoid Ellipsoid) {
  const TGeoEllipsoidAxes& e = GeoEllipsoidData[Ellipsoid];
  return RecipFlattening(e.a, e.b);
}

double RecipFlattening(double MajorAxis, double MinorAxis) {
  // Equal axes return 0 rather than dividing by zero. WGS 84's axes give 1/(1 - 0.99664719), about
  // 298.2572.
  if (MajorAxis == MinorAxis) return 0;
  return 1 / (1 - MinorAxis / MajorAxis);
}

double RecipFlattening(double EccSquared) {
  // Written as a negated range test, so NaN throws as well; e² = 0 returns the sphere value 0.
  if (!(EccSquared >= 0 && EccSquared <= 1)) throw EQELGeoBasicsError("invalid eccentricity");
  if (EccSquared == 0) return 0;
  // Uses sqrt(1 - e²) = b/a, so this is 1/(1 - b/a), as in the axes form.
  return 1 / (1 - std::sqrt(1 - EccSquared));
}

bool FindGeoEllipsoid(const std::string& Text, TGeoEllipsoid& Ellipsoid) {
  for (int i = 0; i < kGeoEllipsoidCount; ++i) {
    // Compares case-insensitively with the identifier, with the identifier minus its first three
    // characters ("Clrk66" matches gelClrk66), and with the display name. The first row that
    // matches wins.
    if (strcasecmp(Text.c_str(), GeoEllipsoidId[i]) == 0 || strcasecmp(Text.c_str(), GeoEllipsoidId[i] + 3) == 0 ||
        strcasecmp(Text.c_str(), GeoEllipsoidName[i]) == 0) {
      Ellipsoid = static_cast<TGeoEllipsoid>(i);
      return true;
    }
  }
  // On no match, Ellipsoid is left as the caller passed it.
  return false;
}

}  // namespace QEL_geobasics
