/*
 * Unit tests of the map view, with each test building its own TGeoMap and reading the painted
 * result back through Surface(). The tests cover clamped or refused settings, the rounding of the
 * control-to-image transform, and image loading with its limits and formats. They also cover
 * panning and fitting, the zoom history, and the two drawing paths (stretching the image or
 * reusing a scaled cache). Mouse tests post scripted input to the application's queue and run it
 * with ProcessMessages. Where several settings change at once, SetSuppressPaint(true) holds
 * painting back and SetSuppressPaint(false) paints once.
 */
#include <qel/geo/geomap/geomap.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include <qel/platform/imaging/imaging.h>
#include "geomap_testing.h"

using namespace QEL_geomap;
using namespace QEL_platform;
using namespace geomap_test;

TEST(GeoMap, DefaultsAndRefusedMagnification) {
  TGeoMap m;
  EXPECT_EQ(m.Width(), 500);
  EXPECT_EQ(m.Height(), 400);
  EXPECT_EQ(m.Magnification(), 1.0);
  EXPECT_TRUE(m.AllowPan());
  EXPECT_EQ(m.GetZoomStackEntry(0), (TZoomHistEntry{0, 0, 1.0}));
  m.SetMagnification(2.5);
  // NaN is among the refused values, so a refusal that only tests for values at or below zero
  // would not pass.
  for (double bad : {0.0, -1.0, std::nan("")}) {
    EXPECT_THROW(m.SetMagnification(bad), EQELGeoMapError) << bad;
    EXPECT_EQ(m.Magnification(), 2.5);
  }
  m.SetGratLineDist(-3);
  EXPECT_EQ(m.GratLineDist(), 0);
  m.SetGratLineDist(99);
  EXPECT_EQ(m.GratLineDist(), 60);
  // NaN becomes 0, and 5 is cut down to the largest limit the setter allows, 2/3.
  m.SetCacheMagLimit(std::nan(""));
  EXPECT_EQ(m.CacheMagLimit(), 0);
  m.SetCacheMagLimit(5);
  EXPECT_DOUBLE_EQ(m.CacheMagLimit(), 2.0 / 3.0);
  EXPECT_EQ(m.EmptyMsg(), "GeoMap: empty");
  EXPECT_EQ(m.ColorBackGnd(), TColor(0xC0C0C0));
  EXPECT_EQ(m.FrameStyle(), QEL_qelbase::fsSimple);
  // Clamped and refused settings: each setter with the value set and the value kept.
  struct Case {
    const char* what;
    std::function<void(int32_t)> set;
    std::function<int32_t()> get;
    int32_t value, kept;
  } cases[] = {
      {"UTMGridDist", [&](int32_t v) { m.SetUTMGridDist(v); }, [&] { return m.UTMGridDist(); }, 20000000, 10000000},
      {"UTMGridDist", [&](int32_t v) { m.SetUTMGridDist(v); }, [&] { return m.UTMGridDist(); }, -5, 0},
      {"UTMGridDist", [&](int32_t v) { m.SetUTMGridDist(v); }, [&] { return m.UTMGridDist(); }, 5000, 5000},
      {"RandSampleLimit", [&](int32_t v) { m.SetRandSampleLimit(v); }, [&] { return m.RandSampleLimit(); }, 500, 20000},
      {"RandSampleLimit", [&](int32_t v) { m.SetRandSampleLimit(v); }, [&] { return m.RandSampleLimit(); }, 1000, 20000},
      {"RandSampleLimit", [&](int32_t v) { m.SetRandSampleLimit(v); }, [&] { return m.RandSampleLimit(); }, 5000, 5000},
  };
  // The rows run in order on one map, so a refused value shows whatever the previous row left.
  // RandSampleLimit 500 and 1000 both leave 20000, while 5000 is taken.
  for (const Case& c : cases) {
    c.set(c.value);
    EXPECT_EQ(c.get(), c.kept) << c.what << " := " << c.value;
  }
}

// Going back and forth is exact in the direction where each pixel is the larger one. At
// magnifications above 1 several control pixels share one image pixel, so control, image, control
// may move by up to mag / 2 + 0.5, i.e. 4.5 pixels at 8.
TEST(GeoMap, PipelineRoundTripsAtSeveralMagnificationsAndOffsets) {
  TGeoMap m;
  for (double mag : {0.25, 0.5, 1.0, 2.0, 3.5, 8.0})
    for (TPoint t : {TPoint{0, 0}, TPoint{17, -5}, TPoint{1000, 2345}}) {
      m.SetSuppressPaint(true);
      m.SetMagnification(mag);
      m.SetTopLeft(t);
      // The ranges start below zero so that points left of and above the origin are rounded too.
      for (int32_t y = -7; y < 60; y += 3)
        for (int32_t x = -11; x < 90; x += 5) {
          if (mag >= 1) {
            TPoint img{x + t.X, y + t.Y};
            EXPECT_EQ(m.ControlToMapImage(m.MapImageToControl(img)), img) << mag;
          }
          if (mag <= 1) {
            TPoint ctl{x, y};
            EXPECT_EQ(m.MapImageToControl(m.ControlToMapImage(ctl)), ctl) << mag;
          } else {
            TPoint back = m.MapImageToControl(m.ControlToMapImage({x, y}));
            EXPECT_LE(std::abs(back.X - x), mag / 2 + 0.5) << mag;
            EXPECT_LE(std::abs(back.Y - y), mag / 2 + 0.5) << mag;
          }
        }
    }
  // Halves go to the even neighbour.
  m.SetMagnification(2);
  m.SetTopLeft({10, 20});
  // At magnification 2 from (10, 20), control (5, 7) gives 2.5 and 3.5, which round to the even
  // values 2 and 4, so the image point is (12, 24). Image (13, 21) gives ((13 - 10) * 2, (21 - 20)
  // * 2) = (6, 2).
  EXPECT_EQ(m.ControlToMapImage({5, 7}), (TPoint{12, 24}));
  EXPECT_EQ(m.MapImageToControl({13, 21}), (TPoint{6, 2}));
}

