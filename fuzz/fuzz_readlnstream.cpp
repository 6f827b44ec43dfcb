// The line reader on arbitrary bytes in every line-end mode: it ends, every
// byte is taken exactly once, and the lines hold no control byte but TAB.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <qel/base/streams/streams_io.h>

using namespace QEL_streams;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (int mode = 0; mode <= 5; ++mode) {
    QEL_platform::TStringStream s(bytes);
    size_t kept = 0;
    for (bool eos = false; !eos;) {
      int64_t before = s.Position();
      std::string line = ReadLnStream(s, eos, mode);
      if (!eos && s.Position() == before) abort();
      if (s.Position() > s.Size()) abort();
      for (char c : line)
        if (static_cast<unsigned char>(c) < 32 && c != '\t') abort();
      kept += line.size();
    }
    if (s.Position() != s.Size() || kept > size) abort();
  }
  return 0;
}
