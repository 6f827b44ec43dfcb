// 2-D layout through CoordgenLibs' sketcher.
#include <qel/chem/layout2d/layout2d.h>

#include <coordgen/sketcherMinimizer.h>

#include <vector>

namespace QEL_layout2d {

using namespace QEL_cstruct;

namespace {

// Coordgen's bonds are 50 units long.
constexpr double kCoordgenBond = 50.0;

// The static local runs its initialiser once, so the template directory is set before the first
// layout, and only when the build defines the macro.
void LoadTemplatesOnce() {
  static const bool done = [] {
#ifdef QEL_COORDGEN_TEMPLATE_DIR
    sketcherMinimizer::setTemplateFileDir(QEL_COORDGEN_TEMPLATE_DIR);
#endif
    return true;
  }();
  (void)done;
}

}  // namespace

void CalcCoords2D(TCTab& Tab, const QEL_smiles::TMolStereo* Stereo) {
  const int32_t n = Tab.NAtoms();
  if (n == 0) return;
  LoadTemplatesOnce();
  sketcherMinimizer minimizer;
  // The minimizer owns the molecule, its atoms and bonds once initialised.
  auto* mol = new sketcherMinimizerMolecule();
  // atoms[a-1] is the sketcher atom of table atom a; it is read back for coordinates at the end.
  std::vector<sketcherMinimizerAtom*> atoms;
  for (int32_t a = 1; a <= n; ++a) {
    sketcherMinimizerAtom* x = mol->addNewAtom();
    x->setAtomicNumber(Tab.GetAtNum(a));
    x->charge = Tab.GetCharge(a);
    atoms.push_back(x);
  }
  // An (n+1) by (n+1) table indexed by 1-based atoms, filled at both [a][b] and [b][a], lets a
  // stereo descriptor find its bond whichever end it names first.
  std::vector<std::vector<sketcherMinimizerBond*>> bondOf(size_t(n) + 1, std::vector<sketcherMinimizerBond*>(size_t(n) + 1, nullptr));
  for (int32_t a = 1; a <= n; ++a)
    for (int32_t k = 1; k <= MaxConn; ++k) {
      const int32_t b = Tab.GetConnTo(a, k);
      // Skipping b <= a adds each bond once, from its lower-numbered atom.
      if (b <= a || b > n) continue;
      sketcherMinimizerBond* bond = mol->addNewBond(atoms[size_t(a - 1)], atoms[size_t(b - 1)]);
      const int32_t t = Tab.GetTypConn(a, k);
      // Types other than 1 to 3, such as 4, are sent as single bonds.
      bond->setBondOrder(t >= 1 && t <= 3 ? t : 1);
      bondOf[size_t(a)][size_t(b)] = bondOf[size_t(b)][size_t(a)] = bond;
    }
  // Stereo is attached only after initialize, once the minimizer has taken the molecule with all
  // its bonds.
  minimizer.initialize(mol);
  if (Stereo != nullptr)
    for (const QEL_smiles::TDoubleBondStereo& d : Stereo->DoubleBonds) {
      // Indices are range-checked before they address atoms and bondOf.
      if (d.A < 1 || d.A > n || d.B < 1 || d.B > n || d.RefA < 1 || d.RefA > n || d.RefB < 1 || d.RefB > n) continue;
      sketcherMinimizerBond* bond = bondOf[size_t(d.A)][size_t(d.B)];
      if (bond == nullptr || Tab.CheckConnect(d.A, d.RefA) == 0 || Tab.CheckConnect(d.B, d.RefB) == 0) continue;
      sketcherMinimizerBondStereoInfo info;
      // The info's first atom belongs to the bond's start atom.
      const bool forward = bond->startAtom == atoms[size_t(d.A - 1)];
      info.atom1 = atoms[size_t((forward ? d.RefA : d.RefB) - 1)];
      info.atom2 = atoms[size_t((forward ? d.RefB : d.RefA) - 1)];
      info.stereo = d.Cis ? sketcherMinimizerBondStereoInfo::cis : sketcherMinimizerBondStereoInfo::trans;
      bond->setStereoChemistry(info);
      bond->setAbsoluteStereoFromStereoInfo();
    }
  minimizer.runGenerateCoordinates();
  // With BondLength2D 1.5 and coordgen's 50, scale is 0.03, so a 50-unit bond comes out 1.5 long.
  const double scale = BondLength2D / kCoordgenBond;
  for (int32_t a = 1; a <= n; ++a) {
    const sketcherMinimizerPointF p = atoms[size_t(a - 1)]->getCoordinates();
    Tab.SetCoords(a, 1, p.x() * scale);
    Tab.SetCoords(a, 2, p.y() * scale);
    Tab.SetCoords(a, 3, 0.0);
  }
}

// Returns false without touching Tab when it is empty or already has coordinates; otherwise lays
// it out and returns true.
bool EnsureCoords2D(TCTab& Tab, const QEL_smiles::TMolStereo* Stereo) {
  if (Tab.NAtoms() == 0 || Tab.GetCoordsPresent()) return false;
  CalcCoords2D(Tab, Stereo);
  return true;
}

}  // namespace QEL_layout2d
