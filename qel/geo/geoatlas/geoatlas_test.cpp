#include <qel/geo/geoatlas/geoatlas.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include <gtest/gtest.h>

#include "geoatlas_testing.h"

using namespace QEL_geoatlas;
using namespace QEL_geomap;
using namespace QEL_platform;
namespace fs = std::filesystem;
using geoatlas_test::MakeMap;
using geoatlas_test::TempDir;
using geoatlas_test::ThreeLevels;

namespace {

// A calibration document with corners and resolution only: enough to
// register a map (it cannot be shown).
void WriteDef(const std::string& File, const std::string& Caption, double Top, double Left, double Bottom,
              double Right, double Resolution) {
  std::ofstream f(File, std::ios::binary);
  f.precision(12);
  f << "<?xml version=\"1.0\"?>\r\n<geomap sig=\"QELKitset\" vers=\"1.0\" id=\"\" model=\"equirect\" map=\"x.png\" "
       "caption=\""
    << Caption << "\">\r\n<corners>\r\n[" << Top << "," << Left << "] [" << Bottom << "," << Left << "] ["
    << Bottom << "," << Right << "] [" << Top << "," << Right << "]\r\n</corners>\r\n";
  if (Resolution > 0) f << "<resolution>" << Resolution << "</resolution>\r\n";
  f << "</geomap>\r\n";
}

// The position at the middle of the view.
void ViewCentre(TGeoMap& M, double& Lat, double& Long) {
  const TPoint p = M.ControlToMapImage({M.Width() / 2, M.Height() / 2});
  ASSERT_TRUE(M.Calibration().PixelToGeo(p.X, p.Y, Lat, Long));
}

}  // namespace

TEST(GeoAtlas, LayoutAndDefaults) {
  TGeoAtlas a;
  EXPECT_EQ(a.Left(), 100);
  EXPECT_EQ(a.Width(), 480);
  EXPECT_EQ(a.Height(), 320);
  EXPECT_EQ(a.CmdPanel().Height(), 33);
  EXPECT_EQ(a.MapView().Top(), 33);
  EXPECT_EQ(a.MapView().Height(), 320 - 33);
  EXPECT_EQ(a.ZoomButton().Left(), 32);
  EXPECT_EQ(a.MapList().Left(), 68);
  EXPECT_EQ(a.PointerButton().Glyph().Width(), 40);
  EXPECT_EQ(a.PointerButton().Glyph().Height(), 20);
  EXPECT_TRUE(a.PointerButton().Down());
  EXPECT_FALSE(a.ZoomButton().Down());
  EXPECT_TRUE(a.MapView().AllowPan());
  EXPECT_EQ(a.MapView().EmptyMsg(), "TGeoAtlas: Empty");
  EXPECT_EQ(a.NumMaps(), 0);
  EXPECT_EQ(a.CurrentMap(), 0);
  EXPECT_EQ(a.MinResDiff(), 10);
  EXPECT_EQ(a.MapOutlineColor(), 0xFF0000u);
  EXPECT_TRUE(a.MapOutlineVisible());
  ASSERT_TRUE(Screen().HasCursor(crGeoZoom));
  EXPECT_EQ(Screen().Cursor(crGeoZoom).HotX, 6);
  EXPECT_EQ(Screen().Cursor(crGeoZoom).Image->Width(), 32);
  EXPECT_EQ(Screen().Cursor(crGeoHand).HotY, 0);
  a.SetCmdPanelVisible(false);
  EXPECT_EQ(a.MapView().Top(), 0);
  EXPECT_EQ(a.MapView().Height(), 320);
  a.SetMinResDiff(-5);
  EXPECT_EQ(a.MinResDiff(), 0);
}

