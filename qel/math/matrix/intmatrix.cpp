// TIntMatrix: dense and sparse storage, mode changes, copies, rearranging
// and arithmetic. The statistics and searches are in intmatrix_stats.cpp.
#include <qel/math/matrix/intmatrix.h>

#include <algorithm>
#include <ostream>
#include <new>

#include <qel/math/matrix/mat4d_block.h>
#include <qel/math/matrix/matrix_shape_internal.h>
#include <qel/math/vector/vector.h>
#include <qel/math/vector/vector_kernels.h>

namespace QEL_matrix {

using QEL_qelbase::ComponentMessage;
namespace kernel = QEL_vector::detail;

// Throws the matrix's own error type with the not-enough-memory message; each catch of
// std::bad_alloc in this file routes through here, so an allocation failure never escapes as a
// bare bad_alloc.
void TIntMatrix::OutOfMemory() const {
  throw EQELMatrixError(ComponentMessage(this, QEL_qelbase::kNotEnoughMemory));
}

// Starts in dense mode with a one-element storage block holding 0.
TIntMatrix::TIntMatrix(QEL_platform::TComponent* AOwner) : TComponent(AOwner) {
  try {
    dense_.assign(1, 0);
  } catch (const std::bad_alloc&) {
    OutOfMemory();
  }
}

// A growth step below 1 is raised to 1, so every later insertion can still reserve room;
// ResetSparse then reserves growth_ entries.
TIntMatrix::TIntMatrix(QEL_platform::TComponent* AOwner, int32_t GrowthStep) : TComponent(AOwner) {
  sparse_ = true;
  ncols_ = nrows_ = 0;
  growth_ = std::max(GrowthStep, 1);
  ResetSparse();
}

TIntMatrix::~TIntMatrix() = default;

// Resize comes before the fill, so Value covers the whole storage. For example, (0, 0, 5) leaves a
// 0 x 0 matrix over a 1 x 1 block holding 5.
TIntMatrix::TIntMatrix(int32_t NCols, int32_t NRows, int32_t Value) : TIntMatrix(nullptr) {
  Resize(NCols, NRows);
  std::fill(dense_.begin(), dense_.end(), Value);
}

TIntMatrix::TIntMatrix(std::initializer_list<std::initializer_list<int32_t>> Rows) : TIntMatrix(nullptr) {
  int32_t cols = 0, rows = 0;
  detail::NestedRowsShape(this, Rows, cols, rows);
  Resize(cols, rows);
  detail::CopyNestedRows(Rows, dense_.data());
}

// Negative sizes are clamped to 0 before the span size is checked. After Resize the storage row
// width is max(NCols, 1), so a straight row-major copy lands each value in place.
TIntMatrix::TIntMatrix(int32_t NCols, int32_t NRows, std::span<const int32_t> RowMajor) : TIntMatrix(nullptr) {
  NCols = std::max(NCols, 0);
  NRows = std::max(NRows, 0);
  detail::CheckRowMajorSize(this, NCols, NRows, RowMajor.size());
  Resize(NCols, NRows);
  std::copy(RowMajor.begin(), RowMajor.end(), dense_.data());
}

// Exchanges the storage, sizes, sparse bookkeeping and DataID. The OnChange and OnSortExchange
// handlers are not swapped, so each object keeps its own handlers.
void TIntMatrix::SwapState(TIntMatrix& Other) {
  std::swap(ncols_, Other.ncols_);
  std::swap(nrows_, Other.nrows_);
  std::swap(scols_, Other.scols_);
  std::swap(srows_, Other.srows_);
  dense_.swap(Other.dense_);
  std::swap(sparse_, Other.sparse_);
  entries_.swap(Other.entries_);
  std::swap(growth_, Other.growth_);
  std::swap(capacity_, Other.capacity_);
  std::swap(min_col_, Other.min_col_);
  std::swap(max_col_, Other.max_col_);
  std::swap(min_row_, Other.min_row_);
  std::swap(max_row_, Other.max_row_);
  DataID.swap(Other.DataID);
}

// Begins as a fresh default matrix and swaps, so Other is left as a one-element dense matrix. No
// notification is sent here.
TIntMatrix::TIntMatrix(TIntMatrix&& Other) : TIntMatrix(nullptr) { SwapState(Other); }

TIntMatrix& TIntMatrix::operator=(TIntMatrix&& Other) {
  if (this != &Other) {
    // Other is moved into a temporary first: Other ends in the default state, and this object's
    // old state is destroyed with the temporary. Both objects then notify.
    TIntMatrix taken(std::move(Other));
    SwapState(taken);
    Other.Changed();
    Changed();
  }
  return *this;
}

// Indices are 1-based, column first. The offset uses the storage width scols_, not ncols_; for
// example, with scols_ = 4, (Col 2, Row 3) gives 2*4 + 1 = 9.
size_t TIntMatrix::CheckedIndex(int32_t Col, int32_t Row) const {
  if (sparse_) throw EQELMatrixError(ComponentMessage(this, "no element access to a sparse matrix"));
  if (Col < 1 || Col > ncols_ || Row < 1 || Row > nrows_)
    throw EQELMatrixError(ComponentMessage(this, "element (" + std::to_string(Col) + ", " + std::to_string(Row) +
                                                     ") outside " + std::to_string(ncols_) + " x " +
                                                     std::to_string(nrows_)));
  return static_cast<size_t>(Row - 1) * static_cast<size_t>(scols_) + static_cast<size_t>(Col - 1);
}

// Goes through GetVal, so sparse matrices print too, with absent positions shown as 0.
std::ostream& operator<<(std::ostream& Out, const TIntMatrix& M) {
  for (int32_t r = 1; r <= M.NrOfRows(); ++r) {
    for (int32_t c = 1; c <= M.NrOfColumns(); ++c) Out << (c > 1 ? " " : "") << M.GetVal(c, r);
    Out << '\n';
  }
  return Out;
}

// Storage is at least 1 x 1 and is kept when its shape is unchanged. Otherwise a zeroed block is
// built, and the overlapping top-left part is copied row by row using the old stride before the
// new one is set.
void TIntMatrix::Reshape(int32_t NCols, int32_t NRows) {
  const int32_t sc = std::max(NCols, 1), sr = std::max(NRows, 1);
  if (sc == scols_ && sr == srows_ && !dense_.empty()) return;
  std::vector<int32_t> block;
  try {
    block.assign(static_cast<size_t>(sc) * static_cast<size_t>(sr), 0);
  } catch (const std::bad_alloc&) {
    OutOfMemory();
  }
  if (!dense_.empty()) {
    const int32_t w = std::min<int32_t>(sc, static_cast<int32_t>(scols_)), h = std::min(sr, srows_);
    for (int32_t r = 0; r < h; ++r)
      std::copy_n(dense_.begin() + r * scols_, w, block.begin() + static_cast<std::ptrdiff_t>(r) * sc);
  }
  dense_ = std::move(block);
  scols_ = sc;
  srows_ = sr;
}

// Always returns true; a failure throws instead. In sparse mode, entries beyond the new size are
// dropped and the bounds are rescanned, with no Changed call. In dense mode, the storage is
// reshaped before the logical sizes change.
bool TIntMatrix::Resize(int32_t NCols, int32_t NRows) {
  NCols = std::max(NCols, 0);
  NRows = std::max(NRows, 0);
  if (sparse_) {
    std::erase_if(entries_, [&](const TSparseEntry& e) { return e.Col > NCols || e.Row > NRows; });
    ncols_ = NCols;
    nrows_ = NRows;
    RecomputeBounds();
    return true;
  }
  Reshape(NCols, NRows);
  ncols_ = NCols;
  nrows_ = NRows;
  Changed();
  return true;
}

// ---------------------------------------------------------------------------
// Sparse storage

void TIntMatrix::ResetSparse() {
  // Releases the entry memory, then reserves growth_ entries. The bounds are reset to an empty
  // sentinel (min INT32_MAX, max 1), so the first Widen sets the minima. Logical sizes are left as
  // they are.
  entries_.clear();
  try {
    entries_.shrink_to_fit();
    entries_.reserve(static_cast<size_t>(growth_));
  } catch (const std::bad_alloc&) {
    OutOfMemory();
  }
  capacity_ = growth_;
  min_col_ = min_row_ = INT32_MAX;
  max_col_ = max_row_ = 1;
}

// Only ever enlarges the bounding box; a shrink needs RecomputeBounds.
void TIntMatrix::Widen(int32_t Col, int32_t Row) {
  min_col_ = std::min(min_col_, Col);
  max_col_ = std::max(max_col_, Col);
  min_row_ = std::min(min_row_, Row);
  max_row_ = std::max(max_row_, Row);
}

// Full rescan, needed after entries are removed or their coordinates swapped.
void TIntMatrix::RecomputeBounds() {
  min_col_ = min_row_ = INT32_MAX;
  max_col_ = max_row_ = 1;
  for (const TSparseEntry& e : entries_) Widen(e.Col, e.Row);
}

// entries_ is kept sorted by column, then row. The result is the first position not before (Col,
// Row), which serves both as the lookup position and as the insertion point that keeps that order.
size_t TIntMatrix::LowerBound(int32_t Col, int32_t Row) const {
  return static_cast<size_t>(
      std::lower_bound(entries_.begin(), entries_.end(), TSparseEntry{Col, Row, 0},
                       [](const TSparseEntry& a, const TSparseEntry& b) {
                         return a.Col < b.Col || (a.Col == b.Col && a.Row < b.Row);
                       }) -
      entries_.begin());
}

TSparseEntry TIntMatrix::GetEntry(int32_t i) const {
  // i is 1-based; an index out of range yields a default-constructed entry.
  return i >= 1 && i <= NrOfEntries() ? entries_[static_cast<size_t>(i - 1)] : TSparseEntry{};
}

int32_t TIntMatrix::GetVal(int32_t Col, int32_t Row) const {
  // A dense read outside the logical size returns 0 rather than throwing.
  if (!sparse_) return InRange(Col, Row) ? dense_[Index(Col, Row)] : 0;
  // The bounding box lets most reads of absent positions skip the binary search.
  if (Col < min_col_ || Col > max_col_ || Row < min_row_ || Row > max_row_) return 0;
  const size_t k = LowerBound(Col, Row);
  return k < entries_.size() && entries_[k].Col == Col && entries_[k].Row == Row ? entries_[k].Value : 0;
}

void TIntMatrix::SetVal(int32_t Col, int32_t Row, int32_t Value) {
  if (!sparse_) {
    // Dense writes outside the logical size are silently dropped.
    if (!InRange(Col, Row)) return;
    dense_[Index(Col, Row)] = Value;
    return Changed();
  }
  // Sparse mode has no upper limit: a new entry beyond the size enlarges ncols_ and nrows_ below.
  if (Col < 1 || Row < 1) return;
  const size_t k = LowerBound(Col, Row);
  if (k < entries_.size() && entries_[k].Col == Col && entries_[k].Row == Row) {
    entries_[k].Value = Value;
    return Changed();
  }
  try {
    // Capacity grows in steps of growth_, capped at INT32_MAX. For example, with capacity 4 and
    // step 4, the fifth insertion reserves 8.
    if (entries_.size() == static_cast<size_t>(capacity_)) {
      const int64_t room = std::min<int64_t>(int64_t(capacity_) + growth_, INT32_MAX);
      entries_.reserve(static_cast<size_t>(room));
      capacity_ = static_cast<int32_t>(room);
    }
    // Inserting at the lower-bound position keeps the column-then-row order.
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(k), TSparseEntry{Col, Row, Value});
  } catch (const std::bad_alloc&) {
    OutOfMemory();
  } catch (const std::length_error&) {
    OutOfMemory();
  }
  Widen(Col, Row);
  // The size only ever grows to cover the entries, so a size set by Resize
  // is not lost by a later insertion.
  ncols_ = std::max(ncols_, max_col_);
  nrows_ = std::max(nrows_, max_row_);
  Changed();
}

