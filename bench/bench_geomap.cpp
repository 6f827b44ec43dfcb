// Map view: one 1920 x 1080 frame of a 10,000 x 10,000 pixel UTM sheet
// (100 km at 10 m per pixel) with 10,000 landmarks of four symbols, at the
// magnifications 0.25 (drawn from the scaled cache), 1 and 4. Each frame is
// drawn twice over, once with the latitude/longitude graticule and the
// calibration points and once with the UTM grid (the view shows one or the
// other), the landmarks on both.
//
// The peer is cairo drawing the same frame onto an image surface: the
// visible part of the image (pre-scaled once for 0.25, as our cache is),
// the same polylines and grid lines, and the same symbols at the same
// places, with antialiasing off as ours is. Its geometry comes from the
// calibration through the same public conversions, outside the timing of
// the drawing itself only where ours also has it cached (the scaled image).
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include <qel/geo/geomap/geomap.h>
#include "best_times.h"

namespace {

using namespace QEL_geomap;
using namespace QEL_platform;

// The frame is kViewW x kViewH pixels and the map image is a square of kMapSize pixels.
constexpr int32_t kMapSize = 10000, kViewW = 1920, kViewH = 1080, kLandMarks = 10000;
// UTM easting and northing of the sheet's top-left pixel. At 10 m per pixel, the 10,000 pixels
// cover 100 km.
constexpr double kE0 = 400000, kN0 = 5400000, kMetresPerPixel = 10;
// Indexed by the benchmark argument, which DenseRange sets to 0, 1 or 2.
const double kMags[] = {0.25, 1.0, 4.0};
// Landmark i gets symbol i % 4, so there are 2,500 of each.
const TLandMarkElement kSymbols[] = {lmCross, lmSquare, lmTriangle, lmCircle};

struct TScene {
  std::unique_ptr<TGeoMap> map;
  // The surface wraps the map's own pixel buffer without copying it, so the map must outlive it.
  // The destructor body frees both surfaces before the map member is destroyed.
  cairo_surface_t* image = nullptr;   // the map image's pixels, shared
  cairo_surface_t* scaled = nullptr;  // the image at 0.25, made once
  TScene() {
    // The limit is raised to exactly 10^8 pixels before the map is created and given its image.
    TGeoMap::MaxMapPixels = int64_t{kMapSize} * kMapSize;
    map = std::make_unique<TGeoMap>();
    TGeoMap& m = *map;
    m.SetSuppressPaint(true);
    m.SetBounds(0, 0, kViewW, kViewH);
    {
      // The bitmap is scoped so the local copy is released once it has been handed to the map.
      // Masking with 0xF8 clears the three low bits: at x = 1, y = 2, red is 9 & 0xF8 = 8 and
      // green is 3 & 0xF8 = 0.
      TBitmap b(kMapSize, kMapSize);
      for (int32_t y = 0; y < kMapSize; ++y) {
        uint32_t* row = b.ScanLine(y);
        for (int32_t x = 0; x < kMapSize; ++x)
          row[x] = RGB(static_cast<uint32_t>(x * 7 + y) & 0xF8, static_cast<uint32_t>(x ^ y) & 0xF8, 0x80);
      }
      m.SetMapBitMap(b);
    }
    TCalibData d;
    d.UTMZone = 32;
    d.NumCalPoints = 3;
    // The three calibration points are the top-left, top-right and bottom-left corners in map
    // pixels.
    const int32_t px[3][2] = {{0, 0}, {kMapSize, 0}, {0, kMapSize}};
    for (int i = 0; i < 3; ++i)
      d.CalPoints[static_cast<size_t>(i)] = {kN0 - kMetresPerPixel * px[i][1], kE0 + kMetresPerPixel * px[i][0],
                                             px[i][0], px[i][1]};
    m.Calibration().Assign(d, cmUTM);
    m.SetGratLineDist(0.1);
    m.SetUTMGridDist(1000);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> pix(0, kMapSize - 1);
    for (int i = 0; i < kLandMarks; ++i) {
      TLandMark L;
      bool ok = false;
      // A pixel is drawn first and then converted to latitude and longitude, so every landmark
      // falls on the sheet. The conversions' ok flag is not read.
      const int32_t x = pix(rng), y = pix(rng);
      L.Lat = m.Calibration().CalcLatitude(x, y, ok);
      L.Long = m.Calibration().CalcLongitude(x, y, ok);
      L.Element = kSymbols[i % 4];
      L.Size = 5;
      L.ColorFg = 0x0000C0;
      L.ColorBg = 0x00FFFF;
      m.AddLandMark(L);
    }
    const TBitmap& img = m.MapImage();
    // RGB24 uses 32 bits per pixel, so the stride is kMapSize x 4 bytes.
    image = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(img.Pixels().data())), CAIRO_FORMAT_RGB24, kMapSize,
        kMapSize, kMapSize * 4);
    const int32_t s = kMapSize / 4;
    // The quarter-size copy is made once with the GOOD filter. Its cost stays outside the timing,
    // as with our scaled cache.
    scaled = cairo_image_surface_create(CAIRO_FORMAT_RGB24, s, s);
    cairo_t* c = cairo_create(scaled);
    cairo_scale(c, 0.25, 0.25);
    cairo_set_source_surface(c, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_GOOD);
    cairo_paint(c);
    cairo_destroy(c);
  }
  ~TScene() {
    cairo_surface_destroy(scaled);
    cairo_surface_destroy(image);
  }
};

