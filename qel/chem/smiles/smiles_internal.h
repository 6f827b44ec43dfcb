// What the SMILES reader and writer share: the organic subset and its
// normal valences, and the Kekule assignment of aromatic bonds.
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

// A bond between two atoms of a graph numbered 0..n-1.
struct TEdge {
  int32_t A, B;
};

// Chooses edges so that every atom with Need[i] lies on exactly one of them
// and no other atom on any, preferring Edges in the order given; returns
// the chosen edge indices, or false when no such choice exists (or the
// search gives up after a bounded number of steps).
bool PerfectMatching(int32_t NAtoms, const std::vector<bool>& Need, const std::vector<TEdge>& Edges,
                     std::vector<int32_t>& Chosen);

}  // namespace QEL_smiles::detail
