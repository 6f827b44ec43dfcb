/*
 * Implements record-based block transfer on a raw descriptor. pread and pwrite at an offset the
 * object keeps itself are used, so the descriptor's own offset is never moved. pos_ is always a
 * whole number of records; ByteCount turns every record count into a checked byte count; and Fail
 * raises with the file's name.
 */
#include <qel/platform/textfile/untypedfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <utility>

#include <qel/platform/textfile/textfile_open.h>

namespace QEL_platform {

TUntypedFile::~TUntypedFile() {
  if (IsOpen()) ::close(fd_);
}

// rec_size_ is copied, not reset, so the source keeps its old record size after the move.
TUntypedFile::TUntypedFile(TUntypedFile&& Other) noexcept
    : name_(std::move(Other.name_)),
      assigned_(std::exchange(Other.assigned_, false)),
      fd_(std::exchange(Other.fd_, -1)),
      writable_(std::exchange(Other.writable_, false)),
      rec_size_(Other.rec_size_),
      pos_(std::exchange(Other.pos_, 0)) {}

TUntypedFile& TUntypedFile::operator=(TUntypedFile&& Other) noexcept {
  if (this != &Other) {
    // An open target is closed before it takes over the other descriptor.
    if (IsOpen()) ::close(fd_);
    name_ = std::move(Other.name_);
    assigned_ = std::exchange(Other.assigned_, false);
    fd_ = std::exchange(Other.fd_, -1);
    writable_ = std::exchange(Other.writable_, false);
    rec_size_ = Other.rec_size_;
    pos_ = std::exchange(Other.pos_, 0);
  }
  return *this;
}

void TUntypedFile::Fail(int Code) const { RaiseInOutError(Code, name_); }

void TUntypedFile::RequireOpen() const {
  if (!IsOpen()) Fail(ioNotOpen);
}

void TUntypedFile::Assign(const std::string& FileName) {
  if (IsOpen()) Close();
  name_ = FileName;
  assigned_ = true;
}

void TUntypedFile::Open(int64_t RecSize, bool Create) {
  if (!assigned_) Fail(ioNotAssigned);
  // A bad size is refused before any open file is closed.
  if (RecSize <= 0) Fail(EINVAL);
  if (IsOpen()) Close();
  int code = 0;
  int fd = OpenFile(name_, Create ? (O_RDWR | O_CREAT | O_TRUNC) : O_RDWR, code);
  // Set before the fallback, so a file opened read-only below stays not writable.
  writable_ = fd >= 0;
  // Only an existing file refused with access denied is retried read-only, never a create.
  if (fd < 0 && !Create && code == ioAccessDenied) fd = OpenFile(name_, O_RDONLY, code);
  if (fd < 0) Fail(code);
  fd_ = fd;
  rec_size_ = RecSize;
  pos_ = 0;
}

void TUntypedFile::Reset(int64_t RecSize) { Open(RecSize, false); }
void TUntypedFile::Rewrite(int64_t RecSize) { Open(RecSize, true); }

void TUntypedFile::Close() {
  RequireOpen();
  // fd_ is cleared first, so the object is closed even when Fail raises. A close error on a
  // read-only file is ignored.
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && writable_) Fail(ioWriteFailed);
}

int64_t TUntypedFile::ByteCount(int64_t Count) const {
  int64_t bytes;
  // Rejects a negative count, a product that overflows int64_t, and a size above SSIZE_MAX. For
  // example, 3 records of 128 bytes give 384.
  if (Count < 0 || __builtin_mul_overflow(Count, rec_size_, &bytes) ||
      bytes > static_cast<int64_t>(SSIZE_MAX))
    Fail(EINVAL);
  return bytes;
}

void TUntypedFile::BlockRead(void* Buffer, int64_t Count, int64_t* Done) {
  RequireOpen();
  const int64_t want = ByteCount(Count);
  char* out = static_cast<char*>(Buffer);
  int64_t got = 0;
  while (got < want) {
    ssize_t n = ::pread(fd_, out + got, static_cast<size_t>(want - got), pos_ + got);
    if (n > 0) {
      got += n;
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      // Any read error other than EINTR raises code 100.
      Fail(ioReadPastEnd);
    }
  }
  const int64_t records = got / rec_size_;
  // With 300 bytes read and 128-byte records, 2 records count and the position moves by 256. The
  // trailing 44 bytes stay in Buffer.
  pos_ += records * rec_size_;
  if (Done) {
    *Done = records;
  } else if (records < Count) {
    Fail(ioReadPastEnd);
  }
}

void TUntypedFile::BlockWrite(const void* Buffer, int64_t Count, int64_t* Done) {
  RequireOpen();
  if (!writable_) Fail(ioNotOpenForOutput);
  const int64_t want = ByteCount(Count);
  const char* in = static_cast<const char*>(Buffer);
  int64_t put = 0;
  while (put < want) {
    ssize_t n = ::pwrite(fd_, in + put, static_cast<size_t>(want - put), pos_ + put);
    if (n > 0) {
      put += n;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) && Done) {
      break;  // a full disk is a short write, reported through Done
    } else {
      // A zero-byte write, or any other error, raises 101.
      Fail(ioWriteFailed);
    }
  }
  const int64_t records = put / rec_size_;
  pos_ += records * rec_size_;
  if (Done) {
    *Done = records;
  } else if (records < Count) {
    Fail(ioWriteFailed);
  }
}

int64_t TUntypedFile::FileSize() {
  RequireOpen();
  struct stat st;
  if (::fstat(fd_, &st) != 0) Fail(errno);
  // Whole records only: 300 bytes of 128-byte records give 2.
  return static_cast<int64_t>(st.st_size) / rec_size_;
}

int64_t TUntypedFile::FilePos() {
  RequireOpen();
  return pos_ / rec_size_;
}

void TUntypedFile::Seek(int64_t Rec) {
  RequireOpen();
  pos_ = ByteCount(Rec);
}

void TUntypedFile::Truncate() {
  RequireOpen();
  if (!writable_) Fail(ioNotOpenForOutput);
  if (::ftruncate(fd_, pos_) != 0) Fail(ioWriteFailed);
}

bool TUntypedFile::Eof() {
  RequireOpen();
  struct stat st;
  if (::fstat(fd_, &st) != 0) Fail(errno);
  // True when a whole record no longer fits: with a size of 300, records of 128 and pos_ 256, 384
  // > 300, so a trailing partial record counts as the end.
  return pos_ + rec_size_ > static_cast<int64_t>(st.st_size);
}

}  // namespace QEL_platform
