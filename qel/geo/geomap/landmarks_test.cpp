/*
 * Tests the map view's landmarks. Covered are: adding with defaults, cut texts and vetoes; nearest
 * search by class; removals and the order compaction leaves; symbol, caption and highlight pixels;
 * random thinning; XML round trips and lenient reading; and a scripted click. The map-drawing
 * tests calibrate a 360 x 180 world at one pixel per degree. There, latitude lat and longitude
 * long land on image pixel (long + 180, 90 - lat).
 */
#include <qel/geo/geomap/geomap.h>

#include <gtest/gtest.h>

#include <qel/base/streams/streams.h>
#include <qel/platform/streams/streams.h>
#include <qel/platform/streams/atomicfile_testing.h>
#include "geomap_testing.h"

using namespace QEL_geomap;
using namespace QEL_platform;

namespace {

std::vector<std::string> Ids(const TGeoMap& m) {
  // Ids are collected in list order, so assertions also check the order compaction leaves.
  std::vector<std::string> r;
  for (int i = 1; i <= m.NumLandMarks(); ++i) r.push_back(m.LandMarkData(i).Id);
  return r;
}

// Five landmarks A..E along the equator at longitudes 0, 10, 20, 30, 40.
void AddFive(TGeoMap& m, uint8_t ClassOfC = 0) {
  const char* id[] = {"A", "B", "C", "D", "E"};
  // Only C gets ClassOfC; all five share the same symbol, colours and size.
  for (int i = 0; i < 5; ++i)
    m.AddLandMark(0, 10.0 * i, 0, lmCross, i == 2 ? ClassOfC : 0, id[i], 0, 0, 0xFF0000, 0xFFFFFF, 7, false, 0, 10);
}

// The plate carree world on a plain green image.
void CalibrateWorld(TGeoMap& M) {
  TBitmap img(360, 180);
  // 0x00F800 is a green the 15-bit surface stores unchanged, so any other pixel colour comes from
  // drawing.
  img.Canvas().Brush().SetColor(0x00F800);
  img.Canvas().FillRect({0, 0, 360, 180});
  M.SetMapBitMap(img);
  geomap_test::CalibrateWorld(M);
}

}  // namespace

TEST(LandMarks, AddTakesDefaultsCutsTextsAndObeysVeto) {
  TGeoMap m;
  // A 20-character Id and a 100-character caption are cut to 15 and 80. The fields not passed come
  // from the defaults.
  m.AddLandMark(1, 2, 3, std::string(20, 'i'), 44.5, std::string(100, 't'), 12, 0x123456);
  ASSERT_EQ(m.NumLandMarks(), 1);
  TLandMark l = m.LandMarkData(1);
  EXPECT_EQ(l.Id, std::string(15, 'i'));
  EXPECT_EQ(l.Caption.Text.size(), 80u);
  EXPECT_EQ(l.Caption.Size, 12);
  EXPECT_EQ(l.Caption.ColorFg, 0x123456u);
  EXPECT_EQ(l.Element, lmCross);
  EXPECT_EQ(l.Size, 7);
  EXPECT_EQ(l.Caption.FontName, "MS Sans Serif");
  EXPECT_EQ(l.Date, 44.5);
  int asked = 0;
  // Vetoes adds north of latitude 50 and counts every question asked.
  m.OnLandMarkAction = [&](TObject*, bool& ok, TLandMarkAction a, const TLandMark& L) {
    ++asked;
    ok = !(a == lmaAdd && L.Lat > 50);
  };
  m.AddLandMark(60, 0, 0);
  m.AddLandMark(40, 0, 0);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(m.NumLandMarks(), 2);
  EXPECT_EQ(m.LandMarkData(2).Lat, 40);
  // Indices 0 and 3 are outside 1..2 and give a default landmark.
  EXPECT_EQ(m.LandMarkData(0), TLandMark{});
  EXPECT_EQ(m.LandMarkData(3), TLandMark{});
}

