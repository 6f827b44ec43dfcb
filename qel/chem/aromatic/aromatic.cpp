// Aromaticity perception: pi electrons per atom, then the 4n+2 test over
// each ring of the minimum cycle basis and over fused sets of them.
#include <qel/chem/aromatic/aromatic.h>

#include <vector>

#include <qel/chem/aromatic/kekule.h>

namespace QEL_aromatic {

using namespace QEL_cstruct;

namespace {

constexpr int32_t kNotInRing = -1;  // electron count of an atom that cannot take part
constexpr size_t kMaxFusedRings = 6;

// Hydrogens of atom a that no neighbour atom stands for.
int32_t ImplicitH(const TCTab& t, int32_t a) {
  int32_t h = t.NrHAtoms(a);
  for (int32_t k = 1; k <= MaxConn; ++k) h -= t.GetAtNum(t.GetConnTo(a, k)) == 1;
  return h;
}

bool Electronegative(int32_t Z) { return Z == 7 || Z == 8 || Z == 16; }

// Bonds that lie in a ring, as neighbour bit masks.
std::array<uint64_t, MaxAtoms> RingBonds(const RingListType& Rings) {
  std::array<uint64_t, MaxAtoms> m{};
  for (int32_t r = 0; r < Rings.Count; ++r) {
    const RingType& ring = Rings.Rings[size_t(r)];
    const int32_t n = ring[0];
    for (int32_t i = 1; i <= n; ++i) {
      const int32_t a = ring[size_t(i)], b = ring[size_t(i % n + 1)];
      m[size_t(a - 1)] |= uint64_t(1) << (b - 1);
      m[size_t(b - 1)] |= uint64_t(1) << (a - 1);
    }
  }
  return m;
}

int32_t PiElectrons(const TCTab& t, int32_t a, const std::array<uint64_t, MaxAtoms>& ringBond) {
  const int32_t z = t.GetAtNum(a), q = t.GetCharge(a);
  // Neighbours and implicit hydrogens: the atom's connections.
  const int32_t connections = t.GetNBonds(a) + ImplicitH(t, a);
  if (connections > 3) return kNotInRing;
  int32_t ringDouble = 0, exoDouble = 0, exoPartner = 0;
  for (int32_t k = 1; k <= MaxConn; ++k) {
    const int32_t b = t.GetConnTo(a, k);
    if (b == 0) continue;
    const int32_t type = t.GetTypConn(a, k);
    if (type == 3) return kNotInRing;
    if (type != 2) continue;
    if ((ringBond[size_t(a - 1)] >> (b - 1)) & 1u) {
      ++ringDouble;
    } else {
      ++exoDouble;
      exoPartner = t.GetAtNum(b);
    }
  }
  if (ringDouble + exoDouble > 1) return kNotInRing;
  switch (z) {
    case 6:
      if (ringDouble) return 1;
      if (exoDouble) return Electronegative(exoPartner) ? 0 : kNotInRing;
      if (connections != 3) return kNotInRing;
      return q == -1 ? 2 : q == 1 ? 0 : kNotInRing;
    case 5:  // boron only with a double bond in the ring (borabenzene)
      return ringDouble ? 1 : kNotInRing;
    case 7: case 15: case 33:
      if (ringDouble) return 1;
      if (exoDouble) return kNotInRing;
      if (q == 0 && connections == 3) return 2;
      if (q == -1 && connections == 2) return 2;
      return kNotInRing;
    case 8: case 16: case 34: case 52:
      if (ringDouble) return q == 1 ? 1 : kNotInRing;
      if (exoDouble) return kNotInRing;
      return q == 0 && connections == 2 ? 2 : kNotInRing;
    default:
      return kNotInRing;
  }
}

bool Hueckel(int32_t Electrons) { return Electrons >= 2 && (Electrons - 2) % 4 == 0; }

}  // namespace

bool TAromaticity::Any() const {
  for (bool b : Atom)
    if (b) return true;
  return false;
}

TAromaticity PerceiveAromaticity(const TCTab& Tab) {
  TAromaticity out;
  const int32_t n = Tab.NAtoms();
  bool typeFour = false;
  for (int32_t a = 1; a <= n && !typeFour; ++a)
    for (int32_t k = 1; k <= MaxConn; ++k) typeFour = typeFour || Tab.GetTypConn(a, k) == 4;
  if (typeFour) {
    TCTab copy;
    copy.CopyFrom(Tab);
    if (!KekulizeAromaticBonds(copy))
      for (int32_t a = 1; a <= n; ++a)
        for (int32_t k = 1; k <= MaxConn; ++k)
          if (copy.GetTypConn(a, k) == 4) copy.SetTypConn(a, k, 1);
    return PerceiveAromaticity(copy);
  }

  RingListType rings;
  const int32_t nr = Tab.FindSSSR(rings);
  if (nr == 0) return out;
  const auto ringBond = RingBonds(rings);
  std::vector<int32_t> pi(size_t(n) + 1, kNotInRing);
  for (int32_t a = 1; a <= n; ++a)
    if (ringBond[size_t(a - 1)] != 0) pi[size_t(a)] = PiElectrons(Tab, a, ringBond);

  // Rings whose atoms can all take part; sets of them are judged by the
  // union of their atoms.
  std::vector<int32_t> usable;
  std::vector<uint64_t> atoms;
  for (int32_t r = 0; r < nr; ++r) {
    const RingType& ring = rings.Rings[size_t(r)];
    uint64_t m = 0;
    bool ok = true;
    for (int32_t i = 1; i <= ring[0]; ++i) {
      ok = ok && pi[ring[size_t(i)]] != kNotInRing;
      m |= uint64_t(1) << (ring[size_t(i)] - 1);
    }
    if (ok) {
      usable.push_back(r);
      atoms.push_back(m);
    }
  }
  auto electrons = [&](uint64_t m) {
    int32_t e = 0;
    for (int32_t a = 1; a <= n; ++a)
      if ((m >> (a - 1)) & 1u) e += pi[size_t(a)];
    return e;
  };
  auto mark = [&](int32_t r) {
    const RingType& ring = rings.Rings[size_t(r)];
    const int32_t k = ring[0];
    for (int32_t i = 1; i <= k; ++i) {
      const int32_t a = ring[size_t(i)], b = ring[size_t(i % k + 1)];
      out.Atom[size_t(a - 1)] = true;
      out.Bond[size_t(a - 1)] |= uint64_t(1) << (b - 1);
      out.Bond[size_t(b - 1)] |= uint64_t(1) << (a - 1);
    }
  };
  // Two rings are fused when they share a bond, that is two atoms.
  const size_t nu = usable.size();
  auto fused = [&](size_t i, size_t j) { return __builtin_popcountll(atoms[i] & atoms[j]) >= 2; };
  for (size_t i = 0; i < nu; ++i)
    if (Hueckel(electrons(atoms[i]))) mark(usable[i]);
  // Connected sets of 2..6 rings grown from their lowest member, each set
  // once: a ring joins only when it is higher than the lowest one and not
  // yet in, and sets are remembered by their member mask.
  std::vector<uint64_t> seen;
  std::vector<std::vector<size_t>> stack;
  int32_t budget = 20000;
  for (size_t first = 0; first < nu && nu <= 64; ++first) {
    stack.push_back({first});
    while (!stack.empty() && budget > 0) {
      std::vector<size_t> set = std::move(stack.back());
      stack.pop_back();
      if (set.size() >= kMaxFusedRings) continue;
      uint64_t members = 0;
      for (size_t r : set) members |= uint64_t(1) << r;
      for (size_t j = first + 1; j < nu; ++j) {
        if ((members >> j) & 1u) continue;
        bool touches = false;
        for (size_t r : set) touches = touches || fused(r, j);
        if (!touches) continue;
        const uint64_t grown = members | (uint64_t(1) << j);
        bool known = false;
        for (uint64_t s : seen) known = known || s == grown;
        if (known) continue;
        seen.push_back(grown);
        --budget;
        std::vector<size_t> next = set;
        next.push_back(j);
        uint64_t m = 0;
        for (size_t r : next) m |= atoms[r];
        if (Hueckel(electrons(m)))
          for (size_t r : next) mark(usable[r]);
        stack.push_back(std::move(next));
      }
    }
    stack.clear();
  }
  return out;
}

int32_t PerceivedBondType(const TCTab& Tab, const TAromaticity& Arom, int32_t a, int32_t b) {
  if (Arom.IsBond(a, b)) return 4;
  const int32_t t = Tab.CheckConnect(a, b);
  return t == 4 ? 1 : t;
}

bool KekulizeAromaticBonds(TCTab& Tab) {
  const int32_t n = Tab.NAtoms();
  std::vector<TEdge> edges;
  std::vector<bool> need(size_t(n), false);
  for (int32_t a = 1; a <= n; ++a) {
    bool four = false, dbl = false;
    for (int32_t k = 1; k <= MaxConn; ++k) {
      const int32_t b = Tab.GetConnTo(a, k), t = Tab.GetTypConn(a, k);
      if (b == 0) continue;
      four = four || t == 4;
      dbl = dbl || t == 2;
      if (t == 4 && b > a) edges.push_back({a - 1, b - 1});
    }
    if (!four || dbl) continue;
    // The atom needs a double bond when its valence has room for one more
    // bond with the aromatic bonds counted single and the charge applied.
    int32_t s = 0;
    for (int32_t k = 1; k <= MaxConn; ++k) s += Tab.GetTypConn(a, k) == 4 ? 1 : Tab.GetTypConn(a, k);
    const int32_t h = ImplicitH(Tab, a);
    const int32_t z = Tab.GetAtNum(a), q = Tab.GetCharge(a);
    int32_t v;
    switch (z) {
      case 6: case 14: v = 4 - (q < 0 ? -q : q); break;
      case 5: v = 3 - q; break;
      case 7: case 15: case 33: v = 3 + q; break;
      case 8: case 16: case 34: case 52: v = 2 + q; break;
      default: v = 0;
    }
    need[size_t(a - 1)] = v - s - h >= 1;
  }
  if (edges.empty()) return true;
  std::vector<int32_t> chosen;
  if (!PerfectMatching(n, need, edges, chosen)) return false;
  std::vector<bool> isDouble(edges.size(), false);
  for (int32_t e : chosen) isDouble[size_t(e)] = true;
  for (size_t e = 0; e < edges.size(); ++e) {
    const int32_t a = edges[e].A + 1, b = edges[e].B + 1, t = isDouble[e] ? 2 : 1;
    for (int32_t k = 1; k <= MaxConn; ++k) {
      if (Tab.GetConnTo(a, k) == b) Tab.SetTypConn(a, k, t);
      if (Tab.GetConnTo(b, k) == a) Tab.SetTypConn(b, k, t);
    }
  }
  return true;
}

}  // namespace QEL_aromatic
