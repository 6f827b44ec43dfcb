// Helpers shared by the files of the file-system module; not part of its
// interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QEL_filesys::detail {

struct TDirEntry {
  std::string Name;
  uint32_t Attr = 0;  // faXXX flags of the entry itself (not followed)
  int64_t Size = 0;   // of the entry, or of its target for a symbolic link
};

// The entries of Dir ("" = the working directory) other than "." and "..",
// sorted by name in byte order so every walk is reproducible. False when the
// directory cannot be read (Entries is then empty).
bool ListDir(const std::string& Dir, std::vector<TDirEntry>& Entries);

// The attributes of one entry as ListDir reports them; false if it is absent.
[[nodiscard]] bool EntryOf(const std::string& Path, const std::string& Name, TDirEntry& Entry);

// Shell wildcard match of a file name ("*", "?", "[...]"), case-sensitive;
// a leading dot needs no explicit match.
bool MatchesMask(const std::string& Name, const std::string& Pattern);

// Splits a mask at its last "/": DirPart keeps the "/", Pattern the rest.
void SplitMask(const std::string& Mask, std::string& DirPart, std::string& Pattern);

// Dir with exactly one trailing "/" added when it lacks one ("" stays "").
std::string WithSlash(const std::string& Dir);

// Raises the platform's input/output error for the current errno.
[[noreturn]] void RaiseErrno(const std::string& FileName);

}  // namespace QEL_filesys::detail