void TIntMatrix::ArrayToSparse(int32_t GrowthStep) {
  if (sparse_) return;
  std::vector<TSparseEntry> list;
  try {
    // Columns are outer and rows inner, so the list comes out already in the order LowerBound
    // needs; zero elements are left out.
    for (int32_t c = 1; c <= ncols_; ++c)
      for (int32_t r = 1; r <= nrows_; ++r)
        if (int32_t v = dense_[Index(c, r)]; v != 0) list.push_back({c, r, v});
  } catch (const std::bad_alloc&) {
    OutOfMemory();
  }
  // The step is set before ResetSparse, which reserves growth_ entries. The entries are moved in
  // afterwards, since ResetSparse clears them. The logical size stays as it was.
  growth_ = std::max(GrowthStep, 1);
  sparse_ = true;
  ResetSparse();
  entries_ = std::move(list);
  // Capacity is at least the step, even when more nonzeros were found.
  capacity_ = static_cast<int32_t>(std::max<size_t>(entries_.size(), static_cast<size_t>(growth_)));
  RecomputeBounds();
  // Swapping with an empty vector releases the dense storage.
  std::vector<int32_t>().swap(dense_);
}

void TIntMatrix::SparseToArray() {
  if (!sparse_) return;
  // The dense size becomes the bounding box of the entries, not the former logical size. For
  // example, a 10 x 10 sparse matrix whose only entry is at (3, 2) becomes 3 x 2; with no entries
  // it becomes 1 x 1.
  const int32_t nc = entries_.empty() ? 1 : max_col_, nr = entries_.empty() ? 1 : max_row_;
  std::vector<int32_t> block;
  try {
    block.assign(static_cast<size_t>(nc) * static_cast<size_t>(nr), 0);
  } catch (const std::bad_alloc&) {
    OutOfMemory();
  }
  for (const TSparseEntry& e : entries_)
    block[static_cast<size_t>(e.Row - 1) * static_cast<size_t>(nc) + static_cast<size_t>(e.Col - 1)] = e.Value;
  dense_ = std::move(block);
  ncols_ = nc;
  nrows_ = nr;
  scols_ = nc;
  srows_ = nr;
  sparse_ = false;
  std::vector<TSparseEntry>().swap(entries_);
  capacity_ = 0;
  min_col_ = min_row_ = INT32_MAX;
  max_col_ = max_row_ = 1;
}

