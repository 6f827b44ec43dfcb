// Copies of the map at other scales, printing, and blank maps.
#include <qel/geo/geomap/geomap.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include <qel/platform/controls/clipboard.h>
#include <qel/platform/controls/printers.h>
#include "geomap_testing.h"

using namespace QEL_geomap;
using namespace QEL_platform;
using namespace geomap_test;

namespace {

// Pixel (X, Y) of Drawn came from image pixel (IX, IY) of the block image.
void ExpectFromImage(const TBitmap& Drawn, int32_t X, int32_t Y, const TGeoMap& M, int32_t IX, int32_t IY) {
  EXPECT_EQ(Drawn.Pixel(X, Y), M.MapImage().Pixel(IX, IY)) << "at (" << X << ", " << Y << ") from (" << IX << ", " << IY << ")";
}

// The printer writes its pages into a directory of its own, removed after.
struct TPrintDir {
  std::filesystem::path dir = TempName("pages");
  TPrintDir() {
    std::filesystem::create_directories(dir);
    Printer().OutputDirectory = dir.string();
    Printer().PixelsPerInch = 20;  // A4 is 165 x 234 printer pixels
    Printer().Title = "map";
  }
  ~TPrintDir() {
    if (Printer().Printing()) Printer().Abort();
    Printer().OutputDirectory.clear();
    Printer().PixelsPerInch = 150;
    Printer().Title.clear();
    std::filesystem::remove_all(dir);
  }
};

}  // namespace

TEST(GeoMapCopy, CopyToBMPScalesAPartAndLeavesTheViewAlone) {
  TGeoMap m;
  m.SetAntiAlias(false);
  SetBlockImage(m, 300, 200);
  m.SetMagnification(0.5);  // builds the scaled cache
  m.SetTopLeft({40, 30});
  TBitmap b(10, 10);
  m.CopyToBMP(b, {5, 6}, 2.0, 20, 25, 10, 10);  // corners in any order
  EXPECT_EQ(b.Width(), 25);
  EXPECT_EQ(b.Height(), 36);
  for (int32_t k = 0; k < 10; ++k)
    for (int32_t j = 0; j < 15; ++j) ExpectFromImage(b, 5 + 2 * k + 1, 6 + 2 * j, m, 10 + k, 10 + j);
  EXPECT_EQ(b.Pixel(2, 2), clWhite);  // outside the copy: untouched
  EXPECT_EQ(m.Magnification(), 0.5);
  EXPECT_EQ(m.TopLeft(), (TPoint{40, 30}));
  EXPECT_EQ(m.CacheMag(), 0.5);
  // Beyond the image the background shows; the overlay and landmarks are drawn.
  CalibrateWorld(m);
  m.AddLandMark(0, 0, 0, "mid", 0);  // image (180, 90)
  TBitmap c;
  m.CopyToBMP(c, {0, 0}, 1.0, 170, 80, 320, 100);
  EXPECT_EQ(c.Pixel(10, 10), m.LandMarkData(1).ColorFg);  // the cross's centre
  EXPECT_EQ(c.Pixel(140, 5), 0xC0C0C0u);                    // image column 310: background
  for (double bad : {0.0, -2.0, std::nan("")}) EXPECT_THROW(m.CopyToBMP(c, {0, 0}, bad, 0, 0, 5, 5), EQELGeoMapError);
  EXPECT_THROW(m.CopyToBMP(c, {0, 0}, 1000.0, 0, 0, 300, 200), EQELGeoMapError);  // 300000 x 200000 pixels
  EXPECT_EQ(c.Width(), 150);
}

TEST(GeoMapCopy, EntireMapGoesToTheClipboardAtFullSize) {
  TGeoMap m;
  SetBlockImage(m, 120, 70);
  m.SetMagnification(3);
  m.SetTopLeft({50, 20});
  m.CopyEntireMapToClipboard();
  TBitmap b;
  ASSERT_TRUE(Clipboard().GetBitmap(b));
  EXPECT_EQ(b.Width(), 120);
  EXPECT_EQ(b.Height(), 70);
  for (auto [x, y] : {std::pair{0, 0}, {119, 69}, {37, 51}}) ExpectFromImage(b, x, y, m, x, y);
}

