// Headless visual controls and the application's event pump.
//
// A control is a component with a position, a size, visibility, a cursor, an
// alignment inside its parent, a font (its own or its parent's) and a
// persistent surface: a bitmap of Width x Height that Paint draws on and that
// keeps its pixels between paints, so XOR figures drawn over a painted
// picture can be erased later and tests can look at what a control shows.
//
// There is no window system. Input comes from the application object, which
// keeps a queue of mouse events (posted by a test or a host program) and
// delivers them in ProcessMessages, the way a message loop would: a press
// captures the mouse for the control under it until the release, a press and
// release on the same control make a click, and controls that asked for a
// repaint (Invalidate) are painted when the queue has been worked off. A
// loop that waits for user input (a nested message loop) turns through
// HandleMessage, which sleeps while no input is there, and must also stop when
// Application().Terminated is set: a headless application terminates when
// its queue is empty and no OnIdle handler is there to feed it.
//
// A window system shows the controls through a TNativeHost (host.h): it
// posts its mouse, wheel and key input to the same queue, and the controls
// tell it about repaint requests, drawing on their surfaces, cursor changes
// and timers. The controls themselves do not change.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <qel/platform/classes/classes.h>
#include <qel/platform/graphics/graphics.h>
#include <qel/platform/graphics/screen.h>
#include <qel/platform/strlist/strlist.h>

namespace QEL_platform {

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
enum TShiftStateFlag : uint8_t {
  ssShift = 1 << 0,
  ssAlt = 1 << 1,
  ssCtrl = 1 << 2,
  ssLeft = 1 << 3,
  ssRight = 1 << 4,
  ssMiddle = 1 << 5,
  ssDouble = 1 << 6,
};
using TShiftState = uint8_t;
enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y)>;
// WheelDelta is +120 per notch away from the user; set Handled to stop the
// wheel from reaching the parent.
using TMouseWheelEvent = std::function<void(TObject* Sender, TShiftState Shift, int32_t WheelDelta, int32_t X,
                                            int32_t Y, bool& Handled)>;
// Key is a virtual key code (VK_...); a handler may set it to 0 to swallow it.
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;

// Virtual key codes: letters and digits are their upper-case characters.
constexpr uint16_t VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
                   VK_MENU = 0x12, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22,
                   VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
                   VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_F1 = 0x70,
                   VK_OEM_PLUS = 0xBB, VK_OEM_MINUS = 0xBD;

class TNativeHost;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner = nullptr);
  ~TControl() override;

  // The control this one sits in (null for a top-level control). A parent
  // does not own its children; the owner does.
  TControl* Parent() const { return parent_; }
  void SetParent(TControl* AParent);
  int ControlCount() const { return static_cast<int>(children_.size()); }
  TControl* Controls(int Index) const { return children_.at(static_cast<size_t>(Index)); }

  int32_t Left() const { return left_; }
  int32_t Top() const { return top_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  void SetLeft(int32_t Value) { SetBounds(Value, top_, width_, height_); }
  void SetTop(int32_t Value) { SetBounds(left_, Value, width_, height_); }
  void SetWidth(int32_t Value) { SetBounds(left_, top_, Value, height_); }
  void SetHeight(int32_t Value) { SetBounds(left_, top_, width_, Value); }
  virtual void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);
  int32_t ClientWidth() const { return width_; }
  int32_t ClientHeight() const { return height_; }

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool Value);
  // Visible, and so are all its parents.
  bool Showing() const;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value) { enabled_ = Value; }
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor Value);
  TAlign Align() const { return align_; }
  void SetAlign(TAlign Value);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& Value) { caption_ = Value; Invalidate(); }
  TColor Color() const { return color_; }
  void SetColor(TColor Value) { color_ = Value; Invalidate(); }
  std::string Hint;

  // The control's font. With ParentFont on, it follows the parent's font.
  TFont& Font() { return font_; }
  bool ParentFont() const { return parent_font_; }
  void SetParentFont(bool Value);

  // The surface Paint draws on (Width x Height, kept between paints).
  TCanvas& Canvas();
  const TBitmap& Surface() const { return surface_; }

  // Asks for a repaint when the application next processes its messages.
  void Invalidate();
  bool Invalidated() const { return invalid_; }
  // Paints now (when showing).
  void Repaint();
  void Update() { if (invalid_) Repaint(); }
  void Refresh() { Repaint(); }

  // Mouse input in control coordinates; the application calls these, and a
  // control overrides them to react (calling the inherited one fires the
  // event).
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void Click();
  virtual void DblClick();
  // The wheel turned over the control; true when it was handled (by the
  // OnMouseWheel handler), otherwise the application offers it to the parent.
  virtual bool MouseWheel(TShiftState Shift, int32_t WheelDelta, int32_t X, int32_t Y);
  // Keys reach the control that took the focus (the last one pressed).
  virtual void KeyDown(uint16_t& Key, TShiftState Shift);
  virtual void KeyUp(uint16_t& Key, TShiftState Shift);
  virtual void KeyPress(char& Key);

  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnResize;
  TMouseWheelEvent OnMouseWheel;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;

  // The visible child (deepest first) under the point (X, Y) of this
  // control, with the point turned into its coordinates; this control when
  // no child is there.
  TControl* ControlAt(int32_t X, int32_t Y, int32_t& LocalX, int32_t& LocalY);
  // Lays out the aligned children.
  void Realign();

 protected:
  virtual void Paint() {}
  virtual void Resize();
  virtual void FontChanged();
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void ParentFontChanged();
  TControl* parent_ = nullptr;
  std::vector<TControl*> children_;
  int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  TCursor cursor_ = crDefault;
  TAlign align_ = alNone;
  std::string caption_;
  TColor color_ = clBtnFace;
  TFont font_;
  bool parent_font_ = true;
  bool in_font_update_ = false;
  TBitmap surface_;
  bool invalid_ = false;
};