// ---------------------------------------------------------------------------
// Events, ranges, checksum

void TIntMatrix::Changed() {
  // Notifies only when a handler is set.
  if (OnChange) OnChange(this);
}

// SortRows passes 2 and SortCols passes 1 as ExchgWhat.
void TIntMatrix::SortExchange(uint8_t ExchgWhat, int32_t Index1, int32_t Index2, int32_t First, int32_t Last) {
  if (OnSortExchange) OnSortExchange(this, ExchgWhat, Index1, Index2, First, Last);
}

// The limit passed is at least 1, even for a matrix with no columns or rows.
void TIntMatrix::MakeValidColRange(int32_t& Lo, int32_t& Hi) const { detail::ValidRange(Lo, Hi, std::max(ncols_, 1)); }
void TIntMatrix::MakeValidRowRange(int32_t& Lo, int32_t& Hi) const { detail::ValidRange(Lo, Hi, std::max(nrows_, 1)); }

std::string TIntMatrix::CRCofData() const {
  // Column-major, as the elements are addressed; absent positions count 0.
  std::vector<int32_t> all = RegionValues(0, 0, 0, 0);
  return detail::ByteLaneCRC(all.data(), static_cast<int64_t>(all.size()), sizeof(int32_t));
}

// ---------------------------------------------------------------------------
// Filling and copying