TEST(GeoMapCopy, OpenPrinterFormsPlaceAndScaleTheirParts) {
  TPrintDir pd;
  TGeoMap m;
  m.SetAntiAlias(false);
  SetBlockImage(m, 100, 60);
  int32_t w = -1, h = -1;
  m.CalcExtentsOfPrint({0, 0, 200, 100}, 50, w, h);
  EXPECT_EQ((std::pair{w, h}), (std::pair{50, 25}));
  m.CalcExtentsOfPrint({10, 10, 10, 40}, 50, w, h);
  EXPECT_EQ((std::pair{w, h}), (std::pair{0, 0}));
  int32_t x = 5, y = 7;
  EXPECT_THROW(m.CopyToOpenPrinter(x, y, 1.0), EPrinter);  // no document open
  Printer().BeginDoc();
  m.CopyToOpenPrinter(x, y, 0.5);
  EXPECT_EQ((std::pair{x, y}), (std::pair{5 + 50, 7 + 30}));
  TCanvas& page = Printer().Canvas();
  EXPECT_EQ(page.Pixel(5 + 10, 7 + 10), m.MapImage().Pixel(21, 21));  // nearest of the pair
  EXPECT_EQ(page.Pixel(56, 38), clWhite);
  // A rectangle 40 image pixels wide printed 80 wide: scale 2.
  m.CopyToOpenPrinter(TRect{60, 0, 100, 20}, 10, 100, 80);
  EXPECT_EQ(page.Pixel(10 + 2 * 7, 100 + 2 * 3), m.MapImage().Pixel(67, 3));
  EXPECT_EQ(page.Pixel(90, 100), clWhite);
  // The point form scales in percent.
  m.CopyToOpenPrinter(TPoint{100, 150}, 0, 0, 20, 20, 300);
  EXPECT_EQ(page.Pixel(100 + 3 * 5 + 1, 150 + 3 * 6 + 2), m.MapImage().Pixel(5, 6));
  EXPECT_EQ(page.Pixel(160, 150), clWhite);
  Printer().EndDoc();
  ASSERT_EQ(Printer().PageFiles().size(), 1u);
  TBitmap png;
  LoadPNGFromFile(png, Printer().PageFiles()[0]);
  EXPECT_EQ(png.Pixel(15, 17), m.MapImage().Pixel(21, 21));
}

TEST(GeoMapCopy, PrintItTilesFitsAndRefuses) {
  TPrintDir pd;
  TGeoMap m;
  m.SetAntiAlias(false);
  m.PrintIt(1);  // no image: nothing printed
  EXPECT_FALSE(Printer().Printing());
  SetBlockImage(m, 360, 180);
  // Half-inch margins of 10 pixels leave 145 x 214 per page: three pages across.
  m.PrintIt(1);
  ASSERT_EQ(Printer().PageFiles().size(), 3u);
  TBitmap p;
  LoadPNGFromFile(p, Printer().PageFiles()[1]);
  EXPECT_EQ(p.Pixel(10 + 3, 10 + 4), m.MapImage().Pixel(145 + 3, 4));
  EXPECT_EQ(p.Pixel(10 + 145, 10), clWhite);  // the margin stays blank
  LoadPNGFromFile(p, Printer().PageFiles()[2]);
  EXPECT_EQ(p.Pixel(10 + 69, 10 + 179), m.MapImage().Pixel(290 + 69, 179));
  EXPECT_EQ(p.Pixel(10 + 70, 10), clWhite);  // the last tile is narrower
  // A fractional scale: 207 image pixels per page are 145 printer pixels,
  // never more than the page holds.
  m.PrintIt(0.7);
  ASSERT_EQ(Printer().PageFiles().size(), 2u);
  LoadPNGFromFile(p, Printer().PageFiles()[0]);
  EXPECT_NE(p.Pixel(10 + 144, 20), clWhite);
  EXPECT_EQ(p.Pixel(10 + 145, 20), clWhite);
  // Scale 0 fits one page: 145 / 360 across.
  m.PrintIt(0);
  ASSERT_EQ(Printer().PageFiles().size(), 1u);
  LoadPNGFromFile(p, Printer().PageFiles()[0]);
  EXPECT_NE(p.Pixel(10 + 144, 10 + 30), clWhite);
  EXPECT_EQ(p.Pixel(10 + 146, 10 + 30), clWhite);
  for (double bad : {-1.0, std::nan(""), 1e5}) {
    EXPECT_THROW(m.PrintIt(bad), EQELGeoMapError) << bad;
    EXPECT_FALSE(Printer().Printing());
  }
  EXPECT_EQ(m.Magnification(), 1.0);
}

