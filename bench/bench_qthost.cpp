// Dragging in a 1920 x 1080 control shown by the Qt host: per drag step the
// mouse move goes through the application's queue, the control pans by the
// mouse offset and repaints its whole surface, and the widget paints it into
// Qt's backing store (offscreen platform).
//   - The map view (TGeoMap) in the map viewer's window: a 2000 x 1500
//     picture (the size limit is 3 megapixels) at magnification 1 (copied),
//     at 1 with the graticule drawn over it, at 1.5 (resampled every frame,
//     above the scaled cache's limit; the viewer drags with nearest pixels
//     there and smooths on release, timed apart) and at 0.6 (from the scaled
//     cache).
//   - A plain control that copies a picture at the pan offset, with the two
//     halves timed apart: the control's repaint alone, and the copy to Qt
//     alone.
// There is no peer; the yardstick is one frame at 60 frames per second
// (16.7 ms), wall time on one core.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QMouseEvent>

#include <qel/geo/geomap/geomap.h>
#include <qel/qt/qthost/controlwidget.h>
#include <qel/qt/viewers/map_viewer.h>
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

// The map viewer's window with a calibrated picture, its view 1920 x 1080.
struct THostedMap {
  QEL_qtviewers::TMapViewer viewer;
  QEL_geomap::TGeoMap& map = viewer.Map();
  QEL_qthost::TControlWidget& widget = viewer.View();
  THostedMap() {
    TBitmap picture(2000, 1500);
    for (int32_t y = 0; y < picture.Height(); ++y) {
      uint32_t* row = picture.ScanLine(y);
      for (int32_t x = 0; x < picture.Width(); ++x) row[x] = RGB(uint32_t(x / 3), uint32_t(y / 2), uint32_t(x ^ y));
    }
    map.SetMapBitMap(picture);
    // Plate carree, 20 degrees across: 100 pixels a degree.
    auto& c = map.Calibration();
    c.SetCalibModel(QEL_geomap::cmEquiRect);
    (void)c.AddCalibPoint(55.0, 0.0, 0, 0);
    (void)c.AddCalibPoint(40.0, 0.0, 0, 1500);
    (void)c.AddCalibPoint(55.0, 20.0, 2000, 0);
    (void)c.AddCalibPoint(40.0, 20.0, 2000, 1500);
    viewer.show();
    QCoreApplication::processEvents();
    viewer.resize(viewer.width() - widget.width() + kWidth, viewer.height() - widget.height() + kHeight);
    QCoreApplication::processEvents();
    if (map.Width() != kWidth || map.Height() != kHeight)
      std::fprintf(stderr, "the map view is %d x %d, not %d x %d\n", map.Width(), map.Height(), kWidth, kHeight);
  }
  // Mouse events as Qt delivers them to the widget.
  void Send(QEvent::Type Type, int Y, Qt::MouseButtons Held) {
    QMouseEvent e(Type, QPointF(960, Y), widget.mapToGlobal(QPointF(960, Y)),
                  Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &e);
  }
};

THostedMap& HostedMap() {
  static THostedMap* h = new THostedMap();
  return *h;
}

// Arguments: magnification in percent, graticule (1) or none (0). Each
// step is a mouse move with the button held, the map's repaint and the copy
// to Qt.
void BM_MapDragStep_qel(benchmark::State& state) {
  THostedMap& h = HostedMap();
  h.map.SetShowGraticule(state.range(1) ? QEL_geomap::sgLines : QEL_geomap::sgNone);
  h.map.SetMagnification(double(state.range(0)) / 100);
  // Room to pan either way at every magnification.
  h.map.BringMapPixelToCenter({1000, 750});
  h.widget.repaint();
  h.Send(QEvent::MouseButtonPress, 540, Qt::LeftButton);
  h.Send(QEvent::MouseMove, 540, Qt::LeftButton);  // the map's drag starts at a move
  int y = 540;
  for (auto _ : state) {
    y = y == 540 ? 543 : 540;  // down and up by 3 pixels
    h.Send(QEvent::MouseMove, y, Qt::LeftButton);  // pans, repaints the map
    h.widget.repaint();                             // the copy to Qt, now
  }
  h.Send(QEvent::MouseButtonRelease, y, Qt::NoButton);
  h.widget.repaint();
  state.SetLabel("magnification " + std::to_string(state.range(0)) + "%" + (state.range(1) ? ", graticule" : ""));
}
BENCHMARK(BM_MapDragStep_qel)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({150, 0})
    ->Args({60, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3);

// The smooth picture the release draws at magnification 1.5, once per drag.
void BM_MapReleaseSmooth_qel(benchmark::State& state) {
  THostedMap& h = HostedMap();
  h.map.SetShowGraticule(QEL_geomap::sgNone);
  h.map.SetMagnification(1.5);
  h.map.BringMapPixelToCenter({1000, 750});
  for (auto _ : state) {
    state.PauseTiming();
    h.map.SetAntiAlias(false);
    h.widget.repaint();
    state.ResumeTiming();
    h.map.SetAntiAlias(true);  // repaints smoothly
    h.widget.repaint();
  }
}
BENCHMARK(BM_MapReleaseSmooth_qel)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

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
  for (const char* arg : {"100/0", "100/1", "150/0", "60/0"}) {
    const double t = best[std::string("BM_MapDragStep_qel/") + arg];
    std::printf("  map view, magnification%% / graticule %-6s %.2f ms; one frame at 60 fps: 16.67 ms, ratio %.3f\n",
                arg, t, t / 16.667);
  }
  std::printf("  map view, the smooth picture after a drag at magnification 1.5: %.2f ms (once per release)\n",
              best["BM_MapReleaseSmooth_qel"]);
  std::printf("  whole step %.2f ms (control repaint %.2f ms + copy to Qt %.2f ms); one frame at 60 fps: 16.67 ms,"
              " ratio %.3f\n",
              best["BM_DragStep_qel"], best["BM_ControlRepaint_qel"], best["BM_CopyToQt_qel"],
              best["BM_DragStep_qel"] / 16.667);
  benchmark::Shutdown();
  return 0;
}
