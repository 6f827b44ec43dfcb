// Columns of numbers from a text file for the fit and test commands: fields
// split at commas, semicolons, blanks or TABs; empty lines and lines
// starting with '#' are comments; a line whose fields are not all numbers
// (a heading) is skipped. "-" is standard input. Stands in until the shared
// numeric-table reader is available.
#pragma once

#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace qel_tool {

// Rows of numbers (all rows as long as the first accepted one); throws
// std::runtime_error for a file that cannot be read.
inline std::vector<std::vector<double>> ReadNumberRows(const std::string& FileName) {
  std::ifstream file;
  std::istream* in = &std::cin;
  if (FileName != "-") {
    file.open(FileName, std::ios::binary);
    if (!file) throw std::runtime_error("cannot open the file");
    in = &file;
  }
  std::vector<std::vector<double>> rows;
  std::string line;
  while (std::getline(*in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::vector<double> row;
    bool ok = true;
    size_t pos = 0;
    while (pos < line.size() && ok) {
      pos = line.find_first_not_of(" \t,;", pos);
      if (pos == std::string::npos) break;
      size_t end = line.find_first_of(" \t,;", pos);
      if (end == std::string::npos) end = line.size();
      double v = 0;
      auto [p, ec] = std::from_chars(line.data() + pos, line.data() + end, v);
      ok = ec == std::errc() && p == line.data() + end && std::isfinite(v);
      row.push_back(v);
      pos = end;
    }
    if (!ok || row.empty()) continue;
    if (!rows.empty() && row.size() < rows.front().size()) continue;
    rows.push_back(std::move(row));
  }
  return rows;
}

// Shortest text that reads back to the same double.
inline std::string NumText(double x) {
  char buf[32];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, p);
}

}  // namespace qel_tool
