// A calibrated map in a real window: the map viewer of the Qt host with the
// calibration (and optionally a landmark list) named on the command line, or
// opened later with File > Open. Drag to pan, choose Zoom box (Z) and drag a
// rectangle to zoom into it, Backspace goes back to the earlier view, F fits
// the map, G and U switch the graticule and the UTM grid; the status bar
// shows the position under the mouse.
//
//   example_map_viewer_qt [CALIB.xml [LANDMARKS.xml]] [--screenshot FILE.png]
// With --screenshot the window is drawn once, graticule and calibration
// points on and the mouse taken to rest at the centre, and saved instead of
// being shown (any Qt platform, offscreen too: QT_QPA_PLATFORM=offscreen).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <QApplication>

#include <qel/qt/viewers/map_viewer.h>
#include <qel/qt/viewers/viewer_window.h>

int main(int argc, char** argv) {
  std::string shot;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) shot = argv[++i];
    else files.push_back(argv[i]);
  }
  if (!QEL_qtviewers::PrepareDisplay(!shot.empty())) {
    std::fprintf(stderr, "map viewer: %s\n", QEL_qtviewers::NoDisplayMessage);
    return 1;
  }
  QApplication app(argc, argv);
  QEL_qtviewers::TMapViewer viewer;
  std::string error;
  if (files.size() > 0 && !viewer.OpenCalibration(files[0], error)) {
    std::fprintf(stderr, "map viewer: %s\n", error.c_str());
    return 1;
  }
  if (files.size() > 1 && !viewer.OpenLandmarks(files[1], error)) {
    std::fprintf(stderr, "map viewer: %s\n", error.c_str());
    return 1;
  }
  QEL_qtviewers::ShowWindow(viewer, !shot.empty());
  if (shot.empty()) return app.exec();
  viewer.SetGraticule(true);
  viewer.SetCalibPoints(true);
  viewer.ShowPositionAt(viewer.Map().Width() / 2, viewer.Map().Height() / 2);
  if (!QEL_qtviewers::SaveScreenshot(viewer, shot)) {
    std::fprintf(stderr, "map viewer: cannot write %s\n", shot.c_str());
    return 1;
  }
  return 0;
}
