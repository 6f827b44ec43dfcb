// Blank maps: an image with a labelled latitude/longitude grid and the
// calibration that ties it to the earth, written as a pair of files and
// loaded into the view; loading a calibration together with its image; and
// the calibration's settings as properties of the view.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include <qel/base/filesys/filesys_paths.h>
#include <qel/geo/geomap/geomap.h>
#include <qel/math/math1/math1_degrees.h>
#include <qel/platform/streams/atomicfile.h>
#include <qel/platform/streams/streams.h>

namespace QEL_geomap {

using namespace QEL_platform;

namespace {

int32_t Rnd(double x) { return static_cast<int32_t>(std::nearbyint(x)); }


std::string GridLabel(double V, double Dist, const char* Pos, const char* Neg) {
  return " " +
         QEL_math1::DegreeToStr(std::fabs(V), Dist > 0.06 ? QEL_qelbase::dfDegMin : QEL_qelbase::dfDegMinSec, 0) +
         (V >= 0 ? Pos : Neg);
}

}  // namespace

bool TGeoMap::LoadCalDataFromXML(const std::string& FileName, const std::string& DataID) {
  // Without the document neither the calibration nor the image changes.
  if (!calib_->LoadCalDataFromXML(FileName, DataID)) return false;
  if (!calib_->Data().MapName.empty()) SetMapImgName(calib_->Data().MapName);
  // The corners and the resolution refer to the image's size.
  calib_->RecalcCalibration();
  Changed();
  return true;
}

void TGeoMap::SetCalibModel(TCalibModel Value) {
  calib_->SetCalibModel(Value);
  Changed();
}

void TGeoMap::SetUTMZone(int32_t Value) {
  calib_->SetUTMZone(Value);
  Changed();
}

void TGeoMap::SetUTMHemisphere(THemisphere Value) {
  calib_->SetUTMHemisphere(Value);
  Changed();
}

void TGeoMap::SetCalDatName(const std::string& FileName) {
  if (std::filesystem::is_regular_file(FileName)) {
    cal_dat_name_ = FileName;
    (void)LoadCalDataFromXML(FileName, "");  // false only without a calibration: nothing changes then
  } else {
    img_name_.clear();
    img_w_ = img_h_ = 0;
  }
  Changed();
}

void TGeoMap::CreateAndLoadEmptyMap(const std::string& FileName, double LatLow, double LongLow, double LatHigh,
                                    double LongHigh, double LatGridDist, double LongGridDist, int32_t Width,
                                    int32_t Height, TEmptyMapDrawProc DrawProc) {
  const std::string who = "Component \"" + Name() + "\": ";
  if (!std::isfinite(LatLow) || !std::isfinite(LatHigh) || !std::isfinite(LongLow) || !std::isfinite(LongHigh) ||
      std::isnan(LatGridDist) || std::isnan(LongGridDist))
    throw EQELGeoMapError(who + "empty map needs finite coordinates");
  if (LatHigh < LatLow) std::swap(LatLow, LatHigh);
  if (LongHigh < LongLow) std::swap(LongLow, LongHigh);
  if (!(LatHigh - LatLow > 0) || !(LongHigh - LongLow > 0))
    throw EQELGeoMapError(who + "empty map needs latitude and longitude ranges of non-zero extent");
  if (!(LatGridDist > 0) || !std::isfinite(LatGridDist)) LatGridDist = 1.0;
  if (!(LongGridDist > 0) || !std::isfinite(LongGridDist)) LongGridDist = 1.0;
  Width = std::max(Width, 100);
  Height = std::max(Height, 100);
  // Lines closer than a pixel cannot be told apart; a finer distance is
  // widened to one line per pixel so that the loops end in reasonable time.
  LatGridDist = std::max(LatGridDist, (LatHigh - LatLow) / (Height - 60));
  LongGridDist = std::max(LongGridDist, (LongHigh - LongLow) / (Width - 60));
  CheckImageSize(Width, Height);  // before any file is written

  const std::string base = QEL_filesys::StripExtension(FileName);
  const std::string calFile = base + ".xml", imgFile = base + ".bmp";

  TBitmap b(Width, Height, pf4bit);
  TCanvas& c = b.Canvas();
  c.Polyline({{30, 30}, {Width - 30, 30}, {Width - 30, Height - 30}, {30, Height - 30}, {30, 30}});
  c.Pen().SetStyle(psDot);
  c.Polyline({{26, 26}, {Width - 26, 26}, {Width - 26, Height - 26}, {26, Height - 26}, {26, 26}});
  c.Pen().SetStyle(psDash);
  c.Pen().SetColor(0xC0C0C0);
  for (double v = std::trunc(LatLow / LatGridDist) * LatGridDist; v < LatHigh; v += LatGridDist) {
    const int32_t y = (Height - 30) - Rnd((v - LatLow) / (LatHigh - LatLow) * (Height - 60));
    if (!(y > 30 && y < Height - 30)) continue;
    c.MoveTo(30, y);
    c.LineTo(Width - 30, y);
    const std::string t = GridLabel(v, LatGridDist, " N ", " S ");
    const int32_t tw = c.TextWidth(t), th = c.TextHeight(t);
    c.TextOut(36, y - th / 2, t);
    c.TextOut(Width - 36 - tw, y - th / 2, t);
  }
  for (double v = std::trunc(LongLow / LongGridDist) * LongGridDist; v < LongHigh; v += LongGridDist) {
    const int32_t x = 30 + Rnd((v - LongLow) / (LongHigh - LongLow) * (Width - 60));
    if (!(x > 30 && x < Width - 30)) continue;
    c.MoveTo(x, 30);
    c.LineTo(x, Height - 30);
    const std::string t = GridLabel(v, LongGridDist, " E ", " W ");
    const int32_t tw = c.TextWidth(t), th = c.TextHeight(t);
    c.TextOut(x - tw / 2, 24 - th, t);
    c.TextOut(x - tw / 2, Height - 24, t);
  }
  if (DrawProc) DrawProc(this, c, LatLow, LongLow, LatHigh, LongHigh, Width, Height);
  b.SaveToFile(imgFile);
  calib_->ClearCalibData();

  TCalibData d;
  d.MapName = imgFile;
  d.Caption = "Map generated by TGeoMap";
  d.Corners[gcoTopLeft] = {LatHigh, LongLow};
  d.Corners[gcoBottomLeft] = {LatLow, LongLow};
  d.Corners[gcoBottomRight] = {LatLow, LongHigh};
  d.Corners[gcoTopRight] = {LatHigh, LongHigh};
  d.NumCalPoints = 9;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      d.CalPoints[static_cast<size_t>((i - 1) * 3 + j - 1)] = {
          LatLow + (LatHigh - LatLow) * (i - 1) / 2, LongLow + (LongHigh - LongLow) * (j - 1) / 2,
          Rnd((j - 1) * (Width - 60) / 2.0 + 30), Rnd((Height - 30) - (i - 1) * (Height - 60) / 2.0)};
  {
    TAtomicFileStream f(calFile);
    WriteRawCalDataToStream(f, true, "QEL_geomap_caldata", d, cmBiquadraticPn);
    f.Commit();
  }
  (void)LoadCalDataFromXML(calFile, "QEL_geomap_caldata");  // just written
}

}  // namespace QEL_geomap
