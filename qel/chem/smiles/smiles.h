// SMILES text in and out of a connection table.
//
// ReadSmiles reads the OpenSMILES grammar as common toolkits write it: the
// organic subset (B C N O P S F Cl Br I, aromatic b c n o p s, and *),
// bracket atoms with isotope, element, chirality (@, @@, @TH1, @TH2),
// hydrogen count, charge (+, -, +2, ++) and atom class; bonds - = # : / \;
// branches; ring closures 0..9 and %10..%99; dot-separated fragments.
// Aromatic input is turned into a Kekule structure (a perfect matching of
// the atoms that need a double bond, found by backtracking), so the table
// holds bond types 1, 2 and 3 only; aromaticity is perceived again from the
// table when it is needed (aromatic.h). Hydrogens are implicit: an organic
// subset atom gets those that fill its lowest normal valence (B 3, C 4,
// N 3 or 5, O 2, P 3 or 5, S 2, 4 or 6, halogens 1), a bracket atom exactly
// those it states; where the table's valence model (TCTab::NrHAtoms) would
// count otherwise, the atom's HCount holds the number. The atom class is
// read and dropped; the atom weight is the isotope or the element's nominal
// mass number. Stereo goes into a TMolStereo (stereo.h).
//
// Refused, with EQELSmilesError naming the 1-based position in the text:
// syntax errors, unknown elements, unclosed rings and branches, a bond
// entered twice or to the atom itself, quadruple bonds, aromatic atoms that
// admit no Kekule structure, and structures beyond the table's limits (63
// atoms, 10 bonds per atom). The table is cleared before reading and left
// empty on error.
//
// WriteSmiles writes canonical SMILES: the same text for the same structure
// whatever its atom order, with aromatic rings (as aromatic.h perceives
// them) in lower case, and isotopes, charges, hydrogen counts, tetrahedral
// and double-bond stereo where they are set. Atoms are ranked by iterated
// neighbourhood invariants with ties broken one at a time; symmetric
// stereocentres whose ranks only the stereo itself could separate may get
// either of two equivalent texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <qel/base/qelbase/errors.h>
#include <qel/chem/cstruct/ctab.h>
#include <qel/chem/smiles/stereo.h>

namespace QEL_smiles {

class EQELSmilesError : public QEL_qelbase::EQELError {
 public:
  EQELSmilesError(const std::string& Message, int32_t Position)
      : EQELError(Message), position_(Position) {}
  // 1-based position in the text of the character at fault.
  int32_t Position() const { return position_; }

 private:
  int32_t position_;
};

// Reads one SMILES (leading and trailing blanks allowed; an empty text is
// an empty structure) into Tab and, when given, its stereo into Stereo.
void ReadSmiles(std::string_view Text, QEL_cstruct::TCTab& Tab, TMolStereo* Stereo = nullptr);

// Canonical SMILES of Tab; with Stereo, isomeric.
std::string WriteSmiles(const QEL_cstruct::TCTab& Tab, const TMolStereo* Stereo = nullptr);

// A line of a SMILES file split into the SMILES and the name after the
// first blank or tab (leading blanks of the name removed, end of line kept
// out); returns false for a blank line or a comment starting with '#'.
bool SplitSmilesLine(std::string_view Line, std::string_view& Smiles, std::string_view& Name);

}  // namespace QEL_smiles
