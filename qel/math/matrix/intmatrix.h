// TIntMatrix: a matrix of 32-bit signed integers, held densely or as a
// sparse list of (column, row, value) entries.
//
// Addressing as TMatrix: column first, both 1-based. A fresh matrix is dense,
// 1 x 1, holding 0; NrOfColumns or NrOfRows may be 0 after Resize while the
// dense storage keeps at least one column and one row.
//
// Dense storage is one contiguous row-major block, as TMatrix's: element
// (c, r) at Data()[(r - 1) * Stride() + (c - 1)]. GetVal outside the matrix
// gives 0 and SetVal there is ignored.
//
// Sparse storage is a list of entries sorted by column, then row; absent
// positions hold 0. GetVal is a binary search, answered at once outside the
// occupied bounds (the smallest and largest column and row of the entries).
// SetVal accepts any column and row from 1 up: an existing entry takes the
// new value (also 0; entries are never removed), a new one is inserted in
// order, the list growing by the growth step when full, and NrOfColumns and
// NrOfRows grow to cover it. Resize drops the entries beyond the new size.
// Sum and MinMax look at the stored entries of the region only (MinMax
// thus passes over absent zeros), Trace at the diagonal entries; the other
// statistics, the searches, CRCofData and the copies see every position,
// absent ones as 0. The rearranging and arithmetic operations (mirrors,
// exchanges, sorts, SMult, SAdd, Add, Subtract, the products) do nothing on
// a sparse matrix and report false where they report at all: convert with
// SparseToArray first.
//
// Regions (ColLo, RowLo, ColHi, RowHi) are normalised per pair: (0, 0) is
// the whole range, anything else is forced into 1..n and put in order; they
// are visited column by column, within a column row by row. Find takes the
// pairs as (ColLo, ColHi, RowLo, RowHi).
//
// Arithmetic on elements wraps in 32-bit two's complement; sums, traces and
// the products' dot sums accumulate in 64 bits. Statistics are doubles,
// computed in extended precision by the vector kernels.
//
// Events as TMatrix: OnChange after every successful SetVal, Resize (dense),
// the fills, Transpose, mirrors, exchanges, sorts of two or more, SMult,
// SAdd, successful Add/Subtract and on this matrix after the products; the
// copies fire it once per element when a handler is attached (and copy in
// bulk otherwise), then once more. Mode changes do not fire it.
//
// XML form: the members of detail::TXMLForm (mat4d_xml.h), root "matrix".
//
// Errors are EQELMatrixError ("not enough memory on heap", and the
// GeometricMean and HarmonicMean messages).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include <qel/base/qelbase/qelbase.h>
#include <qel/math/matrix/mat4d_xml.h>
#include <qel/platform/classes/classes.h>
#include <qel/platform/streams/streams.h>
#include <qel/platform/textfile/textfile.h>

namespace QEL_vector {
class TIntVector;
}  // namespace QEL_vector

namespace QEL_matrix {

using QEL_qelbase::EQELMatrixError;

// One stored element of a sparse matrix.
struct TSparseEntry {
  int32_t Col = 0, Row = 0, Value = 0;
};

class TIntMatrix : public QEL_platform::TComponent, public detail::TXMLForm<TIntMatrix> {
 public:
  // A dense 1 x 1 zero matrix.
  explicit TIntMatrix(QEL_platform::TComponent* AOwner = nullptr);
  // An empty sparse matrix (0 x 0); GrowthStep is at least 1.
  TIntMatrix(QEL_platform::TComponent* AOwner, int32_t GrowthStep);
  ~TIntMatrix() override;

  // --- construction in the manner of the standard containers (dense, no
  // owner), as TMatrix's: sizes and a value, rows as written (rows of
  // different lengths raise), or NCols x NRows values row by row.
  TIntMatrix(int32_t NCols, int32_t NRows, int32_t Value = 0);
  TIntMatrix(std::initializer_list<std::initializer_list<int32_t>> Rows);
  TIntMatrix(int32_t NCols, int32_t NRows, std::span<const int32_t> RowMajor);
  // Moves take the whole state (dense or sparse) and leave the source as a
  // fresh dense 1 x 1 matrix; owner, name and handlers stay where they are.
  TIntMatrix(TIntMatrix&& Other);
  TIntMatrix& operator=(TIntMatrix&& Other);

