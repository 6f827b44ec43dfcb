// The stream and file forms of the checksums: blocks of 64 KiB fed to the
// incremental forms, so any length runs in constant memory.
#include <vector>

#include <qel/base/dstruct/checksums.h>

namespace QEL_dstruct {

namespace {

constexpr size_t kBlock = 1 << 16;

// Calls Feed(data, n) for each block from the stream's position to its end.
template <typename F>
void ForEachBlock(QEL_platform::TStream& Stream, F&& Feed) {
  std::vector<uint8_t> block(kBlock);
  for (;;) {
    int64_t n = Stream.Read(block.data(), int64_t(block.size()));
    if (n <= 0) break;
    Feed(block.data(), size_t(n));
  }
}

}  // namespace

uint32_t CRC32ofStream(QEL_platform::TStream& Stream) {
  uint32_t c = 0xFFFFFFFFu;
  ForEachBlock(Stream, [&](const uint8_t* p, size_t n) { c = UpdateCRC32(c, p, n); });
  return ~c;
}

uint32_t CalcCRC32ofFile(const std::string& FileName, bool& Ok) {
  Ok = false;
  try {
    QEL_platform::TFileStream file(FileName, QEL_platform::fmOpenRead);
    uint32_t crc = CRC32ofStream(file);
    Ok = true;
    return crc;
  } catch (const QEL_platform::Exception&) {
    return 0;
  }
}

uint32_t CalcCRC32ofFile(const std::string& FileName) {
  bool ok;
  return CalcCRC32ofFile(FileName, ok);
}

TSHA1Digest SHA1FromStream(QEL_platform::TStream& Stream) {
  TSHA1Context ctx;
  ForEachBlock(Stream, [&](const uint8_t* p, size_t n) { ctx.Update(p, n); });
  return ctx.Final();
}

TSHA1Digest SHA1FromFile(const std::string& FileName) {
  QEL_platform::TFileStream file(FileName, QEL_platform::fmOpenRead);
  return SHA1FromStream(file);
}

}  // namespace QEL_dstruct
