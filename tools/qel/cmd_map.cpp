// qel map render: draws a calibrated map image the way the map view shows
// it (image, graticule or UTM grid, calibration points, landmarks), headless,
// into a PNG.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include <qel/geo/geomap/geomap.h>
#include <qel/platform/graphics/graphics.h>
#include "command.h"

namespace qel_tool {

namespace {

using namespace QEL_geomap;

bool ParseNumber(const std::string& s, double& v) {
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return !s.empty() && *end == 0;
}

int Render(const Args& args) {
  if (args.empty() || args[0] != "render") return UsageError("the only subcommand is render");
  std::string calib, out, landmarks;
  int32_t w = 800, h = 600;
  double zoom = 0, lat = 0, lon = 0;
  bool center = false, grat = false, utm = false, points = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto need = [&](size_t n) { return i + n < args.size(); };
    if (a == "--size" && need(1)) {
      if (std::sscanf(args[++i].c_str(), "%dx%d", &w, &h) != 2 || w < 1 || h < 1 || w > 20000 || h > 20000)
        return UsageError("--size wants WxH");
    } else if (a == "--center" && need(2)) {
      if (!ParseNumber(args[i + 1], lat) || !ParseNumber(args[i + 2], lon))
        return UsageError("--center wants LAT LON");
      i += 2;
      center = true;
    } else if (a == "--zoom" && need(1)) {
      if (!ParseNumber(args[++i], zoom) || !(zoom > 0)) return UsageError("--zoom wants a positive number");
    } else if (a == "--graticule") {
      grat = true;
    } else if (a == "--utm-grid") {
      utm = true;
    } else if (a == "--points") {
      points = true;
    } else if (a == "--landmarks" && need(1)) {
      landmarks = args[++i];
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
    m.SetSuppressPaint(true);
    m.SetBounds(0, 0, w, h);
    if (!m.Calibration().LoadCalDataFromXML(calib, "")) return Fail("no calibration in " + calib);
    std::filesystem::path img = m.Calibration().Data().MapName;
    if (img.is_relative()) img = std::filesystem::path(calib).parent_path() / img;
    m.SetMapImgName(img.string());
    if (m.MapImgName().empty()) return Fail("cannot read the map image " + img.string());
    m.Calibration().RecalcCalibration();
    if (zoom > 0) m.SetMagnification(zoom);
    else m.ZoomFitPage();
    if (center) m.BringLocationToCenter(lat, lon);
    if (!landmarks.empty() && !m.LoadLandMarks(landmarks, ""))
      return Fail("no landmark list in " + landmarks);
    m.SetShowGraticule(utm ? (points ? sgPointsAndUTMGrid : sgUTMGrid)
                           : grat ? (points ? sgPointsAndLines : sgLines)
                                  : points ? sgPoints : sgNone);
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
