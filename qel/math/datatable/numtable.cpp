/*
 * Reads a delimited text file of numbers into a row-major TNumTable and finds its columns by name
 * or number. ReadNumTable takes the width from the first record, can use that record as column
 * names, and fails through the reader on a row of another length, a cell that is neither a number
 * nor a missing mark, or more than INT_MAX cells. Missing marks are stored as NaN. Cell and Column
 * read back by 1-based index.
 */
#include <qel/math/datatable/numtable.h>

#include <climits>
#include <cmath>
#include <limits>

#include <qel/math/datatable/records.h>
#include <qel/platform/textfile/textfile_numbers.h>

namespace QEL_datatable {

namespace {

// The cell's value; NaN for a missing mark; false for anything else.
bool CellValue(const std::string& s, double& value) {
  // The missing mark is checked before parsing, so it gives NaN instead of an error.
  if (IsMissingMark(s)) {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  return QEL_platform::ParseRealToken(s, value);
}

std::string Shown(const std::string& s) {
  constexpr size_t kShown = 40;
  // Error messages show at most 40 characters of a cell, followed by "...".
  return "'" + (s.size() <= kShown ? s : s.substr(0, kShown) + "...") + "'";
}

}  // namespace

double TNumTable::Cell(int col, int row) const {
  // An index outside the table gives 0 instead of failing.
  if (col < 1 || col > NumCols || row < 1 || row > NumRows) return 0;
  return Cells[static_cast<size_t>(row - 1) * static_cast<size_t>(NumCols) + static_cast<size_t>(col - 1)];
}

std::vector<double> TNumTable::Column(int col) const {
  std::vector<double> out;
  if (col < 1 || col > NumCols) return out;
  out.reserve(static_cast<size_t>(NumRows));
  // Storage is row-major, so stepping by NumCols from col-1 visits one column.
  for (size_t k = static_cast<size_t>(col - 1); k < Cells.size(); k += static_cast<size_t>(NumCols))
    out.push_back(Cells[k]);
  return out;
}

TNumTable ReadNumTable(const std::string& fileName, const TNumTableOptions& options) {
  TRecordReader reader(OpenReadBlock(fileName), SourceNameOf(fileName));
  if (options.Separator != 0) reader.SetSeparator(options.Separator);
  TNumTable table;
  if (!reader.Next()) return table;
  table.NumCols = reader.Count();
  // Header 1 forces a header; a negative value makes the first row a header if any of its cells
  // fails CellValue; other values mean no header.
  bool header = options.Header == 1;
  if (options.Header < 0) {
    double x;
    for (int k = 0; k < reader.Count() && !header; ++k) header = !CellValue(reader.Cell(k), x);
  }
  table.ColumnNames.assign(static_cast<size_t>(table.NumCols), "");
  bool have = true;
  if (header) {
    for (int k = 0; k < reader.Count(); ++k) table.ColumnNames[static_cast<size_t>(k)] = reader.Cell(k);
    // Data starts at the next record; a file with only a header gives names and zero rows.
    have = reader.Next();
  }
  const size_t maxCells = static_cast<size_t>(INT_MAX);
  for (; have; have = reader.Next()) {
    if (reader.Count() != table.NumCols) {
      // Points at the first missing or extra cell: a 2-cell row against 3 columns reports column
      // 3.
      const int column = (reader.Count() < table.NumCols ? reader.Count() : table.NumCols) + 1;
      reader.Fail(reader.Line(), column,
                  "the row has " + std::to_string(reader.Count()) + " cells, the first row has " +
                      std::to_string(table.NumCols));
    }
    // Checked before the row is appended, so Cells never grows past INT_MAX.
    if (table.Cells.size() + static_cast<size_t>(table.NumCols) > maxCells || table.NumRows == INT_MAX)
      reader.Fail(reader.Line(), 1, "more cells than a table holds");
    for (int k = 0; k < table.NumCols; ++k) {
      double x;
      if (!CellValue(reader.Cell(k), x)) reader.Fail(reader.Line(), k + 1, Shown(reader.Cell(k)) + " is not a number");
      table.Cells.push_back(x);
    }
    ++table.NumRows;
  }
  return table;
}

int FindNumTableColumn(const TNumTable& table, const std::string& Name) {
  for (int k = 0; k < table.NumCols; ++k)
    if (!Name.empty() && table.ColumnNames[static_cast<size_t>(k)] == Name) return k + 1;
  // A name match comes first; otherwise 1 to 9 digits are read as a 1-based column number, and the
  // 9-digit limit keeps stoi within int.
  if (Name.empty() || Name.size() > 9 || Name.find_first_not_of("0123456789") != std::string::npos) return 0;
  const int n = std::stoi(Name);
  return n >= 1 && n <= table.NumCols ? n : 0;
}

}  // namespace QEL_datatable
