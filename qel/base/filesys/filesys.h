// QEL_filesys: the library's file-system helpers. Include this one header.
//
// The services were first laid down for a system with drive letters,
// backslashes and a recycle bin; on Linux each maps to its natural
// counterpart, and callers get Linux behaviour:
//   paths        "/" separates directories; a backslash is an ordinary name
//                character. There are no drive letters: ExtractDrive answers
//                -1 for Linux paths, and the drive functions (DiskIsReadOnly,
//                GetDiskDriveType, DiskFreeExtended) take a path and answer for
//                the file system holding it (statvfs/statfs, /sys).
//   names        case-sensitive: masks are shell wildcards matched as written
//                and are never case-folded; "*" is every name.
//   attributes   read-only = no owner write permission, hidden = a leading
//                ".", system = devices, FIFOs and sockets, plus directory
//                and symbolic link (TFileAttr). Copying attributes copies the
//                permission bits.
//   long names   DOSToWinPath finds each component's real spelling on disk.
//   recycle bin  the freedesktop.org desktop trash (MoveToRecycleBin,
//                MoveToTrash).
//   directories  GetSystemDir "/usr/lib", GetWindowsDir "/usr", GetTempDir
//                $TMPDIR or "/tmp/", GetHomeDir $HOME.
//   environment  GetEnviroVar reads the process environment, names
//                case-sensitive.
//   save dialog  TUnivSaveDialog is headless: the "standard dialog" is a
//                callback the application installs (StandardDialog);
//                without one Execute answers as a cancelled dialog.
//   passwords    InventPassword draws from the kernel's cryptographic source.
// Symbolic links are never followed by the walks that change or delete
// things, and sizes and copy progress are 64-bit.
//
// Errors of this module are raised as EQELFileSysError; failures of the
// platform's file layer propagate as EInOutError where stated.
#pragma once

#include <qel/base/filesys/filesys_copy.h>
#include <qel/base/filesys/filesys_delete.h>
#include <qel/base/filesys/filesys_dialog.h>
#include <qel/base/filesys/filesys_paths.h>
#include <qel/base/filesys/filesys_scan.h>
#include <qel/base/filesys/filesys_system.h>
#include <qel/base/filesys/filesys_text.h>
