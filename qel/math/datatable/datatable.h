// TDataTable: a rectangular table of observations for statistical work, a
// dense matrix of doubles (a column per variable, a row per object) with
// everything a statistics front end keeps beside the numbers: a name and a
// byte attribute per row and column, a measurement scale per column, up to 25
// nominal identifiers per column and a state byte per cell.
//
// Indices are 1-based, column first. Reads outside the table give 0, "" or
// stUnknown; writes there are ignored. Range arguments (LowCol, LowRow,
// HighCol, HighRow) are normalised by MakeValidColRange / MakeValidRowRange:
// (0, 0) is the whole range, anything else is forced into 1..n and put in
// order.
//
// Cell states: bit 1 no valid number, 2 empty, 4/8/16 free for the
// application, 32 imputed, 64 marking 1, 128 marking 2. A cell is a number
// (GetIsNumber) when bits 1 and 2 are clear; the statistics use the numbers
// of interval- and ratio-scaled columns only ("numeric cells"). A cell is
// marked with mask M when it is numeric and its state shares one of the bits
// 4..128 with M.
//
// Statistics accumulate in extended precision (long double). Means and
// variances: the variance is the sample variance (divisor n - 1) from two
// numbers on and 0 below; extremes are the true extremes; quantiles
// interpolate at rank (n + 1) p and give the largest value once the rank
// reaches n. CalcCovar computes its five modes (cross products, covariance,
// correlation, its square, mean squared difference) over the rows where both
// cells are numbers; a pair with fewer than two such rows gives 0.
//
// Events: every change is announced through one of OnChange (data),
// OnChangeSetup, OnChangeNames, OnChangeAttrib, OnChangeCellState, plus
// OnResize and OnSortExchange; which operation fires which is listed with it
// below. The data matrix is owned unless handed in by AssignAnotherDataMatrix;
// its own OnChange and OnSortExchange are routed to the table.
//
// Import and export: CSV as RFC 4180 (quoted fields, doubled quotes,
// delimiters and line breaks inside quotes, CR LF records, a header row of
// names) with any delimiter of CSVDelimiters, and the ASC layout of the file
// utilities (four header lines, quoted column names, rows of attribute, quoted
// name and values). Readers build the new table aside and take it only when
// the whole input is good: a malformed file leaves the table as it was.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <qel/base/qelbase/qelbase.h>
#include <qel/math/matrix/matrix.h>
#include <qel/platform/classes/classes.h>
#include <qel/platform/streams/streams.h>

namespace QEL_vector {
class TVector;
}

namespace QEL_datatable {

using QEL_qelbase::EQELDataTableError;

enum TMScaleType : uint8_t { stUnknown = 0, stNominal = 1, stOrdinal = 2, stInterval = 3, stRatio = 4 };
enum TCSVDelimiters : uint8_t { csvComma, csvColon, csvSemicolon, csvTab, csvUnknown };
inline constexpr char CSVDelimiters[5] = {',', ':', ';', '\t', '\0'};
inline constexpr const char* MScaleTypeNames[5] = {"Unknown", "Nominal", "Ordinal", "Interval", "Ratio"};

inline constexpr int kMaxNominalIDs = 25;
inline constexpr size_t kNominalIDLength = 10;  // TNominalIDStr
inline constexpr size_t kNameLength = 50;       // TDTNameStr

// Cell state bits.
inline constexpr uint8_t csNoNumber = 1, csEmpty = 2, csImputed = 32, csMark1 = 64, csMark2 = 128;

using TDataTableResizeEvent = std::function<void(QEL_platform::TObject* Sender, int32_t OldColumns, int32_t OldRows,
                                                 int32_t NewColumns, int32_t NewRows)>;

class TDataTable : public QEL_platform::TComponent {
 public:
  explicit TDataTable(QEL_platform::TComponent* AOwner = nullptr);
  ~TDataTable() override;

  // --- events --------------------------------------------------------------
  QEL_platform::TNotifyEvent OnChange, OnChangeSetup, OnChangeNames, OnChangeAttrib, OnChangeCellState;
  TDataTableResizeEvent OnResize;
  QEL_qelbase::TSortExchgEvent OnSortExchange;

