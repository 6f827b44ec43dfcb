// Test helper: the same structure under another atom numbering and bond
// order, its stereo carried over.
#pragma once

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include <qel/chem/cstruct/ctab.h>
#include <qel/chem/smiles/stereo.h>

namespace QEL_smiles::smilestest {

// Owns the renumbered table on the heap; Tab is created with the struct, so it is never null.
// Stereo refers to the new atom numbers.
struct TShuffled {
  std::unique_ptr<QEL_cstruct::TCTab> Tab = std::make_unique<QEL_cstruct::TCTab>();
  TMolStereo Stereo;
};

inline TShuffled Shuffled(const QEL_cstruct::TCTab& T, const TMolStereo& S, uint32_t Seed) {
  using namespace QEL_cstruct;
  std::mt19937 rng(Seed);
  const int32_t n = T.NAtoms();
  // perm and inv are 1-based, and slot 0 stays 0. For example, a shuffled order {3,1,2} gives
  // perm[3]=1, perm[1]=2, perm[2]=3 and inv[1]=3, inv[2]=1, inv[3]=2.
  std::vector<int32_t> perm(size_t(n) + 1, 0), inv(size_t(n) + 1, 0);  // perm[old] = new
  std::vector<int32_t> order(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) order[size_t(i)] = i + 1;
  std::shuffle(order.begin(), order.end(), rng);
  for (int32_t i = 0; i < n; ++i) perm[size_t(order[size_t(i)])] = i + 1, inv[size_t(i + 1)] = order[size_t(i)];
  TShuffled out;
  for (int32_t i = 1; i <= n; ++i) {
    CTElem e = T.GetAtomEntries(inv[size_t(i)]);
    // The copied entry still holds the old connections; they are cleared so that only the bonds
    // added below exist.
    e.Conn.fill(0);
    e.BondType.fill(0);
    out.Tab->AddAtom(e);
  }
  struct TB {
    int32_t A, B, Type;
  };
  std::vector<TB> bonds;
  // Testing b > a takes each bond once, from its lower end; empty slots give 0 and fail the test.
  for (int32_t a = 1; a <= n; ++a)
    for (int32_t k = 1; k <= MaxConn; ++k)
      if (const int32_t b = T.GetConnTo(a, k); b > a) bonds.push_back({perm[size_t(a)], perm[size_t(b)], T.GetTypConn(a, k)});
  std::shuffle(bonds.begin(), bonds.end(), rng);
  for (const TB& b : bonds) {
    // Random direction also varies the slot order at each atom.
    if (rng() & 1u) out.Tab->MakeConnection(b.A, b.B, b.Type);
    else out.Tab->MakeConnection(b.B, b.A, b.Type);
  }
  for (int32_t a = 1; a <= n; ++a) {
    const TChirality c = S.AtomChirality(a);
    if (c == ctNone) continue;
    // Chirality is relative to slot order, so the old reference order is mapped into the new
    // numbers and compared with the new one; an odd permutation flips the descriptor. Entry 0, the
    // hydrogen or lone pair, stays 0.
    std::vector<int32_t> ref = StereoReferenceOrder(T, a);
    for (int32_t& x : ref) x = x == 0 ? 0 : perm[size_t(x)];
    const std::vector<int32_t> now = StereoReferenceOrder(*out.Tab, perm[size_t(a)]);
    out.Stereo.Chiral[size_t(perm[size_t(a)] - 1)] = OddPermutation(ref, now) ? Inverted(c) : c;
  }
  // Double-bond stereo names only atoms, so renumbering them is enough and Cis is unchanged.
  for (TDoubleBondStereo d : S.DoubleBonds) {
    d.A = perm[size_t(d.A)], d.B = perm[size_t(d.B)], d.RefA = perm[size_t(d.RefA)], d.RefB = perm[size_t(d.RefB)];
    out.Stereo.DoubleBonds.push_back(d);
  }
  return out;
}

}  // namespace QEL_smiles::smilestest
