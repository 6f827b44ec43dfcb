// Helpers of the tests of the file classes: the error code an operation
// raises, a whole file as a string, and temporary files created under $TMPDIR
// (or /tmp) with unique names and removed when the object goes away.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

#include <qel/platform/sysutils/sysutils.h>

namespace QEL_platform::test {

inline std::string TempDir() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

// The code of the EInOutError that f raises, 0 when it raises none.
inline int ErrorCodeOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EInOutError& e) {
    return e.ErrorCode;
  }
  return 0;
}

inline std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class TempFile {
 public:
  explicit TempFile(const std::string& content = "") {
    std::string pattern = TempDir() + "/qeltextXXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed in " + TempDir());
    name_ = pattern;
    size_t done = 0;
    while (done < content.size()) {
      ssize_t n = ::write(fd, content.data() + done, content.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::close(fd);
  }
  ~TempFile() { ::unlink(name_.c_str()); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

}  // namespace QEL_platform::test
