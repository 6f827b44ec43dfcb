// Checksum of the flat blocks of the 3-D and 4-D arrays and the integer
// matrix.
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

#include "base/dstruct/checksums.h"
#include "base/qelbase/qelbase.h"
#include "math/math1/math1_format.h"
#include "math/math1/math1_random.h"
#include "math/matrix/mat4d_block.h"
#include "platform/system/system.h"

namespace QEL_matrix::detail {

void TBlockFree::operator()(double* p) const { std::free(p); }

TBlock AllocateBlock(const QEL_platform::TComponent* Owner, int64_t Count) {
  constexpr size_t kHugePage = size_t(2) << 20;
  void* p = nullptr;
  if (Count >= 0 && static_cast<uint64_t>(Count) <= (SIZE_MAX - kHugePage) / sizeof(double)) {
    const size_t bytes = std::max<size_t>(static_cast<size_t>(Count) * sizeof(double), sizeof(double));
    if (bytes < kHugePage) {
      p = std::malloc(bytes);
    } else {
      const size_t whole = (bytes + kHugePage - 1) / kHugePage * kHugePage;
      p = std::aligned_alloc(kHugePage, whole);
#ifdef MADV_HUGEPAGE
      if (p != nullptr) ::madvise(p, whole, MADV_HUGEPAGE);  // only advice: failure is harmless
#endif
    }
  }
  if (p == nullptr)
    throw QEL_qelbase::EQELMatrixError(QEL_qelbase::ComponentMessage(Owner, QEL_qelbase::kNotEnoughMemory));
  return TBlock(static_cast<double*>(p));
}

TResized ResizeBlock(const QEL_platform::TComponent* Owner, TShape4D& Shape, TBlock& Data,
                     const std::array<int32_t, 4>& To) {
  const int64_t count = CheckedCount(To);
  if (count < 0) return TResized::Refused;
  if (To == Shape.n) return TResized::Same;
  const TShape4D to{To};
  TBlock block = AllocateBlock(Owner, count);
  std::fill_n(block.get(), count, 0.0);
  CopyCommonPart(Data.get(), Shape, block.get(), to);
  Data = std::move(block);
  Shape = to;
  return TResized::Changed;
}

void FillUniform(double* Data, int64_t Count, double Low, double High) {
  for (int64_t i = 0; i < Count; ++i) Data[i] = Low + QEL_platform::Random() * (High - Low);
}

void FillGauss(double* Data, int64_t Count, double Mean, double StdDev) {
  for (int64_t i = 0; i < Count; ++i) Data[i] = QEL_math1::GRandom() * StdDev + Mean;
}

std::string ByteLaneCRC(const void* Data, int64_t Count, int Width) {
  // The bytes of each lane are gathered into a buffer and fed to the bulk
  // CRC, which is far faster than one table step per byte.
  constexpr int64_t kChunk = 4096;
  uint32_t crc[8];
  uint8_t lane[8][kChunk];
  for (int j = 0; j < Width; ++j) crc[j] = 0xFFFFFFFFu;
  const auto* p = static_cast<const uint8_t*>(Data);
  for (int64_t done = 0; done < Count;) {
    const int64_t n = std::min(kChunk, Count - done);
    for (int64_t i = 0; i < n; ++i, p += Width)
      for (int j = 0; j < Width; ++j) {
        // Byte j of the little-endian form, whatever the host's order.
        const int b = std::endian::native == std::endian::little ? j : Width - 1 - j;
        lane[j][i] = p[b];
      }
    for (int j = 0; j < Width; ++j) crc[j] = QEL_dstruct::UpdateCRC32(crc[j], lane[j], static_cast<size_t>(n));
    done += n;
  }
  std::string text;
  for (int j = 0; j < Width; ++j) text += QEL_math1::Hex(static_cast<int32_t>(crc[j] ^ 0xFFFFFFFFu), 8);
  return text;
}

}  // namespace QEL_matrix::detail
