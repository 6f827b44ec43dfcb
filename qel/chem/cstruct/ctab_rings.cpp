// TCTab: ring count, shortest rings through an atom, the smallest set of
// smallest rings and the ring/chain attributes.
#include <algorithm>
#include <bitset>
#include <vector>

#include <qel/chem/cstruct/ctab.h>

namespace QEL_cstruct {

namespace {

// The bonds of a table as an adjacency list over valid atoms (0-based
// vectors indexed by atom number), each bond once per end even when the
// table holds it in one direction only.
struct TAdjacency {
  std::array<std::array<uint8_t, 2 * MaxConn>, MaxAtoms + 1> Nbr{};
  std::array<uint8_t, MaxAtoms + 1> Deg{};
  int32_t NBonds = 0;

  explicit TAdjacency(const TCTab& T) {
    for (int32_t a = 1; a <= T.NAtoms(); ++a)
      for (int32_t k = 1; k <= MaxConn; ++k) {
        const int32_t b = T.GetConnTo(a, k);
        if (b < 1 || b > T.NAtoms() || b == a) continue;
        Add(a, b);
        Add(b, a);
      }
  }
  bool Has(int32_t a, int32_t b) const {
    for (size_t i = 0; i < Deg[size_t(a)]; ++i)
      if (Nbr[size_t(a)][i] == b) return true;
    return false;
  }
  void Add(int32_t a, int32_t b) {
    if (Has(a, b) || Deg[size_t(a)] >= 2 * MaxConn) return;
    Nbr[size_t(a)][Deg[size_t(a)]++] = uint8_t(b);
    if (a < b) ++NBonds;
  }
};

void AppendRing(RingListType& List, const uint8_t* Atoms, int32_t n) {
  if (List.Count >= MaxRings) return;
  RingType& r = List.Rings[size_t(List.Count++)];
  r.fill(0);
  r[0] = uint8_t(n);
  for (int32_t i = 0; i < n; ++i) r[size_t(i + 1)] = Atoms[i];
}

// Depth-first search of the closed paths from one start atom, keeping the
// shortest. Uses its own visited marks, so the atoms' flags (link labels)
// survive.
struct TShortestRings {
  const TCTab& T;
  RingListType& List;
  int32_t Start;
  int32_t Best = 64;
  std::array<uint8_t, MaxAtoms + 1> Path{};
  std::array<bool, MaxAtoms + 1> Visited{};

