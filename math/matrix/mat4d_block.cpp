// Checksum of the flat blocks of the 3-D and 4-D arrays and the integer
// matrix.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

#include <qel/base/qelbase/qelbase.h>
#include <qel/math/math1/math1_random.h>
#include <qel/math/matrix/mat4d_block.h>
#include <qel/platform/system/system.h>

namespace QEL_matrix::detail {

// Releases with std::free, which matches both ways AllocateBlock obtains memory: malloc and
// aligned_alloc.
void TBlockFree::operator()(double* p) const { std::free(p); }

// Count is in doubles. The upper limit keeps the byte count, plus a rounding of up to 2 MiB,
// inside size_t, and a count of 0 still asks for one double. A negative or too large count, or a
// failed allocation, throws the not-enough-memory error.
TBlock AllocateBlock(const QEL_platform::TComponent* Owner, int64_t Count) {
  constexpr size_t kHugePage = size_t(2) << 20;
  void* p = nullptr;
  if (Count >= 0 && static_cast<uint64_t>(Count) <= (SIZE_MAX - kHugePage) / sizeof(double)) {
    const size_t bytes = std::max<size_t>(static_cast<size_t>(Count) * sizeof(double), sizeof(double));
    if (bytes < kHugePage) {
      p = std::malloc(bytes);
    } else {
      // aligned_alloc needs a size that is a multiple of the alignment: 300000 doubles are 2400000
      // bytes, rounded up to 4194304.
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

// Data and Shape are replaced only after the new block exists and holds the copied common part, so
// a throwing allocation leaves both as they were; Same means nothing was touched.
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

}  // namespace QEL_matrix::detail
