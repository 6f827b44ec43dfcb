// qel trash: moves files and directories to the desktop trash, from where a
// file manager can restore them.
#include <iostream>

#include <qel/base/filesys/filesys_delete.h>
#include "command.h"

namespace qel_tool {

namespace {

int Trash(const Args& args) {
  if (args.empty()) return UsageError("trash needs a PATH");
  int status = 0;
  for (const std::string& path : args) {
    if (QEL_filesys::MoveToTrash(path)) {
      std::cout << "trashed " << path << "\n";
    } else {
      std::cerr << "qel trash: cannot move " << path << " to the trash\n";
      status = 1;
    }
  }
  return status;
}

const CommandRegistrar trash_command(
    {"trash", "trash PATH...", "move files or directories to the desktop trash (restorable)", Trash});

}  // namespace

}  // namespace qel_tool
