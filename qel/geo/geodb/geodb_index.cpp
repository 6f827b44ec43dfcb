// The five indexes: loading, checking, rebuilding, saving, maintaining and
// searching them, and the bounding-box search built on them.
#include <algorithm>
#include <climits>
#include <cmath>

#include <qel/geo/geodb/geodb.h>

namespace QEL_GeoDB {

namespace {

// Orders edge records by Value alone, so stable_sort and inplace_merge keep records with equal
// values in the order they already had, and lower_bound finds the first of a run of equal values.
bool ValueLess(const TIxLLRec& a, const TIxLLRec& b) { return a.Value < b.Value; }

// The 1-based position of a matching element or of the first greater one,
// by the binary search that stops at the first equal element it meets.
template <class Array, class Key>
int32_t ClosestPosition(const Array& Index, Key Value) {
  // An empty index answers 1, the position after nothing; the empty-database test expects exactly
  // that.
  if (Index.empty()) return 1;
  // Plain binary search over the whole array; when it ends without a match, mid is the last
  // element probed.
  int64_t lo = 0, hi = int64_t(Index.size()) - 1, mid = 0;
  while (lo <= hi) {
    mid = (lo + hi) / 2;
    const auto key = Index[mid].Value;
    if (Value > key) lo = mid + 1;
    else if (Value < key) hi = mid - 1;
    else break;
  }
  // Example over values 1, 3, 3, 5, 9 with Value 4: mid 2 (3) moves lo to 3, mid 3 (5) moves hi to
  // 2, the loop ends with mid 3, and 4 is not greater than 5, so the result is 4. With Value 10
  // the last probe is mid 4 (9) and the result is 6, one past the end. For Value 3 it may stop on
  // either 3.
  return static_cast<int32_t>(mid + 1 + (Value > Index[mid].Value ? 1 : 0));
}

// Where SortIxInto and SortIxItemIDInto put a key: the same search over the
// sorted part (all but the spare last slot).
template <class Array, class Key, class KeyOf>
size_t InsertPosition(const Array& Index, Key Value, KeyOf keyOf) {
  // hi starts at size minus 2, so the spare last slot that the caller has already appended stays
  // out of the search; an array holding only the spare slot yields position 0.
  int64_t lo = 0, hi = int64_t(Index.size()) - 2, mid = 0;
  if (hi < 0) return 0;
  while (lo <= hi) {
    mid = (lo + hi) / 2;
    const auto key = keyOf(Index[mid]);
    if (Value > key) lo = mid + 1;
    else if (Value < key) hi = mid - 1;
    else break;
  }
  // 0-based here. Example: {1, 3, 3, 7, spare} with key 3 stops at mid 1 and gives 1; {2, 8,
  // spare} with key 5 probes mid 0, then mid 1 (8) moves hi to 0, and 5 is not greater than 8, so
  // 1.
  return static_cast<size_t>(mid + (Value > keyOf(Index[mid]) ? 1 : 0));
}

// Presents the ItemID array through a Value member, so ClosestPosition can search it by ItemID
// without copying; it holds a reference and must not outlive the array it views.
struct TItemIDView {
  const TIxItemIDRecArray& a;
  struct TV {
    int32_t Value;
  };
  size_t size() const { return a.size(); }
  bool empty() const { return a.empty(); }
  TV operator[](size_t i) const { return {a[i].ItemID}; }
};

}  // namespace

// Edges 0 to 3 are the four edge indexes ix_edge_[0..3], which LoadIndexes reads from
// ix_files_[1..4]; any other number yields LongHigh.
float TGeoDB::EdgeValue(const TgdbData& Rec, int Edge) {
  switch (Edge) {
    case 0: return Rec.LatLow;
    case 1: return Rec.LatHigh;
    case 2: return Rec.LongLow;
    default: return Rec.LongHigh;
  }
}

// Precondition: the last slot is spare and everything before it is sorted. The array keeps its
// size, and whatever sat in the spare slot is overwritten. An empty array is left alone.
void TGeoDB::SortIxInto(TIxLLRecArray& Index, const TIxLLRec& Rec) {
  if (Index.empty()) return;
  const size_t p = InsertPosition(Index, Rec.Value, [](const TIxLLRec& r) { return r.Value; });
  // Shifts the elements from p on up by one place, into the spare slot, freeing slot p for Rec.
  std::move_backward(Index.begin() + p, Index.end() - 1, Index.end());
  Index[p] = Rec;
}

// Same contract as SortIxInto, keyed by ItemID.
void TGeoDB::SortIxItemIDInto(TIxItemIDRecArray& Index, const TIxItemIDRec& Rec) {
  if (Index.empty()) return;
  const size_t p = InsertPosition(Index, Rec.ItemID, [](const TIxItemIDRec& r) { return r.ItemID; });
  std::move_backward(Index.begin() + p, Index.end() - 1, Index.end());
  Index[p] = Rec;
}

void TGeoDB::InsertIntoIndex(int32_t Entry, const TgdbData& Data) {
  // Entry is 1-based; every index stores it 0-based.
  const TIxItemIDRec id{Data.ItemID, Entry - 1};
  // New items carry the greatest ItemID: appending keeps the order.
  if (ix_id_.empty() || ix_id_.back().ItemID < Data.ItemID) {
    ix_id_.push_back(id);
  } else {
    // An ItemID not above the last one: push_back provides the spare slot that SortIxItemIDInto
    // then fills in order.
    ix_id_.push_back(id);
    SortIxItemIDInto(ix_id_, id);
  }
  // Each edge index gets the record unsorted at its end; edge_sorted_ keeps its old count, so
  // Settle sorts the new tail only when that edge is next read.
  for (int e = 0; e < 4; ++e) ix_edge_[e].push_back({EdgeValue(Data, e), Entry - 1});
  // The cached boxes no longer match the table, so the next bounding-box search rebuilds them.
  InvalidateBoxes();
}

// edge_sorted_[Edge] counts the leading records already in order. Only records appended since are
// sorted, then merged in. Example: 5 sorted records plus 2 appended sorts just those 2 and merges
// 5 with 2.
void TGeoDB::Settle(int Edge) {
  auto& v = ix_edge_[Edge];
  const size_t sorted = edge_sorted_[Edge];
  if (sorted == v.size()) return;
  std::stable_sort(v.begin() + sorted, v.end(), ValueLess);
  // inplace_merge is stable, so among equal values the older records stay ahead of the new ones.
  std::inplace_merge(v.begin(), v.begin() + sorted, v.end(), ValueLess);
  edge_sorted_[Edge] = v.size();
}

void TGeoDB::SettleAll() {
  for (int e = 0; e < 4; ++e) Settle(e);
}

// Gives the 0-based position of Entry0's record in an edge index. It settles the edge, since
// lower_bound needs the whole array sorted, then looks up the table's value for that entry and
// walks the run of equal values. The binary part finds the record only while table_[Entry0] still
// holds the indexed value.
size_t TGeoDB::FindInEdgeIndex(int Edge, int32_t Entry0) {
  Settle(Edge);
  auto& v = ix_edge_[Edge];
  const float key = EdgeValue(table_[Entry0], Edge);
  auto it = std::lower_bound(v.begin(), v.end(), TIxLLRec{key, 0}, ValueLess);
  for (; it != v.end() && it->Value == key; ++it)
    if (it->Entry == Entry0) return static_cast<size_t>(it - v.begin());
  // The indexes are checked against the table whenever they are loaded, so
  // this is never reached; a linear search keeps a surprise harmless.
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i].Entry == Entry0) return i;
  Fail("index " + std::to_string(Edge + 1) + " has no record of entry " + std::to_string(Entry0 + 1) + ".");
}