void TIntMatrix::Fill(int32_t Value) {
  // In dense mode the whole storage, padding included, is filled. In sparse mode a nonzero value
  // overwrites only the existing entries, leaving absent positions at 0, while zero drops every
  // entry and keeps the sizes.
  if (!sparse_)
    std::fill(dense_.begin(), dense_.end(), Value);
  else if (Value != 0)
    for (TSparseEntry& e : entries_) e.Value = Value;
  else
    ResetSparse();
  Changed();
}

void TIntMatrix::Clone(const TIntMatrix* Source) {
  // Does nothing for a null source, self, or a source in the other storage mode.
  if (Source == nullptr || Source == this || Source->sparse_ != sparse_) return;
  if (sparse_) {
    entries_ = Source->entries_;
    growth_ = Source->growth_;
    capacity_ = Source->capacity_;
    min_col_ = Source->min_col_, max_col_ = Source->max_col_;
    min_row_ = Source->min_row_, max_row_ = Source->max_row_;
    ncols_ = Source->ncols_;
    nrows_ = Source->nrows_;
    return Changed();
  }
  Resize(Source->ncols_, Source->nrows_);
  // Without a handler, the storage is copied at once. With one, each element goes through SetVal,
  // so the handler fires per element and once more at the end.
  if (!OnChange)
    dense_ = Source->dense_;
  else  // one notification per element, as SetVal gives
    for (int32_t c = 1; c <= ncols_; ++c)
      for (int32_t r = 1; r <= nrows_; ++r) SetVal(c, r, Source->GetVal(c, r));
  Changed();
}

