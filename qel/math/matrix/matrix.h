// TMatrix: a dense two-dimensional array of doubles with element-wise
// arithmetic, products, transposition, row and column operations, sorting,
// search, statistics over rectangular regions, norms and distance matrices.
// The decompositions (LU, determinant, inversion) live in matrix_decomp.cpp.
//
// Addressing: every element access names the column first and the row
// second, both 1-based. GetVal outside 1..NrOfColumns x 1..NrOfRows gives 0
// and SetVal there is ignored, without an error or a notification. A fresh
// matrix is 1 x 1 holding 0. NrOfColumns or NrOfRows may be 0 after Resize;
// the storage then still keeps one column (row) so that growing back
// restores it.
//
// Storage is one contiguous row-major block: element (c, r) lives at
// Data()[(r - 1) * Stride() + (c - 1)], Stride() being NrOfColumns (or 1
// while NrOfColumns is 0). Kernels inside the library work on it directly.
//
// Regions (ColLo, RowLo, ColHi, RowHi): each pair is normalised on its own by
// MakeValidColRange / MakeValidRowRange: (0, 0) is the whole range, anything
// else is forced into 1..n and put in order. Regions are visited column by
// column and, within a column, row by row.
//
// Events: OnChange fires after every successful SetVal, after every Resize
// (also without a change of size), and after the fills, Transpose, the
// mirror, exchange and sort operations (sorts only for ranges of two or
// more), SMult, SAdd, successful Add/Subtract, standardising and centring,
// and the loaders. The products leave this matrix alone and fire nothing on
// it; their result fires once when resized and then per stored element when
// a handler is attached. Copies (Clone, CopyFrom,
// CopyFromVec) store element by element, so they fire once per element and
// once more at the end; without a handler attached they copy in bulk.
// Code that writes through Data() calls Changed() itself.
//
// Accuracy: sums and statistics accumulate in extended precision (long
// double) and are rounded once; products accumulate in double.
//
// Errors are EQELMatrixError. File and stream readers report failure by
// their result and leave the matrix as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include <qel/base/qelbase/loaderror.h>
#include <qel/base/qelbase/qelbase.h>
#include <qel/platform/classes/classes.h>
#include <qel/platform/streams/streams.h>
#include <qel/platform/textfile/textfile.h>

namespace QEL_vector {
class TVector;
class TIntVector;
}  // namespace QEL_vector

namespace QEL_matrix {

using QEL_qelbase::EQELMatrixError;

class TIntMatrix;

enum TDistMode : uint8_t { dmJaccard, dmManhattan, dmEuclid, dmEuclidSqr, dmDice, dmUserDef };
enum TNormType : uint8_t { ntColwise, ntRowwise, ntSpectral, ntFrobenius };
enum TMatXmlTag : uint8_t {
  xmlMatNumCols, xmlMatNumRows, xmlMatNumLayers, xmlMatNumTimeSlots,
  xmlMatCell, xmlMatBegin, xmlMatEnd, xmlInvalid
};
// The tag names of the XML form, indexed by TMatXmlTag.
inline constexpr QEL_qelbase::TNameTable<8> xmlMatTagNames = {
    "numcols", "numrows", "numplanes", "numtimeslots", "cell", "matrix", "/matrix", "invalidtag"};

// Row1 and Row2 are the rows compared; the handler leaves the distance in
// Distance (which arrives as 0).
using TOnCalcDistanceEvent =
    std::function<void(QEL_platform::TObject* Sender, int32_t Row1, int32_t Row2, double& Distance)>;

class TMatrix : public QEL_platform::TComponent {
 public:
  explicit TMatrix(QEL_platform::TComponent* AOwner = nullptr);
  ~TMatrix() override;

  // --- construction in the manner of the standard containers ----------------
  // These make matrices without an owner (the caller owns them). NCols x
  // NRows elements of Value (negative sizes become 0).
  TMatrix(int32_t NCols, int32_t NRows, double Value = 0.0);
  // Rows as written: TMatrix m{{1, 2}, {3, 4}} has m(2, 1) == 2. Rows of
  // different lengths raise EQELMatrixError.
  TMatrix(std::initializer_list<std::initializer_list<double>> Rows);
  // NCols x NRows elements taken row by row from RowMajor, whose length
  // must be NCols * NRows (EQELMatrixError otherwise).
  TMatrix(int32_t NCols, int32_t NRows, std::span<const double> RowMajor);
  // Moves take size, elements and DataID and leave the source as a fresh
  // 1 x 1 matrix. Owner, name and handlers stay where they are: a component
  // cannot leave its owner, so the moved-to matrix is unowned, and moving
  // into a matrix keeps its owner and handlers and fires its OnChange.
  TMatrix(TMatrix&& Other);
  TMatrix& operator=(TMatrix&& Other);