// Takes an item out of all five indexes by its 1-based entry, leaving the entry numbers of other
// records unchanged; entries outside the table are ignored.
void TGeoDB::RemoveIndexEntries(int32_t Entry) {
  if (Entry < 1 || Entry > NumEntries()) return;
  const int32_t e0 = Entry - 1;
  // The ItemID index is sorted by ItemID, so binary search normally finds the record; if the
  // record found belongs to another entry, a linear search by entry takes over.
  auto id = std::lower_bound(ix_id_.begin(), ix_id_.end(), table_[e0].ItemID,
                             [](const TIxItemIDRec& r, int32_t v) { return r.ItemID < v; });
  if (id == ix_id_.end() || id->Entry != e0)
    id = std::find_if(ix_id_.begin(), ix_id_.end(), [&](const TIxItemIDRec& r) { return r.Entry == e0; });
  if (id != ix_id_.end()) ix_id_.erase(id);
  for (int e = 0; e < 4; ++e) {
    // FindInEdgeIndex settles the edge and erase keeps the order, so the whole array is sorted
    // afterwards and edge_sorted_ can take its full size.
    const size_t at = FindInEdgeIndex(e, e0);
    ix_edge_[e].erase(ix_edge_[e].begin() + static_cast<std::ptrdiff_t>(at));
    edge_sorted_[e] = ix_edge_[e].size();
  }
  InvalidateBoxes();
}

