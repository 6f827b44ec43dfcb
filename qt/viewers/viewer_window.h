// Showing a viewer window from a program: on the screen, or laid out and
// drawn off it so that a screenshot can be taken without a display (any Qt
// platform, offscreen included).
#pragma once

#include <string>

class QWidget;

namespace QEL_qtviewers {

// Shows the window and lets Qt lay it out, so that the controls have their
// sizes when this returns. OffScreen keeps it off every screen.
void ShowWindow(QWidget& Window, bool OffScreen);

// Draws the window as it is now into a PNG file; false when the file cannot
// be written.
bool SaveScreenshot(QWidget& Window, const std::string& FileName);

}  // namespace QEL_qtviewers
