/*
 * Builds EInOutError messages from the classic I/O codes and maps errno values to those codes.
 */
#include <qel/platform/sysutils/sysutils.h>

#include <cerrno>
#include <cstring>

namespace QEL_platform {

namespace {

std::string DescribeIOError(int code) {
  switch (code) {
    case ioFileNotFound: return "File not found";
    case ioPathNotFound: return "Path not found";
    case ioAccessDenied: return "File access denied";
    case ioReadPastEnd: return "Read beyond end of file";
    case ioWriteFailed: return "Disk write error";
    case ioNotAssigned: return "File not assigned";
    case ioNotOpen: return "File not open";
    case ioNotOpenForInput: return "File not open for input";
    case ioNotOpenForOutput: return "File not open for output";
    case ioInvalidNumber: return "Invalid numeric input";
    // Codes not listed fall through to strerror, so errno values passed on unchanged by
    // IOErrorFromErrno still read well.
    default: return std::strerror(code);
  }
}

}  // namespace

void RaiseInOutError(int error_code, const std::string& file_name) {
  std::string message = "I/O error " + std::to_string(error_code) + ": " + DescribeIOError(error_code);
  // Example: code 2 with file "x" gives "I/O error 2: File not found (x)".
  if (!file_name.empty()) message += " (" + file_name + ")";
  throw EInOutError(message, error_code);
}

int IOErrorFromErrno(int err) {
  switch (err) {
    case ENOENT: return ioFileNotFound;
    case ENOTDIR: return ioPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    // A read-only filesystem and a directory both count as access denied.
    case EISDIR: return ioAccessDenied;
    default: return err;
  }
}

}  // namespace QEL_platform
