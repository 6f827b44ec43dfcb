// qel.geo.Calibration and render_map: calibrated map images, their pixel <->
// position conversions on arrays, and headless drawing of the map view.
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <qel/geo/geomap/calib.h>
#include <qel/geo/geomap/geomap.h>
#include <qel/platform/sysutils/sysutils.h>

#include "common/arrays.h"
#include "common/elementwise.h"
#include "common/records.h"

namespace qel_python {

namespace {

using namespace QEL_geomap;

// Record classes set by BindCalibration and called to wrap converted results.
py::handle latlon_type, pixel_type;

// Passing ec keeps the filesystem query from throwing; a missing path, a directory or a failed
// status query all raise EInOutError, which the translator turns into qel.FileError before the
// library tries to open the file.
void RequireReadable(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    throw QEL_platform::EInOutError(path + ": no such file", QEL_platform::ioFileNotFound);
}

class Calibration {
 public:
  // The fitted calibration is stored only after LoadCalDataFromXML succeeds, so a failed load
  // never returns a half-filled object; an empty id leaves the quoted id out of the error message.
  static Calibration Load(const std::string& path, const std::string& id) {
    RequireReadable(path);
    Calibration c;
    c.path_ = path;
    auto loaded = std::make_shared<TGeoCalibration>();
    if (!loaded->LoadCalDataFromXML(path, id))
      throw QEL_qelbase::EQELGeoMapError(path + ": no calibration" + (id.empty() ? "" : " '" + id + "'"));
    c.calib_ = std::move(loaded);
    return c;
  }

  // Converts every element; NaN where the calibration gives no position.
  py::object PixelToGeo(py::handle x, py::handle y) const {
    // The lambda runs without the GIL and only reads calib_; the two output arrays are unpacked
    // into LatLon(lat, lon), each a scalar when both inputs were scalars.
    return latlon_type(*MapElements<2>({{x, "x"}, {y, "y"}}, [this](const double* p, double* g, py::ssize_t) {
      if (!calib_->PixelToGeo(p[0], p[1], g[0], g[1])) g[0] = g[1] = NAN;
    }));
  }

  py::object GeoToPixel(py::handle lat, py::handle lon) const {
    return pixel_type(*MapElements<2>({{lat, "lat"}, {lon, "lon"}}, [this](const double* g, double* p, py::ssize_t) {
      // A point outside the model sets both pixel coordinates to NaN, and the outputs become
      // Pixel(x, y).
      if (!calib_->GeoToPixel(g[0], g[1], p[0], p[1])) p[0] = p[1] = NAN;
    }));
  }

  // The map image: its name as stored, relative to the calibration file.
  std::string ImagePath() const {
    std::filesystem::path img = calib_->Data().MapName;
    // For the file /maps/a.xml and MapName img/a.png, the result is /maps/img/a.png; absolute
    // names are kept as stored.
    if (img.is_relative()) img = std::filesystem::path(path_).parent_path() / img;
    return img.string();
  }

