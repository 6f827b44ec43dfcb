/*
 * Implements the record tokenizer: a refillable byte buffer fed by a block-read callback,
 * separator detection run once, and per-cell readers that copy runs of ordinary bytes in bulk
 * using lookup tables of stop bytes. Next drives everything. It skips a byte order mark once,
 * skips blank and comment lines, detects the separator on the first data record, and rebuilds the
 * stop tables when the separator or Comments changed. It then reads cells until a line end, a
 * comment or the end of input. All helpers share pos_, end_ and line_, and each leaves pos_ on the
 * first byte it did not consume.
 */
#include <qel/math/datatable/records.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <qel/platform/textfile/textfile_open.h>

namespace QEL_datatable {

namespace {

// The read size requested from the callback, and the spare room the buffer keeps beyond what
// Ensure was asked for.
constexpr size_t kBlock = 1 << 16;

// Formats the low byte as two uppercase hex digits; 1 gives "0x01" and 127 gives "0x7F".
std::string ByteName(int C) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", C & 0xFF);
  return text;
}

}  // namespace

TRecordReader::TRecordReader(TReadBlock Read, std::string SourceName)
    : read_(std::move(Read)), source_(std::move(SourceName)), buffer_(kBlock) {}

void TRecordReader::Fail(int64_t Line, int Column, const std::string& Text) const {
  throw EQELDataTableError(source_ + ": line " + std::to_string(Line) + ", column " + std::to_string(Column) + ": " +
                           Text);
}

// Loops because a block read may return fewer bytes than asked. Unread bytes are moved to the
// front before each read, so the buffer holds only unread data plus fresh input.
bool TRecordReader::Ensure(size_t Want) {
  while (end_ - pos_ < Want && !eof_) {
    if (pos_ > 0) {  // keep the unread bytes, drop the rest
      std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
      end_ -= pos_;
      pos_ = 0;
    }
    // Grows only when less than half a block is free and the buffer is not yet Want plus a block.
    // Example: a 65536-byte buffer holding 40000 unread bytes with Want 1 grows to 65537; the same
    // buffer with nothing unread does not grow. Detection's Ensure(k + 1) grows it up to the
    // window.
    if (buffer_.size() - end_ < kBlock / 2 && buffer_.size() < Want + kBlock) buffer_.resize(Want + kBlock);
    const size_t got = read_(buffer_.data() + end_, buffer_.size() - end_);
    // The end of input is remembered, so the callback is not called again after it returned 0.
    if (got == 0) eof_ = true;
    end_ += got;
  }
  return end_ - pos_ >= Want;
}

int TRecordReader::Refill() {
  if (!Ensure(1)) return -1;
  return static_cast<unsigned char>(buffer_[pos_]);
}

// Treats CR LF as one line end and a lone CR as a line end of its own, so all three styles advance
// line_ by exactly one.
void TRecordReader::SkipLineEnd(int C) {
  ++pos_;
  if (C == '\r' && Peek() == '\n') ++pos_;
  ++line_;
}

void TRecordReader::SkipRestOfLine() {
  for (int c = Peek(); c >= 0; c = Peek()) {
    if (c == '\n' || c == '\r') {
      SkipLineEnd(c);
      return;
    }
    // Comment text is still checked, so binary bytes inside a comment fail with column 1.
    CheckByte(c, 1);
    ++pos_;
  }
}

void TRecordReader::SkipBlanks() {
  while (true) {
    const int c = Peek();
    if (c < 0 || !IsBlank(c)) return;
    ++pos_;
  }
}

void TRecordReader::CheckByte(int C, int Column) const {
  if ((C < 0x20 && C != '\t' && C != '\r' && C != '\n') || C == 0x7F)
    Fail(line_, Column, "binary byte " + ByteName(C) + " in text input");
}

// Looks at the rest of the record's first line, inside the detection window.
char TRecordReader::DetectSeparator() {
  size_t have = 0;
  bool quoted = false;
  int commas = 0, semicolons = 0;
  for (size_t k = 0;; ++k) {
    if (k == have) {
      // Stops when the window is full or the input has no more bytes. Otherwise the window extends
      // to all bytes currently buffered, capped at kDetectWindow.
      if (have >= kDetectWindow || !Ensure(k + 1)) break;
      have = end_ - pos_;
      if (have > kDetectWindow) have = kDetectWindow;
    }
    const char c = buffer_[pos_ + k];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted) {
      if (c == '\n' || c == '\r' || (c == '#' && Comments)) break;
      if (c == ',') ++commas;
      if (c == ';') ++semicolons;
    }
  }
  return semicolons > 0 ? ';' : commas > 0 ? ',' : kBlanks;
}

