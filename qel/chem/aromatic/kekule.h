// Kekule structures as perfect matchings: which bonds of an aromatic set
// become double so that every atom that needs one gets exactly one.
#pragma once

#include <cstdint>
#include <vector>

namespace QEL_aromatic {

// A bond between two atoms of a graph numbered 0..n-1.
struct TEdge {
  int32_t A, B;
};

// Chooses edges so that every atom with Need[i] lies on exactly one of them
// and no other atom on any, trying Edges in the order given; Chosen
// receives the chosen edge indices in increasing order. False when no such
// choice exists, or when the backtracking search (the atom with fewest
// open options decides first) gives up after two million steps, which
// bounds the time on hostile input.
bool PerfectMatching(int32_t NAtoms, const std::vector<bool>& Need, const std::vector<TEdge>& Edges,
                     std::vector<int32_t>& Chosen);

}  // namespace QEL_aromatic
