/*
 * Copies a single file or a directory tree, with progress callbacks and one process-wide abort
 * flag. FileCopyFeedBk copies in 8192-byte blocks through CopyBlocks, then sets the destination's
 * modification time and, optionally, its permission bits. CopyFileTree checks the paths and walks
 * the source with CopyDir, which calls FileCopyFeedBk for each regular file and recreates symbolic
 * links rather than following them. The walk's progress lives in the single file-scope tree.
 * FileCopyFeedBk and CopyFileTree each clear the abort flag on entry, and AbortAnyFileCopying sets
 * it.
 */
#include <qel/base/filesys/filesys_copy.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <vector>

#include <qel/base/filesys/filesys_internal.h>
#include <qel/base/filesys/filesys_paths.h>
#include <qel/base/filesys/filesys_scan.h>
#include <qel/platform/sysutils/sysutils.h>

namespace QEL_filesys {

namespace {

constexpr int64_t kBlock = 8192;

// Accessed with relaxed ordering: it is a stop request polled between blocks and entries and
// guards no other data.
std::atomic<bool> abort_copy{false};

// The progress of the running tree copy.
struct TTreeState {
  std::string CurrentFile;
  int32_t FileCount = 0;
  // The last values the per-file callback saw, reported once more after each file ends.
  int64_t LastCopied = 0;
  int64_t LastTotal = 0;
  TTreeFeedback FeedBack;
} tree;

// Reads until Count bytes or the end of the file; -1 on error.
int64_t ReadFull(int fd, char* Buffer, int64_t Count) {
  int64_t got = 0;
  while (got < Count) {
    // A short read is retried for the rest; 0 means end of file, so the result is below Count only
    // at the end.
    ssize_t n = read(fd, Buffer + got, static_cast<size_t>(Count - got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += n;
  }
  return got;
}

bool WriteFull(int fd, const char* Buffer, int64_t Count) {
  int64_t done = 0;
  while (done < Count) {
    ssize_t n = write(fd, Buffer + done, static_cast<size_t>(Count - done));
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as a failure, so the loop cannot spin.
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

// Owns one descriptor and closes it on destruction; -1 means none, so a failed open needs no
// special handling.
class TFd {
 public:
  explicit TFd(int fd) : fd_(fd) {}
  ~TFd() {
    if (fd_ >= 0) close(fd_);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return fd_; }
  // Closes now and tells whether the system accepted every byte.
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return fd < 0 || close(fd) == 0;
  }

 private:
  int fd_;
};

// Copies until a block comes back short. FeedBack gets the bytes done so far before each write,
// and Copied accumulates them.
int32_t CopyBlocks(int in, int out, const struct stat& Src, bool CopyAttributes, int64_t Size,
                   const TCopyFeedback& FeedBack, int64_t& Copied) {
  std::vector<char> buffer(kBlock);
  bool full = false;
  do {
    int64_t n = ReadFull(in, buffer.data(), kBlock);
    if (n < 0) return fcReadFailed;
    if (FeedBack) FeedBack(Copied, Size);
    if (!WriteFull(out, buffer.data(), n)) return fcWriteFailed;
    Copied += n;
    // A short block means end of file; a 20000-byte file reads 8192, 8192 and 3616, then stops.
    full = n == kBlock;
  } while (full && !abort_copy.load(std::memory_order_relaxed));
  if (full) {  // stopped by an abort: complete only if the source has nothing more
    char probe;
    int64_t more = ReadFull(in, &probe, 1);
    if (more != 0) return more < 0 ? fcReadFailed : fcAborted;
  }
  // UTIME_OMIT keeps the copy's access time while it takes the source's modification time.
  const struct timespec times[2] = {{0, UTIME_OMIT}, Src.st_mtim};
  if (futimens(out, times) != 0) return fcWriteFailed;
  // Only the permission bits are copied, with owner write added so the copy stays writable.
  if (CopyAttributes && fchmod(out, (Src.st_mode & 0777) | S_IWUSR) != 0) return fcWriteFailed;
  return fcOk;
}

// Compares device and inode, so a different path to the same file is caught; a missing Path gives
// false.
bool SameFile(const struct stat& a, const std::string& Path) {
  struct stat b;
  return stat(Path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Creates Dest, then copies each entry. A failure sets ok to false and the walk goes on; only an
// abort returns at once.
bool CopyDir(const std::string& Src, const std::string& Dest, bool CopyAttributes) {
  std::error_code ec;
  std::filesystem::create_directories(Dest, ec);
  if (ec || !DirExists(Dest)) return false;
  std::vector<detail::TDirEntry> entries;
  bool ok = detail::ListDir(Src, entries);
  for (const auto& e : entries) {
    if (abort_copy.load(std::memory_order_relaxed)) return false;
    std::string from = Src + "/" + e.Name, to = Dest + "/" + e.Name;
    if (e.Attr & faSymLink) {
      std::error_code lec;
      auto target = std::filesystem::read_symlink(from, lec);
      // An existing link at the destination is removed first, since create_symlink fails on an
      // existing name; the link gets the same target text.
      if (!lec && std::filesystem::is_symlink(std::filesystem::symlink_status(to))) std::filesystem::remove(to, lec);
      if (!lec) std::filesystem::create_symlink(target, to, lec);
      if (lec) ok = false;
    } else if (e.Attr & faDirectory) {
      // ok comes after the call so an earlier failure does not skip this subdirectory.
      ok = CopyDir(from, to, CopyAttributes) && ok;
    } else if (e.Attr & faSysFile) {
      // Devices, FIFOs and sockets are not copied and count as a failure.
      ok = false;
    } else {
      tree.CurrentFile = to;
      ++tree.FileCount;
      int32_t result = fcReadFailed;
      // If opening the source raises, result stays fcReadFailed.
      try {
        result = FileCopyFeedBk(from, to, CopyAttributes, [](int64_t Copied, int64_t Total) {
          tree.LastCopied = Copied;
          tree.LastTotal = Total;
          if (tree.FeedBack) tree.FeedBack(Copied, Total, tree.CurrentFile, tree.FileCount);
        });
      } catch (const QEL_platform::EInOutError&) {
        // The file vanished or became unreadable during the walk.
      }
      // Reports the file's last progress once more after it ends, whatever the result.
      if (tree.FeedBack) tree.FeedBack(tree.LastCopied, tree.LastTotal, tree.CurrentFile, tree.FileCount);
      if (result != fcOk) ok = false;
    }
  }
  return ok;
}

}  // namespace

void AbortAnyFileCopying() { abort_copy.store(true, std::memory_order_relaxed); }

int32_t FileCopyFeedBk(const std::string& Src, const std::string& Dest, bool CopyAttributes,
                       const TCopyFeedback& FeedBack) {
  abort_copy.store(false, std::memory_order_relaxed);
  // A directory destination receives the file under the source's own name.
  std::string dest = DirExists(Dest) ? detail::WithSlash(Dest) + StripPath(Src) : Dest;

  struct stat st;
  {
    // This first open raises on a missing or unreadable source, so only later failures come back
    // as codes; the descriptor closes at the end of the block.
    TFd probe(open(Src.c_str(), O_RDONLY | O_CLOEXEC));
    if (probe.Get() < 0 || fstat(probe.Get(), &st) != 0) detail::RaiseErrno(Src);
  }
  int64_t size = st.st_size;
  // FeedBack gets (0, size) first and (copied, size) last, even when the copy fails.
  if (FeedBack) FeedBack(0, size);

  int64_t copied = 0;
  int32_t result = fcOk;
  TFd in(open(Src.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.Get() < 0 || fstat(in.Get(), &st) != 0) {
    result = fcSourceOpen;
  } else if (SameFile(st, dest)) {
    result = fcDestCreate;
  } else {
    TFd out(open(dest.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (out.Get() < 0) {
      result = fcDestCreate;
    } else {
      result = CopyBlocks(in.Get(), out.Get(), st, CopyAttributes, size, FeedBack, copied);
      // Close can report a late write error; it replaces the result only when that was fcOk.
      if (!out.Close() && result == fcOk) result = fcWriteFailed;
    }
  }
  if (FeedBack) FeedBack(copied, size);
  return result;
}

bool CopyFileTree(const std::string& SrcDir, const std::string& DestDir, bool CopyAttributes,
                  const TTreeFeedback& FeedBack) {
  // Resets the shared progress and the abort flag for this run.
  tree = TTreeState{};
  tree.FeedBack = FeedBack;
  abort_copy.store(false, std::memory_order_relaxed);
  namespace fs = std::filesystem;
  std::error_code ec1, ec2;
  if (SrcDir.empty() || DestDir.empty() || !DirExists(SrcDir)) return false;
  // The source must exist for canonical; the destination may not exist yet, so weakly_canonical
  // resolves only the part that does.
  fs::path src = fs::canonical(SrcDir, ec1);
  fs::path dest = fs::weakly_canonical(fs::absolute(DestDir, ec2), ec2);
  if (ec1 || ec2) return false;
  // A destination inside the source would be copied into itself without end.
  auto s = src.begin();
  auto d = dest.begin();
  while (s != src.end() && d != dest.end() && *s == *d) ++s, ++d;
  if (s == src.end()) return false;
  bool ok = CopyDir(src.string(), dest.string(), CopyAttributes);
  bool aborted = abort_copy.load(std::memory_order_relaxed);
  // Releases the caller's callback once the walk is over.
  tree.FeedBack = nullptr;
  return ok && !aborted;
}

}  // namespace QEL_filesys