void TIntMatrix::CopyFrom(const TIntMatrix* Source, int32_t SrcColLo, int32_t SrcRowLo, int32_t SrcColHi,
                          int32_t SrcRowHi, int32_t DestCol, int32_t DestRow) {
  if (Source == nullptr) return;
  // Each source bound is clamped into 1..n and the pair is ordered, so reversed or oversized
  // ranges still copy.
  if (Source->ncols_ >= 1 && Source->nrows_ >= 1) {
    auto force = [](int32_t& lo, int32_t& hi, int32_t n) {
      lo = std::clamp(lo, 1, n);
      hi = std::clamp(hi, 1, n);
      if (lo > hi) std::swap(lo, hi);
    };
    force(SrcColLo, SrcColHi, Source->ncols_);
    force(SrcRowLo, SrcRowHi, Source->nrows_);
    // Taken out first, so that copies within one matrix cannot smear.
    std::vector<int32_t> region = Source->RegionValues(SrcColLo, SrcRowLo, SrcColHi, SrcRowHi);
    const int32_t height = SrcRowHi - SrcRowLo + 1;
    for (size_t k = 0; k < region.size(); ++k) {
      // The region is column-major, height values per column. For example, with height 3, k = 4
      // lands at (DestCol + 1, DestRow + 1).
      const int64_t c = int64_t(DestCol) + static_cast<int64_t>(k) / height;
      const int64_t r = int64_t(DestRow) + static_cast<int64_t>(k) % height;
      // Targets below 1 or past INT32_MAX are skipped one by one, so a partly outside destination
      // still receives its inside part.
      if (c < 1 || r < 1 || c > INT32_MAX || r > INT32_MAX) continue;
      // Dense mode without a handler writes directly and drops targets outside the size. Sparse
      // mode or a set handler goes through SetVal, which in sparse mode can enlarge the matrix.
      if (!sparse_ && !OnChange) {
        if (InRange(static_cast<int32_t>(c), static_cast<int32_t>(r)))
          dense_[Index(static_cast<int32_t>(c), static_cast<int32_t>(r))] = region[k];
      } else {
        SetVal(static_cast<int32_t>(c), static_cast<int32_t>(r), region[k]);
      }
    }
  }
  // Notifies even when the source is empty and nothing was copied.
  Changed();
}

void TIntMatrix::CopyRowToVec(QEL_vector::TIntVector* Vec, int32_t Row, int32_t ColLo, int32_t ColHi) const {
  if (Vec == nullptr) return;
  // The row is clamped to an existing one, and the vector is sized to the validated column range.
  // If that resize fails, the vector is left untouched.
  Row = std::clamp(Row, 1, std::max(nrows_, 1));
  MakeValidColRange(ColLo, ColHi);
  if (ColHi >= ColLo && !Vec->Resize(ColHi - ColLo + 1)) return;
  std::fill_n(Vec->Data(), Vec->NrOfElem(), 0);
  for (int32_t c = ColLo; c <= ColHi; ++c) Vec->Data()[c - ColLo] = GetVal(c, Row);
}

void TIntMatrix::CopyColToVec(QEL_vector::TIntVector* Vec, int32_t Col, int32_t RowLo, int32_t RowHi) const {
  if (Vec == nullptr) return;
  // Same as CopyRowToVec with columns and rows exchanged.
  Col = std::clamp(Col, 1, std::max(ncols_, 1));
  MakeValidRowRange(RowLo, RowHi);
  if (RowHi >= RowLo && !Vec->Resize(RowHi - RowLo + 1)) return;
  std::fill_n(Vec->Data(), Vec->NrOfElem(), 0);
  for (int32_t r = RowLo; r <= RowHi; ++r) Vec->Data()[r - RowLo] = GetVal(Col, r);
}

// ---------------------------------------------------------------------------
// Rearranging

