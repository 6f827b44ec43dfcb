// The whole picture of the map view against a golden image, and the UTM
// grid at known pixel positions.
#include <qel/geo/geomap/geomap.h>

#include <filesystem>

#include <gtest/gtest.h>

#include <qel/geo/geobasics/utm.h>
#include <qel/platform/graphics/graphics_testing.h>
#include "geomap_testing.h"

using namespace QEL_geomap;
using namespace QEL_platform;
using namespace geomap_test;

namespace {

// Replaces the calibration by a UTM one through the same reference points.
void ToUTM(TGeoMap& M) {
  TCalibData d = M.Calibration().Data();
  for (int i = 0; i < d.NumCalPoints; ++i) {
    TCalPoint& p = d.CalPoints[static_cast<size_t>(i)];
    int32_t zone = 0;
    double e = 0, n = 0;
    QEL_geobasics::LatLongToUTM(p.Lat, p.Long, d.Ellipsoid, zone, e, n);
    d.UTMZone = zone;
    p.Lat = n, p.Long = e;
  }
  d.UTMSouth = false;
  M.Calibration().Assign(d, cmUTM);
}

// A green sheet of 200 x 200 pixels of 100 m in zone 32, its top-left pixel at
// northing 5300000 and the given easting; painting suppressed, no frame.
void LoadUTMSheet(TGeoMap& M, double LeftEasting) {
  M.SetSuppressPaint(true);
  M.SetFrameStyle(QEL_qelbase::fsNone);
  TBitmap img(200, 200);
  img.Canvas().Brush().SetColor(kGreen);
  img.Canvas().FillRect({0, 0, 200, 200});
  M.SetMapBitMap(img);
  TCalibData d;
  d.UTMZone = 32;
  d.NumCalPoints = 3;
  const int32_t px[3][2] = {{0, 0}, {200, 0}, {0, 200}};
  for (int i = 0; i < 3; ++i)
    d.CalPoints[static_cast<size_t>(i)] = {5300000.0 - 100.0 * px[i][1], LeftEasting + 100.0 * px[i][0], px[i][0], px[i][1]};
  M.Calibration().Assign(d, cmUTM);
}

}  // namespace

// A blank sheet of one degree (its labelled grid is part of the image) under
// a UTM calibration: UTM grid, calibration points, landmarks of every symbol
// with captions, a highlighted landmark, and a cross hair an application
// draws after the landmarks.
TEST(GeoMapGolden, EveryOverlay) {
  const std::string base = TempName("golden");
  TGeoMap m;
  m.SetSuppressPaint(true);
  m.SetBounds(0, 0, 340, 260);
  m.CreateAndLoadEmptyMap(base, 47, 8, 48, 9, 0.25, 0.25, 320, 240);
  std::filesystem::remove(base + ".bmp");
  std::filesystem::remove(base + ".xml");
  ToUTM(m);
  m.SetShowGraticule(sgPointsAndUTMGrid);
  m.SetColorGraticule(0xC08000);
  const TLandMarkElement symbols[] = {lmCross, lmSquare, lmTriangle, lmCircle, lmArrowFrom, lmArrowTo, lmCrossBox, lmSpade};
  for (int i = 0; i < 8; ++i) {
    TLandMark L;
    L.Lat = i < 4 ? 47.72 : 47.28;
    L.Long = 8.15 + 0.22 * (i % 4);
    L.Element = symbols[i];
    L.Size = 5 + i % 3;
    L.ColorFg = i % 2 ? 0x0000C0 : 0x006000;
    L.ColorBg = 0x00FFFF;
    L.Transp = i == 3;
    L.Dir = 45 * i;
    L.Leng = 14;
    L.Id = std::string(1, static_cast<char>('A' + i));
    if (i % 3 == 0) {
      L.Caption.Text = "Site " + L.Id;
      L.Caption.Size = 7 + i / 3;
      L.Caption.ColorFg = 0x800000;
      L.Caption.Transp = i != 3;
      L.Caption.FontStyle = i == 6 ? TFontStyles{fsBold} : TFontStyles{};
    }
    m.AddLandMark(L);
  }
  m.SetHighLM(6);
  m.OnDataRendered = [](TObject*, TCanvas& C) {
    C.Pen().SetColor(0x000000);
    C.Pen().SetStyle(psDot);
    C.MoveTo(0, 120);
    C.LineTo(340, 120);
    C.MoveTo(170, 0);
    C.LineTo(170, 260);
    C.Pen().SetStyle(psSolid);
  };
  m.SetSuppressPaint(false);
  QEL_platform::testing::ExpectGolden(m.Surface(), "geomap/every_overlay.png");
}

