/*
 * Binds platform controls to Qt. TControlWidget shows a root control's surfaces and turns Qt input
 * into events on the application's queue. A single TQtHost, created with the first widget and
 * deleted with the last, answers the platform's host calls and routes those about a control to the
 * widget whose control is that control's root. Paint requests are batched on a zero-delay timer
 * and platform timers run as QTimers. Two flags shared by widget and host, Painting and
 * Dispatching, keep a paint or a dispatch from re-entering Qt. Helpers convert modifiers, key
 * numbers, cursors and images between the two.
 */
#include <qel/qt/qthost/controlwidget.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWheelEvent>

#include <qel/platform/controls/clipboard.h>
#include <qel/platform/controls/host.h>

namespace QEL_qthost {

using namespace QEL_platform;

namespace {

// The surface's pixels are 0x00BBGGRR words: in memory R, G, B and an unused
// byte, which is Qt's RGBX8888 layout, so the pixel array can be shown as it is.
QImage SurfaceImage(const TBitmap& B) {
  // The QImage wraps the bitmap's pixel array without copying, with a stride of 4 bytes per pixel.
  // It is valid only while the bitmap is unchanged, so callers draw it at once or convert it.
  return QImage(reinterpret_cast<const uchar*>(B.Pixels().data()), B.Width(), B.Height(), B.Width() * 4,
                QImage::Format_RGBX8888);
}

// Follows Parent up to the control that has none; each widget shows one such root.
TControl* RootOf(TControl* C) {
  while (C->Parent()) C = C->Parent();
  return C;
}

// The one host of the process: it knows every widget and routes the
// platform's requests to the widget that shows the control concerned.
class TQtHost : public TNativeHost {
 public:
  // Set by the first widget's constructor and cleared by the last widget's destructor; it is null
  // while no widget exists.
  static TQtHost* Instance;
  // Every live widget, in construction order.
  std::vector<TControlWidget*> Widgets;
  // True while paintEvent repaints invalid controls; SurfaceChanged then skips asking Qt for
  // another update.
  bool Painting = false;
  // Set by Dispatch around its ProcessMessages call and cleared by the first ProcessEvents that
  // sees it.
  bool Dispatching = false;

  // Finds the widget showing C's root, or returns null when C belongs to no widget's tree.
  TControlWidget* WidgetOf(TControl* C) {
    TControl* root = RootOf(C);
    for (TControlWidget* w : Widgets)
      if (w->Control() == root) return w;
    return nullptr;
  }

