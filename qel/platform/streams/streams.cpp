/*
 * Implements the streams declared beside it. TStream builds whole-count reads and writes, a size
 * found by seeking, and chunked copying on top of the virtual primitives. TMemoryStream and
 * TStringStream share one pair of buffer helpers over a position that may lie past the end.
 * TFileStream maps the same calls onto a POSIX descriptor and retries after EINTR.
 * TMemoryStream::SaveToFile writes through TAtomicFileStream, so a failed save keeps the earlier
 * file whole.
 */
#include <qel/platform/streams/streams.h>

#include <qel/platform/streams/atomicfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace QEL_platform {

namespace {

// Resolves a seek request against the current position and size; a result
// below zero is refused by the callers.
int64_t SeekTarget(int64_t offset, TSeekOrigin origin, int64_t position, int64_t size) {
  switch (origin) {
    case soBeginning: return offset;
    case soCurrent: return position + offset;
    case soEnd: return size + offset;
  }
  // Reached only for a value outside the three origins; the position then stays as it is.
  return position;
}

// Copies out of a contiguous buffer at position; returns the count moved.
template <typename Container>
int64_t ReadFrom(const Container& data, int64_t& position, void* buffer, int64_t count) {
  int64_t size = static_cast<int64_t>(data.size());
  // A position at or past the end reads nothing and does not move.
  if (count <= 0 || position >= size) return 0;
  // Example: size 10, position 8, count 5 gives n = 2, and the position becomes 10.
  int64_t n = std::min(count, size - position);
  std::memcpy(buffer, data.data() + position, static_cast<size_t>(n));
  position += n;
  return n;
}

template <typename Container>
int64_t WriteTo(Container& data, int64_t& position, const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  int64_t end = position + count;
  // Growing fills any gap with zero bytes: writing 3 bytes at position 12 into 10 bytes gives size
  // 15, with bytes 10 and 11 zero.
  if (end > static_cast<int64_t>(data.size())) data.resize(static_cast<size_t>(end));
  std::memcpy(data.data() + position, buffer, static_cast<size_t>(count));
  position = end;
  return count;
}

}  // namespace

void TStream::ReadBuffer(void* Buffer, int64_t Count) {
  // A count of zero or less never calls Read, so an empty or null buffer is allowed.
  if (Count > 0 && Read(Buffer, Count) != Count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
  if (Count > 0 && Write(Buffer, Count) != Count) throw EWriteError("Stream write error");
}

int64_t TStream::Size() {
  // The position must be saved before seeking to the end, because measuring the size moves it.
  int64_t pos = Seek(0, soCurrent);
  int64_t size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

int64_t TStream::CopyFrom(TStream& Source, int64_t Count) {
  // A count of zero means all of Source: it is rewound first, then its whole size is copied.
  if (Count == 0) {
    Source.SetPosition(0);
    Count = Source.Size();
  }
  // The buffer is at most 64 KiB and at least 1 byte. Example: Count 200000 copies three chunks of
  // 65536 and then one of 3392.
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(Count, 1), 1 << 16)));
  int64_t done = 0;
  while (done < Count) {
    int64_t n = std::min<int64_t>(Count - done, static_cast<int64_t>(buffer.size()));
    // ReadBuffer raises when Source runs short, so a partial copy never passes for a full one.
    Source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    done += n;
  }
  return done;
}

// --- TMemoryStream

int64_t TMemoryStream::Read(void* Buffer, int64_t Count) { return ReadFrom(data_, position_, Buffer, Count); }

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count) { return WriteTo(data_, position_, Buffer, Count); }

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t target = SeekTarget(Offset, Origin, position_, Size());
  // A target below zero is ignored, and the unchanged position is returned.
  if (target >= 0) position_ = target;
  return position_;
}

void TMemoryStream::SetSize(int64_t NewSize) {
  data_.resize(static_cast<size_t>(std::max<int64_t>(NewSize, 0)));
  // Shrinking pulls the position back to the new end; a negative size is treated as 0.
  position_ = std::min(position_, Size());
}

void TMemoryStream::Clear() {
  data_.clear();
  // Releases the capacity as well, not only the bytes.
  data_.shrink_to_fit();
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& Stream) {
  Stream.SetPosition(0);
  int64_t size = Stream.Size();
  // Reading into a separate vector and swapping means a failing ReadBuffer leaves data_ as it was.
  std::vector<uint8_t> data(static_cast<size_t>(size));
  Stream.ReadBuffer(data.data(), size);
  data_.swap(data);
  position_ = 0;
}

