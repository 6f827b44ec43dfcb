// Test helpers: tables built from atom and bond lists, and the records of an
// SD file as a list.
#pragma once

#include <array>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <qel/chem/cdata/cdata.h>
#include <qel/chem/cstruct/ctab.h>
#include <qel/chem/cstruct/ctab_files.h>

namespace QEL_cstruct::ctabtest {

struct TBond {
  int32_t A, B, Type;
};

// Atoms by atomic number (charge via Charges, same length or empty), bonds
// entered at both ends.
inline std::unique_ptr<TCTab> MakeTab(const std::vector<int32_t>& Z, const std::vector<TBond>& Bonds,
                                      const std::vector<int32_t>& Charges = {}) {
  auto t = std::make_unique<TCTab>();
  for (size_t i = 0; i < Z.size(); ++i) {
    CTElem e;
    e.AtNum = uint8_t(Z[i]);
    e.AtWeight = uint16_t(QEL_CData::IntAtWeight(Z[i]));
    if (!Charges.empty()) e.Charge = int8_t(Charges[i]);
    t->AddAtom(e);
  }
  for (const TBond& b : Bonds) t->MakeConnection(b.A, b.B, b.Type);
  return t;
}

// Writes the table with its data items as one SD record and reads that back
// into Back and Record: the round trip of the SD tests and the fuzz target.
inline TSDStatus SdRoundTrip(const TCTab& Tab, const std::vector<TSDItem>& Items, TCTab& Back, TSDRecord& Record) {
  std::ostringstream out;
  WriteSDRecord(Tab, out, Items);
  std::istringstream in(out.str());
  TCTabLineSource src(in);
  return ReadSDRecord(Back, src, Record);
}

// One record of an SD file; Fits is false when the reader refused the
// structure (more than 63 atoms or 10 bonds at an atom).
struct TSdRecord {
  std::string Name;
  bool Fits = true;
  std::unique_ptr<TCTab> Tab;
};

// Every record of the file through the SD reader, refused ones included
// (with an empty table) so that record numbers stay those of the file.
inline std::vector<TSdRecord> ReadSdAtomsAndBonds(const std::string& FileName) {
  std::vector<TSdRecord> out;
  std::ifstream in(FileName, std::ios::binary);
  TCTabLineSource src(in);
  TSDRecord rec;
  for (;;) {
    TSdRecord r;
    r.Tab = std::make_unique<TCTab>();
    const TSDStatus s = ReadSDRecord(*r.Tab, src, rec);
    if (s == TSDStatus::EndOfFile) break;
    r.Fits = s == TSDStatus::Read;
    r.Name = r.Tab->StrucName();
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace QEL_cstruct::ctabtest
