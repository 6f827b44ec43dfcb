// A scratch directory tree for the file-system tests, removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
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

inline bool RunningAsRoot() { return geteuid() == 0; }

}  // namespace QEL_filesys::testing
