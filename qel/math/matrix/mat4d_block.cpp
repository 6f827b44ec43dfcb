// Checksum of the flat blocks of the 3-D and 4-D arrays and the integer
// matrix.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/mman.h>

#include <qel/base/qelbase/qelbase.h>
#include <qel/math/math1/math1_random.h>
#include <qel/math/matrix/mat4d_block.h>
#include <qel/platform/system/system.h>

namespace QEL_matrix::detail {

// Frees with std::free, which matches both std::malloc and std::aligned_alloc as used in
// AllocateBlock, so one deleter serves small and huge-page blocks alike.
void TBlockFree::operator()(double* p) const { std::free(p); }

// A Count of 0 still gets one double, so the block pointer is never null. The upper bound on Count
// leaves room for rounding up to whole huge pages without wrapping size_t.
TBlock AllocateBlock(const QEL_platform::TComponent* Owner, int64_t Count) {
  // 2 << 20 is 2 MiB, the alignment and granularity of the large blocks.
  constexpr size_t kHugePage = size_t(2) << 20;
  void* p = nullptr;
  if (Count >= 0 && static_cast<uint64_t>(Count) <= (SIZE_MAX - kHugePage) / sizeof(double)) {
    const size_t bytes = std::max<size_t>(static_cast<size_t>(Count) * sizeof(double), sizeof(double));
    if (bytes < kHugePage) {
      p = std::malloc(bytes);
    } else {
      // aligned_alloc takes a size that is a multiple of the alignment, so the request is rounded
      // up: 3 MiB of values becomes (3 + 2 - 1) / 2 * 2 = 4 MiB.
      const size_t whole = (bytes + kHugePage - 1) / kHugePage * kHugePage;
      p = std::aligned_alloc(kHugePage, whole);
#ifdef MADV_HUGEPAGE
      if (p != nullptr) ::madvise(p, whole, MADV_HUGEPAGE);  // only advice: failure is harmless
#endif
    }
  }
  // Reached both when Count is negative or too large and when the allocator returns null.
  if (p == nullptr)
    throw QEL_qelbase::EQELMatrixError(QEL_qelbase::ComponentMessage(Owner, QEL_qelbase::kNotEnoughMemory));
  return TBlock(static_cast<double*>(p));
}

// The fourth coordinate is added to the message only when the array has more than one time slot or
// t is not 1, so a 3-D array reports "element (c, r, l) outside a x b x c".
int64_t CheckedAddr(const QEL_platform::TComponent* Owner, const TShape4D& Shape, int32_t c, int32_t r, int32_t l,
                    int32_t t) {
  if (!Shape.Contains(c, r, l, t)) {
    std::string where = "element (" + std::to_string(c) + ", " + std::to_string(r) + ", " + std::to_string(l);
    std::string extents = std::to_string(Shape.n[0]) + " x " + std::to_string(Shape.n[1]) + " x " +
                          std::to_string(Shape.n[2]);
    if (Shape.n[3] != 1 || t != 1) {
      where += ", " + std::to_string(t);
      extents += " x " + std::to_string(Shape.n[3]);
    }
    throw QEL_qelbase::EQELMatrixError(QEL_qelbase::ComponentMessage(Owner, where + ") outside " + extents));
  }
  return Shape.Addr(c, r, l, t);
}

// The new block is built in a local before Data or Shape is touched, so any of the three
// exceptions leaves both unchanged. A non-empty Values whose size differs from the product of the
// extents is refused rather than truncated or padded.
void MakeBlock(const QEL_platform::TComponent* Owner, const std::array<int32_t, 4>& Extents,
               std::span<const double> Values, double Fill, TShape4D& Shape, TBlock& Data) {
  const int64_t count = CheckedCount(Extents);
  if (count < 0)
    throw QEL_qelbase::EQELMatrixError(QEL_qelbase::ComponentMessage(Owner, "every extent must be positive"));
  if (!Values.empty() && static_cast<int64_t>(Values.size()) != count)
    throw QEL_qelbase::EQELMatrixError(
        QEL_qelbase::ComponentMessage(Owner, "the values do not fill " + std::to_string(count) + " elements"));
  TBlock block = AllocateBlock(Owner, count);
  if (Values.empty())
    std::fill_n(block.get(), count, Fill);
  else
    std::copy(Values.begin(), Values.end(), block.get());
  Data = std::move(block);
  Shape.n = Extents;
}

TResized ResizeBlock(const QEL_platform::TComponent* Owner, TShape4D& Shape, TBlock& Data,
                     const std::array<int32_t, 4>& To) {
  // The extents are checked before the equality test, so invalid extents are Refused even when
  // they equal the current shape. Same allocates nothing and keeps every value.
  const int64_t count = CheckedCount(To);
  if (count < 0) return TResized::Refused;
  if (To == Shape.n) return TResized::Same;
  const TShape4D to{To};
  // The fresh block is zeroed before the common part is copied, as CopyCommonPart requires; Data
  // and Shape are replaced only after AllocateBlock has succeeded.
  TBlock block = AllocateBlock(Owner, count);
  std::fill_n(block.get(), count, 0.0);
  CopyCommonPart(Data.get(), Shape, block.get(), to);
  Data = std::move(block);
  Shape = to;
  return TResized::Changed;
}

void FillUniform(double* Data, int64_t Count, double Low, double High) {
  // Each value is Low plus the generator's draw scaled by the width High - Low.
  for (int64_t i = 0; i < Count; ++i) Data[i] = Low + QEL_platform::Random() * (High - Low);
}

void FillGauss(double* Data, int64_t Count, double Mean, double StdDev) {
  // Each draw of GRandom is scaled by StdDev and shifted by Mean.
  for (int64_t i = 0; i < Count; ++i) Data[i] = QEL_math1::GRandom() * StdDev + Mean;
}

}  // namespace QEL_matrix::detail
