#include <qel/platform/streams/atomicfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace QEL_platform {

namespace {

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The path a write to Name lands on: symbolic links followed one by one, so a
// dangling link yields the path it would create.
std::string FollowLinks(const std::string& name) {
  std::string path = name;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096), '\0');
    ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n <= 0) return path;
    link.resize(static_cast<size_t>(n));
    path = link[0] == '/' ? link : DirectoryOf(path) + "/" + link;
  }
  return path;  // a loop of links: the open below reports it
}

std::string Reason(int err) { return std::strerror(err); }

// A name no other writer uses at the same moment: the process, a counter and
// the clock; creation with O_EXCL settles the rare clash.
std::string TemporaryName(const std::string& target, int attempt) {
  static std::atomic<uint64_t> counter{0};
  const size_t slash = target.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  const uint64_t salt = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                        (counter.fetch_add(1) << 20) ^ (static_cast<uint64_t>(::getpid()) << 40) ^
                        static_cast<uint64_t>(attempt);
  char tag[16];
  std::snprintf(tag, sizeof tag, "%06llx", static_cast<unsigned long long>(salt & 0xFFFFFF));
  return dir + "." + base + "." + tag + ".tmp";
}

}  // namespace

TAtomicFile::TAtomicFile(const std::string& FileName) {
  int err = 0;
  if (!Open(FileName, err)) throw EFCreateError("Cannot create file \"" + FileName + "\". " + Reason(err));
}

bool TAtomicFile::Open(const std::string& FileName, int& Errno) noexcept {
  Discard();
  Errno = 0;
  name_ = FileName;
  keep_owner_ = false;
  if (FileName.empty()) {
    Errno = ENOENT;
    return false;
  }
  try {
    target_ = FollowLinks(FileName);
  } catch (...) {
    Errno = ENOMEM;
    return false;
  }
  struct stat st;
  if (::stat(target_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      Errno = EISDIR;
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      // A device or a pipe: no rename can replace it, and removing it would
      // destroy something the writer never made.
      do {
        fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      } while (fd_ < 0 && errno == EINTR);
      Errno = fd_ < 0 ? errno : 0;
      return fd_ >= 0;
    }
    keep_owner_ = true;
    mode_ = st.st_mode & 07777;
    uid_ = st.st_uid;
    gid_ = st.st_gid;
  }
  try {
    for (int attempt = 0; attempt < 100; ++attempt) {
      temporary_ = TemporaryName(target_, attempt);
      fd_ = ::open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ >= 0) return true;
      if (errno != EEXIST && errno != EINTR) break;
    }
    Errno = errno;
  } catch (...) {
    Errno = ENOMEM;
  }
  temporary_.clear();
  return false;
}

void TAtomicFile::RaiseWrite(int Errno) {
  Discard();
  throw EWriteError("Cannot write file \"" + name_ + "\". " + Reason(Errno));
}

void TAtomicFile::WriteAll(const void* Data, int64_t Count) {
  if (fd_ < 0) throw EWriteError("Cannot write file \"" + name_ + "\". It is closed");
  auto* p = static_cast<const uint8_t*>(Data);
  while (Count > 0) {
    ssize_t n = ::write(fd_, p, static_cast<size_t>(Count));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) RaiseWrite(n < 0 ? errno : ENOSPC);
    p += n;
    Count -= n;
  }
}

void TAtomicFile::Commit() {
  if (fd_ < 0) throw EWriteError("Cannot write file \"" + name_ + "\". It is closed");
  if (temporary_.empty()) {
    // In place: a device may not sync (EINVAL), which is no lost data.
    const bool synced = ::fsync(fd_) == 0 || errno == EINVAL || errno == EROFS;
    const int err = errno;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!synced || !closed) throw EWriteError("Cannot write file \"" + name_ + "\". " + Reason(synced ? errno : err));
    return;
  }
  if (keep_owner_) {
    // The owner first: changing it may clear set-id bits, which fchmod restores.
    if (uid_ != ::geteuid() || gid_ != ::getegid()) (void)!::fchown(fd_, uid_, gid_);
    if (::fchmod(fd_, mode_) != 0) RaiseWrite(errno);
  }
  if (::fsync(fd_) != 0) RaiseWrite(errno);
  if (::close(fd_) != 0) {
    fd_ = -1;
    RaiseWrite(errno);
  }
  fd_ = -1;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) RaiseWrite(errno);
  temporary_.clear();
  // The rename itself lasts only once the directory is on the disk; a
  // directory that cannot be synced loses nothing already written.
  const int dir = ::open(DirectoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
}

void TAtomicFile::Discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

// --- TAtomicFileStream

TAtomicFileStream::TAtomicFileStream(const std::string& FileName)
    : file_(FileName), stream_(file_.WritePath(), fmOpenReadWrite) {}

void TAtomicFileStream::Commit() { file_.Commit(); }

void WriteFileAtomically(const std::string& FileName, std::string_view Bytes) {
  TAtomicFile file(FileName);
  file.WriteAll(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  file.Commit();
}

}  // namespace QEL_platform
