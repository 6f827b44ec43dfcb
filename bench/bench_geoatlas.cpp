// The atlas with 10,000 maps: registering them from their calibration files
// (read, resolved, listed) and choosing the map for 10^6 positions through
// the index on the map extents. The maps are a world map, 99 regional maps
// and 9,900 sheets of random size (0.01 to 5 degrees, log-uniform) and
// place; the positions are uniform over the globe. There is no peer: the
// figures are ours alone (wall time). Files live in $TMPDIR and are removed
// at the end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>


#include <qel/geo/geoatlas/geoatlas.h>
#include "best_times.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMaps = 10000;
constexpr int kPositions = 1000000;

fs::path& Dir() {
  static fs::path dir;
  return dir;
}

std::vector<std::string>& Files() {
  static std::vector<std::string> files;
  return files;
}

void WriteMap(const std::string& File, double Top, double Left, double Bottom, double Right, double Resolution) {
  std::ofstream f(File, std::ios::binary);
  f.precision(10);
  f << "<?xml version=\"1.0\"?>\r\n<geomap sig=\"QELKitset\" vers=\"1.0\" id=\"\" model=\"equirect\" "
       "map=\"m.jpg\" caption=\"\">\r\n<corners>\r\n["
    << Top << "," << Left << "] [" << Bottom << "," << Left << "] [" << Bottom << "," << Right << "] [" << Top
    << "," << Right << "]\r\n</corners>\r\n<resolution>" << Resolution << "</resolution>\r\n</geomap>\r\n";
}

void MakeFiles() {
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> u(0, 1);
  for (int i = 0; i < kMaps; ++i) {
    const std::string file = (Dir() / ("map" + std::to_string(i) + ".xml")).string();
    double top, left, size;
    if (i == 0) {
      top = 90, left = -180, size = 360;
    } else if (i < 100) {
      size = 36, top = 90 - 18 * ((i - 1) / 10), left = -180 + 36 * ((i - 1) % 10);
    } else {
      size = 5 * std::pow(10.0, -2.7 * u(rng));
      top = -90 + size / 2 + (180 - size / 2) * u(rng), left = -180 + (360 - size) * u(rng);
    }
    WriteMap(file, top, left, top - size / 2, left + size, size * 300);
    Files().push_back(file);
  }
}

QEL_geoatlas::TGeoAtlas& Atlas() {
  static auto* a = [] {
    auto* atlas = new QEL_geoatlas::TGeoAtlas();
    for (const auto& f : Files())
      if (!atlas->RegisterMap(f)) std::abort();
    return atlas;
  }();
  return *a;
}

void BM_Register10000(benchmark::State& state) {
  for (auto _ : state) {
    QEL_geoatlas::TGeoAtlas atlas;
    for (const auto& f : Files())
      if (!atlas.RegisterMap(f)) state.SkipWithError("registration failed");
    benchmark::DoNotOptimize(atlas.NumMaps());
  }
}

void BM_Pick1e6(benchmark::State& state) {
  std::mt19937 rng(2);
  std::uniform_real_distribution<double> lat(-90, 90), lon(-180, 180);
  std::vector<std::pair<double, double>> pos(kPositions);
  for (auto& p : pos) p = {lat(rng), lon(rng)};
  const QEL_geoatlas::TGeoAtlas& a = Atlas();
  (void)a.FindMapZoomIn(0, 0, 0);  // builds the index outside the loop
  int64_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const auto& [la, lo] : pos) found += a.FindMapZoomIn(la, lo, 2000) > 0;
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = static_cast<double>(found);
}

// The index alone, built from the registered maps.
void BM_BuildIndex(benchmark::State& state) {
  std::vector<QEL_geomap::TCoords> extents;
  for (int i = 1; i <= Atlas().NumMaps(); ++i) extents.push_back(Atlas().GetMapDef(i).Corners);
  QEL_geoatlas::TMapExtentIndex index;
  for (auto _ : state) {
    index.Build(extents);
    benchmark::DoNotOptimize(index.Size());
  }
}

BENCHMARK(BM_Register10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pick1e6)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  TScratchDir scratch("qel_bench_geoatlas");
  Dir() = scratch.Path();
  MakeFiles();
  benchmark::Initialize(&argc, argv);
  TBestTimes best(TBestTimes::kWallTime);
  benchmark::RunSpecifiedBenchmarks(&best);
  std::printf("\natlas of %d maps, best wall time:\n", kMaps);
  std::printf("  registering from the calibration files:  %.0f ms\n", best["BM_Register10000/iterations:3/real_time"]);
  std::printf("  building the extent index:               %.1f ms\n", best["BM_BuildIndex/real_time"]);
  std::printf("  choosing the map for 10^6 positions:     %.0f ms\n", best["BM_Pick1e6/iterations:5/real_time"]);
  benchmark::Shutdown();
  delete &Atlas();
  return 0;
}
