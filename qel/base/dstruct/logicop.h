// Bitwise combination of two equally long byte runs, shared by the bit field
// and the byte matrix. With a the own byte and b the other's, the operations
// are a and b, a or b, a xor b, a and not b, a or not b, a xor not b.
#pragma once

#include <cstddef>
#include <cstdint>

namespace QEL_dstruct {

enum TLogicOp { loAND, loOR, loXOR, loANDNot, loORNot, loXORNot };

// Own[i] := Own[i] op Other[i] for i < Count.
void CombineBytes(uint8_t* Own, const uint8_t* Other, size_t Count, TLogicOp Op);

}  // namespace QEL_dstruct