  void RepaintRequested() override {
    // Many requests made before the timer fires collapse into one paint pass.
    if (repaint_pending_) return;
    repaint_pending_ = true;
    QTimer::singleShot(0, qApp, [] {
      // The host may have been deleted by then, along with the last widget.
      if (!Instance) return;
      Instance->repaint_pending_ = false;
      // No paint is made while the application reports it is processing.
      if (!Application().Processing()) Application().PaintInvalid();
    });
  }
  void SurfaceChanged(TControl* C) override {
    if (Painting) return;
    if (TControlWidget* w = WidgetOf(C)) w->SurfaceChanged(C);
  }
  void CursorChanged(TControl* C) override {
    if (TControlWidget* w = WidgetOf(C)) w->UpdateCursor();
  }
  void ControlDestroyed(TControl* C) override {
    // Only widgets whose own control is C are emptied; a destroyed child leaves its widget's
    // control in place.
    for (TControlWidget* w : Widgets)
      if (w->Control() == C) w->ControlGone();
  }
  void TimerChanged(TTimer* T, bool Destroyed) override {
    // Each active TTimer owns one QTimer in timers_. A stopped or destroyed timer has its QTimer
    // removed; an active one gets a QTimer on first use and is restarted with its current
    // interval.
    auto it = timers_.find(T);
    if (Destroyed || !T->Active()) {
      if (it != timers_.end()) {
        it->second->stop();
        it->second->deleteLater();  // we may be inside its own timeout
        timers_.erase(it);
      }
      return;
    }
    QTimer* q;
    if (it == timers_.end()) {
      q = new QTimer();
      timers_[T] = q;
      // The connection uses q as its context, so it goes away when q is deleted.
      QObject::connect(q, &QTimer::timeout, q, [T] { T->Timer(); });
    } else {
      q = it->second;
    }
    // QTimer takes an int interval, so larger values are clamped to INT32_MAX milliseconds.
    q->start(static_cast<int>(std::min<uint32_t>(T->Interval(), INT32_MAX)));
  }
  // The widget's own ProcessMessages call must not pump Qt from inside the
  // event it is handling; the nested loops of the controls below it must.
  void ProcessEvents() override {
    // Only the first ProcessEvents after Dispatch sets the flag is skipped. That call clears the
    // flag, so later nested calls pump Qt.
    if (Dispatching) Dispatching = false;
    else QCoreApplication::processEvents();
  }
  void WaitForEvents(int32_t TimeoutMs) override {
    // A single-shot timer bounds the sleep: Qt wakes for it as for input.
    if (!wake_) {
      // Made once and reused for every wait.
      wake_ = new QTimer();
      wake_->setSingleShot(true);
    }
    wake_->start(TimeoutMs);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Stopped so that an early wake by input leaves no timer pending.
    wake_->stop();
  }
  void SetClipboardText(const std::string& Text) override {
    // Each byte is taken as one Latin-1 character, matching the conversion back in
    // GetClipboardText.
    QGuiApplication::clipboard()->setText(QString::fromLatin1(Text.data(), static_cast<qsizetype>(Text.size())));
  }
  bool GetClipboardText(std::string& Text) override {
    const QMimeData* m = QGuiApplication::clipboard()->mimeData();
    if (!m || !m->hasText()) return false;
    // Characters beyond Latin-1 become '?', as the single-byte strings cannot hold them.
    Text = QGuiApplication::clipboard()->text().toLatin1().toStdString();
    return true;
  }
  // ToQImage gives a converted copy, so the clipboard keeps no pointer into B.
  void SetClipboardBitmap(const TBitmap& B) override { QGuiApplication::clipboard()->setImage(ToQImage(B)); }
  bool GetClipboardBitmap(TBitmap& B) override {
    QImage img = QGuiApplication::clipboard()->image();
    // A null image means the clipboard holds no picture, and B is then left untouched.
    if (img.isNull()) return false;
    FromQImage(img, B);
    return true;
  }
  void ClearClipboard() override { QGuiApplication::clipboard()->clear(); }

  ~TQtHost() override {
    // Deletes the QTimers of platform timers still running, and the wait timer.
    for (auto& [t, q] : timers_) delete q;
    delete wake_;
  }

 private:
  bool repaint_pending_ = false;
  // Keyed by the platform timer; each QTimer is deleted when its timer stops or with the host.
  std::map<TTimer*, QTimer*> timers_;
  QTimer* wake_ = nullptr;
};

TQtHost* TQtHost::Instance = nullptr;

// Builds the platform shift state from Qt's modifier keys and held mouse buttons; keyboard callers
// pass Qt::NoButton.
TShiftState ShiftOf(Qt::KeyboardModifiers M, Qt::MouseButtons B) {
  TShiftState s = 0;
  if (M & Qt::ShiftModifier) s |= ssShift;
  if (M & Qt::ControlModifier) s |= ssCtrl;
  if (M & Qt::AltModifier) s |= ssAlt;
  if (B & Qt::LeftButton) s |= ssLeft;
  if (B & Qt::RightButton) s |= ssRight;
  if (B & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

// Qt's key numbers agree with the virtual key codes for letters, digits and
// space; the rest are listed.
uint16_t VirtualKey(int K) {
  if ((K >= Qt::Key_A && K <= Qt::Key_Z) || (K >= Qt::Key_0 && K <= Qt::Key_9) || K == Qt::Key_Space)
    return static_cast<uint16_t>(K);
  // F1 to F24 are consecutive in both numberings, so the offset from F1 carries over.
  if (K >= Qt::Key_F1 && K <= Qt::Key_F24) return static_cast<uint16_t>(VK_F1 + (K - Qt::Key_F1));
  switch (K) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Plus: return VK_OEM_PLUS;
    case Qt::Key_Minus: return VK_OEM_MINUS;
    // 0 means no virtual key, and callers then post no key-down or key-up.
    default: return 0;
  }
}

Qt::CursorShape ShapeOf(TCursor C) {
  switch (C) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait: return Qt::WaitCursor;
    case crAppStart: return Qt::BusyCursor;
    case crDrag:
    case crMultiDrag: return Qt::DragCopyCursor;
    case crNoDrop:
    case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    // Any cursor not listed shows as the arrow.
    default: return Qt::ArrowCursor;
  }
}

// A registered cursor picture has no mask: its bottom-left pixel's colour
// stands for transparent, as in transparent bitmaps.
QCursor CursorOf(TCursor C) {
  // Only positive numbers registered with the screen and having a non-empty picture use that
  // picture; all others fall back to a Qt shape.
  if (C > 0 && Screen().HasCursor(C)) {
    TCursorImage ci = Screen().Cursor(C);
    if (ci.Image && !ci.Image->Empty()) {
      const TBitmap& b = *ci.Image;
      TColor clear = b.Pixel(0, b.Height() - 1);
      QImage img(b.Width(), b.Height(), QImage::Format_ARGB32);
      for (int32_t y = 0; y < b.Height(); ++y) {
        const uint32_t* row = b.ScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int32_t x = 0; x < b.Width(); ++x)
          out[x] = row[x] == clear ? 0u : qRgb(int(GetRValue(row[x])), int(GetGValue(row[x])), int(GetBValue(row[x])));
      }
      // The hot spot comes from the registered cursor.
      return QCursor(QPixmap::fromImage(img), ci.HotX, ci.HotY);
    }
  }
  return QCursor(ShapeOf(C));
}

}  // namespace

