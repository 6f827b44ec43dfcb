// Internal: the run-time choice of a module's vector kernels.
//
// A module compiles its kernel body once per instruction set (inside a
// namespace and a GCC target pragma) and lists the variants, widest first,
// each with a test of whether this processor runs it. TKernelChoice takes the
// first usable one when the library loads; tests switch by name to compare
// the variants.
#pragma once

#include <cstddef>
#include <cstring>

namespace QEL_matrix::detail {

// The tests of the usual variants.
inline bool CpuHasAvx512() {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
  return __builtin_cpu_supports("avx512f");
#else
  return false;
#endif
}
inline bool CpuHasAvx2() {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}
inline bool CpuAlways() { return true; }

template <typename TKernels>
struct TNamedKernels {
  const char* name;
  TKernels kernels;
  bool (*usable)();
};

template <typename TKernels, std::size_t N>
class TKernelChoice {
 public:
  explicit TKernelChoice(const TNamedKernels<TKernels> (&All)[N]) : all_(All), current_(&All[N - 1]) {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
    __builtin_cpu_init();  // this may run before the run-time library's own constructors
#endif
    for (const auto& k : All)
      if (k.usable()) {
        current_ = &k;
        break;
      }
  }
  const TKernels& Kernels() const { return current_->kernels; }
  const char* Name() const { return current_->name; }
  // Switches to the variant of this name when the processor runs it;
  // returns the previous name.
  const char* Use(const char* Name) {
    const char* previous = current_->name;
    for (const auto& k : all_)
      if (std::strcmp(k.name, Name) == 0 && k.usable()) current_ = &k;
    return previous;
  }

 private:
  const TNamedKernels<TKernels> (&all_)[N];
  const TNamedKernels<TKernels>* current_;
};

}  // namespace QEL_matrix::detail
