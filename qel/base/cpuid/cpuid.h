// Processor identification: vendor and marketing names, the signature and
// its fields, feature flags, processor count, clock measurement.
//
// On x86 the answers come from the CPUID instruction, which is always present
// on x86-64 (on 32-bit x86 its presence is tested by toggling bit 21 of the
// flags register). Each query asks for one CPUID level and first checks that
// the processor offers it (level 0 reports the highest standard level,
// 80000000h the highest extended one); otherwise it raises
// EQELCpuIdError "CPUID: execution level not supported". On processors
// without CPUID (and on other architectures) every query raises "Cannot
// acquire CPU information (CPUID not supported)", except CPU_IDSupport,
// CPU_Count, CPU_Speed and CPU_FDIVBugPresent, which always answer.
//
// CPU_Speed counts time-stamp ticks over a wall-clock interval measured with
// the monotonic clock; it sleeps rather than spins and leaves the priorities
// of the process alone. On processors with an invariant time-stamp counter
// (all current x86-64) the result is the counter's nominal rate, not the
// momentary clock of a core under frequency scaling.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <qel/base/qelbase/qelbase.h>

namespace QEL_cpuid {

using QEL_qelbase::EQELCpuIdError;

// The bits of the standard feature flags (level 1, EDX), bit 0 first. The
// last name is historical: bit 31 of this register is "Pending Break Enable";
// 3DNow! is bit 31 of the extended flags (CPU_ExtendedFeatureSet).
enum TCPUFeatures : uint8_t {
  cpuft_fpu, cpuft_vme, cpuft_de, cpuft_pse, cpuft_tsc, cpuft_msr, cpuft_pae, cpuft_mce,
  cpuft_cx8, cpuft_apic, cpuft_sepamd, cpuft_sep, cpuft_mtrr, cpuft_pge, cpuft_mca, cpuft_cmov,
  cpuft_pat, cpuft_pse36, cpuft_serial, cpuft_clflush, cpuft_reserved1, cpuft_dts, cpuft_acpi, cpuft_mmx,
  cpuft_xsr, cpuft_simd, cpuft_simd2, cpuft_ss, cpuft_reserved2, cpuft_tm, cpuft_ia64, cpuft_3dnow
};

// A description of each feature bit.
extern const std::array<const char*, 32> CPUFeatureNames;

bool CPU_IDSupport();
// The number of processors the operating system has online.
int32_t CPU_Count();
// The 12 vendor characters ("GenuineIntel", "AuthenticAMD", ...), "Unknown"
// when fewer result.
std::string CPU_VendorString();
// The marketing name, trimmed of blanks and zero bytes; "unknown" when it
// holds other control characters.
std::string CPU_MarketName();
uint32_t CPU_Signature();           // level 1 EAX
uint32_t CPU_FeatureSet();          // level 1 EDX
uint32_t CPU_ExtendedFeatureSet();  // level 80000001h EDX
int32_t CPU_BrandID();              // low byte of level 1 EBX
// Fields of the signature (0 when the signature is 0).
int32_t CPU_Type();
int32_t CPU_Family();
int32_t CPU_ExFamily();
int32_t CPU_Model();
int32_t CPU_ExModel();
int32_t CPU_Stepping();
bool CPU_OverDrive();  // processor type 1
// 24 upper-case hex digits: EAX, EDX and ECX of level 1.
std::string CPU_SerialNumber();
// The time-stamp counter rate in MHz, measured over Delay milliseconds; 0
// when Delay is 0 or there is no time-stamp counter.
double CPU_Speed(uint32_t Delay);
// Whether division shows the historic fault of some early processors.
bool CPU_FDIVBugPresent();

// The fields of a signature s; the helpers above apply them to the running
// processor's.
struct TCPUSignature {
  int32_t Stepping = 0, Model = 0, Family = 0, Type = 0, ExModel = 0, ExFamily = 0;
};
TCPUSignature DecodeSignature(uint32_t s);
// The family and model as the vendors display them: the extended family
// added for family 15, the extended model prefixed for families 6 and 15.
int32_t DisplayFamily(const TCPUSignature& s);
int32_t DisplayModel(const TCPUSignature& s);
// The marketing name from the 48 bytes of levels 80000002h..80000004h.
std::string MarketNameFromBytes(const std::string& Bytes);

}  // namespace QEL_cpuid