// A control without children of its own (buttons, labels).
class TGraphicControl : public TControl {
 public:
  using TControl::TControl;
};

// A windowed control that may hold children and paints itself.
class TCustomControl : public TControl {
 public:
  using TControl::TControl;
};

enum TBevelCut : uint8_t { bvNone, bvLowered, bvRaised };

// A plain panel: filled with its colour, framed by its bevel, caption centred.
class TPanel : public TCustomControl {
 public:
  explicit TPanel(TComponent* AOwner = nullptr);
  TBevelCut BevelOuter = bvRaised;

 protected:
  void Paint() override;
};

// A button that can stay down. Buttons with the same non-zero GroupIndex and
// the same parent form a radio group: pressing one puts the others up.
class TSpeedButton : public TGraphicControl {
 public:
  explicit TSpeedButton(TComponent* AOwner = nullptr);
  int32_t GroupIndex = 0;
  bool AllowAllUp = false;
  bool Flat = false;
  // The glyph picture, NumGlyphs images side by side (up, disabled, down).
  TBitmap& Glyph() { return glyph_; }
  int32_t NumGlyphs = 1;
  bool Down() const { return down_; }
  void SetDown(bool Value);
  void Click() override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

 protected:
  void Paint() override;

 private:
  bool down_ = false;
  TBitmap glyph_;
};

enum TComboBoxStyle : uint8_t { csDropDown, csSimple, csDropDownList };

// A drop-down list. Setting ItemIndex in code fires nothing; a choice of the
// user (SelectItem) sets it and fires OnChange.
class TComboBox : public TCustomControl {
 public:
  explicit TComboBox(TComponent* AOwner = nullptr);
  TStringList& Items() { return items_; }
  TComboBoxStyle Style = csDropDown;
  int32_t ItemIndex() const { return item_index_; }
  void SetItemIndex(int32_t Value);
  std::string Text() const;
  void SelectItem(int32_t Index);
  TNotifyEvent OnChange;

 protected:
  void Paint() override;

 private:
  TStringList items_;
  int32_t item_index_ = -1;
};

// ---------------------------------------------------------------------------

enum TMouseEventKind : uint8_t { mkDown, mkMove, mkUp, mkDblClick, mkWheel, mkKeyDown, mkKeyUp, mkKeyPress };

