/*
 * Wraps POSIX descriptors for the database: TGdbFile opens or creates a regular file and transfers
 * whole buffers at given offsets, retrying short transfers and EINTR, while TGdbLock takes
 * byte-range locks on single one-byte slots of a lock file. Both Open methods first drop any
 * descriptor they already hold. Every failure is raised as EInOutError carrying the file name and
 * the system's error text. The free helpers rename, remove and test files, and fsync a file's
 * directory so that a creation or rename survives a crash.
 */
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <qel/geo/geodb/geodb_file.h>
#include <qel/platform/sysutils/sysutils.h>

namespace QEL_GeoDB::detail {

namespace {

[[noreturn]] void Raise(const std::string& file, const std::string& what, int err) {
  throw QEL_platform::EInOutError(file + ": " + what + ": " + std::strerror(err), err);
}

}  // namespace

// Returns true only when this call created the file; a read-only open of a missing file raises
// instead.
bool TGdbFile::Open(const std::string& Name, bool ReadOnly) {
  Close();
  bool created = false;
  int fd = ::open(Name.c_str(), (ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT && !ReadOnly) {
    // O_EXCL: a file that appeared meanwhile is not ours to empty.
    fd = ::open(Name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    created = fd >= 0;
  }
  if (fd < 0) Raise(Name, "cannot open", errno);
  struct stat st;
  // Directories and other non-regular files are all reported as EISDIR, whatever their type.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    Raise(Name, "cannot open", EISDIR);
  }
  fd_ = fd;
  name_ = Name;
  return created;
}

bool TGdbLock::Open(const std::string& Name, bool Create) {
  Release();
  int fd;
  do {
    fd = ::open(Name.c_str(), (Create ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  // A missing lock file without Create yields false rather than an exception.
  if (fd < 0 && errno == ENOENT && !Create) return false;
  if (fd < 0) Raise(Name, "cannot open", errno);
  fd_ = fd;
  name_ = Name;
  return true;
}

// Only the byte at offset Slot is locked, so different slots never conflict. OFD locks belong to
// the descriptor, so two TGdbLock objects in one process can block each other. A negative timeout
// counts as zero, which gives a single attempt; a timeout of 100 ms allows about 20 attempts at 5
// ms intervals before returning false.
bool TGdbLock::Lock(TSlot Slot, bool Exclusive, int32_t TimeoutMs) {
  struct flock fl {};
  fl.l_type = Exclusive ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = Slot;
  fl.l_len = 1;
  // Polled rather than waited for: a blocking wait cannot time out.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(TimeoutMs, 0));
  for (;;) {
    if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return true;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) Raise(name_, "cannot lock", errno);
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void TGdbLock::Unlock(TSlot Slot) {
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = Slot;
  fl.l_len = 1;
  (void)::fcntl(fd_, F_OFD_SETLK, &fl);
}

void TGdbLock::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  name_.clear();
}

void TGdbFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  name_.clear();
}

int64_t TGdbFile::Size() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) Raise(name_, "cannot read size", errno);
  return st.st_size;
}

void TGdbFile::ReadAt(void* Buffer, int64_t Count, int64_t Offset) const {
  auto* p = static_cast<char*>(Buffer);
  while (Count > 0) {
    const ssize_t n = ::pread(fd_, p, static_cast<size_t>(Count), Offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Raise(name_, "read failed", errno);
    // A file shorter than requested ends the loop here instead of spinning on zero-byte reads.
    if (n == 0) throw QEL_platform::EInOutError(name_ + ": read beyond the end of the file", QEL_platform::ioReadPastEnd);
    p += n;
    Count -= n;
    Offset += n;
  }
}

void TGdbFile::WriteAt(const void* Buffer, int64_t Count, int64_t Offset) {
  auto* p = static_cast<const char*>(Buffer);
  while (Count > 0) {
    const ssize_t n = ::pwrite(fd_, p, static_cast<size_t>(Count), Offset);
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write is reported as EIO, since the loop could not otherwise progress.
    if (n <= 0) Raise(name_, "write failed", n < 0 ? errno : EIO);
    p += n;
    Count -= n;
    Offset += n;
  }
}

void TGdbFile::Truncate(int64_t Size) {
  if (::ftruncate(fd_, Size) != 0) Raise(name_, "cannot set size", errno);
}

void TGdbFile::Sync() {
  if (::fsync(fd_) != 0) Raise(name_, "cannot flush", errno);
}

bool FileExists(const std::string& Name) {
  struct stat st;
  return ::stat(Name.c_str(), &st) == 0;
}

void RenameFile(const std::string& From, const std::string& To) {
  if (::rename(From.c_str(), To.c_str()) != 0) Raise(From, "cannot rename to " + To, errno);
}

void RemoveFile(const std::string& Name) {
  // A file that is already gone counts as removed.
  if (::unlink(Name.c_str()) != 0 && errno != ENOENT) Raise(Name, "cannot remove", errno);
}

void SyncDirectoryOf(const std::string& Name) {
  const size_t slash = Name.rfind('/');
  // "db" gives ".", "/db" gives "/", "a/b/db" gives "a/b".
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : Name.substr(0, slash);
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // nothing we could make durable
  ::fsync(fd);
  ::close(fd);
}

}  // namespace QEL_GeoDB::detail
