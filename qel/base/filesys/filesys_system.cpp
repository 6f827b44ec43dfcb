/*
 * Answers drive, directory and environment questions through POSIX calls. The drive functions
 * examine the file system that holds a path with statvfs, statfs and stat. GetDiskDriveType falls
 * back to the sysfs removable flag for local file system types. No function keeps state between
 * calls.
 */
#include <qel/base/filesys/filesys_system.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include <qel/base/filesys/filesys_internal.h>
#include <qel/base/filesys/filesys_scan.h>

namespace QEL_filesys {

namespace {

// Magic numbers of statfs's f_type.
constexpr long kNfs = 0x6969, kSmb = 0x517B, kCifs = 0xFF534D42, kSmb2 = 0xFE534D42, kFuse = 0x65735546,
               kCoda = 0x73757245, kAfs = 0x5346414F, kCeph = 0x00C36400, kIso9660 = 0x9660, kUdf = 0x15013346,
               kTmpfs = 0x01021994, kRamfs = 0x858458F6;

// For example, device 8:1 tries "/sys/dev/block/8:1/removable" and then the parent's file. The
// first readable integer decides, and none means not removable.
bool RemovableDevice(dev_t Dev) {
  std::string base = "/sys/dev/block/" + std::to_string(major(Dev)) + ":" + std::to_string(minor(Dev));
  // A partition has the flag on its parent disk.
  for (const char* rel : {"/removable", "/../removable"}) {
    std::ifstream f(base + rel);
    int flag = 0;
    if (f >> flag) return flag == 1;
  }
  return false;
}

}  // namespace

bool DirIsReadOnly(const std::string& Dir) {
  // mkstemp fills in the six X's of this writable, NUL-terminated copy and creates the file
  // exclusively.
  std::string probe = detail::WithSlash(Dir.empty() ? "." : Dir) + ".qel-probe-XXXXXX";
  std::vector<char> name(probe.begin(), probe.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) return true;
  close(fd);
  if (unlink(name.data()) != 0) detail::RaiseErrno(name.data());
  return false;
}

bool DiskIsReadOnly(const std::string& Path) {
  struct statvfs vfs;
  if (statvfs(Path.c_str(), &vfs) != 0) return true;
  return (vfs.f_flag & ST_RDONLY) != 0;
}

int32_t GetDiskDriveType(const std::string& Path) {
  struct stat st;
  // stat runs first, so a missing path gives dtNoRootDir rather than the dtUnknown of a statfs
  // failure.
  if (stat(Path.c_str(), &st) != 0) return dtNoRootDir;
  struct statfs fs;
  if (statfs(Path.c_str(), &fs) != 0) return dtUnknown;
  // Comparing only the low 32 bits lets a type number held sign-extended match constants written
  // as unsigned 32-bit values.
  switch (static_cast<long>(static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFul)) {
    case kNfs:
    case kSmb:
    case kCifs:
    case kSmb2:
    case kFuse:  // network mounts through FUSE (sshfs and kin) dominate; local FUSE is rare
    case kCoda:
    case kAfs:
    case kCeph:
      return dtRemote;
    case kIso9660:
    case kUdf:
      return dtCDROM;
    case kTmpfs:
    case kRamfs:
      return dtRAMDisk;
    default:
      return RemovableDevice(st.st_dev) ? dtRemovable : dtFixed;
  }
}

int64_t DiskFreeExtended(const std::string& Path) {
  struct statvfs vfs;
  if (statvfs(Path.c_str(), &vfs) != 0) return -1;
  // f_bavail leaves out blocks reserved for the superuser; for example, 1000 blocks of 4096 bytes
  // give 4096000.
  return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
}

std::string GetSystemDir() { return "/usr/lib"; }

std::string GetWindowsDir() { return "/usr"; }

std::string GetTempDir() {
  const char* tmp = std::getenv("TMPDIR");
  if (tmp != nullptr && tmp[0] != '\0' && DirExists(tmp)) return detail::WithSlash(tmp);
  return "/tmp/";
}

std::string GetHomeDir() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return home;
  std::vector<char> buffer(16384);
  struct passwd pw;
  struct passwd* found = nullptr;
  // pw_dir points into buffer, so it is copied into the result while buffer still lives.
  if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) return pw.pw_dir;
  return "/";
}

std::string GetEnviroVar(const std::string& Name) {
  if (Name.empty() || Name.find('=') != std::string::npos) return "";
  const char* value = std::getenv(Name.c_str());
  return value == nullptr ? "" : value;
}

}  // namespace QEL_filesys