TEST(LandMarks, FindHonoursClassAndTies) {
  TGeoMap m;
  EXPECT_EQ(m.FindLandMark(0, 0, -1), 0);
  AddFive(m, 5);
  // (1, 21) is at squared distance 2 from C at (0, 20).
  EXPECT_EQ(m.FindLandMark(1, 21, 300), 3);  // every class
  EXPECT_EQ(m.FindLandMark(1, 21, -7), 3);
  // B is at 1 + 121 = 122 and D at 1 + 81 = 82.
  EXPECT_EQ(m.FindLandMark(1, 21, 0), 4);    // C is of class 5; D is nearer than B
  EXPECT_EQ(m.FindLandMark(1, 21, 5), 3);
  EXPECT_EQ(m.FindLandMark(0, 5, -1), 1);    // tie goes to the first
  EXPECT_EQ(m.FindLandMark(0, 0, 9), 0);
}

TEST(LandMarks, RemovalsCompactFromTheFrontAndAskFirst) {
  TGeoMap m;
  AddFive(m);
  TRectDouble r{5, 1, 25, -1};  // B and C strictly inside
  // E fills B's slot and D fills C's.
  EXPECT_EQ(m.RemoveLandMark(r, -1), 2);
  EXPECT_EQ(Ids(m), (std::vector<std::string>{"A", "E", "D"}));
  // On an edge is not inside: D at longitude 30 on the left edge, A and E
  // at latitude 0 on the top and the bottom edge.
  EXPECT_EQ(m.RemoveLandMark(TRectDouble{30, 1, 50, -1}, -1), 1);  // E only
  EXPECT_EQ(m.RemoveLandMark(TRectDouble{-5, 0, 35, -1}, -1), 0);
  EXPECT_EQ(m.RemoveLandMark(TRectDouble{-5, 1, 35, 0}, -1), 0);
  EXPECT_EQ(m.RemoveLandMark(TRectDouble{-5, 1, 30, -1}, -1), 1);  // A; D sits on the right edge
  EXPECT_EQ(Ids(m), (std::vector<std::string>{"D"}));

  m.RemoveAllLandMarks();
  AddFive(m);
  EXPECT_EQ(m.RemoveLandMark(0, 11, 0), 1);  // B; E moves into its place
  EXPECT_EQ(Ids(m), (std::vector<std::string>{"A", "E", "C", "D"}));
  EXPECT_EQ(m.RemoveLandMark(0, 20, -1, 10.5), 2);  // C and D (distance 10 < 10.5), not E (20)
  EXPECT_EQ(Ids(m), (std::vector<std::string>{"A", "E"}));

  // The radius is exclusive: B and D, exactly 10 from C, stay.
  m.RemoveAllLandMarks();
  AddFive(m);
  // Only C goes, and E takes its slot.
  EXPECT_EQ(m.RemoveLandMark(0, 20, -1, 10), 1);
  EXPECT_EQ(Ids(m), (std::vector<std::string>{"A", "B", "E", "D"}));

  m.RemoveAllLandMarks();
  AddFive(m, 7);
  // Every removal except D's is allowed.
  m.OnLandMarkAction = [](TObject*, bool& ok, TLandMarkAction, const TLandMark& L) { ok = L.Id != "D"; };
  // A highlight is set so the test can see the removal clear it.
  m.SetHighLM(2);
  EXPECT_EQ(m.RemoveLandMark(0, 20, -1, 100), 4);  // D vetoed
  EXPECT_EQ(Ids(m), (std::vector<std::string>{"D"}));
  EXPECT_EQ(m.HighLM(), 0);
  m.RemoveLastLandMark();  // vetoed
  EXPECT_EQ(m.NumLandMarks(), 1);
  m.OnLandMarkAction = nullptr;
  m.RemoveLastLandMark();
  EXPECT_EQ(m.NumLandMarks(), 0);
  m.RemoveLastLandMark();  // empty: harmless

  // C is the only landmark of class 7; E takes its slot.
  AddFive(m, 7);
  m.RemoveAllLandMarks(7);
  EXPECT_EQ(Ids(m), (std::vector<std::string>{"A", "B", "E", "D"}));
  // The highlight goes with the list it pointed into.
  m.SetHighLM(4);
  EXPECT_EQ(m.HighLM(), 4);
  m.RemoveAllLandMarks();
  EXPECT_EQ(m.NumLandMarks(), 0);
  EXPECT_EQ(m.HighLM(), 0);
  // On an empty list every index is out of range and is clamped to 0.
  m.SetHighLM(1);
  EXPECT_EQ(m.HighLM(), 0);
}

