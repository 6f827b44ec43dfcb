// Stereo descriptors relative to the table's own neighbour order.
#include <qel/chem/smiles/stereo.h>

namespace QEL_smiles {

bool TMolStereo::Empty() const {
  for (TChirality c : Chiral)
    if (c != ctNone) return false;
  return DoubleBonds.empty();
}

void TMolStereo::Clear() {
  Chiral.fill(ctNone);
  DoubleBonds.clear();
}

std::vector<int32_t> StereoReferenceOrder(const QEL_cstruct::TCTab& Tab, int32_t a) {
  std::vector<int32_t> order;
  if (Tab.GetNBonds(a) == 3) order.push_back(0);
  for (int32_t k = 1; k <= QEL_cstruct::MaxConn; ++k)
    if (const int32_t c = Tab.GetConnTo(a, k); c != 0) order.push_back(c);
  return order;
}

bool OddPermutation(const std::vector<int32_t>& Order, const std::vector<int32_t>& Other) {
  // Sort a copy of Order into Other's sequence by swaps, counting them.
  std::vector<int32_t> v = Order;
  bool odd = false;
  for (size_t i = 0; i < v.size() && i < Other.size(); ++i) {
    if (v[i] == Other[i]) continue;
    for (size_t j = i + 1; j < v.size(); ++j)
      if (v[j] == Other[i]) {
        std::swap(v[i], v[j]);
        odd = !odd;
        break;
      }
  }
  return odd;
}

TChirality Inverted(TChirality c) {
  return c == ctAnticlockwise ? ctClockwise : c == ctClockwise ? ctAnticlockwise : ctNone;
}

}  // namespace QEL_smiles
