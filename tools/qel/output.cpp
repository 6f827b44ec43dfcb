#include "output.h"

#include <iostream>

#include <qel/platform/streams/atomicfile.h>

namespace qel_tool {

void WriteOutputFile(const std::string& Name, std::string_view Bytes) {
  if (Name == "-") {
    std::cout.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    return;
  }
  QEL_platform::WriteFileAtomically(Name, Bytes);
}

}  // namespace qel_tool
