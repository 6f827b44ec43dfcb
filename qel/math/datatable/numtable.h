// Numeric tables from text files: the one reader behind every command that
// reads numbers.
//
// ReadNumTable reads a table of numbers, one row per line, the cells apart by
// blanks and TABs, by commas or by semicolons (detected from the first row
// unless given). "#" starts a comment, lines of blanks are skipped, CSV quoting
// is honoured (see records.h). The first row is a row of column names when
// asked, or, when detecting, as soon as one of its cells is neither a number
// nor a mark of a missing value. Numbers are read with correct rounding and a
// dot as the decimal point; an empty cell, "NA" or "NaN" (any case) is missing
// and held as NaN.
//
// Every row must have as many cells as the first. A ragged row, a cell that is
// not a number, an unterminated quote, binary bytes, an overlong cell and a
// directory or unreadable file each raise EQELDataTableError naming the file,
// the line and the column. Memory beyond the cells kept is bounded by the
// limits of the record reader, so a file without line breaks cannot exhaust it.
#pragma once

#include <string>
#include <vector>

#include <qel/base/qelbase/errors.h>

namespace QEL_datatable {

using QEL_qelbase::EQELDataTableError;

struct TNumTableOptions {
  char Separator = 0;  // 0: detect (whitespace/TAB, comma or semicolon); else that character
  int Header = -1;     // -1: detect (first non-comment row has a non-numeric cell), 0: none, 1: yes
};

struct TNumTable {
  std::vector<std::string> ColumnNames;  // one per column ("" without a header row)
  int NumCols = 0, NumRows = 0;
  std::vector<double> Cells;             // row-major, NumRows * NumCols; a missing cell is NaN
  double Cell(int col, int row) const;   // 1-based, column first; 0 outside
  std::vector<double> Column(int col) const;  // 1-based; empty outside
};

// Reads a file ("-" is standard input). `#` starts a comment; CSV quoting is honoured.
// Throws QEL_datatable::EQELDataTableError naming file, line and column on malformed input.
TNumTable ReadNumTable(const std::string& fileName, const TNumTableOptions& options = {});

// The 1-based column called Name, else the column whose 1-based number Name
// spells, else 0.
int FindNumTableColumn(const TNumTable& table, const std::string& Name);

}  // namespace QEL_datatable