// --- Loading, checking, rebuilding and saving ------------------------------

void TGeoDB::LoadIndexes() {
  const size_t n = table_.size();
  auto load = [&](detail::TGdbFile& f, auto& array) {
    // A closed file, or any size other than exactly 8 bytes per table entry, rejects the index. A
    // file cut 3 bytes short, for example, is rebuilt.
    if (!f.IsOpen() || f.Size() != int64_t(n) * 8) return false;
    array.resize(n);
    // The file holds the records in their in-memory layout and is read as raw bytes.
    if (n > 0) f.ReadAt(array.data(), int64_t(n) * 8, 0);
    return true;
  };
  bool loaded = load(ix_files_[0], ix_id_);
  // Stops at the first index that fails; arrays may then be partly filled, but all of them are
  // rebuilt below.
  for (int e = 0; e < 4 && loaded; ++e) loaded = load(ix_files_[e + 1], ix_edge_[e]);
  // Loaded arrays are counted as sorted; IndexesMatchTable checks that claim before they are used.
  for (int e = 0; e < 4; ++e) edge_sorted_[e] = ix_edge_[e].size();
  if (loaded && IndexesMatchTable()) return;
  // Indexes lag behind after a crash with lazy writing, or are damaged: the
  // summary table has all they hold.
  BuildIndexesFromTable();
  // A read-only database rebuilds in memory only, and its files stay as they are.
  if (writable_) SaveAllIndexes();
}

// True only when each index lists every entry 0 to n-1 exactly once, each with the table's key,
// with ItemIDs strictly ascending and edge values non-decreasing.
bool TGeoDB::IndexesMatchTable() const {
  const size_t n = table_.size();
  // One flag per entry catches an entry listed twice.
  std::vector<uint8_t> seen(n);
  if (ix_id_.size() != n) return false;
  for (size_t j = 0; j < n; ++j) {
    const TIxItemIDRec& r = ix_id_[j];
    if (r.Entry < 0 || size_t(r.Entry) >= n || seen[r.Entry]) return false;
    seen[r.Entry] = 1;
    // Strictly ascending: two records with the same ItemID fail the check.
    if (table_[r.Entry].ItemID != r.ItemID || (j > 0 && ix_id_[j - 1].ItemID >= r.ItemID)) return false;
  }
  for (int e = 0; e < 4; ++e) {
    const auto& v = ix_edge_[e];
    if (v.size() != n) return false;
    std::fill(seen.begin(), seen.end(), 0);
    for (size_t j = 0; j < n; ++j) {
      const TIxLLRec& r = v[j];
      if (r.Entry < 0 || size_t(r.Entry) >= n || seen[r.Entry]) return false;
      seen[r.Entry] = 1;
      // Bitwise: the index must hold exactly the table's value (no NaN passes).
      const float want = EdgeValue(table_[r.Entry], e);
      // !(a <= b) is also true when either value is NaN, so an unordered pair fails too.
      if (std::memcmp(&want, &r.Value, sizeof want) != 0 || (j > 0 && !(v[j - 1].Value <= r.Value))) return false;
    }
  }
  return true;
}

