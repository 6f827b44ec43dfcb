// Standard InChI through the IUPAC library's structure interface.
#include <qel/chem/inchi/inchi.h>

#include <inchi_api.h>

#include <cstring>
#include <vector>

#include <qel/chem/cdata/cdata.h>

namespace QEL_inchi {

using namespace QEL_cstruct;

// Fills one zeroed inchi_Atom per table atom (atom a at index a-1), adds 0-D stereo entries from
// the descriptors, then calls GetStdINCHI and copies its text and message out before FreeStdINCHI
// releases them.
std::string CalcInChI(const TCTab& Tab, const QEL_smiles::TMolStereo* Stereo) {
  const int32_t n = Tab.NAtoms();
  // An empty table returns "" without calling the library; CalcInChIKey relies on this to give ""
  // too.
  if (n == 0) return "";
  std::vector<inchi_Atom> atoms(static_cast<size_t>(n));
  for (int32_t a = 1; a <= n; ++a) {
    inchi_Atom& x = atoms[size_t(a - 1)];
    std::memset(&x, 0, sizeof x);
    const int32_t z = Tab.GetAtNum(a);
    if (z < 1) throw EQELInChIError("CalcInChI: atom " + std::to_string(a) + " has no element");
    const std::string sym = QEL_CData::CElemSymb(z);
    // Copying at most ATOM_EL_LEN-1 characters leaves the last byte as the zero written by memset,
    // so the name stays terminated.
    std::strncpy(x.elname, sym.c_str(), ATOM_EL_LEN - 1);
    const int32_t w = Tab.GetAtWeight(a);
    // The mass is passed only when it is stated and differs from IntAtWeight of the element, so
    // [13CH4] gives isotopic_mass 13 and the /i1+1 layer, while 0 leaves natural abundance.
    if (w != 0 && w != QEL_CData::IntAtWeight(z)) x.isotopic_mass = AT_NUM(w);
    x.charge = S_CHAR(Tab.GetCharge(a));
    // The library counts bonded hydrogen atoms itself, so each explicit hydrogen neighbour is
    // taken off the table's count to avoid counting it twice.
    int32_t h = Tab.NrHAtoms(a);
    for (int32_t k = 1; k <= MaxConn; ++k) {
      const int32_t b = Tab.GetConnTo(a, k);
      if (b < 1 || b > n) continue;
      // This comes before the b < a skip so that every hydrogen neighbour is subtracted, not only
      // those numbered above a.
      h -= Tab.GetAtNum(b) == 1;
      // Each bond once, at its lower-numbered atom.
      if (b < a) continue;
      x.neighbor[x.num_bonds] = AT_NUM(b - 1);
      const int32_t t = Tab.GetTypConn(a, k);
      // Types 1 to 3 pass as single, double and triple; any other stored type, such as 4, goes as
      // alternating, which is why Kekule and aromatic benzene give the same InChI.
      x.bond_type[x.num_bonds] = S_CHAR(t >= 1 && t <= 3 ? t : INCHI_BOND_TYPE_ALTERN);
      ++x.num_bonds;
    }
    // Index 0 holds the implicit hydrogens of no stated isotope; a hydrogen atom gets none, and a
    // count driven negative is clamped to 0.
    x.num_iso_H[0] = S_CHAR(Tab.GetAtNum(a) == 1 ? 0 : std::max(h, 0));
  }
  std::vector<inchi_Stereo0D> stereo;
  if (Stereo != nullptr) {
    for (int32_t a = 1; a <= n; ++a) {
      const QEL_smiles::TChirality c = Stereo->AtomChirality(a);
      const std::vector<int32_t> ref = QEL_smiles::StereoReferenceOrder(Tab, a);
      // Only centres with a chirality and exactly four reference neighbours become tetrahedral
      // entries.
      if (c == QEL_smiles::ctNone || ref.size() != 4) continue;
      inchi_Stereo0D s{};
      // Looking from the first neighbour the others turn clockwise: even.
      // The implicit hydrogen or lone pair is stood for by the centre.
      for (size_t i = 0; i < 4; ++i) s.neighbor[i] = AT_NUM((ref[i] == 0 ? a : ref[i]) - 1);
      s.central_atom = AT_NUM(a - 1);
      s.type = INCHI_StereoType_Tetrahedral;
      s.parity = c == QEL_smiles::ctClockwise ? INCHI_PARITY_EVEN : INCHI_PARITY_ODD;
      stereo.push_back(s);
    }
    for (const QEL_smiles::TDoubleBondStereo& d : Stereo->DoubleBonds) {
      // A descriptor whose atoms are not bonded as it says is dropped rather than passed on.
      if (Tab.CheckConnect(d.A, d.B) == 0 || Tab.CheckConnect(d.A, d.RefA) == 0 || Tab.CheckConnect(d.B, d.RefB) == 0)
        continue;
      inchi_Stereo0D s{};
      s.neighbor[0] = AT_NUM(d.RefA - 1);
      s.neighbor[1] = AT_NUM(d.A - 1);
      s.neighbor[2] = AT_NUM(d.B - 1);
      s.neighbor[3] = AT_NUM(d.RefB - 1);
      s.central_atom = NO_ATOM;
      s.type = INCHI_StereoType_DoubleBond;
      // Neighbours go in the order RefA, A, B, RefB; cis references then give odd parity and trans
      // give even.
      s.parity = d.Cis ? INCHI_PARITY_ODD : INCHI_PARITY_EVEN;
      stereo.push_back(s);
    }
  }
  inchi_Input in{};
  in.atom = atoms.data();
  in.stereo0D = stereo.empty() ? nullptr : stereo.data();
  in.num_atoms = AT_NUM(n);
  in.num_stereo0D = AT_NUM(stereo.size());
  // The option text is empty, so the library's standard defaults apply; szOptions takes a
  // non-const char pointer, hence the writable array.
  char options[] = "";
  in.szOptions = options;
  inchi_Output out{};
  const int rc = GetStdINCHI(&in, &out);
  std::string result = out.szInChI != nullptr ? out.szInChI : "";
  const std::string message = out.szMessage != nullptr ? out.szMessage : "";
  FreeStdINCHI(&out);
  // Warnings are accepted; any other return code, or an empty text, throws with the library's
  // message when it gave one.
  if ((rc != inchi_Ret_OKAY && rc != inchi_Ret_WARNING) || result.empty())
    throw EQELInChIError("CalcInChI: " + (message.empty() ? std::string("no InChI created") : message));
  return result;
}

// The 32-byte buffer holds the 27-character key and its terminator; both extra-hash flags are 0,
// so x1 and x2 only receive empty output.
std::string InChIKeyOf(const std::string& InChI) {
  char key[32] = {}, x1[72] = {}, x2[72] = {};
  if (GetINCHIKeyFromINCHI(InChI.c_str(), 0, 0, key, x1, x2) != 0)
    throw EQELInChIError("InChIKeyOf: not an InChI: " + InChI.substr(0, 40));
  return key;
}

std::string CalcInChIKey(const TCTab& Tab, const QEL_smiles::TMolStereo* Stereo) {
  const std::string inchi = CalcInChI(Tab, Stereo);
  return inchi.empty() ? "" : InChIKeyOf(inchi);
}

}  // namespace QEL_inchi
