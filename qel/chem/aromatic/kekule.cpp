// Perfect matchings by backtracking.
#include <qel/chem/aromatic/kekule.h>

#include <algorithm>
#include <utility>

namespace QEL_aromatic {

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

}  // namespace QEL_aromatic