TEST(GeoMapEmpty, BlankMapGridCalibrationAndImage) {
  const std::string base = TempName("blank");
  TGeoMap m;
  static int calls = 0;
  static double seen[4];
  calls = 0;
  // LatLow and LatHigh reversed; width below 100.
  m.CreateAndLoadEmptyMap(base + ".anything", 50, 10, 40, 20, 5, 5, 50, 100,
                          [](TObject*, TCanvas& C, double a, double b, double c, double d, int32_t w, int32_t h) {
                            ++calls;
                            seen[0] = a, seen[1] = b, seen[2] = c, seen[3] = d;
                            EXPECT_EQ(w, 100);
                            EXPECT_EQ(h, 100);
                            C.SetPixel(50, 50, clRed);
                          });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ((std::array<double, 4>{seen[0], seen[1], seen[2], seen[3]}), (std::array<double, 4>{40, 10, 50, 20}));
  EXPECT_EQ(m.MapImgName(), base + ".bmp");
  EXPECT_EQ(m.MapWidth(), 100);
  EXPECT_EQ(m.MapHeight(), 100);
  EXPECT_EQ(m.Calibration().CalibModel(), cmBiquadraticPn);
  const TCalibData& d = m.Calibration().Data();
  ASSERT_EQ(d.NumCalPoints, 9);
  EXPECT_EQ(d.Caption, "Map generated by TGeoMap");
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(d.CalPoints[static_cast<size_t>(i)].X, 30 + 20 * (i % 3)) << i;
    EXPECT_EQ(d.CalPoints[static_cast<size_t>(i)].Y, 70 - 20 * (i / 3)) << i;
  }
  bool ok = false;
  EXPECT_NEAR(m.Calibration().CalcLatitude(50, 30, ok), 50, 1e-9);
  EXPECT_TRUE(ok);
  EXPECT_NEAR(m.Calibration().CalcLongitude(50, 50, ok), 15, 1e-9);
  // Frames at 30 and 26 pixels; the meridian of 15 E dashed grey at x = 50
  // (the parallels' labels are wider than so small a map and cover their lines).
  const TBitmap& img = m.MapImage();
  EXPECT_EQ(img.Pixel(70, 60), clBlack);
  EXPECT_EQ(img.Pixel(26, 26), clBlack);
  EXPECT_EQ(img.Pixel(50, 50), clRed);  // drawn by DrawProc
  int grey = 0;
  for (int y = 31; y < 40; ++y) grey += img.Pixel(50, y) == clSilver;
  EXPECT_GT(grey, 0);
  // The pair loads again by the calibration's file name, image included.
  TGeoMap again;
  again.SetCalDatName(base + ".xml");
  EXPECT_EQ(again.CalDatName(), base + ".xml");
  EXPECT_EQ(again.MapImgName(), base + ".bmp");
  EXPECT_EQ(again.MapWidth(), 100);
  EXPECT_EQ(again.CalibModel(), cmBiquadraticPn);
  EXPECT_EQ(again.Calibration().Data().NumCalPoints, 9);
  again.SetCalibModel(cmEquiRect);
  EXPECT_EQ(again.Calibration().CalibModel(), cmEquiRect);
  again.SetCalDatName(base + ".missing.xml");
  EXPECT_EQ(again.CalDatName(), base + ".xml");
  EXPECT_EQ(again.MapImgName(), "");
  EXPECT_EQ(again.MapWidth(), 0);
  std::filesystem::remove(base + ".bmp");
  std::filesystem::remove(base + ".xml");
}

