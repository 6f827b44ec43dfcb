/*
 * Implements TStringArray. Each cell is a 32-bit handle into paged byte storage, where a text is
 * stored as a length byte followed by its bytes, and each logical row reaches its stored row
 * through order_. Reads and writes translate the row through order_ and then use TextOf or Store.
 * Sort, SetSortOrder and UnSort rewrite only order_, while Resize, InsertRow, RemoveRow and
 * CommitSorting move stored cells and row attributes. Store only appends or overwrites in place,
 * so GarbageCollection or Clear is what reclaims abandoned space. Edits, attribute and size
 * changes, Sort and UnSort end with Changed, which fires OnChange.
 */
#include <qel/base/dstruct/strarray.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include <qel/base/stringl/stringl_case.h>
#include <qel/base/stringl/stringl_trim.h>
#include <qel/platform/textfile/textfile_numbers.h>

namespace QEL_dstruct {

namespace {

constexpr size_t kMaxText = 255;
// A page with less room than this is passed over by new texts: the longest
// text and its length byte would not fit.
constexpr int32_t kRoomForAnyText = static_cast<int32_t>(kMaxText) + 1;

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// The first 8 bytes of a key, big-endian, so integer order is byte order.
uint64_t Prefix(const std::string& Key) {
  uint64_t p = 0;
  // Keys shorter than 8 bytes are padded with zero bytes. So "ab" and "ab\0" get the same prefix,
  // and the full compare decides between them.
  for (size_t k = 0; k < 8; ++k) p = (p << 8) | (k < Key.size() ? static_cast<unsigned char>(Key[k]) : 0u);
  return p;
}

}  // namespace

TStringArray::TStringArray(QEL_platform::TComponent* AOwner) : TComponent(AOwner) {
  try {
    // Sizes come from the member defaults: 2 columns (including column 0) times 10 stored rows.
    cells_.assign(static_cast<size_t>(ncols_ + 1) * static_cast<size_t>(capacity_), 0);
    order_.resize(static_cast<size_t>(capacity_));
    row_attr_.assign(static_cast<size_t>(capacity_), 0);
    col_attr_.assign(static_cast<size_t>(ncols_ + 1), 0);
    IdentityOrder();
    ResetHeap();
  } catch (const std::bad_alloc&) {
    throw EQELDStructError("Class TStringArray: failed to initialize (out of memory)");
  }
}

void TStringArray::ResetHeap() {
  // Page 0 starts empty, with its first free offset at 1. No handle can be 0, because offsets are
  // 1-based and page numbers are stored plus one.
  pages_.assign(1, std::vector<uint8_t>(kPageSize, 0));
  fill_.assign(1, 1);
}

void TStringArray::Adopt(TStringArray& Other) {
  std::swap(ncols_, Other.ncols_);
  std::swap(nrows_, Other.nrows_);
  std::swap(capacity_, Other.capacity_);
  cells_.swap(Other.cells_);
  order_.swap(Other.order_);
  row_attr_.swap(Other.row_attr_);
  col_attr_.swap(Other.col_attr_);
  pages_.swap(Other.pages_);
  fill_.swap(Other.fill_);
  Changed();
}

void TStringArray::IdentityOrder() {
  // Every slot up to capacity_ is filled, not just nrows_ of them, so rows added within capacity
  // already have a valid entry.
  for (int32_t r = 0; r < capacity_; ++r) order_[static_cast<size_t>(r)] = r + 1;
}

void TStringArray::Changed() {
  if (OnChange) OnChange(this);
}

std::string TStringArray::TextOf(uint32_t Handle) const {
  if (Handle == 0) return {};
  // A handle is (page + 1) * 65536 + the 1-based offset of the length byte. For example, 65537 is
  // page 0, offset 1: the length is at page[0] and the text starts at page[1].
  const std::vector<uint8_t>& page = pages_[(Handle >> 16) - 1];
  const size_t at = (Handle & 0xFFFF) - 1;
  return std::string(reinterpret_cast<const char*>(&page[at + 1]), page[at]);
}

uint32_t TStringArray::Store(uint32_t Handle, const std::string& Text) {
  const size_t n = std::min(Text.size(), kMaxText);
  if (Handle != 0) {
    std::vector<uint8_t>& page = pages_[(Handle >> 16) - 1];
    const size_t at = (Handle & 0xFFFF) - 1;
    // The new text fits in the old slot when it is no longer than the old length. Any bytes beyond
    // the new length stay unused until GarbageCollection runs.
    if (page[at] >= n) {  // fits where the old text was
      page[at] = static_cast<uint8_t>(n);
      if (n > 0) std::memcpy(&page[at + 1], Text.data(), n);
      return Handle;
    }
  }
  // First fit among the pages that still have room for any text; pages that
  // are nearly full are left as they are (their last few bytes stay unused).
  size_t p = 0;
  // A page is taken only while its free room, kPageSize - fill_, exceeds both n and 256. So a page
  // with fill_ 32600 has 168 bytes left and is passed over even for a one-byte text.
  while (p < pages_.size() && !(static_cast<int32_t>(n) < kPageSize - fill_[p] && kPageSize - fill_[p] > kRoomForAnyText))
    ++p;
  if (p == pages_.size()) {
    pages_.emplace_back(kPageSize, 0);
    fill_.push_back(1);
  }
  const int32_t f = fill_[p];
  std::vector<uint8_t>& page = pages_[p];
  page[static_cast<size_t>(f - 1)] = static_cast<uint8_t>(n);
  if (n > 0) std::memcpy(&page[static_cast<size_t>(f)], Text.data(), n);
  // fill_ advances by the length byte plus the text. A first text of 5 bytes on a fresh page
  // yields handle p*65536+65537 and moves fill_ to 7.
  fill_[p] = f + static_cast<int32_t>(n) + 1;
  return static_cast<uint32_t>(p + 1) * 65536u + static_cast<uint32_t>(f);
}

std::string TStringArray::GetString(int32_t Col, int32_t Row) const {
  if (!InRange(Col, Row)) return {};
  return TextOf(cells_[CellIndex(Col, order_[static_cast<size_t>(Row - 1)])]);
}

void TStringArray::SetString(int32_t Col, int32_t Row, const std::string& Text) {
  if (!InRange(Col, Row)) return;
  uint32_t& cell = cells_[CellIndex(Col, order_[static_cast<size_t>(Row - 1)])];
  cell = Store(cell, Text);
  Changed();
}

double TStringArray::GetAsNumber(int32_t Col, int32_t Row) const {
  const std::string stored = GetString(Col, Row);
  std::string s = QEL_stringl::StripLTBlanks(stored);
  // Commas become dots before parsing, so "1,5" reads as 1.5. The error message quotes the
  // unmodified stored text.
  std::replace(s.begin(), s.end(), ',', '.');
  if (s.empty()) return 0;
  double x;
  if (!QEL_platform::ParseRealToken(s, x))
    throw EQELDStructError("Class TStringArray: invalid numeric string: [" + std::to_string(Col) + "," +
                           std::to_string(Row) + "]: " + stored);
  return x;
}

uint8_t TStringArray::GetRowAttrib(int32_t Row) const {
  // Row attributes are indexed by stored row, so a row keeps its attribute when the sort order
  // shows it elsewhere.
  return Row >= 1 && Row <= nrows_ ? row_attr_[static_cast<size_t>(order_[static_cast<size_t>(Row - 1)] - 1)] : 0;
}

void TStringArray::SetRowAttrib(int32_t Row, uint8_t Value) {
  if (Row < 1 || Row > nrows_) return;
  row_attr_[static_cast<size_t>(order_[static_cast<size_t>(Row - 1)] - 1)] = Value;
  Changed();
}

uint8_t TStringArray::GetColAttrib(int32_t Col) const {
  return Col >= 1 && Col <= ncols_ ? col_attr_[static_cast<size_t>(Col)] : 0;
}

void TStringArray::SetColAttrib(int32_t Col, uint8_t Value) {
  if (Col < 1 || Col > ncols_) return;
  col_attr_[static_cast<size_t>(Col)] = Value;
  Changed();
}

int32_t TStringArray::GetSortOrder(int32_t Row) const {
  return Row >= 1 && Row <= nrows_ ? order_[static_cast<size_t>(Row - 1)] : -1;
}

void TStringArray::SetSortOrder(int32_t Row, int32_t Value) {
  if (Row < 1 || Row > nrows_ || Value < 1 || Value > nrows_) return;
  // order_ is a permutation of 1..nrows_ and Value lies in that range, so find always lands inside
  // the first nrows_ entries.
  const auto shown = std::find(order_.begin(), order_.begin() + nrows_, Value);
  std::swap(order_[static_cast<size_t>(Row - 1)], *shown);
}

bool TStringArray::SetSortOrder(const QEL_qelbase::TIntArray& Order) {
  if (Order.size() != static_cast<size_t>(nrows_)) return false;
  // seen is indexed by value. A second occurrence of any value rejects the whole order before
  // order_ is touched.
  std::vector<bool> seen(static_cast<size_t>(nrows_) + 1, false);
  for (int32_t v : Order) {
    if (v < 1 || v > nrows_ || seen[static_cast<size_t>(v)]) return false;
    seen[static_cast<size_t>(v)] = true;
  }
  std::copy(Order.begin(), Order.end(), order_.begin());
  return true;
}

bool TStringArray::Resize(int32_t Cols, int32_t Rows) {
  // An unchanged size returns at once, without touching the order and without notifying.
  if (Cols == ncols_ && Rows == nrows_) return true;
  if (Cols <= 0 || Rows <= 0) return false;
  try {
    // A rebuild is needed when the column count changes or when the rows outgrow the allocation.
    // Otherwise the existing buffers are reused.
    if (Cols != ncols_ || Rows > capacity_) {
      const int32_t capacity =
          static_cast<int32_t>(static_cast<int64_t>(alloc_rows_by_) * ((Rows - 1) / alloc_rows_by_ + 1));
      std::vector<uint32_t> cells(static_cast<size_t>(Cols + 1) * static_cast<size_t>(capacity), 0);
      std::vector<int32_t> order(static_cast<size_t>(capacity));
      std::vector<uint8_t> row_attr(static_cast<size_t>(capacity), 0);
      std::vector<uint8_t> col_attr(static_cast<size_t>(Cols + 1), 0);
      const int32_t keep_rows = std::min(nrows_, Rows);
      for (int32_t c = 0; c <= std::min(ncols_, Cols); ++c)
        std::copy_n(&cells_[CellIndex(c, 1)], keep_rows, &cells[static_cast<size_t>(c) * static_cast<size_t>(capacity)]);
      std::copy_n(row_attr_.begin(), keep_rows, row_attr.begin());
      std::copy_n(col_attr_.begin(), std::min(ncols_, Cols) + 1, col_attr.begin());
      cells_.swap(cells);
      order_.swap(order);
      row_attr_.swap(row_attr);
      col_attr_.swap(col_attr);
      capacity_ = capacity;
    } else {
      const int32_t lo = std::min(nrows_, Rows) + 1, hi = std::max(nrows_, Rows);
      // The stored rows between the old and new counts are cleared. When growing, this leaves the
      // new rows empty; when shrinking, it leaves the dropped rows empty for later growth.
      for (int32_t c = 0; c <= ncols_; ++c) std::fill(&cells_[CellIndex(c, lo)], &cells_[CellIndex(c, hi)] + 1, 0u);
      std::fill(row_attr_.begin() + (lo - 1), row_attr_.begin() + hi, 0);
    }
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  ncols_ = Cols;
  nrows_ = Rows;
  // Every successful resize resets the order to identity, so logical row r shows stored row r
  // afterwards.
  IdentityOrder();
  Changed();
  return true;
}

int32_t TStringArray::AddRow() {
  Resize(ncols_, nrows_ + 1);
  // If the resize fails, this returns the unchanged row count.
  return nrows_;
}

void TStringArray::InsertRow(int32_t Row) {
  if (Row < 1 || Row > nrows_) return;
  // The order is copied first because Resize resets order_ to identity.
  std::vector<int32_t> order(order_.begin(), order_.begin() + nrows_);
  const int32_t stored = order[static_cast<size_t>(Row - 1)];
  // OnChange is held back so the resize does not notify before the rows have been shifted. The
  // single Changed at the end reports the whole insertion.
  const auto silenced = std::move(OnChange);
  OnChange = nullptr;
  const bool grown = Resize(ncols_, nrows_ + 1);
  OnChange = silenced;
  if (!grown) return;
  // The new row takes the stored place of the row it is inserted before; the
  // stored rows from there move down by one and the order follows them.
  for (int32_t c = 0; c <= ncols_; ++c) {
    uint32_t* column = &cells_[CellIndex(c, 1)];
    // Stored rows stored..nrows_-1 move down one place, and slot stored is emptied for the new
    // row. For example, with order [3,1,2] and Row 2, stored is 1; stored rows 1..3 become 2..4.
    std::copy_backward(column + stored - 1, column + nrows_ - 1, column + nrows_);
    column[stored - 1] = 0;
  }
  std::copy_backward(row_attr_.begin() + stored - 1, row_attr_.begin() + nrows_ - 1, row_attr_.begin() + nrows_);
  row_attr_[static_cast<size_t>(stored - 1)] = 0;
  // In the same example, entries at or past stored shift with their rows, so [3,1,2] becomes
  // [4,2,3]. Inserting stored 1 at position 2 then gives [4,1,2,3].
  for (int32_t& s : order)
    if (s >= stored) ++s;
  order.insert(order.begin() + (Row - 1), stored);
  std::copy(order.begin(), order.end(), order_.begin());
  Changed();
}

void TStringArray::RemoveRow(int32_t Row) {
  if (Row < 1 || Row > nrows_) return;
  const int32_t stored = order_[static_cast<size_t>(Row - 1)];
  // The last remaining row is only blanked: the array keeps one row.
  if (nrows_ == 1) {
    for (int32_t c = 0; c <= ncols_; ++c) cells_[CellIndex(c, 1)] = 0;
    row_attr_[0] = 0;
    Changed();
    return;
  }
  for (int32_t c = 0; c <= ncols_; ++c) {
    uint32_t* column = &cells_[CellIndex(c, 1)];
    // Stored rows after the removed one move up a place, and the freed last slot is cleared.
    std::copy(column + stored, column + nrows_, column + stored - 1);
    column[nrows_ - 1] = 0;
  }
  std::copy(row_attr_.begin() + stored, row_attr_.begin() + nrows_, row_attr_.begin() + stored - 1);
  row_attr_[static_cast<size_t>(nrows_ - 1)] = 0;
  order_.erase(order_.begin() + (Row - 1));
  // The erase shortened order_ by one entry. Pushing one back keeps order_ at capacity_ entries,
  // and the tail is then rewritten as identity.
  order_.push_back(0);
  for (int32_t r = 0; r < nrows_ - 1; ++r)
    if (order_[static_cast<size_t>(r)] > stored) --order_[static_cast<size_t>(r)];
  --nrows_;
  for (int32_t r = nrows_; r < capacity_; ++r) order_[static_cast<size_t>(r)] = r + 1;
  Changed();
}

void TStringArray::CopyRow(int32_t Source, int32_t Dest) {
  if (Source < 1 || Source > nrows_ || Dest < 1 || Dest > nrows_ || Source == Dest) return;
  const int32_t from = order_[static_cast<size_t>(Source - 1)], to = order_[static_cast<size_t>(Dest - 1)];
  for (int32_t c = 0; c <= ncols_; ++c) {
    uint32_t& cell = cells_[CellIndex(c, to)];
    const uint32_t source = cells_[CellIndex(c, from)];
    // TextOf returns a copy of the source text before Store runs, even if Store adds a page.
    // Copying an empty source sets the destination cell to 0 and abandons its old text.
    cell = source == 0 ? 0 : Store(cell, TextOf(source));
  }
  row_attr_[static_cast<size_t>(to - 1)] = row_attr_[static_cast<size_t>(from - 1)];
  Changed();
}

bool TStringArray::RowEmpty(int32_t Row) const {
  if (Row < 1 || Row > nrows_) return true;
  for (int32_t c = 1; c <= ncols_; ++c)
    if (GetString(c, Row).find_first_not_of(' ') != std::string::npos) return false;
  return true;
}

bool TStringArray::ColumnEmpty(int32_t Col) const {
  if (Col < 0 || Col > ncols_) return true;
  for (int32_t r = 1; r <= nrows_; ++r)
    if (GetString(Col, r).find_first_not_of(' ') != std::string::npos) return false;
  return true;
}

void TStringArray::Fill(const std::string& Text) {
  if (Text.empty()) {
    // Clear also resets the attributes, the order and the heap, not just the cells.
    Clear();
    return;
  }
  for (int32_t c = 0; c <= ncols_; ++c)
    for (int32_t r = 1; r <= nrows_; ++r) {
      uint32_t& cell = cells_[CellIndex(c, r)];
      cell = Store(cell, Text);
    }
  Changed();
}

void TStringArray::Clear() {
  // All handles are zeroed before the heap is reset, so no cell is left pointing into a discarded
  // page.
  std::fill(cells_.begin(), cells_.end(), 0u);
  std::fill(row_attr_.begin(), row_attr_.end(), 0);
  std::fill(col_attr_.begin(), col_attr_.end(), 0);
  IdentityOrder();
  ResetHeap();
}

bool TStringArray::FindIn(const std::string& FindStr, bool MatchCase, bool Exact, int32_t ColLow, int32_t ColHigh,
                          int32_t RowLow, int32_t RowHigh, int32_t& FoundCol, int32_t& FoundRow) const {
  // Either column bound at -1 selects all columns. The row range defaults only when both row
  // bounds are -1.
  if (ColLow == -1 || ColHigh == -1) {
    ColLow = 0;
    ColHigh = ncols_;
  }
  if (RowLow == -1 && RowHigh == -1) {
    RowLow = 1;
    RowHigh = nrows_;
  }
  ColLow = Clamp(ColLow, 0, ncols_);
  ColHigh = Clamp(ColHigh, 0, ncols_);
  RowLow = Clamp(RowLow, 1, nrows_);
  RowHigh = Clamp(RowHigh, 1, nrows_);
  if (ColLow > ColHigh) std::swap(ColLow, ColHigh);
  if (RowLow > RowHigh) std::swap(RowLow, RowHigh);
  // An empty substring would match the first cell scanned, so a non-exact search for "" finds
  // nothing. An exact search for "" finds the first empty cell.
  if (!Exact && FindStr.empty()) return false;
  const std::string wanted = MatchCase ? FindStr : QEL_stringl::LowerCase(FindStr);
  for (int32_t r = RowLow; r <= RowHigh; ++r)
    for (int32_t c = ColLow; c <= ColHigh; ++c) {
      const std::string text = MatchCase ? GetString(c, r) : QEL_stringl::LowerCase(GetString(c, r));
      if (Exact ? text == wanted : text.find(wanted) != std::string::npos) {
        FoundCol = c;
        FoundRow = r;
        return true;
      }
    }
  return false;
}

bool TStringArray::FindCell(const std::string& FindStr, bool MatchCase, int32_t ColLow, int32_t ColHigh,
                            int32_t RowLow, int32_t RowHigh, int32_t& FoundCol, int32_t& FoundRow) const {
  return FindIn(FindStr, MatchCase, false, ColLow, ColHigh, RowLow, RowHigh, FoundCol, FoundRow);
}

bool TStringArray::FindCellExact(const std::string& FindStr, bool MatchCase, int32_t ColLow, int32_t ColHigh,
                                 int32_t RowLow, int32_t RowHigh, int32_t& FoundCol, int32_t& FoundRow) const {
  return FindIn(FindStr, MatchCase, true, ColLow, ColHigh, RowLow, RowHigh, FoundCol, FoundRow);
}

std::string TStringArray::SortKey(const std::string& Text) {
  std::string out;
  BeforeSortExchange(Text, out);
  return QEL_stringl::LowerCase(std::move(out));
}

bool TStringArray::FindCellInSortedColumn(const std::string& FindStr, bool MatchCase, int32_t Col, int32_t RowLow,
                                          int32_t RowHigh, bool Ascending, int32_t& FoundRow) {
  Col = Clamp(Col, 0, ncols_);
  if (RowLow == -1 && RowHigh == -1) {
    RowLow = 1;
    RowHigh = nrows_;
  }
  RowLow = Clamp(RowLow, 1, nrows_);
  RowHigh = Clamp(RowHigh, 1, nrows_);
  if (RowLow > RowHigh) std::swap(RowLow, RowHigh);
  const std::string key = SortKey(FindStr);
  // The key of a cell against the wanted key; without a transform the
  // lower-cased text is compared in place, with no copy.
  auto compareCell = [&](int32_t Row) {
    // With a transform, the full sort key is built for each probe. The fast path below compares
    // unsigned bytes, the same order that std::string::compare uses for the keys that Sort builds.
    if (OnBeforeSortExchange) return SortKey(GetString(Col, Row)).compare(key);
    const uint32_t handle = cells_[CellIndex(Col, order_[static_cast<size_t>(Row - 1)])];
    const uint8_t* text = handle == 0 ? nullptr : &pages_[(handle >> 16) - 1][(handle & 0xFFFF) - 1];
    const size_t n = text == nullptr ? 0 : text[0];
    for (size_t k = 0; k < n && k < key.size(); ++k) {
      const auto a = static_cast<unsigned char>(QEL_stringl::LowerCaseChar(static_cast<char>(text[k + 1])));
      const auto b = static_cast<unsigned char>(key[k]);
      if (a != b) return a < b ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter one comes first; equal lengths mean the
    // keys are equal.
    return n < key.size() ? -1 : n > key.size() ? 1 : 0;
  };
  // The first row of the range whose key does not come before the wanted key.
  int32_t lo = RowLow, hi = RowHigh + 1;
  // This is a lower bound. In an ascending column it skips rows whose key comes before the wanted
  // key; in a descending column it skips rows whose key comes after it. Either way lo ends at the
  // first row that could match.
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const int cmp = compareCell(mid);
    if (Ascending ? cmp < 0 : cmp > 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  FoundRow = lo;
  const std::string wanted = MatchCase ? FindStr : QEL_stringl::LowerCase(FindStr);
  for (int32_t r = lo; r <= RowHigh; ++r) {
    // Only the run of rows whose key equals the wanted key is scanned. Within that run the raw
    // text decides, because different texts can share a key once lower-cased or transformed.
    if (compareCell(r) != 0) break;
    const std::string text = GetString(Col, r);
    if ((MatchCase ? text : QEL_stringl::LowerCase(text)) == wanted) {
      // The first of a run of equal texts, which may begin above the range.
      while (r > 1 && GetString(Col, r - 1) == text) --r;
      FoundRow = r;
      return true;
    }
  }
  return false;
}

void TStringArray::BeforeSortExchange(const std::string& InString, std::string& OutString) {
  OutString = InString;
  if (OnBeforeSortExchange) OnBeforeSortExchange(this, InString, OutString);
}

void TStringArray::Sort(int32_t Col, int32_t Col2, bool Ascending) {
  if (OnPercentDone) OnPercentDone(this, 0);
  const int32_t n = nrows_;
  int64_t total = 0;
  for (int32_t g = n;;) {
    // This loop counts the comparisons of every pass down to gap 1, plus n for one more pass. For
    // n = 10 the gaps are 7, 5, 3, 2, 1, giving 3 + 5 + 7 + 8 + 9 + 10 = 42. Further gap-1 passes
    // can push done past total, which is why the final call reports 100 on its own.
    g = static_cast<int32_t>(g / 1.3);
    if (g == 0) g = 1;
    total += n - g;
    if (g == 1) break;
  }
  total += n;
  if (n > 1) {
    // Keys once per stored row; the entries that the passes move carry the
    // first eight key bytes so most comparisons never touch the strings.
    const bool second = Col2 >= 1;
    std::vector<std::string> keys(static_cast<size_t>(n)), keys2(second ? static_cast<size_t>(n) : 0);
    struct TEntry {
      uint64_t prefix;
      int32_t stored;
    };
    std::vector<TEntry> entries(static_cast<size_t>(n));
    for (int32_t r = 1; r <= n; ++r) {
      const int32_t s = order_[static_cast<size_t>(r - 1)];
      std::string& key = keys[static_cast<size_t>(s - 1)];
      // Keys are indexed by stored row. A column outside 0..ncols_ sorts every row by the empty
      // key.
      key = SortKey(InRange(Col, 1) ? TextOf(cells_[CellIndex(Col, s)]) : std::string());
      if (second) keys2[static_cast<size_t>(s - 1)] = SortKey(Col2 <= ncols_ ? TextOf(cells_[CellIndex(Col2, s)]) : "");
      entries[static_cast<size_t>(r - 1)] = {Prefix(key), s};
    }
    // Whether entry a belongs after entry b in ascending order.
    auto compare = [&](const TEntry& a, const TEntry& b) {
      // Prefixes are big-endian over unsigned bytes, so they order exactly as the first 8 bytes of
      // the full keys do. The full key is compared only when the prefixes tie.
      if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
      int cmp = keys[static_cast<size_t>(a.stored - 1)].compare(keys[static_cast<size_t>(b.stored - 1)]);
      if (cmp == 0 && second)
        cmp = keys2[static_cast<size_t>(a.stored - 1)].compare(keys2[static_cast<size_t>(b.stored - 1)]);
      return cmp;
    };
    int32_t gap = n;
    int64_t done = 0;
    bool swapped;
    do {
      gap = static_cast<int32_t>(gap / 1.3);
      if (gap < 1) gap = 1;
      swapped = false;
      for (int32_t d = 0; d + gap < n; ++d) {
        const int cmp = compare(entries[static_cast<size_t>(d)], entries[static_cast<size_t>(d + gap)]);
        // A descending sort swaps on the opposite sign. Equal keys are never swapped, though
        // passes with larger gaps can still reorder them.
        if (Ascending ? cmp > 0 : cmp < 0) {
          std::swap(entries[static_cast<size_t>(d)], entries[static_cast<size_t>(d + gap)]);
          swapped = true;
        }
        ++done;
      }
      if (OnPercentDone)
        OnPercentDone(this, static_cast<int32_t>(std::nearbyint(static_cast<double>(done) / total * 100)));
    } while (gap != 1 || swapped);
    for (int32_t r = 0; r < n; ++r) order_[static_cast<size_t>(r)] = entries[static_cast<size_t>(r)].stored;
    Changed();
  }
  if (OnPercentDone) OnPercentDone(this, 100);
}

void TStringArray::UnSort() {
  IdentityOrder();
  Changed();
}

void TStringArray::CommitSorting() {
  // The cells and attributes are snapshotted first, because the permutation reads rows that this
  // loop has already overwritten.
  const std::vector<uint32_t> cells = cells_;
  const std::vector<uint8_t> attr = row_attr_;
  for (int32_t r = 1; r <= nrows_; ++r) {
    const int32_t from = order_[static_cast<size_t>(r - 1)];
    for (int32_t c = 0; c <= ncols_; ++c) cells_[CellIndex(c, r)] = cells[CellIndex(c, from)];
    row_attr_[static_cast<size_t>(r - 1)] = attr[static_cast<size_t>(from - 1)];
  }
  IdentityOrder();
}

void TStringArray::GarbageCollection() {
  // One walk over the cells (columns outer, stored rows inner) packs every
  // page in that order; texts stay on their page.
  std::vector<std::vector<uint8_t>> images(pages_.size(), std::vector<uint8_t>(kPageSize, 0));
  std::vector<int32_t> fill(pages_.size(), 1);
  for (int32_t c = 0; c <= ncols_; ++c)
    for (int32_t r = 1; r <= nrows_; ++r) {
      uint32_t& cell = cells_[CellIndex(c, r)];
      if (cell == 0) continue;
      const size_t p = (cell >> 16) - 1;
      const uint8_t* text = &pages_[p][(cell & 0xFFFF) - 1];
      const int32_t f = fill[p];
      std::memcpy(&images[p][static_cast<size_t>(f - 1)], text, static_cast<size_t>(text[0]) + 1);
      cell = static_cast<uint32_t>(p + 1) * 65536u + static_cast<uint32_t>(f);
      // The new fill_ becomes the end of the packed texts on each page, so Store can append after
      // them again.
      fill[p] = f + text[0] + 1;
    }
  pages_.swap(images);
  fill_.swap(fill);
}

}  // namespace QEL_dstruct