TScene& Scene() {
  static TScene s;
  return s;
}

// Shows the middle of the sheet at magnification Mag.
void View(TGeoMap& M, double Mag) {
  M.SetMagnification(Mag);
  M.BringMapPixelToCenter({kMapSize / 2 + 123, kMapSize / 2 - 77});
}

void BM_Frame_qel(benchmark::State& state) {
  TGeoMap& m = *Scene().map;
  // Both benchmarks call View with the same magnification, so they show the same part of the
  // sheet.
  View(m, kMags[state.range(0)]);
  for (auto _ : state) {
    // Each iteration draws two frames: graticule with calibration points, then UTM grid. Reading
    // one pixel keeps the result in use.
    m.SetShowGraticule(sgPointsAndLines);
    m.ConstructInternalMapImg();
    m.SetShowGraticule(sgUTMGrid);
    m.ConstructInternalMapImg();
    benchmark::DoNotOptimize(m.Buffer().Pixel(10, 10));
  }
  // std::to_string(0.25) gives "0.250000", which is cut to "0.25". 1.0 and 4.0 become "1.00" and
  // "4.00".
  state.SetLabel("mag " + std::to_string(kMags[state.range(0)]).substr(0, 4));
}

// --- the peer -----------------------------------------------------------------

void CairoColor(cairo_t* c, TColor Col) {
  // Each 0-255 channel is scaled to cairo's 0-1 range.
  cairo_set_source_rgb(c, GetRValue(Col) / 255.0, GetGValue(Col) / 255.0, GetBValue(Col) / 255.0);
}

void CairoImage(cairo_t* c, const TScene& S, const TGeoMap& M) {
  const double m = M.Magnification();
  const TPoint t = M.TopLeft();
  cairo_save(c);
  // The exact comparison works because the magnification comes straight from kMags. At 0.25 the
  // pre-scaled surface is placed at the top-left offset times 0.25. Otherwise the context is
  // scaled and offset in map pixels. cairo_save and cairo_restore undo the scale for the drawing
  // that follows.
  if (m == 0.25) {
    cairo_set_source_surface(c, S.scaled, -t.X * m, -t.Y * m);
  } else {
    cairo_scale(c, m, m);
    cairo_set_source_surface(c, S.image, -t.X, -t.Y);
  }
  // Nearest-neighbour sampling, with no interpolation between pixels.
  cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_NEAREST);
  cairo_paint(c);
  cairo_restore(c);
}

