// Finding files: wildcard scans with attribute filters, file detection,
// renaming to one case, and simple questions about directories and sizes.
//
// Masks are a directory part and a name pattern ("/data/run*.csv"); the
// pattern uses the shell's wildcards ("*", "?", "[a-z]") and matches names
// case-sensitively, as Linux names are. "*" matches every name, dot-names
// included; "*.*" only names that contain a dot. The directory part is taken
// as written (no case change); an empty one means the working directory.
// Walks list each directory in byte order of the names and never descend
// through symbolic links, so a link cycle cannot trap them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <qel/platform/strlist/strlist.h>

namespace QEL_filesys {

// Attributes of a directory entry, the Linux counterparts of the classic
// flags. They describe the entry itself, not what a symbolic link points to,
// except that a link to a directory carries faDirectory beside faSymLink.
enum TFileAttr : uint32_t {
  faReadOnly = 0x01,   // the owner may not write it
  faHidden = 0x02,     // the name begins with "."
  faSysFile = 0x04,    // a device, FIFO or socket
  faDirectory = 0x10,  // a directory (or a link to one)
  faSymLink = 0x40,    // a symbolic link
};
inline constexpr uint32_t faInvalid = 0xFFFFFFFFu;

// The attributes of Path's own entry; faInvalid when it does not exist.
uint32_t FileGetAttr(const std::string& Path);

// Which entries a scan reports: all of the Required flags and none of the
// Excluded ones. The default reports everything but directories.
struct TAttrFilter {
  uint32_t Required = 0;
  uint32_t Excluded = faDirectory;
  bool Accepts(uint32_t Attr) const { return (Attr & Required) == Required && (Attr & Excluded) == 0; }
};

// Called with each directory as it is entered and the count so far.
using TScanFeedback = std::function<void(const std::string& Directory, int32_t Count)>;

// Appends directory part + name of every entry matching Mask and Filter to
// List (which is not cleared; nothing happens without a List); with Recursive,
// also of every subdirectory's matching entries, depth first.
void ScanFilesToStrList(const std::string& Mask, bool Recursive, QEL_platform::TStringList* List,
                        const TScanFeedback& FeedBack = {}, const TAttrFilter& Filter = {});

// The number of entries ScanFilesToStrList would add.
int32_t CountFiles(const std::string& Mask, bool Recursive, const TScanFeedback& FeedBack = {},
                   const TAttrFilter& Filter = {});

// Directory part + name of the first file matching FileName (a mask) that
// is neither a directory, hidden nor a special file, searched in the
// directory part and then depth first in its non-hidden subdirectories; empty
// when there is none.
std::string FileDetect(const std::string& FileName);

// Renames every entry matching Mask to its name in upper (Upper) or lower
// case (ASCII letters), and does the same inside matching subdirectories.
// A rename that fails, or that would replace another entry already bearing
// the new name, raises the platform's input/output error.
void SetAllFilenameCase(const std::string& Mask, bool Upper);

// True when Dir holds no entry (also when it cannot be read).
bool DirEmpty(const std::string& Dir);
// True when Dir names a directory (following symbolic links); false for "".
bool DirExists(const std::string& Dir);
// The size in bytes of the first entry matching FileName (a mask), -1 if none.
int64_t GetFileSize(const std::string& FileName);

}  // namespace QEL_filesys