  // --- storage -------------------------------------------------------------
  int32_t NrOfColumns() const { return ncols_; }
  int32_t NrOfRows() const { return nrows_; }
  // Negative sizes become 0. Values in the common part are kept, new
  // elements are 0. Always fires OnChange; true. Raises EQELMatrixError
  // ("not enough memory on heap") when the storage cannot be obtained; the
  // matrix then keeps its contents.
  bool Resize(int32_t NCols, int32_t NRows);
  void SetNCols(int32_t n) { Resize(n, nrows_); }
  void SetNRows(int32_t n) { Resize(ncols_, n); }
  double GetVal(int32_t Col, int32_t Row) const {
    return InRange(Col, Row) ? data_[Index(Col, Row)] : 0.0;
  }
  void SetVal(int32_t Col, int32_t Row, double Value);

  // Low-level access for kernels inside the library: no range checks and no
  // events. Element (c, r) at Data()[(r-1)*Stride() + (c-1)]; Stride() equals
  // NrOfColumns whenever that is at least 1.
  double* Data() { return data_.data(); }
  const double* Data() const { return data_.data(); }
  std::ptrdiff_t Stride() const { return scols_; }

  // Checked access, column first and 1-based like GetVal, but a position
  // outside the matrix raises EQELMatrixError instead of reading 0. Writing
  // through the reference fires no OnChange.
  double& operator()(int32_t Col, int32_t Row) { return data_[CheckedIndex(Col, Row)]; }
  const double& operator()(int32_t Col, int32_t Row) const { return data_[CheckedIndex(Col, Row)]; }
  // The elements row by row, as a range and as a view of the contiguous
  // block (empty when a dimension is 0); writes fire no OnChange.
  double* begin() { return data_.data(); }
  double* end() { return data_.data() + size(); }
  const double* begin() const { return data_.data(); }
  const double* end() const { return data_.data() + size(); }
  size_t size() const { return static_cast<size_t>(ncols_) * static_cast<size_t>(nrows_); }
  std::span<double> AsSpan() { return {data_.data(), size()}; }
  std::span<const double> AsSpan() const { return {data_.data(), size()}; }

  std::string DataID;

  // --- events ----------------------------------------------------------------
  QEL_platform::TNotifyEvent OnChange;
  QEL_qelbase::TSortExchgEvent OnSortExchange;
  TOnCalcDistanceEvent OnCalcDistance;
  void Changed();
  void SortExchange(uint8_t ExchgWhat, int32_t Index1, int32_t Index2, int32_t First, int32_t Last);

  // Region normalisation: (0, 0) is 1..n, anything else forced into 1..n
  // and put in order.
  void MakeValidColRange(int32_t& Lo, int32_t& Hi) const;
  void MakeValidRowRange(int32_t& Lo, int32_t& Hi) const;

  // Checksum text as the vector's (eight CRC-32s, one per byte position),
  // over the elements in column-major order: 64 hexadecimal characters.
  std::string CRCofData() const;

  // Formatting precisions of the text form: index 1 starts at 15, any
  // other index (2 and above) at -1; written values are forced into -1..25.
  int32_t GetFPrecis(int32_t Index) const;
  void SetFPrecis(int32_t Index, int32_t Value);

