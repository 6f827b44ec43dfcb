/*
 * Deletes files chosen by a mask, moves them to the trash, and removes whole directory trees.
 * SelectFiles turns a mask into full names of the entries that are neither directories nor flagged
 * hidden; DeleteFiles and MoveToRecycleBin both count their successes over that list. DelDirTree
 * opens the top directory without following a link and passes its descriptor to EmptyDirAt, which
 * recurses through openat, fstatat and unlinkat relative to open descriptors, so each step stays
 * inside the tree it opened. FailedName is shared across the recursion: once set, each level stops
 * and no parent is removed.
 */
#include <qel/base/filesys/filesys_delete.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include <qel/base/filesys/filesys_internal.h>
#include <qel/base/filesys/filesys_paths.h>
#include <qel/base/filesys/filesys_scan.h>

namespace QEL_filesys {

namespace {

// Names of the files a mask selects for deletion or the trash.
std::vector<std::string> SelectFiles(const std::string& Mask) {
  // Names are joined as dir + e.Name with no separator added.
  std::string dir, pattern;
  detail::SplitMask(Mask, dir, pattern);
  std::vector<detail::TDirEntry> entries;
  detail::ListDir(dir, entries);
  std::vector<std::string> names;
  for (const auto& e : entries)
    if ((e.Attr & (faDirectory | faHidden)) == 0 && detail::MatchesMask(e.Name, pattern))
      names.push_back(dir + e.Name);
  return names;
}

// Empties the directory open as Fd; Prefix is its name for FailedName.
void EmptyDirAt(int Fd, const std::string& Prefix, std::string& FailedName) {
  // fdopendir takes over the descriptor it gets and closedir closes it, so the listing uses a
  // duplicate and Fd stays open for the *at calls below.
  int listing = dup(Fd);
  DIR* d = listing < 0 ? nullptr : fdopendir(listing);
  if (d == nullptr) {
    if (listing >= 0) close(listing);
    FailedName = Prefix;
    return;
  }
  // All names are read before anything is removed, so the directory is not changed while readdir
  // is still walking it.
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(d);
  for (const std::string& name : names) {
    if (!FailedName.empty()) return;
    struct stat st;
    // AT_SYMLINK_NOFOLLOW makes a link to a directory look like a non-directory, so it is unlinked
    // itself and never entered.
    if (fstatat(Fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
    if (!S_ISDIR(st.st_mode)) {
      // ENOENT means the entry went away meanwhile, which counts as removed.
      if (unlinkat(Fd, name.c_str(), 0) != 0 && errno != ENOENT) FailedName = Prefix + name;
      continue;
    }
    std::string sub_name = Prefix + name + "/";
    // O_NOFOLLOW: a directory swapped for a link after the check is not entered.
    int sub = openat(Fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) {
      FailedName = sub_name;
      return;
    }
    // Recursion depth follows tree depth, with one open descriptor per level.
    EmptyDirAt(sub, sub_name, FailedName);
    close(sub);
    // The emptied subdirectory is removed only when nothing below it failed; otherwise FailedName
    // keeps the deeper name.
    if (FailedName.empty() && unlinkat(Fd, name.c_str(), AT_REMOVEDIR) != 0) FailedName = sub_name;
  }
}

}  // namespace

// Files that cannot be unlinked are skipped silently and left out of the count.
int32_t DeleteFiles(const std::string& Mask) {
  int32_t count = 0;
  for (const std::string& name : SelectFiles(Mask))
    if (unlink(name.c_str()) == 0) ++count;
  return count;
}

int32_t MoveToRecycleBin(const std::string& Mask) {
  int32_t count = 0;
  for (const std::string& name : SelectFiles(Mask))
    if (MoveToTrash(name)) ++count;
  return count;
}

void DelDirTree(const std::string& Dir, std::string& FailedName) {
  // An empty Dir returns before FailedName is cleared, so the caller's value stays as it was.
  if (Dir.empty()) return;
  FailedName.clear();
  std::string shown = detail::WithSlash(Dir);
  std::string path = Dir;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (IsRootDir(path)) {
    FailedName = shown;
    return;
  }
  // O_NOFOLLOW refuses a Dir that is itself a link, also when given with a trailing slash, since
  // the slash was stripped above.
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    FailedName = shown;
    return;
  }
  EmptyDirAt(fd, shown, FailedName);
  close(fd);
  if (FailedName.empty() && rmdir(path.c_str()) != 0) FailedName = shown;
}

}  // namespace QEL_filesys