  // --- size ----------------------------------------------------------------
  int32_t NrOfColumns() const { return ncols_; }
  int32_t NrOfRows() const { return nrows_; }
  // Sizes below 1 and unchanged sizes do nothing. Keeps what survives; new
  // columns are "C-<n>", interval, no identifiers; new rows "R-<n>"; new
  // attributes, states and values 0. Fires OnResize only.
  void SetNrCols(int32_t n) { Resize(n, nrows_); }
  void SetNrRows(int32_t n) { Resize(ncols_, n); }
  void Resize(int32_t NrColumns, int32_t NrRows);
  // Names, states, attributes, scales, identifiers and comment back to their
  // defaults, values 0; fires names, attributes, cell-state and setup events.
  void Clear();
  void MakeValidColRange(int32_t& Low, int32_t& High) const;
  void MakeValidRowRange(int32_t& Low, int32_t& High) const;

  // --- values and names ----------------------------------------------------
  // The stored value, also for a cell without a number (a text or empty
  // cell reads as 0 here): numeric work reads through GetNumElem or
  // NumColumn instead.
  double GetElem(int32_t Col, int32_t Row) const;  // nominal/ordinal columns rounded
  // The value of a numeric cell (a number in an interval or ratio column),
  // NaN for any other cell and outside the table, so that a missing value
  // cannot pass for 0: the statistics and fits refuse NaN.
  double GetNumElem(int32_t Col, int32_t Row) const;
  // Column Col as GetNumElem reads it, one value per row (empty outside).
  std::vector<double> NumColumn(int32_t Col) const;
  // The numeric cells of column Col only; LeftOut receives the number of
  // rows left out.
  std::vector<double> NumColumnSkipping(int32_t Col, int32_t& LeftOut) const;
  void SetElem(int32_t Col, int32_t Row, double Value);
  std::string GetElemNominal(int32_t Col, int32_t Row) const;
  // The cell takes the slot of ID (found without regard to case), or the
  // first empty slot, which receives ID. False, nothing changed, outside the
  // table or when the column is not nominal or ordinal. Raises
  // "number of available nominal values exceeded" when no slot is free.
  bool SetElemNominal(int32_t Col, int32_t Row, const std::string& ID);
  std::string GetColName(int32_t Col) const;
  void SetColName(int32_t Col, const std::string& Name);
  std::string GetRowName(int32_t Row) const;
  void SetRowName(int32_t Row, const std::string& Name);
  uint8_t GetColAttrib(int32_t Col) const;
  void SetColAttrib(int32_t Col, uint8_t Attr);
  uint8_t GetRowAttrib(int32_t Row) const;
  void SetRowAttrib(int32_t Row, uint8_t Attr);
  TMScaleType GetMScaleType(int32_t Col) const;
  void SetMScaleType(int32_t Col, TMScaleType ScaleType);
  const std::string& Comment() const { return comment_; }
  void SetFComment(const std::string& Text);  // control characters removed
  // Names compared trimmed and upper-cased; 0 when none matches.
  int32_t FindColIndex(const std::string& Name) const;
  int32_t FindRowIndex(const std::string& Name) const;

  // --- nominal identifiers --------------------------------------------------
  // The slot of ID (cut to 10 characters), adding it in the first empty slot
  // (the column becomes nominal). 0 for a bad column, and 0 with nothing
  // changed when all 25 slots hold other identifiers.
  int32_t AddNominalID(int32_t Col, const std::string& ID);
  int32_t OrdinalOfNominalID(int32_t Col, const std::string& ID, bool IgnoreCase) const;
  void SetNominalID(int32_t Col, int32_t Slot, const std::string& ID);
  std::string GetNominalID(int32_t Col, int32_t Slot) const;
  void ClearNominalIDs(int32_t Col);
  QEL_qelbase::TIntArray ListOfCategorialVars() const;

  // --- cell states ------------------------------------------------------------
  uint8_t GetCellState(int32_t Col, int32_t Row) const;
  void SetCellState(int32_t Col, int32_t Row, uint8_t State);
  bool GetIsEmpty(int32_t Col, int32_t Row) const { return (GetCellState(Col, Row) & csEmpty) != 0; }
  void SetIsEmpty(int32_t Col, int32_t Row, bool Flag);
  bool GetIsImputed(int32_t Col, int32_t Row) const { return (GetCellState(Col, Row) & csImputed) != 0; }
  void SetIsImputed(int32_t Col, int32_t Row, bool Flag);
  bool GetIsNumber(int32_t Col, int32_t Row) const;
  bool IfRowHasCellState(int32_t Row, uint8_t Mask) const;
  bool IfColHasCellState(int32_t Col, uint8_t Mask) const;
  int32_t CountMarkedCellsInRow(int32_t Row, uint8_t Mask) const;
  int32_t CountMarkedCellsInColumn(int32_t Col, uint8_t Mask) const;
  void SetAllCellStates(uint8_t State);
  void UnmarkAllCells();
  void InvertCellStates(uint8_t Mask);
  void ExchangeMarkings();
  int32_t FillMarkedCells(double Value, uint8_t Mask);
  bool CopyCellStatesFrom(const TDataTable* Source);

