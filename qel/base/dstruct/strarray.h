// TStringArray: a two-dimensional table of short strings with row and column
// attributes, an indirect sort order and a compact paged string store.
//
// Cells are addressed (Col, Row), Col in 0..NrOfColumns (column 0 is a full
// column that column attributes and RowEmpty do not cover), Row in
// 1..NrOfRows, always through the sort order: logical row r shows stored row
// SortOrder(r). Reads outside give "", 0 or -1; writes outside are ignored.
// A cell holds at most 255 bytes (longer text is cut).
//
// Storage: every cell is a 32-bit handle into a heap of 32768-byte pages
// (page * 65536 + 1-based offset; 0 is an empty cell); a text is a length byte
// and its bytes. An overwrite that fits reuses the cell's space, anything else
// takes the first page with room; abandoned space comes back only through
// GarbageCollection (or Clear). Sorting moves 32-bit sort-order entries only.
//
// Ordering: Sort and FindCellInSortedColumn order rows by one and the same key,
// the cell text passed through BeforeSortExchange (OnBeforeSortExchange) and
// lower-cased (ASCII letters), compared byte-wise; so a column sorted by Sort
// is always found by the search, whatever its case or transform. Sort is the
// comb sort with shrink factor 1.3 and its progress percentages; the keys are
// formed once per row before the passes (the transform must not depend on
// anything but its input) and compared by an 8-byte prefix first, which makes
// the sort of a million rows take well under a second.
//
// Errors are EQELDStructError: GetAsNumber on a text that is no number, and
// storage that cannot be obtained at creation. Resize reports bad sizes and
// exhausted storage by returning false.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <qel/base/qelbase/errors.h>
#include <qel/base/qelbase/types.h>
#include <qel/platform/classes/classes.h>
#include <qel/platform/streams/streams.h>
#include <qel/platform/textfile/textfile.h>

namespace QEL_dstruct {

using QEL_qelbase::EQELDStructError;

using TBeforeSortExchgEvent =
    std::function<void(QEL_platform::TObject* Sender, const std::string& InString, std::string& OutString)>;

class TStringArray : public QEL_platform::TComponent {
 public:
  static constexpr int32_t kPageSize = 32768;

  explicit TStringArray(QEL_platform::TComponent* AOwner = nullptr);

  int32_t NrOfColumns() const { return ncols_; }
  int32_t NrOfRows() const { return nrows_; }
  void SetNrOfColumns(int32_t Value) { Resize(Value, nrows_); }
  void SetNrOfRows(int32_t Value) { Resize(ncols_, Value); }
  int32_t AllocRowsBy() const { return alloc_rows_by_; }
  // Values below 1 are taken as 1: the growth step must be positive.
  void SetAllocRowsBy(int32_t Value) { alloc_rows_by_ = Value < 1 ? 1 : Value; }
  int32_t Capacity() const { return capacity_; }

  QEL_platform::TNotifyEvent OnChange;
  QEL_qelbase::TOnPercentDoneEvent OnPercentDone;
  TBeforeSortExchgEvent OnBeforeSortExchange;

  std::string GetString(int32_t Col, int32_t Row) const;
  void SetString(int32_t Col, int32_t Row, const std::string& Text);
  // The cell text without blanks around it and with commas as dots; "" is 0;
  // anything but a complete decimal number raises EQELDStructError.
  double GetAsNumber(int32_t Col, int32_t Row) const;
  uint8_t GetRowAttrib(int32_t Row) const;
  void SetRowAttrib(int32_t Row, uint8_t Value);
  uint8_t GetColAttrib(int32_t Col) const;
  void SetColAttrib(int32_t Col, uint8_t Value);

  // The stored row shown at logical row Row; -1 outside 1..NrOfRows.
  int32_t GetSortOrder(int32_t Row) const;
  // Shows stored row Value at logical row Row; the logical row that showed
  // Value takes over the old entry of Row, so the order stays a permutation.
  // Ignored unless both lie in 1..NrOfRows.
  void SetSortOrder(int32_t Row, int32_t Value);
  // The whole order at once (Order[r - 1] for logical row r): false, nothing
  // changed, unless it is a permutation of 1..NrOfRows.
  bool SetSortOrder(const QEL_qelbase::TIntArray& Order);

  bool Resize(int32_t Cols, int32_t Rows);
  int32_t AddRow();
  void InsertRow(int32_t Row);
  void RemoveRow(int32_t Row);
  void CopyRow(int32_t Source, int32_t Dest);
  bool RowEmpty(int32_t Row) const;
  bool ColumnEmpty(int32_t Col) const;
  void Fill(const std::string& Text);
  void Clear();

