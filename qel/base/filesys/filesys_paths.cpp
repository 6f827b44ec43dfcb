/*
 * Path helpers that work only on the text of "/"-separated names, plus two that do more.
 * DOSToWinPath makes a path absolute, resolves "." and ".." by text, and then lists each parent
 * with detail::ListDir to find the spelling on disk. InventPassword builds a consonant-vowel word
 * and takes every choice from getrandom through SecureBelow, so no seeded generator is involved.
 */
#include <qel/base/filesys/filesys_paths.h>

#include <dirent.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include <qel/base/filesys/filesys_internal.h>
#include <qel/base/qelbase/qelbase.h>

namespace QEL_filesys {

namespace {

// Index of the first character of the name part: "a/b.c" gives 2, and a name without "/" gives 0.
size_t NameStart(const std::string& FileName) {
  size_t slash = FileName.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// ASCII only; every other byte, including non-ASCII ones, compares exactly.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// Uniform integer in [0, n) from the kernel's cryptographic source, without
// modulo bias.
uint32_t SecureBelow(uint32_t n) {
  // limit is the largest multiple of n not above UINT32_MAX. For n = 6 that is 4294967292, so the
  // four top values are redrawn and each residue keeps exactly the same share. n must not be zero;
  // the callers here pass 2, 5, 6, 16, 20 and 100.
  const uint32_t limit = UINT32_MAX - UINT32_MAX % n;
  for (;;) {
    uint32_t r = 0;
    // With flags 0 the call blocks until the kernel pool is ready. A signal gives EINTR and is
    // retried; any other failure or short read raises.
    ssize_t got = getrandom(&r, sizeof r, 0);
    if (got != static_cast<ssize_t>(sizeof r)) {
      if (got < 0 && errno == EINTR) continue;
      throw QEL_qelbase::EQELFileSysError(
          QEL_qelbase::RoutineMessage("InventPassword", "no cryptographic random source available"));
    }
    if (r < limit) return r % n;
  }
}

}  // namespace

std::string StripExtension(const std::string& FileName) {
  size_t start = NameStart(FileName);
  // The search starts at the name part, so "dir.x/name" is kept. The first dot counts, so "a.b.c"
  // gives "a".
  size_t dot = FileName.find('.', start);
  return dot == std::string::npos ? FileName : FileName.substr(0, dot);
}

std::string StripPath(const std::string& FileName) { return FileName.substr(NameStart(FileName)); }

std::string EnsureDefaultFileExt(const std::string& FileName, const std::string& DefaultExt) {
  // The dot test starts at the name part, as in StripExtension, so a dot in a directory name does
  // not count as an extension.
  if (DefaultExt.empty() || FileName.find('.', NameStart(FileName)) != std::string::npos) return FileName;
  return DefaultExt[0] == '.' ? FileName + DefaultExt : FileName + "." + DefaultExt;
}

std::string AbridgeFilePath(const std::string& Path, int32_t MaxLen) {
  // p always sits on the separator before the component to replace next. The first component
  // ("home" in "home/aaa/f") is never replaced, because p starts at the first separator.
  char sep = Path.find('/') != std::string::npos ? '/' : '\\';
  std::string s = Path;
  size_t p = s.find(sep);
  if (p == std::string::npos) return s;
  // Trace "/aaa/bbb/ccc/file.txt", MaxLen 20: 21 >= 20, so "aaa" becomes "..", giving 20
  // characters with p = 3. 20 >= 20 again, so "bbb" becomes "..", giving 19; the loop stops.
  while (static_cast<int64_t>(s.size()) >= MaxLen) {
    size_t next = s.find(sep, p + 1);
    if (next == std::string::npos) break;
    s.replace(p + 1, next - p - 1, "..");
    // ".." is two characters, so the separator after it is at p + 3.
    p += 3;  // the separator that now follows ".."
  }
  return s;
}

bool IsDOS83Path(const std::string& Path) {
  static const char kAllowed[] =
      "!#$%&'()-.0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZ^_`abcdefghijklmnopqrstuvwxyz{}~/";
  // strchr would find the terminator when c is '\0', so a NUL byte must be refused explicitly.
  for (char c : Path)
    if (c == '\0' || std::strchr(kAllowed, c) == nullptr) return false;
  size_t pos = 0;
  // "<=" lets the last component, which has no trailing "/", be checked. Empty parts from a
  // leading or doubled "/" are skipped.
  while (pos <= Path.size()) {
    size_t end = Path.find('/', pos);
    if (end == std::string::npos) end = Path.size();
    std::string part = Path.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty() || part == "." || part == "..") continue;
    // Splitting at the first dot leaves any further dot in ext, so "A.B.C" fails, and ".PROFILE"
    // fails on its empty base.
    size_t dot = part.find('.');
    std::string base = part.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : part.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string::npos) return false;
  }
  return true;
}