  // --- statistics --------------------------------------------------------------
  int32_t CountNumCells(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow) const;
  int32_t CountValidCells(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow) const;
  int32_t CountEmptyCells(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow) const;
  int32_t CountImputedCells(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow) const;
  double SumOfNumCells(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow, int32_t& NumData) const;
  double SumOfMarkedCells(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow, uint8_t Mask,
                          int32_t& NumData) const;
  int32_t MeanVarOfNumCells(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow, double& Mean,
                            double& Variance) const;
  int32_t MeanVarOfMarkedCells(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow, uint8_t Mask,
                               double& Mean, double& Variance) const;
  // Without a qualifying cell: MinVal = uc_MaxDouble, MaxVal = -uc_MaxDouble.
  int32_t MinMaxOfNumCells(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow, double& MinVal,
                           double& MaxVal) const;
  int32_t MinMaxOfMarkedCells(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow, uint8_t Mask,
                              double& MinVal, double& MaxVal) const;
  int32_t MinMaxOfValidCells(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow, double& MinVal,
                             double& MaxVal) const;
  // 0 without a qualifying cell; raise EQELMatrixError on a negative (a
  // non-positive) value.
  double GeometricMeanOfNumCells(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow,
                                 int32_t& NumData) const;
  double HarmonicMeanOfNumCells(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow,
                                int32_t& NumData) const;
  bool QuartilesOfNumCells(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow, double& Q1,
                           double& Median, double& Q3, int32_t& NumData) const;
  double PercentileOfNumCells(double Percent, int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow,
                              int32_t& NumData) const;
  double PercentileOfMarkedCells(double Percent, int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow,
                                 uint8_t Mask, int32_t& NumData) const;
  TMScaleType FindHighestMLevel(int32_t LowCol, int32_t HighCol) const;
  TMScaleType FindLowestMLevel(int32_t LowCol, int32_t HighCol) const;
  int32_t RowAttribLevels() const;
  int32_t ColAttribLevels() const;
  bool CheckDichotomousColumn(int32_t Col, double& Value1, double& Value2) const;
  // Modes 0..4 (see above) into CovMat (i, j) and (j, i); false when CovMat
  // is smaller than p x p (left alone) or when AbortMathProc stops the run.
  bool CalcCovar(QEL_matrix::TMatrix* CovMat, int32_t LowCol, int32_t HighCol, int32_t LowRow, int32_t HighRow,
                 int32_t Mode) const;
  void StandardizeNumCellColumns(QEL_vector::TVector* Means, QEL_vector::TVector* StdDevs);
  void StandardizeNumCellRows(QEL_vector::TVector* Means, QEL_vector::TVector* StdDevs);
  void MeanCenterNumCellColumns(QEL_vector::TVector* Means);
  void MeanCenterNumCellRows(QEL_vector::TVector* Means);

