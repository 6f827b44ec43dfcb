// Number text of the qel tool's tabular output.
#pragma once

#include <charconv>
#include <string>

namespace qel_tool {

// The shortest text that reads back as the same double.
inline std::string ShortestNumber(double x) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
  return std::string(buffer, result.ptr);
}

}  // namespace qel_tool
