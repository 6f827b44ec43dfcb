/*
 * Probes the x86 CPU once, through a function-local static, for the instruction sets the checksum
 * kernels need; on other targets both queries answer false.
 */
#include <qel/base/dstruct/checksum_kernels_internal.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace QEL_dstruct::kernels {

#if defined(__x86_64__) || defined(__i386__)

namespace {

struct Features {
  bool pclmul = false, sse41 = false, ssse3 = false, sha = false;
  Features() {
    unsigned a, b, c, d;
    if (__get_cpuid(1, &a, &b, &c, &d)) {
      pclmul = c & (1u << 1);
      ssse3 = c & (1u << 9);
      sse41 = c & (1u << 19);
    }
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) sha = b & (1u << 29);
  }
};

const Features& Cpu() {
  static const Features f;
  return f;
}

}  // namespace

// The folding kernel is compiled for PCLMUL together with SSE4.1, so both flags are required.
bool CpuHasPclmul() { return Cpu().pclmul && Cpu().sse41; }
bool CpuHasShaNi() { return Cpu().sha && Cpu().ssse3 && Cpu().sse41; }

#else

bool CpuHasPclmul() { return false; }
bool CpuHasShaNi() { return false; }

#endif

}  // namespace QEL_dstruct::kernels
