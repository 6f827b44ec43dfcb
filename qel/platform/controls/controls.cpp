/*
 * Implements the control tree, the application's event pump and timers. Controls link to parents
 * and children, lay out aligned children, follow their parent's font, and mark themselves invalid;
 * TApplication keeps the invalid list, the FIFO input queue and the timer list. ProcessMessages
 * drains the queue through Deliver, which does hit testing, capture, focus and click detection,
 * then repaints the invalid controls. Every control and timer removes itself from the
 * application's lists in its destructor, so queued messages and repaints never reach a freed
 * object.
 */
#include <qel/platform/controls/controls.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include <qel/platform/controls/host.h>

namespace QEL_platform {

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  // The lambda captures this, so any change of font_, including one copied from the parent, runs
  // FontChanged.
  font_.OnChange = [this](TObject*) { FontChanged(); };
}

// Removes every reference the application holds (invalid list, queued targets, capture, press,
// focus) before the memory goes.
TControl::~TControl() {
  Application().Forget(this);
  if (Application().Host()) Application().Host()->ControlDestroyed(this);
  // Children are only unlinked, not deleted: their owner frees them.
  for (TControl* c : children_) c->parent_ = nullptr;
  children_.clear();
  if (parent_) {
    auto& sib = parent_->children_;
    // The old parent is not realigned here; its layout stays as it was until something else
    // triggers Realign.
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
}

// Appending puts the control last in the new parent's list, so it is painted last and hit first by
// ControlAt.
void TControl::SetParent(TControl* AParent) {
  if (AParent == parent_) return;
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    parent_->Realign();
  }
  parent_ = AParent;
  if (parent_) {
    parent_->children_.push_back(this);
    // A control that follows its parent's font picks up the new parent's font at once.
    if (parent_font_) ParentFontChanged();
    parent_->Realign();
  }
  Invalidate();
}

// Negative sizes become 0, e.g. SetBounds(5, 5, -3, 10) gives a 0 x 10 control. Only a change of
// size resizes the surface, lays out the children and fires Resize; a plain move just invalidates.
void TControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  bool resized = AWidth != width_ || AHeight != height_;
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
  if (resized) {
    surface_.SetSize(width_, height_);
    Realign();
    Resize();
  }
  Invalidate();
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::SetVisible(bool Value) {
  if (visible_ == Value) return;
  visible_ = Value;
  if (parent_) parent_->Realign();
  Invalidate();
}

bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

void TControl::SetAlign(TAlign Value) {
  align_ = Value;
  if (parent_) parent_->Realign();
}

// The free area l, t, r, b shrinks as docked children take space. Parent 100 x 80 with a top child
// of height 20, a bottom child of height 10 and a left child of width 30: top gets (0, 0, 100,
// 20), bottom (0, 70, 100, 10), left (0, 20, 30, 50), and a client child gets (30, 20, 70, 50).
// Within a pass, children go in list order.
void TControl::Realign() {
  int32_t l = 0, t = 0, r = width_, b = height_;
  // Top and bottom first, then left and right, then the client area.
  for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient})
    for (TControl* c : children_) {
      if (!c->visible_ || c->align_ != pass) continue;
      switch (pass) {
        case alTop: c->SetBounds(l, t, r - l, c->height_); t += c->height_; break;
        case alBottom: b -= c->height_; c->SetBounds(l, b, r - l, c->height_); break;
        case alLeft: c->SetBounds(l, t, c->width_, b - t); l += c->width_; break;
        case alRight: r -= c->width_; c->SetBounds(r, t, c->width_, b - t); break;
        // Only the client pass clamps here; widths or heights of the other passes that go negative
        // are clamped to 0 by SetBounds.
        case alClient: c->SetBounds(l, t, std::max(r - l, 0), std::max(b - t, 0)); break;
        default: break;
      }
    }
}

// Turning it off keeps the current font; it only stops following.
void TControl::SetParentFont(bool Value) {
  parent_font_ = Value;
  if (Value) ParentFontChanged();
}

void TControl::ParentFontChanged() {
  if (!parent_ || !parent_font_) return;
  // The flag tells FontChanged, fired through font_'s OnChange, that the change came from the
  // parent; without it, following the parent would switch itself off.
  in_font_update_ = true;
  font_.Assign(&parent_->font_);  // fires FontChanged
  in_font_update_ = false;
}