QImage ToQImage(const TBitmap& Bitmap) {
  // An empty bitmap gives a null QImage.
  if (Bitmap.Empty()) return QImage();
  // Converting to RGB32 copies the pixels, so the result no longer depends on Bitmap.
  return SurfaceImage(Bitmap).convertToFormat(QImage::Format_RGB32);
}

void FromQImage(const QImage& Image, TBitmap& Bitmap) {
  // The image is first converted to the surface's byte order, so each 32-bit word read below is
  // already a surface pixel apart from the unused byte.
  QImage img = Image.convertToFormat(QImage::Format_RGBX8888);
  std::vector<uint32_t> px(size_t(img.width()) * size_t(img.height()));
  for (int y = 0; y < img.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
    // The mask clears the unused byte, which Qt fills with 0xFF, so the stored pixels are plain
    // 0x00BBGGRR words.
    for (int x = 0; x < img.width(); ++x) px[size_t(y) * size_t(img.width()) + size_t(x)] = row[x] & 0x00FFFFFFu;
  }
  // The bitmap takes the pixel vector and is marked 24-bit.
  Bitmap.SetPixels(img.width(), img.height(), pf24bit, std::move(px));
}

// ---------------------------------------------------------------------------

TControlWidget::TControlWidget(TControl* Control, QWidget* Parent) : QWidget(Parent) {
  // The first widget creates the host and registers it with the application; later widgets only
  // join its list.
  if (!TQtHost::Instance) {
    TQtHost::Instance = new TQtHost();
    Application().SetHost(TQtHost::Instance);
  }
  TQtHost::Instance->Widgets.push_back(this);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // Every pixel of the widget comes from a surface: Qt need not clear it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // SetControl comes after the Qt settings, so the control gets the widget's size at once if it
  // has one.
  SetControl(Control);
}

TControlWidget::~TControlWidget() {
  auto& ws = TQtHost::Instance->Widgets;
  ws.erase(std::remove(ws.begin(), ws.end(), this), ws.end());
  // The last widget unregisters the host before deleting it, leaving the platform headless; a
  // repaint timer still pending then finds Instance null and does nothing.
  if (ws.empty()) {
    Application().SetHost(nullptr);
    delete TQtHost::Instance;
    TQtHost::Instance = nullptr;
  }
}

void TControlWidget::SetControl(TControl* Control) {
  control_ = Control;
  if (control_) {
    // A widget not yet sized leaves the control's bounds alone; resizeEvent sets them later.
    if (width() > 0 && height() > 0) control_->SetBounds(0, 0, width(), height());
    // Invalidated so that the next paint pass redraws its surface.
    control_->Invalidate();
  }
  update();
}