  // --- storage ---------------------------------------------------------------
  int32_t NrOfColumns() const { return ncols_; }
  int32_t NrOfRows() const { return nrows_; }
  bool IsSparse() const { return sparse_; }
  // Dense: negative sizes become 0, values in the common part are kept, new
  // elements are 0, OnChange fires. Sparse: sets the sizes (negative become
  // 0) and drops the entries beyond them, without OnChange. True.
  bool Resize(int32_t NCols, int32_t NRows);
  void SetNCols(int32_t n) { Resize(n, nrows_); }
  void SetNRows(int32_t n) { Resize(ncols_, n); }
  int32_t GetVal(int32_t Col, int32_t Row) const;
  void SetVal(int32_t Col, int32_t Row, int32_t Value);
  std::string DataID;

  // Dense storage for kernels (meaningless while sparse): element (c, r) at
  // Data()[(r-1)*Stride() + (c-1)]. Code that writes through it calls
  // Changed() itself.
  int32_t* Data() { return dense_.data(); }
  const int32_t* Data() const { return dense_.data(); }
  std::ptrdiff_t Stride() const { return scols_; }

  // Checked access of a dense matrix, column first and 1-based; a position
  // outside it, or any access to a sparse matrix (whose absent positions
  // have no storage), raises EQELMatrixError. Writes fire no OnChange.
  int32_t& operator()(int32_t Col, int32_t Row) { return dense_[CheckedIndex(Col, Row)]; }
  const int32_t& operator()(int32_t Col, int32_t Row) const { return dense_[CheckedIndex(Col, Row)]; }
  // The dense elements row by row; empty while sparse.
  size_t size() const { return sparse_ ? 0 : static_cast<size_t>(ncols_) * static_cast<size_t>(nrows_); }
  int32_t* begin() { return dense_.data(); }
  int32_t* end() { return dense_.data() + size(); }
  const int32_t* begin() const { return dense_.data(); }
  const int32_t* end() const { return dense_.data() + size(); }
  std::span<int32_t> AsSpan() { return {dense_.data(), size()}; }
  std::span<const int32_t> AsSpan() const { return {dense_.data(), size()}; }

  // --- sparse storage -----------------------------------------------------------
  int32_t NrOfEntries() const { return static_cast<int32_t>(entries_.size()); }
  // Entry i, 1-based, in (column, row) order; a zero entry outside.
  TSparseEntry GetEntry(int32_t i) const;
  int32_t GrowthStep() const { return growth_; }
  // Entries of room held, counted as the growth step adds them.
  int32_t Capacity() const { return capacity_; }
  // Occupied bounds; while the list is empty the smallest are 2147483647 and
  // the largest 1.
  int32_t MinCol() const { return min_col_; }
  int32_t MaxCol() const { return max_col_; }
  int32_t MinRow() const { return min_row_; }
  int32_t MaxRow() const { return max_row_; }
  // Dense to sparse (only from dense): every non-zero element becomes an
  // entry; the sizes stay. GrowthStep is at least 1.
  void ArrayToSparse(int32_t GrowthStep);
  // Sparse to dense (only from sparse): the size becomes the largest column
  // and row of the entries (1 x 1 for none).
  void SparseToArray();

  // --- events ------------------------------------------------------------------------
  QEL_platform::TNotifyEvent OnChange;
  QEL_qelbase::TSortExchgEvent OnSortExchange;
  void Changed();
  void SortExchange(uint8_t ExchgWhat, int32_t Index1, int32_t Index2, int32_t First, int32_t Last);

  void MakeValidColRange(int32_t& Lo, int32_t& Hi) const;
  void MakeValidRowRange(int32_t& Lo, int32_t& Hi) const;
  // 32 hexadecimal digits: four CRC-32 registers, register j fed byte j of
  // the little-endian form of every element in column-major order.
  std::string CRCofData() const;


