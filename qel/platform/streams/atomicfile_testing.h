// A check every file writer's tests share: a write that fails loses nothing.
//
// ExpectFailedWritesLoseNothing runs Write against targets where it must
// fail and checks the aftermath:
//   - an existing file, with the file size limit set below the output's size
//     (as `ulimit -f` does): the file stays byte-identical and no stray file
//     is left in its directory;
//   - a symbolic link to /dev/full: the link and the device stay;
// and once against a fresh name, where it must succeed. Write returns false
// or raises to report a failure; its output must exceed kSizeLimit bytes.
#pragma once

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

namespace QEL_platform::testing {

constexpr rlim_t kSizeLimit = 16;

inline std::string FileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh directory, removed with what is in it.
class TScratchDir {
 public:
  TScratchDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/qelatomicXXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TScratchDir() {
    for (const std::string& n : Names()) ::unlink((path_ + "/" + n).c_str());
    ::rmdir(path_.c_str());
  }
  TScratchDir(const TScratchDir&) = delete;
  TScratchDir& operator=(const TScratchDir&) = delete;
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    if (DIR* d = ::opendir(path_.c_str())) {
      while (dirent* e = ::readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
      ::closedir(d);
    }
    return names;
  }

 private:
  std::string path_;
};

inline bool Succeeds(const std::function<bool(const std::string&)>& Write, const std::string& path,
                     std::string* why = nullptr) {
  try {
    return Write(path);
  } catch (const std::exception& e) {
    if (why != nullptr) *why = e.what();
    return false;
  }
}

// Sets the file size limit for the lifetime of the object; writes beyond it
// fail with EFBIG instead of killing the process.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit lim = old_;
    lim.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  sighandler_t old_handler_;
};

inline void ExpectFailedWritesLoseNothing(const std::function<bool(const std::string&)>& Write,
                                          const std::string& Extension = "") {
  TScratchDir dir;
  const std::string fresh = dir / ("fresh" + Extension);
  std::string why;
  ASSERT_TRUE(Succeeds(Write, fresh, &why)) << why;
  ASSERT_GT(FileBytes(fresh).size(), kSizeLimit) << "the output must exceed the size limit";
  ::unlink(fresh.c_str());

  const std::string target = dir / ("target" + Extension);
  const std::string precious = "precious bytes that were there before\n";
  std::ofstream(target, std::ios::binary) << precious;
  ::chmod(target.c_str(), 0640);
  {
    TFileSizeLimit limit(kSizeLimit);
    EXPECT_FALSE(Succeeds(Write, target)) << "a write beyond the size limit reported success";
  }
  EXPECT_EQ(FileBytes(target), precious);
  EXPECT_EQ(dir.Names(), std::set<std::string>{"target" + Extension});

  // A successful write keeps the permissions of the file it replaces.
  ASSERT_TRUE(Succeeds(Write, target, &why)) << why;
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  struct stat full;
  if (::stat("/dev/full", &full) != 0) return;
  const std::string link = dir / ("link" + Extension);
  ASSERT_EQ(::symlink("/dev/full", link.c_str()), 0);
  EXPECT_FALSE(Succeeds(Write, link)) << "a write to a full device reported success";
  struct stat after;
  ASSERT_EQ(::lstat(link.c_str(), &after), 0) << "the link was removed";
  EXPECT_TRUE(S_ISLNK(after.st_mode));
  EXPECT_EQ(::stat("/dev/full", &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode));
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"link" + Extension, "target" + Extension}));
}

}  // namespace QEL_platform::testing
