// Helpers shared by the XML readers of the containers.
#pragma once

#include <charconv>
#include <new>
#include <string>

#include <qel/platform/sysutils/guarded.h>

namespace QEL_dstruct::detail {

// A whole decimal integer, white space around it allowed.
template <typename T>
bool ParseWhole(std::string s, T& x) {
  const size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  if (a == std::string::npos) return false;
  s = s.substr(a, b - a + 1);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), x);
  return ec == std::errc() && end == s.data() + s.size();
}

using QEL_platform::Guarded;

}  // namespace QEL_dstruct::detail
