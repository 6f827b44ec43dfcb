// The seam between the headless controls and a window system that shows
// them. A host (for example the Qt widget of the qelqt library) implements
// this interface and registers it with Application().SetHost; the platform
// layer then tells it what only a window system can act on, and nothing of
// the window system's own types reaches the controls.
#pragma once

#include <cstdint>
#include <string>

namespace QEL_platform {

class TBitmap;
class TControl;
class TTimer;

class TNativeHost {
 public:
  virtual ~TNativeHost() = default;
  // A control asked for a repaint: the host runs Application().ProcessMessages
  // (or PaintInvalid) soon from its event loop.
  virtual void RepaintRequested() = 0;
  // Someone is drawing on the control's surface (inside Paint or not): its
  // pixels must reach the screen once the drawing is done.
  virtual void SurfaceChanged(TControl* Control) = 0;
  virtual void CursorChanged(TControl* Control) = 0;
  // The control is going away; the host drops every reference to it.
  virtual void ControlDestroyed(TControl* Control) = 0;
  // Starts (or restarts) the timer with its interval when it is active, stops
  // it otherwise or when Destroyed is set.
  virtual void TimerChanged(TTimer* Timer, bool Destroyed) = 0;
  // Moves waiting window-system input into the application's queue without
  // waiting for more; nested message loops rely on it.
  virtual void ProcessEvents() = 0;
  // Sleeps until the window system has an event, or for TimeoutMs at most;
  // events that arrive are handled as ProcessEvents handles them. A host that
  // cannot wait returns at once (its nested loops then poll).
  virtual void WaitForEvents(int32_t TimeoutMs) { (void)TimeoutMs; }
  // The system clipboard: text in single-byte (Latin-1) characters and bitmaps.
  virtual void SetClipboardText(const std::string& Text) = 0;
  virtual bool GetClipboardText(std::string& Text) = 0;
  virtual void SetClipboardBitmap(const TBitmap& Bitmap) = 0;
  virtual bool GetClipboardBitmap(TBitmap& Bitmap) = 0;
  virtual void ClearClipboard() = 0;
};

}  // namespace QEL_platform
