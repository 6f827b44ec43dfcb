/*
 * Unit tests for TGeoCalibration and its document form: the graticule model interpolating between
 * traced parallels and meridians, the point-fitted models (affine, Miller, conic, UTM), the
 * capacity limits on points and lines, and the calibration document as written, parsed and loaded.
 * The three helpers each wrap a TStringStream: Write renders raw data with a model and identifier,
 * Parse reads it back through ParseCalibData, and Load hands it to a component. Each test builds
 * its own calibration, sets the model before adding points by the matching overload, then checks
 * conversions both ways. Many tests preset outputs to odd values to show that a failing call
 * writes nothing and changes no data.
 */
#include <qel/geo/geomap/calib.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <qel/base/streams/streams.h>
#include <qel/geo/geobasics/utm.h>

using namespace QEL_geomap;
using QEL_platform::TStringStream;

namespace {

// The tests search the result for exact substrings, so its \r\n line ends and number formats are
// part of what is checked.
std::string Write(const TCalibData& d, TCalibModel m, const std::string& id = "x") {
  TStringStream s;
  WriteRawCalDataToStream(s, true, id, d, m);
  return s.DataString();
}

// An empty identifier accepts a document of any id: later tests parse documents written with "x"
// or "a" this way.
bool Parse(const std::string& doc, TCalibData& d, TCalibModel& m, const std::string& id = "",
           std::vector<std::string>* notes = nullptr) {
  TStringStream s(doc);
  return ParseCalibData(s, id, d, m, notes);
}

// Unlike Parse, the component applies its own rules to what it reads, such as dropping a graticule
// line that Parse keeps.
bool Load(TGeoCalibration& c, const std::string& doc, const std::string& id = "") {
  TStringStream s(doc);
  return c.LoadCalDataFromXML(s, id);
}

// Parallels 50 and 51 at Y = 200 and 100, meridians 10 and 11 at X = 100
// and 300: straight lines, three points each.
void MakeGraticule(TGeoCalibration& c, bool secondMeridian = true) {
  // The points below give latitude = 52 - Y / 100 and longitude = 9.5 + X / 200, the two linear
  // relations every check on this graticule traces.
  c.SetImageSize(400, 300);
  c.SetCalibModel(cmParabolicIp);
  // Three points per line: a line of two takes no part in the interpolation, as the test below
  // shows.
  for (int x : {50, 150, 350}) {
    c.AddCalibPoint(gtlParallel, 50, x, 200);
    c.AddCalibPoint(gtlParallel, 51, x, 100);
  }
  for (int y : {20, 120, 280}) {
    c.AddCalibPoint(gtlMeridian, 10, 100, y);
    // Without the second meridian there is a single meridian, which leaves longitude with nothing
    // to interpolate between, so RecalcGratMat fails.
    if (secondMeridian) c.AddCalibPoint(gtlMeridian, 11, 300, y);
  }
}

}  // namespace

TEST(Calib, GraticuleInterpolatesBothWays) {
  TGeoCalibration c;
  MakeGraticule(c);
  EXPECT_TRUE(c.RecalcGratMat());
  bool ok = false;
  EXPECT_NEAR(c.CalcLatitude(120, 200, ok), 50, 1e-9);
  EXPECT_TRUE(ok);
  EXPECT_NEAR(c.CalcLatitude(120, 150, ok), 50.5, 1e-9);
  EXPECT_NEAR(c.CalcLongitude(200, 150, ok), 10.5, 1e-9);
  EXPECT_NEAR(c.CalcLatitude(10, 0, ok), 52, 1e-9);  // extrapolated beyond the outer lines
  int32_t x = -1, y = -1;
  // Y = (52 - 50.25) * 100 = 175 and X = (10.75 - 9.5) * 200 = 250.
  EXPECT_TRUE(c.CalcPixelCoords(50.25, 10.75, x, y));
  EXPECT_EQ(x, 250);
  EXPECT_EQ(y, 175);

  // A line of two points takes no part: it would otherwise pose as a curve
  // through pixel row 0.
  c.AddCalibPoint(gtlParallel, 60, 10, 10);
  c.AddCalibPoint(gtlParallel, 60, 20, 10);
  // Still 52 - 30 / 100 = 51.7: parallel 60 at row 10 would have bent the result had it counted,
  // and GratMat keeps its four rows.
  EXPECT_NEAR(c.CalcLatitude(120, 30, ok), 51.7, 1e-9);
  EXPECT_EQ(c.GratMat().size(), 4u);
  // A position no graticule line comes near (or not finite) has no pixel.
  for (double far : {1e25, -1e21, std::nan("")}) {
    // Preset to 7 so that an output written despite the failure would show.
    double px = 7, py = 7;
    EXPECT_FALSE(c.GeoToPixel(far, 10.5, px, py)) << far;
    EXPECT_FALSE(c.GeoToPixel(50.5, far, px, py)) << far;
    EXPECT_EQ(px, 7);
    double lat = 7, lon = 7;
    EXPECT_FALSE(c.PixelToGeo(far, far, lat, lon)) << far;
  }

  TGeoCalibration one;
  // Only meridian 10, so longitude cannot be found between two meridians.
  MakeGraticule(one, false);
  EXPECT_FALSE(one.RecalcGratMat());
  EXPECT_EQ(one.CalcLongitude(200, 150, ok), 0);
  EXPECT_FALSE(ok);
  x = y = 7;
  EXPECT_FALSE(one.CalcPixelCoords(50, 10, x, y));
  EXPECT_EQ(x, 7);
}