  // --- files and streams -------------------------------------------------------------
  // Readers give false, with the matrix unchanged, for anything but a
  // complete, valid input; sizes announced are checked against the input
  // present before room is made for them. The text and sparse file readers
  // fill Error, when given, with the line and the cause of a failure
  // (loaderror.h); their ...OrThrow forms raise EQELMatrixError
  // "FILE:LINE: reason". Writers give false when the file cannot be written.
  //
  // Text file: "NrOfColumns NrOfRows", then one line per row with the
  // values separated by blanks; the reader takes integers separated by any
  // white space and nothing after the last. The matrix comes back dense.
  [[nodiscard]] bool StoreOnFile(const std::string& FileName) const;
  [[nodiscard]] bool LoadFromFile(const std::string& FileName, QEL_qelbase::TLoadError* Error = nullptr);
  void LoadFromFileOrThrow(const std::string& FileName);
  // Binary dump: NrOfColumns, NrOfRows, then the elements row by row, each a
  // 32-bit little-endian integer. The first form creates the memory stream
  // when Stream is null; the caller owns it. The loader reads from the
  // stream's position and leaves it after the dump, or where it was on
  // failure. The matrix comes back dense.
  [[nodiscard]] bool SaveToStream(QEL_platform::TMemoryStream*& Stream) const;
  [[nodiscard]] bool SaveToStream(QEL_platform::TStream& Stream) const;
  [[nodiscard]] bool LoadFromStream(QEL_platform::TStream* Stream);
  // Sparse text file: "NrOfColumns NrOfRows NrOfEntries GrowthStep", then
  // one line "column row value" per stored entry (a dense matrix writes its
  // non-zero elements). The reader accepts the entries in any order, each
  // position once, and gives a sparse matrix of at least the stated size.
  [[nodiscard]] bool StoreSparseMat(const std::string& FileName) const;
  [[nodiscard]] bool LoadSparseMat(const std::string& FileName, QEL_qelbase::TLoadError* Error = nullptr);
  void LoadSparseMatOrThrow(const std::string& FileName);

  // --- filling and copying -----------------------------------------------------------
  // Sparse: a non-zero value goes to every stored entry, 0 empties the list.
  void Fill(int32_t Value);
  // Size and contents of a source in the same mode; nothing otherwise.
  void Clone(const TIntMatrix* Source);
  // The source region (each bound forced into the source, each pair put in
  // order; no (0, 0) rule) goes to DestCol, DestRow onwards through SetVal's
  // rules. A region copied within one matrix behaves as if copied out first.
  void CopyFrom(const TIntMatrix* Source, int32_t SrcColLo, int32_t SrcRowLo, int32_t SrcColHi, int32_t SrcRowHi,
                int32_t DestCol, int32_t DestRow);
  // The vector is resized to the range (it kept its length before), then
  // receives row Row (forced into 1..NrOfRows), columns ColLo..ColHi.
  void CopyRowToVec(QEL_vector::TIntVector* Vec, int32_t Row, int32_t ColLo, int32_t ColHi) const;
  void CopyColToVec(QEL_vector::TIntVector* Vec, int32_t Col, int32_t RowLo, int32_t RowHi) const;

  // --- rearranging -------------------------------------------------------------------
  [[nodiscard]] bool Transpose();
  void MirrorColumns();
  void MirrorRows();
  // An index outside the matrix makes the call do nothing.
  void ExchangeColumns(int32_t i, int32_t j);
  void ExchangeRows(int32_t i, int32_t j);
  // As TMatrix's: comb sort (shrink 1.3) of rows RowLo..RowHi by column
  // SortCol within columns ColLo..ColHi, SortExchange(2, i, j, ColLo, ColHi)
  // per exchange; SortCols the transposed, SortExchange(1, ...).
  void SortRows(int32_t SortCol, bool Ascending, int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi);
  void SortCols(int32_t SortRow, bool Ascending, int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi);

  // --- arithmetic ------------------------------------------------------------------------
  void SMult(int32_t x);
  void SAdd(int32_t x);
  // Element-wise; false and nothing changed when the sizes differ, Other is
  // missing or either is sparse.
  [[nodiscard]] bool Add(const TIntMatrix* Other);
  [[nodiscard]] bool Subtract(const TIntMatrix* Other);
  // Product := this x B, sized B.NrOfColumns x NrOfRows like TMatrix's (it
  // was refused at another size); Product may be this matrix or B. False,
  // Product untouched, on a missing argument, other inner sizes or sparse.
  [[nodiscard]] bool Multiply(const TIntMatrix* B, TIntMatrix* Product);
  // Product := this^T x B, sized B.NrOfColumns x NrOfColumns.
  [[nodiscard]] bool TransposeAndMultiply(const TIntMatrix* B, TIntMatrix* Product);
  // W := this^T V (V.NrOfElem = NrOfRows), W sized to NrOfColumns.
  [[nodiscard]] bool TransposeAndMultiply(const QEL_vector::TIntVector* V, QEL_vector::TIntVector* W);
  // Sum of the diagonal; 0 unless square (sparse: unless the largest column
  // and row of the entries agree).
  int64_t Trace() const;