  // --- structure ---------------------------------------------------------------------
  void InsertRow(int32_t Row);  // 1..NrOfRows + 1
  void RemoveRow(int32_t Row);  // never below one row
  void InsertColumn(int32_t Col);
  void RemoveColumn(int32_t Col);
  void ExchangeColumns(int32_t Col1, int32_t Col2);
  void ExchangeRows(int32_t Row1, int32_t Row2);
  void MirrorColumns();
  void MirrorRows();
  // The matrix sorts; with MoveNames the names, attributes (and for columns
  // the scales and identifiers) travel with the values. States always do.
  void SortCols(int32_t SortRow, bool Ascending, int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow,
                bool MoveNames);
  void SortRows(int32_t SortCol, bool Ascending, int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow,
                bool MoveNames);
  void SortRowNames(bool Ascending, bool IgnoreCase, int32_t LowCol, int32_t LowRow, int32_t HighCol,
                    int32_t HighRow);
  void SortRowNames(bool Ascending, int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow) {
    SortRowNames(Ascending, false, LowCol, LowRow, HighCol, HighRow);
  }
  void SortColNames(bool Ascending, bool IgnoreCase, int32_t LowCol, int32_t LowRow, int32_t HighCol,
                    int32_t HighRow);
  void SortColNames(bool Ascending, int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow) {
    SortColNames(Ascending, false, LowCol, LowRow, HighCol, HighRow);
  }
  void SortRowAttributes(bool Ascending, int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow);
  void SortColAttributes(bool Ascending, int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow);
  void ExchangeDuringSort(QEL_platform::TObject* Sender, uint8_t ExchgWhat, int32_t Index1, int32_t Index2,
                          int32_t First, int32_t Last);
  void Serialize(bool WithColumnIDs);
  void AssignAnotherDataMatrix(QEL_matrix::TMatrix* Matrix);
  void CopyContentsFrom(const TDataTable* Source);
  QEL_matrix::TMatrix* DataMatrix() const { return matrix_; }

  // Eight CRC-32 accumulators (byte k to accumulator k mod 8), 64 hex digits.
  std::string CRCofNamesAndAttributes() const;
  std::string CRCofCellStates() const;

  // --- import and export -------------------------------------------------------------
  // CSV: Precision < 0 writes the shortest text that reads back exactly,
  // else that many decimals. A header row of column names (with a first
  // empty field when row names are written) and a first field of row names
  // are optional; row attributes go into a column after the row name.
  // Cells that are not numbers are empty fields; nominal and ordinal columns
  // write their identifiers. Fields are quoted when they hold the delimiter,
  // a quote, a line break or blanks at an end; records end in CR LF. Raises
  // the platform's file errors when the file cannot be written.
  void ExportAsCSV(const std::string& FileName, int32_t Precision, TCSVDelimiters Delimiter, bool ColNames,
                   bool RowNames) const;
  void ExportAsCSV(const std::string& FileName, int32_t Precision, TCSVDelimiters Delimiter, bool ColNames,
                   bool RowNames, bool RowAttribs) const;
  void ExportAsCSV(const std::string& FileName, int32_t Precision, TCSVDelimiters Delimiter, bool ColNames,
                   bool RowNames, bool RowAttribs, bool QuoteAll) const;
  std::string CSVText(int32_t Precision, TCSVDelimiters Delimiter, bool ColNames, bool RowNames,
                      bool RowAttribs = false, bool QuoteAll = false) const;
  // Replaces the table by the file's (csvUnknown detects the delimiter).
  // Empty fields, "NA" and "NaN" are empty cells. A column whose fields are
  // mostly texts (at least as many as numbers) becomes nominal when its
  // values fit the identifiers (at most 25 distinct ones of at most 10
  // characters); otherwise its texts are cells without a number.
  // Malformed input raises EQELDataTableError naming file, line and column
  // and leaves the table as it was.
  // "-" reads standard input.
  void ImportFromCSV(const std::string& FileName, TCSVDelimiters Delimiter, bool ColNames, bool RowNames);
  void ImportFromCSVStream(QEL_platform::TStream& Stream, const std::string& SourceName, TCSVDelimiters Delimiter,
                           bool ColNames, bool RowNames, bool RowAttribs = false);

  // ASC: the header of the file utilities (comment, column count, row count,
  // flags "TRUE TRUE TRUE"), the quoted column names, then one line per row:
  // attribute, quoted row name, values apart by TABs ("NA" for a cell that is
  // not a number). Precision as for CSV. The file form returns the message of
  // a failed creation ("" on success).
  std::string ExportAsASC(const std::string& FileName, int32_t Precision) const;
  void ExportAsASC(QEL_platform::TStream& Stream, int32_t Precision) const;
  // Replaces the table by the file's: 0 on success, the header codes of
  // ReadHeaderOfASC, 251 for a bad row attribute, 250 for a bad or missing
  // number, 249 for a row of the wrong length or an announced size the input
  // does not hold; the table is left as it was on any of them.
  int32_t ImportASC(const std::string& FileName);
  int32_t ImportASC(QEL_platform::TStream& Stream);
  int32_t ImportASCFromClipboard();
  // Reads an ASC file into this table with its first value at (LowCol,
  // LowRow), the table growing as needed; with WithNames the column and row
  // names and row attributes are taken too. Result codes as ImportASC.
  int32_t ReadFromASC(const std::string& FileName, int32_t LowCol, int32_t LowRow, bool WithNames);
  int32_t ReadFromASC(QEL_platform::TStream& Stream, int32_t LowCol, int32_t LowRow, bool WithNames);
  int32_t ReadFromASCClipboard(int32_t LowCol, int32_t LowRow, bool WithNames);