TEST(Calib, GraticuleIntersectionFailsWithoutConvergence) {
  TGeoCalibration c;
  c.SetCalibModel(cmParabolicIp);
  // Meridians of slope 2 against parallels of slope 1: the alternating
  // substitution diverges, which must give false rather than a position.
  for (int t : {0, 100, 200}) {
    // Parallels run along y = x and y = x + 100, meridians along x = 2y and x = 2y + 100.
    c.AddCalibPoint(gtlParallel, 0, t, t);
    c.AddCalibPoint(gtlParallel, 1, t, t + 100);
    c.AddCalibPoint(gtlMeridian, 0, 2 * t, t);
    c.AddCalibPoint(gtlMeridian, 1, 2 * t + 100, t);
  }
  // No SetImageSize here; the failure must come from the intersection alone, and x and y keep 3
  // and 4.
  int32_t x = 3, y = 4;
  EXPECT_FALSE(c.CalcPixelCoords(0.5, 0.5, x, y));
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
}

TEST(Calib, EditingCapacitiesAndWrongForms) {
  TGeoCalibration c;
  c.SetName("Map1");
  c.SetCalibModel(cmParabolicIp);
  // Ten points fill one line; the eleventh gives false rather than an exception.
  for (int k = 0; k < 10; ++k) EXPECT_TRUE(c.AddCalibPoint(gtlParallel, 1, k, k));
  EXPECT_FALSE(c.AddCalibPoint(gtlParallel, 1, 99, 99));
  // Meridians 2 to 25 with parallel 1 make 25 lines, the limit; a 26th is refused.
  for (int l = 2; l <= 25; ++l) EXPECT_TRUE(c.AddCalibPoint(gtlMeridian, l, l, l));
  EXPECT_FALSE(c.AddCalibPoint(gtlMeridian, 26, 1, 1));
  EXPECT_EQ(c.Data().NumGratLines, 25);
  EXPECT_FALSE(c.RemoveCalibPoint(gtlParallel, 1, 42, 42));
  EXPECT_FALSE(c.RemoveCalibPoint(gtlMeridian, 3, 2, 2));  // point of another line
  // Meridian 3 had only the point (3, 3), so removing it empties the line; its slot, index 2, is
  // filled by the last line, meridian 25.
  EXPECT_TRUE(c.RemoveCalibPoint(gtlMeridian, 3, 3, 3));
  EXPECT_EQ(c.Data().NumGratLines, 24);  // emptied line replaced by the last
  EXPECT_EQ(c.Data().GratLines[2].Value, 25);
  // Whichever (4, 4) goes, the restore below brings the count of lines back to 24.
  EXPECT_TRUE(c.RemoveCalibPoint(4, 5));  // nearest: (4, 4) of the parallel 1 or meridian 4
  c.RestoreLastDeletedCalPoint();
  EXPECT_EQ(c.Data().NumGratLines, 24);

  try {
    // The lat/long overload does not belong to the graticule model; it throws, with the component
    // name from SetName in the message.
    c.AddCalibPoint(1.0, 2.0, 3, 4);
    FAIL();
  } catch (const EQELGeoMapError& e) {
    EXPECT_STREQ(e.what(), "Component \"Map1\": current calibration model does not support this version of AddCalibPoint");
  }
  c.SetCalibModel(cmEquiRect);
  EXPECT_THROW(c.RemoveCalibPoint(gtlParallel, 1, 1, 1), EQELGeoMapError);
  // Point k sits at pixel (k, 2k); 200 fill the limit.
  for (int k = 0; k < 200; ++k) EXPECT_TRUE(c.AddCalibPoint(k * 0.01, k * 0.02, k, 2 * k));
  EXPECT_FALSE(c.AddCalibPoint(5.0, 5.0, 5, 5));
  EXPECT_EQ(c.Data().NumCalPoints, 200);
  // The nearest point to (11, 21) is k = 11 at (11, 22), one pixel away; k = 10 at (10, 20) is
  // sqrt(2) away.
  EXPECT_TRUE(c.RemoveCalibPoint(11, 21));
  EXPECT_EQ(c.Data().NumCalPoints, 199);
  // The restored point goes to the end, index 199, not back to slot 11.
  c.RestoreLastDeletedCalPoint();
  EXPECT_EQ(c.Data().NumCalPoints, 200);
  EXPECT_EQ(c.Data().CalPoints[199].X, 11);

  c.SetUTMZone(32);
  // Zones 0 and 61 lie outside 1 to 60 and are ignored; 32 stays.
  c.SetUTMZone(0);
  c.SetUTMZone(61);
  EXPECT_EQ(c.GetUTMZone(), 32);
  c.SetCalibModel(cmUTM);
  // UTM points must be in the map's zone and hemisphere; zone 33 or south throws.
  EXPECT_THROW(c.AddCalibPoint(5e6, 5e5, 33, QEL_geobasics::hemiNorth, 1, 1), EQELGeoMapError);
  EXPECT_THROW(c.AddCalibPoint(5e6, 5e5, 32, QEL_geobasics::hemiSouth, 1, 1), EQELGeoMapError);

  // Clearing resets points and zone to -1 but keeps the model.
  c.ClearCalibData();
  EXPECT_EQ(c.Data().NumCalPoints, 0);
  EXPECT_EQ(c.GetUTMZone(), -1);
  EXPECT_EQ(c.CalibModel(), cmUTM);
}

