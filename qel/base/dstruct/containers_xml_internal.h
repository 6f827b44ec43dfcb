// Helpers shared by the XML readers of the containers.
#pragma once

#include <charconv>
#include <new>
#include <string>

#include <qel/platform/sysutils/sysutils.h>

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

// Runs a reader, mapping failures of the platform and of memory to false.
template <typename F>
bool Guarded(F&& f) {
  try {
    return f();
  } catch (const QEL_platform::Exception&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace QEL_dstruct::detail