TEST(GeoMapEmpty, LoadingACalibrationAnswersWhetherOneWasRead) {
  const std::string base = TempName("answer");
  {
    TGeoMap maker;  // a calibration by reference points alone, with its image
    maker.CreateAndLoadEmptyMap(base, 40, 10, 50, 20, 5, 5, 120, 100);
  }
  std::string text;
  {
    std::ifstream in(base + ".xml", std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const size_t end = text.rfind("</geomap>");
  ASSERT_NE(end, std::string::npos);
  std::ofstream(base + ".bad.xml", std::ios::binary)
      << text.substr(0, end) << "<calline type=\"border\" value=\"1\" npoints=\"0\"></calline>\r\n"
      << text.substr(end);
  struct Case {
    std::string file, id;
    bool loads;
  } cases[] = {
      {base + ".xml", "", true},
      {base + ".xml", "qel_geomap_caldata", true},  // ids compare without regard to case
      {base + ".xml", "another", false},
      {base + ".missing.xml", "", false},
  };
  for (const Case& c : cases) {
    TGeoMap m;
    SetBlockImage(m, 40, 30);
    m.SetCalibModel(cmEquiRect);
    EXPECT_EQ(m.LoadCalDataFromXML(c.file, c.id), c.loads) << c.file << " " << c.id;
    if (c.loads) {
      EXPECT_EQ(m.MapImgName(), base + ".bmp");
      EXPECT_EQ(m.MapWidth(), 120);
      EXPECT_EQ(m.CalibModel(), cmBiquadraticPn);
      EXPECT_EQ(m.Calibration().Data().NumCalPoints, 9);
    } else {  // nothing changed
      EXPECT_EQ(m.MapImgName(), "$unknown$") << c.file << " " << c.id;
      EXPECT_EQ(m.MapWidth(), 40);
      EXPECT_EQ(m.CalibModel(), cmEquiRect);
    }
  }
  TGeoMap m;
  SetBlockImage(m, 40, 30);
  EXPECT_THROW((void)m.LoadCalDataFromXML(base + ".bad.xml", ""), EQELGeoMapError);
  EXPECT_EQ(m.MapWidth(), 40);
  EXPECT_EQ(m.Calibration().Data().NumCalPoints, 0);
  for (const char* ext : {".xml", ".bad.xml", ".bmp"}) std::filesystem::remove(base + ext);
}

TEST(GeoMapEmpty, DegenerateRangesAreRefusedBeforeAnyFile) {
  const std::string base = TempName("flat");
  TGeoMap m;
  SetBlockImage(m, 40, 30);
  for (auto r : {std::array<double, 4>{45, 10, 45, 20}, {40, 10, 50, 10}, {std::nan(""), 0, 1, 1},
                 {0, 0, INFINITY, 1}}) {
    EXPECT_THROW(m.CreateAndLoadEmptyMap(base, r[0], r[1], r[2], r[3], 1, 1, 200, 200), EQELGeoMapError);
    EXPECT_FALSE(std::filesystem::exists(base + ".xml"));
    EXPECT_FALSE(std::filesystem::exists(base + ".bmp"));
  }
  EXPECT_THROW(m.CreateAndLoadEmptyMap(base, 0, 0, 1, 1, 1, 1, 3000, 3000), EQELGeoMapError);  // too many pixels
  EXPECT_EQ(m.MapWidth(), 40);
  // A grid distance far finer than the image can show still ends.
  m.CreateAndLoadEmptyMap(base, -80, -170, 80, 170, 1e-12, -1, 300, 200);
  EXPECT_EQ(m.MapWidth(), 300);
  std::filesystem::remove(base + ".bmp");
  std::filesystem::remove(base + ".xml");
}
