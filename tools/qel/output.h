// Where the input of a command comes from and its file results go.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <qel/platform/streams/streams.h>

namespace qel_tool {

// Writes Bytes to standard output for "-", otherwise to the named file whole
// or not at all (a failure leaves the file as it was and raises).
void WriteOutputFile(const std::string& Name, std::string_view Bytes);

// A stream over the named file, or over standard input for "-" (read whole,
// at most kMaxStandardInput bytes, so that readers may seek). Raises
// EFOpenError for a missing file or a directory, EReadError for standard
// input beyond the limit.
inline constexpr int64_t kMaxStandardInput = int64_t(256) << 20;
std::unique_ptr<QEL_platform::TStream> OpenInputStream(const std::string& Name);

}  // namespace qel_tool
