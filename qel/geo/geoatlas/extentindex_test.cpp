#include <qel/geo/geoatlas/extentindex.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

using namespace QEL_geoatlas;
using QEL_geomap::TCoords;

namespace {

TCoords Box(double Lat0, double Lon0, double Lat1, double Lon1) {
  return {{{Lat1, Lon0}, {Lat0, Lon0}, {Lat0, Lon1}, {Lat1, Lon1}}};
}

std::vector<int32_t> Query(const TMapExtentIndex& I, double Lat, double Long) {
  std::vector<int32_t> r;
  I.ForEachCandidate(Lat, Long, [&](int32_t k) { r.push_back(k); });
  std::sort(r.begin(), r.end());
  return r;
}

}  // namespace

// Maps of every size from the whole globe to a few metres, many sharing
// edges (tiles), against a plain scan; queries on edges and corners too.
TEST(MapExtentIndex, ReportsExactlyTheBoxesHoldingThePosition) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<TCoords> maps;
  maps.push_back(Box(-90, -180, 90, 180));
  for (int i = 0; i < 2000; ++i) {
    const double size = 180 * std::pow(10.0, -6 * u(rng));
    const double lat = -90 + (180 - size) * u(rng), lon = -180 + (360 - size) * u(rng);
    maps.push_back(Box(lat, lon, lat + size, lon + size * 1.5));
  }
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) maps.push_back(Box(40 + y * 0.5, x * 0.5, 40.5 + y * 0.5, 0.5 + x * 0.5));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  maps.push_back({{{nan, 0}, {0, 0}, {0, 1}, {1, 1}}});  // never reported
  TMapExtentIndex index;
  index.Build(maps);
  ASSERT_EQ(index.Size(), maps.size());

  std::vector<std::pair<double, double>> probes = {{45, 5}, {40, 0}, {50, 10}, {42.5, 3.0}, {90, 180}, {-90, -180}};
  for (int i = 0; i < 1000; ++i) probes.push_back({-90 + 180 * u(rng), -180 + 360 * u(rng)});
  // Corners of the random maps, where the closed boxes just hold the point.
  for (size_t k = 1; k < 400; ++k) probes.push_back({maps[k][0].Lat, maps[k][0].Long});
  for (const auto& [lat, lon] : probes) {
    std::vector<int32_t> scan;
    for (size_t k = 0; k < maps.size(); ++k) {
      double a = 90, b = -90, c = 180, d = -180;
      bool ok = true;
      for (const auto& p : maps[k]) {
        ok = ok && std::isfinite(p.Lat);
        a = std::min(a, p.Lat), b = std::max(b, p.Lat), c = std::min(c, p.Long), d = std::max(d, p.Long);
      }
      if (ok && lat >= a && lat <= b && lon >= c && lon <= d) scan.push_back(static_cast<int32_t>(k));
    }
    ASSERT_EQ(Query(index, lat, lon), scan) << lat << " " << lon;
  }
  EXPECT_TRUE(Query(index, 91, 0).empty());
  EXPECT_TRUE(Query(index, nan, 0).empty());
}

TEST(MapExtentIndex, EmptyAndDegenerateSets) {
  TMapExtentIndex index;
  EXPECT_TRUE(Query(index, 0, 0).empty());
  index.Build({});
  EXPECT_TRUE(Query(index, 0, 0).empty());
  // All maps on one meridian: a zero span of longitude divides nothing.
  index.Build({Box(0, 5, 10, 5), Box(2, 5, 3, 5)});
  EXPECT_EQ(Query(index, 2.5, 5), (std::vector<int32_t>{0, 1}));
  EXPECT_TRUE(Query(index, 2.5, 5.1).empty());
  // Corners so far apart that their distance overflows a double.
  index.Build({Box(-1e308, -1e308, 1e308, 1e308), Box(0, 0, 1, 1)});
  EXPECT_EQ(Query(index, 0.5, 0.5), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(Query(index, 1e308, 1e308), (std::vector<int32_t>{0}));
  index.Clear();
  EXPECT_TRUE(Query(index, 2.5, 5).empty());
}
