// Test helpers of the Qt host: one application on the offscreen platform for
// all tests of a program, and the check that what Qt shows is the controls'
// surfaces pixel for pixel.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QImage>

#include <qel/platform/controls/controls.h>
#include <qel/qt/qthost/controlwidget.h>

namespace QEL_qthost::testing {

// One application for all tests, on the offscreen platform: no display needed.
inline QApplication& App() {
  static int argc = 1;
  static char name[] = "qthost_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new QApplication(argc, argv);
  }();
  return *app;
}

// The colour the control tree shows at (X, Y) of the root.
inline QEL_platform::TColor Shown(QEL_platform::TControl& Root, int32_t X, int32_t Y) {
  int32_t lx, ly;
  return Root.ControlAt(X, Y, lx, ly)->Surface().Pixel(lx, ly);
}

// Qt's picture of the widget against the surfaces, every pixel.
inline void ExpectShownEqualsSurfaces(TControlWidget& W, QEL_platform::TControl& Root) {
  QImage img = W.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(img.width(), Root.Width());
  ASSERT_EQ(img.height(), Root.Height());
  int bad = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      QRgb q = img.pixel(x, y);
      QEL_platform::TColor want = Shown(Root, x, y);
      if (QEL_platform::RGB(uint32_t(qRed(q)), uint32_t(qGreen(q)), uint32_t(qBlue(q))) != want && bad++ < 3)
        ADD_FAILURE() << "pixel (" << x << "," << y << ") shows " << std::hex << q << ", surface holds " << want;
    }
  EXPECT_EQ(bad, 0);
}

}  // namespace QEL_qthost::testing
