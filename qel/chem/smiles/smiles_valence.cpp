// Normal valences of the organic subset and the Kekule matching.
#include <qel/chem/smiles/smiles_internal.h>

#include <algorithm>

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

namespace {

struct TMatcher {
  int32_t n;
  std::vector<std::vector<std::pair<int32_t, int32_t>>> adj;  // (neighbour, edge)
  std::vector<int8_t> open;                                    // still needs its double bond
  std::vector<int32_t> chosen;
  int64_t budget = 2000000;

  bool Solve() {
    if (--budget < 0) return false;
    // The open atom with fewest open neighbours decides first: a forced
    // atom costs no branching, and an atom without options fails at once.
    int32_t best = -1, fewest = 1 << 30;
    for (int32_t i = 0; i < n; ++i) {
      if (!open[size_t(i)]) continue;
      int32_t k = 0;
      for (auto [c, e] : adj[size_t(i)]) k += open[size_t(c)];
      if (k < fewest) {
        fewest = k;
        best = i;
      }
      if (k == 0) return false;
    }
    if (best < 0) return true;
    for (auto [c, e] : adj[size_t(best)]) {
      if (!open[size_t(c)]) continue;
      open[size_t(best)] = open[size_t(c)] = 0;
      chosen.push_back(e);
      if (Solve()) return true;
      chosen.pop_back();
      open[size_t(best)] = open[size_t(c)] = 1;
      if (budget < 0) return false;
    }
    return false;
  }
};

}  // namespace

bool PerfectMatching(int32_t NAtoms, const std::vector<bool>& Need, const std::vector<TEdge>& Edges,
                     std::vector<int32_t>& Chosen) {
  TMatcher m;
  m.n = NAtoms;
  m.adj.resize(size_t(NAtoms));
  m.open.assign(size_t(NAtoms), 0);
  for (int32_t i = 0; i < NAtoms; ++i) m.open[size_t(i)] = Need[size_t(i)] ? 1 : 0;
  for (size_t e = 0; e < Edges.size(); ++e) {
    const TEdge& d = Edges[e];
    if (!Need[size_t(d.A)] || !Need[size_t(d.B)]) continue;
    m.adj[size_t(d.A)].push_back({d.B, int32_t(e)});
    m.adj[size_t(d.B)].push_back({d.A, int32_t(e)});
  }
  if (!m.Solve()) return false;
  Chosen = std::move(m.chosen);
  std::sort(Chosen.begin(), Chosen.end());
  return true;
}

}  // namespace QEL_smiles::detail
