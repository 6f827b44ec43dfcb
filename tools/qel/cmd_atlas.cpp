// qel atlas: several calibrated maps as one atlas, headless. render picks
// the map for a position the way the atlas control does on a zoom click and
// draws it centred on the position with the outlines of the other maps; cut
// makes a more detailed map from a piece of a calibrated one (image and
// calibration), the way an atlas is built from one large picture.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include <qel/geo/geoatlas/geoatlas.h>
#include <qel/platform/imaging/imaging.h>
#include <qel/platform/streams/atomicfile.h>
#include <qel/platform/system/system.h>
#include <qel/platform/textfile/linereader.h>
#include "command.h"
#include "options.h"

namespace qel_tool {

namespace {

using namespace QEL_geomap;
using QEL_platform::ShortestStr;
namespace fs = std::filesystem;

constexpr const char* kUsage =
    "atlas render LIST.txt LAT LON OUT.png [--resolution R] [--size WxH] | "
    "atlas cut CALIB.xml TOP LEFT BOTTOM RIGHT OUT.xml [--scale F] [--caption TEXT]";

constexpr int32_t kPanelHeight = 33;

bool ParseNumber(const std::string& s, double& v) {
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return !s.empty() && *end == 0 && std::isfinite(v);
}

// Registers every calibration file the list names (one per line; blank
// lines and lines starting with '#' are skipped; relative names are taken
// from the list's directory). Failed entries are reported and left out.
bool RegisterList(const std::string& List, QEL_geoatlas::TGeoAtlas& Atlas) {
  fs::path base;
  if (List != "-") base = fs::path(List).parent_path();
  std::unique_ptr<QEL_platform::TLineReader> in;
  try {
    in = std::make_unique<QEL_platform::TLineReader>(List);
  } catch (const QEL_platform::Exception& e) {
    Fail(e.what());
    return false;
  }
  std::string line;
  for (int n = 1; in->Next(line); ++n) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    size_t s = 0;
    while (s < line.size() && (line[s] == ' ' || line[s] == '\t')) ++s;
    line.erase(0, s);
    if (line.empty() || line[0] == '#') continue;
    fs::path p(line);
    if (p.is_relative()) p = base / p;
    if (Atlas.RegisterMap(p.string())) {
      // Kept, but a map without a resolution is never chosen: say so.
      if (!(Atlas.GetMapDef(Atlas.IndexOfMap(p.string())).Resolution > 0))
        std::cerr << "qel atlas: " << List << ":" << n << ": no resolution in " << p.string()
                  << ": the map is never chosen\n";
      continue;
    }
    std::error_code ec;
    const std::string why = !fs::exists(p, ec)            ? "no such file: "
                            : fs::is_directory(p, ec)     ? "a directory, not a calibration file: "
                                                          : "no readable calibration in ";
    std::cerr << "qel atlas: " << List << ":" << n << ": " << why << p.string() << "\n";
  }
  return true;
}

int Render(const Args& args) {
  std::string rest[4];
  int nrest = 0;
  double res = 0;
  int32_t w = 480, h = 320 - kPanelHeight;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--resolution" && i + 1 < args.size()) {
      if (!ParseNumber(args[++i], res) || res <= 0) return UsageError("--resolution wants a positive number");
    } else if (a == "--size" && i + 1 < args.size()) {
      ReadSize(args[++i], 1, 10000, w, h, "--size");
    } else if (a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9') && a[1] != '.') {
      return UsageError("unknown option " + a);
    } else if (nrest < 4) {
      rest[nrest++] = a;
    } else {
      return UsageError("too many arguments");
    }
  }
  double lat = 0, lon = 0;
  if (nrest < 4) return UsageError(kUsage);
  if (!ParseNumber(rest[1], lat) || !ParseNumber(rest[2], lon)) return UsageError("LAT and LON must be numbers");
  try {
    QEL_geoatlas::TGeoAtlas atlas;
    atlas.SetBounds(0, 0, w, h + kPanelHeight);
    if (!RegisterList(rest[0], atlas)) return 1;
    if (atlas.NumMaps() == 0) return Fail("no map registered from " + rest[0]);
    // Without a resolution the least detailed map: where an atlas is entered.
    const int32_t m = atlas.FindMapZoomIn(lat, lon, res);
    if (m == 0)
      return Fail("no map holds " + ShortestStr(lat) + " " + ShortestStr(lon) +
                  (res > 0 ? " more than " + ShortestStr(atlas.MinResDiff()) + " % finer than " + ShortestStr(res) +
                                 " m/pixel"
                           : ""));
    if (!atlas.ZoomIn(lat, lon, res)) return Fail("cannot show " + atlas.GetMapDef(m).FileName);
    if (atlas.MapView().MapImgName().empty()) return Fail("no map image for " + atlas.GetMapDef(m).FileName);
    atlas.MapView().Surface().SaveToFile(rest[3]);
    const QEL_geoatlas::TMapDefinition d = atlas.GetMapDef(m);
    std::cout << m << "\t" << ShortestStr(d.Resolution) << "\t" << d.Caption << "\t" << d.FileName << "\n";
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  return 0;
}

