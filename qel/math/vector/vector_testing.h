// Helpers of the vector tests: vectors made from and read back as lists.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include <qel/math/vector/vector.h>

namespace QEL_vector::test {

inline std::unique_ptr<TVector> Vec(const std::vector<double>& v) {
  auto r = std::make_unique<TVector>();
  (void)r->Resize(static_cast<int32_t>(v.size()));  // an empty list leaves the vector empty
  std::copy(v.begin(), v.end(), r->Data());
  return r;
}

inline std::unique_ptr<TIntVector> IntVec(const std::vector<int32_t>& v) {
  auto r = std::make_unique<TIntVector>();
  (void)r->Resize(static_cast<int32_t>(v.size()));  // an empty list leaves the vector empty
  std::copy(v.begin(), v.end(), r->Data());
  return r;
}

// Counts the OnChange calls of a vector from now on.
template <typename V>
int& CountChanges(V& v) {
  auto count = std::make_shared<int>(0);
  v.OnChange = [count](QEL_platform::TObject*) { ++*count; };
  return *count;
}

template <typename T>
std::vector<T> Values(const TVectorOf<T>& v) {
  return {v.Data(), v.Data() + v.NrOfElem()};
}

}  // namespace QEL_vector::test
