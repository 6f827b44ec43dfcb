// IUPAC identifiers of a structure: the standard InChI and its InChIKey,
// computed by the IUPAC InChI library from the connection table.
//
// What the library is given: every atom with its element, isotope (where
// it differs from the element's nominal mass), charge and implicit
// hydrogens (TCTab::NrHAtoms less explicit hydrogen neighbours); every bond
// with its stored type (4 as alternating); tetrahedral centres and double
// bonds of the stereo descriptors as 0-D parities. Coordinates are not
// passed, so stereo comes only from the descriptors. Standard InChI
// reports no radicals from hydrogen counts alone: [CH3] is methane less a
// hydrogen, as the library sees it.
//
// Failures (an atom without element, a structure the library refuses) raise
// EQELInChIError with the library's message.
#pragma once

#include <string>

#include <qel/base/qelbase/errors.h>
#include <qel/chem/cstruct/ctab.h>
#include <qel/chem/smiles/stereo.h>

namespace QEL_inchi {

class EQELInChIError : public QEL_qelbase::EQELError {
  using EQELError::EQELError;
};

// "InChI=1S/..."; an empty table gives "".
std::string CalcInChI(const QEL_cstruct::TCTab& Tab, const QEL_smiles::TMolStereo* Stereo = nullptr);
// The 27-character key of an InChI text.
std::string InChIKeyOf(const std::string& InChI);
// The key of a structure: InChIKeyOf(CalcInChI(...)); "" for an empty table.
std::string CalcInChIKey(const QEL_cstruct::TCTab& Tab, const QEL_smiles::TMolStereo* Stereo = nullptr);

}  // namespace QEL_inchi
