// Deleting files and trees, and moving files to the desktop trash.
//
// The trash is the one desktop file managers share (the freedesktop.org
// Trash layout): a file of the home file system moves to
// $XDG_DATA_HOME/Trash/files (~/.local/share/Trash when XDG_DATA_HOME is not
// set or not absolute) beside an info/<name>.trashinfo record of its
// original path and the time of deletion, so the file manager can restore
// it. A file on another file system goes to that file system's own trash
// ($topdir/.Trash/$uid when the administrator provided a sticky .Trash,
// else $topdir/.Trash-$uid), as that layout asks; files are renamed
// into the trash, never copied, so trashing is atomic and keeps every byte.
#pragma once

#include <cstdint>
#include <string>

namespace QEL_filesys {

// Deletes every file matching Mask (a shell wildcard mask) other than
// directories and names beginning with "."; a symbolic link is removed, not
// what it points to. Returns the number deleted.
int32_t DeleteFiles(const std::string& Mask);

// Moves every file DeleteFiles would delete to the trash; returns the number
// moved.
int32_t MoveToRecycleBin(const std::string& Mask);

// Moves one entry (a file, link or directory with its contents) to the
// trash; false when it does not exist or cannot be moved.
[[nodiscard]] bool MoveToTrash(const std::string& FileName);

// The home trash directory (it need not exist yet).
std::string GetTrashDir();

// Deletes Dir with everything below it. Symbolic links met inside are
// removed themselves and never followed, so nothing outside the tree is
// touched, even when the tree changes during the walk; a Dir that is itself
// a link, or the root directory, is refused. FailedName is cleared and, on
// failure, names the first entry that could not be removed (directories with
// a trailing "/"). An empty Dir does nothing.
void DelDirTree(const std::string& Dir, std::string& FailedName);

}  // namespace QEL_filesys