  // --- statistics over regions ----------------------------------------------------------
  int64_t Sum(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi) const;
  // The true extremes (INT32_MIN included). Sparse: over the stored
  // entries of the region; none gives Min = 2147483647 and Max =
  // -2147483648.
  void MinMax(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi, int32_t& Min, int32_t& Max) const;
  // Mean and sample variance (divisor n - 1); 0 for one value.
  void MeanVar(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi, double& Mean, double& Variance) const;
  double GeometricMean(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi) const;
  double HarmonicMean(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi) const;
  // As TMatrix's: from two values on; 0 and 0 for one value or no spread.
  void SkewKurtIntern(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi, double& Skewness,
                      double& Kurtosis, int32_t& NumData) const;
  void SkewKurt(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi, double& Skewness,
                double& Kurtosis) const;
  void SkewKurtSample(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi, double& Skewness,
                      double& Kurtosis) const;
  [[nodiscard]] bool Quartiles(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi, double& Q1, double& Q2,
                 double& Q3) const;
  double Percentile(double Prob, int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi) const;

  // --- searches -----------------------------------------------------------------------------
  // The element closest to Value; ties to the lowest column, then row.
  // Col = Row = 0 without any position.
  void Find(int32_t ColLo, int32_t ColHi, int32_t RowLo, int32_t RowHi, int32_t Value, int32_t& Col,
            int32_t& Row) const;
  // Bisection in column Col sorted in the given direction; the nearer final
  // neighbour, ties to the upper. 0 when Col is not a column or there are
  // no rows.
  int32_t FindInSortedColumn(int32_t Col, bool Ascending, int32_t Value) const;

 private:
  // The XML form (detail::TXMLForm).
  friend class detail::TXMLForm<TIntMatrix>;
  static constexpr detail::TXMLKind kXMLKind{"TIntMatrix", 2, true};
  std::vector<std::string> XMLLines(bool CreateHeader, int32_t Indent) const;
  void TakeXML(detail::TXMLArray& Array);
  bool InRange(int32_t Col, int32_t Row) const { return Col >= 1 && Col <= ncols_ && Row >= 1 && Row <= nrows_; }
  bool Addressable() const { return ncols_ >= 1 && nrows_ >= 1; }
  size_t Index(int32_t Col, int32_t Row) const {
    return static_cast<size_t>(Row - 1) * static_cast<size_t>(scols_) + static_cast<size_t>(Col - 1);
  }
  // Replaces the dense storage by one of the given storage size, keeping the
  // common part; raises on memory failure.
  void Reshape(int32_t NCols, int32_t NRows);
  // Position of the first entry not before (Col, Row).
  size_t LowerBound(int32_t Col, int32_t Row) const;
  void ResetSparse();
  void Widen(int32_t Col, int32_t Row);
  void RecomputeBounds();
  // The normalised region's values in column-major order (absent sparse
  // positions as 0); empty when the matrix has no element.
  std::vector<int32_t> RegionValues(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi) const;
  // Calls f for each stored entry inside the (normalised) region.
  template <typename F>
  void ForEachEntryIn(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi, F&& f) const;
  std::vector<int32_t> SortedRegion(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi) const;
  template <typename Op>
  [[nodiscard]] bool ElementWise(const TIntMatrix* Other, Op op);
  // P := op(this) x B for the checked sizes; P may be this or B.
  void StoreProduct(const TIntMatrix* B, TIntMatrix* P, bool Transposed);
  void SwapRows(int32_t i, int32_t j, int32_t ColLo, int32_t ColHi);
  void SwapCols(int32_t i, int32_t j, int32_t RowLo, int32_t RowHi);
  [[noreturn]] void OutOfMemory() const;
  size_t CheckedIndex(int32_t Col, int32_t Row) const;
  void SwapState(TIntMatrix& Other);
  // Becomes dense with the given size and row-major values; OnChange.
  void TakeDense(int32_t NCols, int32_t NRows, const std::vector<int32_t>& RowMajor);

  int32_t ncols_ = 1, nrows_ = 1;
  std::ptrdiff_t scols_ = 1;  // dense storage columns: max(ncols_, 1)
  int32_t srows_ = 1;         // dense storage rows: max(nrows_, 1)
  std::vector<int32_t> dense_;
  bool sparse_ = false;
  std::vector<TSparseEntry> entries_;
  int32_t growth_ = 1, capacity_ = 0;
  int32_t min_col_ = INT32_MAX, max_col_ = 1, min_row_ = INT32_MAX, max_row_ = 1;
};

// Quick printing: one row per line, the elements apart by blanks (absent
// sparse positions as 0).
std::ostream& operator<<(std::ostream& Out, const TIntMatrix& M);

}  // namespace QEL_matrix