TEST(GeoMap, OversizedImageIsRefusedAndTheMapStaysAsItWas) {
  TGeoMap m;
  m.SetName("Map1");
  SetBlockImage(m, 40, 30);
  m.SetTopLeft({3, 4});
  const TColor before = m.MapImage().Pixel(9, 9);
  // 2000 x 1501 is 3,002,000 pixels, just over the limit of 3,000,000. The 1-bit format keeps the
  // test bitmap small, since the limit counts pixels.
  TBitmap big(2000, 1501, pf1bit);
  try {
    m.SetMapBitMap(big);
    FAIL() << "no error";
  } catch (const EQELGeoMapError& e) {
    EXPECT_STREQ(e.what(),
                 "Component \"Map1\": Cannot use map image, maximum of 3000000 pixels exceeded (size of map is "
                 "2000 x 1501)");
  }
  // The same through a file.
  const std::string f = TempName("big.bmp");
  big.SaveToFile(f);
  // A refused file changes neither the image, its size, the offset nor the image name.
  EXPECT_THROW(m.SetMapImgName(f), EQELGeoMapError);
  std::filesystem::remove(f);
  EXPECT_EQ(m.MapImgName(), "$unknown$");
  EXPECT_EQ(m.MapWidth(), 40);
  EXPECT_EQ(m.MapHeight(), 30);
  EXPECT_EQ(m.MapImage().Width(), 40);
  EXPECT_EQ(m.MapImage().Pixel(9, 9), before);
  EXPECT_EQ(m.TopLeft(), (TPoint{3, 4}));
  // Exactly the limit is accepted.
  TBitmap limit(2000, 1500, pf1bit);
  m.SetMapBitMap(limit);
  EXPECT_EQ(m.MapWidth(), 2000);
}

TEST(GeoMap, LoadsEachImageFormatAndEmptiesOnMissingFile) {
  TGeoMap src;
  SetBlockImage(src, 24, 16);
  const TBitmap& img = src.MapImage();
  // The upper-case extension checks that the format is chosen without regard to case. A successful
  // load puts the offset back to (0, 0).
  for (const char* ext : {".bmp", ".png", ".JPG"}) {
    TGeoMap m;
    const std::string f = TempName(std::string("img") + ext);
    img.SaveToFile(f);
    m.SetTopLeft({5, 5});
    m.SetMapImgName(f);
    std::filesystem::remove(f);
    EXPECT_EQ(m.MapImgName(), f) << ext;
    EXPECT_EQ(m.MapWidth(), 24) << ext;
    EXPECT_EQ(m.MapHeight(), 16) << ext;
    EXPECT_EQ(m.TopLeft(), (TPoint{0, 0})) << ext;
    // Setting the same name again reloads rather than being skipped as unchanged, so the missing
    // file empties the map.
    m.SetMapImgName(f);  // gone now
    EXPECT_EQ(m.MapImgName(), "");
    EXPECT_EQ(m.MapWidth(), 0);
  }
  // A file of a type not read here keeps the picture under the new name.
  {
    TGeoMap m;
    SetBlockImage(m, 24, 16);
    m.SetTopLeft({5, 5});
    const std::string other = TempName("scan.tif");
    std::ofstream(other) << "not decoded here";
    // The .tif file holds no image; the old picture stays, while the name and the reset offset
    // follow the new file.
    m.SetMapImgName(other);
    std::filesystem::remove(other);
    EXPECT_EQ(m.MapImgName(), other);
    EXPECT_EQ(m.MapWidth(), 24);
    EXPECT_EQ(m.MapHeight(), 16);
    EXPECT_EQ(m.TopLeft(), (TPoint{0, 0}));
    EXPECT_EQ(m.MapImage().Pixel(3, 2), img.Pixel(3, 2));
  }
  // The request event picks the file actually read; the name stays as given.
  TGeoMap m;
  const std::string real = TempName("real.bmp");
  img.SaveToFile(real);
  // The handler rewrites the name to the file actually read, but MapImgName keeps the name that
  // was set.
  m.OnMapImageRequest = [&](TObject*, std::string& name) { name = real; };
  m.SetMapImgName("logical.bmp");
  std::filesystem::remove(real);
  EXPECT_EQ(m.MapImgName(), "logical.bmp");
  EXPECT_EQ(m.MapWidth(), 24);
}