TEST(Calib, AffineExactPointsAndUndefined) {
  TGeoCalibration c;
  c.SetImageSize(1000, 500);
  c.SetCalibModel(cmEquiRect);
  // 1 degree of latitude over 500 rows and 2 of longitude over 1000 columns: 500 pixels per degree
  // both ways, and three points fix the affine fit exactly.
  c.AddCalibPoint(48.0, 10.0, 0, 0);
  c.AddCalibPoint(47.0, 10.0, 0, 500);
  c.AddCalibPoint(47.0, 12.0, 1000, 500);
  for (const auto& p : c.Data().CalPoints) {
    // Stops at the first entry whose pixel and latitude are all zero, past the three points added.
    if (p.X == 0 && p.Y == 0 && p.Lat == 0) break;
    int32_t x, y;
    bool ok;
    EXPECT_TRUE(c.CalcPixelCoords(p.Lat, p.Long, x, y));
    EXPECT_EQ(x, p.X);
    EXPECT_EQ(y, p.Y);
    EXPECT_NEAR(c.CalcLatitude(p.X, p.Y, ok), p.Lat, 1e-9);
    EXPECT_NEAR(c.CalcLongitude(p.X, p.Y, ok), p.Long, 1e-9);
  }
  double dx = 1, dy = 1;
  // Three points determine the affine fit, so every residual, and both deviations, are 0.
  c.CalibQuality(dx, dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  EXPECT_NEAR(c.Data().Corners[gcoBottomRight].Long, 12, 1e-9);
  EXPECT_NEAR(c.Data().Corners[gcoTopRight].Lat, 48, 1e-9);
  EXPECT_TRUE(c.IsPositionWithinMap(47.5, 11));
  // A position on the boundary counts as outside, as the square below shows too.
  EXPECT_FALSE(c.IsPositionWithinMap(47.5, 12));  // on the edge
  EXPECT_FALSE(c.IsPositionWithinMap(47.5, 13));
  // 2 degrees of longitude at 47.5 N over 1000 pixels.
  EXPECT_NEAR(c.Data().Resolution, 6378000 * 2 * std::numbers::pi / 180 * std::cos(47.5 * std::numbers::pi / 180) / 1000, 0.05);

  // Latitudes 0 to 1 and longitudes 1 to 2; (0.5, 2) and (1, 1.5) lie on edges and are outside.
  const TCoords square{{{1, 1}, {0, 1}, {0, 2}, {1, 2}}};
  EXPECT_TRUE(PositionInMap(0.5, 1.5, square));
  EXPECT_FALSE(PositionInMap(0.5, 2, square));
  EXPECT_FALSE(PositionInMap(1, 1.5, square));
  EXPECT_FALSE(PositionInMap(1.5, 1.5, square));

  // A zero width gives a resolution of 0, not a division by zero.
  c.SetImageSize(0, 500);
  EXPECT_EQ(c.Data().Resolution, 0);

  // With no model nothing converts: outputs keep 5 and 6, and latitude is 0 with ok false.
  c.SetCalibModel(cmUndefined);
  int32_t x = 5, y = 6;
  EXPECT_FALSE(c.CalcPixelCoords(47.5, 11, x, y));
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
  bool ok = true;
  EXPECT_EQ(c.CalcLatitude(1, 1, ok), 0);
  EXPECT_FALSE(ok);
}

TEST(Calib, QualityIsTheSampleDeviationOfTheResiduals) {
  // Four corners of a 1 x 2 degree sheet, the north-east one off by 8 pixels
  // in X and 12 in Y. An affine fit of four rectangle corners spreads the
  // error evenly: residuals of +-2 in X and +-3 in Y, whole pixels, so the
  // rounding of the predicted pixel plays no part. Over n - 1 = 3 the
  // deviations are sqrt(16/3) and sqrt(36/3); over n they would be 2 and 3.
  TGeoCalibration c;
  c.SetImageSize(1000, 500);
  c.SetCalibModel(cmEquiRect);
  c.AddCalibPoint(48.0, 10.0, 0, 0);
  c.AddCalibPoint(47.0, 10.0, 0, 500);
  c.AddCalibPoint(47.0, 12.0, 1000, 500);
  c.AddCalibPoint(48.0, 12.0, 1008, 12);
  double dx = 0, dy = 0;
  c.CalibQuality(dx, dy);
  EXPECT_NEAR(dx, std::sqrt(16.0 / 3), 1e-12);
  EXPECT_NEAR(dy, std::sqrt(36.0 / 3), 1e-12);
}

TEST(Calib, WideMapResolutionGoesTheLongWay) {
  // Plate carree of the whole globe, 3600 x 1800 pixels: the middle row is
  // the equator, 360 degrees long.
  TGeoCalibration c;
  c.SetImageSize(3600, 1800);
  c.SetCalibModel(cmEquiRect);
  c.AddCalibPoint(90.0, -180.0, 0, 0);
  c.AddCalibPoint(-90.0, -180.0, 0, 1800);
  c.AddCalibPoint(-90.0, 180.0, 3600, 1800);
  const double full = 2 * std::numbers::pi * 6378000;
  // 10 pixels per degree: the equator, 2 * pi * 6378000 m, over 3600 pixels.
  EXPECT_NEAR(c.Data().Resolution, full / 3600, 1e-6);
  // 270 degrees wide.
  c.SetImageSize(2700, 1800);
  EXPECT_NEAR(c.Data().Resolution, full * 0.75 / 2700, 1e-6);
}

TEST(Calib, DivisionsByZeroGiveDefinedResults) {
  TGeoCalibration c;
  c.SetCalibModel(cmMillerCylindrical);
  c.AddCalibPoint(10.0, 10.0, 5, 5);
  c.AddCalibPoint(20.0, 10.0, 5, 5);
  c.AddCalibPoint(30.0, 10.0, 5, 5);  // all on one pixel: no scale
  bool ok = true;
  // Three points on one pixel give the Miller fit no scale; latitude is 0 with ok false.
  EXPECT_EQ(c.CalcLatitude(1, 1, ok), 0);
  EXPECT_FALSE(ok);
  int32_t x = 1, y = 1;
  // The same degenerate points under the conic model: no pixel, and x keeps 1.
  c.SetCalibModel(cmConicConformal);
  EXPECT_FALSE(c.CalcPixelCoords(10, 10, x, y));
  EXPECT_EQ(x, 1);

  // A conic fit, then the pixel on the apex's row.
  TGeoCalibration k;
  k.SetImageSize(1000, 1000);
  k.SetCalibModel(cmConicConformal);
  // A synthetic cone: apex at pixel (500, -3000), radius 400 pixels per degree south of 60 N,
  // angle 0.7 times the longitude; 50 N, 0 E lands at (500, 1000).
  const double cx = 500, cy = -3000;
  for (double lat : {50.0, 51.0, 52.0})
    for (double lon : {-2.0, 0.0, 2.0}) {
      const double r = (60 - lat) * 400, th = lon * 0.7 * std::numbers::pi / 180;
      k.AddCalibPoint(lat, lon, int32_t(std::lround(cx + r * std::sin(th))), int32_t(std::lround(cy + r * std::cos(th))));
    }
  const auto& co = k.Coefficients();
  // A pixel on the apex's row has a zero vertical offset; its longitude must stay finite, a
  // quarter turn times ConA plus ConAd.
  const double lonRight = k.CalcLongitude(int32_t(co.Cx) + 100, int32_t(co.Cy), ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(std::isfinite(lonRight));
  EXPECT_NEAR(lonRight, co.ConA * std::numbers::pi / 2 + co.ConAd, 1e-9);
  EXPECT_NEAR(k.CalcLongitude(int32_t(co.Cx), int32_t(co.Cy), ok), co.ConAd, 1e-9);
  EXPECT_NEAR(k.CalcLatitude(500, 1000, ok), 50, 0.02);
  EXPECT_NEAR(k.CalcLongitude(500, 1000, ok), 0, 0.02);
}

// ---- the document ----------------------------------------------------------

TEST(CalibDoc, WritesTheDocumentAndReadsItBack) {
  TCalibData d;
  d.MapName = "Maps/Alps_North.JPG";
  // All five XML special characters, written as entities and read back unchanged.
  d.Caption = "Alps <north> & \"south\" 'x'";
  d.Resolution = 12.5;
  d.UTMZone = 60;
  d.UTMSouth = true;
  d.Ellipsoid = QEL_geobasics::gelGRS80;
  d.NumGratLines = 1;
  d.GratLines[0].Kind = gtlParallel;
  d.GratLines[0].Value = 47.25;
  d.GratLines[0].NumPoints = 3;
  d.GratLines[0].Points[0] = {1, 2};
  d.GratLines[0].Points[1] = {3, 4};
  // A negative pixel must survive the round trip.
  d.GratLines[0].Points[2] = {-5, 6};
  d.NumCalPoints = 2;
  d.CalPoints[0] = {47.5, -11.25, 10, 20};
  d.CalPoints[1] = {-0.5, 0.125, -3, 40};
  d.Corners[gcoTopRight] = {48.5, 12.75};
  const std::string doc = Write(d, cmUTM, "MAP1");
  EXPECT_NE(doc.find("<utmzone>60</utmzone>\r\n<utmsouth>TRUE</utmsouth>\r\n"), std::string::npos);
  EXPECT_NE(doc.find("caption=\"Alps &lt;north&gt; &amp; &quot;south&quot; &apos;x&apos;\""), std::string::npos);
  EXPECT_NE(doc.find("<calline type=\"parallel\" value=\"47.25\" npoints=\"3\">\r\n[1,2] [3,4] [-5,6] \r\n"),
            std::string::npos);
  // Latitude and longitude are written with five decimals.
  EXPECT_NE(doc.find("[47.50000,-11.25000,10,20] [-0.50000,0.12500,-3,40] "), std::string::npos);

  TCalibData r;
  TCalibModel m = cmUndefined;
  // "MAP1" and "Map1" match: identifiers compare without regard to case.
  EXPECT_TRUE(Parse(doc, r, m, "Map1"));  // identifiers match without regard to case
  EXPECT_EQ(m, cmUTM);
  EXPECT_EQ(r.MapName, d.MapName);
  EXPECT_EQ(r.Caption, d.Caption);
  EXPECT_EQ(r.Corners, d.Corners);
  EXPECT_EQ(r.GratLines, d.GratLines);
  EXPECT_EQ(r.CalPoints, d.CalPoints);
  EXPECT_EQ(r, d);
  EXPECT_FALSE(Parse(doc, r, m, "Map2"));

  // A zone of -1 writes neither utmzone nor utmsouth.
  d.UTMZone = -1;
  const std::string noZone = Write(d, cmEquiRect);
  EXPECT_EQ(noZone.find("utmzone"), std::string::npos);
  EXPECT_EQ(noZone.find("utmsouth"), std::string::npos);

  // The component: the stream form keeps zone, hemisphere and ellipsoid.
  TGeoCalibration c;
  EXPECT_TRUE(Load(c, doc));
  EXPECT_FALSE(c.RecalcGratMat());  // one parallel only: no interpolation
  EXPECT_EQ(c.CalibModel(), cmUTM);
  EXPECT_EQ(c.GetMapName(), "Maps/Alps_North.JPG");
  EXPECT_EQ(c.GetMapCaption(), d.Caption);
  TStringStream out;
  // Saved under id "a" and parsed with the empty identifier, which accepts it.
  c.SaveCalDataAsXML(out, "a");
  TCalibData back;
  EXPECT_TRUE(Parse(out.DataString(), back, m));
  EXPECT_EQ(back.UTMZone, 60);
  EXPECT_TRUE(back.UTMSouth);
  EXPECT_EQ(back.Ellipsoid, QEL_geobasics::gelGRS80);
  EXPECT_EQ(back.NumCalPoints, 2);
}

// A document loads when it is found and well formed, whatever it holds:
// reference points alone, a graticule alone, or nothing but the corners.
// Only a missing file or calibration gives false, and changes nothing.
TEST(CalibDoc, WellFormedDocumentsLoadWithOrWithoutGraticule) {
  TCalibData d;
  d.NumCalPoints = 3;
  d.CalPoints[0] = {48, 10, 0, 0};
  d.CalPoints[1] = {47, 10, 0, 500};
  d.CalPoints[2] = {47, 12, 1000, 500};
  TGeoCalibration c;
  c.SetImageSize(1000, 500);
  EXPECT_TRUE(Load(c, Write(d, cmEquiRect)));
  EXPECT_EQ(c.CalibModel(), cmEquiRect);
  EXPECT_EQ(c.Data().NumCalPoints, 3);
  bool ok;
  // 10 + 500 * 0.002 = 11: two degrees over 1000 columns give AffLong[1] = 0.002 degrees per
  // pixel.
  EXPECT_NEAR(c.CalcLongitude(500, 250, ok), 11, 1e-9);
  EXPECT_NEAR(c.Coefficients().AffLong[1], 0.002, 1e-12);

  TGeoCalibration g;
  MakeGraticule(g);
  TStringStream grat;
  g.SaveCalDataAsXML(grat, "g");
  TGeoCalibration back;
  back.SetImageSize(400, 300);
  EXPECT_TRUE(Load(back, grat.DataString(), "g"));
  EXPECT_EQ(back.CalibModel(), cmParabolicIp);
  EXPECT_EQ(back.GratMat().size(), 4u);
  EXPECT_NEAR(back.CalcLatitude(120, 150, ok), 50.5, 1e-9);
  EXPECT_TRUE(ok);

  // An empty but well formed document loads; there is nothing to fit.
  EXPECT_TRUE(Load(back, Write(TCalibData{}, cmEquiRect)));  // nothing to fit, but read
  EXPECT_EQ(back.CalibModel(), cmEquiRect);
  EXPECT_EQ(back.Data().NumCalPoints, 0);

  // Each failure below must leave the cmEquiRect model and its three points from the first load.
  EXPECT_FALSE(Load(c, Write(d, cmMillerCylindrical, "x"), "other"));
  EXPECT_FALSE(Load(c, "no calibration here\n"));
  EXPECT_FALSE(c.LoadCalDataFromXML("/no/such/calibration.xml", ""));
  EXPECT_EQ(c.CalibModel(), cmEquiRect);
  EXPECT_EQ(c.Data().NumCalPoints, 3);
}

TEST(CalibDoc, MalformedDocumentsRaiseAndChangeNothing) {
  const std::string head = "<geomap sig=\"QELKitset\" vers=\"1.0\" id=\"a\" model=\"equirect\">\r\n";
  const std::string points = "<calquads npoints=\"1\">[1.5,2.5,3,4] </calquads>\r\n";
  struct {
    std::string body, message;
  } cases[] = {
      {"<calline type=\"border\" value=\"1\" npoints=\"0\"></calline>", "invalid type of graticule line: type=\"border\""},
      {"<calline type=\"parallel\" value=\"1\" npoints=\"4\">[1,2] [3,4] [5,6] </calline>",
       "specified number of calibration points and actual number does not match"},
      {"<calquads npoints=\"2\">[1,2,3,4] </calquads>", "specified number of calibration points and actual number does not match"},
      {"<calline type=\"parallel\" value=\"1\" npoints=\"11\">" + std::string(11 * 6, ' ') + "</calline>", "more than 10"},
      {"<calquads npoints=\"201\"></calquads>", "more than 200"},
  };
  std::string lines;
  // 26 meridians, one beyond the limit of 25 lines.
  for (int i = 0; i < 26; ++i) lines += "<calline type=\"meridian\" value=\"" + std::to_string(i) + "\" npoints=\"3\">[1,1] [2,2] [3,3] </calline>\r\n";
  // Eleven points, one beyond the ten a line holds; replaces the placeholder body of case 3, as
  // the quads below replace that of case 4.
  std::string manyPoints = "<calline type=\"parallel\" value=\"1\" npoints=\"11\">";
  for (int i = 0; i < 11; ++i) manyPoints += "[1,1] ";
  manyPoints += "</calline>";
  std::string quads = "<calquads npoints=\"201\">";
  for (int i = 0; i < 201; ++i) quads += "[1,1,1,1] ";
  quads += "</calquads>";
  cases[3].body = manyPoints;
  cases[4].body = quads;
  std::vector<std::pair<std::string, std::string>> all;
  for (const auto& k : cases) all.push_back({k.body, k.message});
  all.push_back({lines, "more than 25"});

  for (const auto& [body, message] : all) {
    SCOPED_TRACE(message);
    TGeoCalibration c;
    c.SetName("M");
    // A valid one-point load first, so "before" holds data a failed load could disturb.
    Load(c, head + points + "</geomap>\r\n");
    const TCalibData before = c.Data();
    try {
      // The ellipsoid element comes before the bad body; comparing with "before" shows that
      // nothing read up to the error is applied.
      Load(c, head + "<ellipsoid>gelGRS80</ellipsoid>\r\n" + body + "\r\n</geomap>\r\n");
      FAIL();
    } catch (const EQELGeoMapError& e) {
      // rfind with position 0 tests for a prefix: the message begins with the component's name and
      // the expected text.
      EXPECT_EQ(std::string(e.what()).rfind("Component \"M\": " + message, 0), 0u) << e.what();
    }
    EXPECT_EQ(c.Data(), before);
    TCalibData d = before;
    TCalibModel m = cmUTM;
    try {
      Parse(head + "<ellipsoid>gelGRS80</ellipsoid>\r\n" + body + "\r\n</geomap>\r\n", d, m);
      FAIL();
    } catch (const EQELGeoMapError& e) {
      // The free parser prefixes its messages with "ParseCalibData: " instead of a component name.
      EXPECT_EQ(std::string(e.what()).rfind("ParseCalibData: " + message, 0), 0u) << e.what();
    }
    // The caller's data and model stay as they were.
    EXPECT_EQ(d, before);
    EXPECT_EQ(m, cmUTM);
  }
}

TEST(CalibDoc, UnknownNamesAndOddContent) {
  // Text before the root, an upper-case root, an unknown model and ellipsoid, zone 99, a
  // lower-case true, an exponent value, an unknown element, and points after the closing tag.
  const std::string doc =
      "junk\n<GEOMAP sig=\"QELKitset\" id=\"z\" model=\"mercator\" map=\"Map.Jpg\">\n"
      "<ellipsoid>gelMars</ellipsoid>\n<utmzone>99</utmzone>\n<utmsouth>true</utmsouth>\n"
      "<calline type=\"meridian\" value=\"1.5e1\" npoints=\"2\">[1,2][3,4]</calline>\n"
      "<landmark x=1>ignored</landmark>\n</geomap>\n<calquads npoints=\"1\">[1,2,3,4]</calquads>";
  TCalibData d;
  d.Ellipsoid = QEL_geobasics::gelClrk66;
  TCalibModel m = cmEquiRect;
  std::vector<std::string> notes;
  EXPECT_TRUE(Parse(doc, d, m, "", &notes));
  // The unknown model gives cmUndefined; the unknown ellipsoid leaves the caller's value, and two
  // notes are collected.
  EXPECT_EQ(m, cmUndefined);
  EXPECT_EQ(d.Ellipsoid, QEL_geobasics::gelClrk66);
  EXPECT_EQ(notes.size(), 2u);
  EXPECT_EQ(d.MapName, "Map.Jpg");
  // Zone 99 is outside 1 to 60 and reads as -1.
  EXPECT_EQ(d.UTMZone, -1);
  EXPECT_TRUE(d.UTMSouth);
  EXPECT_EQ(d.NumGratLines, 1);  // kept by the parser, dropped by the component
  EXPECT_EQ(d.GratLines[0].Value, 15);
  EXPECT_EQ(d.NumCalPoints, 0);  // after the end of the calibration

  TGeoCalibration c;
  EXPECT_TRUE(Load(c, doc));
  EXPECT_EQ(c.Data().NumGratLines, 0);
  // The component ends with WGS84 where the parser kept the caller's Clarke 1866.
  EXPECT_EQ(c.Data().Ellipsoid, QEL_geobasics::gelWGS84);
  EXPECT_EQ(c.LoadNotes().size(), 2u);

  // Attributes are read in order: text of one inside another's value is no attribute.
  EXPECT_TRUE(Parse("<geomap sig=\"QELKitset\" map=\"a caption=&quot;b model=\" caption=\"c\">\n</geomap>", d, m));
  // The quoted map value holds text that looks like caption= and model=; neither counts, so the
  // model is missing and comes out biquadratic.
  EXPECT_EQ(d.MapName, "a caption=\"b model=");
  EXPECT_EQ(d.Caption, "c");
  EXPECT_EQ(m, cmBiquadraticPn);

  // Missing model: biquadratic for the parser.
  EXPECT_TRUE(Parse("<geomap sig=\"qelkitset\">\n</geomap>", d, m));
  // The signature matches in lower case too; without one, at 648, the parse fails.
  EXPECT_EQ(m, cmBiquadraticPn);
  EXPECT_FALSE(Parse("<geomap id=\"a\">\n</geomap>", d, m));
}

TEST(CalibUTM, PointsBeyondTheZoneBoundaryUseTheMapZone) {
  // A UTM map of zone 32 north, 1 pixel = 10 m, top-left at E 600000, N 5400000.
  TGeoCalibration c;
  // Four corners 20 km apart at 10 m per pixel span the 2000 x 2000 image.
  c.SetImageSize(2000, 2000);
  c.SetUTMZone(32);
  c.SetCalibModel(cmUTM);
  auto px = [](double e, double n) { return std::pair<int32_t, int32_t>{int32_t((e - 600000) / 10), int32_t((5400000 - n) / 10)}; };
  for (auto [e, n] : {std::pair{600000.0, 5400000.0}, {620000.0, 5400000.0}, {600000.0, 5380000.0}, {620000.0, 5380000.0}}) {
    auto [x, y] = px(e, n);
    EXPECT_TRUE(c.AddCalibPoint(n, e, 32, QEL_geobasics::hemiNorth, x, y));
  }
  // 12.2 E lies in zone 33; in zone 32 its easting is well beyond 600 km.
  double e, n;
  int32_t zone;
  // LatLongToUTM places 12.2 E in zone 33; the calibration must still work in zone 32.
  QEL_geobasics::LatLongToUTM(48.6, 12.2, QEL_geobasics::gelWGS84, zone, e, n);
  ASSERT_EQ(zone, 33);
  double lat, lon;
  bool ok;
  const double lat0 = c.CalcLatitude(1000, 1000, ok), lon0 = c.CalcLongitude(1000, 1000, ok);
  int32_t x, y;
  ASSERT_TRUE(c.CalcPixelCoords(lat0, lon0, x, y));
  EXPECT_EQ(x, 1000);
  EXPECT_EQ(y, 1000);
  // A point just east of 12 E: its pixel must convert back to it.
  ASSERT_TRUE(c.CalcPixelCoords(lat0, 12.05, x, y));
  lat = c.CalcLatitude(x, y, ok);
  lon = c.CalcLongitude(x, y, ok);
  EXPECT_NEAR(lat, lat0, 1e-4);
  EXPECT_NEAR(lon, 12.05, 1e-4);
  // Northing 5390000 is 10 km below the top edge at 5400000: 1000 rows. Easting 610000 below is 10
  // km right of 600000: 1000 columns.
  EXPECT_EQ(c.CalcUTMyFromNorthingX(500, 5390000), 1000);
  EXPECT_EQ(c.CalcUTMxFromEastingY(700, 610000), 1000);
  ASSERT_TRUE(c.CalcPixelCoordsUTM(5390000, 610000, x, y));
  EXPECT_EQ(x, 1000);
  double dx, dy;
  c.CalibQuality(dx, dy);
  // Four corners on an exact 10 m grid leave no residual.
  EXPECT_EQ(dx, 0);
}
