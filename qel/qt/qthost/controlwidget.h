// A Qt widget that shows one platform control (with its children) in a real
// window and feeds it the window system's input.
//
// The control keeps drawing into its surface bitmaps exactly as it does
// headless; the widget forwards:
//   - resizes (the control fills the widget: SetBounds(0, 0, w, h));
//   - paints: the part of each surface inside the region Qt asks to repaint
//     is drawn straight from the surface's pixel array (no intermediate
//     copy), children over their parents, clipped to their parents;
//   - mouse press, move, release, double click and wheel, with the buttons
//     held and Shift, Ctrl and Alt, in widget pixels (the control's own
//     coordinates), through the application's queue so capture, clicks,
//     focus and nested message loops work as headless;
//   - key presses and releases as virtual key codes, and the typed character
//     (Latin-1) as a key press;
//   - the cursor of the control under the mouse (or Screen().ActiveCursor
//     when set), registered cursor images included;
// and, as the process's TNativeHost, runs the platform's timers and repaint
// requests on Qt's event loop and gives TClipboard the system clipboard.
//
// A QApplication must exist before the first widget. The widget does not own
// its control; a control freed first simply leaves the widget empty. The
// last widget to go unregisters the host, and the platform is headless again.
#pragma once

#include <cstdint>

#include <QWidget>

#include <qel/platform/controls/controls.h>

namespace QEL_qthost {

class TControlWidget : public QWidget {
 public:
  explicit TControlWidget(QEL_platform::TControl* Control = nullptr, QWidget* Parent = nullptr);
  ~TControlWidget() override;

  QEL_platform::TControl* Control() const { return control_; }
  void SetControl(QEL_platform::TControl* Control);

  // Surface pixels drawn by the paints so far (for tests and benchmarks that
  // check only the damaged area is copied).
  int64_t PixelsCopied() const { return pixels_copied_; }
  // The cursor shown now, as a platform cursor number.
  QEL_platform::TCursor ShownCursor() const { return shown_cursor_; }
  // Shows the cursor the control under the mouse asks for.
  void UpdateCursor();

  // Host bookkeeping.
  void ControlGone() { control_ = nullptr; }
  void SurfaceChanged(QEL_platform::TControl* C);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void keyReleaseEvent(QKeyEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

 private:
  void PostMouse(QMouseEvent* Event, QEL_platform::TMouseEventKind Kind, QEL_platform::TShiftState Extra = 0);
  void Dispatch();
  void Compose(class QPainter& P, QEL_platform::TControl* C, int32_t X, int32_t Y, const QRect& Clip);
  QEL_platform::TControl* control_ = nullptr;
  int64_t pixels_copied_ = 0;
  QEL_platform::TCursor shown_cursor_ = QEL_platform::crDefault;
  QPoint mouse_;
  bool has_mouse_ = false;
};

// The Qt image of a bitmap, and back.
QImage ToQImage(const QEL_platform::TBitmap& Bitmap);
void FromQImage(const QImage& Image, QEL_platform::TBitmap& Bitmap);

}  // namespace QEL_qthost
