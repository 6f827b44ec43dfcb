/*
 * Reads lines through one fixed block that Fill refills from offset 0. Each block is scanned for
 * the next LF, CR or NUL, and the run before it is appended to the caller's string, so a line may
 * span several blocks while the string stays within the limit. The constructor opens the file or
 * takes standard input and refuses a directory. Next looks for the byte order mark only on its
 * first call, in the first block.
 */
#include <qel/platform/textfile/linereader.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <qel/platform/sysutils/sysutils.h>

namespace QEL_platform {

namespace {

constexpr size_t kBlock = 64 * 1024;

}  // namespace

// name_ is set before anything can fail, so every message, the open failure included, names the
// input.
TLineReader::TLineReader(const std::string& FileName, size_t MaxLineBytes)
    : name_(FileName == "-" ? "(standard input)" : FileName), max_(MaxLineBytes) {
  if (FileName == "-") {
    fd_ = STDIN_FILENO;
  } else {
    do {
      fd_ = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) throw EFOpenError(name_ + ": " + std::strerror(errno));
    owns_fd_ = true;
  }
  struct stat st;
  // A directory would otherwise surface only at the first read; a failed fstat is passed over
  // here.
  if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
    // A throwing constructor gets no destructor call, so an owned descriptor must be closed here.
    if (owns_fd_) ::close(fd_);
    fd_ = -1;
    throw EFOpenError(name_ + ": " + std::strerror(EISDIR));
  }
  buffer_ = std::make_unique<char[]>(kBlock);
}

TLineReader::~TLineReader() {
  if (owns_fd_ && fd_ >= 0) ::close(fd_);
}

void TLineReader::Fail(const std::string& Text) const {
  throw EReadError(name_ + ": line " + std::to_string(line_) + ": " + Text);
}

// Returns the first byte of the new block or -1; at_end_ latches, so no read is tried once the end
// was seen.
int TLineReader::Fill() {
  if (at_end_) return -1;
  pos_ = end_ = 0;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.get(), kBlock);
    if (n > 0) {
      end_ = static_cast<size_t>(n);
      return static_cast<unsigned char>(buffer_[0]);
    }
    if (n == 0) {
      at_end_ = true;
      return -1;
    }
    if (errno != EINTR) throw EReadError(name_ + ": " + std::strerror(errno));
  }
}

bool TLineReader::Next(std::string& Line) {
  Line.clear();
  if (!started_) {
    started_ = true;
    // A block shorter than 3 bytes keeps any leading mark bytes as text.
    if (Fill() >= 0 && end_ >= 3 && std::memcmp(buffer_.get(), "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
  }
  // Reaching the end counts no line: empty input gives none, and a final LF adds no empty line.
  if (pos_ == end_ && Fill() < 0) return false;
  ++line_;
  for (;;) {
    // The run up to the next line end or NUL, taken whole.
    const char* begin = buffer_.get() + pos_;
    const char* stop = begin;
    const char* const last = buffer_.get() + end_;
    while (stop < last && *stop != '\n' && *stop != '\r' && *stop != '\0') ++stop;
    const size_t run = static_cast<size_t>(stop - begin);
    // The limit is checked before appending, so Line never grows past max_; a line of exactly max_
    // bytes passes.
    if (Line.size() + run > max_) Fail("longer than " + std::to_string(max_) + " bytes");
    Line.append(begin, run);
    pos_ += run;
    if (stop < last) {
      if (*stop == '\0') Fail("binary input (a NUL byte)");
      ++pos_;
      if (*stop == '\r') {
        // A CR at the block's end needs the next block to see whether LF follows; at the end of
        // the input Fill leaves pos_ == end_, so the test below fails.
        if (pos_ == end_) Fill();
        if (pos_ < end_ && buffer_[pos_] == '\n') ++pos_;
      }
      return true;
    }
    // The input ended inside a line, which is returned whole; the next call's Fill reports the
    // end.
    if (Fill() < 0) return true;  // the last line, without a line end
  }
}

}  // namespace QEL_platform