// A UTM sheet of 20 km: one pixel is 100 m, the top-left pixel at easting
// 400000, northing 5300000 of zone 32. Grid lines every 5 km fall on every
// 50th row and column, wherever the view is panned and zoomed, and end at
// the image's edges.
TEST(GeoMapGolden, UTMGridLinesAtTheirPixels) {
  TGeoMap m;
  LoadUTMSheet(m, 400000);
  m.SetColorGraticule(kBlue);
  m.SetUTMGridDist(5000);
  m.SetShowGraticule(sgUTMGrid);
  struct TView {
    double Mag;
    TPoint TopLeft;
  };
  for (TView v : {TView{1, {0, 0}}, TView{2, {30, 20}}, TView{0.5, {0, 0}}, TView{1, {-40, -30}}}) {
    m.SetMagnification(v.Mag);
    m.SetTopLeft(v.TopLeft);
    m.SetSuppressPaint(false);
    m.SetSuppressPaint(true);
    const TBitmap& s = m.Surface();
    auto ctl = [&](int32_t image) { return [&, image](int32_t t) { return static_cast<int32_t>((image - t) * v.Mag); }; };
    // Lines on rows and columns 50, 100 and 150 of the image, in the middle of a span.
    for (int32_t k : {50, 100, 150}) {
      const int32_t cx = ctl(k)(v.TopLeft.X), cy = ctl(k)(v.TopLeft.Y);
      const int32_t midX = ctl(k + 25)(v.TopLeft.X), midY = ctl(k + 25)(v.TopLeft.Y);
      if (cy > 0 && cy < 250 && midX > 0) {
        EXPECT_EQ(s.Pixel(midX, cy), kBlue) << "northing row " << k << " mag " << v.Mag;
        EXPECT_EQ(s.Pixel(midX, cy + 1), kGreen) << "northing row " << k << " mag " << v.Mag;
      }
      if (cx > 0 && cx < 400 && midY > 0) {
        EXPECT_EQ(s.Pixel(cx, midY), kBlue) << "easting column " << k << " mag " << v.Mag;
        EXPECT_EQ(s.Pixel(cx - 1, midY), kGreen) << "easting column " << k << " mag " << v.Mag;
      }
    }
    // Beyond the image's right and bottom edges: background, no line.
    const int32_t right = ctl(200)(v.TopLeft.X), bottom = ctl(200)(v.TopLeft.Y);
    if (right + 5 < 500) {
      EXPECT_EQ(s.Pixel(right + 5, ctl(100)(v.TopLeft.Y)), 0xC0C0C0u) << v.Mag;
    }
    if (bottom + 5 < 400) {
      EXPECT_EQ(s.Pixel(ctl(100)(v.TopLeft.X), bottom + 5), 0xC0C0C0u) << v.Mag;
    }
    // And before its left and top edges when it is panned away from the corner.
    const int32_t left = ctl(0)(v.TopLeft.X), top = ctl(0)(v.TopLeft.Y);
    if (left >= 5) {
      EXPECT_EQ(s.Pixel(left - 5, ctl(100)(v.TopLeft.Y)), 0xC0C0C0u) << v.Mag;
    }
    if (top >= 5) {
      EXPECT_EQ(s.Pixel(ctl(100)(v.TopLeft.X), top - 5), 0xC0C0C0u) << v.Mag;
    }
  }
}

// A sheet of zone 32 whose right edge lies beyond 12 E, in zone 33's
// longitudes: the grid stays in the map's zone, so the easting lines still
// cross the whole sheet (in the neighbouring zone's frame the right edge
// would lie west of the left one and no easting line would be drawn).
TEST(GeoMapGolden, UTMGridOfASheetAcrossAZoneBoundary) {
  TGeoMap m;
  LoadUTMSheet(m, 710000);
  double lat = 0, lon = 0;
  ASSERT_TRUE(m.Calibration().PixelToGeo(200, 200, lat, lon));
  ASSERT_GT(lon, 12.0) << "the sheet must reach into zone 33's longitudes";
  m.SetColorGraticule(kBlue);
  m.SetUTMGridDist(5000);
  m.SetShowGraticule(sgUTMGrid);
  m.SetSuppressPaint(false);
  const TBitmap& s = m.Surface();
  for (int32_t k : {50, 100, 150}) {
    EXPECT_EQ(s.Pixel(k, 125), kBlue) << "easting column " << k;
    EXPECT_EQ(s.Pixel(125, k), kBlue) << "northing row " << k;
  }
}