void TControl::FontChanged() {
  // A font set on the control itself ends following the parent.
  if (!in_font_update_) parent_font_ = false;
  // The change spreads down the tree: each following child copies this font and in turn updates
  // its own children.
  for (TControl* c : children_)
    if (c->parent_font_) c->ParentFontChanged();
  Invalidate();
}

// The host hears only about real changes.
void TControl::SetCursor(TCursor Value) {
  if (cursor_ == Value) return;
  cursor_ = Value;
  if (Application().Host()) Application().Host()->CursorChanged(this);
}

TCanvas& TControl::Canvas() {
  // Whoever takes the canvas may draw: a host must show the result.
  if (Application().Host()) Application().Host()->SurfaceChanged(this);
  // The surface is resized lazily here in case the size changed without SetBounds resizing it.
  if (surface_.Width() != width_ || surface_.Height() != height_) surface_.SetSize(width_, height_);
  TCanvas& c = surface_.Canvas();
  // The canvas font is reset to the control's font on every call, so a font a Paint leaves on the
  // canvas does not carry over.
  c.Font().Assign(&font_);
  return c;
}

void TControl::Invalidate() {
  // The flag keeps a control from entering the application's list twice; Repaint clears it.
  if (invalid_) return;
  invalid_ = true;
  Application().AddInvalid(this);
}

void TControl::Repaint() {
  // The flag is cleared even when nothing is painted, so a hidden control is not repainted until
  // it is invalidated again.
  invalid_ = false;
  if (!Showing() || width_ <= 0 || height_ <= 0) return;
  // Calling Canvas first sizes the surface and tells the host the surface is drawn on.
  Canvas();
  Paint();
  // Children are painted after their parent and whatever their own flag says.
  for (TControl* c : children_) c->Repaint();
}

TControl* TControl::ControlAt(int32_t X, int32_t Y, int32_t& LocalX, int32_t& LocalY) {
  // Walking backwards makes the child added last win where children overlap. A child at (10, 5) of
  // size 20 x 20 holds the point (15, 8), and the search goes on inside it at (5, 3); right and
  // bottom edges are outside.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    TControl* c = *it;
    if (!c->visible_) continue;
    if (X >= c->left_ && Y >= c->top_ && X < c->left_ + c->width_ && Y < c->top_ + c->height_)
      return c->ControlAt(X - c->left_, Y - c->top_, LocalX, LocalY);
  }
  LocalX = X;
  LocalY = Y;
  return this;
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}
void TControl::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}
void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}
void TControl::Click() {
  if (OnClick) OnClick(this);
}
void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}
bool TControl::MouseWheel(TShiftState Shift, int32_t WheelDelta, int32_t X, int32_t Y) {
  bool handled = false;
  // Without a handler handled stays false, so the wheel goes on to the parent.
  if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, X, Y, handled);
  return handled;
}
void TControl::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}
void TControl::KeyUp(uint16_t& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}
void TControl::KeyPress(char& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

// ---------------------------------------------------------------------------

TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 185, 41); }

void TPanel::Paint() {
  TCanvas& c = Canvas();
  c.Brush().SetStyle(bsSolid);
  c.Brush().SetColor(Color());
  c.FillRect(Rect(0, 0, Width(), Height()));
  // Light on the top and left, dark on the right and bottom: raised; a lowered bevel swaps the two
  // colours.
  if (BevelOuter != bvNone) {
    TColor light = clBtnHighlight, dark = clBtnShadow;
    if (BevelOuter == bvLowered) std::swap(light, dark);
    c.Pen().SetStyle(psSolid);
    c.Pen().SetMode(pmCopy);
    c.Pen().SetWidth(1);
    c.Pen().SetColor(light);
    c.Polyline({{0, Height() - 1}, {0, 0}, {Width() - 1, 0}});
    c.Pen().SetColor(dark);
    c.Polyline({{Width() - 1, 0}, {Width() - 1, Height() - 1}, {-1, Height() - 1}});
  }
  if (!Caption().empty()) {
    c.Brush().SetStyle(bsClear);
    // Centred: for a 185 x 41 panel and a 60 x 13 caption the text starts at (62, 14).
    c.TextOut((Width() - c.TextWidth(Caption())) / 2, (Height() - c.TextHeight(Caption())) / 2, Caption());
  }
}

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 23, 22); }

