/*
 * Implements the stream helpers of streams_io.h and the out-of-line members of TStreamBytes.
 * ReadLnStream and FindInStream pull bytes through a TStreamBytes, which reads 256-byte blocks
 * and, on Release or destruction, seeks back to just after the last byte handed out. The binary
 * readers go through ReadExactly. The remaining scanners read the stream directly in fixed-size
 * blocks. Integers are packed in little-endian order by hand, extended floats through the platform
 * byte converters.
 */
#include <qel/base/streams/streams_io.h>

#include <algorithm>

#include <qel/base/streams/streams_reader.h>
#include <qel/base/stringl/stringl_case.h>
#include <qel/base/stringl/stringl_words.h>
#include <qel/platform/textfile/extended.h>

namespace QEL_streams {

// Release may seek, and whatever that raises is caught so that no exception leaves the destructor.
TStreamBytes::~TStreamBytes() {
  try {
    Release();
  } catch (...) {
    // A stream that cannot seek back has already failed the reader's caller.
  }
}

void TStreamBytes::Release() {
  // next_ - filled_ is zero or negative, so this moves back over the bytes buffered but not handed
  // out; e.g. 256 read and 10 used gives Seek(-246).
  if (next_ < filled_) stream_.Seek(next_ - filled_, QEL_platform::soCurrent);
  next_ = filled_ = 0;
}

bool TStreamBytes::Fill() {
  // Cleared first: a Read that raises must leave nothing to give back.
  next_ = filled_ = 0;
  // The byte order mark is looked for only in text mode, only on the first fill, and only when
  // that fill starts at position 0, so a reader created mid-stream skips nothing.
  const bool atStart = !binary_ && !filled_once_ && stream_.Position() == 0;
  filled_once_ = true;
  filled_ = stream_.Read(buffer_, sizeof buffer_);
  if (filled_ < 0) filled_ = 0;
  // A UTF-8 byte order mark at the start of a text is no part of it.
  if (atStart && filled_ >= 3 && buffer_[0] == 0xEF && buffer_[1] == 0xBB && buffer_[2] == 0xBF) next_ = 3;
  // A block holding only the mark reports no bytes, so a stream of just a byte order mark reads as
  // empty.
  return filled_ > next_;
}

void WriteStringStream(TStream& Stream, const std::string& Text) {
  Stream.WriteBuffer(Text.data(), static_cast<int64_t>(Text.size()));
}

void WriteLnStream(TStream& Stream, const std::string& Text) { WriteStringStream(Stream, Text + "\r\n"); }

void WriteLongintToStream(TStream& Stream, int32_t Value) {
  // Converting to unsigned first makes the shifts well defined for negatives; e.g. -2 becomes
  // 0xFFFFFFFE, written FE FF FF FF.
  uint32_t u = static_cast<uint32_t>(Value);
  uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                  static_cast<uint8_t>(u >> 24)};
  Stream.WriteBuffer(b, 4);
}

void WriteExtendedToStream(TStream& Stream, long double Value) {
  uint8_t b[QEL_platform::kExtendedSize];
  QEL_platform::ExtendedToBytes(Value, b);
  Stream.WriteBuffer(b, sizeof b);
}

std::string ReadLnStream(TStream& Stream, bool& EndOfStream, int32_t LineEndMode) {
  EndOfStream = false;
  std::string line;
  TStreamBytes in(Stream);
  // prev holds every earlier byte, dropped control bytes included, so the "after" modes can see
  // it; e.g. mode 4 on "ab\r\n" drops the CR, then the LF with prev CR ends the line.
  for (int prev = -1;;) {
    int c = in.Next();
    // Only the end of input, or a NUL in this text-mode source, sets EndOfStream; a line ended by
    // its terminator leaves it false even when nothing follows.
    if (c < 0) {
      EndOfStream = true;
      break;
    }
    if (c >= ' ' || c == '\t') {
      line += static_cast<char>(c);
    } else if (QEL_stringl::EndsLine(static_cast<unsigned char>(c), prev, LineEndMode)) {
      break;
    }
    prev = c;
  }
  // Puts the stream just after the terminator rather than at the end of the block fetched.
  in.Release();
  return line;
}

