// Test helper of the structure drawing: a reader of the atom and bond blocks
// of SD files (V2000 with "M  CHG" and "M  ISO" lines) that keeps the file's coordinates
// exactly as written. The golden pictures and pointer positions of the tests
// were made from these coordinates; the library's SD reader rescales them to
// whole numbers, which would move every drawn pixel.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <qel/chem/cdata/cdata.h>
#include <qel/chem/cstruct/ctab.h>

namespace QEL_ChemGrph::testing {

using QEL_cstruct::CTElem;
using QEL_cstruct::MaxAtoms;
using QEL_cstruct::TCTab;

struct TSdRecord {
  std::string Name;
  bool Fits = true;
  std::unique_ptr<TCTab> Tab;
};

inline std::vector<TSdRecord> ReadSdAsWritten(const std::string& FileName) {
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
      e.AtWeight = uint16_t(QEL_CData::IntAtWeight(e.AtNum) + std::stoi(line.substr(34, 2)));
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
    bool chargeSeen = false, massSeen = false;
    while (std::getline(in, line) && line.rfind("$$$$", 0) != 0) {
      const bool charge = line.rfind("M  CHG", 0) == 0, mass = line.rfind("M  ISO", 0) == 0;
      if ((!charge && !mass) || !rec.Fits) continue;
      // "M  CHG" and "M  ISO" lines replace the charges and masses of the atom block.
      bool& seen = charge ? chargeSeen : massSeen;
      for (int32_t a = 1; a <= rec.Tab->NAtoms() && !seen; ++a)
        if (charge) rec.Tab->SetCharge(a, 0);
        else rec.Tab->SetAtWeight(a, QEL_CData::IntAtWeight(rec.Tab->GetAtNum(a)));
      seen = true;
      const int32_t n = std::stoi(line.substr(6, 3));
      for (int32_t k = 0; k < n; ++k) {
        const int32_t a = std::stoi(line.substr(size_t(9 + 8 * k), 4)), v = std::stoi(line.substr(size_t(13 + 8 * k), 4));
        if (charge) rec.Tab->SetCharge(a, v);
        else rec.Tab->SetAtWeight(a, v);
      }
    }
    out.push_back(std::move(rec));
  }
  return out;
}

}  // namespace QEL_ChemGrph::testing
