// Lines of text from a file or standard input, in bounded memory.
//
// TLineReader hands out one line at a time without its line end (LF, CR LF
// or a lone CR). It holds one block of input and the current line, and the
// line may not exceed MaxLineBytes: an endless line (/dev/zero, a file of
// 100 MB without a line break) is refused when the limit is passed, not read
// into memory whole. A NUL byte is refused at once as binary input. A UTF-8
// byte order mark at the start is skipped.
//
// "-" is standard input (never closed); a missing or unreadable file and a
// directory are refused when the reader is made. Every failure raises
// EReadError (EFOpenError when opening) with the message
// "NAME: line N: text" or "NAME: text", N counting from 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace QEL_platform {

class TLineReader {
 public:
  static constexpr size_t kDefaultMaxLine = size_t(1) << 20;

  explicit TLineReader(const std::string& FileName, size_t MaxLineBytes = kDefaultMaxLine);
  ~TLineReader();
  TLineReader(const TLineReader&) = delete;
  TLineReader& operator=(const TLineReader&) = delete;

  // The next line into Line; false at the end of the input.
  bool Next(std::string& Line);
  // The number of the line Next returned last.
  int64_t LineNumber() const { return line_; }
  // "(standard input)" for "-", else the file name.
  const std::string& Name() const { return name_; }

 private:
  int Fill();
  [[noreturn]] void Fail(const std::string& Text) const;

  std::string name_;
  int fd_ = -1;
  bool owns_fd_ = false;
  size_t max_;
  std::unique_ptr<char[]> buffer_;
  size_t pos_ = 0, end_ = 0;
  bool at_end_ = false, started_ = false;
  int64_t line_ = 0;
};

}  // namespace QEL_platform