  // Substring (FindCell) and equality (FindCellExact) searches over a range;
  // -1 bounds take the whole columns 0..NrOfColumns (either column bound) or
  // rows (both row bounds). Rows outer, columns inner, first match wins.
  bool FindCell(const std::string& FindStr, bool MatchCase, int32_t ColLow, int32_t ColHigh, int32_t RowLow,
                int32_t RowHigh, int32_t& FoundCol, int32_t& FoundRow) const;
  bool FindCellExact(const std::string& FindStr, bool MatchCase, int32_t ColLow, int32_t ColHigh, int32_t RowLow,
                     int32_t RowHigh, int32_t& FoundCol, int32_t& FoundRow) const;
  // Binary search of a column sorted by Sort (Ascending as sorted), by the
  // sort key; among the rows of equal key the first whose text equals FindStr
  // (MatchCase) or equals it without regard to case. FoundRow is the first of
  // a run of such rows; on failure it is the row where FindStr would go.
  bool FindCellInSortedColumn(const std::string& FindStr, bool MatchCase, int32_t Col, int32_t RowLow,
                              int32_t RowHigh, bool Ascending, int32_t& FoundRow);

  // Orders the logical rows by column Col, ties by column Col2 (< 1: none).
  void Sort(int32_t Col, int32_t Col2, bool Ascending);
  void UnSort();
  void CommitSorting();
  void GarbageCollection();
  // Bytes of the heap in use by pages (for callers deciding on a collection).
  int64_t HeapBytes() const { return static_cast<int64_t>(pages_.size()) * kPageSize; }

  void BeforeSortExchange(const std::string& InString, std::string& OutString);
  void Changed();

  // XML form: root "strarray" (id = DataID), <numcols>, <numrows>, then one
  // <cell col=c row=r>text</cell> per non-empty cell in logical order, text
  // escaped (streams_escape.h). Readers find the object by DataID (empty:
  // the first) and check it whole before anything changes: false and the
  // array as it was on any fault. Write errors of the file layer propagate,
  // except in SaveAsXMLFile, which reports false.
  bool SaveAsXMLFile(const std::string& FileName, const std::string& DataID) const;
  bool LoadFromXMLFile(const std::string& FileName, const std::string& DataID);
  void WriteToOpenXMLFile(QEL_platform::TTextFile& File, bool CreateHeader, const std::string& DataID) const;
  bool ReadFromOpenXMLFile(QEL_platform::TTextFile& File, const std::string& DataID);
  std::vector<std::string> XMLLines(bool CreateHeader, const std::string& DataID) const;
  // The stream form: reads from the stream's position and leaves the stream
  // after the object, or where it was on failure.
  bool ReadFromXMLStream(QEL_platform::TStream& Stream, const std::string& DataID);

 private:
  size_t CellIndex(int32_t Col, int32_t StoredRow) const {
    return static_cast<size_t>(Col) * static_cast<size_t>(capacity_) + static_cast<size_t>(StoredRow - 1);
  }
  bool InRange(int32_t Col, int32_t Row) const { return Col >= 0 && Col <= ncols_ && Row >= 1 && Row <= nrows_; }
  std::string TextOf(uint32_t Handle) const;
  uint32_t Store(uint32_t Handle, const std::string& Text);  // the cell's new handle
  void ResetHeap();
  // Takes the size, cells, order, attributes and heap of Other (which gets
  // this array's) and fires OnChange.
  void Adopt(TStringArray& Other);
  void IdentityOrder();
  // The sort key of a text: transformed, then lower-cased.
  std::string SortKey(const std::string& Text);
  bool FindIn(const std::string& FindStr, bool MatchCase, bool Exact, int32_t ColLow, int32_t ColHigh,
              int32_t RowLow, int32_t RowHigh, int32_t& FoundCol, int32_t& FoundRow) const;

  int32_t ncols_ = 1, nrows_ = 1, capacity_ = 10, alloc_rows_by_ = 10;
  std::vector<uint32_t> cells_;  // column-major, (ncols_ + 1) x capacity_
  std::vector<int32_t> order_;   // capacity_ entries, 1-based stored rows
  std::vector<uint8_t> row_attr_;  // per stored row
  std::vector<uint8_t> col_attr_;  // per column 1..ncols_ (index 0 unused)
  std::vector<std::vector<uint8_t>> pages_;
  std::vector<int32_t> fill_;  // per page, 1-based first free offset
};

}  // namespace QEL_dstruct