namespace {

// Reads Count bytes; false (leaving what was read consumed) when the stream
// holds fewer.
bool ReadExactly(TStream& Stream, uint8_t* b, int64_t Count) {
  int64_t got = 0;
  while (got < Count) {
    // Read may return fewer bytes than asked, so the loop continues; zero or less means the stream
    // is exhausted.
    int64_t n = Stream.Read(b + got, Count - got);
    if (n <= 0) return false;
    got += n;
  }
  return true;
}

}  // namespace

int32_t ReadLongintFromStream(TStream& Stream, bool& ReadError) {
  uint8_t b[4];
  ReadError = !ReadExactly(Stream, b, 4);
  if (ReadError) return 0;
  // b[3] is widened to unsigned before the 24-bit shift so a top byte of 0x80 or more is not
  // shifted into an int's sign bit.
  return static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
}

long double ReadExtendedFromStream(TStream& Stream, bool& ReadError) {
  uint8_t b[QEL_platform::kExtendedSize];
  ReadError = !ReadExactly(Stream, b, sizeof b);
  return ReadError ? 0 : QEL_platform::BytesToExtended(b);
}

std::string StreamAsString(TStream& Stream) {
  std::string s;
  char block[4096];
  for (int64_t n; (n = Stream.Read(block, sizeof block)) > 0;) s.append(block, static_cast<size_t>(n));
  return s;
}

bool FindInStream(TStream& Stream, uint8_t Value) {
  // Binary mode hands out NUL bytes, so they can be found instead of ending the search.
  TStreamBytes in(Stream, true);
  for (int c; (c = in.Next()) >= 0;)
    if (c == Value) {
      // Release leaves the stream just after the matching byte; on a miss the source ran dry and
      // the stream is at its end.
      in.Release();
      return true;
    }
  return false;
}

std::string ReadStreamUntil(TStream& Stream, const std::string& SearchText, int32_t& Status) {
  Status = -1;
  const std::string needle = QEL_stringl::LowerCase(SearchText);
  const int64_t start = Stream.Position();
  std::string text, lower;
  char block[256];
  for (int64_t n; (n = Stream.Read(block, sizeof block)) > 0;) {
    // Only the new bytes and the needle's length before them can hold a
    // first occurrence that was not there before.
    size_t from = lower.size() >= needle.size() ? lower.size() - needle.size() + 1 : 0;
    // from was taken before this append: with needle "marker" and 256 bytes held, the search
    // starts at 251, the first place where a match must reach into the new bytes.
    text.append(block, static_cast<size_t>(n));
    lower += QEL_stringl::LowerCase(std::string(block, static_cast<size_t>(n)));
    // An empty needle is never searched for, so the whole rest of the stream is read with Status
    // left at -1.
    if (needle.empty()) continue;
    size_t at = lower.find(needle, from);
    if (at != std::string::npos) {
      Status = 0;
      text.resize(at + needle.size());
      // The block read went past the match, so the stream is set back to just after it, counted
      // from where reading began.
      Stream.SetPosition(start + static_cast<int64_t>(text.size()));
      return text;
    }
  }
  return text;
}

int32_t CountLinesInStream(TStream& Stream) {
  int64_t lines = 0;
  char block[4096];
  for (int64_t n; (n = Stream.Read(block, sizeof block)) > 0;) lines += std::count(block, block + n, '\n');
  // The count is clamped to INT32_MAX rather than wrapping.
  return static_cast<int32_t>(std::min<int64_t>(lines, INT32_MAX));
}

int64_t LineAtOffset(TStream& Stream, int64_t Offset) {
  Stream.SetPosition(0);
  int64_t lines = 1;
  char block[4096];
  // Each read asks for at most the bytes left before Offset, so nothing past it is counted and the
  // stream stops at Offset.
  for (int64_t n; Offset > 0 && (n = Stream.Read(block, std::min<int64_t>(Offset, sizeof block))) > 0; Offset -= n)
    lines += std::count(block, block + n, '\n');
  return lines;
}

}  // namespace QEL_streams