// Writes the whole content, whatever the position is.
void TMemoryStream::SaveToStream(TStream& Stream) { Stream.WriteBuffer(data_.data(), Size()); }

void TMemoryStream::LoadFromFile(const std::string& FileName) {
  TFileStream file(FileName, fmOpenRead);
  LoadFromStream(file);
}

void TMemoryStream::SaveToFile(const std::string& FileName) {
  TAtomicFileStream file(FileName);
  SaveToStream(file);
  // Without this Commit, destroying the stream leaves the target file as it was.
  file.Commit();
}

// --- TFileStream

TFileStream::TFileStream(const std::string& FileName, uint32_t Mode) : file_name_(FileName) {
  int flags = 0;
  // fmCreate is compared whole: its low bits are 0 and would otherwise read as fmOpenRead.
  if (Mode == fmCreate) {
    flags = O_RDWR | O_CREAT | O_TRUNC;
  } else {
    switch (Mode & 0x3) {
      case fmOpenWrite: flags = O_WRONLY; break;
      case fmOpenReadWrite: flags = O_RDWR; break;
      // A low-bit value of 3 falls here and opens read-only.
      default: flags = O_RDONLY; break;
    }
  }
  fd_ = ::open(FileName.c_str(), flags | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    std::string reason = std::strerror(errno);
    if (Mode == fmCreate) throw EFCreateError("Cannot create file \"" + FileName + "\". " + reason);
    throw EFOpenError("Cannot open file \"" + FileName + "\". " + reason);
  }
  // A directory opens for reading on Linux, but it is no stream of bytes.
  struct stat st;
  if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    std::string reason = std::strerror(EISDIR);
    if (Mode == fmCreate) throw EFCreateError("Cannot create file \"" + FileName + "\". " + reason);
    throw EFOpenError("Cannot open file \"" + FileName + "\". " + reason);
  }
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t TFileStream::Read(void* Buffer, int64_t Count) {
  int64_t done = 0;
  auto* out = static_cast<uint8_t*>(Buffer);
  while (done < Count) {
    ssize_t n = ::read(fd_, out + done, static_cast<size_t>(Count - done));
    if (n < 0 && errno == EINTR) continue;
    // A failing read is no end of file: it raises, unless bytes were read
    // before it, which are returned first (the next call then raises).
    if (n < 0 && done == 0)
      throw EReadError("Cannot read file \"" + file_name_ + "\". " + std::strerror(errno));
    // n == 0 is the end of the file; an error after some bytes also stops here, and those bytes
    // are returned.
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Write(const void* Buffer, int64_t Count) {
  int64_t done = 0;
  auto* in = static_cast<const uint8_t*>(Buffer);
  while (done < Count) {
    ssize_t n = ::write(fd_, in + done, static_cast<size_t>(Count - done));
    if (n < 0 && errno == EINTR) continue;
    // An error ends the loop with a short count, and WriteBuffer turns that short count into
    // EWriteError.
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
  off_t result = ::lseek(fd_, static_cast<off_t>(Offset), whence);
  // A seek the system refuses reports the unchanged position, as the memory streams do.
  if (result < 0) return ::lseek(fd_, 0, SEEK_CUR);
  return result;
}

void TFileStream::SetSize(int64_t NewSize) {
  if (::ftruncate(fd_, static_cast<off_t>(std::max<int64_t>(NewSize, 0))) != 0)
    throw EStreamError("Cannot set size of \"" + file_name_ + "\". " + std::strerror(errno));
  // The descriptor may stay past the new end, so the position is pulled back explicitly.
  if (Position() > NewSize) SetPosition(NewSize);
}

// --- TStringStream

int64_t TStringStream::Read(void* Buffer, int64_t Count) { return ReadFrom(data_, position_, Buffer, Count); }

int64_t TStringStream::Write(const void* Buffer, int64_t Count) { return WriteTo(data_, position_, Buffer, Count); }

int64_t TStringStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t target = SeekTarget(Offset, Origin, position_, Size());
  if (target >= 0) position_ = target;
  return position_;
}

void TStringStream::SetSize(int64_t NewSize) {
  data_.resize(static_cast<size_t>(std::max<int64_t>(NewSize, 0)));
  position_ = std::min(position_, Size());
}

std::string TStringStream::ReadString(int64_t Count) {
  // The count is clamped to what is left: size 10, position 7, Count 5 reads 3 bytes. A position
  // past the end gives a negative value, clamped to an empty string.
  std::string result(static_cast<size_t>(std::max<int64_t>(0, std::min(Count, Size() - position_))), '\0');
  Read(result.data(), static_cast<int64_t>(result.size()));
  return result;
}

}  // namespace QEL_platform