  // --- filling and copying ------------------------------------------------------
  void Fill(double Value);
  // Low + r (High - Low), r uniform in [0, 1) from the platform generator.
  void FillRandomUniform(double Low, double High);
  // GRandom() * StdDev + Mean.
  void FillRandomGauss(double Mean, double StdDev);
  // Size and contents of Source; nothing without a source.
  void Clone(const TMatrix* Source);
  // The source region (each bound forced into the source, each pair put in
  // order; no (0, 0) rule) goes to DestCol, DestRow onwards; targets outside
  // this matrix are dropped. A region copied within one matrix behaves as if
  // copied out first.
  void CopyFrom(const TMatrix* Source, int32_t SrcColLo, int32_t SrcRowLo, int32_t SrcColHi, int32_t SrcRowHi,
                int32_t DestCol, int32_t DestRow);
  void CopyFrom(const TIntMatrix* Source, int32_t SrcColLo, int32_t SrcRowLo, int32_t SrcColHi, int32_t SrcRowHi,
                int32_t DestCol, int32_t DestRow);
  // Vector elements SrcLo..SrcHi (forced into the vector, put in order) go
  // down column DestCol from row DestRow.
  void CopyFromVec(const QEL_vector::TVector* Vec, int32_t SrcLo, int32_t SrcHi, int32_t DestCol, int32_t DestRow);
  // The vector is resized to the range (it kept its length before) and gets
  // the elements of row Row (forced into 1..NrOfRows), columns ColLo..ColHi
  // (a region column pair). Nothing without a vector.
  void CopyRowToVec(QEL_vector::TVector* Vec, int32_t Row, int32_t ColLo, int32_t ColHi) const;
  void CopyColToVec(QEL_vector::TVector* Vec, int32_t Col, int32_t RowLo, int32_t RowHi) const;

  // --- rearranging -----------------------------------------------------------------
  [[nodiscard]] bool Transpose();
  void MirrorColumns();
  void MirrorRows();
  // Exchange two whole columns (rows). An index outside the matrix makes
  // the call do nothing.
  void ExchangeColumns(int32_t i, int32_t j);
  void ExchangeRows(int32_t i, int32_t j);
  // Comb sort (shrink 1.3) of the rows RowLo..RowHi by the values of column
  // SortCol; the rows are exchanged within columns ColLo..ColHi (and the
  // SortCol values as well when that column lies outside). Each exchange
  // calls SortExchange(2, i, i + gap, ColLo, ColHi).
  void SortRows(int32_t SortCol, bool Ascending, int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi);
  // The transposed operation; SortExchange(1, i, i + gap, RowLo, RowHi).
  void SortCols(int32_t SortRow, bool Ascending, int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi);

  // --- arithmetic ----------------------------------------------------------------------
  void SMult(double x);
  void SAdd(double x);
  // Element-wise; false and nothing changed when the sizes differ or Other
  // is missing.
  [[nodiscard]] bool Add(const TMatrix* Other);
  [[nodiscard]] bool Subtract(const TMatrix* Other);
  // Product := this x B, Product taking the size B.NrOfColumns x NrOfRows.
  // False, Product untouched, when an argument is missing or the inner
  // sizes differ (this.NrOfColumns != B.NrOfRows). Product may be this
  // matrix or B. Cache-blocked kernel, vectorised with FMA on processors
  // that have it; for a given processor path the result does not depend on
  // anything else.
  [[nodiscard]] bool Multiply(const TMatrix* B, TMatrix* Product) const;
  // Product := this^T x B (this.NrOfRows = B.NrOfRows), Product sized
  // B.NrOfColumns x NrOfColumns.
  [[nodiscard]] bool TransposeAndMultiply(const TMatrix* B, TMatrix* Product) const;
  // W := this V (V.NrOfElem = NrOfColumns), W sized to NrOfRows; false
  // (W untouched) on a mismatch or without rows.
  [[nodiscard]] bool Multiply(const QEL_vector::TVector* V, QEL_vector::TVector* W) const;
  // W := this^T V (V.NrOfElem = NrOfRows), W sized to NrOfColumns.
  [[nodiscard]] bool TransposeAndMultiply(const QEL_vector::TVector* V, QEL_vector::TVector* W) const;
  // Sum of the diagonal; 0 unless square.
  double Trace() const;

