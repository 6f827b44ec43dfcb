/*
 * Exercises the headless controls through the shared Application() message pump. Scripted mouse,
 * wheel and key events are posted to a top control, and the tests check which child receives them
 * and in which local coordinates. Timers, OnIdle and an empty queue decide whether Terminated gets
 * set. Application() keeps Terminated, OnIdle and its queue from one test to the next, so tests
 * that check Terminated set it to false first. Probe records every mouse call in one string, so a
 * single comparison checks order, button, shift state and coordinates together, and the clipboard
 * and printer tests use the global Clipboard() and Printer() objects.
 */
#include <qel/platform/controls/controls.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <qel/platform/controls/clipboard.h>
#include <qel/platform/controls/printers.h>

using namespace QEL_platform;

namespace {

// A control that paints itself grey and logs its mouse input.
class Probe : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  // Entries are concatenated with no separator, for example "down0(10,10)" for the left button
  // (mbLeft prints as 0) at local point 10,10.
  std::string log;
  int paints = 0;
  void MouseDown(TMouseButton B, TShiftState S, int32_t X, int32_t Y) override {
    log += "down" + std::to_string(B) + "(" + std::to_string(X) + "," + std::to_string(Y) + ")";
    // The base handler still runs after logging, so the control's default mouse handling keeps
    // working; the log is only a side record.
    TCustomControl::MouseDown(B, S, X, Y);
  }
  void MouseMove(TShiftState S, int32_t X, int32_t Y) override {
    log += "move" + std::string(S & ssLeft ? "L" : "") + "(" + std::to_string(X) + "," + std::to_string(Y) + ")";
    TCustomControl::MouseMove(S, X, Y);
  }
  void MouseUp(TMouseButton B, TShiftState S, int32_t X, int32_t Y) override {
    log += "up(" + std::to_string(X) + "," + std::to_string(Y) + ")";
    TCustomControl::MouseUp(B, S, X, Y);
  }
  // Replaces Click without calling the base, so a click shows up only as "click" in the log.
  void Click() override { log += "click"; }

 protected:
  // Counts paints and fills the whole client area grey, giving the XOR test a known background
  // colour.
  void Paint() override {
    ++paints;
    Canvas().Brush().SetColor(clGray);
    Canvas().FillRect(Rect(0, 0, Width(), Height()));
  }
};

}  // namespace

// Drawing the same XOR rectangle twice must restore the grey background. This shows that the
// surface keeps drawing done outside Paint until the next repaint.
TEST(Controls, SurfaceKeepsXorDrawingBetweenPaints) {
  Probe p;
  p.SetBounds(0, 0, 30, 20);
  p.Repaint();
  TCanvas& c = p.Canvas();
  c.Pen().SetMode(pmXor);
  c.Pen().SetColor(clWhite);
  // A clear brush leaves the interior unfilled, so only the outline (which includes the corner
  // 2,2) is XORed.
  c.Brush().SetStyle(bsClear);
  c.Rectangle(2, 2, 10, 10);
  EXPECT_EQ(p.Surface().Pixel(2, 2), clGray ^ clWhite);
  c.Rectangle(2, 2, 10, 10);
  EXPECT_EQ(p.Surface().Pixel(2, 2), clGray);
}

