// The desktop trash: records and renames in the freedesktop.org Trash
// layout that desktop file managers share.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include <qel/base/filesys/filesys_delete.h>
#include <qel/base/filesys/filesys_internal.h>
#include <qel/base/filesys/filesys_system.h>

namespace QEL_filesys {

namespace {

// Room for ".trashinfo" and a counter within the 255 bytes of a name.
constexpr size_t kMaxTrashBase = 200;

// Every byte except ASCII letters, digits, "/", "-", ".", "_" and "~" becomes "%" and two
// upper-case hex digits, so a blank becomes "%20". The "/" stays so that the recorded Path line
// keeps its directory structure.
std::string PercentEncode(const std::string& Path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : Path) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                 c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Mode 0700 is passed to mkdir. An existing entry is accepted only when lstat shows a real
// directory, so a symlink or a plain file in the way makes this fail.
bool MakeDir700(const std::string& Dir) {
  if (mkdir(Dir.c_str(), 0700) == 0) return true;
  struct stat st;
  return errno == EEXIST && lstat(Dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Each prefix ending before a "/" is created in turn, then the whole path. The search starts at
// index 1, so the root's empty prefix is skipped: "/a/b" tries "/a", then "/a/b".
bool MakeDirs700(const std::string& Dir) {
  for (size_t p = Dir.find('/', 1); p != std::string::npos; p = Dir.find('/', p + 1))
    if (!MakeDir700(Dir.substr(0, p))) return false;
  return MakeDir700(Dir);
}

// Loops until every byte is written, because write may take only part of the text. A call
// interrupted by a signal is repeated, and a result of zero counts as failure.
bool WriteAll(int fd, const std::string& Text) {
  size_t done = 0;
  while (done < Text.size()) {
    ssize_t n = write(fd, Text.data() + done, Text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Claims a name in Trash with an exclusive info record, then renames the
// entry into files/. On failure the record is withdrawn and errno tells why.
bool TrashInto(const std::string& Trash, const std::string& FullPath, const std::string& RecordedPath) {
  // The trash root and its files/ and info/ subdirectories must all exist before a name can be
  // claimed.
  if (!MakeDirs700(Trash) || !MakeDir700(Trash + "/files") || !MakeDir700(Trash + "/info")) return false;
  // The last path component, cut to kMaxTrashBase bytes.
  std::string base = FullPath.substr(FullPath.rfind('/') + 1).substr(0, kMaxTrashBase);
  char date[32];
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  // Local time without a zone, in the form YYYY-MM-DDThh:mm:ss; its 19 characters fit in the
  // 32-byte buffer.
  strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  std::string record =
      "[Trash Info]\nPath=" + PercentEncode(RecordedPath) + "\nDeletionDate=" + std::string(date) + "\n";
  // Candidate names are base, then base.2, base.3 and so on. A name is skipped when its info
  // record or its files/ entry is taken.
  for (int k = 1; k < 100000; ++k) {
    std::string name = k == 1 ? base : base + "." + std::to_string(k);
    std::string info = Trash + "/info/" + name + ".trashinfo";
    std::string target = Trash + "/files/" + name;
    // O_EXCL makes creating the record the atomic claim on the name; EEXIST means another deletion
    // holds it.
    int fd = open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    bool written = WriteAll(fd, record);
    // A failing close also counts as a failed write, since buffered data may not have reached the
    // record.
    written = close(fd) == 0 && written;
    struct stat st;
    // RENAME_NOREPLACE keeps an entry that appears in files/ after the lstat check from being
    // overwritten. An EXDEV failure here is what MoveToTrash uses to fall back to another trash.
    if (written && lstat(target.c_str(), &st) != 0 && errno == ENOENT &&
        renameat2(AT_FDCWD, FullPath.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
      return true;
    // errno is saved before unlink can change it.
    int err = errno;
    unlink(info.c_str());
    // Only a collision in files/ moves on to the next name; any other failure ends the attempt. A
    // failed write is reported as EIO.
    if (!written || err != EEXIST) {
      errno = written ? err : EIO;
      return false;
    }
  }
  return false;
}

// The mount point holding Path: the highest ancestor on the same device.
std::string TopDirOf(const std::string& Path, dev_t Dev) {
  // Climbs one parent at a time while the parent is on device Dev. For "/mnt/usb/docs" on a device
  // mounted at "/mnt/usb", "/mnt" differs, so the result is "/mnt/usb". A failing stat also stops
  // the climb.
  std::string top = Path;
  while (top.size() > 1) {
    size_t slash = top.rfind('/');
    std::string parent = slash == 0 ? "/" : top.substr(0, slash);
    struct stat st;
    if (stat(parent.c_str(), &st) != 0 || st.st_dev != Dev) break;
    top = parent;
  }
  return top;
}

}  // namespace

std::string GetTrashDir() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // XDG_DATA_HOME is used only when it is an absolute path.
  if (data != nullptr && data[0] == '/') return std::string(data) + "/Trash";
  return GetHomeDir() + "/.local/share/Trash";
}

bool MoveToTrash(const std::string& FileName) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path given(FileName);
  // Strips trailing separators, so "dir/" names "dir". The loop stops at the root.
  while (!given.empty() && !given.has_filename() && given.has_parent_path() && given != given.root_path())
    given = given.parent_path();  // "dir/" names "dir"
  std::string name = given.filename().string();
  if (name.empty() || name == "." || name == "..") return false;
  // Only the parent directory is canonicalized, so a symlink named by FileName is itself trashed
  // rather than its target.
  fs::path parent = fs::canonical(fs::absolute(given, ec).parent_path(), ec);
  if (ec) return false;
  std::string full = (parent / name).string();
  struct stat entry;
  if (lstat(full.c_str(), &entry) != 0) return false;

  // The home trash takes what a rename can move there; the rest goes to
  // the trash of its own file system.
  if (TrashInto(GetTrashDir(), full, full)) return true;
  // Only a cross-device rename falls back to the trash of the entry's own file system.
  if (errno != EXDEV) return false;
  std::string top = TopDirOf(parent.string(), entry.st_dev);
  // The path relative to the mount point: "/mnt/usb/docs/a.txt" with top "/mnt/usb" gives
  // "docs/a.txt".
  std::string relative = top == "/" ? full.substr(1) : full.substr(top.size() + 1);
  std::string uid = std::to_string(getuid());
  std::string admin = (top == "/" ? "" : top) + "/.Trash";
  struct stat ast;
  // The shared $top/.Trash is used only if it is a real directory with the sticky bit. Otherwise,
  // or if trashing there fails, $top/.Trash-uid is used.
  if (lstat(admin.c_str(), &ast) == 0 && S_ISDIR(ast.st_mode) && (ast.st_mode & S_ISVTX) &&
      TrashInto(admin + "/" + uid, full, relative))
    return true;
  return TrashInto((top == "/" ? "" : top) + "/.Trash-" + uid, full, relative);
}

}  // namespace QEL_filesys