void CairoGraticule(cairo_t* c, const TGeoMap& M) {
  const TGeoCalibration& cal = M.Calibration();
  const TCoords& k = cal.Data().Corners;
  const double latMin = std::min(k[gcoBottomLeft].Lat, k[gcoBottomRight].Lat);
  const double latMax = std::max(k[gcoTopLeft].Lat, k[gcoTopRight].Lat);
  const double lonMin = std::min(k[gcoTopLeft].Long, k[gcoBottomLeft].Long);
  const double lonMax = std::max(k[gcoTopRight].Long, k[gcoBottomRight].Long);
  // Lines per degree: 1 / 0.1 = 10.
  const double h = 1 / M.GratLineDist();
  CairoColor(c, M.ColorGraticule());
  auto poly = [&](auto pos) {
    // Each line is sampled at 11 evenly spaced points and drawn as a polyline. Samples that the
    // calibration cannot convert are left out.
    for (int i = 0; i <= 10; ++i) {
      auto [lat, lon] = pos(i / 10.0);
      int32_t x = 0, y = 0;
      if (!cal.CalcPixelCoords(lat, lon, x, y)) continue;
      const TPoint p = M.MapImageToControl({x, y});
      // The half-pixel offset puts a 1-pixel line on pixel centres. With antialiasing off it then
      // covers exactly one pixel row or column.
      if (i == 0) cairo_move_to(c, p.X + 0.5, p.Y + 0.5);
      else cairo_line_to(c, p.X + 0.5, p.Y + 0.5);
    }
    cairo_stroke(c);
  };
  // trunc rounds toward zero: with latMin = 48.73 and 10 lines per degree, the first line is at
  // trunc(487.3) / 10 = 48.7. The value advances by repeated addition of 0.1.
  for (double phi = std::trunc(latMin * h) / h; phi < latMax; phi += 1 / h)
    poly([&](double t) { return std::pair{phi, lonMin + (lonMax - lonMin) * t}; });
  for (double lam = std::trunc(lonMin * h) / h; lam < lonMax; lam += 1 / h)
    poly([&](double t) { return std::pair{latMin + (latMax - latMin) * t, lam}; });
  // The calibration points' markers.
  for (int i = 0; i < cal.Data().NumCalPoints; ++i) {
    const TCalPoint& q = cal.Data().CalPoints[static_cast<size_t>(i)];
    const TPoint p = M.MapImageToControl({q.X, q.Y});
    CairoColor(c, M.ColorCalibPoints());
    cairo_move_to(c, p.X - 8, p.Y + 0.5), cairo_line_to(c, p.X + 8, p.Y + 0.5);
    cairo_move_to(c, p.X + 0.5, p.Y - 8), cairo_line_to(c, p.X + 0.5, p.Y + 8);
    cairo_stroke(c);
    // Three concentric diamonds of radius 8, 9 and 10, the middle one white.
    for (int r = 8; r <= 10; ++r) {
      CairoColor(c, r == 9 ? 0xFFFFFF : M.ColorCalibPoints());
      cairo_move_to(c, p.X - r, p.Y), cairo_line_to(c, p.X, p.Y - r), cairo_line_to(c, p.X + r, p.Y);
      cairo_line_to(c, p.X, p.Y + r), cairo_close_path(c);
      cairo_stroke(c);
    }
  }
}

void CairoUTMGrid(cairo_t* c, const TGeoMap& M) {
  const TGeoCalibration& cal = M.Calibration();
  const double step = M.UTMGridDist();
  CairoColor(c, M.ColorGraticule());
  // The bottom edge is at northing 5,300,000 and the right edge at easting 500,000.
  const double nMin = kN0 - kMetresPerPixel * kMapSize, eMax = kE0 + kMetresPerPixel * kMapSize;
  // The loop runs up to kN0 + step, so the line at the top edge (5,400,000) is drawn as well.
  for (double n = std::trunc(nMin / step) * step; n < kN0 + step; n += step) {
    // Each line runs from the left edge to the right edge. Its y is computed at both ends from the
    // northing, so a line tilted against the pixel rows is still drawn exactly.
    const TPoint a = M.MapImageToControl({0, cal.CalcUTMyFromNorthingX(0, n)});
    const TPoint b = M.MapImageToControl({kMapSize, cal.CalcUTMyFromNorthingX(kMapSize, n)});
    cairo_move_to(c, a.X + 0.5, a.Y + 0.5), cairo_line_to(c, b.X + 0.5, b.Y + 0.5);
  }
  for (double e = std::trunc(kE0 / step) * step; e < eMax; e += step) {
    const TPoint a = M.MapImageToControl({cal.CalcUTMxFromEastingY(0, e), 0});
    const TPoint b = M.MapImageToControl({cal.CalcUTMxFromEastingY(kMapSize, e), kMapSize});
    cairo_move_to(c, a.X + 0.5, a.Y + 0.5), cairo_line_to(c, b.X + 0.5, b.Y + 0.5);
  }
  // A single stroke draws all the grid lines built up by both loops.
  cairo_stroke(c);
}