  // --- statistics over regions ------------------------------------------------------------
  double Sum(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi) const;
  // The region's true extremes, NaNs ignored. Without an addressable
  // element (or with NaNs only) Min = uc_MaxDouble and Max = -uc_MaxDouble.
  void MinMax(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi, double& Min, double& Max) const;
  // Mean and sample variance (divisor n - 1); the variance of one value is 0.
  void MeanVar(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi, double& Mean, double& Variance) const;
  // exp(mean of ln x); 0 if a value is 0; raises on a negative value.
  double GeometricMean(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi) const;
  // n / sum(1/x); raises on a value that is not positive.
  double HarmonicMean(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi) const;
  // Moment skewness and excess kurtosis standardised by the sample standard
  // deviation, from two values on; 0 and 0 for one value or no spread.
  void SkewKurtIntern(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi, double& Skewness,
                      double& Kurtosis, int32_t& NumData) const;
  void SkewKurt(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi, double& Skewness,
                double& Kurtosis) const;
  // The bias-corrected G1 and G2; 0 and 0 for fewer than four values.
  void SkewKurtSample(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi, double& Skewness,
                      double& Kurtosis) const;
  // As the vector's, over the region's values.
  [[nodiscard]] bool Quartiles(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi, double& Q1, double& Q2,
                 double& Q3) const;
  double Percentile(double Prob, int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi) const;

  // --- searches ----------------------------------------------------------------------------
  // The element closest to Value over the normalised ranges (note the
  // argument order); the lowest column, then row, wins ties. Col = Row = 0
  // when no distance falls below uc_MaxDouble.
  void Find(int32_t ColLo, int32_t ColHi, int32_t RowLo, int32_t RowHi, double Value, int32_t& Col,
            int32_t& Row) const;
  // Bisection in column Col (rows 1..NrOfRows) sorted in the given
  // direction; the nearer final neighbour, ties to the upper. 0 when Col is
  // not a column or there are no rows.
  int32_t FindInSortedColumn(int32_t Col, bool Ascending, double Value) const;
  // The vector histogram over the region, indices used unchanged (positions
  // outside read as 0), columns outer and rows inner.
  [[nodiscard]] bool Histogram(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi, double FirstBin, double LastBin,
                 double BinWidth, QEL_vector::TIntVector* Histo, int32_t& Underflow, int32_t& Overflow,
                 int32_t& MaxHistVal) const;

  // --- standardising ------------------------------------------------------------------------
  // Each column (row) is centred on its mean and, when its variance is
  // positive, scaled to unit variance. Means[c] and StdDevs[c] receive the
  // mean and standard deviation when the vectors are given (a short vector
  // drops the values it cannot hold).
  void StandardizeColumns(QEL_vector::TVector* Means, QEL_vector::TVector* StdDevs);
  void StandardizeRows(QEL_vector::TVector* Means, QEL_vector::TVector* StdDevs);
  void MeanCenterColumns(QEL_vector::TVector* Means);
  void MeanCenterRows(QEL_vector::TVector* Means);

  // Correlation coefficient of corresponding elements; raises "matrices do
  // not match" for different sizes; 0 for fewer than three elements or
  // no spread.
  double Correlate(const TMatrix* Other) const;

  // ntColwise: largest column sum of |x|; ntRowwise: largest row sum of |x|;
  // ntSpectral: largest singular value; ntFrobenius: sqrt(sum x^2) summed in
  // extended precision, whose range no sum of squared doubles exceeds. 0
  // without an addressable element.
  double Norm(TNormType NormType) const;

  // Pairwise distances between the rows into the square matrix DMat:
  // -1 when DMat is not square, -2 when its size differs from NrOfRows
  // (checked second, so it wins); 0 on success. Jaccard and Dice give
  // 1 - similarity, so that the diagonal 0 fits; two all-zero rows are at
  // distance 0. dmUserDef asks OnCalcDistance (0 without a handler).
  int32_t CalcDistMat(TDistMode Mode, TMatrix* DMat);

