// TVector: storage, events, arithmetic, searches and ordering.
#include "math/vector/vector.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "math/vector/vector_kernels.h"
#include "platform/system/system.h"

namespace QEL_vector {

using QEL_qelbase::ComponentMessage;

// The vector starts with one zero element, and Resize refuses sizes below 1, so it never becomes
// empty.
TVector::TVector(QEL_platform::TComponent* AOwner) : TComponent(AOwner) {
  try {
    data_.assign(1, 0.0);
  } catch (const std::bad_alloc&) {
    throw EQELVectorError(ComponentMessage(this, QEL_qelbase::kNotEnoughMemory));
  }
}

TVector::~TVector() = default;

// Sizes of 0 or less are ignored silently.
void TVector::SetVecSize(int32_t n) {
  if (n > 0 && n != NrOfElem()) Resize(n);
}

// An unchanged size returns true without an event; growth pads with zeros and shrinking drops the
// tail.
bool TVector::Resize(int32_t n) {
  if (n == NrOfElem()) return true;
  if (n <= 0) return false;
  try {
    data_.resize(static_cast<size_t>(n), 0.0);
  } catch (const std::bad_alloc&) {
    throw EQELVectorError(ComponentMessage(this, "not enough memory"));
  }
  Changed();
  return true;
}

// Indices are 1-based; outside 1..NrOfElem the result is 0.
double TVector::GetVal(int32_t Ix) const {
  return Ix >= 1 && Ix <= NrOfElem() ? data_[Ix - 1] : 0.0;
}

void TVector::SetVal(int32_t Ix, double Value) {
  if (Ix < 1 || Ix > NrOfElem()) return;
  data_[Ix - 1] = Value;
  Changed();
}

void TVector::Changed() {
  if (OnChange) OnChange(this);
}

void TVector::SortExchange(uint8_t ExchgWhat, int32_t Index1, int32_t Index2, int32_t First, int32_t Last) {
  if (OnSortExchange) OnSortExchange(this, ExchgWhat, Index1, Index2, First, Last);
}

void TVector::MakeValidElemRange(int32_t& LoIx, int32_t& HiIx) const { detail::WholeRange(LoIx, HiIx, NrOfElem()); }

// ---------------------------------------------------------------------------
// Filling and arithmetic

double TVector::CalcVecLeng() const {
  // Squares are summed in long double, which keeps more precision and, where its exponent range is
  // wider, avoids overflow for large elements.
  long double s = 0;
  for (double v : data_) s += static_cast<long double>(v) * v;
  return static_cast<double>(std::sqrt(s));
}

// Each element is scaled by Length divided by the current length: (3, 4) with Length 10 gives
// factor 2 and (6, 8). A zero vector throws before anything changes, and a negative Length
// reverses the direction.
void TVector::SetVecLeng(double Length) {
  long double s = 0;
  for (double v : data_) s += static_cast<long double>(v) * v;
  long double len = std::sqrt(s);
  if (len == 0) throw EQELVectorError("vector has zero length");
  long double f = Length / len;
  for (double& v : data_) v = static_cast<double>(v * f);
  Changed();
}

void TVector::Fill(double Value) {
  std::fill(data_.begin(), data_.end(), Value);
  Changed();
}

void TVector::Clear() { Fill(0.0); }

// Resize already fires Changed when the size differs; the final Changed follows the values.
void TVector::Clone(const TVector* Source) {
  if (Source == nullptr) return;
  Resize(Source->NrOfElem());
  if (!OnChange)
    data_ = Source->data_;
  else
    for (int32_t i = 1; i <= Source->NrOfElem(); ++i) SetVal(i, Source->data_[i - 1]);
  Changed();
}

void TVector::CopyFrom(const TVector* Source, int32_t SrcLo, int32_t SrcHi, int32_t DestIx) {
  if (Source == nullptr) return;
  detail::ClampRange(SrcLo, SrcHi, Source->NrOfElem());
  // Work on a copy of the source range so that overlapping copies within
  // one vector, and handlers that touch the source, cannot smear values.
  std::vector<double> src(Source->data_.begin() + (SrcLo - 1), Source->data_.begin() + SrcHi);
  const int64_t n = NrOfElem();
  for (int64_t k = 0; k < static_cast<int64_t>(src.size()); ++k) {
    int64_t d = static_cast<int64_t>(DestIx) + k;
    // Destination positions outside 1..NrOfElem are skipped, not moved to the front: copying 3
    // values to DestIx 4 of a 5-element vector writes positions 4 and 5 only.
    if (d < 1 || d > n) continue;
    if (OnChange)
      SetVal(static_cast<int32_t>(d), src[k]);
    else
      data_[d - 1] = src[k];
  }
  Changed();
}

// A null Other is a no-op without an event; unequal sizes throw before any element changes.
void TVector::Add(const TVector* Other) {
  if (Other == nullptr) return;
  if (Other->NrOfElem() != NrOfElem())
    throw EQELVectorError(ComponentMessage(this, "vectors have different dimensions"));
  const double* o = Other->data_.data();
  double* x = data_.data();
  for (size_t i = 0; i < data_.size(); ++i) x[i] += o[i];
  Changed();
}

void TVector::Subtract(const TVector* Other) {
  if (Other == nullptr) return;
  if (Other->NrOfElem() != NrOfElem())
    throw EQELVectorError(ComponentMessage(this, "vectors have different dimensions"));
  const double* o = Other->data_.data();
  double* x = data_.data();
  for (size_t i = 0; i < data_.size(); ++i) x[i] -= o[i];
  Changed();
}

void TVector::SMult(double Factor) {
  for (double& v : data_) v *= Factor;
  Changed();
}

double TVector::DotProduct(const TVector* Other) const {
  if (Other == nullptr) return 0.0;
  if (Other->NrOfElem() != NrOfElem())
    throw EQELVectorError(ComponentMessage(this, "vectors have different dimensions"));
  // Products are summed in long double and rounded to double once at the end.
  long double s = 0;
  for (size_t i = 0; i < data_.size(); ++i) s += static_cast<long double>(data_[i]) * Other->data_[i];
  return static_cast<double>(s);
}

double TVector::Correlate(const TVector* Other, int32_t Shift) const {
  if (Other == nullptr) return 0.0;
  // Only i with 1 <= i + Shift <= Other->NrOfElem() contribute.
  const int64_t first = std::max<int64_t>(1, 1 - static_cast<int64_t>(Shift));
  // For 4 elements against 3 with Shift 1, i runs 1..2, pairing with Other elements 2 and 3; with
  // Shift -2, i runs 3..4. When the two do not overlap, first lies above last and the result is 0.
  const int64_t last = std::min<int64_t>(NrOfElem(), static_cast<int64_t>(Other->NrOfElem()) - Shift);
  long double s = 0;
  for (int64_t i = first; i <= last; ++i) s += static_cast<long double>(data_[i - 1]) * Other->data_[i + Shift - 1];
  return static_cast<double>(s);
}

// ---------------------------------------------------------------------------
// Searches

int32_t TVector::Find(int32_t LoIx, int32_t HiIx, double Value) const {
  detail::WholeRange(LoIx, HiIx, NrOfElem());
  return detail::FindClosest(data_, LoIx, HiIx, Value);
}

int32_t TVector::FindInSortedVector(bool Ascending, double Value) const {
  return detail::FindSorted(data_, Ascending, Value);
}

void TVector::MinMax(int32_t LoIx, int32_t HiIx, double& Minimum, double& Maximum) const {
  detail::ClampRange(LoIx, HiIx, NrOfElem());
  // Minimum starts at the largest double and Maximum at its negation; NaN elements fail both
  // comparisons and are passed over.
  double lo = static_cast<double>(QEL_univconst::uc_MaxDouble), hi = -lo;
  for (int32_t i = LoIx; i <= HiIx; ++i) {
    double v = data_[i - 1];
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
  Minimum = lo;
  Maximum = hi;
}

// ---------------------------------------------------------------------------
// Ordering

void TVector::SortElems(bool Ascending, int32_t LoIx, int32_t HiIx) {
  detail::ClampRange(LoIx, HiIx, NrOfElem());
  // A range of one element returns without an event.
  if (HiIx - LoIx <= 0) return;
  const size_t size = data_.size();
  detail::CombSort(data_, LoIx, HiIx, Ascending, [&](int32_t i, int32_t j) {
    // Without a handler every exchange goes ahead unannounced.
    if (!OnSortExchange) return true;
    SortExchange(0, i, j, 0, 0);
    return data_.size() == size;  // a handler that resized ends the sort
  });
  Changed();
}

void TVector::Mirror() {
  // Reverses every element, not a range.
  std::reverse(data_.begin(), data_.end());
  Changed();
}

void TVector::ShuffleElems() {
  // Swaps run from the last element down, and no Changed event is fired.
  for (int32_t i = NrOfElem(); i > 1; --i) std::swap(data_[i - 1], data_[QEL_platform::Random(i)]);
}

}  // namespace QEL_vector
