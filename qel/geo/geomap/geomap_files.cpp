// The map view's image files and copies: saving the image with its
// calibration, renaming the image file, rescaling the image with its
// calibration, and copying the view to the clipboard.
#include <cmath>
#include <filesystem>
#include <system_error>

#include <qel/base/filesys/filesys_paths.h>
#include <qel/base/stringl/stringl_trim.h>
#include <qel/geo/geomap/geomap.h>
#include <qel/platform/controls/clipboard.h>
#include <qel/platform/imaging/imaging.h>

namespace QEL_geomap {

using namespace QEL_platform;
namespace fs = std::filesystem;

// Writes the calibration as XML and the image as a JPEG, both named after FileName's stem. For
// example, "maps/area.png" gives "maps/area.xml" and "maps/area.jpg", while img_name_ keeps only
// "area.jpg".
void TGeoMap::SaveMap(const std::string& FileName, const std::string& DataID) {
  img_name_ = QEL_filesys::StripPath(QEL_filesys::StripExtension(FileName)) + ".jpg";
  // The calibration names the bare image file, so the pair can be moved together.
  calib_->SetMapName(img_name_);
  calib_->SaveCalDataAsXML(QEL_filesys::StripExtension(FileName) + ".xml", DataID);
  TJPEGImage jpeg;  // quality 90
  // Progress of the JPEG encoding is passed on to OnDataLoading when a handler is set.
  jpeg.OnProgress = [this](TObject*, TProgressStage Stage, uint8_t Percent) {
    if (OnDataLoading) OnDataLoading(this, Stage, Percent);
  };
  jpeg.Assign(&image_);
  jpeg.SaveToFile((fs::path(FileName).parent_path() / img_name_).string());
}

// The new stem is NewName reduced to 8.3-compliant characters, without path or extension; the file
// stays in its directory and keeps its extension.
bool TGeoMap::RenameMapImg(const std::string& NewName) {
  std::string n = QEL_filesys::StripPath(QEL_filesys::StripExtension(QEL_stringl::ReduceStringToFN83CompliantChars(NewName)));
  // An empty name, a reduced name that comes out empty, or a missing file returns false with
  // nothing changed.
  if (img_name_.empty() || n.empty() || !fs::is_regular_file(img_name_)) return false;
  const fs::path old(img_name_);
  const fs::path target = old.parent_path() / (n + old.extension().string());
  std::error_code ec;
  fs::rename(old, target, ec);
  if (ec) return false;  // the file keeps its name, and so does the map
  img_name_ = target.string();
  return true;
}

// Scales the image and every calibration and graticule pixel coordinate by Factor, each rounded to
// nearest. For example, 0.5 turns 300 x 200 into 150 x 100, and a point (40, 6) becomes (20, 3).
void TGeoMap::ResizeMap(double Factor) {
  if (!(Factor > 0) || !std::isfinite(Factor))
    throw EQELGeoMapError("Component \"" + Name() + "\": resize factor must be a positive number");
  const int32_t w = std::max(1, static_cast<int32_t>(std::nearbyint(img_w_ * Factor)));
  const int32_t h = std::max(1, static_cast<int32_t>(std::nearbyint(img_h_ * Factor)));
  // Checked before any state changes, so a refused size leaves the map as it was.
  CheckImageSize(w, h);
  // The cached magnification no longer matches the new image and is cleared.
  cache_mag_ = 0;
  TBitmap scaled(w, h);
  scaled.Canvas().SetStretchMode(anti_alias_ ? smSmooth : smNearest);
  scaled.Canvas().StretchDraw({0, 0, w, h}, image_);
  TCalibData d = calib_->Data();
  auto scale = [&](int32_t& v) { v = static_cast<int32_t>(std::nearbyint(v * Factor)); };
  for (int32_t i = 0; i < d.NumGratLines; ++i)
    for (int32_t k = 0; k < d.GratLines[static_cast<size_t>(i)].NumPoints; ++k) {
      scale(d.GratLines[static_cast<size_t>(i)].Points[static_cast<size_t>(k)].X);
      scale(d.GratLines[static_cast<size_t>(i)].Points[static_cast<size_t>(k)].Y);
    }
  for (int32_t i = 0; i < d.NumCalPoints; ++i) {
    scale(d.CalPoints[static_cast<size_t>(i)].X);
    scale(d.CalPoints[static_cast<size_t>(i)].Y);
  }
  image_.Assign(&scaled);
  img_w_ = w;
  img_h_ = h;
  calib_->SetImageSize(w, h);
  calib_->Assign(d, calib_->CalibModel());
  buffer_.SetSize(w, h);
  // The view returns to the origin, since the old offset referred to the old scale.
  top_left_ = {0, 0};
  Changed();
}

// Scales so the longer side becomes MaxSize: a 300 x 200 image with MaxSize 150 gets factor 0.5.
// An image with no size is left alone.
void TGeoMap::ResizeMap(int32_t MaxSize) {
  const int32_t m = std::max(img_w_, img_h_);
  if (m > 0) ResizeMap(static_cast<double>(MaxSize) / m);
}

void TGeoMap::CopyToClipboard() {
  TBitmap b(Width(), Height());
  // The buffer is copied without its two-pixel edge, and a black one-pixel frame is drawn inside
  // that edge.
  b.Canvas().CopyRect({2, 2, Width() - 2, Height() - 2}, buffer_.Canvas(), {2, 2, Width() - 2, Height() - 2});
  b.Canvas().Pen().SetColor(0);
  b.Canvas().Polyline({{1, 1}, {Width() - 2, 1}, {Width() - 2, Height() - 2}, {1, Height() - 2}, {1, 1}});
  Clipboard().Assign(&b);
}

}  // namespace QEL_geomap
