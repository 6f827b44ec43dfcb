// qel view: the map viewer or the structure viewer in a window, when the
// tool is built with the Qt host; otherwise the command says so and fails.
// --screenshot draws the window once into a PNG instead of showing it, which
// works without a display on Qt's offscreen platform.
#include <string>

#include "command.h"

#ifdef QEL_WITH_QT
#include <cstdint>

#include <QApplication>

#include <qel/platform/textfile/textfile_numbers.h>
#include "map_options.h"
#include <qel/qt/viewers/map_viewer.h>
#include <qel/qt/viewers/structure_viewer.h>
#include <qel/qt/viewers/viewer_window.h>
#endif

namespace qel_tool {

namespace {

#ifdef QEL_WITH_QT

// Qt keeps references to argc and argv for the application's lifetime.
QApplication& App() {
  // The count and the strings are static so that they outlive every use the application makes of
  // them.
  static int argc = 1;
  static char name[] = "qel";
  static char* argv[] = {name, nullptr};
  // The application is built on the first call only. ViewMap and ViewMol call App() after
  // PrepareDisplay has succeeded and before any widget is created, because Qt widgets need an
  // existing application.
  static QApplication app(argc, argv);
  return app;
}

// Shows the window until it is closed, or writes the screenshot.
int Finish(QWidget& window, const std::string& shot) {
  // With no screenshot, the event loop runs until the window closes and its exit code is returned.
  // Otherwise the window is saved, giving 0, or a failure with exit code 1.
  if (shot.empty()) return QApplication::exec();
  return QEL_qtviewers::SaveScreenshot(window, shot) ? 0 : Fail("cannot write " + shot);
}

int ViewMap(const Args& args) {
  std::string calib, shot, error;
  TMapOptions o;
  // args[0] is "map", so the scan starts at index 1.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The shared map options are tried first; a positive result means i has already moved past
    // their values.
    const int taken = TakeMapOption(args, i, o, error);
    if (taken < 0) return UsageError(error);
    if (taken > 0) continue;
    // A --screenshot that is the last argument falls through to the next branch and is reported as
    // an unknown option.
    if (a == "--screenshot" && i + 1 < args.size()) {
      shot = args[++i];
    } else if (!a.empty() && a[0] == '-') {
      return UsageError("unknown option " + a);
    } else if (calib.empty()) {
      // The first operand is the calibration file, and a second one is refused.
      calib = a;
    } else {
      return UsageError("too many arguments");
    }
  }
  if (calib.empty()) return UsageError("view map CALIB.xml");
  // PrepareDisplay is told whether a screenshot is wanted; without a usable display the command
  // fails with exit code 1.
  if (!QEL_qtviewers::PrepareDisplay(!shot.empty())) return Fail(QEL_qtviewers::NoDisplayMessage);
  App();
  QEL_qtviewers::TMapViewer viewer;
  if (!viewer.OpenCalibration(calib, error)) return Fail(error);
  if (!o.Landmarks.empty() && !viewer.OpenLandmarks(o.Landmarks, error)) return Fail(error);
  QEL_qtviewers::ShowWindow(viewer, !shot.empty());
  // Sizes are known once the window is laid out.
  if (o.Center) viewer.ZoomTo(o.Zoom, o.Lat, o.Lon);
  else if (o.Zoom > 0) viewer.ZoomTo(o.Zoom);
  if (o.Graticule) viewer.SetGraticule(true);
  if (o.UTMGrid) viewer.SetUTMGrid(true);
  if (o.Points) viewer.SetCalibPoints(true);
  // The position readout starts at the map's centre, with integer halves: a 4001 by 3000 map gives
  // 2000, 1500.
  viewer.ShowPositionAt(viewer.Map().Width() / 2, viewer.Map().Height() / 2);
  return Finish(viewer, shot);
}

int ViewMol(const Args& args) {
  std::string file, shot;
  // A mode of -1 means that --mode was not given, and the viewer's own display mode is kept.
  int32_t record = 1, mode = -1;
  // The index of each name is the TCGDispMode value cast at the SetDisplayMode call.
  const char* const modes[] = {"skeleton", "hetero", "all", "numbers"};  // in TCGDispMode order
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--screenshot" && i + 1 < args.size()) {
      shot = args[++i];
    } else if (a == "--record" && i + 1 < args.size()) {
      int64_t n = 0;
      // Record numbers start at 1, so 0 and negative numbers are refused.
      if (!QEL_platform::ParseIntegerToken(args[++i], 32, n) || n < 1)
        return UsageError("--record wants a record number from 1");
      record = int32_t(n);
    } else if (a == "--mode" && i + 1 < args.size()) {
      const std::string& m = args[++i];
      for (int k = 0; k < 4; ++k)
        if (m == modes[k]) mode = k;
      // A name that matches none of the four leaves mode at -1.
      if (mode < 0) return UsageError("--mode is skeleton, hetero, all or numbers");
    } else if (!a.empty() && a[0] == '-') {
      return UsageError("unknown option " + a);
    } else if (file.empty()) {
      file = a;
    } else {
      return UsageError("too many arguments");
    }
  }
  if (file.empty()) return UsageError("view mol FILE.sdf");
  if (!QEL_qtviewers::PrepareDisplay(!shot.empty())) return Fail(QEL_qtviewers::NoDisplayMessage);
  App();
  QEL_qtviewers::TStructureViewer viewer;
  std::string error;
  if (!viewer.OpenSDFile(file, error)) return Fail(error);
  // ShowRecord fails for a number beyond the file, for example "a.sdf has 3 records, not 5".
  if (!viewer.ShowRecord(record))
    return Fail(file + " has " + std::to_string(viewer.RecordCount()) + " records, not " + std::to_string(record));
  if (mode >= 0) viewer.SetDisplayMode(static_cast<QEL_ChemGrph::TCGDispMode>(mode));
  QEL_qtviewers::ShowWindow(viewer, !shot.empty());
  return Finish(viewer, shot);
}

int View(const Args& args) {
  if (args.empty()) return UsageError("view map CALIB.xml | view mol FILE.sdf");
  // ViewMap and ViewMol receive the whole argument list and skip its first word themselves.
  if (args[0] == "map") return ViewMap(args);
  if (args[0] == "mol") return ViewMol(args);
  return UsageError("unknown viewer " + args[0] + " (map or mol)");
}

#else

// Without Qt, every invocation fails with exit code 1, whatever its arguments.
int View(const Args&) { return Fail("not available: this qel is built without the Qt host (Qt 6 Widgets)"); }

#endif

// The static registrar adds the command to the registry when the program starts, so main finds it
// by name.
const CommandRegistrar view_command(
    {"view",
     "view map CALIB.xml [--landmarks FILE.xml] [--graticule | --utm-grid] [--points] [--zoom M] "
     "[--center LAT LON] [--screenshot OUT.png] | view mol FILE.sdf [--record N] "
     "[--mode skeleton|hetero|all|numbers] [--screenshot OUT.png]",
     "the map viewer or the structure viewer in a window (needs the Qt host)", View});

}  // namespace

}  // namespace qel_tool
