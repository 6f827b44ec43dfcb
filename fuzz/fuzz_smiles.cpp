// SMILES text of any kind. Text that reads fills a table within its limits
// whose canonical SMILES reads back to the same canonical SMILES, and which
// holds itself as a substructure; text that does not read raises the
// SMILES error with a position inside the text (or just past it) and
// leaves the table empty.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <qel/chem/aromatic/aromatic.h>
#include <qel/chem/molsearch/molsearch.h>
#include <qel/chem/smiles/smiles.h>

using namespace QEL_cstruct;

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2048) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  TCTab t;
  QEL_smiles::TMolStereo s;
  try {
    QEL_smiles::ReadSmiles(text, t, &s);
  } catch (const QEL_smiles::EQELSmilesError& e) {
    Check(e.Position() >= 1 && e.Position() <= int32_t(size) + 1);
    Check(t.NAtoms() == 0);
    return 0;
  }
  Check(t.NAtoms() <= MaxAtoms);
  for (int32_t a = 1; a <= t.NAtoms(); ++a) {
    Check(t.GetNBonds(a) <= MaxConn);
    Check(t.NrHAtoms(a) >= 0);
    for (int32_t k = 1; k <= MaxConn; ++k) {
      const int32_t b = t.GetConnTo(a, k);
      Check(b == 0 || (b >= 1 && b <= t.NAtoms() && t.CheckConnect(b, a) == t.GetTypConn(a, k)));
    }
  }
  QEL_aromatic::PerceiveAromaticity(t);
  const std::string canonical = QEL_smiles::WriteSmiles(t, &s);
  TCTab back;
  QEL_smiles::TMolStereo backStereo;
  QEL_smiles::ReadSmiles(canonical, back, &backStereo);  // raises (and so fails) if unreadable
  Check(back.NAtoms() == t.NAtoms());
  Check(QEL_smiles::WriteSmiles(back, &backStereo) == canonical);
  Check(QEL_molsearch::HasSubstructure(t, t) == (t.NAtoms() > 0));
  return 0;
}