// Recreates all five indexes from table_. ItemIDs are sorted; edges are stable-sorted, so records
// with equal values follow entry order. Every edge counts as fully sorted afterwards.
void TGeoDB::BuildIndexesFromTable() {
  const int32_t n = NumEntries();
  ix_id_.resize(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) ix_id_[k] = {table_[k].ItemID, k};
  std::sort(ix_id_.begin(), ix_id_.end(), [](const TIxItemIDRec& a, const TIxItemIDRec& b) { return a.ItemID < b.ItemID; });
  for (int e = 0; e < 4; ++e) {
    auto& v = ix_edge_[e];
    v.resize(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) v[k] = {EdgeValue(table_[k], e), k};
    std::stable_sort(v.begin(), v.end(), ValueLess);
    edge_sorted_[e] = v.size();
  }
  InvalidateBoxes();
}

void TGeoDB::RecalcIndexes() {
  if (!IsOpen()) return;
  BuildIndexesFromTable();
  // In lazy mode the rebuilt indexes reach the files only when they are saved later.
  if (!lazy_ && writable_) SaveAllIndexes();
}

void TGeoDB::SaveIndex(int32_t Index) {
  // Index 0 is the ItemID index and 1 to 4 are edges 0 to 3. Other numbers, or a closed or
  // read-only database, do nothing.
  if (!IsOpen() || !writable_ || Index < 0 || Index > 4) return;
  detail::TGdbFile& f = ix_files_[Index];
  int64_t bytes;
  if (Index == kIxID) {
    bytes = int64_t(ix_id_.size()) * 8;
    if (bytes > 0) f.WriteAt(ix_id_.data(), bytes, 0);
  } else {
    // Settling first means the file always holds a fully sorted index.
    Settle(Index - 1);
    bytes = int64_t(ix_edge_[Index - 1].size()) * 8;
    if (bytes > 0) f.WriteAt(ix_edge_[Index - 1].data(), bytes, 0);
  }
  // Truncating after the write drops records left over from a longer earlier index; an empty index
  // writes nothing and truncates to 0 bytes. A file left longer than 8 bytes per entry is rejected
  // by LoadIndexes and rebuilt.
  f.Truncate(bytes);
}

void TGeoDB::SaveAllIndexes() {
  for (int i = 0; i < 5; ++i) SaveIndex(i);
}

// --- Accessors and searches --------------------------------------------------

TIxItemIDRec TGeoDB::GetIxItemID(int32_t i) const {
  // Empty index: a zero record.
  if (ix_id_.empty()) return {0, 0};
  // i is clamped to 1..size: 0 gives the first record, a number past the end gives the last.
  const TIxItemIDRec& r = ix_id_[std::clamp<int64_t>(i, 1, int64_t(ix_id_.size())) - 1];
  return {r.ItemID, r.Entry + 1};
}

// For one edge, defines a clamped 1-based accessor that returns 1-based entries, and the
// closest-position search; both settle the edge first.
#define QEL_GEODB_EDGE_ACCESS(Name, Edge)                                               \
  TIxLLRec TGeoDB::GetIx##Name(int32_t i) {                                             \
    Settle(Edge);                                                                       \
    const auto& v = ix_edge_[Edge];                                                     \
    if (v.empty()) return {0, 0};                                                       \
    const TIxLLRec& r = v[std::clamp<int64_t>(i, 1, int64_t(v.size())) - 1];            \
    return {r.Value, r.Entry + 1};                                                      \
  }                                                                                     \
  int32_t TGeoDB::GetClosest##Name##Ix(double Value) {                                  \
    Settle(Edge);                                                                       \
    return ClosestPosition(ix_edge_[Edge], Value);                                      \
  }
