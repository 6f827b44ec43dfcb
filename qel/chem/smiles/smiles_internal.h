// What the SMILES reader and writer share: the organic subset and its
// normal valences.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace QEL_smiles::detail {

// Normal valences of the organic subset, smallest first (0 ends the list);
// nullptr for elements outside it.
const std::array<int8_t, 3>* OrganicValences(int32_t Z);

// Implicit hydrogens of an organic-subset atom of bond-order sum s: what
// fills the lowest normal valence that is at least s (0 when none is).
int32_t OrganicImplicitH(int32_t Z, int32_t s);

// Whether an aromatic atom still has room for one double bond in its ring:
// v - s >= 1 for the lowest of its valences v >= s, where s counts its
// bonds (aromatic ones as 1) and hydrogens, and the valences are those of
// the element shifted by the charge (N+ 4, N- 2, C- 3, O+ 3, B- 4).
bool AromaticAtomNeedsDouble(int32_t Z, int32_t Charge, int32_t s);

}  // namespace QEL_smiles::detail
