// qel cpu: what the processor says about itself, in the manner of the first
// lines of lscpu: architecture, processor count, vendor, model name, family,
// model, stepping, signature, feature flags and the measured clock. One
// "key TAB value" record per line.
#include <cstdio>
#include <iostream>
#include <string>

#include <qel/base/cpuid/cpuid.h>
#include "command.h"
#include "options.h"

namespace qel_tool {

namespace {

using namespace QEL_cpuid;

// The short names the operating system gives the standard feature bits
// (empty for the reserved ones).
const char* const kFlagNames[32] = {"fpu",  "vme",   "de",   "pse",  "tsc",     "msr", "pae",  "mce",
                                    "cx8",  "apic",  "",     "sep",  "mtrr",    "pge", "mca",  "cmov",
                                    "pat",  "pse36", "pn",   "clflush", "",     "dts", "acpi", "mmx",
                                    "fxsr", "sse",   "sse2", "ss",   "ht",      "tm",  "ia64", "pbe"};

const char* Architecture() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__i386__)
  return "i386";
#elif defined(__aarch64__)
  return "aarch64";
#else
  return "unknown";
#endif
}

void Row(const std::string& key, const std::string& value) { std::cout << key << "\t" << value << "\n"; }

int Run(const Args& args) {
  uint32_t delay = 100;
  for (size_t k = 0; k < args.size(); ++k) {
    if (args[k] == "--delay" && k + 1 < args.size()) {
      delay = static_cast<uint32_t>(ReadInt(args[++k], 0, 10000, "--delay"));
    } else {
      return UsageError("cpu: unknown argument '" + args[k] + "'");
    }
  }
  Row("Architecture", Architecture());
  Row("CPU(s)", std::to_string(CPU_Count()));
  if (CPU_IDSupport()) {
    try {
      Row("Vendor ID", CPU_VendorString());
      Row("Model name", CPU_MarketName());
    } catch (const EQELCpuIdError& e) {
      std::cerr << "qel cpu: " << e.Message() << "\n";
    }
    try {
      const uint32_t signature = CPU_Signature();
      const TCPUSignature s = DecodeSignature(signature);
      Row("CPU family", std::to_string(DisplayFamily(s)));
      Row("Model", std::to_string(DisplayModel(s)));
      Row("Stepping", std::to_string(s.Stepping));
      char hex[16];
      std::snprintf(hex, sizeof hex, "%08X", unsigned(signature));
      Row("Signature", hex);
      const uint32_t features = CPU_FeatureSet();
      std::string flags;
      for (int bit = 0; bit < 32; ++bit)
        if ((features >> bit & 1u) && kFlagNames[bit][0] != 0) flags += std::string(flags.empty() ? "" : " ") + kFlagNames[bit];
      Row("Flags", flags);
    } catch (const EQELCpuIdError& e) {
      std::cerr << "qel cpu: " << e.Message() << "\n";
    }
  } else {
    std::cerr << "qel cpu: the processor does not identify itself (no CPUID)\n";
  }
  const double mhz = CPU_Speed(delay);
  if (mhz > 0) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", mhz);
    Row("CPU MHz", text);
  }
  return 0;
}

const CommandRegistrar cpu_command(
    {"cpu", "cpu [--delay MS]",
     "the processor: vendor, model, family/model/stepping, flags, clock over MS ms (100)",
     Run});

}  // namespace

}  // namespace qel_tool
