/*
 * Builds a multilevel grid index over map extents. Build turns each extent into a
 * latitude/longitude box and widens the overall bounds. It then files each map under the cells of
 * the one level whose cell size fits its box. Each level keeps its map numbers grouped by cell,
 * with start offsets held either densely by key or in a sorted key list; Range turns a key into
 * that cell's slice of Items.
 */
#include <qel/geo/geoatlas/extentindex.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace QEL_geoatlas {

namespace {

// Deepest level; keys y*2^Level+x then stay below 4^20, well inside uint64_t.
constexpr int kMaxLevel = 20;

}  // namespace

void TMapExtentIndex::Clear() {
  boxes_.clear();
  levels_.clear();
  // A low bound above the high bound marks an empty extent, the same form Build gives boxes with
  // non-finite points.
  lat0_ = lon0_ = 1;
  lat1_ = lon1_ = 0;
}

// Splits Span into 2^Level cells and clamps, so values at or past the upper bound land in the last
// cell: Level 2, V0 0, Span 8, V 8 gives floor(4)=4, clamped to 3. A zero or NaN span yields cell
// 0.
int32_t TMapExtentIndex::Cell(int Level, double V, double V0, double Span) const {
  const int32_t n = int32_t{1} << Level;
  if (!(Span > 0)) return 0;
  const double c = std::floor((V - V0) / Span * n);
  return c <= 0 ? 0 : c >= n - 1 ? n - 1 : static_cast<int32_t>(c);
}

// Dense levels index Starts by key directly; sparse ones binary-search Keys for the slot.
// Items[From, To) are the cell's maps, and false means none.
bool TMapExtentIndex::TLevel::Range(uint64_t Key, uint32_t& From, uint32_t& To) const {
  size_t slot = Key;
  if (!Dense) {
    const auto it = std::lower_bound(Keys.begin(), Keys.end(), Key);
    if (it == Keys.end() || *it != Key) return false;
    slot = static_cast<size_t>(it - Keys.begin());
  }
  From = Starts[slot];
  To = Starts[slot + 1];
  return From < To;
}

void TMapExtentIndex::Build(const std::vector<QEL_geomap::TCoords>& Extents) {
  Clear();
  boxes_.reserve(Extents.size());
  bool any = false;
  for (const auto& c : Extents) {
    TBox b{1, 0, 1, 0};  // contains nothing
    bool finite = true;
    for (const auto& p : c) finite = finite && std::isfinite(p.Lat) && std::isfinite(p.Long);
    if (finite) {
      b = {c[0].Lat, c[0].Lat, c[0].Long, c[0].Long};
      for (const auto& p : c) {
        b.Lat0 = std::min(b.Lat0, p.Lat), b.Lat1 = std::max(b.Lat1, p.Lat);
        b.Lon0 = std::min(b.Lon0, p.Long), b.Lon1 = std::max(b.Lon1, p.Long);
      }
      // The first finite box seeds the bounds, since the cleared 1 and 0 are not a real extent.
      if (!any) lat0_ = b.Lat0, lat1_ = b.Lat1, lon0_ = b.Lon0, lon1_ = b.Lon1;
      lat0_ = std::min(lat0_, b.Lat0), lat1_ = std::max(lat1_, b.Lat1);
      lon0_ = std::min(lon0_, b.Lon0), lon1_ = std::max(lon1_, b.Lon1);
      any = true;
    }
    boxes_.push_back(b);
  }
  if (!any) return;

  // (level, cell key, map) for every cell a map occupies.
  struct TEntry {
    int Level;
    uint64_t Key;
    int32_t Map;
  };
  std::vector<TEntry> entries;
  entries.reserve(boxes_.size() * 2);
  const double spanLat = lat1_ - lat0_, spanLon = lon1_ - lon0_;
  for (size_t k = 0; k < boxes_.size(); ++k) {
    const TBox& b = boxes_[k];
    // Empty boxes from non-finite extents stay in boxes_ so indices keep matching Extents, but
    // occupy no cell.
    if (!(b.Lat0 <= b.Lat1)) continue;
    // Climbs while the box fits a next-level cell on both axes: span 100, width 30 reaches level 1
    // (60 <= 100), not 2 (120 > 100). A box so covers at most two cells per axis.
    int level = 0;
    while (level < kMaxLevel && (b.Lat1 - b.Lat0) * std::ldexp(1.0, level + 1) <= spanLat &&
           (b.Lon1 - b.Lon0) * std::ldexp(1.0, level + 1) <= spanLon)
      ++level;
    const uint64_t n = uint64_t{1} << level;
    const int32_t y0 = Cell(level, b.Lat0, lat0_, spanLat), y1 = Cell(level, b.Lat1, lat0_, spanLat);
    const int32_t x0 = Cell(level, b.Lon0, lon0_, spanLon), x1 = Cell(level, b.Lon1, lon0_, spanLon);
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x)
        entries.push_back({level, static_cast<uint64_t>(y) * n + static_cast<uint64_t>(x), static_cast<int32_t>(k)});
  }
  std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
    return a.Level != b.Level ? a.Level < b.Level : a.Key != b.Key ? a.Key < b.Key : a.Map < b.Map;
  });

  for (size_t i = 0; i < entries.size();) {
    size_t j = i;
    while (j < entries.size() && entries[j].Level == entries[i].Level) ++j;
    TLevel lv;
    lv.Level = entries[i].Level;
    const uint64_t cells = uint64_t{1} << (2 * lv.Level);
    // Dense when the full offset table is small: at most 4096 cells or four per entry.
    lv.Dense = cells <= std::max<uint64_t>(4096, 4 * (j - i));
    lv.Items.reserve(j - i);
    if (lv.Dense) {
      // Counts go one past each key, then prefix sums make Starts[key] the cell's first item and
      // Starts[key+1] its end.
      lv.Starts.assign(static_cast<size_t>(cells) + 1, 0);
      for (size_t e = i; e < j; ++e) ++lv.Starts[static_cast<size_t>(entries[e].Key) + 1];
      for (size_t c = 1; c < lv.Starts.size(); ++c) lv.Starts[c] += lv.Starts[c - 1];
    } else {
      for (size_t e = i; e < j; ++e)
        if (lv.Keys.empty() || lv.Keys.back() != entries[e].Key) {
          lv.Keys.push_back(entries[e].Key);
          lv.Starts.push_back(static_cast<uint32_t>(e - i));
        }
      lv.Starts.push_back(static_cast<uint32_t>(j - i));
    }
    // Sorted by key, so the items of each cell are already together.
    for (size_t e = i; e < j; ++e) lv.Items.push_back(entries[e].Map);
    levels_.push_back(std::move(lv));
    i = j;
  }
}

}  // namespace QEL_geoatlas
