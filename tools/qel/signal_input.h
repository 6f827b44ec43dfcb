// The input of the signal commands (fft, dwt): one series of numbers, the
// first field of every line that is neither empty nor a comment ('#').
// Fields are separated by blanks, TABs, commas or semicolons.
#pragma once

#include <string>
#include <vector>

namespace qel_tool {

// Reads FileName ("-" is standard input). On failure returns false and sets
// Error to a message naming the file and, for a bad number, the line.
bool ReadSignal(const std::string& FileName, std::vector<double>& Values, std::string& Error);

}  // namespace qel_tool