QSize TControlWidget::sizeHint() const {
  // Reports the control's size, so a layout can size the widget to it.
  return control_ ? QSize(control_->Width(), control_->Height()) : QWidget::sizeHint();
}

void TControlWidget::SurfaceChanged(TControl* C) {
  int32_t x = 0, y = 0;
  // Offsets are summed up to but not including the root, which sits at the widget's origin: a
  // child at (10, 5) inside a panel at (20, 30) marks a rectangle at (30, 35).
  for (TControl* c = C; c->Parent(); c = c->Parent()) x += c->Left(), y += c->Top();
  update(QRect(x, y, C->Width(), C->Height()));
}

void TControlWidget::Compose(QPainter& P, TControl* C, int32_t X, int32_t Y, const QRect& Clip) {
  if (!C->Visible()) return;
  // The clip narrows to this control's rectangle and is passed to the children, so each child is
  // clipped to all its ancestors.
  QRect r = Clip.intersected(QRect(X, Y, C->Width(), C->Height()));
  if (r.isEmpty()) return;
  const TBitmap& s = C->Surface();
  // A surface smaller than its control is not drawn, leaving what the parent drew there, but the
  // children are still composed.
  if (s.Width() >= C->Width() && s.Height() >= C->Height()) {
    P.drawImage(r.topLeft(), SurfaceImage(s), r.translated(-X, -Y));
    // Counts only the pixels actually copied, the area inside the clip.
    pixels_copied_ += int64_t(r.width()) * r.height();
  }
  // Children follow their parent and each other in index order, so later ones cover earlier ones.
  for (int i = 0; i < C->ControlCount(); ++i) {
    TControl* c = C->Controls(i);
    Compose(P, c, X + c->Left(), Y + c->Top(), r);
  }
}

void TControlWidget::paintEvent(QPaintEvent* Event) {
  QPainter p(this);
  if (!control_) {
    // Qt does not clear the widget, so with no control the window colour is painted here.
    p.fillRect(Event->rect(), palette().window());
    return;
  }
  // Controls still waiting for their paint are painted first, so Qt never
  // shows a stale picture; their drawing needs no further update.
  TQtHost::Instance->Painting = true;
  if (Application().HasInvalid() && !Application().Processing()) Application().PaintInvalid();
  TQtHost::Instance->Painting = false;
  // Each rectangle of the damaged region is composed separately, so only damaged pixels are
  // copied.
  for (const QRect& r : Event->region()) Compose(p, control_, 0, 0, r);
}

void TControlWidget::resizeEvent(QResizeEvent*) {
  // The control always fills the widget from its origin.
  if (control_) control_->SetBounds(0, 0, width(), height());
}

void TControlWidget::Dispatch() {
  // Inside a nested message loop the queue is being worked off already.
  if (!Application().Processing()) {
    // The flag keeps the host's ProcessEvents from pumping Qt during this call, which runs inside
    // a Qt event handler.
    TQtHost::Instance->Dispatching = true;
    Application().ProcessMessages();
    TQtHost::Instance->Dispatching = false;
  }
  // An event may move the mouse to another control or change a cursor, so the shown cursor is
  // checked after each one.
  UpdateCursor();
}

void TControlWidget::PostMouse(QMouseEvent* Event, TMouseEventKind Kind, TShiftState Extra) {
  QPoint pt = Event->position().toPoint();
  // The position is kept even with no control, for the hit test in UpdateCursor.
  mouse_ = pt;
  has_mouse_ = true;
  if (!control_) return;
  // For a move, button() is Qt::NoButton, so b defaults to mbLeft; the held buttons go into the
  // shift state instead.
  TMouseButton b = Event->button() == Qt::RightButton ? mbRight : Event->button() == Qt::MiddleButton ? mbMiddle : mbLeft;
  if (Kind != mkMove && Event->button() != Qt::LeftButton && Event->button() != Qt::RightButton &&
      Event->button() != Qt::MiddleButton)
    return;  // other buttons mean nothing to the controls
  // Extra is ORed in, as ssDouble from a double click.
  Application().PostMouseEvent(control_, Kind, b, ShiftOf(Event->modifiers(), Event->buttons()) | Extra, pt.x(),
                               pt.y());
  Dispatch();
}

