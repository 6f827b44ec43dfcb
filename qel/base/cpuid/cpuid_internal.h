// The one step through which every register query goes, and a way for tests
// to put a simulated processor behind it.
#pragma once

#include <cstdint>
#include <functional>

namespace QEL_cpuid::internal {

struct TRegisters {
  uint32_t EAX = 0, EBX = 0, ECX = 0, EDX = 0;
};

// Runs CPUID with Level (sub-leaf 0) Repeat times and returns the registers of
// the last run; raises when CPUID is missing or the level is not offered.
TRegisters Query(uint32_t Level, int Repeat = 1);

// A simulated processor: Supported tells whether it has CPUID, Registers
// answers one level. Installing an empty backend restores the real one.
struct TBackend {
  bool Supported = true;
  std::function<TRegisters(uint32_t Level)> Registers;
};
void SetBackend(const TBackend& Backend);

}  // namespace QEL_cpuid::internal
