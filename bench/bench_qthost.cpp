// Dragging a picture in a 1920 x 1080 control shown by the Qt host: per drag
// step the mouse move goes through the application's queue, the control
// pans by the mouse offset and repaints its whole surface (a picture copied
// at the pan offset, the edges filled), and the widget paints it into Qt's
// backing store (offscreen platform). The two halves are timed apart too:
// the control's repaint alone, and the copy to Qt alone. There is no peer;
// the yardstick is one frame at 60 frames per second (16.7 ms), wall time on
// one core.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QMouseEvent>

#include <qel/qt/qthost/controlwidget.h>
#include "best_times.h"

namespace {

using namespace QEL_platform;

constexpr int kWidth = 1920, kHeight = 1080;

// Pans a picture with the left mouse button.
class TPanView : public TCustomControl {
 public:
  TPanView() {
    picture_.SetSize(kWidth, kHeight);
    for (int32_t y = 0; y < kHeight; ++y) {
      uint32_t* row = picture_.ScanLine(y);
      for (int32_t x = 0; x < kWidth; ++x) row[x] = RGB(uint32_t(x), uint32_t(y), uint32_t(x ^ y));
    }
  }
  void MouseDown(TMouseButton, TShiftState, int32_t X, int32_t Y) override { lastX_ = X, lastY_ = Y; }
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override {
    if (!(Shift & ssLeft)) return;
    panX_ += X - lastX_, panY_ += Y - lastY_;
    lastX_ = X, lastY_ = Y;
    Invalidate();
  }

 protected:
  void Paint() override {
    TCanvas& c = Canvas();
    c.Brush().SetColor(clSilver);
    c.FillRect(Rect(0, 0, Width(), Height()));
    c.Draw(panX_, panY_, picture_);
  }

 private:
  TBitmap picture_;
  int32_t panX_ = 0, panY_ = 0, lastX_ = 0, lastY_ = 0;
};

struct THosted {
  TPanView view;
  QEL_qthost::TControlWidget widget{&view};
  THosted() {
    widget.resize(kWidth, kHeight);
    widget.show();
    QCoreApplication::processEvents();
    Send(QEvent::MouseButtonPress, 100, Qt::LeftButton);
  }
  void Send(QEvent::Type Type, int X, Qt::MouseButtons Held) {
    QMouseEvent e(Type, QPointF(X, 500), widget.mapToGlobal(QPointF(X, 500)), Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  Held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &e);
  }
};

THosted& Hosted() {
  static THosted* h = new THosted();
  return *h;
}

void BM_DragStep_qel(benchmark::State& state) {
  THosted& h = Hosted();
  int x = 100;
  for (auto _ : state) {
    x = x == 100 ? 103 : 100;  // back and forth by 3 pixels
    h.Send(QEvent::MouseMove, x, Qt::LeftButton);  // pans, repaints the control
    h.widget.repaint();                             // the copy to Qt, now
  }
}
BENCHMARK(BM_DragStep_qel)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

void BM_ControlRepaint_qel(benchmark::State& state) {
  THosted& h = Hosted();
  for (auto _ : state) h.view.Repaint();
}
BENCHMARK(BM_ControlRepaint_qel)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

void BM_CopyToQt_qel(benchmark::State& state) {
  THosted& h = Hosted();
  for (auto _ : state) h.widget.repaint();
  state.counters["Mpixel/s"] = benchmark::Counter(double(kWidth) * kHeight * double(state.iterations()) / 1e6,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CopyToQt_qel)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int qargc = 1;
  char name[] = "bench_qthost";
  char* qargv[] = {name, nullptr};
  QApplication app(qargc, qargv);
  benchmark::Initialize(&argc, argv);
  TBestTimes best(TBestTimes::kWallTime);
  benchmark::RunSpecifiedBenchmarks(&best);
  std::printf("\ndrag step in a 1920 x 1080 control shown by Qt (offscreen), best wall time:\n");
  std::printf("  whole step %.2f ms (control repaint %.2f ms + copy to Qt %.2f ms); one frame at 60 fps: 16.67 ms,"
              " ratio %.3f\n",
              best["BM_DragStep_qel"], best["BM_ControlRepaint_qel"], best["BM_CopyToQt_qel"],
              best["BM_DragStep_qel"] / 16.667);
  benchmark::Shutdown();
  return 0;
}
