// The input of the signal commands (fft, dwt): one series of numbers, the
// first column of a numeric table as ReadNumTable reads it (blanks, TABs,
// commas or semicolons; "#" comments; an optional row of names).
#pragma once

#include <string>
#include <vector>

namespace qel_tool {

// Reads FileName ("-" is standard input). On failure returns false and sets
// Error to a message naming the file and, for bad input, line and column.
bool ReadSignal(const std::string& FileName, std::vector<double>& Values, std::string& Error);

}  // namespace qel_tool
