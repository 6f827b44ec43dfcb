// Aromaticity perception over a connection table, without touching it: the
// stored bond types stay Kekule (or whatever the source gave), and the
// result says which atoms and bonds are aromatic.
//
// Model (Hueckel 4n+2 over rings and fused ring systems):
//  - the rings are those of the table's minimum cycle basis (FindSSSR); a
//    ring is aromatic when every atom of it can take part and the pi
//    electrons of its atoms sum to 4n+2; so is any set of up to six rings
//    joined through shared bonds (a fused system: azulene, indolizine)
//    whose atoms sum to 4n+2, each atom counted once;
//  - electrons per atom: 1 for an atom with a double bond along a ring bond
//    (C, N, P, As, B, O+, S+, Se+); 2 for a lone pair -- N, P or As with
//    three single bonds (hydrogens included), O, S, Se or Te with two, C-
//    with three; 0 for C+, and for a carbon whose double bond leaves the
//    ring to N, O or S (pyridones, quinones); boron takes part only through
//    a double bond in the ring;
//  - an atom cannot take part with a triple bond, two double bonds, more
//    than three neighbours (hydrogens included; tetravalent sulfur or a
//    saturated carbon break the ring), an exocyclic double bond to carbon,
//    or an element outside those above;
//  - bonds of type 4 (aromatic in an MDL file) are first given a Kekule
//    assignment; when there is none they count as single.
// The aromatic bonds are the bonds of the aromatic rings and fused sets;
// the aromatic atoms their atoms.
//
// Where it differs from the default model of common toolkits (measured on
// the 5,000 NCI structures of first_5K.smi, 5 disagree): a fused set may
// hold a ring whose own count fails through carbonyl carbons (0 electrons)
// when the set reaches 4n+2 (large quinones come out more aromatic); the
// inner 16-ring path of porphyrins is not singled out (more aromatic); an
// N+=O in a ring and O+ bonded to a metal break the ring here (less
// aromatic); an exocyclic C=C stops a ring from being aromatic; fused sets
// are limited to six rings.
#pragma once

#include <array>
#include <cstdint>

#include <qel/chem/cstruct/ctab.h>

namespace QEL_aromatic {

struct TAromaticity {
  std::array<bool, QEL_cstruct::MaxAtoms> Atom{};       // entry a-1 for atom a
  std::array<uint64_t, QEL_cstruct::MaxAtoms> Bond{};   // bit b-1 of entry a-1 for the bond a-b

  bool IsAtom(int32_t a) const { return a >= 1 && a <= QEL_cstruct::MaxAtoms && Atom[size_t(a - 1)]; }
  bool IsBond(int32_t a, int32_t b) const {
    return a >= 1 && a <= QEL_cstruct::MaxAtoms && b >= 1 && b <= QEL_cstruct::MaxAtoms &&
           ((Bond[size_t(a - 1)] >> (b - 1)) & 1u) != 0;
  }
  bool Any() const;
};

TAromaticity PerceiveAromaticity(const QEL_cstruct::TCTab& Tab);

// The bond type an aromaticity-aware comparison sees: 4 for an aromatic
// bond, the stored type otherwise (an unmatched stored 4 as 1).
int32_t PerceivedBondType(const QEL_cstruct::TCTab& Tab, const TAromaticity& Arom, int32_t a, int32_t b);

// Replaces bonds of type 4 by a Kekule assignment of single and double
// bonds; false (table unchanged) when there is none.
bool KekulizeAromaticBonds(QEL_cstruct::TCTab& Tab);

}  // namespace QEL_aromatic
