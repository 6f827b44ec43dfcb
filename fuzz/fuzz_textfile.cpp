// Drives the text file reader over arbitrary bytes: the first bytes choose a
// program of reads, the rest is the file. Every operation must either make
// progress or stop at the end; a bad number may only raise EInOutError 106.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include <qel/platform/textfile/textfile.h>

using namespace QEL_platform;

namespace {

const std::string& TempName() {
  static const std::string name = [] {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/fuzz_textfileXXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) std::abort();
    ::close(fd);
    std::atexit([] { ::unlink(TempName().c_str()); });
    return pattern;
  }();
  return name;
}

void WriteFile(const uint8_t* data, size_t size) {
  int fd = ::open(TempName().c_str(), O_WRONLY | O_TRUNC);
  if (fd < 0) std::abort();
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n <= 0) std::abort();
    data += n;
    size -= static_cast<size_t>(n);
  }
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t program_size = std::min<size_t>(data[0] % 16 + 1, size - 1);
  const uint8_t* program = data + 1;
  WriteFile(data + 1 + program_size, size - 1 - program_size);
  const size_t file_size = size - 1 - program_size;

  TTextFile f(TempName());
  f.SetLoneLFEndsLine((data[0] & 0x80) == 0);
  f.Reset();
  // Each step consumes at least one byte or finds the end, so this bound is
  // never reached by a correct reader.
  const size_t max_steps = 4 * (file_size + 2) + 64;
  size_t steps = 0;
  size_t pc = 0;
  while (!f.Eof()) {
    if (++steps > max_steps || program_size == 0) std::abort();
    uint8_t op = program[pc++ % program_size];
    try {
      switch (op % 10) {
        case 0: {
          std::string s;
          f.Readln(s);
          if (s.find('\r') != std::string::npos) std::abort();
          if (f.LoneLFEndsLine() && s.find('\n') != std::string::npos) std::abort();
          break;
        }
        case 1: {
          int32_t v;
          f.Read(v);
          break;
        }
        case 2: {
          int64_t v;
          f.Read(v);
          break;
        }
        case 3: {
          double v;
          f.Read(v);
          break;
        }
        case 4: {
          long double v;
          f.Read(v);
          break;
        }
        case 5: {
          char c;
          f.Read(c);
          break;
        }
        case 6: {
          if (f.SeekEof() && !f.Eof()) std::abort();
          char c;
          f.Read(c);
          break;
        }
        case 7:
          if (f.SeekEoln() && !f.Eoln()) std::abort();
          f.Readln();
          break;
        case 8: {
          std::string s;
          f.Read(s);  // stops before the line end: make progress past it
          if (!f.Eoln()) std::abort();
          f.Readln();
          break;
        }
        default:
          f.Readln();
          break;
      }
    } catch (const EInOutError& e) {
      if (e.ErrorCode != ioInvalidNumber) std::abort();
    }
  }
  if (!f.Eoln() || !f.SeekEof()) std::abort();
  f.Close();
  return 0;
}
