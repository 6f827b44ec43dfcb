/*
 * Sends a command's file results and gets its input, with the name "-" meaning standard output or
 * standard input. Standard input is read whole into a memory stream, so that readers can seek in
 * it as they would in a file stream.
 */
#include "output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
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

std::unique_ptr<QEL_platform::TStream> OpenInputStream(const std::string& Name) {
  if (Name != "-") return std::make_unique<QEL_platform::TFileStream>(Name, QEL_platform::fmOpenRead);
  auto m = std::make_unique<QEL_platform::TMemoryStream>();
  char block[65536];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, block, sizeof block);
    // A read interrupted by a signal is simply retried.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw QEL_platform::EReadError(std::string("standard input: ") + std::strerror(errno));
    if (n == 0) break;
    // The limit is checked before each block is appended, so the buffer never grows past
    // kMaxStandardInput.
    if (m->Size() + n > kMaxStandardInput)
      throw QEL_platform::EReadError("standard input: more than " + std::to_string(kMaxStandardInput) + " bytes");
    m->WriteBuffer(block, n);
  }
  // The stream is rewound so that readers start at the first byte.
  m->SetPosition(0);
  return m;
}

}  // namespace qel_tool
