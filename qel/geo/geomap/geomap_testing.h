// Fixtures shared by the map view's tests.
#pragma once

#include <filesystem>
#include <string>

#include <unistd.h>

#include <qel/geo/geomap/geomap.h>

namespace geomap_test {

using namespace QEL_geomap;
using namespace QEL_platform;

// Colours that a 15-bit buffer stores unchanged.
constexpr TColor kRed = 0x0000F8, kGreen = 0x00F800, kBlue = 0xF80000;

// An image whose pixel colour encodes its position in 8-pixel blocks, so a
// rendered pixel tells which image pixel it came from.
inline void SetBlockImage(TGeoMap& M, int32_t W, int32_t H) {
  TBitmap b(W, H);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) b.SetPixel(x, y, RGB(static_cast<uint8_t>((x & 31) * 8), static_cast<uint8_t>((y & 31) * 8), 0x80));
  M.SetMapBitMap(b);
}

inline std::string TempName(const std::string& Leaf) {
  return (std::filesystem::temp_directory_path() / ("qel_geomap_" + std::to_string(::getpid()) + "_" + Leaf)).string();
}

// A plate carree world on a 360 x 180 image: one pixel per degree.
inline void CalibrateWorld(TGeoMap& M) {
  TCalibData d;
  d.Corners[gcoTopLeft] = {90, -180};
  d.Corners[gcoBottomLeft] = {-90, -180};
  d.Corners[gcoBottomRight] = {-90, 180};
  d.Corners[gcoTopRight] = {90, 180};
  const TCalPoint pts[] = {{60, -120, 60, 30}, {-60, -120, 60, 150}, {60, 120, 300, 30}, {0, 0, 180, 90}};
  d.NumCalPoints = 4;
  for (int i = 0; i < 4; ++i) d.CalPoints[static_cast<size_t>(i)] = pts[i];
  M.Calibration().Assign(d, cmEquiRect);
}

}  // namespace geomap_test