// Every control byte stops a run in both tables, so TakeRun never copies TAB, CR, LF or binary
// bytes itself. The callers handle each of them one by one.
void TRecordReader::BuildStopTables() {
  for (int b = 0; b < 256; ++b) {
    const bool control = b < 0x20 || b == 0x7F;
    stop_quoted_[static_cast<size_t>(b)] = control || b == '"';
    stop_plain_[static_cast<size_t>(b)] =
        control || b == static_cast<unsigned char>(separator_) || (b == '#' && Comments);
  }
  // Records the settings the tables match; Next compares against these to decide on a rebuild.
  tables_for_ = separator_;
  tables_comments_ = Comments;
}

// Appends the bytes up to the next stop byte in the buffer in one step.
void TRecordReader::TakeRun(std::string& Cell, int Column, const std::array<bool, 256>& Stop) {
  size_t run = pos_;
  while (run < end_ && !Stop[static_cast<unsigned char>(buffer_[run])]) ++run;
  if (run == pos_) return;
  // The limit is checked before appending, so the cell never holds more than kMaxCellBytes bytes.
  if (Cell.size() + (run - pos_) > kMaxCellBytes)
    Fail(line_, Column, "cell longer than " + std::to_string(kMaxCellBytes) + " bytes");
  Cell.append(buffer_.data() + pos_, run - pos_);
  pos_ = run;
}

void TRecordReader::ReadQuoted(std::string& Cell, int Column) {
  // A quoted cell may span lines, so an unclosed quote is reported at the line where it opened.
  const int64_t opened = line_;
  ++pos_;  // the opening quote
  while (true) {
    TakeRun(Cell, Column, stop_quoted_);
    const int c = Peek();
    if (c < 0) Fail(opened, Column, "quoted cell not closed before the end of the input");
    if (c == '"') {
      ++pos_;
      // A quote not followed by a second quote closes the cell; a doubled quote becomes one quote
      // in the text.
      if (Peek() != '"') return;
      ++pos_;
      Cell += '"';
    } else if (c == '\n' || c == '\r') {
      // Line breaks inside quotes are kept as written (CR, LF or CR LF) and still advance line_,
      // so later errors name the right line.
      ++pos_;
      Cell += static_cast<char>(c);
      if (c == '\r' && Peek() == '\n') {
        ++pos_;
        Cell += '\n';
      }
      ++line_;
    } else if (c == '\t') {
      ++pos_;
      Cell += '\t';
    } else {
      CheckByte(c, Column);
      continue;  // a byte the fast run stopped at for nothing (refilled buffer)
    }
    // Covers the single bytes appended in this loop, which TakeRun's own check does not see.
    if (Cell.size() > kMaxCellBytes)
      Fail(line_, Column, "cell longer than " + std::to_string(kMaxCellBytes) + " bytes");
  }
}

void TRecordReader::ReadPlain(std::string& Cell, int Column) {
  // In blanks mode the space is the separator, so stop_plain_ already ends a run at each space,
  // and a TAB ends the cell here.
  const bool blanks = separator_ == kBlanks;
  while (true) {
    TakeRun(Cell, Column, stop_plain_);
    const int c = Peek();
    // With a real separator, blanks are ordinary bytes inside the run, and a TAB is appended by
    // hand. Only the trim below removes blanks at the edges.
    if (c < 0 || c == '\n' || c == '\r' || c == static_cast<unsigned char>(separator_) || (c == '#' && Comments)) break;
    if (c == '\t') {
      if (blanks) break;
      ++pos_;
      Cell += '\t';
      continue;
    }
    // A printable byte here means TakeRun stopped at the buffer's end and Peek has just refilled,
    // so the run continues.
    if (c >= 0x20 && c != 0x7F) continue;  // the run ended at the buffer's end
    CheckByte(c, Column);
  }
  // Trims trailing blanks and TABs; a cell of only blanks becomes empty, which IsMissingMark
  // treats as missing.
  const size_t last = Cell.find_last_not_of(" \t");
  Cell.resize(last == std::string::npos ? 0 : last + 1);
}