  void Visit(int32_t v, int32_t from, int32_t depth) {
    Visited[size_t(v)] = true;
    for (int32_t k = 1; k <= MaxConn; ++k) {
      const int32_t w = T.GetConnTo(v, k);
      if (w < 1 || w > T.NAtoms() || w == from) continue;
      if (w == Start) {
        if (depth < 3) continue;
        if (depth < Best) {
          Best = depth;
          List.Count = 0;
        }
        if (depth == Best) {
          RingType r{};
          r[0] = uint8_t(depth);
          std::copy(Path.begin(), Path.begin() + depth, r.begin() + 1);
          if (!TCTab::RingInRingList(r, List)) AppendRing(List, Path.data(), depth);
        }
        break;  // every longer path through v is longer than this ring
      }
      if (Visited[size_t(w)] || depth >= Best) continue;
      Path[size_t(depth)] = uint8_t(w);
      Visit(w, v, depth + 1);
    }
    Visited[size_t(v)] = false;
  }
};

}  // namespace

int32_t TCTab::RingsInMolecule() const {
  if (natoms_ == 0) return 0;
  const TAdjacency adj(*this);
  std::array<uint8_t, MaxAtoms + 1> comp{};
  std::array<uint8_t, MaxAtoms> stack{};
  int32_t ncomp = 0;
  for (int32_t a = 1; a <= natoms_; ++a) {
    if (comp[size_t(a)] != 0) continue;
    ++ncomp;
    size_t sp = 0;
    stack[sp++] = uint8_t(a);
    comp[size_t(a)] = 1;
    while (sp > 0) {
      const int32_t v = stack[--sp];
      for (size_t i = 0; i < adj.Deg[size_t(v)]; ++i) {
        const uint8_t w = adj.Nbr[size_t(v)][i];
        if (comp[w] == 0) {
          comp[w] = 1;
          stack[sp++] = w;
        }
      }
    }
  }
  return adj.NBonds - natoms_ + ncomp;
}

int32_t TCTab::FindShortestRings(int32_t a, RingListType& List) const {
  List.Count = 0;
  if (!ValidAtom(a)) return 0;
  TShortestRings search{*this, List, a};
  search.Path[0] = uint8_t(a);
  search.Visit(a, 0, 1);
  return List.Count;
}

bool TCTab::RingInRingList(const RingType& Ring, const RingListType& List) {
  const int32_t n = Ring[0];
  std::array<uint8_t, 64> key{};
  std::copy(Ring.begin() + 1, Ring.begin() + 1 + n, key.begin());
  std::sort(key.begin(), key.begin() + n);
  for (int32_t i = 0; i < std::min(List.Count, MaxRings); ++i) {
    const RingType& r = List.Rings[size_t(i)];
    if (r[0] != n) continue;
    std::array<uint8_t, 64> other{};
    std::copy(r.begin() + 1, r.begin() + 1 + n, other.begin());
    std::sort(other.begin(), other.begin() + n);
    if (std::equal(key.begin(), key.begin() + n, other.begin())) return true;
  }
  return false;
}

int32_t TCTab::FindSSSR(RingListType& List) const {
  List.Count = 0;
  const int32_t nrings = std::min(RingsInMolecule(), MaxRings);
  if (nrings <= 0) return 0;
  const TAdjacency adj(*this);
  constexpr size_t kMaxEdges = MaxAtoms * MaxConn;
  using TEdgeSet = std::bitset<kMaxEdges>;
  std::array<std::array<int16_t, MaxAtoms + 1>, MaxAtoms + 1> edge;
  for (auto& row : edge) row.fill(-1);
  std::vector<std::pair<uint8_t, uint8_t>> edges;
  for (int32_t a = 1; a <= natoms_; ++a)
    for (size_t i = 0; i < adj.Deg[size_t(a)]; ++i) {
      const int32_t b = adj.Nbr[size_t(a)][i];
      if (a < b) {
        edge[size_t(a)][size_t(b)] = edge[size_t(b)][size_t(a)] = int16_t(edges.size());
        edges.emplace_back(uint8_t(a), uint8_t(b));
      }
    }

  // Candidates (Horton): for every atom v and bond x-y, the shortest path
  // v..x, the bond, and the shortest path y..v, when the two paths meet
  // only at v. A minimum cycle basis is among them.
  struct TCandidate {
    int32_t Size;
    TEdgeSet Edges;
    std::vector<uint8_t> Atoms;
  };
  std::vector<TCandidate> cands;
  std::array<int32_t, MaxAtoms + 1> dist{}, parent{};
  std::array<uint8_t, MaxAtoms> queue{};
  std::array<bool, MaxAtoms + 1> onPath{};
  for (int32_t v = 1; v <= natoms_; ++v) {
    if (adj.Deg[size_t(v)] < 2) continue;
    dist.fill(-1);
    parent.fill(0);
    size_t head = 0, tail = 0;
    queue[tail++] = uint8_t(v);
    dist[size_t(v)] = 0;
    while (head < tail) {
      const int32_t u = queue[head++];
      for (size_t i = 0; i < adj.Deg[size_t(u)]; ++i) {
        const int32_t w = adj.Nbr[size_t(u)][i];
        if (dist[size_t(w)] < 0) {
          dist[size_t(w)] = dist[size_t(u)] + 1;
          parent[size_t(w)] = u;
          queue[tail++] = uint8_t(w);
        }
      }
    }
    for (const auto& [x, y] : edges) {
      if (dist[x] < 0 || dist[y] < 0 || parent[x] == y || parent[y] == x) continue;
      onPath.fill(false);
      for (int32_t p = x; p != v; p = parent[size_t(p)]) onPath[size_t(p)] = true;
      bool simple = true;
      for (int32_t p = y; p != v && simple; p = parent[size_t(p)]) simple = !onPath[size_t(p)];
      if (!simple) continue;
      TCandidate c;
      c.Size = dist[x] + dist[y] + 1;
      for (int32_t p = x; p != v; p = parent[size_t(p)]) c.Atoms.push_back(uint8_t(p));
      c.Atoms.push_back(uint8_t(v));
      std::reverse(c.Atoms.begin(), c.Atoms.end());  // v .. x
      for (int32_t p = y; p != v; p = parent[size_t(p)]) c.Atoms.push_back(uint8_t(p));
      for (size_t i = 0; i < c.Atoms.size(); ++i) {
        const uint8_t p = c.Atoms[i], q = c.Atoms[(i + 1) % c.Atoms.size()];
        c.Edges.set(size_t(edge[p][q]));
      }
      cands.push_back(std::move(c));
    }
  }
  std::stable_sort(cands.begin(), cands.end(),
                   [](const TCandidate& p, const TCandidate& q) { return p.Size < q.Size; });

  // Greedy over GF(2): a candidate joins when it is independent of the
  // rings taken so far (reduced by the basis in pivot order).
  std::vector<std::pair<size_t, TEdgeSet>> basis;  // pivot bit, reduced vector
  for (const TCandidate& c : cands) {
    TEdgeSet r = c.Edges;
    for (const auto& [pivot, vec] : basis)
      if (r.test(pivot)) r ^= vec;
    if (r.none()) continue;
    size_t pivot = 0;
    while (!r.test(pivot)) ++pivot;
    basis.emplace_back(pivot, r);
    AppendRing(List, c.Atoms.data(), int32_t(c.Atoms.size()));
    if (List.Count >= nrings) break;
  }
  return List.Count;
}

int32_t TCTab::CalcAttributes() {
  ClearAttributes();
  RingListType rings;
  const int32_t n = FindSSSR(rings);
  for (int32_t i = 0; i < n; ++i) {
    const RingType& r = rings.Rings[size_t(i)];
    const uint8_t code = atRing | (r[0] == 5 ? atRing5 : r[0] == 6 ? atRing6 : atRingOther);
    for (int32_t k = 1; k <= r[0]; ++k) {
      uint8_t& attr = At(r[size_t(k)]).Attributes;
      if (attr & (atRing | atRing5 | atRing6 | atRingOther)) attr |= atMultiRing;
      attr |= code;
    }
  }
  for (int32_t a = 1; a <= natoms_; ++a) {
    const int32_t nb = GetNBonds(a);
    uint8_t& attr = At(a).Attributes;
    if (attr == 0) attr = nb == 1 ? uint8_t(atChain | atTerminal) : atChain;
    if (nb > 2) attr |= atBranch;
  }
  return n;
}

}  // namespace QEL_cstruct