TEST(GeoMap, NavigationConfinesAndFits) {
  TGeoMap m;
  // With no image, fitting leaves magnification 1 rather than dividing by a zero image size.
  m.ZoomFitPage();  // no image: nothing to fit, nothing divided
  EXPECT_EQ(m.Magnification(), 1.0);
  SetBlockImage(m, 1000, 800);
  m.SetTopLeft({900, -40});
  // A 1000 x 800 image in the 500 x 400 window at magnification 1 allows offsets up to (500, 400),
  // so (900, -40) becomes (500, 0).
  m.PanMapToFillWindow();
  EXPECT_EQ(m.TopLeft(), (TPoint{500, 0}));
  // Centring (300, 700) asks for (300 - 250, 700 - 200) = (50, 500), and Y is cut to 400.
  m.BringMapPixelToCenter({300, 700});
  EXPECT_EQ(m.TopLeft(), (TPoint{50, 400}));
  m.SetMagnification(2);
  // At magnification 2 only 250 x 200 image pixels show, so centring (10, 10) asks for (-115,
  // -90), which is confined to (0, 0).
  m.BringMapPixelToCenter({10, 10});
  EXPECT_EQ(m.TopLeft(), (TPoint{0, 0}));
  // The fit is the smaller of 500 / 1000 and 400 / 800, which is 0.5.
  m.ZoomFitPage();
  EXPECT_DOUBLE_EQ(m.Magnification(), 0.5);
  // An image smaller than the window sits at the origin.
  m.SetMagnification(0.25);
  m.SetTopLeft({30, 30});
  m.PanMapToFillWindow();
  EXPECT_EQ(m.TopLeft(), (TPoint{0, 0}));
}

TEST(GeoMap, BringLocationToCenterUsesTheCalibration) {
  TGeoMap m;
  SetBlockImage(m, 360, 180);
  CalibrateWorld(m);
  m.SetMagnification(4);  // 125 x 100 image pixels visible
  m.BringLocationToCenter(0, 0);
  // Half of the 125 visible columns is 62.5, and the expected offset uses 62.
  EXPECT_EQ(m.TopLeft(), (TPoint{180 - 62, 90 - 50}));
  // The location lies near the bottom-right corner; the expected offset is the largest the view
  // allows at this size.
  m.BringLocationToCenter(-89, 179);  // pushed back inside
  EXPECT_EQ(m.TopLeft(), (TPoint{360 - 124, 180 - 100}));
}

TEST(GeoMap, ZoomHistoryStoresRestoresAndWraps) {
  TGeoMap m;
  m.SetSuppressPaint(true);
  for (int i = 1; i <= 5; ++i) {
    m.SetTopLeft({i, 2 * i});
    m.SetMagnification(i);
    m.ZoomStateOnStack();
  }
  // Entry 0 is the latest push and negative indices go back in time. After five pushes, -5 is the
  // constructor's entry and -6 is empty.
  EXPECT_EQ(m.GetZoomStackEntry(0), (TZoomHistEntry{5, 10, 5.0}));
  EXPECT_EQ(m.GetZoomStackEntry(-5), (TZoomHistEntry{0, 0, 1.0}));  // the constructor's entry
  EXPECT_EQ(m.GetZoomStackEntry(-6), TZoomHistEntry{});             // empty
  // Index -2 counts back from the push of 5, to the third push: offset (3, 6), magnification 3.
  m.ZoomHistory(-2);
  EXPECT_EQ(m.TopLeft(), (TPoint{3, 6}));
  EXPECT_EQ(m.Magnification(), 3.0);
  // An empty slot, a positive index and an index beyond the stored entries all leave the view
  // unchanged.
  m.ZoomHistory(-6);  // empty slot: nothing happens
  m.ZoomHistory(1);   // out of range
  m.ZoomHistory(-16);
  EXPECT_EQ(m.Magnification(), 3.0);
  for (int i = 6; i <= 20; ++i) {
    m.SetMagnification(i);
    m.ZoomStateOnStack();
  }
  EXPECT_EQ(m.GetZoomStackEntry(0).Mag, 20.0);
  // Twenty pushes put magnification 20 at index 0 and magnification 5 at index -15.
  EXPECT_EQ(m.GetZoomStackEntry(-15).Mag, 5.0);
  // Clearing keeps only the newest entry.
  m.ClearZoomHistory();
  EXPECT_EQ(m.GetZoomStackEntry(-1), TZoomHistEntry{});
  EXPECT_EQ(m.GetZoomStackEntry(0).Mag, 20.0);
  // Only the state at the clearing is left to go back to.
  const TPoint cleared_at = m.TopLeft();
  m.SetMagnification(2);
  m.ZoomHistory(-1);  // empty since the clearing
  EXPECT_EQ(m.Magnification(), 2.0);
  // Index 0 goes back to the state at the clearing, which drops the magnification of 2 that was
  // never pushed.
  m.ZoomHistory(0);
  EXPECT_EQ(m.Magnification(), 20.0);
  EXPECT_EQ(m.TopLeft(), cleared_at);
}