QEL_GEODB_EDGE_ACCESS(LatLow, 0)
QEL_GEODB_EDGE_ACCESS(LatHigh, 1)
QEL_GEODB_EDGE_ACCESS(LongLow, 2)
QEL_GEODB_EDGE_ACCESS(LongHigh, 3)
#undef QEL_GEODB_EDGE_ACCESS

int32_t TGeoDB::SearchForItemID(int32_t ItemID) const {
  // The 1-based entry of the item, or 0 when no item has that ItemID.
  auto it = std::lower_bound(ix_id_.begin(), ix_id_.end(), ItemID,
                             [](const TIxItemIDRec& r, int32_t v) { return r.ItemID < v; });
  return it != ix_id_.end() && it->ItemID == ItemID ? it->Entry + 1 : 0;
}

// Same rule as the edge searches: a matching position or the first greater one, 1-based; an empty
// index gives 1.
int32_t TGeoDB::GetClosestItemIDIx(int32_t ItemID) const { return ClosestPosition(TItemIDView{ix_id_}, ItemID); }

int32_t TGeoDB::SearchData(const TgdbName& Name, TgdbItem ItemType, int32_t IntAttrib1, uint8_t Category) const {
  // The query is cut to the stored length, so a longer query still matches the cut name. The scan
  // runs in table order and returns the first match 1-based, or 0.
  const std::string name = Name.substr(0, kMaxNameLength);
  for (size_t k = 0; k < table_.size(); ++k) {
    const TgdbData& r = table_[k];
    if (r.ItemType == ItemType && r.IntAttrib1 == IntAttrib1 && r.Category == Category && r.Name.Str() == name)
      return static_cast<int32_t>(k + 1);
  }
  return 0;
}

int32_t TGeoDB::SearchData(const TgdbName& Name) const {
  const std::string name = Name.substr(0, kMaxNameLength);
  for (size_t k = 0; k < table_.size(); ++k)
    if (table_[k].Name.Str() == name) return static_cast<int32_t>(k + 1);
  return 0;
}

// Builds the box lists SearchBoundingBox reads, one ordered by LatLow and one by LongLow; edges 0
// and 2 are settled because the lists are taken in those index orders.
void TGeoDB::BuildBoxes() {
  Settle(0);
  Settle(2);
  const size_t n = table_.size();
  // The extent beyond which an item counts as unusually large: at most one
  // item in a thousand is scanned apart, so the strip searched for the rest
  // is widened only by the extent of ordinary items.
  auto limit = [&](int lowEdge) {
    std::vector<double> extents;
    extents.reserve(n);
    for (const TgdbData& r : table_) {
      const double ext = double(EdgeValue(r, lowEdge + 1)) - double(EdgeValue(r, lowEdge));
      // Negative extents, such as the inverted box of an item without coordinates, count as 0;
      // infinite and NaN extents are left out.
      if (std::isfinite(ext)) extents.push_back(std::max(ext, 0.0));
    }
    if (extents.empty()) return 0.0;
    // keep is the position of the extent that has n/1000 larger ones beyond it. Example: 3000
    // extents give keep 2996, so at most the 3 largest exceed the cut. Below 1000 extents keep is
    // the last position, and no item is set apart.
    const size_t keep = extents.size() - extents.size() / 1000 - 1;
    std::nth_element(extents.begin(), extents.begin() + static_cast<std::ptrdiff_t>(keep), extents.end());
    return extents[keep];
  };
  auto build = [&](int lowEdge, std::vector<TBox>& ordinary, std::vector<TBox>& big, float& maxExtent) {
    const double cut = limit(lowEdge);
    ordinary.clear();
    big.clear();
    ordinary.reserve(n);
    double widest = 0;
    // Walking the settled edge index keeps each ordinary list sorted by its low edge, which the
    // partition_point searches need.
    for (const TIxLLRec& ix : ix_edge_[lowEdge]) {
      const TgdbData& r = table_[ix.Entry];
      const TBox b{r.LatLow, r.LatHigh, r.LongLow, r.LongHigh, ix.Entry, 1u << r.ItemType};
      const double ext = double(EdgeValue(r, lowEdge + 1)) - double(EdgeValue(r, lowEdge));
      // Items wider than the cut, or with a non-finite extent, go to the big list, which every
      // search scans in full.
      if (std::isfinite(ext) && ext <= cut) {
        ordinary.push_back(b);
        widest = std::max(widest, ext);
      } else {
        big.push_back(b);
      }
    }
    maxExtent = static_cast<float>(widest);
    // Rounding the widest extent to float must not make it smaller.
    if (double(maxExtent) < widest) maxExtent = std::nextafter(maxExtent, INFINITY);
  };
  build(0, by_lat_, big_lat_, max_lat_extent_);
  build(2, by_long_, big_long_, max_long_extent_);
  boxes_valid_ = true;
}

