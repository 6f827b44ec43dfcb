// Classic untyped files: unbuffered block transfer in whole records.
//
// A TUntypedFile is assigned a name and opened with a record size (128 bytes
// unless given); counts, positions and sizes are in records and 64-bit.
// Reset opens an existing file for reading and writing, or for reading only
// when the system refuses writing (a read-only file); Rewrite creates or
// truncates. BlockRead and BlockWrite move Count records at the file position
// and advance it by the whole records moved; bytes of a trailing partial
// record at the end of the file are not counted (a read copies them into the
// buffer, but the position stays on the record boundary).
//
// With the Done argument a short transfer is reported there and raises
// nothing (a full disk is a short write). Without it a short read raises
// EInOutError 100 and a short write 101. A failure of the device itself raises
// 100 (read) or 101 (write) in both forms. Other errors: 102 never assigned,
// 103 not open, 105 writing to a file opened for reading only, EINVAL's number
// for a negative record number, count or record size.
#pragma once

#include <cstdint>
#include <string>

#include <qel/platform/sysutils/sysutils.h>

namespace QEL_platform {

class TUntypedFile {
 public:
  TUntypedFile() = default;
  explicit TUntypedFile(const std::string& FileName) { Assign(FileName); }
  ~TUntypedFile();
  TUntypedFile(const TUntypedFile&) = delete;
  TUntypedFile& operator=(const TUntypedFile&) = delete;
  TUntypedFile(TUntypedFile&& Other) noexcept;
  TUntypedFile& operator=(TUntypedFile&& Other) noexcept;

  // Names the file; an open file is closed first.
  void Assign(const std::string& FileName);
  const std::string& FileName() const { return name_; }

  void Reset(int64_t RecSize = 128);
  void Rewrite(int64_t RecSize = 128);
  void Close();  // raises 103 when not open
  bool IsOpen() const { return fd_ >= 0; }
  int64_t RecSize() const { return rec_size_; }

  void BlockRead(void* Buffer, int64_t Count, int64_t* Done = nullptr);
  void BlockWrite(const void* Buffer, int64_t Count, int64_t* Done = nullptr);

  int64_t FileSize();  // whole records in the file
  int64_t FilePos();   // the current record number, 0-based
  // Moves to record Rec; beyond the end is allowed (a write there leaves a gap
  // that reads as zeros).
  void Seek(int64_t Rec);
  // Cuts the file at the current position.
  void Truncate();
  bool Eof();

 private:
  void Open(int64_t RecSize, bool Create);
  void RequireOpen() const;
  int64_t ByteCount(int64_t Count) const;
  [[noreturn]] void Fail(int Code) const;

  std::string name_;
  bool assigned_ = false;
  int fd_ = -1;
  bool writable_ = false;
  int64_t rec_size_ = 128;
  int64_t pos_ = 0;  // in bytes, always a multiple of rec_size_
};

}  // namespace QEL_platform
