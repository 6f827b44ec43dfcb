/*
 * Answers processor-identification questions from CPUID registers, read through the single Query
 * step. Query either runs the real instruction or asks a backend installed with SetBackend. It
 * checks that CPUID exists, then compares the requested level with the highest level of its range,
 * standard or extended, before reading. The public functions slice and decode the returned
 * registers. CPU_Count, CPU_Speed and CPU_FDIVBugPresent bypass Query, and CPU_IDSupport turns
 * Query's error into false.
 */
#include <qel/base/cpuid/cpuid.h>
#include <qel/base/cpuid/cpuid_internal.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
// Defined only for x86 and x86-64. Elsewhere the real path reports no CPUID, reads zero registers,
// and CPU_Speed returns 0.
#define QEL_HAVE_CPUID 1
#endif

namespace QEL_cpuid {

const std::array<const char*, 32> CPUFeatureNames = {
    "Floating Point Unit",
    "V86 Mode Extensions",
    "Debug Extensions - I/O breakpoints supported",
    "Page Size Extensions (4 MB pages supported)",
    "Time Stamp Counter and RDTSC instruction are available",
    "Model Specific Registers",
    "Physical Address Extensions (36-bit address, 2MB pages)",
    "Machine Check Exception supported",
    "Compare Exchange Eight Byte instruction available",
    "Local APIC present (multiprocessor operation support)",
    "Fast system calls (AMD only)",
    "Fast system calls",
    "Memory Type Range Registers",
    "Page Global Enable",
    "Machine Check Architecture",
    "Conditional MOVe instructions",
    "Page Attribute Table",
    "36 bit Page Size Extensions",
    "Processor Serial Number",
    "Cache Flush",
    "reserved",
    "Debug Trace Store",
    "ACPI support",
    "MultiMedia Extensions",
    "FXSAVE and FXRSTOR instructions",
    "SSE instructions",
    "SSE2 (WNI) instructions",
    "self snoop",
    "reserved",
    "Automatic clock control",
    "IA64 instructions",
    // Bit 31 of the standard flags; 3DNow! lives in the extended ones.
    "Pending Break Enable",
};

namespace internal {

namespace {

// The one backend consulted by every query, created on first call. Its Registers function is empty
// until SetBackend installs one, which means the real processor.
TBackend& Backend() {
  static TBackend backend;
  return backend;
}

bool RealSupported() {
#ifdef QEL_HAVE_CPUID
  // On 32-bit x86 this tests the ID bit of the flags register; on x86-64
  // CPUID is always there.
  return __get_cpuid_max(0, nullptr) != 0;
#else
  return false;
#endif
}

TRegisters RealRegisters(uint32_t Level) {
  TRegisters r;
#ifdef QEL_HAVE_CPUID
  // Sub-leaf 0 is passed so that ECX is defined for levels that take one.
  __cpuid_count(Level, 0, r.EAX, r.EBX, r.ECX, r.EDX);
#else
  (void)Level;
#endif
  return r;
}

// The backend's Supported flag counts only when it also has a Registers function, so installing an
// empty TBackend restores the real check.
bool Supported() { return Backend().Registers ? Backend().Supported : RealSupported(); }

TRegisters Registers(uint32_t Level) {
  return Backend().Registers ? Backend().Registers(Level) : RealRegisters(Level);
}

}  // namespace

void SetBackend(const TBackend& B) { Backend() = B; }

TRegisters Query(uint32_t Level, int Repeat) {
  if (!Supported()) throw EQELCpuIdError("Cannot acquire CPU information (CPUID not supported)");
  // The highest level of the range that Level belongs to.
  const uint32_t highest = Registers(Level & 0x80000000u).EAX;
  // A base answer without the top bit, such as 1, means there are no extended levels, so every
  // extended Level is refused.
  if (Level > highest || (highest & 0x80000000u) != (Level & 0x80000000u))
    throw EQELCpuIdError("CPUID: execution level not supported");
  TRegisters r;
  // Runs at least once even when Repeat is below 1; only the last run's registers are kept.
  for (int i = 0; i < (Repeat < 1 ? 1 : Repeat); ++i) r = Registers(Level);
  return r;
}

}  // namespace internal

using internal::Query;

bool CPU_IDSupport() {
  try {
    Query(0);
    return true;
  } catch (const EQELCpuIdError&) {
    return false;
  }
}

int32_t CPU_Count() {
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf returns -1 on failure, so anything below 1 becomes 1.
  return n < 1 ? 1 : int32_t(n);
}

namespace {

std::string RegisterBytes(uint32_t r) {
  std::string s;
  // The lowest byte comes first, so EBX holding 'G','e','n','u' from low to high yields "Genu".
  for (int i = 0; i < 4; ++i) s += char((r >> (8 * i)) & 0xFF);
  return s;
}

}  // namespace

std::string CPU_VendorString() {
  const auto r = Query(0);
  // The vendor characters lie in EBX, EDX, ECX, in that order.
  std::string s = RegisterBytes(r.EBX) + RegisterBytes(r.EDX) + RegisterBytes(r.ECX);
  // Counted as a string: a zero byte ends it.
  s.resize(s.find('\0') == std::string::npos ? s.size() : s.find('\0'));
  // A zero byte inside the 12 makes the string short, and then "Unknown" is returned.
  return s.size() < 12 ? "Unknown" : s;
}

std::string MarketNameFromBytes(const std::string& Bytes) {
  size_t b = 0, e = Bytes.size();
  while (b < e && static_cast<unsigned char>(Bytes[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(Bytes[e - 1]) <= 32) --e;
  // Bytes up to 32, which includes blanks and zero padding, are stripped from both ends. All 48
  // zero bytes therefore give "".
  std::string s = Bytes.substr(b, e - b);
  // Any control byte left inside the trimmed name makes the whole answer "unknown"; inner blanks
  // are kept.
  for (char c : s)
    if (static_cast<unsigned char>(c) < 32) return "unknown";
  return s;
}

std::string CPU_MarketName() {
  std::string bytes;
  for (uint32_t level = 0x80000002u; level <= 0x80000004u; ++level) {
    const auto r = Query(level);
    bytes += RegisterBytes(r.EAX) + RegisterBytes(r.EBX) + RegisterBytes(r.ECX) + RegisterBytes(r.EDX);
  }
  return MarketNameFromBytes(bytes);
}

uint32_t CPU_Signature() { return Query(1).EAX; }
uint32_t CPU_FeatureSet() { return Query(1).EDX; }
uint32_t CPU_ExtendedFeatureSet() { return Query(0x80000001u).EDX; }
int32_t CPU_BrandID() { return int32_t(Query(1).EBX & 0xFF); }

TCPUSignature DecodeSignature(uint32_t s) {
  TCPUSignature f;
  f.Stepping = int32_t(s & 15);
  f.Model = int32_t((s >> 4) & 15);
  f.Family = int32_t((s >> 8) & 15);
  f.Type = int32_t((s >> 12) & 3);
  f.ExModel = int32_t((s >> 16) & 15);
  f.ExFamily = int32_t((s >> 20) & 255);
  return f;
}

int32_t DisplayFamily(const TCPUSignature& s) { return s.Family == 15 ? s.Family + s.ExFamily : s.Family; }

int32_t DisplayModel(const TCPUSignature& s) {
  // For family 15 with model 1 and extended model 2, this gives (2 << 4) + 1 = 0x21.
  return s.Family == 6 || s.Family == 15 ? (s.ExModel << 4) + s.Model : s.Model;
}

int32_t CPU_Type() { return DecodeSignature(CPU_Signature()).Type; }
int32_t CPU_Family() { return DecodeSignature(CPU_Signature()).Family; }
int32_t CPU_ExFamily() { return DecodeSignature(CPU_Signature()).ExFamily; }
int32_t CPU_Model() { return DecodeSignature(CPU_Signature()).Model; }
int32_t CPU_ExModel() { return DecodeSignature(CPU_Signature()).ExModel; }
int32_t CPU_Stepping() { return DecodeSignature(CPU_Signature()).Stepping; }
bool CPU_OverDrive() { return CPU_Type() == 1; }

std::string CPU_SerialNumber() {
  const auto r = Query(1);
  char buf[32];
  // Three eight-digit fields plus the terminator fit in 32 bytes.
  std::snprintf(buf, sizeof buf, "%08X%08X%08X", unsigned(r.EAX), unsigned(r.EDX), unsigned(r.ECX));
  return buf;
}

double CPU_Speed(uint32_t Delay) {
#ifdef QEL_HAVE_CPUID
  if (Delay == 0) return 0;
  using Clock = std::chrono::steady_clock;
  // Start on a fresh clock reading so that the interval is not cut short by
  // a stale one.
  const Clock::time_point t0 = Clock::now();
  const uint64_t c0 = __rdtsc();
  std::this_thread::sleep_until(t0 + std::chrono::milliseconds(Delay));
  const uint64_t c1 = __rdtsc();
  const Clock::time_point t1 = Clock::now();
  const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
  if (!(us > 0)) return 0;
  // Ticks per microsecond equal MHz. For example, 60,000,000 ticks over 20,000 µs gives 3000. The
  // measured us is used rather than Delay, because the sleep may run long.
  return double(c1 - c0) / us;
#else
  (void)Delay;
  return 0;
#endif
}

bool CPU_FDIVBugPresent() {
  // volatile keeps the compiler from folding the division away.
  volatile long double x = 4195835.0L, y = 3145727.0L;
  // Any nonzero remainder from this round trip is reported as the fault.
  const long double r = y * (x / y) - x;
  return r != 0;
}

}  // namespace QEL_cpuid