// Collects the 1-based entries whose boxes meet the query box, edges included, and whose kind bit
// is in KindMask, then returns their count. Any NaN bound, or a closed database, gives 0.
int32_t TGeoDB::SearchBoundingBox(double LatLow, double LatHigh, double LongLow, double LongHigh,
                                  std::vector<int32_t>& Entries, uint32_t KindMask) {
  Entries.clear();
  if (!IsOpen() || std::isnan(LatLow) || std::isnan(LatHigh) || std::isnan(LongLow) || std::isnan(LongHigh)) return 0;
  // Bounds given in the wrong order are swapped, so 11 to 10 searches 10 to 11.
  if (LatLow > LatHigh) std::swap(LatLow, LatHigh);
  if (LongLow > LongHigh) std::swap(LongLow, LongHigh);
  if (!boxes_valid_) BuildBoxes();
  auto hits = [&](const TBox& b) {
    return (b.KindBit & KindMask) != 0 && double(b.LatHigh) >= LatLow && double(b.LatLow) <= LatHigh &&
           double(b.LongHigh) >= LongLow && double(b.LongLow) <= LongHigh;
  };
  // The candidates of one ordering: items whose low edge lies within the
  // query strip widened by the largest ordinary extent.
  auto strip = [](const std::vector<TBox>& v, float TBox::*low, double from, double to, double widest) {
    // first is the first item whose low edge plus the widest ordinary extent reaches the query's
    // low bound; items before it end before the query. last is the first item whose low edge lies
    // past the high bound. Example: with widest 3 and a query from 10 to 11, the candidates are
    // the items with low edges from 7 to 11. Both predicates are monotone because the list is
    // sorted by low edge.
    auto first = std::partition_point(v.begin(), v.end(), [&](const TBox& b) { return double(b.*low) + widest < from; });
    auto last = std::partition_point(first, v.end(), [&](const TBox& b) { return double(b.*low) <= to; });
    return std::make_pair(first, last);
  };
  const auto lat = strip(by_lat_, &TBox::LatLow, LatLow, LatHigh, max_lat_extent_);
  const auto lon = strip(by_long_, &TBox::LongLow, LongLow, LongHigh, max_long_extent_);
  // Uses the ordering with fewer candidates. That ordering's big list is scanned too, since its
  // items are not in the strip.
  const bool useLat = (lat.second - lat.first) + big_lat_.size() <= (lon.second - lon.first) + big_long_.size();
  const auto range = useLat ? lat : lon;
  for (auto it = range.first; it != range.second; ++it)
    if (hits(*it)) Entries.push_back(it->Entry0 + 1);
  for (const TBox& b : useLat ? big_lat_ : big_long_)
    if (hits(b)) Entries.push_back(b.Entry0 + 1);
  // Sorting makes the result the same whichever ordering was used.
  std::sort(Entries.begin(), Entries.end());
  return static_cast<int32_t>(Entries.size());
}

}  // namespace QEL_GeoDB
