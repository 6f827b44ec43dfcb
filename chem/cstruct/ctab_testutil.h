// Test helpers: tables built from atom and bond lists, and a minimal reader
// of the atom and bond blocks of SD files (V2000, with "M  CHG" lines) so
// that tests can load reference structures before the file readers exist.
#pragma once

#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <qel/chem/cdata/cdata.h>
#include <qel/chem/cstruct/ctab.h>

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

// One record of an SD file; Fits is false when the structure exceeds the
// table (more than 63 atoms or 10 bonds at an atom).
struct TSdRecord {
  std::string Name;
  bool Fits = true;
  std::unique_ptr<TCTab> Tab;
};

inline std::vector<TSdRecord> ReadSdAtomsAndBonds(const std::string& FileName) {
  std::vector<TSdRecord> out;
  std::ifstream in(FileName);
  std::string line;
  while (std::getline(in, line)) {
    TSdRecord rec;
    rec.Name = line;
    if (!rec.Name.empty() && rec.Name.back() == '\r') rec.Name.pop_back();
    std::getline(in, line);
    std::getline(in, line);
    if (!std::getline(in, line)) break;
    const int32_t na = std::stoi(line.substr(0, 3)), nb = std::stoi(line.substr(3, 3));
    rec.Tab = std::make_unique<TCTab>();
    rec.Fits = na <= MaxAtoms;
    static constexpr int32_t kCharge[8] = {0, 3, 2, 1, 0, -1, -2, -3};
    for (int32_t i = 0; i < na; ++i) {
      std::getline(in, line);
      if (!rec.Fits) continue;
      CTElem e;
      std::string sym = line.substr(31, 3);
      while (!sym.empty() && sym.back() == ' ') sym.pop_back();
      e.AtNum = uint8_t(QEL_CData::AtomicNumber(sym));
      e.AtWeight = uint16_t(QEL_CData::IntAtWeight(e.AtNum));
      for (int32_t k = 0; k < 3; ++k) e.Coords[size_t(k)] = std::stof(line.substr(size_t(10 * k), 10));
      const int32_t cc = std::stoi(line.substr(36, 3));
      e.Charge = int8_t(cc >= 0 && cc < 8 ? kCharge[cc] : 0);
      rec.Tab->AddAtom(e);
    }
    for (int32_t i = 0; i < nb; ++i) {
      std::getline(in, line);
      if (!rec.Fits) continue;
      const int32_t a = std::stoi(line.substr(0, 3)), b = std::stoi(line.substr(3, 3)),
                    t = std::stoi(line.substr(6, 3));
      if (!rec.Tab->MakeConnection(a, b, t)) rec.Fits = false;
    }
    bool chargeSeen = false;
    while (std::getline(in, line) && line.rfind("$$$$", 0) != 0) {
      if (line.rfind("M  CHG", 0) != 0 || !rec.Fits) continue;
      if (!chargeSeen)  // "M  CHG" lines replace the charges of the atom block
        for (int32_t a = 1; a <= rec.Tab->NAtoms(); ++a) rec.Tab->SetCharge(a, 0);
      chargeSeen = true;
      const int32_t n = std::stoi(line.substr(6, 3));
      for (int32_t k = 0; k < n; ++k)
        rec.Tab->SetCharge(std::stoi(line.substr(size_t(9 + 8 * k), 4)), std::stoi(line.substr(size_t(13 + 8 * k), 4)));
    }
    out.push_back(std::move(rec));
  }
  return out;
}

}  // namespace QEL_cstruct::ctabtest