bool TIntMatrix::Transpose() {
  if (sparse_) {
    // Swapping coordinates breaks the column-then-row order, so the entries are re-sorted before
    // any lookup.
    for (TSparseEntry& e : entries_) std::swap(e.Col, e.Row);
    std::sort(entries_.begin(), entries_.end(), [](const TSparseEntry& a, const TSparseEntry& b) {
      return a.Col < b.Col || (a.Col == b.Col && a.Row < b.Row);
    });
    std::swap(min_col_, min_row_);
    std::swap(max_col_, max_row_);
    std::swap(ncols_, nrows_);
    Changed();
    return true;
  }
  std::vector<int32_t> block;
  try {
    block.resize(dense_.size());
  } catch (const std::bad_alloc&) {
    OutOfMemory();
  }
  // Storage (scols_ x srows_) becomes (srows_ x scols_).
  for (int32_t r = 0; r < srows_; ++r)
    for (std::ptrdiff_t c = 0; c < scols_; ++c) block[static_cast<size_t>(c) * srows_ + r] = dense_[r * scols_ + c];
  dense_ = std::move(block);
  const auto sc = scols_;
  scols_ = srows_;
  srows_ = static_cast<int32_t>(sc);
  std::swap(ncols_, nrows_);
  Changed();
  return true;
}

void TIntMatrix::SwapRows(int32_t i, int32_t j, int32_t ColLo, int32_t ColHi) {
  // A row is contiguous in storage, so a column range of it is one span. There is no bounds check
  // or notification; callers validate and notify.
  std::swap_ranges(dense_.begin() + static_cast<std::ptrdiff_t>(Index(ColLo, i)),
                   dense_.begin() + static_cast<std::ptrdiff_t>(Index(ColHi, i)) + 1,
                   dense_.begin() + static_cast<std::ptrdiff_t>(Index(ColLo, j)));
}

void TIntMatrix::SwapCols(int32_t i, int32_t j, int32_t RowLo, int32_t RowHi) {
  // Columns are strided, so elements are exchanged one by one.
  for (int32_t r = RowLo; r <= RowHi; ++r) std::swap(dense_[Index(i, r)], dense_[Index(j, r)]);
}

void TIntMatrix::MirrorColumns() {
  if (sparse_) return;
  // Pairs columns from both ends toward the middle; an odd middle column stays put.
  for (int32_t i = 1, j = ncols_; i < j; ++i, --j) SwapCols(i, j, 1, nrows_);
  Changed();
}

void TIntMatrix::MirrorRows() {
  if (sparse_) return;
  for (int32_t i = 1, j = nrows_; i < j; ++i, --j) SwapRows(i, j, 1, ncols_);
  Changed();
}

void TIntMatrix::ExchangeColumns(int32_t i, int32_t j) {
  // Columns are validated through InRange with row 1, so a matrix with no rows refuses any
  // exchange.
  if (sparse_ || !InRange(i, 1) || !InRange(j, 1)) return;
  SwapCols(i, j, 1, nrows_);
  Changed();
}

void TIntMatrix::ExchangeRows(int32_t i, int32_t j) {
  if (sparse_ || !InRange(1, i) || !InRange(1, j)) return;
  SwapRows(i, j, 1, ncols_);
  Changed();
}

void TIntMatrix::SortRows(int32_t SortCol, bool Ascending, int32_t ColLo, int32_t RowLo, int32_t ColHi,
                          int32_t RowHi) {
  if (sparse_ || !Addressable()) return;
  MakeValidColRange(ColLo, ColHi);
  MakeValidRowRange(RowLo, RowHi);
  if (RowHi - RowLo <= 0) return;
  const bool key_valid = SortCol >= 1 && SortCol <= ncols_;
  const bool key_inside = SortCol >= ColLo && SortCol <= ColHi;
  // The sort runs on a copy of the key column; each exchange it makes is
  // repeated on the rows.
  std::vector<int32_t> key(static_cast<size_t>(RowHi), 0);
  if (key_valid)
    for (int32_t r = RowLo; r <= RowHi; ++r) key[r - 1] = dense_[Index(SortCol, r)];
  const size_t size = dense_.size();
  kernel::CombSort(key, RowLo, RowHi, Ascending, [&](int32_t i, int32_t j) {
    SwapRows(i, j, ColLo, ColHi);
    // When the key column lies outside ColLo..ColHi, SwapRows misses it, so it is exchanged
    // separately to keep each row with its key.
    if (key_valid && !key_inside) std::swap(dense_[Index(SortCol, i)], dense_[Index(SortCol, j)]);
    if (!OnSortExchange) return true;
    SortExchange(2, i, j, ColLo, ColHi);
    // The handler may change the matrix; the result returned to CombSort is false once the storage
    // size, mode or range no longer fits.
    return dense_.size() == size && !sparse_ && RowHi <= nrows_ && ColHi <= ncols_;  // a resizing handler ends it
  });
  Changed();
}