TEST(GeoMap, RendersImageThroughStretchAndScaledCache) {
  TGeoMap m;
  m.SetAntiAlias(false);
  m.SetFrameStyle(QEL_qelbase::fsNone);
  TBitmap img(600, 500);
  img.Canvas().Brush().SetColor(kRed);
  img.Canvas().FillRect({0, 0, 600, 500});
  img.Canvas().Brush().SetColor(kGreen);
  img.Canvas().FillRect({100, 100, 200, 200});
  m.SetMapBitMap(img);
  // Magnified: stretched straight from the image.
  m.SetMagnification(2);
  m.SetTopLeft({90, 90});
  // A magnification of 2 uses no cache, and CacheMag reports 0.
  EXPECT_EQ(m.CacheMag(), 0);
  // Control (10, 10) at magnification 2 from (90, 90) is image (95, 95).
  EXPECT_EQ(m.Surface().Pixel(10, 10), kRed);     // image (95, 95)
  EXPECT_EQ(m.Surface().Pixel(30, 30), kGreen);   // image (105, 105)
  // Reduced: the scaled cache is made once and reused while panning.
  m.SetMagnification(0.5);
  // At 0.5 the cache holds the whole 600 x 500 image halved, 300 x 250.
  EXPECT_EQ(m.CacheMag(), 0.5);
  EXPECT_EQ(m.ScaledCache().Width(), 300);
  EXPECT_EQ(m.ScaledCache().Height(), 250);
  m.SetTopLeft({0, 0});
  EXPECT_EQ(m.Surface().Pixel(75, 75), kGreen);  // image (150, 150)
  EXPECT_EQ(m.Surface().Pixel(40, 40), kRed);
  // Beyond the image: background.
  EXPECT_EQ(m.Surface().Pixel(320, 300), 0xC0C0C0u);
  // Above the limit no cache is used.
  m.SetCacheMagLimit(0.3);
  m.SetMagnification(0.4);
  // At 0.4, above the limit of 0.3, the cache of 0.5 is kept but not used. Control (60, 60) is
  // read straight from image (150, 150).
  EXPECT_EQ(m.CacheMag(), 0.5);
  EXPECT_EQ(m.Surface().Pixel(60, 60), kGreen);  // image (150, 150)
}

TEST(GeoMap, EmptyMapShowsMessageOnBackground) {
  TGeoMap m;
  m.SetFrameStyle(QEL_qelbase::fsNone);
  m.Repaint();
  // Two points away from the message must both show the same plain background.
  EXPECT_EQ(m.Surface().Pixel(250, 300), m.Surface().Pixel(499, 399));
  bool dark = false;
  for (int y = 10; y < 25; ++y)
    for (int x = 10; x < 60; ++x) dark |= m.Surface().Pixel(x, y) == 0;
  EXPECT_TRUE(dark);
}

// The world calibration on a 360 x 180 image puts one degree on each pixel: row 90 - latitude,
// column 180 + longitude, so 30 E is column 210.
TEST(GeoMap, GraticuleAndCalibrationPointsAreDrawn) {
  TGeoMap m;
  m.SetFrameStyle(QEL_qelbase::fsNone);
  TBitmap img(360, 180);
  img.Canvas().Brush().SetColor(kGreen);
  img.Canvas().FillRect({0, 0, 360, 180});
  m.SetMapBitMap(img);
  CalibrateWorld(m);
  m.SetGratLineDist(30);
  m.SetColorGraticule(kBlue);
  m.SetShowGraticule(sgLines);
  // Parallels every 30 degrees: rows 90 - 30k; meridians: columns 180 + 30k.
  EXPECT_EQ(m.Surface().Pixel(45, 90), kBlue);   // equator
  EXPECT_EQ(m.Surface().Pixel(45, 60), kBlue);   // 30 N
  EXPECT_EQ(m.Surface().Pixel(210, 77), kBlue);  // 30 E
  EXPECT_EQ(m.Surface().Pixel(45, 75), kGreen);  // between lines
  EXPECT_NE(m.Surface().Pixel(60, 22), kRed);    // no marker yet
  m.SetShowGraticule(sgPointsAndLines);
  EXPECT_EQ(m.Surface().Pixel(60 - 8, 30), kRed);  // marker arm of the point at (60, 30)
  EXPECT_EQ(m.Surface().Pixel(60, 30 - 10), kRed);  // outer diamond tip
  EXPECT_EQ(m.Surface().Pixel(60, 30 - 9), 0xF8F8F8u);  // white ring
  // Automatic spacing with a zero latitude span draws and ends.
  TCalibData d = m.Calibration().Data();
  d.Corners[gcoTopLeft].Lat = d.Corners[gcoTopRight].Lat = d.Corners[gcoBottomLeft].Lat =
      d.Corners[gcoBottomRight].Lat = 10;
  m.Calibration().Assign(d, cmEquiRect);
  m.SetGratLineDist(0);
  m.Repaint();
}

