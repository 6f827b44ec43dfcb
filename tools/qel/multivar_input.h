// The data table of the multivariate commands (pca, cluster, som): one
// object per line, numbers separated by commas, semicolons, TABs or blanks;
// empty lines and lines starting with "#" are skipped; a first row with a
// cell that is not a number names the columns. Every row must have the
// same count and every cell must be a finite number.
#pragma once

#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <qel/math/matrix/matrix.h>
#include <qel/platform/sysutils/sysutils.h>
#include <qel/platform/textfile/textfile.h>
#include <qel/platform/textfile/textfile_numbers.h>

namespace qel_tool {

struct DataTable {
  std::vector<std::string> names;  // one per column ("" without a header row)
  std::unique_ptr<QEL_matrix::TMatrix> data;
};

// The shortest text that reads back as the same double.
inline std::string ShortestNumber(double x) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
  return std::string(buffer, result.ptr);
}

// Reads FILE ("-" is standard input); on failure false with a message
// naming file and line.
inline bool ReadDataTable(const std::string& name, DataTable& table, std::string& error) {
  std::vector<std::vector<double>> rows;
  QEL_platform::TTextFile file(name == "-" ? "" : name);
  try {
    file.Reset();
    for (int line = 1; !file.Eof(); ++line) {
      std::string text;
      file.Readln(text);
      const size_t first = text.find_first_not_of(" \t\r");
      if (first == std::string::npos || text[first] == '#') continue;
      const char* seps = text.find(',') != std::string::npos ? ",\r" : text.find(';') != std::string::npos ? ";\r" : " \t\r";
      std::vector<std::string> cells;
      size_t pos = 0;
      for (;;) {
        size_t end = text.find_first_of(seps, pos);
        if (end == std::string::npos) end = text.size();
        std::string cell = text.substr(pos, end - pos);
        const size_t a = cell.find_first_not_of(" \t\r"), b = cell.find_last_not_of(" \t\r");
        cell = a == std::string::npos ? "" : cell.substr(a, b - a + 1);
        // Runs of blanks separate once; a comma or semicolon always does.
        if (!cell.empty() || seps[0] != ' ') cells.push_back(cell);
        if (end >= text.size()) break;
        pos = end + 1;
      }
      std::vector<double> row;
      bool numeric = true;
      for (const std::string& cell : cells) {
        double x;
        if (!QEL_platform::ParseRealToken(cell, x) || !std::isfinite(x)) {
          numeric = false;
          if (rows.empty() && table.names.empty()) break;
          error = name + ":" + std::to_string(line) + ": '" + cell + "' is not a finite number";
          return false;
        }
        row.push_back(x);
      }
      if (!numeric) {  // the header row
        table.names = cells;
        continue;
      }
      const size_t width = !rows.empty() ? rows.front().size() : table.names.empty() ? row.size() : table.names.size();
      if (row.size() != width) {
        error = name + ":" + std::to_string(line) + ": " + std::to_string(row.size()) + " numbers, expected " +
                std::to_string(width);
        return false;
      }
      rows.push_back(std::move(row));
    }
    file.Close();
  } catch (const QEL_platform::Exception& e) {
    error = e.Message();
    return false;
  }
  if (rows.empty() || rows.front().empty()) {
    error = name + ": no numbers";
    return false;
  }
  const auto cols = static_cast<int32_t>(rows.front().size()), nrows = static_cast<int32_t>(rows.size());
  if (table.names.empty()) table.names.assign(cols, "");
  for (int32_t c = 0; c < cols; ++c)
    if (table.names[c].empty()) table.names[c] = "v" + std::to_string(c + 1);
  table.data = std::make_unique<QEL_matrix::TMatrix>();
  table.data->Resize(cols, nrows);
  for (int32_t r = 0; r < nrows; ++r)
    for (int32_t c = 0; c < cols; ++c) table.data->Data()[r * table.data->Stride() + c] = rows[r][c];
  return true;
}

}  // namespace qel_tool