// Zoom mode by the button, two left clicks in and a right click out, all
// through the event pump.
TEST(GeoAtlas, ScriptedSessionZoomsInTwiceAndOutOnce) {
  ThreeLevels maps;
  TGeoAtlas a;
  a.SetBounds(0, 0, 200, 133);  // a view of 200 x 100
  maps.Register(a);
  int downs = 0, zoomClicks = 0;
  a.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { ++downs; };
  a.OnZoomButClick = [&](TObject* S) { zoomClicks += S == &a; };
  TGeoMap& m = a.MapView();
  TApplication& app = Application();
  // The zoom button sits at (32..57, 3..28) on the panel.
  app.PostScript({{&a, mkDown, mbLeft, ssLeft, 40, 10}, {&a, mkUp, mbLeft, 0, 40, 10}});
  app.ProcessMessages();
  ASSERT_TRUE(a.ZoomButton().Down());
  EXPECT_FALSE(a.PointerButton().Down());
  EXPECT_EQ(zoomClicks, 1);
  EXPECT_FALSE(m.AllowPan());
  EXPECT_EQ(m.Cursor(), crGeoZoom);
  // A click on the empty view has no position: no map is chosen.
  app.PostScript({{&a, mkDown, mbLeft, ssLeft, 100, 80}, {&a, mkUp, mbLeft, 0, 100, 80}});
  app.ProcessMessages();
  EXPECT_EQ(a.CurrentMap(), 0);

  ASSERT_TRUE(a.SelectMap(1));
  ASSERT_EQ(m.MapWidth(), 360);
  ASSERT_EQ(m.TopLeft(), (TPoint{0, 0}));

  // (47 N, 5 E) is world pixel (185, 43); the view starts 33 pixels down.
  app.PostScript({{&a, mkDown, mbLeft, ssLeft, 185, 43 + 33}, {&a, mkUp, mbLeft, 0, 185, 43 + 33}});
  app.ProcessMessages();
  ASSERT_EQ(a.CurrentMap(), 2);
  EXPECT_EQ(a.MapList().ItemIndex(), 1);
  EXPECT_EQ(m.TopLeft(), (TPoint{120 - 100, 184 - 50}));  // continent pixel (120, 184) in the middle
  double lat, lon;
  ViewCentre(m, lat, lon);
  EXPECT_NEAR(lat, 47, 1e-9);
  EXPECT_NEAR(lon, 5, 1e-9);

  app.PostScript({{&a, mkDown, mbLeft, ssLeft, 100, 50 + 33}, {&a, mkUp, mbLeft, 0, 100, 50 + 33}});
  app.ProcessMessages();
  ASSERT_EQ(a.CurrentMap(), 3);
  EXPECT_EQ(m.TopLeft(), (TPoint{160 - 100, 160 - 50}));

  // Control (140, 30) is country pixel (200, 140): 47.625 N, 6.25 E.
  app.PostScript({{&a, mkDown, mbRight, ssRight, 140, 30 + 33}, {&a, mkUp, mbRight, 0, 140, 30 + 33}});
  app.ProcessMessages();
  ASSERT_EQ(a.CurrentMap(), 2);
  EXPECT_EQ(m.TopLeft(), (TPoint{130 - 100, 179 - 50}));
  EXPECT_EQ(m.Magnification(), 1.0);
  ViewCentre(m, lat, lon);
  EXPECT_NEAR(lat, 47.625, 1e-9);
  EXPECT_NEAR(lon, 6.25, 1e-9);
  EXPECT_EQ(downs, 4);

  // Back in pointer mode a click pans instead of zooming.
  app.PostScript({{&a, mkDown, mbLeft, ssLeft, 10, 10}, {&a, mkUp, mbLeft, 0, 10, 10},
                  {&a, mkDown, mbLeft, ssLeft, 100, 83}, {&a, mkUp, mbLeft, 0, 100, 83}});
  app.ProcessMessages();
  EXPECT_TRUE(m.AllowPan());
  EXPECT_EQ(m.Cursor(), crHandPoint);
  EXPECT_EQ(a.CurrentMap(), 2);
}