void TSpeedButton::SetDown(bool Value) {
  if (Value == down_) return;
  // In a group that cannot be all up, a down button cannot be put up directly; only pressing
  // another button of the group releases it.
  if (!Value && GroupIndex != 0 && !AllowAllUp) return;  // one of the group stays down
  down_ = Value;
  // Only siblings under the same parent are searched, so equal GroupIndex values under different
  // parents are separate groups.
  if (Value && GroupIndex != 0 && Parent()) {
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
      auto* other = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
      if (other && other != this && other->GroupIndex == GroupIndex && other->down_) {
        // The other buttons are put up directly, not through SetDown, so the all-up rule is not
        // applied to them.
        other->down_ = false;
        other->Invalidate();
      }
    }
  }
  Invalidate();
}

void TSpeedButton::Click() {
  // With AllowAllUp a click toggles; without it a click on a down button keeps it down. With
  // GroupIndex 0 only OnClick fires.
  if (GroupIndex != 0) SetDown(AllowAllUp ? !down_ : true);
  TGraphicControl::Click();
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TSpeedButton::Paint() {
  TCanvas& c = Canvas();
  c.Brush().SetStyle(bsSolid);
  c.Brush().SetColor(down_ ? cl3DLight : clBtnFace);
  c.FillRect(Rect(0, 0, Width(), Height()));
  if (!Flat || down_) {
    c.Pen().SetColor(down_ ? clBtnShadow : clBtnHighlight);
    c.Polyline({{0, Height() - 1}, {0, 0}, {Width() - 1, 0}});
    c.Pen().SetColor(down_ ? clBtnHighlight : clBtnShadow);
    c.Polyline({{Width() - 1, 0}, {Width() - 1, Height() - 1}, {-1, Height() - 1}});
  }
  if (!glyph_.Empty()) {
    // A NumGlyphs below 1 counts as 1.
    int32_t n = std::max(NumGlyphs, 1);
    int32_t gw = glyph_.Width() / n;
    // Image 2 when down and there are at least 3, image 1 when disabled and there are at least 2,
    // else image 0. A 48 x 16 glyph with NumGlyphs 3, drawn down, copies the source (32, 0, 48,
    // 16), moved 1 pixel right and down.
    int32_t pick = down_ && n >= 3 ? 2 : (!Enabled() && n >= 2 ? 1 : 0);
    int32_t x = (Width() - gw) / 2 + (down_ ? 1 : 0), y = (Height() - glyph_.Height()) / 2 + (down_ ? 1 : 0);
    c.CopyRect(Rect(x, y, x + gw, y + glyph_.Height()), glyph_.Canvas(),
               Rect(pick * gw, 0, pick * gw + gw, glyph_.Height()));
  }
}

TComboBox::TComboBox(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 145, 21);
  SetColor(clWindow);
}

void TComboBox::SetItemIndex(int32_t Value) {
  // Any index out of range clears the choice, e.g. 5 with three items gives -1.
  if (Value < -1 || Value >= items_.Count()) Value = -1;
  item_index_ = Value;
  Invalidate();
}

std::string TComboBox::Text() const {
  // Checked again because the items may have shrunk after the index was set.
  return item_index_ >= 0 && item_index_ < items_.Count() ? items_[item_index_] : std::string();
}

void TComboBox::SelectItem(int32_t Index) {
  SetItemIndex(Index);
  if (OnChange) OnChange(this);
}

void TComboBox::Paint() {
  TCanvas& c = Canvas();
  c.Brush().SetStyle(bsSolid);
  c.Brush().SetColor(Color());
  c.Pen().SetColor(clBtnShadow);
  c.Rectangle(0, 0, Width(), Height());
  c.Brush().SetColor(clBtnFace);
  // The drop button is a square as wide as the control is high, at the right edge; the arrow is
  // centred in it.
  c.Rectangle(Width() - Height(), 0, Width(), Height());
  c.Brush().SetColor(clBtnText);
  c.Pen().SetColor(clBtnText);
  int32_t cx = Width() - Height() / 2 - 1, cy = Height() / 2;
  c.Polygon({{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}});
  c.Brush().SetStyle(bsClear);
  c.TextOut(3, (Height() - c.TextHeight("Ag")) / 2, Text());
}

// ---------------------------------------------------------------------------

void TApplication::PostMouseEvent(TControl* Target, TMouseEventKind Kind, TMouseButton Button, TShiftState Shift,
                                  int32_t X, int32_t Y) {
  queue_.push_back({Target, Kind, Button, Shift, X, Y});
}

void TApplication::PostWheelEvent(TControl* Target, TShiftState Shift, int32_t WheelDelta, int32_t X, int32_t Y) {
  // Button is not read for wheel events.
  queue_.push_back({Target, mkWheel, mbLeft, Shift, X, Y, WheelDelta, 0});
}

