// qel map render: draws a calibrated map image the way the map view shows
// it (image, graticule or UTM grid, calibration points, landmarks), headless,
// into a PNG.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include <qel/geo/geomap/geomap.h>
#include <qel/platform/graphics/graphics.h>
#include "command.h"
#include "options.h"
#include "map_options.h"

namespace qel_tool {

namespace {

using namespace QEL_geomap;

// The first argument must be "render"; after it, TakeMapOption returns a negative count on a bad
// map option (with the message in error), a positive count when the argument was a map option, and
// zero when the argument is left to the tests below.
int Render(const Args& args) {
  if (args.empty() || args[0] != "render") return UsageError("the only subcommand is render");
  std::string calib, out, error;
  int32_t w = 800, h = 600;
  TMapOptions o;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    const int taken = TakeMapOption(args, i, o, error);
    if (taken < 0) return UsageError(error);
    if (taken > 0) continue;
    if (a == "--size" && i + 1 < args.size()) {
      ReadSize(args[++i], 1, 20000, w, h, "--size");
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      return UsageError("unknown option " + a);
    } else if (calib.empty()) {
      calib = a;
    } else if (out.empty()) {
      out = a;
    } else {
      return UsageError("too many arguments");
    }
  }
  if (calib.empty() || out.empty()) return UsageError("render CALIB.xml OUT.png");
  try {
    TGeoMap m;
    // Painting stays off while bounds, calibration, image, zoom and overlays are set; it is
    // switched back on just before the surface is saved.
    m.SetSuppressPaint(true);
    m.SetBounds(0, 0, w, h);
    if (!m.Calibration().LoadCalDataFromXML(calib, "")) return Fail("no calibration in " + calib);
    std::filesystem::path img = m.Calibration().Data().MapName;
    // A relative image name is resolved against the calibration file's folder: "maps/a.xml" naming
    // "a.png" gives "maps/a.png".
    if (img.is_relative()) img = std::filesystem::path(calib).parent_path() / img;
    m.SetMapImgName(img.string());
    // An empty image name after setting it means the image could not be read.
    if (m.MapImgName().empty()) return Fail("cannot read the map image " + img.string());
    m.Calibration().RecalcCalibration();
    // A positive --zoom fixes the magnification; otherwise the whole map is fitted into the page.
    if (o.Zoom > 0) m.SetMagnification(o.Zoom);
    else m.ZoomFitPage();
    if (o.Center) m.BringLocationToCenter(o.Lat, o.Lon);
    if (!o.Landmarks.empty() && !m.LoadLandMarks(o.Landmarks, ""))
      return Fail("no landmark list in " + o.Landmarks);
    // The UTM grid wins over the graticule when both are asked for; --points adds the calibration
    // points to either one, or shows them alone.
    m.SetShowGraticule(o.UTMGrid ? (o.Points ? sgPointsAndUTMGrid : sgUTMGrid)
                       : o.Graticule ? (o.Points ? sgPointsAndLines : sgLines)
                                     : o.Points ? sgPoints : sgNone);
    m.SetSuppressPaint(false);
    m.Surface().SaveToFile(out);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  return 0;
}

const CommandRegistrar map_command({"map",
                                    "map render CALIB.xml OUT.png [--size WxH] [--center LAT LON] [--zoom M] "
                                    "[--graticule] [--utm-grid] [--landmarks FILE.xml] [--points]",
                                    "draw a calibrated map with its overlays into a PNG", Render});

}  // namespace

}  // namespace qel_tool
