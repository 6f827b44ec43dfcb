/*
 * Opens files with open(2), retrying on EINTR, and maps failures to the classic I/O codes. A
 * missing parent directory turns ENOENT into "path not found", and a directory that opens is
 * closed and refused as access denied.
 */
#include <qel/platform/textfile/textfile_open.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <qel/platform/sysutils/sysutils.h>

namespace QEL_platform {

namespace {

// A name whose directory part does not exist is "path not found", not "file
// not found", as the classic codes distinguish.
bool DirectoryPartMissing(const std::string& name) {
  size_t slash = name.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return false;
  struct stat st;
  // A prefix that exists but is not a directory also counts as missing.
  return ::stat(name.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

}  // namespace

int OpenFile(const std::string& FileName, int Flags, int& ErrorCode) {
  ErrorCode = 0;
  int fd;
  do {
    fd = ::open(FileName.c_str(), Flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    ErrorCode = OpenErrorCode(FileName, errno);
    return -1;
  }
  struct stat st;
  // A read-only open of a directory can succeed, so the type is checked after opening.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    ErrorCode = ioAccessDenied;
    return -1;
  }
  return fd;
}

int OpenErrorCode(const std::string& FileName, int Err) {
  return (Err == ENOENT && DirectoryPartMissing(FileName)) ? ioPathNotFound : IOErrorFromErrno(Err);
}

int OpenFileOrRaise(const std::string& FileName, int Flags) {
  int code;
  int fd = OpenFile(FileName, Flags, code);
  if (fd < 0) RaiseInOutError(code, FileName);
  return fd;
}

}  // namespace QEL_platform
