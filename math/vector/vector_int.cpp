// TIntVector: storage, events, arithmetic, searches and ordering.
#include <algorithm>
#include <cmath>
#include <new>

#include "math/vector/vector.h"
#include "math/vector/vector_kernels.h"
#include "platform/system/system.h"

namespace QEL_vector {

using QEL_qelbase::ComponentMessage;

namespace {

// 32-bit two's complement arithmetic without signed overflow.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

}  // namespace

// Starts with one zero element, as TVector does.
TIntVector::TIntVector(QEL_platform::TComponent* AOwner) : TComponent(AOwner) {
  try {
    data_.assign(1, 0);
  } catch (const std::bad_alloc&) {
    throw EQELVectorError(ComponentMessage(this, QEL_qelbase::kNotEnoughMemory));
  }
}

TIntVector::~TIntVector() = default;

// Sizes of 0 or less are ignored.
void TIntVector::SetIntVecSize(int32_t n) {
  if (n > 0 && n != NrOfElem()) Resize(n);
}

// An unchanged size returns true without an event; n <= 0 returns false and leaves the data alone;
// growth pads with zeros.
bool TIntVector::Resize(int32_t n) {
  if (n == NrOfElem()) return true;
  if (n <= 0) return false;
  try {
    data_.resize(static_cast<size_t>(n), 0);
  } catch (const std::bad_alloc&) {
    throw EQELVectorError(ComponentMessage(this, "not enough memory"));
  }
  Changed();
  return true;
}

// 1-based; an index outside the vector reads as 0.
int32_t TIntVector::GetVal(int32_t Ix) const { return Ix >= 1 && Ix <= NrOfElem() ? data_[Ix - 1] : 0; }

void TIntVector::SetVal(int32_t Ix, int32_t Value) {
  if (Ix < 1 || Ix > NrOfElem()) return;
  data_[Ix - 1] = Value;
  Changed();
}

void TIntVector::Changed() {
  if (OnChange) OnChange(this);
}

void TIntVector::SortExchange(uint8_t ExchgWhat, int32_t Index1, int32_t Index2, int32_t First, int32_t Last) {
  if (OnSortExchange) OnSortExchange(this, ExchgWhat, Index1, Index2, First, Last);
}

void TIntVector::MakeValidElemRange(int32_t& LoIx, int32_t& HiIx) const {
  detail::WholeRange(LoIx, HiIx, NrOfElem());
}

// ---------------------------------------------------------------------------
// Filling and arithmetic

double TIntVector::CalcVecLeng() const {
  // Each int32 square is at most 2^62; the squares are summed in long double and rounded once to
  // double.
  long double s = 0;
  for (int32_t v : data_) s += static_cast<long double>(v) * v;
  return static_cast<double>(std::sqrt(s));
}

void TIntVector::Fill(int32_t Value) {
  std::fill(data_.begin(), data_.end(), Value);
  Changed();
}

void TIntVector::Clear() { Fill(0); }

// Resize fires its own Changed when the size differs, and a final Changed follows.
void TIntVector::Clone(const TIntVector* Source) {
  if (Source == nullptr) return;
  Resize(Source->NrOfElem());
  if (!OnChange)
    data_ = Source->data_;
  else
    for (int32_t i = 1; i <= Source->NrOfElem(); ++i) SetVal(i, Source->data_[i - 1]);
  Changed();
}

void TIntVector::CopyFrom(const TIntVector* Source, int32_t SrcLo, int32_t SrcHi, int32_t DestIx) {
  if (Source == nullptr) return;
  detail::ClampRange(SrcLo, SrcHi, Source->NrOfElem());
  // The source range is copied first, so overlapping copies within one vector read the old values.
  std::vector<int32_t> src(Source->data_.begin() + (SrcLo - 1), Source->data_.begin() + SrcHi);
  const int64_t n = NrOfElem();
  for (int64_t k = 0; k < static_cast<int64_t>(src.size()); ++k) {
    int64_t d = static_cast<int64_t>(DestIx) + k;
    // Targets outside 1..NrOfElem are skipped one by one.
    if (d < 1 || d > n) continue;
    if (OnChange)
      SetVal(static_cast<int32_t>(d), src[k]);
    else
      data_[d - 1] = src[k];
  }
  Changed();
}

// A null Other is a no-op without an event.
void TIntVector::Add(const TIntVector* Other) {
  if (Other == nullptr) return;
  if (Other->NrOfElem() != NrOfElem())
    throw EQELVectorError(ComponentMessage(this, "vectors have different dimensions"));
  // Each sum is formed in 64 bits and wrapped to 32: 2147483647 + 1 gives -2147483648.
  for (size_t i = 0; i < data_.size(); ++i) data_[i] = Wrap(static_cast<int64_t>(data_[i]) + Other->data_[i]);
  Changed();
}

void TIntVector::Subtract(const TIntVector* Other) {
  if (Other == nullptr) return;
  if (Other->NrOfElem() != NrOfElem())
    throw EQELVectorError(ComponentMessage(this, "vectors have different dimensions"));
  // Differences wrap the same way: -2147483648 - 1 gives 2147483647.
  for (size_t i = 0; i < data_.size(); ++i) data_[i] = Wrap(static_cast<int64_t>(data_[i]) - Other->data_[i]);
  Changed();
}

void TIntVector::SMult(int32_t Factor) {
  // Products wrap modulo 2^32: 65536 * 65536 gives 0.
  for (int32_t& v : data_) v = Wrap(static_cast<int64_t>(v) * Factor);
  Changed();
}

int64_t TIntVector::DotProduct(const TIntVector* Other) const {
  // A null Other gives 0; unequal sizes throw.
  if (Other == nullptr) return 0;
  if (Other->NrOfElem() != NrOfElem())
    throw EQELVectorError(ComponentMessage(this, "vectors have different dimensions"));
  // Each product fits in 63 bits. The sum is exact in the 64-bit range and
  // is carried modulo 2^64 so that pathological sums beyond it (a few
  // products near 2^62) stay defined.
  uint64_t s = 0;
  for (size_t i = 0; i < data_.size(); ++i)
    s += static_cast<uint64_t>(static_cast<int64_t>(data_[i]) * Other->data_[i]);
  return static_cast<int64_t>(s);
}

int64_t TIntVector::Correlate(const TIntVector* Other, int32_t Shift) const {
  if (Other == nullptr) return 0;
  // Same overlap window as TVector::Correlate: i pairs with Other element i + Shift, and an empty
  // window gives 0.
  const int64_t first = std::max<int64_t>(1, 1 - static_cast<int64_t>(Shift));
  const int64_t last = std::min<int64_t>(NrOfElem(), static_cast<int64_t>(Other->NrOfElem()) - Shift);
  uint64_t s = 0;
  for (int64_t i = first; i <= last; ++i)
    s += static_cast<uint64_t>(static_cast<int64_t>(data_[i - 1]) * Other->data_[i + Shift - 1]);
  return static_cast<int64_t>(s);
}

// ---------------------------------------------------------------------------
// Searches

int32_t TIntVector::Find(int32_t LoIx, int32_t HiIx, int32_t Value) const {
  detail::WholeRange(LoIx, HiIx, NrOfElem());
  return detail::FindClosest(data_, LoIx, HiIx, Value);
}

int32_t TIntVector::FindInSortedVector(bool Ascending, int32_t Value) const {
  return detail::FindSorted(data_, Ascending, Value);
}

void TIntVector::MinMax(int32_t LoIx, int32_t HiIx, int32_t& Minimum, int32_t& Maximum) const {
  detail::ClampRange(LoIx, HiIx, NrOfElem());
  // Unlike TVector::MinMax there are no sentinel starting values; the extremes are read straight
  // from the clamped range.
  auto [lo, hi] = std::minmax_element(data_.begin() + (LoIx - 1), data_.begin() + HiIx);
  Minimum = *lo;
  Maximum = *hi;
}

// ---------------------------------------------------------------------------
// Ordering

void TIntVector::SortElems(bool Ascending, int32_t LoIx, int32_t HiIx) {
  detail::ClampRange(LoIx, HiIx, NrOfElem());
  // A range of one element leaves without sorting or an event.
  if (HiIx - LoIx <= 0) return;
  const size_t size = data_.size();
  detail::CombSort(data_, LoIx, HiIx, Ascending, [&](int32_t i, int32_t j) {
    // Without a handler each exchange goes ahead; with one, a size change ends the sort.
    if (!OnSortExchange) return true;
    SortExchange(0, i, j, 0, 0);
    return data_.size() == size;
  });
  Changed();
}

void TIntVector::Mirror() {
  // Reverses the whole vector.
  std::reverse(data_.begin(), data_.end());
  Changed();
}

void TIntVector::ShuffleElems() {
  // No Changed event follows the shuffle.
  for (int32_t i = NrOfElem(); i > 1; --i) std::swap(data_[i - 1], data_[QEL_platform::Random(i)]);
}

}  // namespace QEL_vector