 protected:
  void DataChanged();
  void SetupChanged();
  void NamesChanged();
  void AttribChanged();
  void CellStateChanged();

 private:
  struct TColumnDescriptor {
    TMScaleType Scale = stInterval;
    std::array<std::string, kMaxNominalIDs> IDs;
  };
  bool ColOK(int32_t Col) const { return Col >= 1 && Col <= ncols_; }
  bool RowOK(int32_t Row) const { return Row >= 1 && Row <= nrows_; }
  size_t StateIndex(int32_t Col, int32_t Row) const {
    return static_cast<size_t>(Col - 1) * static_cast<size_t>(nrows_) + static_cast<size_t>(Row - 1);
  }
  uint8_t& State(int32_t Col, int32_t Row) { return states_[StateIndex(Col, Row)]; }
  uint8_t State(int32_t Col, int32_t Row) const { return states_[StateIndex(Col, Row)]; }
  double Value(int32_t Col, int32_t Row) const {
    return matrix_->Data()[static_cast<size_t>(Row - 1) * static_cast<size_t>(matrix_->Stride()) +
                           static_cast<size_t>(Col - 1)];
  }
  double& ValueRef(int32_t Col, int32_t Row) {
    return matrix_->Data()[static_cast<size_t>(Row - 1) * static_cast<size_t>(matrix_->Stride()) +
                           static_cast<size_t>(Col - 1)];
  }
  bool IsStatColumn(int32_t Col) const {
    return descriptors_[static_cast<size_t>(Col - 1)].Scale == stInterval ||
           descriptors_[static_cast<size_t>(Col - 1)].Scale == stRatio;
  }
  bool IsCategorial(int32_t Col) const {
    return descriptors_[static_cast<size_t>(Col - 1)].Scale == stNominal ||
           descriptors_[static_cast<size_t>(Col - 1)].Scale == stOrdinal;
  }
  bool IsNumCell(int32_t Col, int32_t Row) const { return (State(Col, Row) & 3) == 0 && IsStatColumn(Col); }
  bool IsMarked(int32_t Col, int32_t Row, uint8_t Mask) const {
    return IsNumCell(Col, Row) && ((State(Col, Row) >> 2) & (Mask >> 2)) != 0;
  }
  // The values of qualifying cells of a normalised region, columns outer.
  template <typename Test>
  std::vector<double> Collect(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow, Test test) const;
  void ConnectMatrix();
  void DisconnectMatrix();
  // Runs Work with the data, setup, names and attribute handlers silenced.
  template <typename F>
  void Silenced(F&& Work);
  void SwapColumnsWhole(int32_t Col1, int32_t Col2);  // everything but events
  void SwapRowsWhole(int32_t Row1, int32_t Row2);
  void FireAfterExchange();
  void Standardize(bool PerColumn, bool Scale, QEL_vector::TVector* Means, QEL_vector::TVector* StdDevs);
  // Comb sort of rows (ByRows) or columns in [Low, High] by Less(i, j).
  void CombSortLines(bool ByRows, int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow,
                     const std::function<int(int32_t, int32_t)>& Compare, bool Ascending);
  void TakeTable(TDataTable& Other);
  void ImportCSV(const std::function<size_t(char*, size_t)>& Read, const std::string& SourceName,
                 TCSVDelimiters Delimiter, bool ColNames, bool RowNames, bool RowAttribs);  // replaces everything but events and owner links
  std::string ComponentError(const std::string& Text) const;

  int32_t ncols_ = 1, nrows_ = 1;
  std::string comment_;
  std::vector<uint8_t> row_attr_, col_attr_;
  std::vector<TColumnDescriptor> descriptors_;
  std::vector<uint8_t> states_;  // column-major, ncols_ x nrows_
  std::vector<std::string> col_names_, row_names_;
  bool move_names_ = false;
  bool external_ = false;
  QEL_matrix::TMatrix* matrix_ = nullptr;
};

}  // namespace QEL_datatable