bool TRecordReader::Next() {
  count_ = 0;
  if (!started_) {
    // A byte order mark is no part of the first cell.
    started_ = true;
    // Needs three bytes buffered; a shorter input cannot hold the mark and is left alone.
    if (Ensure(3) && std::memcmp(buffer_.data() + pos_, "\xEF\xBB\xBF", 3) == 0) pos_ += 3;
  }
  // Skip lines that hold nothing but blanks or a comment.
  while (true) {
    SkipBlanks();
    const int c = Peek();
    if (c < 0) return false;
    if (c == '\n' || c == '\r') {
      SkipLineEnd(c);
      continue;
    }
    if (c == '#' && Comments) {
      SkipRestOfLine();
      continue;
    }
    break;
  }
  // Detection runs only while the separator is still 0, so the first data record fixes it for the
  // rest of the input unless SetSeparator changes it.
  if (separator_ == 0) separator_ = DetectSeparator();
  if (separator_ != tables_for_ || Comments != tables_comments_) BuildStopTables();
  record_line_ = line_;
  while (true) {
    // Checked before adding a cell, so a record holds at most kMaxRecordCells cells.
    if (count_ == kMaxRecordCells) Fail(line_, count_ + 1, "more than " + std::to_string(kMaxRecordCells) + " cells in one row");
    const int column = count_ + 1;
    // cells_ and quoted_ only grow. Strings are reused between records to keep their capacity, so
    // Count, not the vectors' size, says how many cells are valid.
    if (static_cast<size_t>(count_) == cells_.size()) {
      cells_.emplace_back();
      quoted_.push_back(0);
    }
    std::string& cell = cells_[static_cast<size_t>(count_)];
    cell.clear();
    SkipBlanks();
    ++count_;
    if (Peek() == '"') {
      quoted_[static_cast<size_t>(count_ - 1)] = 1;
      ReadQuoted(cell, column);
      // Notes whether a blank directly follows the closing quote, before skipping blanks. Only
      // then may blanks act as the separator after a quoted cell: "a b" "c" is accepted but "a"x
      // is refused.
      int c = Peek();
      const bool blank = c >= 0 && IsBlank(c);
      SkipBlanks();
      c = Peek();
      // With blanks as the separator, the blanks after the quote end the cell.
      if (!(c < 0 || c == '\n' || c == '\r' || c == static_cast<unsigned char>(separator_) || (c == '#' && Comments) ||
            (blank && separator_ == kBlanks)))
        Fail(line_, column, "text after the closing quote of a quoted cell");
    } else {
      quoted_[static_cast<size_t>(count_ - 1)] = 0;
      ReadPlain(cell, column);
    }
    int c = Peek();
    if (separator_ == kBlanks) {
      SkipBlanks();
      c = Peek();
      // In blanks mode, skipped blanks followed by anything but a line end, comment or end of
      // input start the next cell.
      if (c >= 0 && c != '\n' && c != '\r' && !(c == '#' && Comments)) continue;
    } else if (c == static_cast<unsigned char>(separator_)) {
      // The separator is consumed and another cell is read, so a trailing separator yields an
      // empty last cell. Example: "1,,3" gives "1", "" and "3".
      ++pos_;
      continue;
    }
    if (c == '#' && Comments) {
      SkipRestOfLine();
    } else if (c == '\n' || c == '\r') {
      SkipLineEnd(c);
    }
    return true;
  }
}

// The check is by length first: only empty, two- or three-byte cells can match. Letters are
// lowered by ASCII arithmetic, so "NA", "nA" and "NAN" all match.
bool IsMissingMark(const std::string& s) {
  if (s.empty()) return true;
  if (s.size() != 2 && s.size() != 3) return false;
  std::string lower;
  for (char c : s) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return lower == "na" || lower == "nan";
}

std::string SourceNameOf(const std::string& FileName) { return FileName == "-" ? "standard input" : FileName; }

TReadBlock OpenReadBlock(const std::string& FileName) {
  // Descriptor 0 stands for standard input. The deleter closes only positive descriptors, so
  // standard input is never closed.
  int fd = 0;
  if (FileName != "-") {
    struct stat st;
    // Checked before opening so that a directory gets a clear message. A stat failure falls
    // through to OpenFile, whose code picks the message.
    if (::stat(FileName.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      throw EQELDataTableError(FileName + ": is a directory, not a file");
    int code = 0;
    fd = QEL_platform::OpenFile(FileName, O_RDONLY, code);
    if (fd < 0) {
      const char* why = code == QEL_platform::ioFileNotFound   ? "no such file"
                        : code == QEL_platform::ioPathNotFound ? "no such directory on the path"
                        : code == QEL_platform::ioAccessDenied ? "access denied"
                                                               : nullptr;
      // Error codes without a known text are reported with their number.
      throw EQELDataTableError(FileName + ": " + (why ? why : "cannot open (error " + std::to_string(code) + ")"));
    }
  }
  // The descriptor is shared by the copies of the reader and closed with the last.
  auto owned = std::shared_ptr<int>(new int(fd), [](int* p) {
    if (*p > 0) ::close(*p);
    delete p;
  });
  const std::string name = SourceNameOf(FileName);
  return [owned, name](char* Buffer, size_t Size) -> size_t {
    while (true) {
      const ssize_t got = ::read(*owned, Buffer, Size);
      if (got >= 0) return static_cast<size_t>(got);
      // A read interrupted by a signal is retried rather than reported.
      if (errno == EINTR) continue;
      const int err = errno;
      throw EQELDataTableError(name + ": " + (err == EISDIR ? std::string("is a directory, not a file")
                                                            : "read failed: " + std::string(std::strerror(err))));
    }
  };
}

}  // namespace QEL_datatable