  std::string path_;
  // Copies of a Calibration share one fitted model through a pointer to const.
  std::shared_ptr<const TGeoCalibration> calib_;
};

void RenderMap(const Calibration& cal, const std::string& out, std::pair<int, int> size, py::object center,
               py::object zoom, bool graticule, bool utm_grid, bool points, py::object landmarks) {
  const auto [w, h] = size;
  // Each side of the image must be from 1 to 20000 pixels; (0, 600) or (800, 20001) raise
  // ValueError.
  if (w < 1 || h < 1 || w > 20000 || h > 20000) throw py::value_error("size: (width, height), each 1..20000 pixels");
  double magnification = 0;
  if (!zoom.is_none()) {
    magnification = zoom.cast<double>();
    // !(magnification > 0) also refuses NaN, whose comparisons are false, and isfinite refuses
    // infinity; 0 stays the "no zoom given" marker tested below.
    if (!(magnification > 0) || !std::isfinite(magnification)) throw py::value_error("zoom: a positive number");
  }
  TGeoMap m;
  // Painting stays suppressed while bounds, calibration, image, zoom and centre are applied, and
  // is turned back on just before the surface is saved.
  m.SetSuppressPaint(true);
  m.SetBounds(0, 0, w, h);
  // Copies the data and model into the map's own calibration, so the shared Calibration is never
  // modified; RecalcCalibration refits that copy after the image is set.
  m.Calibration().Assign(cal.calib_->Data(), cal.calib_->CalibModel());
  const std::string image = cal.ImagePath();
  m.SetMapImgName(image);
  // An empty image name after SetMapImgName is taken as a sign that the image could not be read.
  if (m.MapImgName().empty()) throw QEL_qelbase::EQELGeoMapError("render_map: cannot read the map image " + image);
  m.Calibration().RecalcCalibration();
  if (magnification > 0) m.SetMagnification(magnification);
  else m.ZoomFitPage();
  if (!center.is_none()) {
    const auto [lat, lon] = center.cast<std::pair<double, double>>();
    if (!std::isfinite(lat) || !std::isfinite(lon)) throw py::value_error("center: (lat, lon) in degrees");
    m.BringLocationToCenter(lat, lon);
  }
  if (!landmarks.is_none()) {
    const std::string file = py::str(landmarks);
    // Checked first so that a missing landmark file raises qel.FileError rather than the GeoError
    // below.
    RequireReadable(file);
    if (!m.LoadLandMarks(file, "")) throw QEL_qelbase::EQELGeoMapError("render_map: no landmark list in " + file);
  }
  // utm_grid takes precedence over graticule, and points adds the reference points to either one:
  // graticule and points give sgPointsAndLines, while utm_grid and graticule without points give
  // sgUTMGrid.
  m.SetShowGraticule(utm_grid    ? (points ? sgPointsAndUTMGrid : sgUTMGrid)
                     : graticule ? (points ? sgPointsAndLines : sgLines)
                                 : (points ? sgPoints : sgNone));
  m.SetSuppressPaint(false);
  m.Surface().SaveToFile(out);
}

}  // namespace

void BindCalibration(py::module_& m) {
  using namespace pybind11::literals;
  // LatLon must already be an attribute of m when this runs; Pixel is created here.
  latlon_type = m.attr("LatLon");
  pixel_type = MakeRecordType(m, "Pixel", {"x", "y"},
                              "Image coordinates: x to the right, y downwards from the top-left pixel.");
  py::class_<Calibration>(m, "Calibration",
                          "The calibration of a scanned map image: the model tying image pixels to latitude and\n"
                          "longitude, fitted to its reference points or graticule lines. Read-only once loaded,\n"
                          "so one Calibration may be shared between threads; conversions release the GIL.")
      .def_static("load", &Calibration::Load, "path"_a, "id"_a = "",
                  "Read the calibration document at path (the first calibration, or the one with this id) and\n"
                  "fit its model. qel.FileError when the file is missing, qel.GeoError when it holds no\n"
                  "calibration or a malformed one.")
      .def("pixel_to_geo", &Calibration::PixelToGeo, "x"_a, "y"_a,
           "Image pixels (array-like, broadcast, sub-pixel positions allowed) to LatLon(lat, lon) in degrees;\n"
           "NaN where the model gives no position.")
      .def("geo_to_pixel", &Calibration::GeoToPixel, "lat"_a, "lon"_a,
           "Latitude and longitude (degrees, array-like, broadcast) to Pixel(x, y), unrounded; NaN where the\n"
           "model gives no pixel.")
      .def_property_readonly("model", [](const Calibration& c) { return CalibModelName[c.calib_->CalibModel()]; },
                             "The model's name as the document stores it (e.g. 'equirect', 'utm').")
      .def_property_readonly("map_name", [](const Calibration& c) { return c.calib_->Data().MapName; },
                             "The map image's file name as stored in the document.")
      .def_property_readonly("image_path", &Calibration::ImagePath,
                             "The map image's path, resolved against the calibration file's directory.")
      .def_property_readonly("caption", [](const Calibration& c) { return c.calib_->Data().Caption; },
                             "The map's caption.")
      .def_property_readonly("utm_zone", [](const Calibration& c) { return c.calib_->Data().UTMZone; },
                             "The UTM zone of a UTM calibration (-1 when none).")
      .def_property_readonly("path", [](const Calibration& c) { return c.path_; }, "The file it was loaded from.")
      .def("__repr__", [](const Calibration& c) {
        // CalibModelName is indexed by the model value, giving the name the document stores.
        return "<qel.geo.Calibration " + c.path_ + " model=" + CalibModelName[c.calib_->CalibModel()] + ">";
      });
  m.def("render_map", &RenderMap, "calibration"_a, "out"_a, py::kw_only(), "size"_a = std::pair<int, int>(800, 600),
        "center"_a = py::none(), "zoom"_a = py::none(), "graticule"_a = true, "utm_grid"_a = false,
        "points"_a = false, "landmarks"_a = py::none(),
        "Draw the calibrated map as the map view shows it into the image file out (PNG, BMP or JPEG by\n"
        "extension): size (width, height) in pixels; center (lat, lon) brought to the middle; zoom the\n"
        "magnification (default: the whole image fits); graticule lines or the UTM grid; the reference\n"
        "points; landmarks from a landmark file. qel.GeoError when the image cannot be read.");
}

}  // namespace qel_python
