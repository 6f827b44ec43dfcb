/*
 * One buffer serves input or output according to mode_: input advances in_pos_ through bytes that
 * Fill reads, and output gathers bytes in out_len_ until Flush writes them. Every read or write
 * first checks the direction with RequireInput or RequireOutput, and failures leave through Fail
 * as classic codes. Rewrite of a named file writes into a TAtomicFile that Close commits after the
 * last flush. The destructor and move assignment end an open file through CloseQuietly, which
 * drops an uncommitted replacement instead of committing it.
 */
#include <qel/platform/textfile/textfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include <qel/platform/streams/atomicfile.h>
#include <qel/platform/system/system.h>
#include <qel/platform/textfile/textfile_open.h>
#include <qel/platform/textfile/textfile_numbers.h>

namespace QEL_platform {

namespace {

constexpr size_t kBufferSize = 64 * 1024;
constexpr char kEndOfFileChar = 26;  // what a classic text file reads past its end

// Every byte 0..32 counts, control bytes and line ends included; -1, the end of input, does not.
bool IsWhite(int c) { return c >= 0 && c <= ' '; }

}  // namespace

TTextFile::~TTextFile() { CloseQuietly(); }

// Each moved field is reset in Other, so the source's destructor finds it closed and releases
// nothing.
TTextFile::TTextFile(TTextFile&& Other) noexcept
    : name_(std::move(Other.name_)),
      assigned_(std::exchange(Other.assigned_, false)),
      mode_(std::exchange(Other.mode_, Mode::Closed)),
      fd_(std::exchange(Other.fd_, -1)),
      owns_fd_(std::exchange(Other.owns_fd_, false)),
      lone_lf_ends_line_(Other.lone_lf_ends_line_),
      buffer_(std::move(Other.buffer_)),
      in_pos_(std::exchange(Other.in_pos_, 0)),
      in_end_(std::exchange(Other.in_end_, 0)),
      at_end_(std::exchange(Other.at_end_, false)),
      out_len_(std::exchange(Other.out_len_, 0)),
      replacing_(std::move(Other.replacing_)) {}

// The target is ended first, so an open file is finished before it takes Other's state.
TTextFile& TTextFile::operator=(TTextFile&& Other) noexcept {
  if (this != &Other) {
    CloseQuietly();
    name_ = std::move(Other.name_);
    assigned_ = std::exchange(Other.assigned_, false);
    mode_ = std::exchange(Other.mode_, Mode::Closed);
    fd_ = std::exchange(Other.fd_, -1);
    owns_fd_ = std::exchange(Other.owns_fd_, false);
    lone_lf_ends_line_ = Other.lone_lf_ends_line_;
    buffer_ = std::move(Other.buffer_);
    in_pos_ = std::exchange(Other.in_pos_, 0);
    in_end_ = std::exchange(Other.in_end_, 0);
    at_end_ = std::exchange(Other.at_end_, false);
    out_len_ = std::exchange(Other.out_len_, 0);
    replacing_ = std::move(Other.replacing_);
  }
  return *this;
}

void TTextFile::Fail(int Code) const { RaiseInOutError(Code, name_); }

void TTextFile::Assign(const std::string& FileName) {
  if (IsOpen()) Close();
  name_ = FileName;
  assigned_ = true;
}

// An empty name uses the given standard descriptor, which is not owned and so never closed. The
// positions are reset so that nothing of an earlier file is read or written.
void TTextFile::Open(Mode NewMode, int Flags, int StandardFd) {
  if (!assigned_) Fail(ioNotAssigned);
  if (IsOpen()) Close();
  if (name_.empty()) {
    fd_ = StandardFd;
    owns_fd_ = false;
  } else {
    fd_ = OpenFileOrRaise(name_, Flags);
    owns_fd_ = true;
  }
  if (!buffer_) buffer_ = std::make_unique<char[]>(kBufferSize);
  in_pos_ = in_end_ = out_len_ = 0;
  at_end_ = false;
  mode_ = NewMode;
}

void TTextFile::Reset() {
  // Peek fills the first block; the mark is skipped only when all three of its bytes lie in that
  // block.
  Open(Mode::Input, O_RDONLY, STDIN_FILENO);
  // A UTF-8 byte order mark says how the text is encoded; it is no text.
  if (Peek() == 0xEF && in_end_ - in_pos_ >= 3 && std::memcmp(buffer_.get() + in_pos_, "\xEF\xBB\xBF", 3) == 0)
    in_pos_ += 3;
}
void TTextFile::Rewrite() {
  // Without an assignment Open raises ioNotAssigned; an empty name writes to standard output.
  if (!assigned_ || name_.empty()) {
    Open(Mode::Output, O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
    return;
  }
  if (IsOpen()) Close();
  auto file = std::make_unique<TAtomicFile>();
  int err = 0;
  if (!file->Open(name_, err)) Fail(OpenErrorCode(name_, err));
  if (!buffer_) buffer_ = std::make_unique<char[]>(kBufferSize);
  in_pos_ = in_end_ = out_len_ = 0;
  at_end_ = false;
  // The descriptor belongs to the TAtomicFile, so owns_fd_ stays false and Close leaves it to that
  // object.
  fd_ = file->Fd();
  owns_fd_ = false;
  replacing_ = std::move(file);
  mode_ = Mode::Output;
}
void TTextFile::Append() { Open(Mode::Output, O_WRONLY | O_APPEND, STDOUT_FILENO); }

// The first failure is recorded while everything is still released, and it is raised only at the
// end. A failed flush skips Commit, so the temporary is dropped and the old content stays.
void TTextFile::Close() {
  if (!IsOpen()) Fail(ioNotOpen);
  int failure = 0;
  if (mode_ == Mode::Output) {
    try {
      Flush();
    } catch (const EInOutError& e) {
      failure = e.ErrorCode;
    }
  }
  if (replacing_) {
    try {
      if (failure == 0) replacing_->Commit();
    } catch (const Exception&) {
      failure = ioWriteFailed;
    }
    replacing_.reset();  // removes the temporary when it was not committed
  }
  // A close error counts only for output, and only when nothing failed before it.
  if (owns_fd_ && ::close(fd_) != 0 && mode_ == Mode::Output && failure == 0) failure = ioWriteFailed;
  fd_ = -1;
  owns_fd_ = false;
  mode_ = Mode::Closed;
  buffer_.reset();
  in_pos_ = in_end_ = out_len_ = 0;
  if (failure != 0) Fail(failure);
}

void TTextFile::CloseQuietly() noexcept {
  // Called by the destructor and by move assignment.
  if (!IsOpen()) return;
  // An output never closed is incomplete: the file keeps its old content.
  if (replacing_) {
    replacing_.reset();
    fd_ = -1;
    mode_ = Mode::Closed;
    buffer_.reset();
    in_pos_ = in_end_ = out_len_ = 0;
    return;
  }
  try {
    Close();
  } catch (...) {
    // A destructor cannot report; Close is the way to learn of the failure.
  }
}

void TTextFile::RequireInput() {
  if (mode_ == Mode::Input) return;
  // A closed file gives ioNotOpen; an open one in the other direction gives the wrong-direction
  // code.
  Fail(mode_ == Mode::Closed ? ioNotOpen : ioNotOpenForInput);
}

void TTextFile::RequireOutput() {
  if (mode_ == Mode::Output) return;
  Fail(mode_ == Mode::Closed ? ioNotOpen : ioNotOpenForOutput);
}

// ---------------------------------------------------------------- input

int TTextFile::Fill() {
  if (at_end_) return -1;
  in_pos_ = in_end_ = 0;
  for (;;) {
    ssize_t n = ::read(fd_, buffer_.get(), kBufferSize);
    if (n > 0) {
      in_end_ = static_cast<size_t>(n);
      return static_cast<unsigned char>(buffer_[0]);
    }
    if (n == 0) {
      at_end_ = true;
      return -1;
    }
    // A read error other than EINTR is reported as ioReadPastEnd.
    if (errno != EINTR) Fail(ioReadPastEnd);
  }
}

bool TTextFile::Eof() {
  RequireInput();
  return Peek() < 0;
}

bool TTextFile::Eoln() {
  RequireInput();
  int c = Peek();
  return c < 0 || IsLineEnd(c);
}

bool TTextFile::SeekEof() {
  RequireInput();
  int c;
  while (IsWhite(c = Peek())) ++in_pos_;
  return c < 0;
}

bool TTextFile::SeekEoln() {
  RequireInput();
  int c;
  while (IsWhite(c = Peek()) && !IsLineEnd(c)) ++in_pos_;
  return c < 0 || IsLineEnd(c);
}

void TTextFile::Read(char& C) {
  RequireInput();
  int c = Peek();
  if (c < 0) {
    C = kEndOfFileChar;
  } else {
    C = static_cast<char>(c);
    ++in_pos_;
  }
}

// Copies one buffered span at a time; when the span holds no line end, Peek refills and the loop
// goes on, so a line longer than the buffer is joined. The line end stays unread, so a second Read
// returns an empty string.
void TTextFile::Read(std::string& S) {
  RequireInput();
  S.clear();
  while (Peek() >= 0) {
    const char* begin = buffer_.get() + in_pos_;
    const char* end = buffer_.get() + in_end_;
    const char* p = FindLineEnd(begin, end);
    S.append(begin, p);
    in_pos_ += static_cast<size_t>(p - begin);
    if (p < end) return;
  }
}

const char* TTextFile::FindLineEnd(const char* Begin, const char* End) const {
  // Two memchr passes beat one byte loop by far on long lines.
  size_t n = static_cast<size_t>(End - Begin);
  // Once an LF is found, the CR search covers only the bytes before it: in "ab\ncd\r" n becomes 2,
  // no CR lies there, and Begin+2 is returned.
  if (lone_lf_ends_line_) {
    if (const void* lf = std::memchr(Begin, '\n', n)) n = static_cast<size_t>(static_cast<const char*>(lf) - Begin);
  }
  const void* cr = std::memchr(Begin, '\r', n);
  return cr ? static_cast<const char*>(cr) : Begin + n;
}

void TTextFile::ConsumeLineEnd() {
  int c = Peek();
  // Peek refills after the CR, so a CR LF split across two blocks is still taken as one line end.
  if (c == '\r') {
    ++in_pos_;
    if (Peek() == '\n') ++in_pos_;
  } else if (c == '\n' && lone_lf_ends_line_) {
    ++in_pos_;
  }
}

void TTextFile::Readln() {
  RequireInput();
  for (;;) {
    int c = Peek();
    // At the end of the file nothing is left to consume.
    if (c < 0) return;
    if (IsLineEnd(c)) break;
    const char* begin = buffer_.get() + in_pos_;
    const char* end = buffer_.get() + in_end_;
    const char* p = FindLineEnd(begin, end);
    in_pos_ += static_cast<size_t>(p - begin);
  }
  ConsumeLineEnd();
}

bool TTextFile::ReadToken() {
  int c;
  while (IsWhite(c = Peek())) ++in_pos_;
  token_.clear();
  if (c < 0) return false;
  // A token longer than any number is bad anyway; keep only its head so that
  // a huge run of non-blank bytes costs no memory.
  bool cut = false;
  // Stops at any byte <= ' ' or at -1, the same bytes that IsWhite skips.
  while ((c = Peek()) > ' ') {
    if (token_.size() < kMaxNumberToken) {
      token_.push_back(static_cast<char>(c));
    } else {
      cut = true;
    }
    ++in_pos_;
  }
  // Raised only after the whole token is consumed, so reading can go on past it.
  if (cut) Fail(ioInvalidNumber);
  return true;
}

void TTextFile::Read(int32_t& Value) {
  RequireInput();
  // With only white space left, the value is 0 and no error is raised.
  if (!ReadToken()) {
    Value = 0;
    return;
  }
  int64_t v;
  if (!ParseIntegerToken(token_, 32, v)) Fail(ioInvalidNumber);
  Value = static_cast<int32_t>(v);
}

void TTextFile::Read(int64_t& Value) {
  RequireInput();
  if (!ReadToken()) {
    Value = 0;
    return;
  }
  if (!ParseIntegerToken(token_, 64, Value)) Fail(ioInvalidNumber);
}

void TTextFile::Read(double& Value) {
  RequireInput();
  if (!ReadToken()) {
    Value = 0;
    return;
  }
  if (!ParseRealToken(token_, Value)) Fail(ioInvalidNumber);
}

void TTextFile::Read(long double& Value) {
  RequireInput();
  if (!ReadToken()) {
    Value = 0;
    return;
  }
  if (!ParseRealToken(token_, Value)) Fail(ioInvalidNumber);
}

// ---------------------------------------------------------------- output

void TTextFile::Flush() {
  RequireOutput();
  size_t done = 0;
  // write may take fewer bytes than asked; done counts what is already out.
  while (done < out_len_) {
    ssize_t n = ::write(fd_, buffer_.get() + done, out_len_ - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // The data cannot be written; drop it so that later writes do not
      // report the same failure again.
      out_len_ = 0;
      Fail(ioWriteFailed);
    }
  }
  out_len_ = 0;
}

// Flushes only when the buffer is full, so data larger than the buffer is copied in pieces: 100000
// bytes into an empty buffer go as 65536, a flush, then 34464.
void TTextFile::Put(const char* Data, size_t Count) {
  while (Count > 0) {
    if (out_len_ == kBufferSize) Flush();
    size_t n = std::min(Count, kBufferSize - out_len_);
    std::memcpy(buffer_.get() + out_len_, Data, n);
    out_len_ += n;
    Data += n;
    Count -= n;
  }
}

void TTextFile::PutPadded(std::string_view S, int Width) {
  RequireOutput();
  static constexpr char kBlanks[] = "                                ";
  // Pads in chunks of kBlanks' length; a Width at or below the text's length adds nothing, while
  // "42" in width 5 gets 3 blanks.
  for (int pad = Width - static_cast<int>(S.size()); pad > 0;) {
    int n = std::min<int>(pad, sizeof kBlanks - 1);
    Put(kBlanks, static_cast<size_t>(n));
    pad -= n;
  }
  Put(S.data(), S.size());
}

void TTextFile::Write(std::string_view S, int Width) { PutPadded(S, Width); }

void TTextFile::WriteSigned(long long V, int Width) {
  // 24 characters hold any 64-bit integer: up to 20 digits plus a sign.
  char text[24];
  auto r = std::to_chars(text, text + sizeof text, V);
  PutPadded(std::string_view(text, static_cast<size_t>(r.ptr - text)), Width);
}

void TTextFile::WriteUnsigned(unsigned long long V, int Width) {
  char text[24];
  auto r = std::to_chars(text, text + sizeof text, V);
  PutPadded(std::string_view(text, static_cast<size_t>(r.ptr - text)), Width);
}

void TTextFile::WriteReal(long double V, int Width, int Decimals) {
  RequireOutput();
  // Str already pads to Width, so no further padding is asked for.
  PutPadded(Str(V, Width, Decimals), 0);
}

void TTextFile::Writeln() {
  RequireOutput();
  // Always CR LF, whatever the platform.
  Put("\r\n", 2);
}

}  // namespace QEL_platform
