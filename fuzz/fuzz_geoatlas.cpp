// The index on map extents against a plain scan: the input is read as
// doubles (maps of four corners, then positions), any bit pattern included
// (infinities, not-a-numbers, huge and tiny values, negative zero). For
// every position the index must report exactly the maps whose extent box
// holds it, each once.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <qel/geo/geoatlas/extentindex.h>

using QEL_geomap::TCoords;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<double> v(size / sizeof(double));
  if (!v.empty()) std::memcpy(v.data(), data, v.size() * sizeof(double));
  if (v.empty()) return 0;
  // The first number picks how many maps follow (up to 16 of 8 numbers).
  const size_t maps = std::min<size_t>((v.size() - 1) / 8, static_cast<size_t>(std::fabs(std::fmod(v[0], 17))));
  std::vector<TCoords> extents(maps);
  size_t at = 1;
  for (auto& c : extents)
    for (auto& p : c) p = {v[at++], v[at++]};
  QEL_geoatlas::TMapExtentIndex index;
  index.Build(extents);
  for (; at + 2 <= v.size(); at += 2) {
    const double lat = v[at], lon = v[at + 1];
    std::vector<int32_t> got, want;
    index.ForEachCandidate(lat, lon, [&](int32_t k) { got.push_back(k); });
    for (size_t k = 0; k < maps; ++k) {
      double a = INFINITY, b = -INFINITY, c = INFINITY, d = -INFINITY;
      bool finite = true;
      for (const auto& p : extents[k]) {
        finite = finite && std::isfinite(p.Lat) && std::isfinite(p.Long);
        a = std::min(a, p.Lat), b = std::max(b, p.Lat), c = std::min(c, p.Long), d = std::max(d, p.Long);
      }
      if (finite && lat >= a && lat <= b && lon >= c && lon <= d) want.push_back(static_cast<int32_t>(k));
    }
    std::sort(got.begin(), got.end());
    if (got != want) abort();
  }
  return 0;
}