TEST(Controls, ScriptedMouseEventsReachTheControlUnderThePoint) {
  TPanel top;
  top.SetBounds(0, 0, 200, 100);
  Probe* inner = new Probe(&top);
  inner->SetParent(&top);
  // The inner control starts at 50,20 in top's coordinates, so top's point 60,30 is inner's 10,10.
  inner->SetBounds(50, 20, 100, 60);
  Application().PostScript({{&top, mkMove, mbLeft, 0, 60, 30},
                            {&top, mkDown, mbLeft, ssLeft, 60, 30},
                            {&top, mkMove, mbLeft, ssLeft, 10, 5},  // captured: outside still goes to inner
                            {&top, mkUp, mbLeft, 0, 70, 40}});
  Application().ProcessMessages();
  // Mouse coordinates are translated into inner's space: 60,30 becomes 10,10; 10,5 becomes -40,-15
  // (delivered to inner because the press captured the mouse); 70,40 becomes 20,20, which lies
  // inside the 100x60 control and yields the click.
  EXPECT_EQ(inner->log, "move(10,10)down0(10,10)moveL(-40,-15)up(20,20)click");
  EXPECT_EQ(Application().PendingMessages(), 0u);
  EXPECT_GE(inner->paints, 1);  // invalidated controls are painted by the pump
  // A release outside the control is no click.
  inner->log.clear();
  Application().PostScript({{&top, mkDown, mbRight, ssRight, 60, 30}, {&top, mkUp, mbRight, 0, 5, 5}});
  Application().ProcessMessages();
  // The right button logs as 1. The release at top's 5,5 is inner's -45,-15, which lies outside
  // the control, so no click follows.
  EXPECT_EQ(inner->log, "down1(10,10)up(-45,-15)");
}

// With no OnIdle handler, one pass over an empty queue sets Terminated.
TEST(Controls, AnEmptyQueueWithoutFeederTerminates) {
  Application().Terminated = false;
  Application().ProcessMessages();
  EXPECT_TRUE(Application().Terminated);
  Application().Terminated = false;
  int fed = 0;
  Probe p;
  p.SetBounds(0, 0, 10, 10);
  // The handler posts a move on its first two idle calls and nothing on the third. While OnIdle is
  // set, an empty queue does not set Terminated.
  Application().OnIdle = [&] {
    if (fed++ < 2) Application().PostMouseEvent(&p, mkMove, mbLeft, 0, 1, 1);
  };
  for (int i = 0; i < 3; ++i) Application().ProcessMessages();
  Application().OnIdle = nullptr;
  EXPECT_EQ(p.log, "move(1,1)move(1,1)");
  EXPECT_FALSE(Application().Terminated);
}

// alTop stretches the bar across the full width of the form. alClient fills what remains: 200 - 33
// = 167 pixels high, starting at 33. Once the bar is hidden, the client control moves up to 0.
TEST(Controls, AlignmentAndParentFont) {
  TPanel form;
  form.SetBounds(0, 0, 300, 200);
  form.Font().SetSize(14);
  TPanel* bar = new TPanel(&form);
  bar->SetParent(&form);
  bar->SetHeight(33);
  bar->SetAlign(alTop);
  Probe* view = new Probe(&form);
  view->SetParent(&form);
  view->SetAlign(alClient);
  EXPECT_EQ(bar->Width(), 300);
  EXPECT_EQ(view->Top(), 33);
  EXPECT_EQ(view->Height(), 167);
  bar->SetVisible(false);
  EXPECT_EQ(view->Top(), 0);
  EXPECT_EQ(view->Font().Size(), 14);
  form.Font().SetSize(9);
  EXPECT_EQ(view->Font().Size(), 9);
  // Giving the child its own font size clears ParentFont, so later changes to the form's font no
  // longer reach it.
  view->Font().SetSize(20);
  EXPECT_FALSE(view->ParentFont());
  form.Font().SetSize(10);
  EXPECT_EQ(view->Font().Size(), 20);
  form.SetBounds(0, 0, 400, 300);
  // Resizing the form re-runs the alignment, so the client control takes the new width of 400.
  EXPECT_EQ(view->Width(), 400);
}