// Maps of 100, 50 and 45 m/pixel round a point, one without a resolution,
// tiles that share an edge and tiles that overlap with equal resolutions.
TEST(GeoAtlas, ChoosesByResolutionAtBordersAndOnTies) {
  TempDir dir;
  TGeoAtlas a;
  struct TDef {
    const char* name;
    double top, left, bottom, right, res;
  };
  const TDef defs[] = {
      {"r100", 60, 0, 40, 30, 100},  // 1
      {"r50", 55, 5, 45, 25, 50},    // 2
      {"r45", 52, 8, 48, 22, 45},    // 3
      {"nores", 51, 9, 49, 21, 0},   // 4: never chosen
      {"east", 50, 10, 45, 15, 20},  // 5: registered before its western neighbour
      {"west", 50, 5, 45, 10, 20},   // 6
      {"mid", 50, 7, 45, 12, 20},    // 7: overlaps both
  };
  for (const TDef& d : defs) {
    WriteDef(dir / (std::string(d.name) + ".xml"), d.name, d.top, d.left, d.bottom, d.right, d.res);
    ASSERT_TRUE(a.RegisterMap(dir / (std::string(d.name) + ".xml")));
  }
  struct TCase {
    double lat, lon, res;
    bool in;
    int32_t expected;
  };
  const TCase cases[] = {
      {53, 20, 100, true, 2},    // 50 improves on 100 by 50 %
      {53, 20, 50, false, 1},    // out of 50 to 100
      {50, 20, 50, true, 0},     // 45 is 10 % finer than 50, not more
      {50, 20, 45, false, 2},    // out of 45 to 50
      {50, 20, 0, true, 1},      // unknown resolution: the least detailed map
      {50, 20, 1000, true, 1},   // the least step that gains enough
      {50, 20, 100, false, 0},   // nothing coarser than 100
      {60, 15, 1000, true, 1},   // on the top edge of r100
      {60.0001, 15, 1000, true, 0},
      {40, 0, 1000, true, 1},    // on a corner
      {47, 10, 50, true, 5},     // on the common edge of east and west: east came first
      {47, 8, 50, true, 6},      // west and mid overlap: west came first
      {47, 11, 50, true, 5},     // east and mid overlap: east came first
      {47, 12.5, 50, true, 5},
      {47, 11, 20, false, 2},    // equal resolution is no step out
      {47, 4.999, 50, true, 0},  // outside every finer map
  };
  for (const TCase& c : cases) {
    const int32_t got = c.in ? a.FindMapZoomIn(c.lat, c.lon, c.res) : a.FindMapZoomOut(c.lat, c.lon, c.res);
    EXPECT_EQ(got, c.expected) << (c.in ? "in " : "out ") << c.lat << " " << c.lon << " from " << c.res;
  }
  a.SetMinResDiff(0);
  EXPECT_EQ(a.FindMapZoomIn(50, 20, 50), 3);
  // A map without its image is still shown (as an empty view) ...
  EXPECT_TRUE(a.ZoomIn(47, 11, 100));
  EXPECT_EQ(a.CurrentMap(), 2);
  EXPECT_TRUE(a.MapView().MapImgName().empty());
  // ... while no map at all changes nothing.
  EXPECT_FALSE(a.ZoomOut(0, 0, 1));
  EXPECT_EQ(a.CurrentMap(), 2);
}

