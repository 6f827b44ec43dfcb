// The calibration reader on arbitrary documents: it must end, never read
// outside its input, leave the record as it was when it rejects a document,
// and whatever it accepts must write and read back to the same document.
// The component then loads the same input, fits its model and converts a
// few pixels: a position it reports must be finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <qel/geo/geomap/calib.h>

using namespace QEL_geomap;
using QEL_platform::TStringStream;

namespace {

std::string Write(const TCalibData& d, TCalibModel m) {
  TStringStream s;
  WriteRawCalDataToStream(s, true, "f", d, m);
  return s.DataString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  TCalibData d;
  d.Caption = "before";
  const TCalibData before = d;
  TCalibModel m = cmUTM;
  bool accepted = false;
  try {
    TStringStream s(input);
    accepted = ParseCalibData(s, "", d, m);
  } catch (const EQELGeoMapError&) {
    if (!(d == before) || m != cmUTM) abort();
    return 0;
  }
  if (!accepted) {
    if (!(d == before) || m != cmUTM) abort();
    return 0;
  }
  const std::string first = Write(d, m);
  TCalibData d2;
  TCalibModel m2 = cmUndefined;
  TStringStream s2(first);
  if (!ParseCalibData(s2, "f", d2, m2) || m2 != m) abort();
  if (Write(d2, m2) != first) abort();

  TGeoCalibration c;
  c.SetImageSize(1000, 800);
  try {
    TStringStream s3(input);
    // The parser found the calibration, so the component finds it too.
    if (!c.LoadCalDataFromXML(s3, "")) abort();
  } catch (const EQELGeoMapError&) {
    if (c.Data().NumCalPoints != 0 || c.CalibModel() != cmUndefined) abort();
    return 0;
  }
  for (int32_t x : {0, 333, 1000})
    for (int32_t y : {0, 400, 800}) {
      double lat, lon, px, py;
      if (c.PixelToGeo(x, y, lat, lon)) {
        if (!std::isfinite(lat) || !std::isfinite(lon)) abort();
        if (c.GeoToPixel(lat, lon, px, py) && (!std::isfinite(px) || !std::isfinite(py))) abort();
      }
    }
  return 0;
}
