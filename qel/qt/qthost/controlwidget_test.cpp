#include <qel/qt/qthost/controlwidget.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <qel/platform/controls/clipboard.h>
#include <qel/qt/qthost/qthost_testing.h>

using namespace QEL_platform;
using QEL_qthost::TControlWidget;
using QEL_qthost::testing::App;
using QEL_qthost::testing::ExpectShownEqualsSurfaces;

namespace {

// Draws a diagonal colour ramp (every pixel differs from its neighbours) and
// logs its input.
class Probe : public TCustomControl {
 public:
  explicit Probe(TComponent* Owner = nullptr) : TCustomControl(Owner) {}
  std::string log;
  int paints = 0;
  void MouseDown(TMouseButton B, TShiftState S, int32_t X, int32_t Y) override {
    log += "down" + std::to_string(B) + Shift(S) + At(X, Y);
  }
  void MouseMove(TShiftState S, int32_t X, int32_t Y) override { log += "move" + Shift(S) + At(X, Y); }
  void MouseUp(TMouseButton B, TShiftState S, int32_t X, int32_t Y) override {
    log += "up" + std::to_string(B) + Shift(S) + At(X, Y);
  }
  void Click() override { log += "click "; }
  void DblClick() override { log += "dbl "; }
  bool MouseWheel(TShiftState S, int32_t D, int32_t X, int32_t Y) override {
    log += "wheel" + std::to_string(D) + Shift(S) + At(X, Y);
    return true;
  }
  void KeyDown(uint16_t& K, TShiftState S) override { log += "key" + std::to_string(K) + Shift(S) + " "; }
  void KeyPress(char& K) override { log += std::string("char") + K + " "; }

 protected:
  void Paint() override {
    ++paints;
    for (int32_t y = 0; y < Height(); ++y) {
      uint32_t* row = const_cast<TBitmap&>(Surface()).ScanLine(y);
      for (int32_t x = 0; x < Width(); ++x) row[x] = RGB(uint32_t(x * 7 + paints), uint32_t(y * 5), uint32_t(x + y));
    }
  }

 private:
  static std::string Shift(TShiftState S) {
    std::string s;
    if (S & ssShift) s += "S";
    if (S & ssCtrl) s += "C";
    if (S & ssAlt) s += "A";
    if (S & ssLeft) s += "L";
    if (S & ssRight) s += "R";
    if (S & ssDouble) s += "D";
    return s;
  }
  static std::string At(int32_t X, int32_t Y) { return "(" + std::to_string(X) + "," + std::to_string(Y) + ") "; }
};

struct PanelForm {
  TPanel panel;
  TSpeedButton* pointer = new TSpeedButton(&panel);
  TSpeedButton* zoom = new TSpeedButton(&panel);
  TComboBox* maps = new TComboBox(&panel);
  Probe* view = new Probe(&panel);
  PanelForm() {
    panel.SetCaption("maps");
    for (TControl* c : std::initializer_list<TControl*>{pointer, zoom, maps, view}) c->SetParent(&panel);
    pointer->SetBounds(4, 4, 23, 22);
    zoom->SetBounds(30, 4, 23, 22);
    pointer->GroupIndex = zoom->GroupIndex = 1;
    pointer->SetDown(true);
    maps->SetBounds(60, 4, 120, 21);
    maps->Items().Add("Vienna");
    maps->Items().Add("Graz");
    maps->SetItemIndex(1);
    view->SetAlign(alBottom);
    view->SetHeight(60);
  }
};

// The panel form shown in a 200 x 100 widget.
struct ShownPanelForm {
  PanelForm f;
  TControlWidget w{(App(), &f.panel)};
  ShownPanelForm() {
    w.resize(200, 100);
    w.show();
    QCoreApplication::processEvents();
  }
};

// A control that, like a rubber band box, loops on the messages until the
// button is released: through HandleMessage, or ProcessMessages when poll is set.
struct Boxer : Probe {
  bool poll = false;
  bool released = false;
  int turns = 0;
  void MouseDown(TMouseButton B, TShiftState S, int32_t X, int32_t Y) override {
    Probe::MouseDown(B, S, X, Y);
    while (!released && !Application().Terminated) {
      if (poll) Application().ProcessMessages();
      else Application().HandleMessage();
      ++turns;
    }
  }
  void MouseUp(TMouseButton B, TShiftState S, int32_t X, int32_t Y) override {
    released = true;
    Probe::MouseUp(B, S, X, Y);
  }
};

}  // namespace

