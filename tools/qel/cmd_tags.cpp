// qel tags: the objects stored in files of the tagged text format.
#include <algorithm>
#include <iostream>

#include <qel/base/streams/streams_tags.h>
#include <qel/platform/streams/streams.h>
#include <qel/platform/sysutils/sysutils.h>
#include "command.h"

namespace qel_tool {

namespace {

int ListTags(const Args& args) {
  if (args.empty()) return UsageError("tags needs a FILE");
  int status = 0;
  for (const std::string& name : args) {
    try {
      QEL_platform::TFileStream file(name, QEL_platform::fmOpenRead);
      auto objects = QEL_streams::ListEnvelopes(file);
      if (args.size() > 1) std::cout << name << ":\n";
      if (objects.empty()) std::cout << "  (no stored objects)\n";
      size_t width = 4;
      for (const auto& o : objects) width = std::max(width, o.RootName.size());
      for (const auto& o : objects)
        std::cout << "  " << o.RootName << std::string(width - o.RootName.size() + 2, ' ') << "id=\"" << o.DataID
                  << "\"\n";
    } catch (const QEL_platform::Exception& e) {
      std::cerr << "qel tags: " << e.Message() << "\n";
      status = 1;
    }
  }
  return status;
}

const CommandRegistrar tags_command(
    {"tags", "tags FILE...", "list the stored objects (root name, identifier) of tagged text files", ListTags});

}  // namespace

}  // namespace qel_tool