// Mouse sessions go through the application's queue like a user's input.
TEST(GeoMap, ScriptedMousePanZoomBoxAndHistory) {
  TGeoMap m;
  SetBlockImage(m, 2000, 1500);
  m.SetTopLeft({300, 300});
  auto& app = Application();
  // Drag to pan: the map follows the mouse, confined to the image.
  app.PostScript({{&m, mkDown, mbLeft, ssLeft, 200, 200},
                  {&m, mkMove, mbLeft, ssLeft, 200, 200},
                  {&m, mkMove, mbLeft, ssLeft, 150, 230},
                  {&m, mkMove, mbLeft, ssLeft, 120, 260},
                  {&m, mkUp, mbLeft, 0, 120, 260}});
  app.ProcessMessages();
  // The drag moved the mouse by (-80, +60), and the map follows: (300 + 80, 300 - 60) = (380,
  // 240). The drag also pushed this state onto the history.
  EXPECT_EQ(m.TopLeft(), (TPoint{380, 240}));
  EXPECT_EQ(m.Magnification(), 1.0);
  EXPECT_EQ(m.GetZoomStackEntry(0), (TZoomHistEntry{380, 240, 1.0}));
  // Zoom box 100 x 50 control pixels: the wider side fills the width.
  m.SetMouseAction(QEL_qelbase::maZoomWind);
  app.PostScript({{&m, mkDown, mbLeft, ssLeft, 100, 100},
                  {&m, mkMove, mbLeft, ssLeft, 150, 130},
                  {&m, mkMove, mbLeft, ssLeft, 200, 150},
                  {&m, mkUp, mbLeft, 0, 200, 150}});
  app.ProcessMessages();
  // The box is 100 x 50 control pixels, so magnification is the smaller of 500 / 100 and 400 / 50,
  // which is 5.
  EXPECT_EQ(m.Magnification(), 5.0);
  // The box starts at image (480, 340). At magnification 5, 80 rows show, so the 50-row box is
  // centred by moving up (80 - 50) / 2 = 15.
  EXPECT_EQ(m.TopLeft(), (TPoint{480, 340 - 15}));
  // A box dragged up-left is ordered first.
  m.SetMagnification(1);
  m.SetTopLeft({0, 0});
  app.PostScript({{&m, mkDown, mbLeft, ssLeft, 300, 300},
                  {&m, mkMove, mbLeft, ssLeft, 100, 220},
                  {&m, mkUp, mbLeft, 0, 100, 220}});
  app.ProcessMessages();
  // The ordered box is (100, 220) to (300, 300), 200 x 80, so magnification is min(2.5, 5) = 2.5.
  // 160 rows show, and the top moves up by (160 - 80) / 2 = 40.
  EXPECT_EQ(m.Magnification(), 2.5);
  EXPECT_EQ(m.TopLeft(), (TPoint{100, 220 + 40 - 80}));
  // Right button aborts the box.
  app.PostScript({{&m, mkDown, mbLeft, ssLeft, 10, 10},
                  {&m, mkMove, mbLeft, ssLeft, 90, 90},
                  {&m, mkUp, mbRight, 0, 90, 90}});
  app.ProcessMessages();
  EXPECT_EQ(m.Magnification(), 2.5);
  // Back through the history to the state after the pan.
  m.ZoomHistory(0);
  // Entry 0 is still the state after the pan, so the zoom boxes pushed nothing; the next older
  // entry is the constructor's (0, 0).
  EXPECT_EQ(m.TopLeft(), (TPoint{380, 240}));
  EXPECT_EQ(m.Magnification(), 1.0);
  m.ZoomHistory(-1);
  EXPECT_EQ(m.TopLeft(), (TPoint{0, 0}));
}

TEST(GeoMap, ScriptedZoomDragKeepsCentreAndStaysPositive) {
  TGeoMap m;
  SetBlockImage(m, 2000, 1500);
  m.SetTopLeft({500, 400});
  m.SetMouseAction(QEL_qelbase::maZoomDrag);
  int events = 0;
  m.OnZoomPan = [&](TObject*) { ++events; };
  auto& app = Application();
  // Upwards enlarges: factor 1 + 100/400 per move.
  app.PostScript({{&m, mkDown, mbLeft, ssLeft, 250, 300},
                  {&m, mkMove, mbLeft, ssLeft, 250, 300},
                  {&m, mkMove, mbLeft, ssLeft, 250, 200},
                  {&m, mkUp, mbLeft, 0, 250, 200}});
  app.ProcessMessages();
  // The 100-pixel move upwards in the 400-pixel-high control gives a factor of 1 + 100 / 400.
  EXPECT_DOUBLE_EQ(m.Magnification(), 1.25);
  // The centre (750, 600) of the old view is kept. At 1.25, 400 x 320 image pixels show, so the
  // top-left is (750 - 200, 600 - 160).
  EXPECT_EQ(m.TopLeft(), (TPoint{750 - 200, 600 - 160}));
  EXPECT_EQ(events, 1);
  // Far downwards: the factor would turn negative; it stays positive.
  app.PostScript({{&m, mkDown, mbLeft, ssLeft, 250, 0},
                  {&m, mkMove, mbLeft, ssLeft, 250, 0},
                  {&m, mkMove, mbLeft, ssLeft, 250, 400},
                  {&m, mkMove, mbLeft, ssLeft, 250, 400},
                  {&m, mkUp, mbLeft, 0, 250, 400}});
  // A 400-pixel move down would give 1 - 400 / 400 = 0 or less; the magnification stays positive
  // and is pushed onto the history.
  app.ProcessMessages();
  EXPECT_GT(m.Magnification(), 0);
  EXPECT_EQ(m.GetZoomStackEntry(0).Mag, m.Magnification());
}

