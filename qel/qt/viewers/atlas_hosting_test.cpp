// The atlas in a real window: its command panel, buttons and list are child
// controls of the hosted control, and Qt's clicks reach them and the map view
// below them the way the platform's own event pump does.
#include <qel/qt/qthost/controlwidget.h>

#include <gtest/gtest.h>

#include <QTest>

#include <qel/geo/geoatlas/geoatlas.h>
#include <qel/geo/geoatlas/geoatlas_testing.h>
#include <qel/qt/qthost/qthost_testing.h>

using QEL_geoatlas::TGeoAtlas;
using QEL_qthost::TControlWidget;
using QEL_qthost::testing::App;
using QEL_qthost::testing::ExpectShownEqualsSurfaces;

namespace {

void Click(TControlWidget& W, Qt::MouseButton B, int X, int Y) {
  QTest::mouseClick(&W, B, Qt::NoModifier, QPoint(X, Y));
  QCoreApplication::processEvents();
}

}  // namespace

// Zoom mode by the panel's button, in twice with the left button and out once
// with the right, each click on the map view below the panel; the list
// follows the map shown and Qt shows the surfaces throughout.
TEST(QtHostAtlas, ClicksThroughQtZoomInTwiceAndOutOnce) {
  geoatlas_test::ThreeLevels maps;
  TGeoAtlas a;
  maps.Register(a);
  TControlWidget w{(App(), &a)};
  w.resize(200, 133);  // a map view of 200 x 100 below the 33-pixel panel
  w.show();
  QCoreApplication::processEvents();
  ASSERT_EQ(a.MapView().Width(), 200);
  ASSERT_EQ(a.MapView().Height(), 100);
  ASSERT_TRUE(a.SelectMap(1));
  QCoreApplication::processEvents();
  ExpectShownEqualsSurfaces(w, a);

  Click(w, Qt::LeftButton, 40, 10);  // the zoom button at (32..57, 3..28)
  ASSERT_TRUE(a.ZoomButton().Down());
  EXPECT_FALSE(a.PointerButton().Down());

  // (47 N, 5 E) is world pixel (185, 43).
  Click(w, Qt::LeftButton, 185, 43 + 33);
  ASSERT_EQ(a.CurrentMap(), 2);
  EXPECT_EQ(a.MapList().ItemIndex(), 1);
  EXPECT_EQ(a.MapView().TopLeft(), (QEL_platform::TPoint{120 - 100, 184 - 50}));
  Click(w, Qt::LeftButton, 100, 50 + 33);
  ASSERT_EQ(a.CurrentMap(), 3);
  EXPECT_EQ(a.MapList().ItemIndex(), 2);
  Click(w, Qt::RightButton, 140, 30 + 33);
  ASSERT_EQ(a.CurrentMap(), 2);
  EXPECT_EQ(a.MapView().TopLeft(), (QEL_platform::TPoint{130 - 100, 179 - 50}));
  ExpectShownEqualsSurfaces(w, a);
}
