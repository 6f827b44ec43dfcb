// Showing a viewer window from a program: on the screen, or laid out and
// drawn off it so that a screenshot can be taken without a display (any Qt
// platform, offscreen included).
#pragma once

#include <string>

class QWidget;

namespace QEL_qtviewers {

// Qt ends the process when it cannot reach a display, so a program asks
// first, before it makes its QApplication: true when QT_QPA_PLATFORM, DISPLAY
// or WAYLAND_DISPLAY is set. Without them a program that only takes a
// screenshot needs no display: with ScreenshotOnly the offscreen platform is
// chosen and the answer is true.
bool PrepareDisplay(bool ScreenshotOnly);
// What to tell the user when PrepareDisplay answers false.
extern const char* const NoDisplayMessage;

// Shows the window and lets Qt lay it out, so that the controls have their
// sizes when this returns. OffScreen keeps it off every screen.
void ShowWindow(QWidget& Window, bool OffScreen);

// Draws the window as it is now into a PNG file; false when the file cannot
// be written.
bool SaveScreenshot(QWidget& Window, const std::string& FileName);

}  // namespace QEL_qtviewers