TEST(GeoMap, SaveRenameAndResizeKeepImageAndCalibrationTogether) {
  const std::filesystem::path dir = TempName("dir");
  std::filesystem::create_directories(dir);
  TGeoMap m;
  SetBlockImage(m, 360, 180);
  CalibrateWorld(m);
  m.SaveMap((dir / "world.dat").string(), "w");
  // The image is saved as JPEG beside the .dat file, and the name is stored without the directory.
  EXPECT_EQ(m.MapImgName(), "world.jpg");
  EXPECT_TRUE(std::filesystem::exists(dir / "world.jpg"));
  TGeoCalibration c;
  EXPECT_TRUE(std::filesystem::exists(dir / "world.xml"));
  c.LoadCalDataFromXML((dir / "world.xml").string(), "w");
  EXPECT_EQ(c.Data().MapName, "world.jpg");
  EXPECT_EQ(c.Data().NumCalPoints, 4);
  // Renaming: reported, and a failure leaves everything as it was.
  m.SetMapImgName((dir / "world.jpg").string());
  EXPECT_EQ(m.MapWidth(), 360);
  EXPECT_TRUE(m.RenameMapImg("earth"));
  // The new name keeps the directory and the extension.
  EXPECT_EQ(m.MapImgName(), (dir / "earth.jpg").string());
  EXPECT_TRUE(std::filesystem::exists(dir / "earth.jpg"));
  std::filesystem::create_directories(dir / "blocked.jpg" / "inside");  // a non-empty directory in the way
  // A non-empty directory of the target name, an empty name and a removed directory each make the
  // rename fail, and the old name stays.
  EXPECT_FALSE(m.RenameMapImg("blocked"));
  EXPECT_EQ(m.MapImgName(), (dir / "earth.jpg").string());
  EXPECT_FALSE(m.RenameMapImg(""));
  std::filesystem::remove_all(dir);
  EXPECT_FALSE(m.RenameMapImg("gone"));
  // Resizing scales the calibration with the image.
  CalibrateWorld(m);
  m.ResizeMap(0.5);
  EXPECT_EQ(m.MapWidth(), 180);
  EXPECT_EQ(m.MapHeight(), 90);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(m.Calibration().CalcPixelCoords(0, 0, x, y));
  // Halving the image moves latitude 0, longitude 0 from (180, 90) to (90, 45).
  EXPECT_EQ(x, 90);
  EXPECT_EQ(y, 45);
  // Factors 0 and 100 are refused, and the size stays 180 x 90.
  EXPECT_THROW(m.ResizeMap(0.0), EQELGeoMapError);
  EXPECT_THROW(m.ResizeMap(100.0), EQELGeoMapError);
  EXPECT_EQ(m.MapWidth(), 180);
  // The integer overload takes a width in pixels: 360 brings the 180-wide image back to 360.
  m.ResizeMap(int32_t{360});
  EXPECT_EQ(m.MapWidth(), 360);
}

TEST(GeoMap, ScriptedMouseBoxCompletesOrAborts) {
  TGeoMap m;
  SetBlockImage(m, 800, 600);
  m.SetMouseAction(QEL_qelbase::maZoomWind);
  auto& app = Application();
  app.PostScript({{&m, mkDown, mbLeft, ssLeft, 300, 250},
                  {&m, mkMove, mbLeft, ssLeft, 200, 100},
                  {&m, mkMove, mbLeft, ssLeft, 120, 90},
                  {&m, mkUp, mbLeft, 0, 120, 90}});
  int32_t x1 = -1, y1 = -1, x2 = -1, y2 = -1;
  app.Terminated = false;
  // MouseBox takes the box from the queued input itself. The corners come back ordered, although
  // the drag went from (300, 250) to (120, 90).
  ASSERT_TRUE(m.MouseBox(x1, y1, x2, y2));
  EXPECT_EQ((std::array<int32_t, 4>{x1, y1, x2, y2}), (std::array<int32_t, 4>{120, 90, 300, 250}));
  EXPECT_EQ(m.MouseAction(), QEL_qelbase::maZoomWind);
  EXPECT_EQ(m.Magnification(), 1.0);  // the box did not zoom
  // Right button aborts.
  app.PostScript({{&m, mkDown, mbLeft, ssLeft, 10, 10}, {&m, mkUp, mbRight, 0, 50, 50}});
  app.Terminated = false;
  // After an abort, the corners from the previous box are left as they were.
  EXPECT_FALSE(m.MouseBox(x1, y1, x2, y2));
  EXPECT_EQ(x1, 120);
  // No input at all: the wait ends instead of hanging.
  app.Terminated = false;
  EXPECT_FALSE(m.MouseBox(x1, y1, x2, y2));
  app.Terminated = false;
}

