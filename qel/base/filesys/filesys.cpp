// The shared helpers of the module: directory listing, masks, attributes.
#include <qel/base/filesys/filesys.h>

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include <qel/base/filesys/filesys_internal.h>
#include <qel/platform/sysutils/sysutils.h>

namespace QEL_filesys {

namespace detail {

namespace {

// Hidden means a leading dot and read-only means no owner write bit. For a symbolic link, the size
// and the directory flag come from its target when stat can reach it. Anything else that is
// neither a directory nor a regular file is a system file.
uint32_t AttrOf(const std::string& Name, const struct stat& st, const std::string& FullPath, int64_t& Size) {
  uint32_t attr = 0;
  Size = st.st_size;
  if (!Name.empty() && Name[0] == '.') attr |= faHidden;
  if ((st.st_mode & S_IWUSR) == 0) attr |= faReadOnly;
  if (S_ISDIR(st.st_mode)) attr |= faDirectory;
  if (S_ISLNK(st.st_mode)) {
    attr |= faSymLink;
    struct stat target;
    if (stat(FullPath.c_str(), &target) == 0) {
      Size = target.st_size;
      if (S_ISDIR(target.st_mode)) attr |= faDirectory;
    }
  } else if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) {
    attr |= faSysFile;
  }
  return attr;
}

}  // namespace

bool EntryOf(const std::string& Path, const std::string& Name, TDirEntry& Entry) {
  struct stat st;
  // lstat does not follow a final link, so a link is reported as a link; a path that cannot be
  // examined gives false.
  if (lstat(Path.c_str(), &st) != 0) return false;
  Entry.Name = Name;
  Entry.Attr = AttrOf(Name, st, Path, Entry.Size);
  return true;
}

// An empty Dir lists the current directory. "." and ".." are skipped, entries that vanish before
// lstat are dropped, and the result is sorted by byte order of the names.
bool ListDir(const std::string& Dir, std::vector<TDirEntry>& Entries) {
  Entries.clear();
  std::string base = Dir.empty() ? "." : Dir;
  DIR* d = opendir(base.c_str());
  if (d == nullptr) return false;
  std::string prefix = WithSlash(base);
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    TDirEntry entry;
    if (EntryOf(prefix + name, name, entry)) Entries.push_back(std::move(entry));
  }
  closedir(d);
  std::sort(Entries.begin(), Entries.end(), [](const TDirEntry& a, const TDirEntry& b) { return a.Name < b.Name; });
  return true;
}

bool MatchesMask(const std::string& Name, const std::string& Pattern) {
  // With no fnmatch flags, "*" also matches a leading dot and "/" is an ordinary character.
  return fnmatch(Pattern.c_str(), Name.c_str(), 0) == 0;
}

// "/a/b*.txt" splits into "/a/" and "b*.txt"; without a slash the directory part is empty.
void SplitMask(const std::string& Mask, std::string& DirPart, std::string& Pattern) {
  size_t slash = Mask.rfind('/');
  DirPart = slash == std::string::npos ? "" : Mask.substr(0, slash + 1);
  Pattern = slash == std::string::npos ? Mask : Mask.substr(slash + 1);
}

std::string WithSlash(const std::string& Dir) {
  if (Dir.empty() || Dir.back() == '/') return Dir;
  return Dir + "/";
}

void RaiseErrno(const std::string& FileName) {
  QEL_platform::RaiseInOutError(QEL_platform::IOErrorFromErrno(errno), FileName);
}

}  // namespace detail

uint32_t FileGetAttr(const std::string& Path) {
  std::string trimmed = Path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  detail::TDirEntry entry;
  if (!detail::EntryOf(trimmed, StripPath(trimmed), entry)) return faInvalid;
  return entry.Attr;
}

}  // namespace QEL_filesys
