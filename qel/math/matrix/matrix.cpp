// TMatrix: storage, events, ranges, checksum, filling, copying,
// rearranging and element-wise arithmetic.
#include <qel/math/matrix/matrix.h>

#include <algorithm>
#include <ostream>
#include <limits>
#include <new>
#include <stdexcept>

#include <qel/math/math1/math1_random.h>
#include <qel/math/matrix/intmatrix.h>
#include <qel/math/matrix/matrix_shape_internal.h>
#include <qel/math/vector/vector.h>
#include <qel/platform/system/system.h>

namespace QEL_matrix {

using QEL_qelbase::ComponentMessage;

// Storage starts with one element; when allocation fails, bad_alloc is turned into EQELMatrixError
// carrying this component's message.
TMatrix::TMatrix(QEL_platform::TComponent* AOwner) : TComponent(AOwner) {
  try {
    data_.assign(1, 0.0);
  } catch (const std::bad_alloc&) {
    throw EQELMatrixError(ComponentMessage(this, QEL_qelbase::kNotEnoughMemory));
  }
}

TMatrix::~TMatrix() = default;

// Resize clamps negative sizes to 0; the fill then covers all of the storage, including the one
// element kept for a zero dimension.
TMatrix::TMatrix(int32_t NCols, int32_t NRows, double Value) : TMatrix(nullptr) {
  Resize(NCols, NRows);
  std::fill(data_.begin(), data_.end(), Value);
}

TMatrix::TMatrix(std::initializer_list<std::initializer_list<double>> Rows) : TMatrix(nullptr) {
  int32_t cols = 0, rows = 0;
  detail::NestedRowsShape(this, Rows, cols, rows);
  Resize(cols, rows);
  detail::CopyNestedRows(Rows, data_.data());
}

// The span length is checked against NCols x NRows before any storage changes, so a wrong size
// leaves the matrix untouched.
TMatrix::TMatrix(int32_t NCols, int32_t NRows, std::span<const double> RowMajor) : TMatrix(nullptr) {
  NCols = std::max(NCols, 0);
  NRows = std::max(NRows, 0);
  detail::CheckRowMajorSize(this, NCols, NRows, RowMajor.size());
  Resize(NCols, NRows);
  std::copy(RowMajor.begin(), RowMajor.end(), data_.data());
}

// Starts as a default one-element matrix and swaps with Other, leaving Other in that default
// state; OnChange handlers are not swapped and stay with their objects.
TMatrix::TMatrix(TMatrix&& Other) : TMatrix(nullptr) {
  data_.swap(Other.data_);
  std::swap(ncols_, Other.ncols_);
  std::swap(nrows_, Other.nrows_);
  std::swap(scols_, Other.scols_);
  std::swap(srows_, Other.srows_);
  DataID.swap(Other.DataID);
}

// Other is moved into a temporary, which takes this matrix's old contents with it when destroyed;
// both sides changed, so both are notified; self-assignment does nothing.
TMatrix& TMatrix::operator=(TMatrix&& Other) {
  if (this != &Other) {
    TMatrix taken(std::move(Other));
    data_.swap(taken.data_);
    std::swap(ncols_, taken.ncols_);
    std::swap(nrows_, taken.nrows_);
    std::swap(scols_, taken.scols_);
    std::swap(srows_, taken.srows_);
    DataID.swap(taken.DataID);
    Other.Changed();
    Changed();
  }
  return *this;
}

// The message names the element and the extents, for example "element (4, 1) outside 3 x 2".
size_t TMatrix::CheckedIndex(int32_t Col, int32_t Row) const {
  if (!InRange(Col, Row))
    throw EQELMatrixError(ComponentMessage(this, "element (" + std::to_string(Col) + ", " + std::to_string(Row) +
                                                     ") outside " + std::to_string(ncols_) + " x " +
                                                     std::to_string(nrows_)));
  return Index(Col, Row);
}

// Writes one line per row with values separated by single spaces; 0 columns and 3 rows give three
// empty lines, and 0 rows give nothing.
std::ostream& operator<<(std::ostream& Out, const TMatrix& M) {
  for (int32_t r = 1; r <= M.NrOfRows(); ++r) {
    for (int32_t c = 1; c <= M.NrOfColumns(); ++c) Out << (c > 1 ? " " : "") << QEL_platform::ShortestStr(M.GetVal(c, r));
    Out << '\n';
  }
  return Out;
}

// Storage is row-major and has at least 1 x 1 elements; an unchanged storage shape returns early
// and keeps the values; otherwise the overlapping top-left block is copied into zeroed storage,
// which is built before the swap so that a failed allocation changes nothing.
void TMatrix::Reshape(int32_t NCols, int32_t NRows) {
  NCols = std::max(NCols, 1);
  NRows = std::max(NRows, 1);
  if (NCols == scols_ && NRows == srows_) return;
  std::vector<double> fresh;
  try {
    fresh.assign(static_cast<size_t>(NCols) * static_cast<size_t>(NRows), 0.0);
  } catch (const std::bad_alloc&) {
    throw EQELMatrixError(ComponentMessage(this, QEL_qelbase::kNotEnoughMemory));
  } catch (const std::length_error&) {
    throw EQELMatrixError(ComponentMessage(this, QEL_qelbase::kNotEnoughMemory));
  }
  // Going from 3 x 2 storage to 2 x 4 copies 2 columns of 2 rows; the two new rows stay 0.
  const int32_t cc = std::min<int32_t>(NCols, static_cast<int32_t>(scols_));
  const int32_t cr = std::min(NRows, srows_);
  for (int32_t r = 0; r < cr; ++r)
    std::copy_n(data_.data() + static_cast<size_t>(r) * scols_, cc, fresh.data() + static_cast<size_t>(r) * NCols);
  data_.swap(fresh);
  scols_ = NCols;
  srows_ = NRows;
}

// The logical size may be 0 while storage keeps at least one element; always returns true and
// always notifies, even when the size is unchanged.
bool TMatrix::Resize(int32_t NCols, int32_t NRows) {
  NCols = std::max(NCols, 0);
  NRows = std::max(NRows, 0);
  Reshape(NCols, NRows);
  ncols_ = NCols;
  nrows_ = NRows;
  Changed();
  return true;
}

// Positions out of range are ignored without notification.
void TMatrix::SetVal(int32_t Col, int32_t Row, double Value) {
  if (!InRange(Col, Row)) return;
  data_[Index(Col, Row)] = Value;
  Changed();
}

void TMatrix::Changed() {
  if (OnChange) OnChange(this);
}

void TMatrix::SortExchange(uint8_t ExchgWhat, int32_t Index1, int32_t Index2, int32_t First, int32_t Last) {
  if (OnSortExchange) OnSortExchange(this, ExchgWhat, Index1, Index2, First, Last);
}

namespace {

// (0, 0) means the whole range 1..n; otherwise both bounds are clamped to 1..max(n, 1) and put in
// order, so with n = 5, (7, 2) becomes (2, 5); with n = 0, (0, 0) gives the empty range 1..0.
void ValidRange(int32_t& Lo, int32_t& Hi, int32_t n) {
  if (Lo == 0 && Hi == 0) {
    Lo = 1;
    Hi = n;
    return;
  }
  Lo = std::clamp(Lo, 1, std::max(n, 1));
  Hi = std::clamp(Hi, 1, std::max(n, 1));
  if (Lo > Hi) std::swap(Lo, Hi);
}

}  // namespace

void TMatrix::MakeValidColRange(int32_t& Lo, int32_t& Hi) const { ValidRange(Lo, Hi, ncols_); }
void TMatrix::MakeValidRowRange(int32_t& Lo, int32_t& Hi) const { ValidRange(Lo, Hi, nrows_); }

// Null or self is ignored; a handler gets a notification from Resize, one per element through
// SetVal, and a final one.
void TMatrix::Clone(const TMatrix* Source) {
  if (Source == nullptr || Source == this) return;
  Resize(Source->ncols_, Source->nrows_);
  if (!OnChange) {
    data_ = Source->data_;
  } else {  // one notification per element, as SetVal gives
    for (int32_t r = 1; r <= nrows_; ++r)
      for (int32_t c = 1; c <= ncols_; ++c) SetVal(c, r, Source->data_[Source->Index(c, r)]);
  }
  Changed();
}

// Non-addressable matrices give 64 '0' characters without building a vector.
std::string TMatrix::CRCofData() const {
  // The vector's checksum over the elements in column-major order; no
  // element at all leaves every register at its start value.
  if (!Addressable()) return std::string(64, '0');
  const int64_t count = int64_t{ncols_} * nrows_;
  if (count > std::numeric_limits<int32_t>::max())  // beyond what the work vector can hold
    throw EQELMatrixError(ComponentMessage(this, QEL_qelbase::kNotEnoughMemory));
  QEL_vector::TVector columns;
  // Addressable: count >= 1, which the vector always takes.
  if (!columns.Resize(static_cast<int32_t>(count))) return std::string(64, '0');
  double* out = columns.Data();
  for (int32_t c = 1; c <= ncols_; ++c)
    for (int32_t r = 1; r <= nrows_; ++r) *out++ = data_[Index(c, r)];
  return columns.CRCofData();
}

// Only two precision slots exist: Index <= 1 selects the first, any other value the second;
// SetFPrecis clamps the value to -1..25.
int32_t TMatrix::GetFPrecis(int32_t Index) const { return fprecis_[Index <= 1 ? 0 : 1]; }

void TMatrix::SetFPrecis(int32_t Index, int32_t Value) { fprecis_[Index <= 1 ? 0 : 1] = std::clamp(Value, -1, 25); }

// ---------------------------------------------------------------------------
// Filling and copying

template <typename F>
void TMatrix::Generate(F&& f) {
  // Only the addressable part: storage kept for a zero dimension stays 0.
  for (int32_t r = 1; r <= nrows_; ++r)
    for (int32_t c = 1; c <= ncols_; ++c) data_[Index(c, r)] = f();
  // A single notification for the whole fill, not one per element.
  Changed();
}

void TMatrix::Fill(double Value) {
  Generate([Value] { return Value; });
}

// Scales each draw into the span: with Low -1, High 1 and a draw of 0.25, the element becomes
// -0.5.
void TMatrix::FillRandomUniform(double Low, double High) {
  Generate([=] { return Low + QEL_platform::Random() * (High - Low); });
}

void TMatrix::FillRandomGauss(double Mean, double StdDev) {
  Generate([=] { return QEL_math1::GRandom() * StdDev + Mean; });
}

// Values is row-major with Cols per row, so 6 values with Cols 3 make 2 rows; positions computed
// in 64 bits that fall outside the matrix are skipped, and the rest are written directly or, with
// a handler, through SetVal.
void TMatrix::StoreBlock(const std::vector<double>& Values, int32_t Cols, int32_t DestCol, int32_t DestRow) {
  const int32_t rows = Cols > 0 ? static_cast<int32_t>(Values.size() / Cols) : 0;
  for (int32_t k = 0; k < Cols; ++k) {
    const int64_t c = static_cast<int64_t>(DestCol) + k;
    if (c < 1 || c > ncols_) continue;
    for (int32_t l = 0; l < rows; ++l) {
      const int64_t r = static_cast<int64_t>(DestRow) + l;
      if (r < 1 || r > nrows_) continue;
      const double v = Values[static_cast<size_t>(l) * Cols + k];
      if (OnChange)
        SetVal(static_cast<int32_t>(c), static_cast<int32_t>(r), v);
      else
        data_[Index(static_cast<int32_t>(c), static_cast<int32_t>(r))] = v;
    }
  }
  Changed();
}

namespace {

// Forces both bounds into 1..n and puts them in order (no (0, 0) rule).
void ClampPair(int32_t& Lo, int32_t& Hi, int32_t n) {
  Lo = std::clamp(Lo, 1, std::max(n, 1));
  Hi = std::clamp(Hi, 1, std::max(n, 1));
  if (Lo > Hi) std::swap(Lo, Hi);
}

// The part of the source region (bounds clamped, pairs ordered) that lands
// inside a destination of DestCols x DestRows from (DestCol, DestRow) on, as
// a row-major block; DestCol and DestRow move with the part's first element,
// and Cols receives its width. Copied out first, so copies within one matrix
// and handlers that touch the source cannot smear values; the block never
// exceeds the destination, however large a (sparse) source is.
template <typename M>
std::vector<double> RegionBlock(const M& Source, int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi,
                                int32_t DestCols, int32_t DestRows, int32_t& DestCol, int32_t& DestRow,
                                int32_t& Cols) {
  // Source columns 1..5 into 4 destination columns from DestCol 3: c0 = 1, c1 = min(5, 1 + 4 - 3)
  // = 2, so 2 columns land on 3..4; from DestCol -1, c0 = 3 and DestCol moves to 1.
  Cols = 0;
  if (Source.NrOfColumns() < 1 || Source.NrOfRows() < 1) return {};
  ClampPair(ColLo, ColHi, Source.NrOfColumns());
  ClampPair(RowLo, RowHi, Source.NrOfRows());
  // Source column c lands on DestCol + c - ColLo, which must lie in 1..DestCols.
  const int64_t c0 = std::max<int64_t>(ColLo, int64_t{ColLo} + 1 - DestCol);
  const int64_t c1 = std::min<int64_t>(ColHi, int64_t{ColLo} + DestCols - DestCol);
  const int64_t r0 = std::max<int64_t>(RowLo, int64_t{RowLo} + 1 - DestRow);
  const int64_t r1 = std::min<int64_t>(RowHi, int64_t{RowLo} + DestRows - DestRow);
  if (c0 > c1 || r0 > r1) return {};
  DestCol = static_cast<int32_t>(DestCol + (c0 - ColLo));
  DestRow = static_cast<int32_t>(DestRow + (r0 - RowLo));
  Cols = static_cast<int32_t>(c1 - c0 + 1);
  std::vector<double> block;
  block.reserve(static_cast<size_t>(Cols) * static_cast<size_t>(r1 - r0 + 1));
  for (int64_t r = r0; r <= r1; ++r)
    for (int64_t c = c0; c <= c1; ++c)
      block.push_back(static_cast<double>(Source.GetVal(static_cast<int32_t>(c), static_cast<int32_t>(r))));
  return block;
}

}  // namespace

// Works for any source with NrOfColumns, NrOfRows and GetVal, so an integer matrix copies the same
// way as a double matrix.
template <typename M>
void TMatrix::CopyRegion(const M* Source, int32_t SrcColLo, int32_t SrcRowLo, int32_t SrcColHi, int32_t SrcRowHi,
                         int32_t DestCol, int32_t DestRow) {
  if (Source == nullptr) return;
  int32_t cols;
  std::vector<double> block =
      RegionBlock(*Source, SrcColLo, SrcRowLo, SrcColHi, SrcRowHi, ncols_, nrows_, DestCol, DestRow, cols);
  StoreBlock(block, cols, DestCol, DestRow);
}

void TMatrix::CopyFrom(const TMatrix* Source, int32_t SrcColLo, int32_t SrcRowLo, int32_t SrcColHi,
                       int32_t SrcRowHi, int32_t DestCol, int32_t DestRow) {
  CopyRegion(Source, SrcColLo, SrcRowLo, SrcColHi, SrcRowHi, DestCol, DestRow);
}

void TMatrix::CopyFrom(const TIntMatrix* Source, int32_t SrcColLo, int32_t SrcRowLo, int32_t SrcColHi,
                       int32_t SrcRowHi, int32_t DestCol, int32_t DestRow) {
  CopyRegion(Source, SrcColLo, SrcRowLo, SrcColHi, SrcRowHi, DestCol, DestRow);
}

// The values from SrcLo to SrcHi run down one column from (DestCol, DestRow), because the block is
// 1 wide.
void TMatrix::CopyFromVec(const QEL_vector::TVector* Vec, int32_t SrcLo, int32_t SrcHi, int32_t DestCol,
                          int32_t DestRow) {
  if (Vec == nullptr) return;
  ClampPair(SrcLo, SrcHi, Vec->NrOfElem());
  std::vector<double> block(Vec->Data() + (SrcLo - 1), Vec->Data() + SrcHi);
  StoreBlock(block, 1, DestCol, DestRow);
}

// Row is clamped into 1..max(nrows, 1); with 0 columns, (0, 0) gives an empty range, which only
// clears the vector.
void TMatrix::CopyRowToVec(QEL_vector::TVector* Vec, int32_t Row, int32_t ColLo, int32_t ColHi) const {
  if (Vec == nullptr) return;
  MakeValidColRange(ColLo, ColHi);
  Row = std::clamp(Row, 1, std::max(nrows_, 1));
  std::vector<double> values(static_cast<size_t>(std::max(ColHi - ColLo + 1, 0)), 0.0);
  for (int32_t c = ColLo; c <= ColHi; ++c) values[c - ColLo] = GetVal(c, Row);
  StoreInVector(Vec, values);
}

void TMatrix::CopyColToVec(QEL_vector::TVector* Vec, int32_t Col, int32_t RowLo, int32_t RowHi) const {
  if (Vec == nullptr) return;
  MakeValidRowRange(RowLo, RowHi);
  Col = std::clamp(Col, 1, std::max(ncols_, 1));
  std::vector<double> values(static_cast<size_t>(std::max(RowHi - RowLo + 1, 0)), 0.0);
  for (int32_t r = RowLo; r <= RowHi; ++r) values[r - RowLo] = GetVal(Col, r);
  StoreInVector(Vec, values);
}

void TMatrix::StoreInVector(QEL_vector::TVector* Vec, const std::vector<double>& Values) {
  // The vector takes the size of the values (a vector cannot be emptied, so
  // an empty range only clears it), is cleared and then filled element by
  // element; without a handler on it the same result is written in one go.
  if (!Values.empty() && !Vec->Resize(static_cast<int32_t>(Values.size()))) return;
  if (!Vec->OnChange) {
    std::fill_n(Vec->Data(), Vec->NrOfElem(), 0.0);
    std::copy(Values.begin(), Values.end(), Vec->Data());
    return;
  }
  Vec->Clear();
  for (size_t k = 0; k < Values.size(); ++k) Vec->SetVal(static_cast<int32_t>(k + 1), Values[k]);
}

// ---------------------------------------------------------------------------
// Rearranging

bool TMatrix::Transpose() {
  // Element (r, c) of the sr x sc storage moves from index r * sc + c to c * sr + r; with sc = 3
  // and sr = 2, index 1 moves to 2. Storage and logical extents both swap, and the result is
  // always true.
  std::vector<double> fresh;
  try {
    fresh.resize(data_.size());
  } catch (const std::bad_alloc&) {
    throw EQELMatrixError(ComponentMessage(this, QEL_qelbase::kNotEnoughMemory));
  }
  // Storage rows become storage columns; blocked so that both sides stay in
  // cache for large matrices.
  const int32_t sc = static_cast<int32_t>(scols_), sr = srows_;
  constexpr int32_t kBlock = 32;
  for (int32_t r0 = 0; r0 < sr; r0 += kBlock)
    for (int32_t c0 = 0; c0 < sc; c0 += kBlock)
      for (int32_t r = r0; r < std::min(r0 + kBlock, sr); ++r)
        for (int32_t c = c0; c < std::min(c0 + kBlock, sc); ++c)
          fresh[static_cast<size_t>(c) * sr + r] = data_[static_cast<size_t>(r) * sc + c];
  data_.swap(fresh);
  scols_ = sr;
  srows_ = sc;
  std::swap(ncols_, nrows_);
  Changed();
  return true;
}

// Reverses the first ncols elements of each storage row, so the kept element of a zero-row matrix
// is reversed too.
void TMatrix::MirrorColumns() {
  for (int32_t r = 0; r < srows_; ++r) {
    double* row = data_.data() + static_cast<size_t>(r) * scols_;
    std::reverse(row, row + ncols_);
  }
  Changed();
}

// Row i trades with row nrows + 1 - i; the middle row of an odd count stays put.
void TMatrix::MirrorRows() {
  for (int32_t i = 1, j = nrows_; i < j && ncols_ > 0; ++i, --j) SwapRows(i, j, 1, ncols_);
  Changed();
}

// No range checks: within a storage row the columns ColLo..ColHi are contiguous, so callers must
// pass valid, ordered bounds.
void TMatrix::SwapRows(int32_t i, int32_t j, int32_t ColLo, int32_t ColHi) {
  std::swap_ranges(&data_[Index(ColLo, i)], &data_[Index(ColHi, i)] + 1, &data_[Index(ColLo, j)]);
}

void TMatrix::SwapCols(int32_t i, int32_t j, int32_t RowLo, int32_t RowHi) {
  for (int32_t r = RowLo; r <= RowHi; ++r) std::swap(data_[Index(i, r)], data_[Index(j, r)]);
}

// Indices out of range are ignored without notification; i == j still notifies.
void TMatrix::ExchangeColumns(int32_t i, int32_t j) {
  if (i < 1 || i > ncols_ || j < 1 || j > ncols_) return;
  if (nrows_ > 0) SwapCols(i, j, 1, nrows_);
  Changed();
}

void TMatrix::ExchangeRows(int32_t i, int32_t j) {
  if (i < 1 || i > nrows_ || j < 1 || j > nrows_) return;
  if (ncols_ > 0) SwapRows(i, j, 1, ncols_);
  Changed();
}

namespace {

// Comb sort (shrink 1.3) of the positions Lo..Hi by Key; Exchange(i, j) does
// the exchange itself and returns false to stop the sort.
template <typename Key, typename Exchange>
void CombSortBy(int32_t Lo, int32_t Hi, bool Ascending, Key&& key, Exchange&& exchange) {
  // For Lo 1 and Hi 10, the gap runs 6, 4, 3, 2, 1, and passes repeat at gap 1 until one makes no
  // exchange.
  constexpr long double kShrink = 1.3L;
  int32_t gap = Hi - Lo;
  bool swapped;
  do {
    gap = std::max(static_cast<int32_t>(gap / kShrink), 1);
    swapped = false;
    for (int32_t i = Lo; i + gap <= Hi; ++i) {
      const double a = key(i), b = key(i + gap);
      if (Ascending ? a > b : a < b) {
        swapped = true;
        if (!exchange(i, i + gap)) return;
      }
    }
  } while (gap != 1 || swapped);
}

}  // namespace

// An invalid key gives every line the key 0, so no exchange happens, but the call still notifies.
void TMatrix::SortLines(bool ByRows, int32_t Key, bool Ascending, int32_t ColLo, int32_t RowLo, int32_t ColHi,
                        int32_t RowHi) {
  MakeValidColRange(ColLo, ColHi);
  MakeValidRowRange(RowLo, RowHi);
  // Sorting rows moves them within the column range, keyed by column Key;
  // sorting columns is the transposed case.
  const int32_t lo = ByRows ? RowLo : ColLo, hi = ByRows ? RowHi : ColHi;
  const int32_t across_lo = ByRows ? ColLo : RowLo, across_hi = ByRows ? ColHi : RowHi;
  const int32_t across_n = ByRows ? ncols_ : nrows_;
  if (hi - lo <= 0 || across_n < 1) return;
  // A key outside the sorted range is still swapped with its lines, so each key stays with its
  // line: sorting rows over columns 2..3 by column 1 also moves column 1.
  const bool key_valid = Key >= 1 && Key <= across_n;
  const bool key_inside = Key >= across_lo && Key <= across_hi;
  auto at = [&](int32_t line, int32_t pos) -> double& {
    return data_[ByRows ? Index(pos, line) : Index(line, pos)];
  };
  // The size is recorded so that a handler which resizes the matrix stops the sort before indices
  // go stale.
  const size_t size = data_.size();
  CombSortBy(
      lo, hi, Ascending, [&](int32_t line) { return key_valid ? at(line, Key) : 0.0; },
      [&](int32_t i, int32_t j) {
        if (ByRows)
          SwapRows(i, j, ColLo, ColHi);
        else
          SwapCols(i, j, RowLo, RowHi);
        if (key_valid && !key_inside) std::swap(at(i, Key), at(j, Key));
        if (!OnSortExchange) return true;
        // Tells the handler 2 for an exchange of rows and 1 for an exchange of columns, along with
        // the range across the lines.
        SortExchange(ByRows ? 2 : 1, i, j, across_lo, across_hi);
        return data_.size() == size && RowHi <= nrows_ && ColHi <= ncols_;  // a resizing handler ends it
      });
  Changed();
}

void TMatrix::SortRows(int32_t SortCol, bool Ascending, int32_t ColLo, int32_t RowLo, int32_t ColHi,
                       int32_t RowHi) {
  SortLines(true, SortCol, Ascending, ColLo, RowLo, ColHi, RowHi);
}

void TMatrix::SortCols(int32_t SortRow, bool Ascending, int32_t ColLo, int32_t RowLo, int32_t ColHi,
                       int32_t RowHi) {
  SortLines(false, SortRow, Ascending, ColLo, RowLo, ColHi, RowHi);
}

// ---------------------------------------------------------------------------
// Element-wise arithmetic

void TMatrix::SMult(double x) {
  // When nothing is addressable, only the notification happens; otherwise every storage element is
  // scaled.
  if (!Addressable()) return Changed();  // the kept storage stays as it is
  for (double& v : data_) v *= x;
  Changed();
}

void TMatrix::SAdd(double x) {
  if (!Addressable()) return Changed();
  for (double& v : data_) v += x;
  Changed();
}

// Null or unequal logical sizes return false without notification; equal sizes give equal storage,
// so the elements combine index by index.
bool TMatrix::ElementWise(const TMatrix* Other, double Sign) {
  if (Other == nullptr || Other->ncols_ != ncols_ || Other->nrows_ != nrows_) return false;
  // Same sizes imply the same storage layout.
  if (!Addressable()) return Changed(), true;
  for (size_t i = 0; i < data_.size(); ++i) data_[i] += Sign * Other->data_[i];
  Changed();
  return true;
}

bool TMatrix::Add(const TMatrix* Other) { return ElementWise(Other, 1.0); }
bool TMatrix::Subtract(const TMatrix* Other) { return ElementWise(Other, -1.0); }

// Non-square gives 0, and so does 0 x 0; the diagonal is summed in long double.
double TMatrix::Trace() const {
  if (ncols_ != nrows_) return 0;
  long double s = 0;
  for (int32_t i = 1; i <= ncols_; ++i) s += data_[Index(i, i)];
  return static_cast<double>(s);
}

}  // namespace QEL_matrix