void TApplication::PostKeyEvent(TControl* Target, TMouseEventKind Kind, uint16_t Key, TShiftState Shift) {
  queue_.push_back({Target, Kind, mbLeft, Shift, 0, 0, 0, Key});
}

void TApplication::PostScript(const std::vector<TMouseMessage>& Script) {
  for (const TMouseMessage& m : Script) queue_.push_back(m);
}

void TApplication::AddInvalid(TControl* C) {
  if (std::find(invalid_.begin(), invalid_.end(), C) == invalid_.end()) invalid_.push_back(C);
  // The host is asked for a repaint on every call, even for a control already in the list.
  if (host_) host_->RepaintRequested();
}

void TApplication::SetHost(TNativeHost* Host) {
  host_ = Host;
  if (!host_) return;
  // A newly attached host learns of every registered timer and of repaints already pending.
  for (TTimer* t : timers_) host_->TimerChanged(t, false);
  if (!invalid_.empty()) host_->RepaintRequested();
}

int64_t TApplication::TickCount() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void TApplication::TimerChanged(TTimer* T) {
  // Registers a timer once and restarts its countdown from now: interval 1000 at tick 5000 makes
  // it due at 6000. Disabled timers are registered as well.
  if (std::find(timers_.begin(), timers_.end(), T) == timers_.end()) timers_.push_back(T);
  T->DueAt = TickCount() + T->Interval();
  if (host_) host_->TimerChanged(T, false);
}

bool TApplication::FireDueTimers() {
  bool any_active = false;
  int64_t now = TickCount();
  // A handler may create or free timers: walk a copy, check each is still there.
  std::vector<TTimer*> timers = timers_;
  for (TTimer* t : timers) {
    if (std::find(timers_.begin(), timers_.end(), t) == timers_.end() || !t->Active()) continue;
    any_active = true;
    if (now < t->DueAt) continue;
    // The next due time counts from now, not from the old due time, so a late turn fires a timer
    // once, not once for each missed interval.
    t->DueAt = now + t->Interval();
    t->Timer();
  }
  // True when any timer is active, due or not; ProcessMessages then does not terminate.
  return any_active;
}

void TApplication::Forget(TControl* C) {
  invalid_.erase(std::remove(invalid_.begin(), invalid_.end(), C), invalid_.end());
  // Queued messages are kept but lose their target; Deliver drops them.
  for (TMouseMessage& m : queue_)
    if (m.Target == C) m.Target = nullptr;
  if (capture_ == C) capture_ = nullptr;
  if (pressed_ == C) pressed_ = nullptr;
  if (focus_ == C) focus_ = nullptr;
}

void TApplication::Deliver(const TMouseMessage& M) {
  if (!M.Target) return;
  if (M.Kind == mkKeyDown || M.Kind == mkKeyUp || M.Kind == mkKeyPress) {
    TControl* target = M.Target;
    // If the focused control is Target or lies inside it, the key goes to the focused control;
    // otherwise Target gets it.
    for (TControl* c = focus_; c; c = c->Parent())
      if (c == M.Target) {
        target = focus_;
        break;
      }
    if (!target->Enabled()) return;
    // Handlers get a local copy, so a key they change or swallow affects only this delivery. For a
    // key press only the low 8 bits of Key are passed.
    uint16_t key = M.Key;
    if (M.Kind == mkKeyDown) target->KeyDown(key, M.Shift);
    else if (M.Kind == mkKeyUp) target->KeyUp(key, M.Shift);
    else {
      char ch = static_cast<char>(M.Key);
      target->KeyPress(ch);
    }
    return;
  }
  int32_t x = M.X, y = M.Y;
  TControl* target = M.Target;
  if (capture_) {
    // Captured: the point is turned into the capturing control's coordinates.
    for (TControl* c = capture_; c && c != M.Target; c = c->Parent()) x -= c->Left(), y -= c->Top();
    target = capture_;
  } else {
    target = M.Target->ControlAt(M.X, M.Y, x, y);
  }
  // A disabled target gets nothing, and a press on it does not capture the mouse or take the
  // focus.
  if (!target->Enabled()) return;
  switch (M.Kind) {
    case mkDown:
      capture_ = target;
      pressed_ = target;
      focus_ = target;
      target->MouseDown(M.Button, M.Shift, x, y);
      break;
    case mkMove: target->MouseMove(M.Shift, x, y); break;
    case mkUp: {
      // Capture ends before OnMouseUp runs, so a handler sees no captured control.
      capture_ = nullptr;
      // A release is a click only on the control that took the press and inside its bounds:
      // releasing at (25, 5) over a 20 x 20 button is not a click.
      bool click = pressed_ == target && x >= 0 && y >= 0 && x < target->Width() && y < target->Height();
      pressed_ = nullptr;
      target->MouseUp(M.Button, M.Shift, x, y);
      if (click) target->Click();
      break;
    }
    case mkDblClick: target->DblClick(); break;
    case mkWheel:
      // Unhandled, the wheel goes on to the parents (in their coordinates).
      for (TControl* c = target; c; c = c->Parent()) {
        if (c->Enabled() && c->MouseWheel(M.Shift, M.Delta, x, y)) break;
        // Each step up adds the control's position, so the parent receives the point in its own
        // coordinates; disabled controls pass it on unasked.
        x += c->Left(), y += c->Top();
      }
      break;
    default: break;
  }
}

