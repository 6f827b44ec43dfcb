// The inner loops behind checksums.h, one per instruction set, and the
// processor checks that choose among them. Internal to the module.
#pragma once

#include <cstddef>
#include <cstdint>

namespace QEL_dstruct::kernels {

// Whether the running processor has the instructions (x86-64 only).
bool CpuHasPclmul();
bool CpuHasShaNi();

// The CRC-32 register over Len bytes, eight bytes per step from eight tables.
uint32_t CRC32Slice8(uint32_t CRC, const uint8_t* Data, size_t Len);
// The same by carry-less multiplication, for the first Len div 16 x 16 bytes;
// Len must be at least 64 and the processor must have PCLMUL and SSE4.1.
uint32_t CRC32Pclmul(uint32_t CRC, const uint8_t* Data, size_t Len);

// SHA-1 compression of Blocks consecutive 64-byte blocks into State.
void SHA1Portable(uint32_t State[5], const uint8_t* Data, size_t Blocks);
// The same with the SHA instructions (requires them, and SSSE3 and SSE4.1).
void SHA1ShaNi(uint32_t State[5], const uint8_t* Data, size_t Blocks);

}  // namespace QEL_dstruct::kernels
