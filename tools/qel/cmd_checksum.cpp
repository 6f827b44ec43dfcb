// qel checksum: CRC-16, CRC-32 or SHA-1 of files, printed as the *sum tools
// print them ("<lower-case hex>  <name>"), so the output can be compared
// with theirs.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include <qel/base/dstruct/checksums.h>
#include <qel/platform/streams/streams.h>
#include "command.h"

namespace qel_tool {

namespace {

enum class Kind { crc16, crc32, sha1 };

// Only A-F are lowered, which is enough for hex text. This makes the SHA-1 digest match the
// lower-case form the *sum tools print.
std::string Lower(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'F') c = char(c - 'A' + 'a');
  return s;
}

// Reads the whole file in blocks and returns the checksum in hex.
std::string Checksum(const std::string& path, Kind kind) {
  std::error_code ec;
  // A directory is refused with its own message. The error code is discarded, so a path that
  // cannot be examined falls through to the open below.
  if (std::filesystem::is_directory(path, ec)) throw std::runtime_error("Is a directory");
  QEL_platform::TFileStream file(path, QEL_platform::fmOpenRead);
  uint16_t crc16 = QEL_dstruct::CRC16Start(QEL_dstruct::crcCCITT);
  // CRC-32 starts from all ones and is complemented when it is formatted, which is the usual
  // CRC-32 convention.
  uint32_t crc32 = 0xFFFFFFFFu;
  QEL_dstruct::TSHA1Context sha1;
  std::vector<uint8_t> block(1 << 16);
  // The file is read in 64 KiB blocks until Read returns zero or less, and each block is fed only
  // to the selected checksum.
  for (int64_t n; (n = file.Read(block.data(), int64_t(block.size()))) > 0;) {
    switch (kind) {
      case Kind::crc16: crc16 = QEL_dstruct::UpdateCRC16(crc16, block.data(), size_t(n)); break;
      case Kind::crc32: crc32 = QEL_dstruct::UpdateCRC32(crc32, block.data(), size_t(n)); break;
      case Kind::sha1: sha1.Update(block.data(), size_t(n)); break;
    }
  }
  // Sixteen bytes hold the eight hex digits of CRC-32 plus the terminating NUL.
  char hex[16];
  switch (kind) {
    case Kind::crc16: std::snprintf(hex, sizeof hex, "%04x", unsigned(crc16)); return hex;
    case Kind::crc32: std::snprintf(hex, sizeof hex, "%08x", unsigned(~crc32)); return hex;
    // SHA-1 leaves the switch and is finalized and lowered by the return below.
    case Kind::sha1: break;
  }
  return Lower(QEL_dstruct::SHA1DigestToHex(sha1.Final()));
}

int Run(const Args& args) {
  Kind kind = Kind::crc32;
  std::vector<std::string> files;
  bool options_done = false;
  for (const auto& a : args) {
    // "--" ends option parsing, so a file named "--sha1" or "-x" can be given after it. When
    // several algorithm options appear, the last one wins.
    if (!options_done && a == "--") {
      options_done = true;
    } else if (!options_done && a == "--crc16") {
      kind = Kind::crc16;
    } else if (!options_done && a == "--crc32") {
      kind = Kind::crc32;
    } else if (!options_done && a == "--sha1") {
      kind = Kind::sha1;
    } else if (!options_done && a.size() > 1 && a[0] == '-') {
      // A lone "-" has size 1, so it is not an option; it stays a file name that means standard
      // input.
      return UsageError("checksum: unknown option '" + a + "'");
    } else {
      files.push_back(a);
    }
  }
  if (files.empty()) files.push_back("-");
  int status = 0;
  for (const auto& name : files) {
    try {
      // "-" is read through /dev/stdin, but the printed name stays "-", as the *sum tools print
      // it.
      std::string sum = Checksum(name == "-" ? "/dev/stdin" : name, kind);
      std::cout << sum << "  " << name << "\n";
    } catch (const std::exception& e) {
      std::cout.flush();
      std::cerr << "qel checksum: " << name << ": " << e.what() << "\n";
      // A failing file sets the exit status to 1, and the remaining files are still processed.
      status = 1;
    }
  }
  return status;
}

const CommandRegistrar checksum_command(
    {"checksum", "checksum [--crc16|--crc32|--sha1] FILE...",
     "CRC-16 (CCITT), CRC-32 (default) or SHA-1 of files, printed as the *sum tools do ('-' for standard input)",
     Run});

}  // namespace

}  // namespace qel_tool