TEST(GeoAtlas, RegistrationKeepsCaseAndKnowsOneFileByAnyPath) {
  TempDir dir;
  fs::create_directories(dir.Path() / "sub");
  WriteDef(dir / "Map.xml", "upper", 10, 0, 0, 10, 100);
  WriteDef(dir / "map.xml", "", 20, 0, 10, 10, 200);
  TGeoAtlas a;
  ASSERT_TRUE(a.RegisterMap(dir / "Map.xml"));
  ASSERT_TRUE(a.RegisterMap(dir / "map.xml"));
  ASSERT_EQ(a.NumMaps(), 2);
  EXPECT_EQ(a.GetMapDef(1).FileName, dir / "Map.xml");
  EXPECT_EQ(a.GetMapDef(1).Caption, "upper");
  EXPECT_EQ(a.GetMapDef(1).Resolution, 100);
  EXPECT_EQ(a.GetMapDef(1).Corners[gcoBottomRight], (TGeoPos{0, 10}));
  // The list shows the file name of a map without caption.
  EXPECT_EQ(a.MapList().Items()[1], dir / "map.xml");

  // The same file by another path: one entry, updated in place.
  WriteDef(dir / "Map.xml", "changed", 10, 0, 0, 10, 150);
  const std::string other = (dir.Path() / "sub" / ".." / "." / "Map.xml").string();
  ASSERT_TRUE(a.RegisterMap(other));
  ASSERT_EQ(a.NumMaps(), 2);
  EXPECT_EQ(a.GetMapDef(1).FileName, other);
  EXPECT_EQ(a.GetMapDef(1).Resolution, 150);
  EXPECT_EQ(a.IndexOfMap(dir / "Map.xml"), 1);
  EXPECT_EQ(a.IndexOfMap(dir / "map.xml"), 2);
  EXPECT_EQ(a.IndexOfMap(dir / "MAP.xml"), 0);
  EXPECT_EQ(a.IndexOfMap(""), 0);
  EXPECT_EQ(a.MapList().Items()[0], "changed");
  EXPECT_EQ(a.FindMapZoomIn(5, 5, 0), 1);

  // Missing, empty, foreign and malformed files are refused; nothing changes.
  std::ofstream(dir / "empty.xml").close();
  std::ofstream(dir / "foreign.xml") << "<?xml version=\"1.0\"?>\n<other sig=\"QELKitset\">\n</other>\n";
  std::ofstream(dir / "broken.xml") << "<geomap sig=\"QELKitset\" vers=\"1.0\">\n<calline type=\"equator\" "
                                        "value=\"0\" npoints=\"1\">[1,2]</calline>\n</geomap>\n";
  std::ofstream(dir / "count.xml") << "<geomap sig=\"QELKitset\" vers=\"1.0\">\n<calquads npoints=\"3\">[1,2,3,4]"
                                       "</calquads>\n</geomap>\n";
  EXPECT_FALSE(a.RegisterMap(""));
  EXPECT_FALSE(a.RegisterMap("/dev/null"));
  for (const char* bad : {"missing.xml", "empty.xml", "foreign.xml", "broken.xml", "count.xml", "sub"}) {
    EXPECT_FALSE(a.RegisterMap(dir / bad)) << bad;
    EXPECT_EQ(a.NumMaps(), 2) << bad;
    EXPECT_EQ(a.MapList().Items().Count(), 2) << bad;
  }
  EXPECT_EQ(a.GetMapDef(0).FileName, "");
  EXPECT_EQ(a.GetMapDef(3).Resolution, 0);
}

TEST(GeoAtlas, GrowsPastTwoHundredMaps) {
  TempDir dir;
  TGeoAtlas a;
  for (int i = 0; i < 250; ++i) {
    const std::string f = dir / ("m" + std::to_string(i) + ".xml");
    WriteDef(f, "m" + std::to_string(i), i * 0.1 + 0.1, 0, i * 0.1, 1, 10 + i);
    ASSERT_TRUE(a.RegisterMap(f));
  }
  ASSERT_EQ(a.NumMaps(), 250);
  EXPECT_EQ(a.GetMapDef(250).Caption, "m249");
  EXPECT_EQ(a.FindMapZoomIn(24.95, 0.5, 0), 250);
  EXPECT_EQ(a.MapList().Items().Count(), 250);
}