// One scripted input event, in the coordinates of the control it is sent to.
// Wheel events carry the wheel delta, key events the key code (mkKeyPress:
// the character).
struct TMouseMessage {
  TControl* Target = nullptr;
  TMouseEventKind Kind = mkMove;
  TMouseButton Button = mbLeft;
  TShiftState Shift = 0;
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Delta = 0;
  uint16_t Key = 0;
};

// A component that calls OnTimer every Interval milliseconds while Enabled.
// Headless, the application fires the timers that are due whenever it
// processes its messages; in a window system the host runs them on its event
// loop.
class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner = nullptr);
  ~TTimer() override;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  uint32_t Interval() const { return interval_; }
  void SetInterval(uint32_t Value);
  // Enabled with a positive interval.
  bool Active() const { return enabled_ && interval_ > 0; }
  TNotifyEvent OnTimer;
  // Fires OnTimer (the application or the host calls this when it is due).
  void Timer();
  // Headless bookkeeping: milliseconds of the application clock when due.
  int64_t DueAt = 0;

 private:
  void Changed();
  bool enabled_ = true;
  uint32_t interval_ = 1000;
};

class TApplication : public TComponent {
 public:
  // Queues a mouse event for Target (a top-level control or any control; the
  // event goes to the deepest visible child under the point, or to the
  // control that holds the mouse captured).
  void PostMouseEvent(TControl* Target, TMouseEventKind Kind, TMouseButton Button, TShiftState Shift,
                      int32_t X, int32_t Y);
  void PostScript(const std::vector<TMouseMessage>& Script);
  void PostWheelEvent(TControl* Target, TShiftState Shift, int32_t WheelDelta, int32_t X, int32_t Y);
  // Key events go to the focused control when it lies inside Target, else
  // to Target.
  void PostKeyEvent(TControl* Target, TMouseEventKind Kind, uint16_t Key, TShiftState Shift);
  size_t PendingMessages() const { return queue_.size(); }
  // Delivers every queued event, then paints the controls that asked for it.
  // With nothing queued it calls OnIdle once; if that queues nothing either,
  // no input can ever come and Terminated is set. Headless, timers that are
  // due fire first, and an active timer counts as a source of input. With a
  // host, the host first moves its waiting window-system input into the
  // queue, so nested loops see the mouse; the host decides termination.
  void ProcessMessages();
  // One turn of a loop that waits for user input: ProcessMessages, then, if
  // nothing is left to deliver or paint, a sleep until input may have come:
  // with a host until its next event (or kMaxInputWaitMs at most), headless
  // until the next timer is due (headless input is posted, never awaited).
  // Loops that wait for a release or a key call this one so they do not
  // keep a core busy; loops that work and only keep the screen alive call
  // ProcessMessages, which never waits.
  void HandleMessage();
  static constexpr int32_t kMaxInputWaitMs = 50;
  // True while ProcessMessages runs (a host then only queues its input).
  bool Processing() const { return depth_ > 0; }
  // The control that receives keys (the last one pressed), or null.
  TControl* Focused() const { return focus_; }
  void SetFocus(TControl* C) { focus_ = C; }

  // The window system the controls are shown in (null: headless). The host
  // stays owned by its creator and removes itself before it goes.
  TNativeHost* Host() const { return host_; }
  void SetHost(TNativeHost* Host);
  // Milliseconds of a steady clock (timers count on it).
  static int64_t TickCount();
  std::function<void()> OnIdle;
  bool Terminated = false;
  // The control that holds the mouse between a press and its release.
  TControl* Capture() const { return capture_; }

  // Bookkeeping of controls (called by TControl).
  void AddInvalid(TControl* C);
  void Forget(TControl* C);
  void TimerChanged(TTimer* T);
  void ForgetTimer(TTimer* T);
  bool HasInvalid() const { return !invalid_.empty(); }
  // Paints the controls that asked for it.
  void PaintInvalid();

 private:
  void Deliver(const TMouseMessage& M);
  bool FireDueTimers();
  std::vector<TTimer*> timers_;
  TControl* focus_ = nullptr;
  TNativeHost* host_ = nullptr;
  int depth_ = 0;
  std::deque<TMouseMessage> queue_;
  std::vector<TControl*> invalid_;
  TControl* capture_ = nullptr;
  TControl* pressed_ = nullptr;
};

TApplication& Application();

}  // namespace QEL_platform
