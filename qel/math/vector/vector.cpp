// TVectorOf<T>: storage, events, arithmetic, searches, statistics and
// ordering, shared by TVector and TIntVector. The checksum and the file and
// stream forms are in vector_io.cpp.
#include <qel/math/vector/vector.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <ostream>
#include <span>

#include <qel/math/math1/math1_sort.h>
#include <qel/math/vector/vector_kernels.h>
#include <qel/platform/system/system.h>

namespace QEL_vector {

using QEL_qelbase::ComponentMessage;

// A fresh vector holds a single zero, so the rule that a vector is never empty holds from the
// start. An allocation failure is turned into EQELVectorError with the library's memory message.
template <typename T>
TVectorOf<T>::TVectorOf(QEL_platform::TComponent* AOwner) : TComponent(AOwner) {
  try {
    data_.assign(1, T(0));
  } catch (const std::bad_alloc&) {
    throw EQELVectorError(ComponentMessage(this, QEL_qelbase::kNotEnoughMemory));
  }
}

template <typename T>
TVectorOf<T>::~TVectorOf() = default;

template <typename T>
TVectorOf<T>::TVectorOf(int32_t n, T Value) : TComponent(nullptr) {
  // The size is checked before anything is allocated, so 0 or a negative n raises instead of
  // producing an empty vector.
  if (n < 1) throw EQELVectorError(ComponentMessage(this, "a vector needs at least one element"));
  try {
    data_.assign(static_cast<size_t>(n), Value);
  } catch (const std::bad_alloc&) {
    throw EQELVectorError(ComponentMessage(this, "not enough memory"));
  }
}

// The list is viewed as a span and handed to the span constructor, so the empty and too-large
// checks live in one place.
template <typename T>
TVectorOf<T>::TVectorOf(std::initializer_list<T> Values) : TVectorOf(std::span<const T>(Values.begin(), Values.size())) {}

template <typename T>
TVectorOf<T>::TVectorOf(std::span<const T> Values) : TComponent(nullptr) {
  if (Values.empty()) throw EQELVectorError(ComponentMessage(this, "a vector needs at least one element"));
  // Sizes above INT32_MAX are refused because NrOfElem casts the size to int32_t and would wrap.
  if (Values.size() > static_cast<size_t>(INT32_MAX)) throw EQELVectorError(ComponentMessage(this, "too many elements"));
  try {
    data_.assign(Values.begin(), Values.end());
  } catch (const std::bad_alloc&) {
    throw EQELVectorError(ComponentMessage(this, "not enough memory"));
  }
}

template <typename T>
TVectorOf<T>::TVectorOf(TVectorOf&& Other) : TComponent(nullptr), data_(std::move(Other.data_)) {
  // A moved-from std::vector is left in an unspecified state, so the source is refilled with one
  // zero to keep it a valid vector. This constructor fires no OnChange.
  Other.data_.assign(1, T(0));
}

template <typename T>
TVectorOf<T>& TVectorOf<T>::operator=(TVectorOf&& Other) {
  if (this != &Other) {
    // Swapping and then overwriting gives this vector Other's elements and leaves Other with one
    // zero. Both fire OnChange, the source first. The self-check stops a self-move from wiping the
    // vector.
    data_.swap(Other.data_);
    Other.data_.assign(1, T(0));
    Other.Changed();
    Changed();
  }
  return *this;
}

template <typename T>
size_t TVectorOf<T>::CheckedIndex(int32_t Ix) const {
  // For a 3-element vector, Ix 0 or 4 raises "index 4 outside 1..3", while Ix 2 returns position
  // 1.
  if (Ix < 1 || Ix > NrOfElem())
    throw EQELVectorError(ComponentMessage(this, "index " + std::to_string(Ix) + " outside 1.." +
                                                     std::to_string(NrOfElem())));
  return static_cast<size_t>(Ix - 1);
}

namespace {
template <typename T>
std::ostream& PrintElements(std::ostream& Out, const TVectorOf<T>& V) {
  // A blank goes only between elements, so there is none before the first or after the last.
  bool first = true;
  for (const T x : V) {
    if (!first) Out << ' ';
    first = false;
    if constexpr (std::is_integral_v<T>) {
      Out << x;
    } else {
      Out << QEL_platform::ShortestStr(x);
    }
  }
  return Out;
}
}  // namespace

std::ostream& operator<<(std::ostream& Out, const TVectorOf<double>& V) { return PrintElements(Out, V); }
std::ostream& operator<<(std::ostream& Out, const TVectorOf<int32_t>& V) { return PrintElements(Out, V); }

template <typename T>
bool TVectorOf<T>::Resize(int32_t n) {
  // The equal-size test comes first, and because NrOfElem is at least 1 it never meets the n <= 0
  // case. Going from 3 to 5 appends two zeros; going from 5 to 3 drops the tail. OnChange fires
  // only when the size really changed.
  if (n == NrOfElem()) return true;
  if (n <= 0) return false;
  try {
    data_.resize(static_cast<size_t>(n), T(0));
  } catch (const std::bad_alloc&) {
    throw EQELVectorError(ComponentMessage(this, "not enough memory"));
  }
  Changed();
  return true;
}

template <typename T>
void TVectorOf<T>::SetVal(int32_t Ix, T Value) {
  if (Ix < 1 || Ix > NrOfElem()) return;
  data_[Ix - 1] = Value;
  Changed();
}

template <typename T>
void TVectorOf<T>::Changed() {
  if (OnChange) OnChange(this);
}

template <typename T>
void TVectorOf<T>::SortExchange(uint8_t ExchgWhat, int32_t Index1, int32_t Index2, int32_t First, int32_t Last) {
  if (OnSortExchange) OnSortExchange(this, ExchgWhat, Index1, Index2, First, Last);
}

template <typename T>
void TVectorOf<T>::MakeValidElemRange(int32_t& LoIx, int32_t& HiIx) const {
  detail::WholeRange(LoIx, HiIx, NrOfElem());
}

// ---------------------------------------------------------------------------
// Filling and arithmetic

template <typename T>
double TVectorOf<T>::CalcVecLeng() const {
  // For {3, 4} the sum of squares is 25 and the length is 5.
  return static_cast<double>(std::sqrt(detail::SumOfSquares(data_)));
}

template <typename T>
void TVectorOf<T>::Fill(T Value) {
  std::fill(data_.begin(), data_.end(), Value);
  Changed();
}

template <typename T>
void TVectorOf<T>::Clear() {
  Fill(T(0));
}

template <typename T>
void TVectorOf<T>::Clone(const TVectorOf* Source) {
  if (Source == nullptr) return;
  (void)Resize(Source->NrOfElem());  // an empty source leaves the size; the copy below empties
  // With no handler the whole block is assigned at once. With a handler, a 3-element source gives
  // 3 element notifications plus the final one, and one more from Resize if the size differed.
  if (!OnChange)
    data_ = Source->data_;
  else  // one notification per element, as SetVal gives
    for (int32_t i = 1; i <= Source->NrOfElem(); ++i) SetVal(i, Source->data_[i - 1]);
  Changed();
}

template <typename T>
void TVectorOf<T>::CopyFrom(const TVectorOf* Source, int32_t SrcLo, int32_t SrcHi, int32_t DestIx) {
  if (Source == nullptr) return;
  detail::ClampRange(SrcLo, SrcHi, Source->NrOfElem());
  // Work on a copy of the source range so that overlapping copies within
  // one vector, and handlers that touch the source, cannot smear values.
  std::vector<T> src(Source->data_.begin() + (SrcLo - 1), Source->data_.begin() + SrcHi);
  // The size is read once, before the loop. The destination index is computed in 64 bits so that
  // DestIx + k cannot overflow near INT32_MAX. Example: source elements 2..4 copied to DestIx 9 of
  // a 10-element vector target 9, 10 and 11, and 11 is skipped.
  const int64_t n = NrOfElem();
  for (int64_t k = 0; k < static_cast<int64_t>(src.size()); ++k) {
    int64_t d = static_cast<int64_t>(DestIx) + k;
    if (d < 1 || d > n) continue;
    if (OnChange)
      SetVal(static_cast<int32_t>(d), src[k]);
    else
      data_[d - 1] = src[k];
  }
  Changed();
}

template <typename T>
template <typename Op>
void TVectorOf<T>::ElementWise(const TVectorOf* Other, Op op) {
  // A null Other does nothing. A size mismatch raises before any element is touched. The operation
  // is applied in place, followed by a single OnChange.
  if (Other == nullptr) return;
  if (Other->NrOfElem() != NrOfElem())
    throw EQELVectorError(ComponentMessage(this, "vectors have different dimensions"));
  for (size_t i = 0; i < data_.size(); ++i) data_[i] = op(data_[i], Other->data_[i]);
  Changed();
}

template <typename T>
void TVectorOf<T>::Add(const TVectorOf* Other) {
  ElementWise(Other, [](T a, T b) { return detail::Plus(a, b); });
}

template <typename T>
void TVectorOf<T>::Subtract(const TVectorOf* Other) {
  ElementWise(Other, [](T a, T b) { return detail::Minus(a, b); });
}

template <typename T>
void TVectorOf<T>::SMult(T Factor) {
  for (T& v : data_) v = detail::Times(v, Factor);
  Changed();
}

template <typename T>
typename TVectorOf<T>::TSum TVectorOf<T>::DotProduct(const TVectorOf* Other) const {
  // A null Other gives 0 instead of raising.
  if (Other == nullptr) return 0;
  if (Other->NrOfElem() != NrOfElem())
    throw EQELVectorError(ComponentMessage(this, "vectors have different dimensions"));
  return detail::DotSum(data_.data(), Other->data_.data(), data_.size());
}

template <typename T>
typename TVectorOf<T>::TSum TVectorOf<T>::Correlate(const TVectorOf* Other, int32_t Shift) const {
  if (Other == nullptr) return 0;
  // Only i with 1 <= i + Shift <= Other->NrOfElem() contribute.
  const int64_t first = std::max<int64_t>(1, 1 - static_cast<int64_t>(Shift));
  const int64_t last = std::min<int64_t>(NrOfElem(), static_cast<int64_t>(Other->NrOfElem()) - Shift);
  if (first > last) return 0;
  return detail::DotSum(data_.data() + (first - 1), Other->data_.data() + (first + Shift - 1),
                        static_cast<size_t>(last - first + 1));
}

// ---------------------------------------------------------------------------
// Searches

template <typename T>
int32_t TVectorOf<T>::Find(int32_t LoIx, int32_t HiIx, T Value) const {
  // Find uses the whole-vector rule, unlike MinMax and the statistics, which clamp.
  detail::WholeRange(LoIx, HiIx, NrOfElem());
  return detail::FindClosest(data_, LoIx, HiIx, Value);
}

template <typename T>
int32_t TVectorOf<T>::FindInSortedVector(bool Ascending, T Value) const {
  return detail::FindSorted(data_, Ascending, Value);
}

template <typename T>
void TVectorOf<T>::MinMax(int32_t LoIx, int32_t HiIx, T& Minimum, T& Maximum) const {
  detail::ClampRange(LoIx, HiIx, NrOfElem());
  T lo, hi;
  // Integers start from the first element of the range, so INT32_MIN and INT32_MAX come out
  // exactly. Double seeds are replaced by any real value, but a NaN compares false and never
  // replaces them.
  if constexpr (std::is_integral_v<T>) {
    lo = hi = data_[LoIx - 1];
  } else {
    lo = static_cast<T>(QEL_univconst::uc_MaxDouble);
    hi = -lo;
  }
  for (int32_t i = LoIx; i <= HiIx; ++i) {
    T v = data_[i - 1];
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
  Minimum = lo;
  Maximum = hi;
}

// ---------------------------------------------------------------------------
// Statistics

template <typename T>
typename TVectorOf<T>::TSum TVectorOf<T>::Sum(int32_t LoIx, int32_t HiIx) const {
  detail::ClampRange(LoIx, HiIx, NrOfElem());
  return detail::RangeSum(data_, LoIx, HiIx);
}

template <typename T>
void TVectorOf<T>::MeanVar(int32_t LoIx, int32_t HiIx, double& Mean, double& Variance) const {
  detail::ClampRange(LoIx, HiIx, NrOfElem());
  // The moments come back in long double and are narrowed only at the end.
  long double m, v;
  detail::MeanAndVariance(data_, LoIx, HiIx, m, v);
  Mean = static_cast<double>(m);
  Variance = static_cast<double>(v);
}

template <typename T>
double TVectorOf<T>::GeometricMean(int32_t LoIx, int32_t HiIx) const {
  detail::ClampRange(LoIx, HiIx, NrOfElem());
  double r = 0;
  // A false result from the kernel is the only way this method raises.
  if (!detail::GeometricMeanOf(data_, LoIx, HiIx, r))
    throw EQELVectorError(ComponentMessage(this, "negative argument passed to GeometricMean"));
  return r;
}

template <typename T>
double TVectorOf<T>::HarmonicMean(int32_t LoIx, int32_t HiIx) const {
  detail::ClampRange(LoIx, HiIx, NrOfElem());
  double r = 0;
  if (!detail::HarmonicMeanOf(data_, LoIx, HiIx, r))
    throw EQELVectorError(ComponentMessage(this, "negative or zero argument passed to HarmonicMean"));
  return r;
}

template <typename T>
void TVectorOf<T>::SkewKurtIntern(int32_t LoIx, int32_t HiIx, double& Skewness, double& Kurtosis,
                                  int32_t& NumData) const {
  detail::ClampRange(LoIx, HiIx, NrOfElem());
  // The count is taken after clamping, so it matches the range the moments cover. SkewKurtSample
  // needs it for its correction.
  NumData = HiIx - LoIx + 1;
  detail::SkewnessKurtosis(data_, LoIx, HiIx, Skewness, Kurtosis);
}

template <typename T>
void TVectorOf<T>::SkewKurt(int32_t LoIx, int32_t HiIx, double& Skewness, double& Kurtosis) const {
  int32_t n;
  // The count is computed only to satisfy SkewKurtIntern and is then dropped.
  SkewKurtIntern(LoIx, HiIx, Skewness, Kurtosis, n);
}

template <typename T>
void TVectorOf<T>::SkewKurtSample(int32_t LoIx, int32_t HiIx, double& Skewness, double& Kurtosis) const {
  int32_t n;
  SkewKurtIntern(LoIx, HiIx, Skewness, Kurtosis, n);
  detail::SampleCorrection(n, Skewness, Kurtosis);
}

namespace {

// The clamped range as an ascending work array; raises the component's
// memory error when the copy cannot be made.
template <typename T>
std::vector<T> SortedCopy(const QEL_platform::TComponent* owner, const std::vector<T>& x, int32_t lo, int32_t hi) {
  // The caller must pass a clamped range, because lo-1 and hi are used directly as iterator
  // offsets into x.
  std::vector<T> s;
  try {
    s.assign(x.begin() + (lo - 1), x.begin() + hi);
  } catch (const std::bad_alloc&) {
    throw EQELVectorError(ComponentMessage(owner, QEL_qelbase::kNotEnoughMemory));
  }
  QEL_math1::SortArray(std::span<T>(s), true);
  return s;
}

}  // namespace

template <typename T>
T TVectorOf<T>::Mode(int32_t LoIx, int32_t HiIx) const {
  detail::ClampRange(LoIx, HiIx, NrOfElem());
  // After sorting, equal values sit next to each other, so the longest run is the most frequent
  // value.
  return detail::LongestRunValue(SortedCopy(this, data_, LoIx, HiIx));
}

template <typename T>
bool TVectorOf<T>::Quartiles(int32_t LoIx, int32_t HiIx, double& Q1, double& Q2, double& Q3) const {
  detail::ClampRange(LoIx, HiIx, NrOfElem());
  std::vector<T> s = SortedCopy(this, data_, LoIx, HiIx);
  // Seven values give n1 = 8 and ranks 2, 4 and 6. Four values give ranks 1.25, 2.5 and 3.75,
  // which are interpolated. The result is always true.
  const long double n1 = static_cast<long double>(s.size()) + 1;
  Q1 = detail::QuantileAtRank(s, n1 * 0.25L);
  Q2 = detail::QuantileAtRank(s, n1 * 0.5L);
  Q3 = detail::QuantileAtRank(s, n1 * 0.75L);
  return true;
}

template <typename T>
double TVectorOf<T>::Percentile(double Prob, int32_t LoIx, int32_t HiIx) const {
  // A NaN is handed back before clamping, so it never turns into 0 or 100.
  if (std::isnan(Prob)) return Prob;
  Prob = std::clamp(Prob, 0.0, 100.0);
  detail::ClampRange(LoIx, HiIx, NrOfElem());
  std::vector<T> s = SortedCopy(this, data_, LoIx, HiIx);
  // 100 percent returns the maximum directly. Otherwise the rank is Prob (n + 1) / 100; for
  // example, 50 with 9 values gives rank 5.
  if (Prob == 100) return static_cast<double>(s.back());
  return detail::QuantileAtRank(s, Prob * (static_cast<long double>(s.size()) + 1) / 100);
}

// ---------------------------------------------------------------------------
// Ordering

template <typename T>
void TVectorOf<T>::SortElems(bool Ascending, int32_t LoIx, int32_t HiIx) {
  detail::ClampRange(LoIx, HiIx, NrOfElem());
  // A range of one element returns without sorting and without OnChange.
  if (HiIx - LoIx <= 0) return;
  const size_t size = data_.size();
  // The callback runs once per exchange, and returning false stops the sort. The size captured
  // beforehand detects a handler that resized the vector while the sort holds indices into it.
  // Changed still fires after such a stop.
  detail::CombSort(data_, LoIx, HiIx, Ascending, [&](int32_t i, int32_t j) {
    if (!OnSortExchange) return true;
    SortExchange(0, i, j, 0, 0);
    return data_.size() == size;  // a handler that resized ends the sort
  });
  Changed();
}

template <typename T>
void TVectorOf<T>::Mirror() {
  std::reverse(data_.begin(), data_.end());
  Changed();
}

template <typename T>
void TVectorOf<T>::ShuffleElems() {
  // Working from the last position down, each position i-1 is swapped with data_[Random(i)]. No
  // OnChange fires.
  for (int32_t i = NrOfElem(); i > 1; --i) std::swap(data_[i - 1], data_[QEL_platform::Random(i)]);
}

// These are the only two element types the class's static_assert admits; the header declares them
// extern so that other files do not instantiate them again.
template class TVectorOf<double>;
template class TVectorOf<int32_t>;

}  // namespace QEL_vector
