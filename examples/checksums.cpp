// Checksums of a text and of a file: CRC-32 and SHA-1.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include <qel/base/dstruct/checksums.h>

using namespace QEL_dstruct;

int main() {
  const std::string text = "The quick brown fox jumps over the lazy dog";
  std::printf("CRC-32 %08X\n", CRC32ofBuffer(text.data(), text.size()));  // 414FA339
  std::cout << "SHA-1  " << SHA1DigestToHex(SHA1FromString(text)) << "\n";

  // The same for a file; the second form of the CRC tells a missing file
  // from an empty one.
  const char* dir = std::getenv("TMPDIR");
  const std::string name = std::string(dir ? dir : "/tmp") + "/qel-example-checksums.txt";
  std::ofstream(name, std::ios::binary) << text;
  bool ok = false;
  const uint32_t crc = CalcCRC32ofFile(name, ok);
  std::printf("file   %08X (%s)\n", crc, ok ? "read" : "not read");
  CalcCRC32ofFile(name + ".missing", ok);
  std::cout << "missing file read: " << std::boolalpha << ok << "\n";
  std::remove(name.c_str());
  return crc == 0x414FA339 ? 0 : 1;
}