namespace {

// Counts the turns of the message pump the stack is inside of.
class TDepthGuard {
 public:
  // Restores the depth even when a handler throws out of the pump.
  explicit TDepthGuard(int& Depth) : depth_(Depth) { ++depth_; }
  ~TDepthGuard() { --depth_; }
  TDepthGuard(const TDepthGuard&) = delete;
  TDepthGuard& operator=(const TDepthGuard&) = delete;

 private:
  int& depth_;
};

}  // namespace

// Order: host input or due timers, OnIdle if nothing is queued, the termination check, then
// delivery and painting. Terminated is set only headless, with no OnIdle, no active timer, and
// nothing queued or waiting to be painted.
void TApplication::ProcessMessages() {
  const TDepthGuard depth(depth_);
  bool timers_active = false;
  if (host_) host_->ProcessEvents();
  else timers_active = FireDueTimers();
  if (queue_.empty() && OnIdle) OnIdle();
  if (queue_.empty() && invalid_.empty()) {
    if (!OnIdle && !timers_active && !host_) Terminated = true;
    return;
  }
  // Events that handlers post while being delivered are delivered in the same turn.
  while (!queue_.empty()) {
    TMouseMessage m = queue_.front();
    queue_.pop_front();
    Deliver(m);
  }
  PaintInvalid();
}

void TApplication::HandleMessage() {
  ProcessMessages();
  // No waiting while work is left or after termination.
  if (Terminated || !queue_.empty() || !invalid_.empty()) return;
  const TDepthGuard depth(depth_);
  if (host_) {
    // Input that arrives during the wait is queued and delivered by the next turn.
    host_->WaitForEvents(kMaxInputWaitMs);
    return;
  }
  int64_t due = INT64_MAX;
  for (TTimer* t : timers_)
    if (t->Active()) due = std::min(due, t->DueAt);
  // Headless with no active timer there is nothing to wait for, so it returns at once.
  if (due == INT64_MAX) return;
  // The wait is capped: a timer due in 200 ms gives a 50 ms sleep; one already due gives none.
  const int64_t wait = std::min<int64_t>(due - TickCount(), kMaxInputWaitMs);
  if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
}

void TApplication::PaintInvalid() {
  std::vector<TControl*> paint;
  // Swapping empties the list before painting, so controls invalidated during painting wait for
  // the next turn; Update skips controls already repainted through their parent.
  paint.swap(invalid_);
  for (TControl* c : paint) c->Update();
}

// ---------------------------------------------------------------------------

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) { Changed(); }

// Removes the timer from the application's list and tells the host it is gone.
TTimer::~TTimer() { Application().ForgetTimer(this); }

void TTimer::SetEnabled(bool Value) {
  if (enabled_ == Value) return;
  enabled_ = Value;
  Changed();
}

void TTimer::SetInterval(uint32_t Value) {
  if (interval_ == Value) return;
  interval_ = Value;
  Changed();
}

// Every change of Enabled or Interval restarts the countdown from now.
void TTimer::Changed() { Application().TimerChanged(this); }

void TTimer::Timer() {
  if (OnTimer) OnTimer(this);
}

void TApplication::ForgetTimer(TTimer* T) {
  timers_.erase(std::remove(timers_.begin(), timers_.end(), T), timers_.end());
  if (host_) host_->TimerChanged(T, true);
}

// The one application object, created on first use.
TApplication& Application() {
  static TApplication app;
  return app;
}

}  // namespace QEL_platform
