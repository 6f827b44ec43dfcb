// An index on the geographic extents of many maps: which maps may contain a
// position, without looking at every map.
//
// Method: a quadtree over the bounding box of all extents, cut in halves
// both ways at each depth. Each map's extent (the latitude and longitude box
// of its four corners) is listed at the deepest depth whose cells are at
// least as large as the extent, in the at most 2 x 2 cells it touches there,
// and only the nodes on the way to those cells exist. A query walks from the
// root towards the position, one node per depth, until no deeper node exists,
// and hands back the maps whose extent box holds the position, borders
// included. Building is O(n log n); a query costs O(depth + maps listed on
// its path), the depth being about log2 of the ratio of the whole to the
// local map size (at most 20) and the maps listed those of about each
// cell's size round the position. Memory is O(n * depth).
//
// The boxes are a pre-selection: the caller tests the quadrilateral itself.
// Extents with a corner that is not a finite number are not indexed (they
// contain nothing). Longitudes are taken as plain numbers: a map across the
// 180th meridian whose corners jump from +180 to -180 is indexed by the box
// between its numeric corner values, which is the whole width of the globe.
#pragma once

#include <cstdint>
#include <vector>

#include <qel/geo/geomap/calib.h>

namespace QEL_geoatlas {

class TMapExtentIndex {
 public:
  // Replaces the index with the extents given (map k is Extents[k]).
  void Build(const std::vector<QEL_geomap::TCoords>& Extents);
  void Clear();
  size_t Size() const { return boxes_.size(); }

  // Calls Found(k) once for every map k whose extent box holds (Lat, Long),
  // in no particular order.
  template <class F>
  void ForEachCandidate(double Lat, double Long, F&& Found) const {
    if (nodes_.empty() || !(Lat >= lat0_ && Lat <= lat1_ && Long >= lon0_ && Long <= lon1_)) return;
    const uint32_t cy = Cell(Lat, lat0_, lat1_ - lat0_), cx = Cell(Long, lon0_, lon1_ - lon0_);
    for (int32_t n = 0, depth = 0; n >= 0; ++depth) {
      const TNode& node = nodes_[static_cast<size_t>(n)];
      for (uint32_t i = node.From; i < node.To; ++i) {
        const int32_t k = items_[i];
        const TBox& b = boxes_[static_cast<size_t>(k)];
        if (Lat >= b.Lat0 && Lat <= b.Lat1 && Long >= b.Lon0 && Long <= b.Lon1) Found(k);
      }
      if (depth == depth_) break;
      n = node.Child[Quadrant(cx, cy, depth)];
    }
  }

 private:
  struct TBox {
    double Lat0, Lat1, Lon0, Lon1;
  };
  struct TNode {
    int32_t Child[4] = {-1, -1, -1, -1};
    uint32_t From = 0, To = 0;  // the node's maps in items_
  };
  // The cell of V at the deepest depth; a cell at depth d is this shifted
  // right by depth_ - d (scaling by powers of 2 is exact, so both agree).
  uint32_t Cell(double V, double V0, double Span) const;
  // Which child of a node at Depth holds the deepest cell (Cx, Cy).
  int Quadrant(uint32_t Cx, uint32_t Cy, int Depth) const {
    const int shift = depth_ - 1 - Depth;
    return static_cast<int>(((Cy >> shift) & 1) * 2 + ((Cx >> shift) & 1));
  }

  std::vector<TBox> boxes_;
  std::vector<TNode> nodes_;
  std::vector<int32_t> items_;
  int depth_ = 0;                                      // the deepest depth in use
  double lat0_ = 1, lat1_ = 0, lon0_ = 1, lon1_ = 0;  // empty: no position inside
};

}  // namespace QEL_geoatlas
