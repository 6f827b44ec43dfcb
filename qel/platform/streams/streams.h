// Byte streams: the abstract TStream and its memory, file and string forms.
//
// Read and Write move at most Count bytes and return how many they moved;
// ReadBuffer and WriteBuffer insist on the whole count and raise EReadError /
// EWriteError otherwise. Positions and sizes are 64-bit. Seeking past the end
// is allowed; a later write fills the gap with zeros (memory) or a hole (file).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <qel/platform/classes/classes.h>

namespace QEL_platform {

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
 public:
  virtual int64_t Read(void* Buffer, int64_t Count) = 0;
  virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;

  void ReadBuffer(void* Buffer, int64_t Count);
  void WriteBuffer(const void* Buffer, int64_t Count);

  int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(int64_t Pos) { Seek(Pos, soBeginning); }
  virtual int64_t Size();
  virtual void SetSize(int64_t NewSize) = 0;

  // Copies Count bytes from Source's position (Count = 0: all of Source from
  // its beginning). Returns the number of bytes copied.
  int64_t CopyFrom(TStream& Source, int64_t Count);
};

class TMemoryStream : public TStream {
 public:
  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }
  void SetSize(int64_t NewSize) override;

  void Clear();
  uint8_t* Memory() { return data_.data(); }
  const uint8_t* Memory() const { return data_.data(); }
  void LoadFromStream(TStream& Stream);
  void SaveToStream(TStream& Stream);
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName);

 private:
  std::vector<uint8_t> data_;
  int64_t position_ = 0;
};

// Open modes of TFileStream, as the platform names them.
enum TFileMode : uint32_t {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmCreate = 0xFF00,  // create or truncate, then read and write
};

class TFileStream : public TStream {
 public:
  // Raises EFOpenError (or EFCreateError for fmCreate) when the file cannot
  // be opened or is a directory; the message names the file and the
  // system's reason. Read returns fewer bytes than asked only at the end of
  // the file; a read the system fails raises EReadError (bytes read before
  // the failure are returned first, and the next Read raises).
  TFileStream(const std::string& FileName, uint32_t Mode);
  ~TFileStream() override;

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  void SetSize(int64_t NewSize) override;
  const std::string& FileName() const { return file_name_; }

 private:
  int fd_ = -1;
  std::string file_name_;
};

// A stream over a string of bytes; DataString is the whole content.
class TStringStream : public TStream {
 public:
  explicit TStringStream(std::string Data = "") : data_(std::move(Data)) {}

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }
  void SetSize(int64_t NewSize) override;

  const std::string& DataString() const { return data_; }
  // Reads up to Count bytes from the position as a string.
  std::string ReadString(int64_t Count);
  void WriteString(const std::string& S) { Write(S.data(), static_cast<int64_t>(S.size())); }

 private:
  std::string data_;
  int64_t position_ = 0;
};

}  // namespace QEL_platform