int Cut(const Args& args) {
  std::string rest[6], caption;
  int nrest = 0;
  double scale = 1;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--scale" && i + 1 < args.size()) {
      if (!ParseNumber(args[++i], scale) || scale <= 0 || scale > 100) return UsageError("--scale wants 0 < F <= 100");
    } else if (a == "--caption" && i + 1 < args.size()) {
      caption = args[++i];
    } else if (a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9') && a[1] != '.') {
      return UsageError("unknown option " + a);
    } else if (nrest < 6) {
      rest[nrest++] = a;
    } else {
      return UsageError("too many arguments");
    }
  }
  if (nrest < 6) return UsageError(kUsage);
  double top, left, bottom, right;
  if (!ParseNumber(rest[1], top) || !ParseNumber(rest[2], left) || !ParseNumber(rest[3], bottom) ||
      !ParseNumber(rest[4], right))
    return UsageError("TOP LEFT BOTTOM RIGHT must be numbers");
  const fs::path out(rest[5]);
  if (out.extension() != ".xml") return UsageError("OUT must end in .xml (the image goes beside it as .jpg)");
  try {
    TGeoMap m;
    m.SetSuppressPaint(true);
    TCalibData src;
    TCalibModel model = cmUndefined;
    if (!ParseCalibData(rest[0], "", src, model)) return Fail("no calibration in " + rest[0]);
    (void)m.Calibration().LoadCalDataFromXML(rest[0], "");
    fs::path img = src.MapName;
    if (img.is_relative()) img = fs::path(rest[0]).parent_path() / img;
    m.SetMapImgName(img.string());
    if (m.MapImgName().empty()) return Fail("cannot read the map image " + img.string());
    const TGeoCalibration& cal = m.Calibration();
    double x0, y0, x1, y1;
    if (!cal.GeoToPixel(top, left, x0, y0) || !cal.GeoToPixel(bottom, right, x1, y1))
      return Fail("the calibration cannot place the corners");
    {
      const double lx = std::min(x0, x1), hx = std::max(x0, x1), ly = std::min(y0, y1), hy = std::max(y0, y1);
      // Corners on pixel borders come back a hair off; that is no extra pixel.
      constexpr double kHair = 1e-6;
      x0 = std::max(0.0, std::floor(lx + kHair)), x1 = std::min<double>(m.MapWidth(), std::ceil(hx - kHair));
      y0 = std::max(0.0, std::floor(ly + kHair)), y1 = std::min<double>(m.MapHeight(), std::ceil(hy - kHair));
    }
    if (!(x1 > x0 && y1 > y0)) return Fail("the piece lies outside the map image");
    const double pw = std::round((x1 - x0) * scale), ph = std::round((y1 - y0) * scale);
    if (pw * ph > static_cast<double>(kMaxMapPixels))
      return Fail("the piece would have more than " + std::to_string(kMaxMapPixels) + " pixels");
    const int32_t w = std::max(1, static_cast<int32_t>(pw)), h = std::max(1, static_cast<int32_t>(ph));
    QEL_platform::TBitmap piece(w, h);
    piece.Canvas().SetStretchMode(QEL_platform::smSmooth);
    piece.Canvas().CopyRect({0, 0, w, h}, m.MapImage().Canvas(),
                            {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
                             static_cast<int32_t>(y1)});
    // Reference points on a 3 x 3 grid of the piece, placed by the source
    // calibration: exact for the models that are exact on the source, and
    // enough for the second-order fit that stands in for the graticule and
    // UTM models.
    TCalibData d;
    d.MapName = out.stem().string() + ".jpg";
    d.Caption = caption.empty() ? out.stem().string() : caption;
    for (int j = 0; j <= 2; ++j)
      for (int i = 0; i <= 2; ++i) {
        const int32_t X = w * i / 2, Y = h * j / 2;
        TCalPoint& p = d.CalPoints[static_cast<size_t>(d.NumCalPoints++)];
        p.X = X, p.Y = Y;
        if (!cal.PixelToGeo(x0 + X * (x1 - x0) / w, y0 + Y * (y1 - y0) / h, p.Lat, p.Long))
          return Fail("the calibration cannot place the piece");
      }
    const TCalibModel keep = model == cmEquiRect || model == cmMillerCylindrical || model == cmConicConformal
                                 ? model
                                 : cmBiquadraticPn;
    TGeoCalibration result;
    result.SetImageSize(w, h);
    result.Assign(d, keep);
    // Both files are made before either replaces anything, so a failure
    // leaves neither behind.
    QEL_platform::TJPEGImage jpeg;
    jpeg.Assign(&piece);
    QEL_platform::TAtomicFileStream image((out.parent_path() / d.MapName).string());
    QEL_platform::TAtomicFileStream calibration(out.string());
    jpeg.SaveToStream(image);
    result.WriteCalDataToStream(calibration, true, "");
    image.Commit();
    calibration.Commit();
    std::cout << out.string() << "\t" << w << "\t" << h << "\t" << ShortestStr(result.Data().Resolution) << "\n";
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  return 0;
}

int Atlas(const Args& args) {
  if (!args.empty() && args[0] == "render") return Render(args);
  if (!args.empty() && args[0] == "cut") return Cut(args);
  return UsageError(kUsage);
}

const CommandRegistrar atlas_command({"atlas", kUsage, "several calibrated maps as one atlas: pick, draw, cut",
                                      Atlas});

}  // namespace

}  // namespace qel_tool
