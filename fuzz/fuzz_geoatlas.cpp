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
  if (size < 1) return 0;
  // The first byte says how many maps follow (up to 31, of 8 numbers each).
  std::vector<double> v((size - 1) / sizeof(double));
  if (!v.empty()) std::memcpy(v.data(), data + 1, v.size() * sizeof(double));
  const size_t maps = std::min<size_t>(v.size() / 8, data[0] & 31);
  std::vector<TCoords> extents(maps);
  size_t at = 0;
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
