// Drives, standard directories and the environment, answered the Linux way.
//
// Linux has no drive letters: the drive functions take a path and answer for
// the file system that holds it (statvfs/statfs). The classic "system" and
// "operating-system" directories have no exact counterpart; GetSystemDir and
// GetWindowsDir give the closest ones, as stated below.
#pragma once

#include <cstdint>
#include <string>

namespace QEL_filesys {

// True when no file can be created in Dir ("" = the working directory):
// a uniquely named probe file is created exclusively (never replacing
// anything) and removed again. Note that the superuser may write into
// directories whose permission bits forbid it; the probe tells the truth.
// A probe that cannot be removed raises the platform's input/output error.
bool DirIsReadOnly(const std::string& Dir);

// True when the file system holding Path is mounted read-only, or when it
// cannot be examined.
bool DiskIsReadOnly(const std::string& Path);

// Drive-type codes.
enum : int32_t {
  dtUnknown = 0,    // the kind cannot be told
  dtNoRootDir = 1,  // Path does not exist
  dtRemovable = 2,  // a block device the kernel marks removable (USB sticks, cards)
  dtFixed = 3,      // any other local file system
  dtRemote = 4,     // a network file system (NFS, SMB/CIFS, SSHFS and the like)
  dtCDROM = 5,      // ISO 9660 or UDF media
  dtRAMDisk = 6,    // tmpfs or ramfs
};
int32_t GetDiskDriveType(const std::string& Path);

// The bytes an unprivileged user may still write on the file system holding
// Path (free blocks available to users × fragment size); -1 on failure.
int64_t DiskFreeExtended(const std::string& Path);

// "/usr/lib": the directory of the system's shared libraries, the closest
// counterpart of the classic system directory.
std::string GetSystemDir();
// "/usr": the installed operating system, the closest counterpart of the
// classic operating-system directory (configuration lives in "/etc").
std::string GetWindowsDir();
// The directory for temporary files with a trailing "/": $TMPDIR when it
// names a directory, else "/tmp/".
std::string GetTempDir();
// The user's home directory: $HOME when set, else the password database's.
std::string GetHomeDir();

// The value of the environment variable Name, empty when it is not set.
// Names are case-sensitive, as Linux environment names are.
std::string GetEnviroVar(const std::string& Name);

}  // namespace QEL_filesys
