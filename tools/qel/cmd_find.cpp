// qel find: files below a directory whose names match a wildcard mask.
#include <iostream>

#include <qel/base/filesys/filesys_scan.h>
#include <qel/platform/strlist/strlist.h>
#include <qel/platform/sysutils/sysutils.h>
#include "command.h"

namespace qel_tool {

namespace {

int FindFiles(const Args& args) {
  // The search descends into subdirectories unless --flat is given.
  bool recursive = true;
  QEL_filesys::TAttrFilter filter;
  Args rest;
  for (const std::string& a : args) {
    if (a == "--flat") {
      recursive = false;
    } else if (a == "--dirs") {
      // --dirs resets the exclusions, so the order of options matters. "--dirs --no-hidden" still
      // skips hidden entries, but "--no-hidden --dirs" does not.
      filter.Required = QEL_filesys::faDirectory;
      filter.Excluded = 0;
    } else if (a == "--all") {
      // --all clears every exclusion, including whatever TAttrFilter excludes by default.
      filter.Excluded = 0;
    } else if (a == "--no-hidden") {
      filter.Excluded |= QEL_filesys::faHidden;
    } else if (a == "--read-only") {
      filter.Required |= QEL_filesys::faReadOnly;
    } else if (a.size() > 1 && a[0] == '-') {
      return UsageError("find: unknown option " + a);
    } else {
      rest.push_back(a);
    }
  }
  if (rest.size() != 2) return UsageError("find needs a DIR and a MASK");
  const std::string& dir = rest[0];
  const std::string& mask = rest[1];
  // The mask is appended to DIR as its last path component, so it must not contain a slash.
  if (mask.find('/') != std::string::npos) return UsageError("find: the MASK is a name pattern, without \"/\"");
  if (!QEL_filesys::DirExists(dir)) {
    std::cerr << "qel find: " << dir << " is not a directory\n";
    return 1;
  }
  QEL_platform::TStringList found;
  QEL_filesys::ScanFilesToStrList(dir.back() == '/' ? dir + mask : dir + "/" + mask, recursive, &found, {}, filter);
  for (int i = 0; i < found.Count(); ++i) std::cout << found[i] << "\n";
  // Finding nothing is not an error; the exit status is 0 either way.
  return 0;
}

const CommandRegistrar find_command(
    {"find", "find [--flat] [--dirs|--all] [--no-hidden] [--read-only] DIR MASK",
     "list the files (or directories) below DIR matching a wildcard MASK",
     FindFiles});

}  // namespace

}  // namespace qel_tool
