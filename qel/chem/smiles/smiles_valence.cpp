// Normal valences of the organic subset.
#include <qel/chem/smiles/smiles_internal.h>

namespace QEL_smiles::detail {

const std::array<int8_t, 3>* OrganicValences(int32_t Z) {
  static const std::array<int8_t, 3> kB{3}, kC{4}, kN{3, 5}, kO{2}, kP{3, 5}, kS{2, 4, 6}, kHal{1};
  switch (Z) {
    case 5: return &kB;
    case 6: return &kC;
    case 7: return &kN;
    case 8: return &kO;
    case 15: return &kP;
    case 16: return &kS;
    case 9: case 17: case 35: case 53: return &kHal;
    default: return nullptr;
  }
}

int32_t OrganicImplicitH(int32_t Z, int32_t s) {
  const std::array<int8_t, 3>* v = OrganicValences(Z);
  if (v == nullptr) return 0;
  for (int8_t x : *v)
    if (x != 0 && x >= s) return x - s;
  return 0;
}

bool AromaticAtomNeedsDouble(int32_t Z, int32_t Charge, int32_t s) {
  // The valence of the isoelectronic neighbour: N+ as C, N- as O, C- as N.
  int32_t v;
  switch (Z) {
    case 5: v = 3 - Charge; break;                    // B- has 4
    case 6: case 14: v = 4 - (Charge < 0 ? -Charge : Charge); break;
    case 7: case 15: case 33: v = 3 + Charge; break;
    case 8: case 16: case 34: case 52: v = 2 + Charge; break;
    default: return false;
  }
  return v - s >= 1;
}

}  // namespace QEL_smiles::detail