TEST(QtHost, ShowsThePanelWithItsChildrenPixelForPixelAndCopiesOnlyTheDamage) {
  ShownPanelForm form;
  PanelForm& f = form.f;
  TControlWidget& w = form.w;
  EXPECT_EQ(f.panel.Width(), 200);
  EXPECT_EQ(f.view->Width(), 200);  // the aligned child follows the resize
  EXPECT_EQ(f.view->Top(), 40);
  ExpectShownEqualsSurfaces(w, f.panel);

  // A click on the second speed button through Qt puts it down and the
  // first one up; the repaint that follows copies no more than the two.
  int64_t before = w.PixelsCopied();
  QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
  EXPECT_TRUE(f.zoom->Down());
  EXPECT_FALSE(f.pointer->Down());
  QCoreApplication::processEvents();
  int64_t copied = w.PixelsCopied() - before;
  EXPECT_GT(copied, 0);
  // Qt may join the two button rectangles into their bounding box (4..53 x
  // 4..26); each pixel is drawn once for the panel and once for a button at most.
  EXPECT_LE(copied, 2 * 49 * 22);
  ExpectShownEqualsSurfaces(w, f.panel);

  // A resize reaches the control, and the whole new area is right.
  w.resize(260, 140);
  QCoreApplication::processEvents();
  EXPECT_EQ(f.panel.Width(), 260);
  EXPECT_EQ(f.panel.Height(), 140);
  EXPECT_EQ(f.view->Top(), 80);
  ExpectShownEqualsSurfaces(w, f.panel);
}

TEST(QtHost, MouseWheelAndKeysArriveWithControlCoordinatesAndModifiers) {
  ShownPanelForm form;
  PanelForm& f = form.f;
  TControlWidget& w = form.w;
  Probe& v = *f.view;  // at (0, 40) in the widget
  QTest::mousePress(&w, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 50));
  QTest::mouseMove(&w, QPoint(35, 52));
  QTest::mouseMove(&w, QPoint(250, 5));  // outside: the pressed control keeps the mouse
  QTest::mouseRelease(&w, Qt::LeftButton, Qt::ControlModifier, QPoint(36, 53));
  EXPECT_EQ(v.log, "down0SL(30,10) moveL(35,12) moveL(250,-35) up0C(36,13) click ");
  v.log.clear();
  QTest::mousePress(&w, Qt::RightButton, Qt::AltModifier, QPoint(10, 90));
  QTest::mouseRelease(&w, Qt::RightButton, Qt::AltModifier, QPoint(10, 90));
  // What the window system sends for a double click: the second press comes
  // as a double-click event.
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseButtonRelease}) {
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(11, 91), w.mapToGlobal(QPointF(11, 91)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
  }
  EXPECT_EQ(v.log, "down1AR(10,50) up1A(10,50) click down0L(11,51) up0(11,51) click dbl down0LD(11,51) up0(11,51) click ");
  v.log.clear();
  QWheelEvent wheel(QPointF(20, 60), w.mapToGlobal(QPointF(20, 60)), QPoint(), QPoint(0, -240), Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&w, &wheel);
  // Keys go to the control pressed last.
  QTest::keyClick(&w, Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(&w, Qt::Key_A);
  QTest::keyClick(&w, Qt::Key_F2);
  EXPECT_EQ(v.log, "wheel-240C(20,20) key16S key37S key65 chara key113 ");
}

TEST(QtHost, RepaintRequestsAndTimersRunOnQtsEventLoop) {
  App();
  Probe p;
  TControlWidget w(&p);
  w.resize(64, 48);
  w.show();
  QCoreApplication::processEvents();
  int paints = p.paints;
  ExpectShownEqualsSurfaces(w, p);
  p.Invalidate();  // nobody calls ProcessMessages: the host must
  QTest::qWait(20);
  EXPECT_EQ(p.paints, paints + 1);
  ExpectShownEqualsSurfaces(w, p);  // the new picture (the ramp moved) is shown

  int ticks = 0;
  auto t = std::make_unique<TTimer>();
  t->SetInterval(5);
  t->OnTimer = [&](TObject*) {
    if (++ticks == 3) t->SetEnabled(false);
    p.Invalidate();
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 2000));
  QTest::qWait(30);
  EXPECT_EQ(ticks, 3);  // disabled in its own handler: no more ticks
  t->SetEnabled(true);
  t->SetInterval(1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 4; }, 2000));
  t.reset();  // freed while Qt's timer runs: it must not fire on a dead timer
  QTest::qWait(20);
  EXPECT_LE(ticks, 5);
}

