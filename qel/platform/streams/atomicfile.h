// Replacing a file whole or not at all.
//
// A writer that truncates its target and then fails half-way (a full disk, a
// size limit, a bad record found late) destroys what was there. TAtomicFile
// writes to a fresh temporary file in the target's directory instead; Commit
// flushes it to the disk (fsync), gives it the permission bits (and, where the
// system allows, the owner) of the file it replaces, renames it over the
// target in one step and syncs the directory. Readers see the old file or the
// new one, never a mixture.
//
// Until Commit the target is untouched. A TAtomicFile that is discarded or
// destroyed before Commit removes its own temporary file and nothing else:
// no path the writer did not create is ever removed.
//
// Targets that cannot be replaced by a rename are written in place:
//   - a symbolic link is followed, so the file it names is replaced (in that
//     file's directory) and the link itself stays;
//   - an existing target that is no regular file (/dev/null, /dev/stdout, a
//     terminal, a FIFO) is opened for writing without being created or
//     truncated; a failed write there cannot be undone, but nothing is removed.
// A directory as target is refused.
//
// Errors raise EFCreateError (the temporary cannot be made: a missing or
// read-only directory, a directory as target) or EWriteError (writing,
// flushing or renaming failed); the message names the target and the system's
// reason. The temporary is named ".NAME.XXXXXX.tmp" beside the target, so a
// crash between writing and renaming leaves a hidden file that is plainly a
// leftover, never a half-written NAME.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <qel/platform/streams/streams.h>

namespace QEL_platform {

class TAtomicFile {
 public:
  TAtomicFile() = default;
  explicit TAtomicFile(const std::string& FileName);
  ~TAtomicFile() { Discard(); }
  // The constructor's work without raising: false with the system's error
  // number when the file cannot be made.
  bool Open(const std::string& FileName, int& Errno) noexcept;
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  // The descriptor to write to (open for reading and writing), -1 once
  // committed or discarded.
  int Fd() const { return fd_; }
  const std::string& FileName() const { return name_; }
  // The path the bytes go to until Commit: the temporary, or the target
  // itself when it is written in place.
  const std::string& WritePath() const { return temporary_.empty() ? target_ : temporary_; }

  // Writes Count bytes at the current position; raises EWriteError when the
  // system refuses any of them.
  void WriteAll(const void* Data, int64_t Count);
  // Makes the written bytes the content of the target.
  void Commit();
  // Drops what was written: removes the temporary, leaves the target alone.
  void Discard() noexcept;

 private:
  [[noreturn]] void RaiseWrite(int Errno);

  std::string name_;       // as the caller gave it, for messages
  std::string target_;     // the path that Commit replaces (links followed)
  std::string temporary_;  // empty when writing in place
  int fd_ = -1;
  bool keep_owner_ = false;  // the target existed: copy its mode and owner
  uint32_t mode_ = 0;
  uint32_t uid_ = 0, gid_ = 0;
};

// A TStream over a TAtomicFile: the replacement for TFileStream(Name,
// fmCreate) in writers. Call Commit after the last write; destroyed without
// Commit it leaves the target as it was.
class TAtomicFileStream : public TStream {
 public:
  explicit TAtomicFileStream(const std::string& FileName);
  void Commit();

  int64_t Read(void* Buffer, int64_t Count) override { return stream_.Read(Buffer, Count); }
  int64_t Write(const void* Buffer, int64_t Count) override { return stream_.Write(Buffer, Count); }
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override { return stream_.Seek(Offset, Origin); }
  int64_t Size() override { return stream_.Size(); }
  void SetSize(int64_t NewSize) override { stream_.SetSize(NewSize); }

 private:
  TAtomicFile file_;
  TFileStream stream_;  // the file being written, opened by its own name
};

// The whole content in one call.
void WriteFileAtomically(const std::string& FileName, std::string_view Bytes);

}  // namespace QEL_platform
