// qel tags: the objects stored in files of the tagged text format.
#include <algorithm>
#include <iostream>

#include <qel/base/streams/streams_tags.h>
#include <qel/platform/streams/streams.h>
#include <qel/platform/sysutils/sysutils.h>
#include "command.h"
#include "options.h"
#include "output.h"

namespace qel_tool {

namespace {

// Lists the stored objects of each FILE operand in turn, one line per object with its root name
// and identifier. A file that fails to open or parse is reported through Fail and the next file is
// still listed; the result is the status of the last failure, or 0.
int ListTags(const Args& args) {
  const TOptions o({}, args);
  if (o.Operands().empty()) return UsageError("tags needs a FILE ('-' for standard input)");
  int status = 0;
  for (const std::string& name : o.Operands()) {
    try {
      const auto file = OpenInputStream(name);
      auto objects = QEL_streams::ListEnvelopes(*file);
      if (o.Operands().size() > 1) std::cout << name << ":\n";
      if (objects.empty()) std::cout << "  (no stored objects)\n";
      // The id column starts two blanks after the longest root name, or after four characters when
      // every name is shorter.
      size_t width = 4;
      for (const auto& o : objects) width = std::max(width, o.RootName.size());
      for (const auto& o : objects)
        std::cout << "  " << o.RootName << std::string(width - o.RootName.size() + 2, ' ') << "id=\"" << o.DataID
                  << "\"\n";
    } catch (const QEL_platform::Exception& e) {
      status = Fail(e.Message());
    }
  }
  return status;
}

const CommandRegistrar tags_command(
    {"tags", "tags FILE...", "list the stored objects (root name, identifier) of tagged text files", ListTags});

}  // namespace

}  // namespace qel_tool
