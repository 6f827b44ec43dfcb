// Map calibrations from the command line: show a calibration document with
// its residuals, convert pixels to positions and back, and fit a calibration
// to a table of reference points.
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>

#include <qel/geo/geobasics/utm.h>
#include <qel/geo/geomap/calib.h>
#include <qel/math/datatable/numtable.h>
#include <qel/math/plane/greatcircle.h>
#include <qel/platform/streams/streams.h>
#include <qel/platform/sysutils/sysutils.h>
#include <qel/platform/system/system.h>
#include <qel/platform/textfile/linereader.h>
#include "command.h"

namespace qel_tool {

namespace {

using namespace QEL_geomap;
using QEL_platform::ShortestStr;

// Printed by Run for "help" and with no arguments, and also given to the registrar as the
// command's long help.
constexpr const char* kHelp =
    "usage: qel calib SUBCOMMAND [OPTIONS] ...\n"
    "  show FILE.xml            model, residuals of each reference point (pixels, metres),\n"
    "                           corners, resolution and pixel standard deviations\n"
    "  px2geo FILE.xml [X Y]    pixel to latitude, longitude (one X Y per line of stdin without)\n"
    "  geo2px FILE.xml [LAT LON]  latitude, longitude to pixel (one pair per line of stdin without)\n"
    "  fit --model NAME POINTS.csv   calibration document on stdout from reference points:\n"
    "                           columns LAT LON X Y (under utm NORTHING EASTING X Y)\n"
    "options: --id ID (which calibration of the file), --size WxH (image size for corners and\n"
    "  resolution), fit also: --zone ZONE{N|S} (utm), --ellipsoid ID, --map NAME, --caption TEXT.\n"
    "models: parabolicip biquadraticpn conicconformal millercylindrical equirect utm\n";

// width and height stay -1 unless --size was given; Load and Show test width >= 0 to tell the two
// cases apart.
struct TOptions {
  std::string id, model, zone, ellipsoid, map, caption;
  int32_t width = -1, height = -1;
  // Non-option arguments in order: the file and any numbers after the subcommand word.
  std::vector<std::string> rest;
};

// from is 1 so that the subcommand word is skipped. Options may stand anywhere among the operands,
// and an unknown "--x" lands in rest instead of failing here.
bool ParseOptions(const Args& args, size_t from, TOptions& o, std::string& error) {
  for (size_t k = from; k < args.size(); ++k) {
    const std::string& a = args[k];
    // The comma expression stores the message in error and yields false in one return.
    auto value = [&](std::string& v) {
      if (k + 1 >= args.size()) return error = a + " needs a value", false;
      v = args[++k];
      return true;
    };
    if (a == "--id" || a == "--model" || a == "--zone" || a == "--ellipsoid" || a == "--map" || a == "--caption" ||
        a == "--size") {
      std::string v;
      if (!value(v)) return false;
      if (a == "--id") o.id = v;
      if (a == "--model") o.model = v;
      if (a == "--zone") o.zone = v;
      if (a == "--ellipsoid") o.ellipsoid = v;
      if (a == "--map") o.map = v;
      if (a == "--caption") o.caption = v;
      if (a == "--size") {
        char x;
        std::istringstream in(v);
        // "4000x3000" reads as width 4000, separator 'x', height 3000; a negative side is refused,
        // while 0 passes.
        if (!(in >> o.width >> x >> o.height) || (x != 'x' && x != 'X') || o.width < 0 || o.height < 0)
          return error = "--size wants WxH, such as 4000x3000", false;
      }
    } else {
      o.rest.push_back(a);
    }
  }
  return true;
}

// Loads the calibration; false after a message.
bool Load(const std::string& file, const TOptions& o, TGeoCalibration& c, TCalibData& stored) {
  TCalibModel model;
  try {
    // stored receives the document exactly as written, including its own corners and resolution,
    // before c loads and works with it.
    if (!ParseCalibData(file, o.id, stored, model)) {
      Fail("calib: " + file + ": no calibration" + (o.id.empty() ? "" : " with id " + o.id) +
           " (or cannot open)");
      return false;
    }
    // The image size goes in before the load; Show relies on c's corners only when --size was
    // given.
    if (o.width >= 0) c.SetImageSize(o.width, o.height);
    c.LoadCalDataFromXML(file, o.id);
  } catch (const QEL_platform::Exception& e) {
    Fail("calib: " + file + ": " + e.Message());
    return false;
  }
  // Load notes are warnings only: the calibration still counts as loaded.
  for (const auto& n : c.LoadNotes()) std::cerr << "qel calib: " << file << ": " << n << "\n";
  return true;
}

// Empty text, leftover characters and infinities or NaN fail; "1e3" reads as 1000.
bool Number(const std::string& s, double& v) {
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == 0 && std::isfinite(v);
}

// Converts the pair on the command line, or one pair per line of stdin.
int ConvertPairs(const std::vector<std::string>& pairs, const std::function<bool(double, double, std::string&)>& f) {
  int status = 0;
  auto one = [&](const std::string& a, const std::string& b) {
    double u, v;
    std::string out;
    if (!Number(a, u) || !Number(b, v)) {
      std::cerr << "qel calib: not two numbers: " << a << " " << b << "\n";
      status = 1;
    } else if (!f(u, v, out)) {
      std::cerr << "qel calib: no conversion for " << a << " " << b << "\n";
      status = 1;
    }
    // A line is printed even when a pair fails, so output lines match input lines one for one.
    std::cout << out << "\n";
  };
  if (pairs.size() == 2) {
    one(pairs[0], pairs[1]);
    return status;
  }
  // A single "-" asks for stdin explicitly; one other operand, or more than two, is a usage error.
  if (!pairs.empty() && !(pairs.size() == 1 && pairs[0] == "-")) return UsageError("calib: two numbers or none");
  std::string line;
  QEL_platform::TLineReader input("-");
  while (input.Next(line)) {
    // Commas, tabs and carriage returns become spaces, so CSV, TSV and CRLF lines all split on
    // whitespace.
    for (char& ch : line)
      if (ch == ',' || ch == '\t' || ch == '\r') ch = ' ';
    std::istringstream in(line);
    std::string a, b;
    // Blank lines and '#' comments are echoed, so output still lines up with input.
    if (line.find_first_not_of(' ') == std::string::npos || line[line.find_first_not_of(' ')] == '#') {
      std::cout << line << "\n";
      continue;
    }
    in >> a >> b;
    one(a, b);
  }
  return status;
}

void PrintCorners(const TCalibData& d) {
  // The names follow the index order of Corners.
  static const char* const kNames[4] = {"topleft", "bottomleft", "bottomright", "topright"};
  for (int k = 0; k < 4; ++k)
    std::cout << "corner\t" << kNames[k] << '\t' << ShortestStr(d.Corners[k].Lat) << '\t'
              << ShortestStr(d.Corners[k].Long) << '\n';
  std::cout << "resolution\t" << ShortestStr(d.Resolution) << '\n';
}

int Show(const TOptions& o) {
  if (o.rest.size() != 1) return UsageError("calib: show needs one FILE.xml");
  TGeoCalibration c;
  TCalibData stored;
  if (!Load(o.rest[0], o, c, stored)) return 1;
  const TCalibData& d = c.Data();
  std::cout << "model\t" << CalibModelName[c.CalibModel()] << '\n';
  if (!d.MapName.empty()) std::cout << "map\t" << d.MapName << '\n';
  if (!d.Caption.empty()) std::cout << "caption\t" << d.Caption << '\n';
  if (d.UTMZone > 0) std::cout << "utmzone\t" << d.UTMZone << (d.UTMSouth ? "S" : "N") << '\n';
  std::cout << "ellipsoid\t" << QEL_geobasics::GeoEllipsoidId[d.Ellipsoid] << '\n';
  std::cout << "lines\t" << d.NumGratLines << "\npoints\t" << d.NumCalPoints << '\n';
  // point N: lat lon x y dx dy metres (residual = predicted - given)
  for (int i = 0; i < d.NumCalPoints; ++i) {
    const TCalPoint& p = d.CalPoints[i];
    double lat = p.Lat, lon = p.Long;
    // UTM points hold the northing in Lat and the easting in Long. They are converted to latitude
    // and longitude first, because GeoToPixel and the distance below work on geographic positions.
    if (c.CalibModel() == cmUTM)
      QEL_geobasics::UTMToLatLong(p.Long, p.Lat, d.UTMZone, d.UTMSouth, d.Ellipsoid, lat, lon);
    double px, py, la, lo;
    std::cout << "point\t" << i + 1 << '\t' << ShortestStr(p.Lat) << '\t' << ShortestStr(p.Long) << '\t' << p.X
              << '\t' << p.Y;
    // When a conversion fails, its fields are left empty so the columns stay in place.
    if (c.GeoToPixel(lat, lon, px, py))
      std::cout << '\t' << ShortestStr(px - p.X) << '\t' << ShortestStr(py - p.Y);
    else
      std::cout << "\t\t";
    // Great-circle distance, on a sphere of radius 6378000 m, between the given position and the
    // position the calibration gives for the given pixel.
    if (c.PixelToGeo(p.X, p.Y, la, lo))
      std::cout << '\t' << ShortestStr(QEL_math2::SphereGreatCircleDist(6378000, lat, lon, la, lo));
    else
      std::cout << '\t';
    std::cout << '\n';
  }
  double dx, dy;
  c.CalibQuality(dx, dy);
  std::cout << "stddev\t" << ShortestStr(dx) << '\t' << ShortestStr(dy) << '\n';
  // Corners worked out by c are printed only under --size; otherwise the ones stored in the file
  // are printed.
  PrintCorners(o.width >= 0 ? d : stored);
  return 0;
}

int Convert(const TOptions& o, bool toGeo) {
  if (o.rest.empty()) return UsageError(std::string("calib: ") + (toGeo ? "px2geo" : "geo2px") + " needs FILE.xml");
  TGeoCalibration c;
  TCalibData stored;
  if (!Load(o.rest[0], o, c, stored)) return 1;
  const std::vector<std::string> pairs(o.rest.begin() + 1, o.rest.end());
  return ConvertPairs(pairs, [&](double u, double v, std::string& out) {
    if (toGeo) {
      double lat, lon;
      if (!c.PixelToGeo(u, v, lat, lon)) return false;
      out = ShortestStr(lat) + '\t' + ShortestStr(lon);
    } else {
      int32_t x, y;
      // geo2px answers in whole pixels through CalcPixelCoords, while px2geo accepts fractional
      // pixels.
      if (!c.CalcPixelCoords(u, v, x, y)) return false;
      out = std::to_string(x) + '\t' + std::to_string(y);
    }
    return true;
  });
}

int Fit(const TOptions& o) {
  if (o.rest.size() != 1) return UsageError("calib: fit needs one POINTS file");
  int model = -1;
  // The name is looked up among all models before cmUndefined; no match leaves model at -1.
  for (int m = 0; m < cmUndefined; ++m)
    if (o.model == CalibModelName[m]) model = m;
  if (model < 0) return UsageError("calib: --model NAME is needed (" + o.model + ")");
  TGeoCalibration c;
  c.SetName("calib");
  if (o.width >= 0) c.SetImageSize(o.width, o.height);
  if (!o.ellipsoid.empty()) {
    QEL_geobasics::TGeoEllipsoid e;
    if (!QEL_geobasics::FindGeoEllipsoid(o.ellipsoid, e)) return UsageError("calib: unknown ellipsoid " + o.ellipsoid);
    c.SetEllipsoid(e);
  }
  int32_t zone = -1;
  bool south = false;
  if (model == cmUTM) {
    char* end = nullptr;
    // "32N" gives zone 32 with end at 'N', and "7s" gives zone 7, south; end[1] must be the
    // terminator, so "32NX" is refused.
    zone = static_cast<int32_t>(std::strtol(o.zone.c_str(), &end, 10));
    south = end && (*end == 'S' || *end == 's');
    if (zone < 1 || zone > 60 || !end || (*end != 'N' && *end != 'n' && !south) || end[1] != 0)
      return UsageError("calib: utm needs --zone ZONE{N|S}, such as 32N");
    c.SetUTMZone(zone);
    c.SetUTMHemisphere(south ? QEL_geobasics::hemiSouth : QEL_geobasics::hemiNorth);
  }
  c.SetCalibModel(static_cast<TCalibModel>(model));
  c.SetMapName(o.map);
  c.SetMapCaption(o.caption);
  QEL_datatable::TNumTable table;
  try {
    table = QEL_datatable::ReadNumTable(o.rest[0]);
  } catch (const QEL_platform::Exception& e) {
    return Fail("calib: " + e.Message());
  }
  if (table.NumCols < 4) return Fail("calib: " + o.rest[0] + ": four columns needed (LAT LON X Y)");
  try {
    // Cell takes column then row, both counted from 1.
    for (int r = 1; r <= table.NumRows; ++r) {
      const double a = table.Cell(1, r), b = table.Cell(2, r), x = table.Cell(3, r), y = table.Cell(4, r);
      // The 2e9 bound keeps lround's result within int32_t, and the negated test also refuses NaN
      // pixels.
      if (!std::isfinite(a) || !std::isfinite(b) || !(std::fabs(x) < 2e9) || !(std::fabs(y) < 2e9))
        return Fail("calib: " + o.rest[0] + ": row " + std::to_string(r) + " is not four numbers");
      const int32_t px = static_cast<int32_t>(std::lround(x)), py = static_cast<int32_t>(std::lround(y));
      bool stored;
      // parabolicip is refused at the first row it reaches.
      if (model == cmParabolicIp)
        return Fail("calib: parabolicip is traced from graticule lines, not fitted to points");
      if (model == cmUTM)
        stored = c.AddCalibPoint(a, b, zone, south ? QEL_geobasics::hemiSouth : QEL_geobasics::hemiNorth, px, py);
      else
        stored = c.AddCalibPoint(a, b, px, py);
      // A false from AddCalibPoint is reported as the point limit having been reached.
      if (!stored) return Fail("calib: more than " + std::to_string(kMaxCalPoints) + " reference points");
    }
  } catch (const QEL_platform::Exception& e) {
    return Fail("calib: " + e.Message());
  }
  QEL_platform::TStringStream out;
  // Without --id, the document is written with the id "calib".
  c.SaveCalDataAsXML(out, o.id.empty() ? "calib" : o.id);
  std::cout << out.DataString();
  double dx, dy;
  c.CalibQuality(dx, dy);
  // The statistics go to stderr, so stdout carries only the XML document and can be redirected
  // straight to a file.
  std::cerr << "qel calib: " << c.Data().NumCalPoints << " points, pixel standard deviation " << ShortestStr(dx)
            << " (X), " << ShortestStr(dy) << " (Y)\n";
  return 0;
}

// With no arguments, help goes to stderr with status 2, as a usage error; an explicit help request
// goes to stdout with status 0.
int Run(const Args& args) {
  if (args.empty() || args[0] == "--help" || args[0] == "help") {
    (args.empty() ? std::cerr : std::cout) << kHelp;
    return args.empty() ? 2 : 0;
  }
  TOptions o;
  std::string error;
  // Options are parsed before the subcommand is checked, so an option error is reported even for
  // an unknown subcommand.
  if (!ParseOptions(args, 1, o, error)) return UsageError("calib: " + error);
  if (args[0] == "show") return Show(o);
  if (args[0] == "px2geo") return Convert(o, true);
  if (args[0] == "geo2px") return Convert(o, false);
  if (args[0] == "fit") return Fit(o);
  return UsageError("calib: unknown subcommand " + args[0] + " (show, px2geo, geo2px, fit)");
}

// The long help is passed as the last field, so "qel help calib" can show kHelp.
const CommandRegistrar calib_command({"calib", "calib show|px2geo|geo2px|fit ...",
                                      "map calibrations: show, convert pixels and positions, fit", Run, kHelp});

}  // namespace

}  // namespace qel_tool
