/*
 * Directory walks built on detail::ListDir. Each public call first splits its mask with
 * detail::SplitMask into a directory part that keeps its "/" and a pattern, then hands both to a
 * recursive helper. Scan collects or counts the entries that pass the filter and match the
 * pattern. Detect returns the first plain file, and SetCase renames entries to one case. All three
 * descend only into real directories; a symbolic link is never followed, which keeps a link back
 * to a parent from looping.
 */
#include <qel/base/filesys/filesys_scan.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

#include <qel/base/filesys/filesys_internal.h>
#include <qel/platform/sysutils/sysutils.h>

namespace QEL_filesys {

using detail::TDirEntry;

namespace {

// A link to a directory has faDirectory and faSymLink, so this test keeps walks out of links such
// as a link to ".".
bool IsRealDir(uint32_t Attr) { return (Attr & faDirectory) != 0 && (Attr & faSymLink) == 0; }

// The walk behind ScanFilesToStrList and CountFiles.
void Scan(const std::string& DirPart, const std::string& Pattern, bool Recursive, QEL_platform::TStringList* List,
          const TScanFeedback& FeedBack, const TAttrFilter& Filter, int32_t& Count) {
  // FeedBack is called before the directory is listed, with the count from earlier directories:
  // the top call sees 0.
  if (FeedBack) FeedBack(DirPart, Count);
  std::vector<TDirEntry> entries;
  detail::ListDir(DirPart, entries);
  // Entries that match here are added before any subdirectory is entered, so each directory's own
  // matches come first.
  for (const auto& e : entries)
    if (Filter.Accepts(e.Attr) && detail::MatchesMask(e.Name, Pattern)) {
      if (List != nullptr) List->Add(DirPart + e.Name);
      ++Count;
    }
  if (!Recursive) return;
  for (const auto& e : entries)
    if (IsRealDir(e.Attr)) Scan(DirPart + e.Name + "/", Pattern, true, List, FeedBack, Filter, Count);
}

std::string Detect(const std::string& DirPart, const std::string& Pattern) {
  std::vector<TDirEntry> entries;
  detail::ListDir(DirPart, entries);
  for (const auto& e : entries)
    if ((e.Attr & (faDirectory | faHidden | faSysFile)) == 0 && detail::MatchesMask(e.Name, Pattern))
      return DirPart + e.Name;
  // Every plain file of one directory is tried before any subdirectory, which are then searched
  // depth first in byte order; the first hit ends the search.
  for (const auto& e : entries)
    if (IsRealDir(e.Attr) && (e.Attr & faHidden) == 0) {
      std::string found = Detect(DirPart + e.Name + "/", Pattern);
      if (!found.empty()) return found;
    }
  return "";
}

// ASCII letters only; other bytes are kept.
std::string InCase(std::string Name, bool Upper) {
  for (char& c : Name) {
    if (Upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!Upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return Name;
}

void SetCase(const std::string& DirPart, const std::string& Pattern, bool Upper) {
  std::vector<TDirEntry> entries;
  detail::ListDir(DirPart, entries);
  for (const auto& e : entries) {
    // An entry that does not match is neither renamed nor entered, so only directories whose names
    // match are descended into.
    if (!detail::MatchesMask(e.Name, Pattern)) continue;
    std::string name = InCase(e.Name, Upper);
    if (name != e.Name) {
      std::string from = DirPart + e.Name, to = DirPart + name;
      // Never replace an entry that already has the new spelling.
      if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) detail::RaiseErrno(to);
    }
    // The rename has already happened, so the descent uses the new name; the old one no longer
    // exists.
    if (IsRealDir(e.Attr)) SetCase(DirPart + name + "/", Pattern, Upper);
  }
}

}  // namespace

void ScanFilesToStrList(const std::string& Mask, bool Recursive, QEL_platform::TStringList* List,
                        const TScanFeedback& FeedBack, const TAttrFilter& Filter) {
  // Without a list, nothing is scanned, so FeedBack is not called either.
  if (List == nullptr) return;
  std::string dir, pattern;
  detail::SplitMask(Mask, dir, pattern);
  int32_t count = 0;
  Scan(dir, pattern, Recursive, List, FeedBack, Filter, count);
}

int32_t CountFiles(const std::string& Mask, bool Recursive, const TScanFeedback& FeedBack,
                   const TAttrFilter& Filter) {
  std::string dir, pattern;
  detail::SplitMask(Mask, dir, pattern);
  int32_t count = 0;
  // A null list makes Scan only count, so the total equals what ScanFilesToStrList would add.
  Scan(dir, pattern, Recursive, nullptr, FeedBack, Filter, count);
  return count;
}

std::string FileDetect(const std::string& FileName) {
  std::string dir, pattern;
  detail::SplitMask(FileName, dir, pattern);
  return Detect(dir, pattern);
}

void SetAllFilenameCase(const std::string& Mask, bool Upper) {
  std::string dir, pattern;
  detail::SplitMask(Mask, dir, pattern);
  SetCase(dir, pattern, Upper);
}

bool DirEmpty(const std::string& Dir) {
  std::vector<TDirEntry> entries;
  detail::ListDir(Dir, entries);
  // ListDir leaves out "." and "..", so a directory holding only hidden entries is not empty; one
  // that cannot be read gives no entries and counts as empty.
  return entries.empty();
}

bool DirExists(const std::string& Dir) {
  if (Dir.empty()) return false;
  struct stat st;
  // stat follows links, so a link to a directory counts as one.
  return stat(Dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t GetFileSize(const std::string& FileName) {
  std::string dir, pattern;
  detail::SplitMask(FileName, dir, pattern);
  std::vector<TDirEntry> entries;
  TDirEntry single;
  // A name with none of these characters is looked up directly; a backslash is included because it
  // may act as an escape in the pattern. An empty name, as in a mask ending in "/", gives -1.
  if (pattern.find_first_of("*?[\\") == std::string::npos) {  // a plain name needs no listing
    if (pattern.empty() || !detail::EntryOf(FileName, pattern, single)) return -1;
    return single.Size;
  }
  detail::ListDir(dir, entries);
  // With wildcards, the first match in byte order gives the size.
  for (const auto& e : entries)
    if (detail::MatchesMask(e.Name, pattern)) return e.Size;
  return -1;
}

}  // namespace QEL_filesys
