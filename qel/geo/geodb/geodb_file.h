// A database file as the component uses it: positioned reads and writes on
// a descriptor, each record written by one system call, so a process killed
// at any point leaves every record either whole or absent.
#pragma once

#include <cstdint>
#include <string>

namespace QEL_GeoDB {

// File name endings of a database B.
inline constexpr const char* kSummaryExt = ".qelgds";
inline constexpr const char* kDataExt = ".qelgdd";
inline constexpr const char* kIndexExt[5] = {".qelgi0", ".qelgi1", ".qelgi2", ".qelgi3", ".qelgi4"};
// Present while a garbage collection swaps its new files in (see
// TGeoDB::GarbageCollection); the new files carry kCompactionExt.
inline constexpr const char* kCompactionMarkerExt = ".qelgc";
inline constexpr const char* kCompactionExt = ".gc";
// The lock file of the writers (see TGeoDB): empty, never renamed or removed.
inline constexpr const char* kLockExt = ".qelgdl";

inline constexpr int64_t kRecordBytes = 120;
inline constexpr int64_t kHeaderBytes = 260;
inline constexpr int64_t kBlockBytes = 16384;
// DataPos is 32 bits wide and all ones means "no data".
inline constexpr int64_t kMaxBlockStart = 0xFFFFFFFEll;

}  // namespace QEL_GeoDB

namespace QEL_GeoDB::detail {

class TGdbFile {
 public:
  TGdbFile() = default;
  TGdbFile(const TGdbFile&) = delete;
  TGdbFile& operator=(const TGdbFile&) = delete;
  ~TGdbFile() { Close(); }

  // Opens Name for reading (ReadOnly) or for reading and writing. A missing
  // file is created empty when writing is allowed and an error otherwise; an
  // existing file is never created anew or truncated, whatever the failure.
  // Returns true when the file was created. Errors: EInOutError.
  bool Open(const std::string& Name, bool ReadOnly);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Name() const { return name_; }

  int64_t Size() const;
  // Reads exactly Count bytes at Offset; EInOutError when the file is shorter.
  void ReadAt(void* Buffer, int64_t Count, int64_t Offset) const;
  void WriteAt(const void* Buffer, int64_t Count, int64_t Offset);
  void Truncate(int64_t Size);
  void Sync();

 private:
  int fd_ = -1;
  std::string name_;
};

// Advisory locks on single bytes of the lock file, held per open file
// description (so two components in one process exclude each other too) and
// dropped by the system when the process dies.
class TGdbLock {
 public:
  enum TSlot { lsWriter = 0, lsFiles = 1 };
  TGdbLock() = default;
  TGdbLock(const TGdbLock&) = delete;
  TGdbLock& operator=(const TGdbLock&) = delete;
  ~TGdbLock() { Release(); }

  // Opens the lock file, creating it when Create; false when it is missing
  // and may not be created (a database of readers only). EInOutError else.
  bool Open(const std::string& Name, bool Create);
  bool IsOpen() const { return fd_ >= 0; }
  // Waits up to TimeoutMs milliseconds for the lock on Slot; false when
  // another holder kept it that long.
  bool Lock(TSlot Slot, bool Exclusive, int32_t TimeoutMs);
  void Unlock(TSlot Slot);
  // Closes the file, dropping every lock.
  void Release();

 private:
  int fd_ = -1;
  std::string name_;
};

bool FileExists(const std::string& Name);
// Renames and removes with EInOutError on failure (a missing file to remove
// is no failure).
void RenameFile(const std::string& From, const std::string& To);
void RemoveFile(const std::string& Name);
// Makes the directory entries of the directory holding Name durable.
void SyncDirectoryOf(const std::string& Name);

}  // namespace QEL_GeoDB::detail
