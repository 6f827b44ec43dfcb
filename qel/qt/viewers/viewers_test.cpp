/*
 * Exercises the map and structure viewers through their public calls and through simulated mouse
 * input from QTest. Fixtures go into a per-process temp folder: a generated 800 x 600 picture with
 * its calibration, and SD files derived from the shared small.sdf. ShownMap gives a map viewer
 * whose view is exactly 400 x 300 at magnification 1 from the top left, so control and image
 * pixels coincide and the map tests can do exact pixel arithmetic. ExpectShownEqualsSurfaces is
 * called after changes to each viewer's drawing.
 */
#include <qel/qt/viewers/map_viewer.h>
#include <qel/qt/viewers/structure_viewer.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <QTest>

#include <qel/qt/qthost/qthost_testing.h>

using namespace QEL_qtviewers;
using QEL_platform::TPoint;
using QEL_qthost::testing::App;
using QEL_qthost::testing::ExpectShownEqualsSurfaces;
namespace fs = std::filesystem;

// Fontconfig keeps its configuration until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// A folder of its own per test program run.
fs::path Scratch() {
  // The function-local static builds the folder once, on the first call, and the pid keeps
  // concurrent runs of the program apart.
  static fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("qtviewers_test_" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// The temporary stream is closed at the end of the statement, so the file is complete before the
// next line reads it.
void WriteFile(const fs::path& Name, const std::string& Text) { std::ofstream(Name, std::ios::binary) << Text; }

// An 800 x 600 picture in which neighbouring pixels differ, calibrated as
// plate carree from 50 N 10 E (top left) to 40 N 20 E: latitude 50 - y / 60,
// longitude 10 + x / 80.
fs::path MapFixture() {
  static fs::path calib = [] {
    QEL_platform::TBitmap b(800, 600);
    for (int32_t y = 0; y < 600; ++y) {
      uint32_t* row = b.ScanLine(y);
      // Red follows x mod 256 and green y mod 256, with blue stepping every 256 pixels, so a
      // shifted picture can be matched pixel by pixel.
      for (int32_t x = 0; x < 800; ++x) row[x] = QEL_platform::RGB(uint32_t(x % 256), uint32_t(y % 256), uint32_t(40 * (x / 256) + 60 * (y / 256)));
    }
    b.SaveToFile((Scratch() / "sheet.png").string());
    fs::path c = Scratch() / "sheet.xml";
    // Each calquad is [lat, long, x, y]: 45 N 15 E maps to image (400, 300), matching the formulas
    // above (50 - 300/60, 10 + 400/80).
    WriteFile(c, "<geomap sig=\"QELKitset\" vers=\"1.0\" id=\"s\" model=\"equirect\" map=\"sheet.png\">\n"
                 "<corners>\n[50,10] [40,10] [40,20] [50,20]\n</corners>\n"
                 "<calquads npoints=\"4\">\n[50,10,0,0] [40,10,0,600] [50,20,800,0] [45,15,400,300]\n</calquads>\n"
                 "</geomap>\n");
    return c;
  }();
  return calib;
}

// A viewer showing the sheet at magnification 1, its view 400 x 300 pixels.
struct ShownMap {
  // The comma operator runs App() first, so the QApplication exists before TMapViewer is
  // constructed; the cast selects the parent argument.
  TMapViewer v{(App(), static_cast<QWidget*>(nullptr))};
  ShownMap() {
    std::string error;
    EXPECT_TRUE(v.OpenCalibration(MapFixture().string(), error)) << error;
    v.show();
    // Window size minus view size is the frame around the view, so adding 400 x 300 makes the view
    // exactly that size.
    v.resize(v.width() - v.View().width() + 400, v.height() - v.View().height() + 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(v.Map().Width(), 400);
    EXPECT_EQ(v.Map().Height(), 300);
    v.Map().SetMagnification(1);
    v.Map().SetTopLeft({0, 0});
    QCoreApplication::processEvents();
  }
};

// Both grabs are converted to one format so that pixel() values compare directly.
QImage Picture(QWidget& W) { return W.grab().toImage().convertToFormat(QImage::Format_RGB32); }

}  // namespace

TEST(MapViewer, OpensACalibrationWithItsImageAndRefusesBrokenOnesWithoutLosingTheMap) {
  App();
  TMapViewer v;
  std::string error;
  ASSERT_TRUE(v.OpenCalibration(MapFixture().string(), error)) << error;
  EXPECT_EQ(v.Map().MapWidth(), 800);
  EXPECT_EQ(v.Map().MapHeight(), 600);
  // nocal.xml has neither corners nor calquads; noimage.xml names a missing image, and
  // badimage.xml names a file of bytes that is not a picture.
  WriteFile(Scratch() / "nocal.xml", "<geomap sig=\"QELKitset\" vers=\"1.0\" id=\"n\" map=\"sheet.png\">\n</geomap>\n");
  WriteFile(Scratch() / "noimage.xml",
            "<geomap sig=\"QELKitset\" vers=\"1.0\" id=\"m\" model=\"equirect\" map=\"gone.png\">\n"
            "<calquads npoints=\"3\">\n[50,10,0,0] [40,10,0,600] [50,20,800,0]\n</calquads>\n</geomap>\n");
  WriteFile(Scratch() / "badimage.png", "not a picture");
  WriteFile(Scratch() / "badimage.xml",
            "<geomap sig=\"QELKitset\" vers=\"1.0\" id=\"m\" model=\"equirect\" map=\"badimage.png\">\n"
            "<calquads npoints=\"3\">\n[50,10,0,0] [40,10,0,600] [50,20,800,0]\n</calquads>\n</geomap>\n");
  const struct {
    const char* file;
    const char* says;
  } broken[] = {{"missing.xml", "cannot open"},
                {"nocal.xml", "no calibration"},
                {"noimage.xml", "cannot find the map image"},
                {"badimage.xml", ""}};
  for (const auto& b : broken) {
    error.clear();
    EXPECT_FALSE(v.OpenCalibration((Scratch() / b.file).string(), error)) << b.file;
    EXPECT_NE(error.find(b.says), std::string::npos) << b.file << ": " << error;
    EXPECT_FALSE(error.empty()) << b.file;
    // After every failure the map and its 4 calibration points from sheet.xml remain.
    EXPECT_EQ(v.Map().MapWidth(), 800) << b.file;  // the map as it was
    EXPECT_EQ(v.Map().Calibration().Data().NumCalPoints, 4) << b.file;
  }
}

TEST(MapViewer, DragPansByTheDraggedDistanceAndBackUndoesIt) {
  ShownMap m;
  TMapViewer& v = m.v;
  v.Map().SetTopLeft({200, 150});
  QCoreApplication::processEvents();
  QImage before = Picture(v.View());
  QTest::mousePress(&v.View(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
  QTest::mouseMove(&v.View(), QPoint(230, 170));
  QTest::mouseMove(&v.View(), QPoint(260, 190));
  QTest::mouseRelease(&v.View(), Qt::LeftButton, Qt::NoModifier, QPoint(260, 190));
  QCoreApplication::processEvents();
  // The drag moved the mouse by (60, 40), so the top left moves from (200, 150) the other way, to
  // (140, 110).
  EXPECT_EQ(v.Map().TopLeft(), (TPoint{140, 110}));
  QImage after = Picture(v.View());
  // The picture moved with the mouse: what was at p is now at p + (60, 40).
  int moved = 0, tried = 0;
  // x stays below 340 and y below 260, so x + 60 and y + 40 stay inside the 400 x 300 view.
  for (int y = 0; y < 260; y += 7)
    for (int x = 0; x < 340; x += 7, ++tried) moved += after.pixel(x + 60, y + 40) == before.pixel(x, y);
  EXPECT_EQ(moved, tried);
  ExpectShownEqualsSurfaces(v.View(), v.Map());
  EXPECT_TRUE(v.Map().AntiAlias());

  // Enlarged (resampled every frame): nearest pixels while dragging, smooth after.
  v.Map().SetMagnification(1.5);
  QTest::mousePress(&v.View(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
  QTest::mouseMove(&v.View(), QPoint(210, 150));
  EXPECT_FALSE(v.Map().AntiAlias());
  ExpectShownEqualsSurfaces(v.View(), v.Map());
  QTest::mouseRelease(&v.View(), Qt::LeftButton, Qt::NoModifier, QPoint(210, 150));
  EXPECT_TRUE(v.Map().AntiAlias());
  QCoreApplication::processEvents();
  ExpectShownEqualsSurfaces(v.View(), v.Map());
  // Back undoes the enlarged drag; the view is then put back by hand, and the checks below expect
  // a single step left, leading to (200, 150).
  EXPECT_TRUE(v.ZoomBack());
  v.Map().SetMagnification(1);
  v.Map().SetTopLeft({140, 110});

  // A press that moves nothing adds no step, nor does a drag the map's edge
  // stops; Back returns to the view before the drag.
  QTest::mouseClick(&v.View(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  v.Map().SetTopLeft({0, 0});
  // From (0, 0), a drag right and down would need a negative top left, so the map's edge keeps it
  // at (0, 0).
  QTest::mousePress(&v.View(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  QTest::mouseMove(&v.View(), QPoint(130, 120));
  QTest::mouseRelease(&v.View(), Qt::LeftButton, Qt::NoModifier, QPoint(130, 120));
  EXPECT_EQ(v.Map().TopLeft(), (TPoint{0, 0}));
  EXPECT_EQ(v.BackSteps(), 1);
  EXPECT_TRUE(v.ZoomBack());
  EXPECT_EQ(v.Map().TopLeft(), (TPoint{200, 150}));
  EXPECT_FALSE(v.ZoomBack());
}

TEST(MapViewer, ZoomBoxEndsAtTheMagnificationThatFitsTheBox) {
  ShownMap m;
  TMapViewer& v = m.v;
  v.SetZoomBoxMode(true);
  // A box 100 x 50 control pixels at magnification 1: wider than the view's
  // proportions, so its width fills the view's 400 pixels.
  QTest::mousePress(&v.View(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  QTest::mouseMove(&v.View(), QPoint(150, 130));
  QTest::mouseMove(&v.View(), QPoint(200, 150));
  QTest::mouseRelease(&v.View(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
  QCoreApplication::processEvents();
  // Against the 400 x 300 view, the width allows 400/100 = 4 and the height 300/50 = 6; the
  // smaller, 4, fits the whole box.
  EXPECT_DOUBLE_EQ(v.Map().Magnification(), 4.0);
  // The box's centre is the view's centre.
  TPoint c = v.Map().ControlToMapImage({200, 150});
  EXPECT_NEAR(c.X, 150, 1);
  EXPECT_NEAR(c.Y, 125, 1);
  EXPECT_TRUE(v.ZoomBoxMode());
  ExpectShownEqualsSurfaces(v.View(), v.Map());
  // A taller box: its height decides.
  // (QTest takes the null point (0, 0) for the widget's centre.)
  QTest::mousePress(&v.View(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
  QTest::mouseMove(&v.View(), QPoint(40, 200));
  QTest::mouseRelease(&v.View(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 200));
  EXPECT_DOUBLE_EQ(v.Map().Magnification(), 4.0 * 300 / 200);
  // Each box added a back step; unwinding both returns to magnification 1 at the top left.
  EXPECT_EQ(v.BackSteps(), 2);
  EXPECT_TRUE(v.ZoomBack());
  EXPECT_DOUBLE_EQ(v.Map().Magnification(), 4.0);
  EXPECT_TRUE(v.ZoomBack());
  EXPECT_DOUBLE_EQ(v.Map().Magnification(), 1.0);
  EXPECT_EQ(v.Map().TopLeft(), (TPoint{0, 0}));
}

TEST(MapViewer, StatusBarShowsThePositionUnderTheMouseInDegreesAndUTM) {
  ShownMap m;
  TMapViewer& v = m.v;
  v.Map().SetTopLeft({200, 150});
  QTest::mouseMove(&v.View(), QPoint(200, 150));  // image pixel (400, 300): 45 N 15 E
  QString shown = v.PositionShown();
  EXPECT_TRUE(shown.startsWith(QString::fromUtf8("45.00000\xC2\xB0 N  15.00000\xC2\xB0 E"))) << shown.toStdString();
  // 15 E is the central meridian of zone 33: easting 500 km.
  EXPECT_TRUE(shown.contains("UTM 33T  500000 E  4982950 N")) << shown.toStdString();
  QTest::mouseMove(&v.View(), QPoint(280, 150));  // 80 image pixels east: one degree
  EXPECT_TRUE(v.PositionShown().startsWith(QString::fromUtf8("45.00000\xC2\xB0 N  16.00000\xC2\xB0 E")));
  // At magnification 1 with top left x -100, control x 50 is image x -50, left of the map, while
  // control x 150 is image x 50, on it.
  v.Map().SetTopLeft({-100, 0});
  EXPECT_EQ(v.PositionText(50, 10), "outside the map");
  EXPECT_NE(v.PositionText(150, 10), "outside the map");
}

TEST(MapViewer, OverlayTogglesAndLandmarks) {
  ShownMap m;
  TMapViewer& v = m.v;
  using namespace QEL_geomap;
  v.SetGraticule(true);
  EXPECT_EQ(v.Map().ShowGraticule(), sgLines);
  // Calibration points combine with whichever grid is on.
  v.SetCalibPoints(true);
  EXPECT_EQ(v.Map().ShowGraticule(), sgPointsAndLines);
  v.SetUTMGrid(true);  // replaces the graticule
  EXPECT_EQ(v.Map().ShowGraticule(), sgPointsAndUTMGrid);
  v.SetCalibPoints(false);
  EXPECT_EQ(v.Map().ShowGraticule(), sgUTMGrid);
  v.SetGraticule(true);
  EXPECT_EQ(v.Map().ShowGraticule(), sgLines);
  // Turning the graticule off leaves no overlay, since the UTM grid was already replaced.
  v.SetGraticule(false);
  EXPECT_EQ(v.Map().ShowGraticule(), sgNone);

  WriteFile(Scratch() / "marks.xml",
            "<?xml version=\"1.0\"?>\n<gmlandmarks sig=\"QELKitset\" vers=\"1.0\" id=\"m\">\n"
            "<landmark lat=\"45\" long=\"15\" element=\"Square\" size=\"4\" />\n"
            "<landmark lat=\"48\" long=\"12\" />\n</gmlandmarks>\n");
  std::string error;
  ASSERT_TRUE(v.OpenLandmarks((Scratch() / "marks.xml").string(), error)) << error;
  EXPECT_EQ(v.Map().NumLandMarks(), 2);
  // sheet.xml is a calibration, not a landmark list; neither it nor a missing file changes the 2
  // landmarks loaded.
  EXPECT_FALSE(v.OpenLandmarks((Scratch() / "sheet.xml").string(), error));
  EXPECT_NE(error.find("no landmark list"), std::string::npos) << error;
  EXPECT_FALSE(v.OpenLandmarks((Scratch() / "none.xml").string(), error));
  EXPECT_EQ(v.Map().NumLandMarks(), 2);
  QCoreApplication::processEvents();
  ExpectShownEqualsSurfaces(v.View(), v.Map());
}

// ---------------------------------------------------------------------------

namespace {

std::string SmallSD() { return std::string(QEL_DATA_DIR) + "/cstruct/small.sdf"; }

// The pixel where the graph draws atom A, by its transform (y flipped).
QPoint AtomPixel(TStructureViewer& V, int32_t A) {
  QEL_ChemGrph::TChemGraph& g = V.Graph();
  const double s = g.TransformScale();
  return QPoint(int(std::lround(g.Structure().GetCoords(A, 1) * s + g.TransformXOff())),
                int(std::lround(g.TransformYOff() - g.Structure().GetCoords(A, 2) * s)));
}

}  // namespace

TEST(StructureViewer, StepsThroughTheRecordsOfAnSDFileRefusedOnesIncluded) {
  App();
  TStructureViewer v;
  std::string error;
  EXPECT_FALSE(v.OpenSDFile((Scratch() / "none.sdf").string(), error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
  // A file with only a newline yields no record, and the failure leaves RecordCount at 0.
  WriteFile(Scratch() / "empty.sdf", "\n");
  EXPECT_FALSE(v.OpenSDFile((Scratch() / "empty.sdf").string(), error));
  EXPECT_EQ(v.RecordCount(), 0);

  ASSERT_TRUE(v.OpenSDFile(SmallSD(), error)) << error;
  EXPECT_EQ(v.RecordCount(), 6);
  EXPECT_EQ(v.CurrentRecord(), 1);
  EXPECT_EQ(v.Graph().Structure().StrucName(), "ethanol");
  EXPECT_TRUE(v.NextRecord());
  EXPECT_EQ(v.Graph().Structure().StrucName(), "acetic acid");
  EXPECT_EQ(v.Graph().Structure().NAtoms(), 4);
  EXPECT_TRUE(v.ShowRecord(6));
  // At the last record Next is refused and the current record stays 6; record 0 lies outside
  // 1..RecordCount.
  EXPECT_FALSE(v.NextRecord());
  EXPECT_EQ(v.CurrentRecord(), 6);
  EXPECT_FALSE(v.ShowRecord(0));
  EXPECT_TRUE(v.PreviousRecord());
  EXPECT_EQ(v.CurrentRecord(), 5);

  // The middle record names an element that does not exist.
  std::ifstream in(SmallSD());
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Adding 5 skips the "$$$$\n" terminator, so second and third are where records 2 and 3 begin;
  // the substring is record 2.
  const size_t second = all.find("$$$$\n") + 5, third = all.find("$$$$\n", second) + 5;
  std::string broken = all.substr(second, third - second);
  // The replacement has the same six characters, so the fixed columns of the atom line stay
  // aligned.
  broken.replace(broken.find(" O   0"), 6, " Xx  0");
  // Record 1, the broken copy of record 2, then the intact record 2 make three records.
  WriteFile(Scratch() / "three.sdf", all.substr(0, second) + broken + all.substr(second, third - second));
  ASSERT_TRUE(v.OpenSDFile((Scratch() / "three.sdf").string(), error)) << error;
  EXPECT_EQ(v.RecordCount(), 3);
  EXPECT_TRUE(v.ShowRecord(2));
  EXPECT_FALSE(v.RecordMessage().empty());
  // A refused record leaves an empty structure.
  EXPECT_EQ(v.Graph().Structure().NAtoms(), 0);
  EXPECT_TRUE(v.ShowRecord(3));
  EXPECT_TRUE(v.RecordMessage().empty());
  EXPECT_EQ(v.Graph().Structure().StrucName(), "acetic acid");

  // Lines ended by CR LF index the same records.
  std::string crlf;
  // Lines still end in '\n', so the line offsets, and with them the record spans, are found as
  // before.
  for (char c : all) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  WriteFile(Scratch() / "crlf.sdf", crlf);
  ASSERT_TRUE(v.OpenSDFile((Scratch() / "crlf.sdf").string(), error)) << error;
  EXPECT_EQ(v.RecordCount(), 6);
  EXPECT_TRUE(v.ShowRecord(6));
  EXPECT_EQ(v.Graph().Structure().StrucName(), "caffeine");
}

TEST(StructureViewer, TheAtomUnderTheMouseAndAClickedAtomAreReported) {
  App();
  TStructureViewer v;
  std::string error;
  ASSERT_TRUE(v.OpenSDFile(SmallSD(), error)) << error;
  ASSERT_TRUE(v.ShowRecord(2));  // acetic acid: C C O O
  v.show();
  QCoreApplication::processEvents();
  ExpectShownEqualsSurfaces(v.View(), v.Graph());
  int32_t reported = 0;
  v.OnAtomClicked = [&](int32_t a) { reported = a; };
  const QPoint o = AtomPixel(v, 3);
  // An offset of (3, -2) is about 3.6 pixels, inside the 10-pixel pick radius.
  QTest::mouseMove(&v.View(), o + QPoint(3, -2));
  EXPECT_EQ(v.AtomShown(), "atom 3: O");
  // An offset of (-4, 4) is about 5.7 pixels, still inside the radius.
  QTest::mouseClick(&v.View(), Qt::LeftButton, Qt::NoModifier, o + QPoint(-4, 4));
  EXPECT_EQ(reported, 3);
  EXPECT_EQ(v.ClickedAtom(), 3);
  for (int32_t a = 1; a <= 4; ++a) {
    EXPECT_EQ(v.AtomAt(AtomPixel(v, a).x(), AtomPixel(v, a).y()), a);
    double x, y;
    ASSERT_TRUE(v.AtomPosition(a, x, y));
    EXPECT_EQ(QPoint(int(std::lround(x)), int(std::lround(y))), AtomPixel(v, a));
  }
  double x, y;
  EXPECT_FALSE(v.AtomPosition(5, x, y));
  // Away from every atom: nothing under the mouse, the selection stays.
  reported = 0;
  QTest::mouseMove(&v.View(), QPoint(2, 2));
  EXPECT_EQ(v.AtomShown(), "");
  QTest::mouseClick(&v.View(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
  // A click on empty space fires no callback and keeps atom 3 selected.
  EXPECT_EQ(reported, 0);
  EXPECT_EQ(v.ClickedAtom(), 3);
  EXPECT_EQ(v.AtomAt(o.x() + 11, o.y()), 0);  // just beyond the pick radius
}

TEST(StructureViewer, AResizeRefitsTheStructureIntoTheView) {
  App();
  TStructureViewer v;
  std::string error;
  ASSERT_TRUE(v.OpenSDFile(SmallSD(), error)) << error;
  ASSERT_TRUE(v.ShowRecord(3));  // benzene
  v.Graph().SetMaxbondleng(0);  // the window's size alone decides the scale
  v.show();
  QSize last;
  // Window sizes; the splitter shares the width between drawing and data items.
  for (QSize window : {QSize(700, 320), QSize(820, 300), QSize(660, 460)}) {
    v.resize(window);
    QCoreApplication::processEvents();
    const QSize view = v.View().size();
    // Each size must change the view; otherwise the refit would go untested.
    ASSERT_NE(view, last);
    last = view;
    ASSERT_EQ(v.Graph().Width(), view.width());
    // The sentinels start outside any view, so the first atom sets every bound.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -x0, y1 = -y0;
    for (int32_t a = 1; a <= 6; ++a) {
      QPoint p = AtomPixel(v, a);
      x0 = std::min(x0, p.x()), x1 = std::max(x1, p.x()), y0 = std::min(y0, p.y()), y1 = std::max(y1, p.y());
    }
    // Centred, inside the 8-pixel margins, touching them on the tight side.
    EXPECT_NEAR((x0 + x1) / 2.0, view.width() / 2.0, 1) << view.width();
    EXPECT_NEAR((y0 + y1) / 2.0, view.height() / 2.0, 1) << view.height();
    EXPECT_GE(x0, 7);
    EXPECT_GE(y0, 7);
    EXPECT_LE(x1, view.width() - 7);
    EXPECT_LE(y1, view.height() - 7);
    // At least one of the left or top margins is nearly reached, so the structure was scaled up to
    // the limiting side.
    EXPECT_TRUE(x0 <= 9 || y0 <= 9) << view.width() << "x" << view.height();
    ExpectShownEqualsSurfaces(v.View(), v.Graph());
  }
  // The display mode reaches the drawing.
  v.SetDisplayMode(QEL_ChemGrph::dmNumbers);
  EXPECT_EQ(v.Graph().DisplayMode(), QEL_ChemGrph::dmNumbers);
}

TEST(MapViewer, StaysFittedToTheWindowUntilTheViewIsChanged) {
  ShownMap m;
  TMapViewer& v = m.v;
  v.FitPage();  // 800 x 600 into 400 x 300
  EXPECT_DOUBLE_EQ(v.Map().Magnification(), 0.5);
  // Into 600 x 300 the width allows 600/800 = 0.75 and the height 300/600 = 0.5, so 0.5.
  v.resize(v.width() - v.View().width() + 600, v.height() - v.View().height() + 300);
  QCoreApplication::processEvents();
  EXPECT_DOUBLE_EQ(v.Map().Magnification(), 0.5);  // the height decides
  // At 600 x 450 both sides allow 0.75.
  v.resize(v.width() - v.View().width() + 600, v.height() - v.View().height() + 450);
  QCoreApplication::processEvents();
  EXPECT_DOUBLE_EQ(v.Map().Magnification(), 0.75);
  // Zoomed in by hand: a resize keeps the view.
  v.ZoomTo(2, 45, 15);
  // 45 N 15 E is image (400, 300), now under the centre of the 600 x 450 view.
  EXPECT_EQ(v.Map().ControlToMapImage({300, 225}), (TPoint{400, 300}));
  v.resize(v.width() - v.View().width() + 500, v.height() - v.View().height() + 400);
  QCoreApplication::processEvents();
  EXPECT_DOUBLE_EQ(v.Map().Magnification(), 2.0);
  // Back returns to the fitted magnification of 0.75.
  EXPECT_TRUE(v.ZoomBack());
  EXPECT_DOUBLE_EQ(v.Map().Magnification(), 0.75);
  ExpectShownEqualsSurfaces(v.View(), v.Map());
}