TEST(Controls, SpeedButtonsFormRadioGroupsAndComboBoxesReportUserChoices) {
  TPanel panel;
  panel.SetBounds(0, 0, 100, 30);
  TSpeedButton* a = new TSpeedButton(&panel);
  TSpeedButton* b = new TSpeedButton(&panel);
  for (TSpeedButton* s : {a, b}) {
    s->SetParent(&panel);
    // The shared GroupIndex ties the two buttons into a radio group.
    s->GroupIndex = 999;
  }
  b->SetLeft(30);
  a->SetDown(true);
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  // b sits at left 30, so top's point 35,5 falls on b. The press and release select b, release a
  // and fire b's OnClick once.
  Application().PostScript({{&panel, mkDown, mbLeft, ssLeft, 35, 5}, {&panel, mkUp, mbLeft, 0, 35, 5}});
  Application().ProcessMessages();
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down());
  EXPECT_EQ(clicks, 1);
  b->SetDown(false);  // the group keeps one button down
  EXPECT_TRUE(b->Down());

  TComboBox box;
  int changes = 0;
  box.OnChange = [&](TObject*) { ++changes; };
  box.Items().Add("one");
  box.Items().Add("two");
  // Setting the index in code fills Text but does not fire OnChange. SelectItem, which acts as the
  // user's choice, does fire it.
  box.SetItemIndex(1);
  EXPECT_EQ(box.Text(), "two");
  EXPECT_EQ(changes, 0);
  box.SelectItem(0);
  EXPECT_EQ(box.Text(), "one");
  EXPECT_EQ(changes, 1);
  // An index beyond the two items clears the selection to -1 instead of clamping.
  box.SetItemIndex(5);
  EXPECT_EQ(box.ItemIndex(), -1);
}

TEST(Clipboard, HoldsTextOrABitmap) {
  Clipboard().SetAsText("hello");
  EXPECT_TRUE(Clipboard().HasFormat(CF_TEXT));
  EXPECT_EQ(Clipboard().AsText(), "hello");
  TBitmap b(3, 2);
  b.SetPixel(1, 1, clRed);
  // Assigning a bitmap replaces the text held on the clipboard, so CF_TEXT is no longer reported.
  Clipboard().Assign(&b);
  EXPECT_FALSE(Clipboard().HasFormat(CF_TEXT));
  TBitmap r;
  ASSERT_TRUE(Clipboard().GetBitmap(r));
  EXPECT_EQ(r.Pixel(1, 1), clRed);
  Clipboard().Clear();
  EXPECT_FALSE(Clipboard().GetBitmap(r));
}

TEST(Printer, WritesOnePngPerPage) {
  TPrinter& p = Printer();
  const char* dir = std::getenv("TMPDIR");
  p.OutputDirectory = dir ? dir : "/tmp";
  p.Title = "controls_test";
  // At 50 pixels per inch, an A4 portrait page is lround(210 / 25.4 * 50) = 413 pixels wide.
  p.PixelsPerInch = 50;
  EXPECT_THROW(p.Canvas(), EPrinter);
  p.BeginDoc();
  EXPECT_TRUE(p.Canvas().IsPrinterCanvas());
  EXPECT_EQ(p.Canvas().Font().PixelsPerInch(), 50);
  p.Canvas().TextOut(10, 10, "Page one");
  p.NewPage();
  p.Canvas().Rectangle(5, 5, 50, 50);
  p.EndDoc();
  ASSERT_EQ(p.PageFiles().size(), 2u);
  TBitmap page;
  // The second file holds the second page, the one with the rectangle. Its corner 5,5 is black
  // because StartPage resets the pen to black.
  LoadPNGFromFile(page, p.PageFiles()[1]);
  EXPECT_EQ(page.Width(), p.PageWidth());
  EXPECT_EQ(page.Pixel(5, 5), clBlack);
  // Removes the page files so repeated runs do not leave PNGs in the temporary directory.
  for (const std::string& f : p.PageFiles()) std::remove(f.c_str());
}

