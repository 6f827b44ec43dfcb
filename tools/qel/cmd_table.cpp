// qel table: per-column statistics or the covariance matrix of a CSV file,
// read into a data table (RFC 4180 quoting; the delimiter is detected).
//
// The first row names the columns unless --no-header is given. Empty fields,
// "NA" and "NaN" are missing cells. A column of texts (at most 25 distinct
// ones of up to 10 characters) is nominal and reports its counts only; stray
// texts in a column of numbers count as missing.
#include <cmath>
#include <iostream>
#include <string>

#include <qel/math/datatable/datatable.h>
#include <qel/math/matrix/matrix.h>
#include <qel/platform/system/system.h>
#include "command.h"

namespace qel_tool {

namespace {

using QEL_datatable::TDataTable;

using QEL_platform::ShortestStr;

void PrintStatistics(const TDataTable& t) {
  std::cout << "column\tscale\tcount\tmissing\tmean\tsd\tmin\tmax\n";
  for (int32_t c = 1; c <= t.NrOfColumns(); ++c) {
    const int32_t valid = t.CountValidCells(c, 0, c, 0);
    std::cout << t.GetColName(c) << "\t" << QEL_datatable::MScaleTypeNames[t.GetMScaleType(c)] << "\t" << valid
              << "\t" << t.NrOfRows() - valid;
    double mean, var, lo, hi;
    if (t.MeanVarOfNumCells(c, 0, c, 0, mean, var) > 0) {
      t.MinMaxOfNumCells(c, 0, c, 0, lo, hi);
      std::cout << "\t" << ShortestStr(mean) << "\t" << ShortestStr(std::sqrt(var)) << "\t" << ShortestStr(lo) << "\t"
                << ShortestStr(hi);
    } else {
      std::cout << "\t-\t-\t-\t-";
    }
    std::cout << "\n";
  }
}

int PrintMatrix(const TDataTable& t, int32_t Mode) {
  QEL_datatable::TDataTable numeric;
  std::vector<int32_t> cols;
  for (int32_t c = 1; c <= t.NrOfColumns(); ++c)
    if (t.GetMScaleType(c) >= QEL_datatable::stInterval) cols.push_back(c);
  if (cols.empty()) {
    std::cerr << "qel table: no numeric column\n";
    return 1;
  }
  // The numeric columns side by side, so one call covers them all.
  numeric.CopyContentsFrom(&t);
  for (int32_t c = t.NrOfColumns(); c >= 1; --c)
    if (t.GetMScaleType(c) < QEL_datatable::stInterval) numeric.RemoveColumn(c);
  const auto p = static_cast<int32_t>(cols.size());
  QEL_matrix::TMatrix m;
  m.Resize(p, p);
  numeric.CalcCovar(&m, 1, p, 0, 0, Mode);
  std::cout << "column";
  for (int32_t j = 1; j <= p; ++j) std::cout << "\t" << numeric.GetColName(j);
  std::cout << "\n";
  for (int32_t i = 1; i <= p; ++i) {
    std::cout << numeric.GetColName(i);
    for (int32_t j = 1; j <= p; ++j) std::cout << "\t" << ShortestStr(m.GetVal(j, i));
    std::cout << "\n";
  }
  return 0;
}

int RunTable(const Args& args) {
  bool header = true;
  int32_t mode = -1;
  std::string file;
  for (const std::string& a : args) {
    if (a == "--covar") {
      mode = 1;
    } else if (a == "--corr") {
      mode = 2;
    } else if (a == "--no-header") {
      header = false;
    } else if (a.size() > 1 && a[0] == '-') {
      return UsageError("table: unknown option '" + a + "'");
    } else if (!file.empty()) {
      return UsageError("table takes one FILE");
    } else {
      file = a;
    }
  }
  if (file.empty()) return UsageError("table needs a FILE ('-' for standard input)");
  TDataTable t;
  try {
    t.ImportFromCSV(file, QEL_datatable::csvUnknown, header, false);
  } catch (const QEL_platform::Exception& e) {
    std::cerr << "qel table: " << e.Message() << "\n";
    return 1;
  }
  if (mode < 0) {
    PrintStatistics(t);
    return 0;
  }
  return PrintMatrix(t, mode);
}

const CommandRegistrar table_command(
    {"table", "table [--covar|--corr] [--no-header] FILE",
     "per-column count, missing cells, mean, sd and extremes of a CSV file, or its covariance matrix",
     RunTable});

}  // namespace

}  // namespace qel_tool