// The rubber band: click, move, Ctrl-click to fix a segment, click to end.
TEST(GeoMap, ScriptedRubberBandDrawsFixesAndErasesItsLine) {
  TGeoMap m;
  m.SetFrameStyle(QEL_qelbase::fsNone);
  SetBlockImage(m, 800, 600);
  m.SetMagnification(2);
  m.SetTopLeft({100, 50});
  m.SetMouseAction(QEL_qelbase::maRubberBand);
  // Without this, the repaint still pending from creation would paint over the inverted lines.
  Application().PaintInvalid();  // the repaint asked for at creation, or it would wipe the lines
  TBitmap before;
  before.Assign(&m.Surface());
  std::vector<std::pair<char, TPoint>> events;
  m.OnBeginRubberBand = [&](TObject*, TPoint P) { events.push_back({'b', P}); };
  m.OnContinueRubberBand = [&](TObject*, TPoint P) { events.push_back({'c', P}); };
  m.OnEndRubberBand = [&](TObject*, TPoint P) { events.push_back({'e', P}); };
  // The rubber band is drawn by inverting pixels, so a drawn pixel equals the saved one XOR white.
  auto inverted = [&](int32_t x, int32_t y) { return m.Surface().Pixel(x, y) == (before.Pixel(x, y) ^ 0xFFFFFFu); };
  auto& app = Application();
  app.PostScript({{&m, mkDown, mbLeft, ssLeft, 100, 100},
                  {&m, mkUp, mbLeft, 0, 100, 100},
                  {&m, mkMove, mbLeft, 0, 160, 100},
                  {&m, mkMove, mbLeft, 0, 200, 100}});
  app.ProcessMessages();
  EXPECT_TRUE(m.RubberBandActive());
  EXPECT_TRUE(inverted(150, 100));   // on the line to (200, 100)
  // A line ends one pixel short of its end point, so (200, 100) stays as it was.
  EXPECT_FALSE(inverted(200, 100));  // its end point is not drawn
  EXPECT_FALSE(inverted(150, 101));
  // The Ctrl-click lands a little beyond the last move.
  app.PostScript({{&m, mkDown, mbLeft, ssLeft | ssCtrl, 205, 100},
                  {&m, mkUp, mbLeft, ssCtrl, 205, 100},
                  {&m, mkMove, mbLeft, 0, 200, 180},
                  {&m, mkMove, mbLeft, 0, 200, 300},
                  {&m, mkDown, mbLeft, ssLeft, 200, 300},
                  {&m, mkUp, mbLeft, 0, 200, 300}});
  app.ProcessMessages();
  EXPECT_FALSE(m.RubberBandActive());
  // The segment fixed by the Ctrl-click stays inverted; the running segment is drawn again
  // (inverted twice), so it disappears.
  EXPECT_TRUE(inverted(150, 100));   // the fixed segment stays
  EXPECT_FALSE(inverted(200, 150));  // the running one is erased
  EXPECT_FALSE(inverted(200, 250));
  EXPECT_FALSE(inverted(200, 120));
  EXPECT_FALSE(inverted(202, 100));  // nothing between the last move and the Ctrl-click
  // Image pixels under the mouse: control / 2 + (100, 50).
  ASSERT_EQ(events.size(), 3u);
  // At magnification 2 from (100, 50), control (100, 100) is image (150, 100). Control 205 gives
  // 102.5, which rounds to the even 102, and control (200, 300) gives (200, 200).
  EXPECT_EQ(events[0], (std::pair<char, TPoint>{'b', {150, 100}}));
  EXPECT_EQ(events[1], (std::pair<char, TPoint>{'c', {202, 100}}));
  EXPECT_EQ(events[2], (std::pair<char, TPoint>{'e', {200, 200}}));
  EXPECT_EQ(m.TopLeft(), (TPoint{100, 50}));
  EXPECT_EQ(m.Magnification(), 2.0);
  // The right button does nothing to it.
  app.PostScript({{&m, mkDown, mbRight, ssRight, 10, 10}, {&m, mkUp, mbRight, 0, 10, 10}});
  app.ProcessMessages();
  EXPECT_FALSE(m.RubberBandActive());
}

TEST(GeoMap, ScriptedWheelFiresItsEventsAndLeavesTheView) {
  TGeoMap m;
  SetBlockImage(m, 800, 600);
  m.SetTopLeft({30, 40});
  std::vector<std::string> seen;
  bool handle = false;
  // The general handler runs first. When it sets the handled flag, the up and down handlers are
  // not called, as the third wheel event shows.
  m.OnMouseWheel = [&](TObject*, TShiftState, int32_t d, int32_t, int32_t, bool& h) {
    seen.push_back("wheel " + std::to_string(d));
    h = handle;
  };
  m.OnMouseWheelUp = [&](TObject*, TShiftState s, TPoint p, bool& h) {
    seen.push_back("up " + std::to_string(p.X) + "," + std::to_string(p.Y) + (s & ssCtrl ? " ctrl" : ""));
    h = true;
  };
  m.OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool&) { seen.push_back("down"); };
  auto& app = Application();
  app.PostWheelEvent(&m, ssCtrl, 120, 17, 23);
  app.PostWheelEvent(&m, 0, -240, 5, 5);
  app.ProcessMessages();
  handle = true;
  app.PostWheelEvent(&m, 0, 120, 5, 5);
  app.ProcessMessages();
  EXPECT_EQ(seen, (std::vector<std::string>{"wheel 120", "up 17,23 ctrl", "wheel -240", "down", "wheel 120"}));
  // No handler changed the view, and the wheel alone left offset and magnification as they were.
  EXPECT_EQ(m.TopLeft(), (TPoint{30, 40}));
  EXPECT_EQ(m.Magnification(), 1.0);
}

TEST(GeoMap, ImageLoadingReportsProgress) {
  TGeoMap src;
  SetBlockImage(src, 64, 48);
  for (const char* ext : {".jpg", ".bmp", ".png"}) {
    const std::string f = TempName(std::string("progress") + ext);
    src.MapImage().SaveToFile(f);
    TGeoMap m;
    std::vector<TProgressStage> stages;
    // Each format, whether JPEG, BMP or PNG, must report a start and an end, with the map as the
    // sender.
    m.OnDataLoading = [&](TObject* sender, TProgressStage s, uint8_t) {
      EXPECT_EQ(sender, &m);
      stages.push_back(s);
    };
    m.SetMapImgName(f);
    std::filesystem::remove(f);
    ASSERT_GE(stages.size(), 2u) << ext;
    EXPECT_EQ(stages.front(), psStarting) << ext;
    EXPECT_EQ(stages.back(), psEnding) << ext;
  }
}