  // --- persistence ----------------------------------------------------------------------------
  // Every form stores the values exactly (the text forms in the shortest
  // decimal that reads back as the same double). Readers read and check the
  // whole input first: on failure the result is false and the matrix is as
  // it was; sizes are checked against the input present before anything is
  // allocated for them. On success the matrix takes the stored size and
  // values and fires OnChange as SetVal would, then once more.
  //
  // XML form: the tagged envelope with root "matrix" (comment kind
  // "TMatrix", id = DataID), then "<numcols>n</numcols>",
  // "<numrows>n</numrows>" and one "<cell col=c row=r>value</cell>" per
  // element. The readers find the object by DataID (an empty one takes the
  // first matrix) and need every cell exactly once; DataID itself is not
  // changed. The stream reader leaves the stream after the object, or where
  // it was on failure. The file reader fills Error, when given, with the
  // line and the cause of a failure (loaderror.h); its ...OrThrow form
  // raises EQELMatrixError "FILE:LINE: reason". Write errors of the file
  // layer propagate, except in SaveAsXMLFile, which reports them as false.
  void WriteToXMLStream(QEL_platform::TStream& Stream, bool CreateHeader, int32_t Indent) const;
  void WriteToOpenXMLFile(QEL_platform::TTextFile& File, bool CreateHeader, int32_t Indent) const;
  [[nodiscard]] bool SaveAsXMLFile(const std::string& FileName) const;
  [[nodiscard]] bool ReadFromXMLStream(QEL_platform::TStream& Stream, const std::string& ID);
  [[nodiscard]] bool ReadFromOpenXMLFile(QEL_platform::TTextFile& File, const std::string& ID);
  [[nodiscard]] bool LoadFromXMLFile(const std::string& FileName, const std::string& ID,
                                     QEL_qelbase::TLoadError* Error = nullptr);
  void LoadFromXMLFileOrThrow(const std::string& FileName, const std::string& ID);
  // Text file: "NrOfColumns NrOfRows", then one line per row with the values
  // separated by blanks. The reader takes numbers separated by any white
  // space and refuses anything after the last one. The formatting
  // precisions do not limit the digits written: the file is exact. A
  // failed load leaves the matrix as it was; Error, when given, receives the
  // line and the cause (loaderror.h), and the ...OrThrow form raises
  // EQELMatrixError "FILE:LINE: reason".
  [[nodiscard]] bool StoreOnFile(const std::string& FileName) const;
  [[nodiscard]] bool LoadFromFile(const std::string& FileName, QEL_qelbase::TLoadError* Error = nullptr);
  void LoadFromFileOrThrow(const std::string& FileName);
  // Binary dump, as the vector's: NrOfColumns, NrOfRows, then the elements
  // row by row, every item a 10-byte extended float. The first form creates
  // the memory stream when Stream is null; the caller owns it. The loader
  // reads from the stream's position and leaves it after the dump, or where
  // it was on failure.
  [[nodiscard]] bool SaveToStream(QEL_platform::TMemoryStream*& Stream) const;
  [[nodiscard]] bool SaveToStream(QEL_platform::TStream& Stream) const;
  [[nodiscard]] bool LoadFromStream(QEL_platform::TStream* Stream);
  // Binary file: the file of a TMat4D of one layer and one time slot (a
  // header block with the sizes and DataID, then the values row by row as
  // doubles). A matrix with an empty dimension cannot be saved (false).
  // LoadBinary takes size, values and DataID; ReadBinaryHeader the sizes
  // and DataID (true only for a valid header of one layer and one slot).
  [[nodiscard]] bool SaveBinary(const std::string& FileName) const;
  [[nodiscard]] bool LoadBinary(const std::string& FileName);
  [[nodiscard]] static bool ReadBinaryHeader(const std::string& FileName, int32_t& NCols, int32_t& NRows, std::string& ID);

  // --- decompositions (matrix_decomp.cpp) -------------------------------------------------------
  // Crout LU decomposition with scaled partial pivoting (decomp.h): L unit
  // lower and U upper triangular, L U = P A for the row permutation P that
  // Pivots records (Pivots[j] is the row exchanged with row j at step j,
  // 1-based; the vector takes n elements). False for a non-square matrix,
  // without L or U, when L and U are one matrix, and for a singular matrix
  // (pivot below 1e-100; the factors are then those of the continued
  // elimination). This matrix changes only when it is L or U.
  [[nodiscard]] bool LUdecomposition(TMatrix* L, TMatrix* U) const;
  [[nodiscard]] bool LUdecomposition(TMatrix* L, TMatrix* U, QEL_vector::TIntVector* Pivots) const;
  // Extended-precision determinant through the LU decomposition; 0 unless
  // square or when singular in the sense above.
  long double Determinant() const;
  [[nodiscard]] bool Invert();
  // Solves A x = b for square A through the LU decomposition, X sized to n.
  // Backward stable like Gaussian elimination with partial pivoting: the
  // relative error of x is about the condition number times the rounding
  // unit. False (X untouched) when A is not square, b has not n elements or
  // A is singular in the sense of LUdecomposition.
  [[nodiscard]] bool Solve(const QEL_vector::TVector* B, QEL_vector::TVector* X) const;
  // The min(NrOfColumns, NrOfRows) singular values, largest first, by the
  // Golub-Reinsch SVD (decomp.h); empty for an empty matrix or when the
  // decomposition fails (no convergence, an infinity or NaN).
  std::vector<double> SingularValues() const;
  // 2-norm condition number: largest over smallest singular value;
  // infinity for a rank-deficient or empty matrix and when the singular
  // values cannot be had.
  double ConditionNumber() const;

