// Where the results of a command go when they are files.
#pragma once

#include <string>
#include <string_view>

namespace qel_tool {

// Writes Bytes to standard output for "-", otherwise to the named file whole
// or not at all (a failure leaves the file as it was and raises).
void WriteOutputFile(const std::string& Name, std::string_view Bytes);

}  // namespace qel_tool
