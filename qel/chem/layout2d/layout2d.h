// 2-D coordinates for structures that have none (those read from SMILES),
// laid out by CoordgenLibs: rings from its templates and ring-fusion rules,
// chains zigzag, fragments side by side, double-bond stereo kept where the
// descriptors give it; then a force-field pass against clashes.
//
// Coordinates are in angstrom with bonds about 1.5 long, as drawn
// structures in MDL files usually are; z is 0. The randomised layout
// improvement of the drawing (TChemGraph) stays available on top.
#pragma once

#include <qel/chem/cstruct/ctab.h>
#include <qel/chem/smiles/stereo.h>

namespace QEL_layout2d {

inline constexpr double BondLength2D = 1.5;

// Replaces the coordinates of every atom of Tab by a fresh 2-D layout.
// Nothing happens to an empty table.
void CalcCoords2D(QEL_cstruct::TCTab& Tab, const QEL_smiles::TMolStereo* Stereo = nullptr);

// Lays out Tab only when it has no coordinates; true when it did.
bool EnsureCoords2D(QEL_cstruct::TCTab& Tab, const QEL_smiles::TMolStereo* Stereo = nullptr);

}  // namespace QEL_layout2d