// The background is filled only beside the image: whatever the scale and
// offset, the picture equals the image copied over a fully filled background.
TEST(GeoMap, BackgroundBesideTheImageMatchesAFullFill) {
  TGeoMap m;
  m.SetFrameStyle(QEL_qelbase::fsNone);
  m.SetBounds(0, 0, 160, 120);
  SetBlockImage(m, 90, 70);
  for (bool aa : {false, true})
    for (double mag : {0.5, 0.8, 1.0, 1.37, 2.5, 4.0})
      for (TPoint t : {TPoint{0, 0}, TPoint{-13, 7}, TPoint{50, 40}, TPoint{-200, 0}, TPoint{95, -3}}) {
        m.SetSuppressPaint(true);
        m.SetAntiAlias(aa);
        m.SetMagnification(mag);
        m.SetTopLeft(t);
        m.SetSuppressPaint(false);
        // The expected picture is the background over the whole window, with the image drawn over
        // it in the same way as the map's drawing path.
        TBitmap want(160, 120, pf15bit);
        want.Canvas().Brush().SetColor(0xC0C0C0);
        want.Canvas().FillRect({0, 0, 160, 120});
        // When the cache holds this magnification, the picture comes from it, starting at the
        // offset times the magnification. For example, (50, 40) at 0.5 gives source (25, 20).
        if (m.CacheMag() == mag) {
          const int32_t sx = static_cast<int32_t>(std::nearbyint(mag * t.X)), sy = static_cast<int32_t>(std::nearbyint(mag * t.Y));
          want.Canvas().CopyRect({0, 0, 160, 120}, m.ScaledCache().Canvas(), {sx, sy, sx + 160, sy + 120});
        } else {
          // Smoothing is used only when anti-aliasing is on and the image is reduced; otherwise
          // nearest neighbour.
          want.Canvas().SetStretchMode(aa && mag < 1 ? smSmooth : smNearest);
          // The source covers the window's size divided by the magnification. At 2.5 from (-13, 7)
          // that is 64 x 48 image pixels: -13 to 51 and 7 to 55.
          want.Canvas().CopyRect({0, 0, 160, 120}, m.MapImage().Canvas(),
                                 {t.X, t.Y, static_cast<int32_t>(std::nearbyint(160 / mag + t.X)),
                                  static_cast<int32_t>(std::nearbyint(120 / mag + t.Y))});
        }
        int differing = 0;
        for (int32_t y = 0; y < 120; ++y)
          for (int32_t x = 0; x < 160; ++x) differing += m.Surface().Pixel(x, y) != want.Pixel(x, y);
        EXPECT_EQ(differing, 0) << "mag " << mag << " at (" << t.X << ", " << t.Y << ") aa " << aa;
      }
}

// The view and its calibration stay in step: the calibration names the image
// the view shows (so a saved calibration brings its picture back), a missing
// image leaves it no stale size, edits made through Calibration() repaint
// the view, and its errors name the view.
TEST(GeoMap, CalibrationFollowsTheViewAndRepaintsIt) {
  TGeoMap src;
  SetBlockImage(src, 360, 180);
  const std::string f = TempName("world.bmp");
  src.MapImage().SaveToFile(f);
  TGeoMap m;
  m.SetName("Map1");
  m.SetMapImgName(f);
  EXPECT_EQ(m.Calibration().GetMapName(), f);
  EXPECT_EQ(m.Calibration().ImageWidth(), 360);
  QEL_platform::TStringStream saved("");
  m.Calibration().SaveCalDataAsXML(saved, "w");
  // The saved XML carries the image's path, so loading it names the picture again.
  EXPECT_NE(saved.DataString().find("map=\"" + f + "\""), std::string::npos) << saved.DataString();
  std::filesystem::remove(f);
  m.SetMapImgName(f);  // gone now
  // After the failed reload, the calibration keeps neither the old size nor the old name.
  EXPECT_EQ(m.Calibration().ImageWidth(), 0);
  EXPECT_EQ(m.Calibration().ImageHeight(), 0);
  EXPECT_EQ(m.Calibration().GetMapName(), "");

  m.SetFrameStyle(QEL_qelbase::fsNone);
  TBitmap img(360, 180);
  img.Canvas().Brush().SetColor(kGreen);
  img.Canvas().FillRect({0, 0, 360, 180});
  m.SetMapBitMap(img);
  m.SetShowGraticule(sgPointsAndLines);
  CalibrateWorld(m);  // through Calibration(): the marker at (60, 30) appears
  // Calibrating through Calibration() repaints the view, so the marker of the calibration point at
  // (60, 30) appears without an explicit Repaint.
  EXPECT_EQ(m.Surface().Pixel(60 - 8, 30), kRed);
  m.Calibration().ClearCalibData();
  EXPECT_NE(m.Surface().Pixel(60 - 8, 30), kRed);

  bool ok = false;
  CalibrateWorld(m);
  // Row 30 is latitude 90 - 30 = 60, and column 300 is longitude 300 - 180 = 120.
  EXPECT_NEAR(m.Calibration().CalcLatitude(TPoint{180, 30}, ok), 60, 1e-9);
  EXPECT_TRUE(ok);
  EXPECT_NEAR(m.Calibration().CalcLongitude(TPoint{300, 90}, ok), 120, 1e-9);

  QEL_platform::TStringStream bad(
      "<geomap sig=\"QELKitset\" vers=\"1.0\" id=\"a\" model=\"equirect\">\r\n"
      "<calline type=\"border\" value=\"1\" npoints=\"0\"></calline>\r\n</geomap>\r\n");
  try {
    m.Calibration().LoadCalDataFromXML(bad, "");
    ADD_FAILURE() << "no error";
  } catch (const EQELGeoMapError& e) {
    // The message must start with the view's name, even though the error comes from loading the
    // calibration.
    EXPECT_EQ(std::string(e.what()).rfind("Component \"Map1\": invalid type", 0), 0u) << e.what();
  }
}