void TIntMatrix::SortCols(int32_t SortRow, bool Ascending, int32_t ColLo, int32_t RowLo, int32_t ColHi,
                          int32_t RowHi) {
  if (sparse_ || !Addressable()) return;
  MakeValidColRange(ColLo, ColHi);
  MakeValidRowRange(RowLo, RowHi);
  if (ColHi - ColLo <= 0) return;
  const bool key_valid = SortRow >= 1 && SortRow <= nrows_;
  const bool key_inside = SortRow >= RowLo && SortRow <= RowHi;
  // Mirror of SortRows with columns and rows exchanged; exchanges are reported with ExchgWhat 1.
  std::vector<int32_t> key(static_cast<size_t>(ColHi), 0);
  if (key_valid)
    for (int32_t c = ColLo; c <= ColHi; ++c) key[c - 1] = dense_[Index(c, SortRow)];
  const size_t size = dense_.size();
  kernel::CombSort(key, ColLo, ColHi, Ascending, [&](int32_t i, int32_t j) {
    SwapCols(i, j, RowLo, RowHi);
    if (key_valid && !key_inside) std::swap(dense_[Index(i, SortRow)], dense_[Index(j, SortRow)]);
    if (!OnSortExchange) return true;
    SortExchange(1, i, j, RowLo, RowHi);
    return dense_.size() == size && !sparse_ && RowHi <= nrows_ && ColHi <= ncols_;
  });
  Changed();
}

// ---------------------------------------------------------------------------
// Arithmetic

void TIntMatrix::SMult(int32_t x) {
  if (sparse_) return;
  // Sparse matrices are left unchanged; the whole dense storage, padding included, is scaled.
  for (int32_t& v : dense_) v = kernel::Times(v, x);
  Changed();
}

void TIntMatrix::SAdd(int32_t x) {
  if (sparse_) return;
  for (int32_t& v : dense_) v = kernel::Plus(v, x);
  Changed();
}

template <typename Op>
bool TIntMatrix::ElementWise(const TIntMatrix* Other, Op op) {
  // Only dense operands of equal logical size are combined; otherwise false, with nothing changed.
  if (Other == nullptr || sparse_ || Other->sparse_ || Other->ncols_ != ncols_ || Other->nrows_ != nrows_)
    return false;
  // Same sizes give the same storage layout.
  for (size_t i = 0; i < dense_.size(); ++i) dense_[i] = op(dense_[i], Other->dense_[i]);
  Changed();
  return true;
}

bool TIntMatrix::Add(const TIntMatrix* Other) {
  return ElementWise(Other, [](int32_t a, int32_t b) { return kernel::Plus(a, b); });
}

bool TIntMatrix::Subtract(const TIntMatrix* Other) {
  return ElementWise(Other, [](int32_t a, int32_t b) { return kernel::Minus(a, b); });
}

namespace {

// P = op(A) x B on dense row-major blocks: element (j, i) of P is the
// 64-bit sum over k of A(k, i) B(j, k) (A(i, k) when transposed), wrapped to
// 32 bits. Written to a fresh block so that P may be A or B.
std::vector<int32_t> Product(const int32_t* a, std::ptrdiff_t a_stride, bool transposed, const int32_t* b,
                             std::ptrdiff_t b_stride, int32_t rows, int32_t cols, int32_t inner) {
  // acc holds one output row at a time. The k loop sits outside the j loop, so each step walks one
  // contiguous row of b.
  std::vector<int64_t> acc(static_cast<size_t>(cols));
  std::vector<int32_t> p(static_cast<size_t>(rows) * static_cast<size_t>(cols));
  for (int32_t i = 0; i < rows; ++i) {
    std::fill(acc.begin(), acc.end(), 0);
    for (int32_t k = 0; k < inner; ++k) {
      // Transposed reads take column i of a, so a is read as its transpose without copying.
      const int64_t f = transposed ? a[k * a_stride + i] : a[i * a_stride + k];
      const int32_t* brow = b + k * b_stride;
      // Products of two 32-bit values fit in 63 bits; the sum is carried
      // modulo 2^64, which the final wrap to 32 bits does not notice.
      for (int32_t j = 0; j < cols; ++j)
        acc[j] = static_cast<int64_t>(static_cast<uint64_t>(acc[j]) + static_cast<uint64_t>(f * brow[j]));
    }
    for (int32_t j = 0; j < cols; ++j) p[static_cast<size_t>(i) * cols + j] = kernel::Wrap(acc[j]);
  }
  return p;
}

}  // namespace