 private:
  // Index of (Col, Row); raises EQELMatrixError outside the matrix.
  size_t CheckedIndex(int32_t Col, int32_t Row) const;
  bool InRange(int32_t Col, int32_t Row) const { return Col >= 1 && Col <= ncols_ && Row >= 1 && Row <= nrows_; }
  size_t Index(int32_t Col, int32_t Row) const {
    return static_cast<size_t>(Row - 1) * static_cast<size_t>(scols_) + static_cast<size_t>(Col - 1);
  }
  // Whether any element is addressable (both dimensions at least 1); then
  // the storage holds exactly the elements.
  bool Addressable() const { return ncols_ > 0 && nrows_ > 0; }
  // Every element := f(); Changed.
  template <typename F>
  void Generate(F&& f);
  // Stores a row-major block of Cols columns with its top left element at
  // (DestCol, DestRow), dropping what falls outside; per element through
  // SetVal when a handler is attached. Changed at the end.
  void StoreBlock(const std::vector<double>& Values, int32_t Cols, int32_t DestCol, int32_t DestRow);
  template <typename M>
  void CopyRegion(const M* Source, int32_t SrcColLo, int32_t SrcRowLo, int32_t SrcColHi, int32_t SrcRowHi,
                  int32_t DestCol, int32_t DestRow);
  static void StoreInVector(QEL_vector::TVector* Vec, const std::vector<double>& Values);
  // Exchange rows i and j within columns ColLo..ColHi (columns within rows);
  // all indices valid.
  void SwapRows(int32_t i, int32_t j, int32_t ColLo, int32_t ColHi);
  void SwapCols(int32_t i, int32_t j, int32_t RowLo, int32_t RowHi);
  [[nodiscard]] bool ElementWise(const TMatrix* Other, double Sign);
  // SortRows (ByRows) and SortCols.
  void SortLines(bool ByRows, int32_t Key, bool Ascending, int32_t ColLo, int32_t RowLo, int32_t ColHi,
                 int32_t RowHi);
  // The values of the normalised region, columns outer; empty when no
  // element is addressable.
  std::vector<double> RegionValues(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi) const;
  std::vector<double> SortedRegion(int32_t ColLo, int32_t RowLo, int32_t ColHi, int32_t RowHi) const;
  // Centres each column (row) and, with Scale, brings it to unit variance.
  void Standardize(bool PerColumn, bool Scale, QEL_vector::TVector* Means, QEL_vector::TVector* StdDevs);
  double SpectralNorm() const;
  // Takes size and values (row-major) of a successful load.
  void TakeLoaded(int32_t Cols, int32_t Rows, std::vector<double>& Values);
  std::vector<std::string> XMLLines(bool CreateHeader, int32_t Indent) const;
  [[nodiscard]] static bool ReadText(const std::string& Text, int32_t& Cols, int32_t& Rows, std::vector<double>& Values,
                                     QEL_qelbase::TLoadError* Error);
  [[nodiscard]] static bool ReadDump(QEL_platform::TStream& Stream, int32_t& Cols, int32_t& Rows, std::vector<double>& Values);
  // Replaces the storage by a block of the given size (storage dimensions,
  // at least 1 each), keeping the common part; raises on memory failure.
  void Reshape(int32_t NCols, int32_t NRows);

  int32_t ncols_ = 1, nrows_ = 1;
  std::ptrdiff_t scols_ = 1;  // storage columns: max(ncols_, 1)
  int32_t srows_ = 1;         // storage rows: max(nrows_, 1)
  std::vector<double> data_;
  int32_t fprecis_[2] = {15, -1};
};

// Quick printing: one row per line, the elements apart by blanks, each as
// the shortest text that reads back as the same number.
std::ostream& operator<<(std::ostream& Out, const TMatrix& M);

}  // namespace QEL_matrix