void CairoLandMarks(cairo_t* c, const TGeoMap& M) {
  // Landmarks are numbered from 1.
  for (int32_t i = 1; i <= M.NumLandMarks(); ++i) {
    const TLandMark L = M.LandMarkData(i);
    int32_t x = 0, y = 0;
    if (!M.Calibration().CalcPixelCoords(L.Lat, L.Long, x, y)) continue;
    const TPoint p = M.MapImageToControl({x, y});
    // The comparisons are strict, so landmarks on the frame's outer row or column are skipped too.
    if (!(p.X > 0 && p.X < kViewW && p.Y > 0 && p.Y < kViewH)) continue;
    const double X = p.X + 0.5, Y = p.Y + 0.5, s = L.Size;
    switch (L.Element) {
      // The cross is stroked twice, first 3 pixels wide in the background colour and then 1 pixel
      // wide in the foreground colour. The width is reset to 1 for the strokes that follow.
      case lmCross:
        CairoColor(c, L.ColorBg);
        cairo_set_line_width(c, 3);
        cairo_move_to(c, X, Y - s), cairo_line_to(c, X, Y + s + 1);
        cairo_move_to(c, X - s, Y), cairo_line_to(c, X + s + 1, Y);
        cairo_stroke(c);
        cairo_set_line_width(c, 1);
        CairoColor(c, L.ColorFg);
        cairo_move_to(c, X, Y - s), cairo_line_to(c, X, Y + s + 1);
        cairo_move_to(c, X - s, Y), cairo_line_to(c, X + s + 1, Y);
        cairo_stroke(c);
        break;
      case lmSquare:
        cairo_rectangle(c, X - s, Y - s, 2 * s, 2 * s);
        break;
      case lmTriangle:
        // 0.87 is about sqrt(3)/2, so the three vertices lie on a circle of radius s and the
        // triangle is equilateral.
        cairo_move_to(c, X, Y - s), cairo_line_to(c, X + 0.87 * s, Y + 0.5 * s);
        cairo_line_to(c, X - 0.87 * s, Y + 0.5 * s), cairo_close_path(c);
        break;
      default:
        // Starting a new sub-path keeps the circle from being joined by a line to the previous
        // current point.
        cairo_new_sub_path(c);
        cairo_arc(c, X, Y, s, 0, 2 * M_PI);
        break;
    }
    // The square, triangle and circle paths are filled with the background colour and kept by
    // fill_preserve. They are then outlined in the foreground colour.
    if (L.Element != lmCross) {
      CairoColor(c, L.ColorBg);
      cairo_fill_preserve(c);
      CairoColor(c, L.ColorFg);
      cairo_stroke(c);
    }
  }
}

void BM_Frame_cairo(benchmark::State& state) {
  TScene& S = Scene();
  TGeoMap& m = *S.map;
  View(m, kMags[state.range(0)]);
  cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kViewW, kViewH);
  cairo_t* c = cairo_create(surf);
  // Antialiasing is off to match how our drawing works.
  cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(c, 1);
  for (auto _ : state) {
    for (int pass = 0; pass < 2; ++pass) {
      // Each pass clears the surface to the map's background colour before drawing the image and
      // its overlay.
      CairoColor(c, m.ColorBackGnd());
      cairo_paint(c);
      CairoImage(c, S, m);
      if (pass == 0) CairoGraticule(c, m);
      else CairoUTMGrid(c, m);
      CairoLandMarks(c, m);
    }
    // The surface is flushed so that cairo's drawing is finished in memory before the pixel is
    // read.
    cairo_surface_flush(surf);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surf)[40]);
  }
  cairo_destroy(c);
  cairo_surface_destroy(surf);
  state.SetLabel("mag " + std::to_string(kMags[state.range(0)]).substr(0, 4));
}

// DenseRange passes 0, 1 and 2 as state.range(0), one run per magnification.
BENCHMARK(BM_Frame_qel)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_Frame_cairo)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TBestTimes best;
  benchmark::RunSpecifiedBenchmarks(&best);
  std::printf("\n1920 x 1080 frame of a 10000 x 10000 map, 10000 landmarks; graticule frame + UTM grid frame,\n"
              "best processor time per pair and per frame (goal: below 50 ms per frame):\n");
  for (int i = 0; i < 3; ++i) {
    // The run names are the function name plus "/0", "/1" or "/2", matching the DenseRange
    // argument.
    const std::string n = "/" + std::to_string(i);
    const double ours = best["BM_Frame_qel" + n], peer = best["BM_Frame_cairo" + n];
    // The per-frame figure is half the time, because each iteration draws two frames.
    std::printf("  magnification %-5g qel %7.2f ms (%6.2f per frame), cairo %7.2f ms (%6.2f per frame), ratio %.2f\n",
                kMags[i], ours, ours / 2, peer, peer / 2, ours / peer);
  }
  benchmark::Shutdown();
  return 0;
}
