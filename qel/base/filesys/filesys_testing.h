// A scratch directory tree for the file-system tests, removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace QEL_filesys::testing {

class TempTree {
 public:
  TempTree() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/qelfs-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
  }
  ~TempTree() {
    std::error_code ec;
    // Restore write permission a test may have taken away, so removal succeeds.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_directory(ec) && !it->is_symlink(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(root_, ec);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // The absolute path of Rel inside the tree ("" = the root, no trailing "/").
  // Lets other users traverse the tree (for RunUnprivileged).
  void OpenToOthers() const { chmod(root_.c_str(), 0755); }

  std::string Path(const std::string& Rel = "") const { return Rel.empty() ? root_ : root_ + "/" + Rel; }

  // Writes a file, creating its directories.
  std::string Write(const std::string& Rel, const std::string& Content) const {
    std::filesystem::path p = Path(Rel);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << Content;
    return p.string();
  }
  std::string MakeDir(const std::string& Rel) const {
    std::filesystem::create_directories(Path(Rel));
    return Path(Rel);
  }

 private:
  std::string root_;
};

inline std::string ReadAll(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

inline bool Exists(const std::string& Path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(Path, ec));
}

// Sets an environment variable for one scope.
class EnvGuard {
 public:
  EnvGuard(const char* Name, const char* Value) : name_(Name) {
    const char* old = getenv(Name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (Value != nullptr)
      setenv(Name, Value, 1);
    else
      unsetenv(Name);
  }
  ~EnvGuard() {
    if (had_)
      setenv(name_.c_str(), old_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

inline bool RunningAsRoot() { return geteuid() == 0; }

// Runs Body where permission bits bind: directly for an ordinary user, and
// for the superuser (whom permission bits do not stop) in a child process
// that has dropped to the unprivileged user "nobody". Returns Body's result
// (0 ... 255), or -1 when the child could not be run. Tree must be
// traversable by others for the child to reach its files.
template <typename F>
int RunUnprivileged(F Body) {
  if (!RunningAsRoot()) return Body();
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(254);
    _exit(Body() & 0xFF);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace QEL_filesys::testing
