// Test fixtures of the atlas, shared with the tests that host it in a real
// window: a scratch directory, small calibrated plate carree maps, and a
// world / continent / country set of three.
#pragma once

#include <cmath>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include <qel/geo/geoatlas/geoatlas.h>
#include <qel/geo/geomap/calib.h>
#include <qel/platform/graphics/graphics.h>

namespace geoatlas_test {

using QEL_platform::TBitmap;
using QEL_platform::TColor;
using QEL_geomap::TCalibData;
using QEL_geomap::TGeoCalibration;

class TempDir {
 public:
  TempDir() : dir_(std::filesystem::temp_directory_path() / ("qel_geoatlas_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~TempDir() { std::filesystem::remove_all(dir_); }
  std::string operator/(const std::string& Leaf) const { return (dir_ / Leaf).string(); }
  const std::filesystem::path& Path() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

// A plate carree map from (Top, Left) to (Bottom, Right) at PxPerDeg pixels
// per degree: its PNG image (a colour per map) and its calibration beside it.
inline void MakeMap(const TempDir& D, const std::string& Name, const std::string& Caption, double Top,
                    double Left, double Bottom, double Right, double PxPerDeg, TColor Color) {
  const int32_t w = static_cast<int32_t>(std::lround((Right - Left) * PxPerDeg));
  const int32_t h = static_cast<int32_t>(std::lround((Top - Bottom) * PxPerDeg));
  TBitmap img(w, h);
  img.Canvas().Brush().SetColor(Color);
  img.Canvas().FillRect({0, 0, w, h});
  img.SaveToFile(D / (Name + ".png"));
  TCalibData d;
  d.MapName = Name + ".png";
  d.Caption = Caption;
  d.NumCalPoints = 3;
  d.CalPoints[0] = {Top, Left, 0, 0};
  d.CalPoints[1] = {Bottom, Left, 0, h};
  d.CalPoints[2] = {Top, Right, w, 0};
  TGeoCalibration cal;
  cal.SetImageSize(w, h);
  cal.Assign(d, QEL_geomap::cmEquiRect);
  cal.SaveCalDataAsXML(D / (Name + ".xml"), "");
}

// World, a continent and a country, each finer than the last.
struct ThreeLevels {
  TempDir dir;
  ThreeLevels() {
    MakeMap(dir, "world", "World", 90, -180, -90, 180, 1, 0x0000F8);
    MakeMap(dir, "continent", "Continent", 70, -10, 30, 40, 8, 0x00F800);
    MakeMap(dir, "country", "Country", 52, 0, 42, 10, 32, 0xF80000);
  }
  void Register(QEL_geoatlas::TGeoAtlas& A) {
    for (const char* n : {"world", "continent", "country"}) ASSERT_TRUE(A.RegisterMap(dir / (std::string(n) + ".xml")));
  }
};

}  // namespace geoatlas_test
