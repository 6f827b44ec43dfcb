/*
 * Helps a program show a viewer window on screen or off it. PrepareDisplay picks a Qt platform
 * from the environment before QApplication exists, ShowWindow shows the window and lets it lay
 * out, and SaveScreenshot paints the pending controls before grabbing the window into a PNG file.
 */
#include <qel/qt/viewers/viewer_window.h>

#include <cstdlib>

#include <QApplication>
#include <QWidget>

#include <qel/platform/controls/controls.h>

namespace QEL_qtviewers {

const char* const NoDisplayMessage =
    "no display (neither DISPLAY nor WAYLAND_DISPLAY is set); --screenshot needs none";

bool PrepareDisplay(bool ScreenshotOnly) {
  if (std::getenv("QT_QPA_PLATFORM") || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return true;
  if (!ScreenshotOnly) return false;
  // This is reached only when QT_QPA_PLATFORM is unset, so nothing the user chose is overwritten.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  return true;
}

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
