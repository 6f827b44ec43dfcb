// Stereo descriptors of a connection table, kept beside it: tetrahedral
// centres and the configuration of double bonds, both stated relative to the
// table's own neighbour order so that they survive any text they came from.
//
// Tetrahedral centre a: look from the first neighbour of a's reference
// order towards a; the others, in reference order, turn anticlockwise
// (ctAnticlockwise, "@") or clockwise (ctClockwise, "@@"). The reference
// order is an implicit hydrogen (or, with three neighbours and no hydrogen,
// the lone pair) first, then the connection slots 1..10 in slot order.
//
// Double bond A=B: RefA is a neighbour of A other than B, RefB one of B
// other than A; Cis says whether they lie on the same side.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <qel/chem/cstruct/ctab.h>

namespace QEL_smiles {

enum TChirality : int8_t { ctNone = 0, ctAnticlockwise = 1, ctClockwise = 2 };

struct TDoubleBondStereo {
  int32_t A = 0, B = 0;
  int32_t RefA = 0, RefB = 0;
  bool Cis = false;
};

struct TMolStereo {
  std::array<TChirality, QEL_cstruct::MaxAtoms> Chiral{};  // entry a-1 for atom a
  std::vector<TDoubleBondStereo> DoubleBonds;

  TChirality AtomChirality(int32_t a) const {
    return a >= 1 && a <= QEL_cstruct::MaxAtoms ? Chiral[size_t(a - 1)] : ctNone;
  }
  bool Empty() const;
  void Clear();
};

// The reference order of atom a's neighbours: 0 stands for the implicit
// hydrogen or lone pair when a has exactly three neighbours, or exactly one
// implicit hydrogen, and comes first; then the connection slots in order.
std::vector<int32_t> StereoReferenceOrder(const QEL_cstruct::TCTab& Tab, int32_t a);

// Whether the permutation taking Order onto Other (the same numbers in
// another order) is odd. Both must hold the same numbers.
bool OddPermutation(const std::vector<int32_t>& Order, const std::vector<int32_t>& Other);

// ctAnticlockwise <-> ctClockwise.
TChirality Inverted(TChirality c);

}  // namespace QEL_smiles
