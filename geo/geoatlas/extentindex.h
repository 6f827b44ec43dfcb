// An index on the geographic extents of many maps: which maps may contain a
// position, without looking at every map.
//
// Method: a hierarchical grid over the bounding box of all extents. Level L
// divides that box into 2^L x 2^L cells; each map's extent (the latitude and
// longitude box of its four corners) goes to the finest level whose cells are
// at least as large as the extent, so it lands in at most 2 x 2 cells there.
// A query visits one cell per occupied level (about log2 of the ratio of the
// largest to the smallest map, at most 21 levels) and hands back the maps
// whose extent box holds the position, borders included. Building is
// O(n log n); a query costs O(levels + maps reported). Cells are kept in a
// flat array where a level is densely used and in a sorted key list (binary
// search) where it is not, so memory stays O(n) for any mix of map sizes.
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
    if (!(Lat >= lat0_ && Lat <= lat1_ && Long >= lon0_ && Long <= lon1_)) return;
    for (const TLevel& lv : levels_) {
      const uint64_t key = CellKey(lv.Level, Lat, Long);
      uint32_t from, to;
      if (!lv.Range(key, from, to)) continue;
      for (uint32_t i = from; i < to; ++i) {
        const int32_t k = lv.Items[i];
        const TBox& b = boxes_[static_cast<size_t>(k)];
        if (Lat >= b.Lat0 && Lat <= b.Lat1 && Long >= b.Lon0 && Long <= b.Lon1) Found(k);
      }
    }
  }

 private:
  struct TBox {
    double Lat0, Lat1, Lon0, Lon1;
  };
  struct TLevel {
    int Level = 0;
    bool Dense = false;
    std::vector<uint64_t> Keys;    // sparse: the occupied cells, ascending
    std::vector<uint32_t> Starts;  // dense: per cell, sparse: per key; one more at the end
    std::vector<int32_t> Items;
    bool Range(uint64_t Key, uint32_t& From, uint32_t& To) const;
  };
  int32_t Cell(int Level, double V, double V0, double Span) const;
  uint64_t CellKey(int Level, double Lat, double Long) const {
    const uint64_t n = uint64_t{1} << Level;
    return static_cast<uint64_t>(Cell(Level, Lat, lat0_, lat1_ - lat0_)) * n +
           static_cast<uint64_t>(Cell(Level, Long, lon0_, lon1_ - lon0_));
  }

  std::vector<TBox> boxes_;
  std::vector<TLevel> levels_;
  double lat0_ = 1, lat1_ = 0, lon0_ = 1, lon1_ = 0;  // empty: no position inside
};

}  // namespace QEL_geoatlas
