// The constant tables: ellipsoids against their defining values, datums and
// countries against the reference data files they were generated from, and
// the ellipsoid parameter functions.
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <qel/geo/geobasics/geobasics.h>

using namespace QEL_geobasics;

namespace {

// Splits one CSV record (double-quoted text fields without embedded quotes).
std::vector<std::string> SplitCsv(const std::string& line) {
  // The field list starts with one empty field, so an empty line gives one empty field and n
  // unquoted commas give n+1 fields. Quote characters only toggle the quoted state and are
  // dropped, so "a,b",c yields the two fields a,b and c.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// The rows of a data file as maps column name -> text.
std::vector<std::map<std::string, std::string>> ReadCsv(const std::string& name) {
  // The path comes from the QEL_DATA_DIR macro and its geobasics subdirectory.
  std::ifstream in(std::string(QEL_DATA_DIR) + "/geobasics/" + name);
  // EXPECT is used because ASSERT cannot appear in a function that returns a value. A file that
  // cannot be opened yields no rows, so the caller's row-count assertion then fails.
  EXPECT_TRUE(in) << name;
  std::string line;
  // The first line is the header, and its field texts become the keys of every row map.
  std::getline(in, line);
  const auto header = SplitCsv(line);
  std::vector<std::map<std::string, std::string>> rows;
  while (std::getline(in, line)) {
    const auto fields = SplitCsv(line);
    EXPECT_EQ(fields.size(), header.size()) << line;
    std::map<std::string, std::string> row;
    // Only columns present in both the header and the record are filled. A short record gives a
    // row without some keys, and the callers' r.at then throws for them.
    for (size_t i = 0; i < header.size() && i < fields.size(); ++i) row[header[i]] = fields[i];
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

TEST(Ellipsoids, IdentifiersFollowTheEnumerationAndSpheresAreRound) {
// #e spells the enumerator as text, so each entry of GeoEllipsoidId must read exactly like its
// enumerator.
#define CHECK_ID(e) EXPECT_STREQ(GeoEllipsoidId[e], #e)
  CHECK_ID(gelWGS84); CHECK_ID(gelClrk80RGS); CHECK_ID(gelEver30Ind); CHECK_ID(gelGRS80);
  CHECK_ID(gelSphere); CHECK_ID(gelAuthSph); CHECK_ID(gelCGCS2000); CHECK_ID(gelClrk80);
  CHECK_ID(gelEver30); CHECK_ID(gelInt24AuthSph); CHECK_ID(gelPopVisSphere); CHECK_ID(gelNahrwan29);
#undef CHECK_ID
  // Spheres are the rows with a equal to b; their number is checked once the loop has seen every
  // row of the table.
  int spheres = 0;
  for (int i = 0; i < kGeoEllipsoidCount; ++i) {
    const auto& e = GeoEllipsoidData[i];
    // Every identifier, including those not listed above, carries the gel prefix and has a
    // non-empty display name.
    ASSERT_STREQ(std::string(GeoEllipsoidId[i]).substr(0, 3).c_str(), "gel") << i;
    ASSERT_GT(std::strlen(GeoEllipsoidName[i]), 0u) << i;
    // Every figure of the earth lies between 6,355 and 6,380 km with 1/f
    // between 290 and 310, or is a sphere.
    ASSERT_TRUE(e.a > 6.37e6 && e.a < 6.38e6) << GeoEllipsoidId[i];
    // b never exceeds a, so no flattening is negative.
    ASSERT_LE(e.b, e.a) << GeoEllipsoidId[i];
    // Exact equality marks a sphere. For a sphere, both the reciprocal flattening and the squared
    // eccentricity are reported as 0 rather than as an infinite 1/f.
    if (e.a == e.b) {
      ++spheres;
      EXPECT_EQ(RecipFlattening(static_cast<TGeoEllipsoid>(i)), 0);
      EXPECT_EQ(GeoEllEccSquared(static_cast<TGeoEllipsoid>(i)), 0);
    } else {
      // For a true ellipsoid, 1/f must lie strictly between 290 and 310.
      const double rf = RecipFlattening(static_cast<TGeoEllipsoid>(i));
      EXPECT_TRUE(rf > 290 && rf < 310) << GeoEllipsoidId[i] << " 1/f " << rf;
    }
  }
  // Exactly four rows of the table are spheres.
  EXPECT_EQ(spheres, 4);
  // EXPECT_EQ on doubles requires the table to hold the defining values bit for bit, not just to
  // within rounding.
  EXPECT_EQ(GeoEllipsoidData[gelWGS84].a, 6378137.0);
  EXPECT_EQ(GeoEllipsoidData[gelWGS84].b, 6356752.314245);
  EXPECT_EQ(GeoEllipsoidData[gelEver30Ind].a, 6377276.3452);
  EXPECT_STREQ(GeoEllipsoidName[gelClrk80intfoot], "Clarke 1880 (international foot)");
  EXPECT_STREQ(GeoEllipsoidName[gelNahrwan29], "Nahrwan 1929");
  // Published 1/f of a few definitions.
  EXPECT_NEAR(RecipFlattening(gelWGS84), 298.257223563, 1e-6);
  EXPECT_NEAR(RecipFlattening(gelGRS80), 298.257222101, 1e-6);
  EXPECT_NEAR(RecipFlattening(gelInt24), 297.0, 1e-6);
  EXPECT_NEAR(RecipFlattening(gelKrass40), 298.3, 1e-6);
  EXPECT_NEAR(RecipFlattening(gelBess41), 299.1528128, 1e-6);
}

TEST(Ellipsoids, ParameterFunctions) {
  const double a = 6378137, b = 6356752.314245;
  // The eccentricity computed from two axes does not depend on their order.
  EXPECT_EQ(GeoEllEccSquared(b, a), GeoEllEccSquared(a, b));
  EXPECT_NEAR(GeoEllEccSquared(a, b), 0.00669437999014, 1e-13);  // b is rounded to the micrometre
  // GeoEllEccSquared also accepts a reciprocal flattening. For WGS 84 it agrees with the value
  // from the table's axes to 1e-13, and 1/f = 0 gives 0, the sphere.
  EXPECT_NEAR(GeoEllEccSquared(gelWGS84), GeoEllEccSquared(298.257223563), 1e-13);
  EXPECT_EQ(GeoEllEccSquared(0.0), 0);
  // From the two axes, 1/f comes back to the published value; equal axes give 0 rather than an
  // infinite result.
  EXPECT_NEAR(RecipFlattening(a, b), 298.257223563, 1e-6);
  EXPECT_EQ(RecipFlattening(a, a), 0);
  // With one argument, RecipFlattening takes a squared eccentricity, and 0 again stands for a
  // sphere.
  EXPECT_NEAR(RecipFlattening(GeoEllEccSquared(gelWGS84)), 298.257223563, 1e-6);
  EXPECT_EQ(RecipFlattening(0.0), 0);
  // EllipsoidMinAxFlat and EllipsoidMinAxEcc derive b from a and either 1/f or e²; a zero second
  // argument returns a unchanged.
  EXPECT_NEAR(EllipsoidMinAxFlat(a, 298.257223563), b, 1e-6);
  EXPECT_EQ(EllipsoidMinAxFlat(a, 0), a);
  EXPECT_NEAR(EllipsoidMinAxEcc(a, GeoEllEccSquared(a, b)), b, 1e-6);
  EXPECT_EQ(EllipsoidMinAxEcc(a, 0), a);
  // A plain function pointer suffices because every case below is a captureless lambda, which
  // converts to one.
  struct TBad {
    double (*call)();
    const char* message;
  };
  const TBad bad[] = {
      {[] { return EllipsoidMinAxFlat(6378137, -1); }, "invalid reciprocal flattening"},
      {[] { return EllipsoidMinAxEcc(6378137, -0.01); }, "invalid eccentricity"},
      {[] { return RecipFlattening(-0.01); }, "invalid eccentricity"},
      {[] { return RecipFlattening(1.01); }, "invalid eccentricity"},
      {[] { return RecipFlattening(NAN); }, "invalid eccentricity"},
  };
  // Each call must throw EQELGeoBasicsError with exactly the listed text. A normal return is
  // reported as a failure, and any other exception type escapes and fails the test.
  for (const auto& c : bad) {
    try {
      c.call();
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const EQELGeoBasicsError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // Among the tested values, a negative e², an e² above 1 and NaN are refused. e² = 1 itself is
  // accepted and gives 1/f = 1.
  EXPECT_EQ(RecipFlattening(1.0), 1);  // the degenerate but valid end of the range
}

TEST(Ellipsoids, FoundByIdentifierOrName) {
  // e starts at a value that none of the lookups below produce, so each successful call visibly
  // changes it.
  TGeoEllipsoid e = gelSphere;
  EXPECT_TRUE(FindGeoEllipsoid("gelInt24", e));
  EXPECT_EQ(e, gelInt24);
  // Lookup also succeeds for the lowercase texts "wgs72" and "airy 1830".
  EXPECT_TRUE(FindGeoEllipsoid("wgs72", e));
  EXPECT_EQ(e, gelWGS72);
  EXPECT_TRUE(FindGeoEllipsoid("airy 1830", e));
  EXPECT_EQ(e, gelAiry30);
  // The bare prefix and the empty string find nothing, and a failed lookup leaves e as the last
  // success set it.
  EXPECT_FALSE(FindGeoEllipsoid("gel", e));
  EXPECT_FALSE(FindGeoEllipsoid("", e));
  EXPECT_EQ(e, gelAiry30);
}

TEST(Datums, EveryRowEqualsTheReferenceData) {
  const auto rows = ReadCsv("datums.csv");
  // The data file must have exactly one row per datum in the table.
  ASSERT_EQ(rows.size(), static_cast<size_t>(kGeoDatumCount));
  // Rows whose published parameters are on Everest 1830 (1937 adjustment).
  const std::map<int, TGeoEllipsoid> moved = {{112, gelEver30Ind}, {115, gelEver30Ind}, {116, gelEver30Ind},
                                              {117, gelEver30Ind}, {118, gelEver30Ind}, {123, gelEver30Ind}};
  // Each CSV row is looked up by its number column. This checks both that every number resolves
  // and that the record's fields match the row.
  for (const auto& r : rows) {
    const int n = std::stoi(r.at("number"));
    const TGeoDatum* d = GeoDatum(n);
    ASSERT_NE(d, nullptr) << n;
    EXPECT_EQ(d->Name, r.at("name")) << n;
    EXPECT_EQ(d->Area, r.at("area")) << n;
    // The stored name and area texts must stay within 33 and 35 characters.
    EXPECT_LE(std::strlen(d->Name), 33u) << n;
    EXPECT_LE(std::strlen(d->Area), 35u) << n;
    // For the six rows in moved, the data file names gelEver30 while the table uses gelEver30Ind.
    // Every other row must name the table's ellipsoid by its identifier.
    const auto m = moved.find(n);
    if (m != moved.end()) {
      EXPECT_EQ(r.at("ellipsoid"), "gelEver30") << n;
      EXPECT_EQ(d->Ellipsoid, m->second) << n;
    } else {
      EXPECT_EQ(GeoEllipsoidId[d->Ellipsoid], r.at("ellipsoid")) << n;
    }
    // std::stod of the file text must give the same double as the table's literal, so all seven
    // parameters match exactly.
    EXPECT_EQ(d->DX, std::stod(r.at("dx"))) << n;
    EXPECT_EQ(d->DY, std::stod(r.at("dy"))) << n;
    EXPECT_EQ(d->DZ, std::stod(r.at("dz"))) << n;
    EXPECT_EQ(d->ScalePPM, std::stod(r.at("scale_ppm"))) << n;
    EXPECT_EQ(d->RotX, std::stod(r.at("rot_x"))) << n;
    EXPECT_EQ(d->RotY, std::stod(r.at("rot_y"))) << n;
    EXPECT_EQ(d->RotZ, std::stod(r.at("rot_z"))) << n;
  }
  // Numbers outside the table, including 0 and negative ones, give nullptr instead of a record.
  EXPECT_EQ(GeoDatum(0), nullptr);
  EXPECT_EQ(GeoDatum(272), nullptr);
  EXPECT_EQ(GeoDatum(-5), nullptr);
}

TEST(Datums, RowsWithFixedValues) {
  struct TRow {
    int n;
    const char* name;
    TGeoEllipsoid ellipsoid;
    // p holds the seven parameters in the order of got below: DX, DY, DZ, ScalePPM, RotX, RotY,
    // RotZ.
    double p[7];
  };
  // Rows 59 and 62 share a name but have different parameters, so datums are told apart by number,
  // not by name.
  const TRow fixed[] = {
      {1, "ACCRA", gelWarOffice, {-199.0, 32.0, 322.0, 0, 0, 0, 0}},
      {13, "RD, AMERSFOORT", gelBess41, {565.0, 49.9, 465.8, 4.08, -0.409, 0.36, -1.869}},
      {59, "EUROPEAN DATUM 1950", gelInt24, {-87.0, -98.0, -121.0, 0, 0, 0, 0}},
      {62, "EUROPEAN DATUM 1950", gelInt24, {-81.1, -89.4, -115.8, -0.54, 0.485, 0.024, 0.413}},
      {183, "ORDNANCE GB 1936", gelAiry30, {446.448, -125.157, 542.06, -20.49, 0.15, 0.247, 0.8421}},
      {262, "TOKYO", gelBess41, {-148.0, 507.0, 685.0, 0, 0, 0, 0}},
      {268, "WORLD GEODETIC SYSTEM 1972", gelWGS72, {0, 0, 4.5, 0.219, 0, 0, 0.554}},
      {269, "WORLD GEODETIC SYSTEM 1984", gelWGS84, {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& f : fixed) {
    const TGeoDatum& d = *GeoDatum(f.n);
    EXPECT_STREQ(d.Name, f.name);
    EXPECT_EQ(d.Ellipsoid, f.ellipsoid) << f.n;
    const double got[7] = {d.DX, d.DY, d.DZ, d.ScalePPM, d.RotX, d.RotY, d.RotZ};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(got[i], f.p[i]) << f.n << " parameter " << i;
  }
  // Names keep the reference text verbatim, including the trailing space and the question mark.
  EXPECT_STREQ(GeoDatum(216)->Name, "QORNOQ ");
  EXPECT_STREQ(GeoDatum(123)->Name, "KANDAWALA JACKSON?");
  // The datums on WGS 84 with zero parameters are WGS 84 itself.
  for (int n : {86, 91, 98, 111, 126, 133, 152, 154, 155, 157, 243, 269}) {
    // These twelve datums all lie on WGS 84 with every parameter exactly zero.
    const TGeoDatum& d = *GeoDatum(n);
    EXPECT_EQ(d.Ellipsoid, gelWGS84) << n;
    EXPECT_EQ(d.DX == 0 && d.DY == 0 && d.DZ == 0 && d.ScalePPM == 0 && d.RotX == 0 && d.RotY == 0 && d.RotZ == 0,
              true)
        << n;
  }
}

TEST(Countries, EveryRowEqualsTheReferenceData) {
  const auto rows = ReadCsv("countries.csv");
  ASSERT_EQ(rows.size(), static_cast<size_t>(kCountryCount));
  for (const auto& r : rows) {
    // The index column is the position in CountryData and is checked to lie in 0..kCountryCount-1
    // before it is used.
    const int i = std::stoi(r.at("index"));
    ASSERT_TRUE(i >= 0 && i < kCountryCount);
    const TCountryInfo& c = CountryData[i];
    EXPECT_EQ(c.Name, r.at("name")) << i;
    EXPECT_EQ(c.FIPSCode, r.at("fips")) << i;
    EXPECT_EQ(c.ISOAlpha2, r.at("iso2")) << i;
    EXPECT_EQ(c.ISOAlpha3, r.at("iso3")) << i;
    EXPECT_EQ(c.Latitude, std::stod(r.at("lat"))) << i;
    EXPECT_EQ(c.Longitude, std::stod(r.at("lon"))) << i;
    EXPECT_EQ(c.Capital, r.at("capital")) << i;
    EXPECT_EQ(c.CapitalLat, std::stod(r.at("capital_lat"))) << i;
    EXPECT_EQ(c.CapitalLong, std::stod(r.at("capital_lon"))) << i;
    const std::string elevation = r.at("capital_elevation_m");
    // An empty elevation cell stands for 0 in the table.
    EXPECT_EQ(c.CapitalElevation, elevation.empty() ? 0 : std::stoi(elevation)) << i;
    // Names are limited to 40 characters and capitals to 31.
    EXPECT_LE(std::strlen(c.Name), 40u) << i;
    EXPECT_LE(std::strlen(c.Capital), 31u) << i;
    // Each name must compare greater than the one before it as a std::string. The table is
    // therefore in strictly ascending byte order, with no duplicate names.
    if (i > 0) {
      EXPECT_LT(std::string(CountryData[i - 1].Name), std::string(c.Name)) << i;
    }
  }
}

TEST(Countries, RowsWithFixedValues) {
  struct TRow {
    int i;
    const char *name, *fips, *iso2, *iso3;
    double lat, lon;
    const char* capital;
    double clat, clon;
    int elevation;
  };
  // Antarctica has an empty capital, the pole as its capital position, and elevation 0.
  const TRow fixed[] = {
      {0, "Afghanistan", "af", "af", "afg", 33.0, 65.0, "Kabul", 34.5309, 69.1368, 1807},
      {7, "Antarctica", "ay", "aq", "ata", -90.0, 0.0, "", -90.0, 0.0, 0},
      {157, "Norway", "no", "no", "nor", 62.0, 10.0, "Oslo", 59.9379, 10.7123, 12},
      {197, "Svalbard", "sv", "sj", "sjm", 78.0, 20.0, "Longyearbyen", 78.2186, 15.6488, 199},
      {230, "Zimbabwe", "zi", "zw", "zwe", -20.0, 30.0, "Harare", -17.8292, 31.054, 1480},
  };
  for (const auto& f : fixed) {
    const TCountryInfo& c = CountryData[f.i];
    EXPECT_STREQ(c.Name, f.name);
    EXPECT_STREQ(c.FIPSCode, f.fips);
    EXPECT_STREQ(c.ISOAlpha2, f.iso2);
    EXPECT_STREQ(c.ISOAlpha3, f.iso3);
    EXPECT_EQ(c.Latitude, f.lat);
    EXPECT_EQ(c.Longitude, f.lon);
    EXPECT_STREQ(c.Capital, f.capital);
    EXPECT_EQ(c.CapitalLat, f.clat);
    EXPECT_EQ(c.CapitalLong, f.clon);
    EXPECT_EQ(c.CapitalElevation, f.elevation);
  }
  // Two names of one country share a single field, separated by a semicolon.
  EXPECT_STREQ(CountryData[33].Name, "Burma;Myanmar");
}