TEST(LandMarks, ListGrowsPastItsFirstThousand) {
  TGeoMap m;
  m.SetSuppressPaint(true);
  // 2500 adds make the list grow in 1000-landmark steps more than once. Index 2001 holds the
  // landmark added with i = 2000.
  for (int i = 0; i < 2500; ++i) m.AddLandMark(i * 0.01, 0, 0);
  EXPECT_EQ(m.NumLandMarks(), 2500);
  EXPECT_EQ(m.LandMarkData(2001).Lat, 20.0);
}

TEST(LandMarks, SymbolsDrawTheirShapes) {
  TBitmap b(60, 60);
  TCanvas& c = b.Canvas();
  auto clear = [&] {
    c.Brush().SetColor(0);
    c.FillRect({0, 0, 60, 60});
  };
  constexpr TColor fg = 0x0000FF, bg = 0x00FF00;
  // Cross with halo.
  clear();
  // S = 5 at (30, 30). (31, 25) lies in the halo beside the bar's end, and (33, 33) is outside
  // both bars and the halo.
  DrawLandMarkSymbolOnCanvas(c, 30, 30, lmCross, fg, bg, 5, 0, 0, false);
  EXPECT_EQ(b.Pixel(30, 25), fg);
  EXPECT_EQ(b.Pixel(35, 30), fg);
  EXPECT_EQ(b.Pixel(31, 25), bg);
  EXPECT_EQ(b.Pixel(33, 33), 0u);
  // Triangle pointing up at Dir 0 and right at Dir 90.
  clear();
  // Dir 0 puts a vertex at (30, 20), fills the centre with ColorBg, and leaves (40, 30) outside.
  DrawLandMarkSymbolOnCanvas(c, 30, 30, lmTriangle, fg, bg, 10, 0, 0, false);
  EXPECT_EQ(b.Pixel(30, 20), fg);
  EXPECT_EQ(b.Pixel(30, 30), bg);
  EXPECT_EQ(b.Pixel(40, 30), 0u);
  clear();
  // Turned 90 degrees clockwise, the vertex moves to (40, 30) and (30, 20) falls outside.
  DrawLandMarkSymbolOnCanvas(c, 30, 30, lmTriangle, fg, bg, 10, 90, 0, false);
  EXPECT_EQ(b.Pixel(40, 30), fg);
  EXPECT_EQ(b.Pixel(30, 20), 0u);
  // Arrow from the point: tip Leng pixels above.
  clear();
  // Leng 10 runs the shaft from (30, 30) up to (30, 20), with nothing below its start.
  DrawLandMarkSymbolOnCanvas(c, 30, 30, lmArrowFrom, fg, bg, 5, 0, 10, true);
  EXPECT_EQ(b.Pixel(30, 21), fg);
  EXPECT_EQ(b.Pixel(30, 30), fg);
  EXPECT_EQ(b.Pixel(30, 31), 0u);
  // Square: filled inside the outline.
  clear();
  DrawLandMarkSymbolOnCanvas(c, 30, 30, lmSquare, fg, bg, 5, 0, 0, false);
  // (25, 25) is the outer ring in ColorBg, (26, 26) the inner border in ColorFg, and the centre
  // the ColorBg fill.
  EXPECT_EQ(b.Pixel(25, 25), bg);
  EXPECT_EQ(b.Pixel(26, 26), fg);
  EXPECT_EQ(b.Pixel(30, 30), bg);
  // A transparent circle is hollow and does not leave the brush clear for
  // the next symbol.
  clear();
  DrawLandMarkSymbolOnCanvas(c, 30, 30, lmCircle, fg, bg, 8, 0, 0, true);
  EXPECT_EQ(b.Pixel(30, 30), 0u);
  EXPECT_EQ(c.Brush().Style(), bsSolid);
  // The spade fills its centre, which a brush left clear would not.
  DrawLandMarkSymbolOnCanvas(c, 30, 30, lmSpade, fg, bg, 5, 0, 0, false);
  EXPECT_EQ(b.Pixel(30, 30), bg);
  // User-defined draws nothing.
  clear();
  DrawLandMarkSymbolOnCanvas(c, 30, 30, lmUserDef, fg, bg, 5, 0, 0, false);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_EQ(b.Pixel(x, y), 0u);
}