TEST(Controls, WheelBubblesToTheParentAndKeysReachTheLastPressedControl) {
  TPanel top;
  top.SetBounds(0, 0, 200, 100);
  Probe* inner = new Probe(&top);
  inner->SetParent(&top);
  inner->SetBounds(50, 20, 100, 60);
  std::string log;
  top.OnMouseWheel = [&](TObject*, TShiftState s, int32_t d, int32_t x, int32_t y, bool& handled) {
    log += "top" + std::to_string(d) + (s & ssCtrl ? "C" : "") + "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    handled = true;
  };
  // The wheel event lands over inner, which has no wheel handler. It bubbles to top, which logs it
  // with top's own coordinates 60,30 and the delta -120.
  Application().PostWheelEvent(&top, ssCtrl, -120, 60, 30);  // over inner, which has no handler
  inner->OnKeyDown = [&](TObject*, uint16_t& k, TShiftState s) { log += " key" + std::to_string(k) + (s & ssShift ? "S" : ""); };
  inner->OnKeyPress = [&](TObject*, char& c) { log += std::string(" press") + c; };
  top.OnKeyDown = [&](TObject*, uint16_t&, TShiftState) { log += " topkey"; };
  // No control has been pressed yet, so this key goes to the posted target, top.
  Application().PostKeyEvent(&top, mkKeyDown, VK_LEFT, ssShift);  // nothing pressed yet: the target
  Application().PostScript({{&top, mkDown, mbLeft, ssLeft, 60, 30}, {&top, mkUp, mbLeft, 0, 60, 30}});
  // After the click, keys go to inner, the last control pressed. VK_LEFT logs as 37 with S for
  // Shift.
  Application().PostKeyEvent(&top, mkKeyDown, VK_LEFT, ssShift);
  Application().PostKeyEvent(&top, mkKeyPress, 'a', 0);
  Application().ProcessMessages();
  EXPECT_EQ(log, "top-120C(60,30) topkey key37S pressa");
  EXPECT_EQ(Application().Focused(), inner);
  // Deleting the focused control must clear Application().Focused(), or a stale pointer would
  // remain.
  delete inner;
  EXPECT_EQ(Application().Focused(), nullptr);
}

TEST(Controls, HeadlessTimersFireWhenDueAndKeepTheApplicationAlive) {
  Application().Terminated = false;
  int fired = 0;
  {
    TTimer t;
    // A 5 ms interval is not yet due right after creation, yet the active timer keeps the empty
    // queue from setting Terminated.
    t.SetInterval(5);
    t.OnTimer = [&](TObject*) { ++fired; };
    Application().ProcessMessages();  // not due yet
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(Application().Terminated);  // an active timer may still bring input
    // Polls for up to two seconds so that a slow machine still sees the timer fire, and stops as
    // soon as it has fired once.
    int64_t until = TApplication::TickCount() + 2000;
    while (fired == 0 && TApplication::TickCount() < until) Application().ProcessMessages();
    EXPECT_EQ(fired, 1);
    // With the timer disabled, nothing can bring more input, so the next pass over an empty queue
    // terminates.
    t.SetEnabled(false);
    Application().ProcessMessages();
    EXPECT_TRUE(Application().Terminated);
  }
  Application().Terminated = false;
  // The timer has been destroyed at the end of the block, so this pass must neither fire it again
  // nor be kept alive by it.
  Application().ProcessMessages();  // the freed timer is forgotten
  EXPECT_EQ(fired, 1);
  Application().Terminated = false;
}

TEST(Controls, HandleMessageSleepsUntilTheNextTimerInsteadOfSpinning) {
  Application().Terminated = false;
  int fired = 0;
  TTimer t;
  t.SetInterval(120);
  t.OnTimer = [&](TObject*) { ++fired; };
  const int64_t start = TApplication::TickCount();
  int turns = 0;
  // The 5 second limit keeps the test from hanging if the timer never fires.
  while (fired == 0 && TApplication::TickCount() < start + 5000) {
    Application().HandleMessage();
    ++turns;
  }
  EXPECT_EQ(fired, 1);
  EXPECT_GE(TApplication::TickCount() - start, 120);
  // Each turn sleeps up to the timer or kMaxInputWaitMs; a spinning loop
  // turns many thousand times in 120 ms.
  EXPECT_LE(turns, 120 / TApplication::kMaxInputWaitMs + 3);
  t.SetEnabled(false);
  Application().HandleMessage();  // no timer, no input: ends at once
  EXPECT_TRUE(Application().Terminated);
  Application().Terminated = false;
}
