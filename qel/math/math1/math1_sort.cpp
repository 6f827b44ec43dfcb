/*
 * Comb sort, sorted insertion and positional insertion on arrays of double, float and int32_t. The
 * span overloads call the templates directly. The void* overloads choose the element type from
 * TVarKind through WithKind, read Value with memcpy and convert 1-based positions at the boundary.
 * Insertion keeps the array length, so the last element is dropped. CombSort calls ReportProgress
 * after every pass.
 */
#include <qel/math/math1/math1_sort.h>

#include <algorithm>
#include <cstring>

namespace QEL_math1 {

using namespace QEL_qelbase;

namespace {

template <typename T>
void CombSort(T* data, size_t n, bool ascending) {
  if (n <= 1) return;
  size_t gap = n;
  bool swapped;
  do {
    // trunc(gap / 1.3), exactly: the sequence of gaps fixes the order of
    // the exchanges, which callers can observe.
    gap = std::max<size_t>(1, gap * 10 / 13);
    swapped = false;
    // Writing i + gap < n avoids the unsigned underflow that n - gap would risk.
    for (size_t i = 0; i + gap < n; ++i) {
      T& left = data[i];
      T& right = data[i + gap];
      // Only strictly out-of-order pairs are swapped, so equal elements are never exchanged.
      if (ascending ? left > right : left < right) {
        std::swap(left, right);
        swapped = true;
      }
    }
    ReportProgress();
  } while (gap != 1 || swapped);
}

template <typename T>
int32_t SortInto(T* data, size_t n, T value, bool ascending, bool allow_dup) {
  if (n == 0) return -1;
  const size_t high = n - 1;
  auto at_or_beyond = [&](const T& element) { return ascending ? element >= value : element <= value; };
  size_t i = 0;
  while (i < high && !at_or_beyond(data[i])) ++i;
  // In ascending {1, 3, 5}, value 2 stops at index 1 and the result is {1, 2, 3}, with 5 dropped.
  // Value 6 returns -1. Without AllowDup, only the first element at or beyond the value is
  // compared with it.
  if (!at_or_beyond(data[i]) || (!allow_dup && data[i] == value)) return -1;
  std::memmove(data + i + 1, data + i, (high - i) * sizeof(T));
  data[i] = value;
  return static_cast<int32_t>(i);
}

template <typename T>
void InsertAt(T* data, size_t n, T value, int64_t position) {
  // A position outside the array leaves it unchanged.
  if (position < 0 || static_cast<uint64_t>(position) >= n) return;
  size_t p = static_cast<size_t>(position);
  std::memmove(data + p + 1, data + p, (n - 1 - p) * sizeof(T));
  data[p] = value;
}

// Calls f with the typed pointer for the element kind; false for the kinds
// that are not handled.
template <typename F>
bool WithKind(void* data, TVarKind kind, F&& f) {
  // The kinds rnum and dnum share double, and inum and lnum share int32_t. Any other kind leaves
  // the data untouched.
  switch (kind) {
    case rnum:
    case dnum:
      f(static_cast<double*>(data));
      return true;
    case snum:
      f(static_cast<float*>(data));
      return true;
    case inum:
    case lnum:
      f(static_cast<int32_t*>(data));
      return true;
    default:
      return false;
  }
}

template <typename T>
T Load(const void* p) {
  T v;
  // memcpy reads a Value that may not be aligned for T.
  std::memcpy(&v, p, sizeof v);
  return v;
}

// A negative count counts as an empty array.
size_t Count(int32_t NumData) { return NumData > 0 ? static_cast<size_t>(NumData) : 0; }

}  // namespace

void SortArray(std::span<double> Data, bool Ascending) { CombSort(Data.data(), Data.size(), Ascending); }
void SortArray(std::span<float> Data, bool Ascending) { CombSort(Data.data(), Data.size(), Ascending); }
void SortArray(std::span<int32_t> Data, bool Ascending) { CombSort(Data.data(), Data.size(), Ascending); }

void SortArray(void* Data, int32_t NumData, TVarKind Kind, bool Ascending) {
  if (Data == nullptr) return;
  WithKind(Data, Kind, [&](auto* p) { CombSort(p, Count(NumData), Ascending); });
}

int32_t SortIntoArray(std::span<double> Data, double Value, bool Ascending, bool AllowDup) {
  return SortInto(Data.data(), Data.size(), Value, Ascending, AllowDup);
}
int32_t SortIntoArray(std::span<float> Data, float Value, bool Ascending, bool AllowDup) {
  return SortInto(Data.data(), Data.size(), Value, Ascending, AllowDup);
}
int32_t SortIntoArray(std::span<int32_t> Data, int32_t Value, bool Ascending, bool AllowDup) {
  return SortInto(Data.data(), Data.size(), Value, Ascending, AllowDup);
}

int32_t SortIntoArray(void* Data, int32_t NumData, TVarKind Kind, const void* Value, bool Ascending, bool AllowDup) {
  if (Data == nullptr || Value == nullptr) return 0;
  int32_t position = -1;
  WithKind(Data, Kind, [&](auto* p) {
    using T = std::remove_pointer_t<decltype(p)>;
    position = SortInto(p, Count(NumData), Load<T>(Value), Ascending, AllowDup);
  });
  // Adding one turns -1 into 0, so 0 means nothing was inserted, and that also covers an unhandled
  // kind, since position then stays -1.
  return position + 1;
}

void InsertIntoArray(std::span<double> Data, double Value, int32_t Position) {
  InsertAt(Data.data(), Data.size(), Value, Position);
}
void InsertIntoArray(std::span<float> Data, float Value, int32_t Position) {
  InsertAt(Data.data(), Data.size(), Value, Position);
}
void InsertIntoArray(std::span<int32_t> Data, int32_t Value, int32_t Position) {
  InsertAt(Data.data(), Data.size(), Value, Position);
}

void InsertIntoArray(void* Data, int32_t NumData, TVarKind Kind, const void* Value, int32_t Position) {
  if (Data == nullptr || Value == nullptr) return;
  WithKind(Data, Kind, [&](auto* p) {
    using T = std::remove_pointer_t<decltype(p)>;
    // Position is 1-based. Widening to int64_t first keeps INT32_MIN - 1 from overflowing.
    InsertAt(p, Count(NumData), Load<T>(Value), static_cast<int64_t>(Position) - 1);
  });
}

}  // namespace QEL_math1