TEST(GeoAtlas, SelectingUnregisteringAndTheList) {
  ThreeLevels maps;
  TGeoAtlas a;
  maps.Register(a);
  int changes = 0;
  a.OnCBoxMapsChange = [&](TObject* S) { changes += S == &a; };
  EXPECT_FALSE(a.SelectMap(0));
  EXPECT_FALSE(a.SelectMap(4));
  // A user's choice in the list shows the map, its image found beside it.
  a.MapList().SelectItem(2);
  EXPECT_EQ(changes, 1);
  ASSERT_EQ(a.CurrentMap(), 3);
  EXPECT_EQ(a.MapView().MapWidth(), 320);
  EXPECT_EQ(a.MapView().MapImage().Pixel(5, 5), 0xF80000u);

  // Images are found beside the calibration whatever directory it names,
  // or at a name relative to the calibration's directory.
  auto rewrite = [&](const std::string& From, const std::string& To, const std::string& Image) {
    std::ifstream in(maps.dir / From, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t p = text.find("map=\"");
    const size_t e = text.find('"', p + 5);
    text.replace(p + 5, e - p - 5, Image);
    std::ofstream(maps.dir / To, std::ios::binary) << text;
  };
  rewrite("world.xml", "moved.xml", "/nowhere/else/world.png");
  fs::create_directories(maps.dir.Path() / "pics");
  fs::copy_file(maps.dir / "country.png", maps.dir / "pics/c.png");
  rewrite("country.xml", "sub.xml", "pics/c.png");
  ASSERT_TRUE(a.RegisterMap(maps.dir / "moved.xml"));
  ASSERT_TRUE(a.RegisterMap(maps.dir / "sub.xml"));
  ASSERT_TRUE(a.SelectMap(4));
  EXPECT_EQ(a.MapView().MapWidth(), 360);
  ASSERT_TRUE(a.SelectMap(5));
  EXPECT_EQ(a.MapView().MapWidth(), 320);
  a.UnregisterMap(5);
  a.UnregisterMap(4);
  ASSERT_TRUE(a.SelectMap(3));

  // A calibration gone from disk cannot be shown: the view stays.
  fs::rename(maps.dir / "world.xml", maps.dir / "gone.xml");
  EXPECT_FALSE(a.SelectMap(1));
  EXPECT_EQ(a.CurrentMap(), 3);
  EXPECT_EQ(a.MapList().ItemIndex(), 2);
  a.MapList().SelectItem(0);
  EXPECT_EQ(a.MapList().ItemIndex(), 2);
  fs::rename(maps.dir / "gone.xml", maps.dir / "world.xml");

  // Removing a map before the shown one keeps the view and the list on it.
  a.UnregisterMap(1);
  ASSERT_EQ(a.NumMaps(), 2);
  EXPECT_EQ(a.CurrentMap(), 2);
  EXPECT_EQ(a.MapList().ItemIndex(), 1);
  EXPECT_EQ(a.MapList().Text(), "Country");
  EXPECT_EQ(a.FindMapZoomIn(47, 5, 0), 1);  // the index follows
  // The maps that moved down are still known by their files.
  ASSERT_TRUE(a.RegisterMap(maps.dir / "country.xml"));
  ASSERT_TRUE(a.RegisterMap(maps.dir / "continent.xml"));
  EXPECT_EQ(a.NumMaps(), 2);
  EXPECT_EQ(a.IndexOfMap(maps.dir / "country.xml"), 2);
  EXPECT_EQ(a.MapList().Items()[0], "Continent");
  EXPECT_EQ(a.MapList().Items()[1], "Country");
  a.UnregisterMap(7);                       // out of range: nothing
  EXPECT_EQ(a.NumMaps(), 2);
  // Removing the shown map shows the one that takes its number...
  ASSERT_TRUE(a.RegisterMap(maps.dir / "world.xml"));
  ASSERT_TRUE(a.SelectMap(2));
  a.UnregisterMap(2);
  EXPECT_EQ(a.CurrentMap(), 2);
  EXPECT_EQ(a.MapList().Text(), "World");
  EXPECT_EQ(a.MapView().MapWidth(), 360);
  // ...and when it was the last, none.
  a.UnregisterMap(2);
  EXPECT_EQ(a.CurrentMap(), 0);
  EXPECT_EQ(a.MapList().ItemIndex(), -1);
  EXPECT_TRUE(a.MapView().MapImgName().empty());
}

TEST(GeoAtlas, OutlinesOfTheOtherMaps) {
  ThreeLevels maps;
  TGeoAtlas a;
  a.SetBounds(0, 0, 400, 233);  // a view of 400 x 200
  maps.Register(a);
  a.SetMapOutlineColor(0x00F8F8);  // kept exactly by the view's 15-bit buffer
  ASSERT_TRUE(a.SelectMap(1));
  const TGeoMap& m = a.MapView();
  // On the world image the continent spans x 170..220, y 20..60; the
  // country x 180..190, y 38..48.
  EXPECT_EQ(m.Surface().Canvas().Pixel(195, 20), 0x00F8F8u);  // top edge
  EXPECT_EQ(m.Surface().Canvas().Pixel(170, 40), 0x00F8F8u);  // left edge
  EXPECT_EQ(m.Surface().Canvas().Pixel(185, 48), 0x00F8F8u);  // country bottom edge
  EXPECT_EQ(m.Surface().Canvas().Pixel(195, 40), 0x0000F8u);  // inside: the world's image
  a.SetMapOutlineVisible(false);
  EXPECT_EQ(m.Surface().Canvas().Pixel(195, 20), 0x0000F8u);
  a.SetMapOutlineVisible(true);
  // The shown map has no outline of its own; the world's lies outside the
  // continent's image and far away outlines cost no time.
  WriteDef(maps.dir / "far.xml", "far", 1e6, -1e6, -1e6, 1e6, 1);
  ASSERT_TRUE(a.RegisterMap(maps.dir / "far.xml"));
  ASSERT_TRUE(a.SelectMap(2));
  EXPECT_EQ(m.Surface().Canvas().Pixel(200, 100), 0x00F800u);
  // The country on the continent: x 80..160, y 144..224, seen from (0, 0).
  EXPECT_EQ(m.Surface().Canvas().Pixel(120, 144), 0x00F8F8u);
}

// The stored resolution is rounded to a thousandth; when it rounds up, the
// view's own figure of the map shown is smaller than the stored one, and a
// zoom out measured from it would pick the same map again.
TEST(GeoAtlas, ZoomingOutOfTheCoarsestMapStays) {
  ThreeLevels maps;
  TGeoAtlas a;
  a.SetBounds(0, 0, 200, 133);
  maps.Register(a);
  ASSERT_TRUE(a.SelectMap(1));
  const double actual = a.MapView().Calibration().Data().Resolution;
  std::ifstream in(maps.dir / "world.xml", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t p = text.find("<resolution>"), e = text.find("</resolution>");
  text.replace(p + 12, e - p - 12, std::to_string(actual + 0.0004));
  std::ofstream(maps.dir / "world.xml", std::ios::binary) << text;
  ASSERT_TRUE(a.RegisterMap(maps.dir / "world.xml"));
  ASSERT_GT(a.GetMapDef(1).Resolution, actual);
  a.ZoomButton().Click();
  TApplication& app = Application();
  app.PostScript({{&a, mkDown, mbRight, ssRight, 185, 76}, {&a, mkUp, mbRight, 0, 185, 76}});
  app.ProcessMessages();
  EXPECT_EQ(a.CurrentMap(), 1);
  EXPECT_EQ(a.MapView().TopLeft(), (TPoint{0, 0}));  // not re-centred: nothing was chosen
}