TEST(LandMarks, MapDrawsVisibleLandMarksCaptionsAndHighlight) {
  TGeoMap m;
  // Without a frame, the landmark at latitude 0, longitude 0 is read at surface pixel (180, 90).
  m.SetFrameStyle(QEL_qelbase::fsNone);
  CalibrateWorld(m);
  // The background as the surface stores it, for comparison.
  const TColor green = m.Surface().Pixel(100, 100);
  m.AddLandMark(0, 0, 0, lmSquare, 3, "S", 0, 0, 0x0000FF, 0xFF0000, 4, false, 0, 0);  // at (180, 90)
  // The square's fill is 0xFF0000. The surface keeps five bits per channel, so it reads back as
  // 0xF80000.
  EXPECT_EQ(m.Surface().Pixel(180, 90), 0xF80000u);
  // Hidden class.
  m.SetClassVisibility(3, false);
  EXPECT_EQ(m.Surface().Pixel(180, 90), green);
  m.SetClassVisibility(3, true);
  // A handler that takes over the drawing.
  int calls = 0;
  // The handler takes over: the control point must be (180, 90), and nothing is painted there.
  m.OnDrawLandmark = [&](TObject*, bool& handled, TCanvas&, TPoint p, const TLandMark&) {
    ++calls;
    EXPECT_EQ(p, (TPoint{180, 90}));
    handled = true;
  };
  m.Repaint();
  EXPECT_GE(calls, 1);
  EXPECT_EQ(m.Surface().Pixel(180, 90), green);
  m.OnDrawLandmark = nullptr;
  // Highlight redraws the symbol in its own colours.
  m.SetHighLightProperties(0x00F800, 0x0000F8, false);
  m.SetHighLM(1);
  EXPECT_EQ(m.Surface().Pixel(180, 90), 0x0000F8u);
  m.SetHighLM(0);
  // A caption centred under the point, its top 8 pixels below it.
  TLandMark l = m.LandMarkData(1);
  // lmUserDef draws no symbol, so every non-green pixel near the point belongs to the caption on
  // its opaque light background.
  l.Element = lmUserDef;
  l.Caption.Text = "MMMM";
  l.Caption.ColorFg = 0;
  l.Caption.Transp = false;
  l.Caption.ColorBg = 0xF8F8F8;
  m.SetLandMarkData(1, l);
  int top = 1000, left = 1000, right = -1;
  for (int y = 80; y < 130; ++y)
    for (int x = 130; x < 230; ++x)
      if (m.Surface().Pixel(x, y) != green) {
        top = std::min(top, y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
  // VAlign 0 and DY 8 put the caption's top at 90 + 8. HAlign 2 centres it on 180, within the
  // pixel lost by halving its width.
  EXPECT_EQ(top, 98);
  EXPECT_LE(std::abs((left + right) / 2 - 180), 1);
}

TEST(LandMarks, DenseListsAreThinnedToTheSampleLimit) {
  TGeoMap m;
  m.SetFrameStyle(QEL_qelbase::fsNone);
  m.SetSuppressPaint(true);
  CalibrateWorld(m);
  // 4000 one-pixel crosses on distinct pixels inside the view.
  for (int i = 0; i < 4000; ++i)
    m.AddLandMark(80 - (i / 100) * 2, -170 + (i % 100) * 3, 0, lmCross, 0, "", 0, 0, 0x0000F8, 0x0000F8, 0, true, 0, 0);
  // Landmark i sits at image pixel (10 + 3(i % 100), 10 + 2(i / 100)), which the loops below read.
  // With 4000 visible and a limit of 2000, each is drawn with probability 0.5.
  m.SetRandSampleLimit(2000);
  m.SetSuppressPaint(false);
  int drawn = 0;
  for (int i = 0; i < 4000; ++i) drawn += m.Surface().Pixel(10 + (i % 100) * 3, 10 + (i / 100) * 2) == 0x0000F8;
  // The count is random; these bounds leave wide room around the expected 2000.
  EXPECT_GT(drawn, 1700);
  EXPECT_LT(drawn, 2300);
  // A limit above the list's size turns thinning off.
  m.SetRandSampleLimit(5000);
  drawn = 0;
  for (int i = 0; i < 4000; ++i) drawn += m.Surface().Pixel(10 + (i % 100) * 3, 10 + (i / 100) * 2) == 0x0000F8;
  EXPECT_EQ(drawn, 4000);
}

TEST(LandMarkXml, FailedSavesOfLandmarksAndCalibrationsLoseNothing) {
  TGeoMap a;
  a.AddLandMark(47.1, -122.9, 1234.5, std::string("Id"), 45000.5, "Caption", 11, 0x123456);
  // Both the landmark file and the calibration XML are run through the shared failed-write check.
  QEL_platform::testing::ExpectFailedWritesLoseNothing([&](const std::string& name) {
    a.SaveLandmarks(name, "lm");
    return true;
  });
  QEL_platform::testing::ExpectFailedWritesLoseNothing([&](const std::string& name) {
    a.Calibration().SaveCalDataAsXML(name, "cal");
    return true;
  });
}

TEST(LandMarkXml, WriteReadRoundTripAndStopsAtClosingTag) {
  TGeoMap a;
  // XML-special characters in the Id and caption, and coordinates at full double precision, must
  // survive the round trip.
  a.AddLandMark(47.123456789012345, -122.98765432109876, 1234.5, std::string("Id<&\">"), 45000.5,
                "Caption \"quoted\" & <tagged>", 11, 0x123456);
  TLandMark l = a.LandMarkDefaults();
  l.Lat = -33.9, l.Long = 151.2, l.Element = lmUserDef, l.Class = 200, l.UserTag = -7, l.Transp = true;
  l.Dir = 135, l.Leng = 25, l.Size = 9, l.ColorFg = 0x00ABCDEF, l.ColorBg = 0x00000001;
  l.Caption.Text = "Sydney";
  l.Caption.FontStyle = {fsBold, fsStrikeOut};
  l.Caption.HAlign = 1, l.Caption.VAlign = 2, l.Caption.DX = -3, l.Caption.DY = 4, l.Caption.Dir = 30;
  l.Caption.Transp = false;
  l.Date = 44197;  // 2021-01-01
  a.AddLandMark(l);
  // One more landmark for each element kind, otherwise equal to l.
  for (TLandMarkElement e : {lmSquare, lmTriangle, lmCircle, lmArrowFrom, lmArrowTo, lmCrossBox, lmSpade}) {
    l.Element = e;
    a.AddLandMark(l);
  }
  TStringStream s;
  a.WriteLandMarksToStream(s, true, "Cities");
  // A second list follows in the same document; it must not leak into the first.
  QEL_streams::WriteLnStream(s, "<landmark lat=\"9\" long=\"9\" />");
  TGeoMap other;
  other.AddLandMark(1, 1, 1);
  other.WriteLandMarksToStream(s, false, "Other");
  TGeoMap b;
  // b starts with one landmark and afterwards holds exactly a's list, so a read replaces the list.
  b.AddLandMark(5, 5, 5);
  TStringStream in(s.DataString());
  // The list name is given in another case and with spaces around it, and is still found.
  ASSERT_TRUE(b.ReadLandMarksFromStream(in, " cities "));
  ASSERT_EQ(b.NumLandMarks(), a.NumLandMarks());
  for (int i = 1; i <= a.NumLandMarks(); ++i) EXPECT_EQ(b.LandMarkData(i), a.LandMarkData(i)) << i;
  TStringStream in2(s.DataString());
  ASSERT_TRUE(b.ReadLandMarksFromStream(in2, "other"));
  EXPECT_EQ(b.NumLandMarks(), 1);
  // No such list: nothing changes.
  TStringStream in3(s.DataString());
  EXPECT_FALSE(b.ReadLandMarksFromStream(in3, "missing"));
  EXPECT_EQ(b.NumLandMarks(), 1);
  // An unreadable path gives false.
  EXPECT_FALSE(b.LoadLandMarks("/nonexistent/dir/lm.xml", ""));
}

TEST(LandMarkXml, ReadsLooseAttributes) {
  TGeoMap m;
  TStringStream in(
      "<GMLandmarks sig=\"QELKitset\" id=\"x\">\n"
      "<landmark lat=\"12,5\" long=\"1e1\" element=\"TRIANGLE\" transp=\"true\" capfst=\"0110\" "
      "date=\"20200229123456\" id=\"0123456789abcdefXYZ\" />\n"
      "<landmark element=\"bogus\" />\n"
      "</gmlandmarks>\n");
  // The attributes include a decimal comma, exponent notation, an upper-case element name, a style
  // flag string, a compact date-time and a long Id. The closing tag is lower case.
  ASSERT_TRUE(m.ReadLandMarksFromStream(in, ""));
  ASSERT_EQ(m.NumLandMarks(), 2);
  TLandMark l = m.LandMarkData(1);
  EXPECT_EQ(l.Lat, 12.5);
  EXPECT_EQ(l.Long, 10);
  EXPECT_EQ(l.Element, lmTriangle);
  EXPECT_TRUE(l.Transp);
  // The four-character flag string yields italic and underline.
  EXPECT_EQ(l.Caption.FontStyle, (TFontStyles{fsItalic, fsUnderline}));
  EXPECT_EQ(l.Id, "0123456789abcde");
  // The date reads as day 43890 plus 12:34:56 as a fraction of a day.
  EXPECT_NEAR(l.Date, 43890 + (12 * 3600 + 34 * 60 + 56) / 86400.0, 1e-9);
  // An unknown element falls back to lmCross, and a missing size leaves Size at 0 rather than the
  // default 7.
  EXPECT_EQ(m.LandMarkData(2).Element, lmCross);
  EXPECT_EQ(m.LandMarkData(2).Size, 0);
}

TEST(LandMarks, ScriptedClickFindsTheLandMarkUnderTheMouse) {
  TGeoMap m;
  CalibrateWorld(m);
  // With magnification 2 and top-left image pixel (100, 20), image (x, y) shows at control ((x -
  // 100)·2, (y - 20)·2).
  m.SetMagnification(2);
  m.SetTopLeft({100, 20});
  m.AddLandMark(45, -30, 0, "West", 0);   // image (150, 45): control (100, 50)
  m.AddLandMark(40, 10, 0, "East", 0);    // image (190, 50): control (180, 60)
  int clicks = 0;
  m.OnClick = [&](TObject*) { ++clicks; };
  // A press and release at control (181, 61), one pixel off East's point.
  Application().PostScript({{&m, mkDown, mbLeft, ssLeft, 181, 61}, {&m, mkUp, mbLeft, 0, 181, 61}});
  Application().ProcessMessages();
  EXPECT_EQ(clicks, 1);
  // Likewise 61 / 2 = 30.5 rounds to 30, giving image y 50.
  EXPECT_EQ(m.LastClick(), (TPoint{190, 50}));  // 181 / 2 rounds to the even 90
  // The click's latitude and longitude are nearest East, which is index 2.
  EXPECT_EQ(m.FindLandMark(m.LastMClickLatitude(), m.LastMClickLongitude(), -1), 2);
  EXPECT_EQ(m.TopLeft(), (TPoint{100, 20}));  // a click does not pan
  EXPECT_EQ(m.Magnification(), 2.0);
}