void TIntMatrix::StoreProduct(const TIntMatrix* B, TIntMatrix* P, bool Transposed) {
  // Callers guarantee non-null, dense operands. Non-transposed: rows = nrows_, inner = ncols_.
  // Transposed: rows = ncols_, inner = nrows_. Either way the result has B->ncols_ columns.
  std::vector<int32_t> p;
  try {
    p = Transposed ? Product(dense_.data(), scols_, true, B->dense_.data(), B->scols_, ncols_, B->ncols_, nrows_)
                   : Product(dense_.data(), scols_, false, B->dense_.data(), B->scols_, nrows_, B->ncols_, ncols_);
  } catch (const std::bad_alloc&) {
    OutOfMemory();
  }
  // Sized after the product is formed, so P may be one of the operands.
  const int32_t rows = Transposed ? ncols_ : nrows_;
  // P is resized only when its size differs, so a same-size target keeps its storage.
  if (P->ncols_ != B->ncols_ || P->nrows_ != rows) P->Resize(B->ncols_, rows);
  if (!P->Addressable()) return;
  // The product's own handler sees every element, as SetVal gives.
  for (int32_t r = 1; r <= P->nrows_; ++r)
    for (int32_t c = 1; c <= P->ncols_; ++c) {
      const int32_t v = p[static_cast<size_t>(r - 1) * P->ncols_ + (c - 1)];
      if (P->OnChange)
        P->SetVal(c, r, v);
      else
        P->dense_[P->Index(c, r)] = v;
    }
}

bool TIntMatrix::Multiply(const TIntMatrix* B, TIntMatrix* P) {
  // Requires this matrix's column count to equal B's row count. Changed notifies this matrix; P is
  // notified through Resize or SetVal.
  if (B == nullptr || P == nullptr || sparse_ || B->sparse_ || P->sparse_) return false;
  if (ncols_ != B->nrows_) return false;
  StoreProduct(B, P, false);
  Changed();
  return true;
}

bool TIntMatrix::TransposeAndMultiply(const TIntMatrix* B, TIntMatrix* P) {
  if (B == nullptr || P == nullptr || sparse_ || B->sparse_ || P->sparse_) return false;
  // Here the row counts of this matrix and B must match, since the product is this matrix
  // transposed times B.
  if (nrows_ != B->nrows_) return false;
  StoreProduct(B, P, true);
  Changed();
  return true;
}

bool TIntMatrix::TransposeAndMultiply(const QEL_vector::TIntVector* V, QEL_vector::TIntVector* W) {
  if (V == nullptr || W == nullptr || sparse_) return false;
  if (V->NrOfElem() != nrows_ || ncols_ < 1) return false;
  // V is read as an nrows_ x 1 block with stride 1. The result is formed before W is resized, so a
  // failed resize leaves W as it was.
  std::vector<int32_t> w = Product(dense_.data(), scols_, true, V->Data(), 1, ncols_, 1, nrows_);
  if (!W->Resize(ncols_)) return false;
  for (int32_t i = 1; i <= ncols_; ++i) W->SetVal(i, w[static_cast<size_t>(i - 1)]);
  Changed();
  return true;
}

int64_t TIntMatrix::Trace() const {
  // Summing in 64 bits keeps a trace of 32-bit elements from overflowing.
  int64_t s = 0;
  if (sparse_) {
    // In sparse mode, squareness is judged by the bounding box maxima, not the logical size. A 5 x
    // 5 sparse matrix whose entries reach only (3, 2) gives 0.
    if (max_col_ != max_row_) return 0;
    for (const TSparseEntry& e : entries_)
      if (e.Col == e.Row) s += e.Value;
    return s;
  }
  if (ncols_ != nrows_) return 0;
  for (int32_t i = 1; i <= ncols_; ++i) s += dense_[Index(i, i)];
  return s;
}

}  // namespace QEL_matrix