void TControlWidget::mousePressEvent(QMouseEvent* Event) { PostMouse(Event, mkDown); }
void TControlWidget::mouseMoveEvent(QMouseEvent* Event) { PostMouse(Event, mkMove); }
void TControlWidget::mouseReleaseEvent(QMouseEvent* Event) { PostMouse(Event, mkUp); }

void TControlWidget::mouseDoubleClickEvent(QMouseEvent* Event) {
  // Qt replaces the second press by this event: the control sees the double
  // click, then the press (marked ssDouble) its release will pair with.
  if (control_ && Event->button() == Qt::LeftButton) {
    QPoint pt = Event->position().toPoint();
    Application().PostMouseEvent(control_, mkDblClick, mbLeft, ShiftOf(Event->modifiers(), Event->buttons()),
                                 pt.x(), pt.y());
  }
  // The press is posted for any of the three buttons, but the double click itself only for the
  // left one.
  PostMouse(Event, mkDown, ssDouble);
}

void TControlWidget::wheelEvent(QWheelEvent* Event) {
  if (!control_) return;
  QPoint pt = Event->position().toPoint();
  // The vertical wheel wins, and a sideways-only scroll passes its horizontal delta. Both are in
  // Qt's eighths of a degree.
  int delta = Event->angleDelta().y() != 0 ? Event->angleDelta().y() : Event->angleDelta().x();
  Application().PostWheelEvent(control_, ShiftOf(Event->modifiers(), Event->buttons()), delta, pt.x(), pt.y());
  Dispatch();
}

void TControlWidget::keyPressEvent(QKeyEvent* Event) {
  if (!control_) return;
  // Key events carry no mouse buttons in their shift state.
  TShiftState s = ShiftOf(Event->modifiers(), Qt::NoButton);
  if (uint16_t vk = VirtualKey(Event->key())) Application().PostKeyEvent(control_, mkKeyDown, vk, s);
  QByteArray text = Event->text().toLatin1();
  // Only a single Latin-1 byte is posted as a typed character. Keys with empty text and longer
  // composed text post none, and toLatin1 gives '?' for a character it cannot hold. Auto-repeat
  // presses pass through, so a held key repeats.
  if (text.size() == 1) Application().PostKeyEvent(control_, mkKeyPress, static_cast<uint8_t>(text[0]), s);
  Dispatch();
}

void TControlWidget::keyReleaseEvent(QKeyEvent* Event) {
  // Auto-repeat releases are dropped, so a held key gives repeated key-downs and presses but only
  // one key-up.
  if (!control_ || Event->isAutoRepeat()) return;
  if (uint16_t vk = VirtualKey(Event->key()))
    Application().PostKeyEvent(control_, mkKeyUp, vk, ShiftOf(Event->modifiers(), Qt::NoButton));
  Dispatch();
}

void TControlWidget::closeEvent(QCloseEvent* Event) {
  // Loops waiting for input (a mouse box, say) must end with the window.
  if (isWindow()) Application().Terminated = true;
  QWidget::closeEvent(Event);
}

void TControlWidget::UpdateCursor() {
  // A cursor set on the screen wins over every control's own cursor.
  TCursor c = Screen().ActiveCursor;
  if (c == crDefault && control_) {
    // A control holding the capture keeps its cursor while the mouse is elsewhere, as long as that
    // control is in this widget's tree.
    TControl* under = Application().Capture();
    if (!under || RootOf(under) != control_) {
      int32_t lx, ly;
      // Before any mouse event, the root stands in for the control under the mouse.
      under = has_mouse_ ? control_->ControlAt(mouse_.x(), mouse_.y(), lx, ly) : control_;
    }
    // Parents are tried in turn until one asks for a cursor other than crDefault.
    for (; under && c == crDefault; under = under->Parent()) c = under->Cursor();
  }
  // An unchanged cursor is not rebuilt or set again.
  if (c == shown_cursor_) return;
  shown_cursor_ = c;
  // crDefault clears the widget's cursor, so Qt shows the inherited one.
  if (c == crDefault) unsetCursor();
  else setCursor(CursorOf(c));
}

}  // namespace QEL_qthost