bool IsRootDir(const std::string& Dir) {
  // Only blanks are trimmed; an all-blank or empty Dir is not a root.
  size_t b = Dir.find_first_not_of(' ');
  if (b == std::string::npos) return false;
  size_t e = Dir.find_last_not_of(' ');
  return Dir.substr(b, e - b + 1).find_first_not_of('/') == std::string::npos;
}

int32_t ExtractDrive(const std::string& Path) {
  // Only the form "X:" counts, with a letter in either case: "d:" gives 3.
  if (Path.size() < 2 || Path[1] != ':') return -1;
  char c = Path[0];
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= 'A' && c <= 'Z') return c - 'A';
  return -1;
}

std::string DOSToWinPath(const std::string& Path) {
  std::string full = Path;
  // If the working directory cannot be read, the input is returned unchanged, not made absolute.
  if (full.empty() || full[0] != '/') {
    std::vector<char> cwd(PATH_MAX + 1);
    if (getcwd(cwd.data(), cwd.size()) == nullptr) return Path;
    full = std::string(cwd.data()) + "/" + full;
  }
  // Components after resolving "." and ".." by text.
  std::vector<std::string> parts;
  // ".." at the top is dropped, so "/../x" resolves to "/x".
  for (size_t pos = 0; pos <= full.size();) {
    size_t end = full.find('/', pos);
    if (end == std::string::npos) end = full.size();
    std::string part = full.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string result;
  bool found = true;
  // Once a component is missing, found stays false; later components are no longer listed and are
  // appended as given.
  for (const std::string& part : parts) {
    if (found) {
      std::vector<detail::TDirEntry> entries;
      // The first component is looked up in "/". Since entries come sorted, the case-insensitive
      // pass picks the first such name in byte order.
      detail::ListDir(result.empty() ? "/" : result, entries);
      const detail::TDirEntry* hit = nullptr;
      // Names within one directory are unique, so at most one exact hit exists, and it wins over
      // the case-insensitive pass.
      for (const auto& e : entries)
        if (e.Name == part) hit = &e;
      if (hit == nullptr)
        for (const auto& e : entries)
          if (EqualNoCase(e.Name, part)) {
            hit = &e;
            break;
          }
      if (hit != nullptr) {
        result += "/" + hit->Name;
        continue;
      }
      found = false;
    }
    result += "/" + part;
  }
  // An input that resolves to no components, such as "/" or "/..", gives "/".
  return result.empty() ? "/" : result;
}

std::string InventPassword(int32_t Len) {
  static const char kVowels[] = "aeiouy";
  static const char kConsonants[] = "bcdfghjklmnpqrstvwxz";
  // Any Len outside 4 ... 14, including negative values, is clamped.
  Len = std::clamp<int32_t>(Len, 4, 14);
  std::string s;
  // An odd Len gets a leading vowel. Len 5 gives 1 vowel, 1 pair and 2 digits = 5; Len 14 gives 6
  // pairs and 2 digits = 14.
  if (Len % 2 == 1) s += kVowels[SecureBelow(6)];
  for (int32_t i = 0; i < Len / 2 - 1; ++i) {
    s += kConsonants[SecureBelow(20)];
    s += kVowels[SecureBelow(6)];
  }
  // SecureBelow(100) gives 0 ... 99; it is split into tens and units so the number always takes
  // two characters ("07").
  uint32_t n = SecureBelow(100);
  std::string digits{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
  // Index 6 is the seventh place. A shorter word gets the digits at its end: for Len 5 the three
  // letters are followed by the digits.
  s.insert(std::min<size_t>(6, s.size()), digits);
  return s;
}

std::string InventPassword(int32_t Len, bool MixedCase, bool Special) {
  // The sixteen choices are six symbols and the ten digits.
  static const char kSpecial[] = "_!$%#=0123456789";
  std::string s = InventPassword(Len);
  for (char& c : s) {
    // Case is flipped before the special draw, so a letter may be upper-cased and then replaced.
    // Digits can be replaced too.
    if (MixedCase && SecureBelow(2) == 1 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (Special && SecureBelow(5) == 0) c = kSpecial[SecureBelow(16)];
  }
  return s;
}

}  // namespace QEL_filesys
