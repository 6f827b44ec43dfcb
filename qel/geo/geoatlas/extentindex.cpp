/*
 * Builds and resets a quadtree of map extents. Build first reduces each extent to a box and widens
 * the overall bounds with it. It then picks a depth for each box and files the box in the nodes of
 * the cells it touches. Last, it flattens the per-node lists into items_, with each node keeping
 * its [From, To) range. Clear leaves bounds that hold no position, so queries return nothing until
 * Build runs.
 */
#include <qel/geo/geoatlas/extentindex.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace QEL_geoatlas {

namespace {

// The cap keeps at most 2^20 cells per axis, so cell indices and shifts fit in uint32_t.
constexpr int kMaxLevel = 20;

}  // namespace

void TMapExtentIndex::Clear() {
  boxes_.clear();
  nodes_.clear();
  items_.clear();
  depth_ = 0;
  // Here lat0_ > lat1_, so the range test in ForEachCandidate fails for every position.
  lat0_ = lon0_ = 1;
  lat1_ = lon1_ = 0;
}

uint32_t TMapExtentIndex::Cell(double V, double V0, double Span) const {
  const uint32_t n = uint32_t{1} << depth_;
  // Extents beyond the range of doubles (a span that overflows) share one
  // cell, as a span of zero does.
  if (!(Span > 0) || !std::isfinite(Span)) return 0;
  // Example: V0=0, Span=10, depth_=2 gives n=4. V=10 gives c=4, which is clamped to 3, so the
  // upper border falls in the last cell. V=-1 gives 0, and a NaN c also gives 0 through !(c > 0).
  const double c = std::floor((V - V0) / Span * n);
  return !(c > 0) ? 0 : c >= n - 1 ? n - 1 : static_cast<uint32_t>(c);
}

void TMapExtentIndex::Build(const std::vector<QEL_geomap::TCoords>& Extents) {
  Clear();
  boxes_.reserve(Extents.size());
  bool any = false;
  for (const auto& c : Extents) {
    // With Lat0 > Lat1 the box matches no latitude, and level stays -1 below.
    TBox b{1, 0, 1, 0};  // contains nothing
    bool finite = true;
    for (const auto& p : c) finite = finite && std::isfinite(p.Lat) && std::isfinite(p.Long);
    if (finite) {
      b = {c[0].Lat, c[0].Lat, c[0].Long, c[0].Long};
      for (const auto& p : c) {
        b.Lat0 = std::min(b.Lat0, p.Lat), b.Lat1 = std::max(b.Lat1, p.Lat);
        b.Lon0 = std::min(b.Lon0, p.Long), b.Lon1 = std::max(b.Lon1, p.Long);
      }
      // The first finite box replaces the empty starting bounds, because min and max against 1 and
      // 0 would otherwise pull those values in.
      if (!any) lat0_ = b.Lat0, lat1_ = b.Lat1, lon0_ = b.Lon0, lon1_ = b.Lon1;
      lat0_ = std::min(lat0_, b.Lat0), lat1_ = std::max(lat1_, b.Lat1);
      lon0_ = std::min(lon0_, b.Lon0), lon1_ = std::max(lon1_, b.Lon1);
      any = true;
    }
    boxes_.push_back(b);
  }
  if (!any) return;

  // The depth of each map: the deepest whose cells are still as large as it.
  const double spanLat = lat1_ - lat0_, spanLon = lon1_ - lon0_;
  std::vector<int> level(boxes_.size(), -1);
  for (size_t k = 0; k < boxes_.size(); ++k) {
    const TBox& b = boxes_[k];
    if (!(b.Lat0 <= b.Lat1)) continue;
    int l = 0;
    // The level rises while the extent fits in a cell one depth deeper. Example: span 8, size 3:
    // at l=0, 3*2 <= 8 gives l=1; at l=1, 12 > 8 stops. So the box sits at depth 1 in cells of 4,
    // and touches at most 2 cells per axis.
    while (l < kMaxLevel && (b.Lat1 - b.Lat0) * std::ldexp(1.0, l + 1) <= spanLat &&
           (b.Lon1 - b.Lon0) * std::ldexp(1.0, l + 1) <= spanLon)
      ++l;
    level[k] = l;
    depth_ = std::max(depth_, l);
  }

  // The tree with the maps of each node gathered, then laid out flat.
  std::vector<std::vector<int32_t>> lists(1);
  nodes_.assign(1, TNode{});
  for (size_t k = 0; k < boxes_.size(); ++k) {
    if (level[k] < 0) continue;
    const TBox& b = boxes_[k];
    // Shifting a deepest cell right by this amount gives the cell at the box's own level.
    const int shift = depth_ - level[k];
    const uint32_t y0 = Cell(b.Lat0, lat0_, spanLat) >> shift, y1 = Cell(b.Lat1, lat0_, spanLat) >> shift;
    const uint32_t x0 = Cell(b.Lon0, lon0_, spanLon) >> shift, x1 = Cell(b.Lon1, lon0_, spanLon) >> shift;
    for (uint32_t y = y0; y <= y1; ++y)
      for (uint32_t x = x0; x <= x1; ++x) {
        int32_t n = 0;
        for (int d = 0; d < level[k]; ++d) {
          // The level cell is shifted back to deepest coordinates, because Quadrant reads bits
          // relative to depth_.
          const int q = Quadrant(x << shift, y << shift, d);
          // Missing children are created on demand, and lists grows with nodes_ so the two stay
          // index-aligned.
          if (nodes_[static_cast<size_t>(n)].Child[q] < 0) {
            nodes_[static_cast<size_t>(n)].Child[q] = static_cast<int32_t>(nodes_.size());
            nodes_.push_back(TNode{});
            lists.emplace_back();
          }
          n = nodes_[static_cast<size_t>(n)].Child[q];
        }
        lists[static_cast<size_t>(n)].push_back(static_cast<int32_t>(k));
      }
  }
  // Each node's maps are stored contiguously in items_.
  for (size_t n = 0; n < nodes_.size(); ++n) {
    nodes_[n].From = static_cast<uint32_t>(items_.size());
    items_.insert(items_.end(), lists[n].begin(), lists[n].end());
    nodes_[n].To = static_cast<uint32_t>(items_.size());
  }
}

}  // namespace QEL_geoatlas