TEST(QtHost, NestedMessageLoopSeesTheMouseUntilTheRelease) {
  App();
  Boxer b;
  b.poll = true;
  TControlWidget w(&b);
  w.resize(100, 100);
  w.show();
  QCoreApplication::processEvents();
  // The move and the release wait in Qt's queue while the press is handled.
  QCoreApplication::postEvent(&w, new QMouseEvent(QEvent::MouseMove, QPointF(40, 30), w.mapToGlobal(QPointF(40, 30)),
                                                  Qt::NoButton, Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(&w, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(50, 35),
                                                  w.mapToGlobal(QPointF(50, 35)), Qt::LeftButton, Qt::NoButton,
                                                  Qt::NoModifier));
  QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_TRUE(b.released);
  EXPECT_EQ(b.log, "down0L(10,10) moveL(40,30) up0(50,35) click ");
}

TEST(QtHost, NestedLoopWaitingForTheReleaseSleepsInsteadOfSpinning) {
  App();
  Boxer b;
  TControlWidget w(&b);
  w.resize(100, 100);
  w.show();
  QCoreApplication::processEvents();
  // The release comes 300 ms after the press, as from a slow hand.
  QTimer::singleShot(300, &w, [&w] {
    QCoreApplication::postEvent(&w, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(50, 35),
                                                    w.mapToGlobal(QPointF(50, 35)), Qt::LeftButton, Qt::NoButton,
                                                    Qt::NoModifier));
  });
  QElapsedTimer clock;
  clock.start();
  QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_TRUE(b.released);
  EXPECT_GE(clock.elapsed(), 290);
  EXPECT_EQ(b.log, "down0L(10,10) up0(50,35) click ");
  // Woken by each event or after kMaxInputWaitMs: a few dozen turns, where a
  // loop that only polls turns tens of thousands of times.
  EXPECT_LT(b.turns, 200);
}

TEST(QtHost, CursorFollowsTheControlUnderTheMouse) {
  ShownPanelForm form;
  PanelForm& f = form.f;
  TControlWidget& w = form.w;
  f.view->SetCursor(crCross);
  f.zoom->SetCursor(crHandPoint);
  QTest::mouseMove(&w, QPoint(20, 70));
  EXPECT_EQ(w.cursor().shape(), Qt::CrossCursor);
  QTest::mouseMove(&w, QPoint(35, 8));
  EXPECT_EQ(w.cursor().shape(), Qt::PointingHandCursor);
  f.zoom->SetCursor(crSizeAll);  // changed in code while the mouse rests
  EXPECT_EQ(w.cursor().shape(), Qt::SizeAllCursor);
  QTest::mouseMove(&w, QPoint(190, 35));  // the panel: default
  EXPECT_EQ(w.ShownCursor(), crDefault);
  // A registered picture becomes a bitmap cursor with its hot spot.
  auto img = std::make_shared<TBitmap>(16, 16);
  img->Canvas().Brush().SetColor(clBlack);
  img->Canvas().FillRect(Rect(4, 4, 12, 12));
  Screen().SetCursor(7, {img, 8, 8});
  f.view->SetCursor(7);
  QTest::mouseMove(&w, QPoint(21, 71));
  EXPECT_EQ(w.cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(w.cursor().hotSpot(), QPoint(8, 8));
  QImage shape = w.cursor().pixmap().toImage();
  EXPECT_EQ(qAlpha(shape.pixel(0, 15)), 0);  // white: the transparent colour
  EXPECT_EQ(qAlpha(shape.pixel(5, 5)), 255);
}

TEST(QtHost, ClipboardIsTheSystemsWhileHosted) {
  App();
  Probe p;
  {
    TControlWidget w(&p);
    Clipboard().SetAsText("K\xF6ln");  // Latin-1
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("K\xC3\xB6ln"));
    QGuiApplication::clipboard()->setText(QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e"));
    EXPECT_EQ(Clipboard().AsText(), "Gr\xFC\xDF" "e");
    EXPECT_TRUE(Clipboard().HasFormat(CF_TEXT));
    TBitmap b(3, 2);
    b.SetPixel(0, 0, RGB(10, 20, 30));
    b.SetPixel(2, 1, clRed);
    Clipboard().Assign(&b);
    TBitmap back;
    ASSERT_TRUE(Clipboard().GetBitmap(back));
    EXPECT_EQ(back.Pixels(), b.Pixels());
    Clipboard().Clear();
    EXPECT_FALSE(Clipboard().HasFormat(CF_TEXT));
  }
  // Without a widget the platform is headless again, its clipboard in-process.
  EXPECT_EQ(Application().Host(), nullptr);
  Clipboard().SetAsText("local");
  EXPECT_NE(QGuiApplication::clipboard()->text(), QString("local"));
  Clipboard().Clear();
}
