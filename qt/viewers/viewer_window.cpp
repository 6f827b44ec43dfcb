#include <qel/qt/viewers/viewer_window.h>

#include <QApplication>
#include <QWidget>

#include <qel/platform/controls/controls.h>

namespace QEL_qtviewers {

void ShowWindow(QWidget& Window, bool OffScreen) {
  Window.setAttribute(Qt::WA_DontShowOnScreen, OffScreen);
  Window.show();
  QApplication::processEvents();
}

bool SaveScreenshot(QWidget& Window, const std::string& FileName) {
  // Controls changed since the last event loop turn are painted first.
  QEL_platform::Application().PaintInvalid();
  return Window.grab().save(QString::fromLocal8Bit(FileName.c_str()), "PNG");
}

}  // namespace QEL_qtviewers
