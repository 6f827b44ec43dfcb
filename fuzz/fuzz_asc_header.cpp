// The ASC header reader on arbitrary streams: it ends, never reads past the
// stream, reports a result code it knows, and on success leaves the stream
// at the end of the fourth line (or of the stream) with the comment free of
// line ends.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <qel/base/filesys/filesys_text.h>
#include <qel/platform/streams/streams.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  QEL_platform::TStringStream s(bytes);
  std::string comment;
  int32_t cols = 0, rows = 0;
  bool ra, cn, rn, fourth;
  int32_t r = QEL_filesys::ReadHeaderOfASC(s, comment, cols, rows, ra, cn, rn, fourth);
  if (r != 0 && r != 253 && r != 254 && r != 255) abort();
  if (s.Position() < 0 || s.Position() > s.Size()) abort();
  if (comment.find('\n') != std::string::npos || comment.size() > size) abort();
  if (r == 0) {
    // Exactly four LFs consumed, or the stream is used up.
    size_t lfs = 0;
    for (int64_t i = 0; i < s.Position(); ++i) lfs += bytes[static_cast<size_t>(i)] == '\n';
    if (lfs > 4 || (lfs < 4 && s.Position() != s.Size())) abort();
    if (s.Position() > 0 && s.Position() < s.Size() && bytes[static_cast<size_t>(s.Position()) - 1] != '\n') abort();
  }
  return 0;
}
