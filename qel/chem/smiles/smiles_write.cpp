// Canonical SMILES: atoms ranked by iterated neighbourhood invariants (stereo
// included once the neighbours it depends on are told apart), ties broken
// one at a time; then a depth-first walk from the lowest rank that takes
// neighbours in rank order.
#include <qel/chem/smiles/smiles.h>

#include <algorithm>
#include <map>
#include <numeric>

#include <qel/chem/aromatic/aromatic.h>
#include <qel/chem/cdata/cdata.h>
#include <qel/chem/smiles/smiles_internal.h>

namespace QEL_smiles {

using namespace QEL_cstruct;

namespace {

struct TWriter {
  const TCTab& t;
  int32_t n;
  QEL_aromatic::TAromaticity arom;
  std::vector<int32_t> hImpl;            // per atom (index a)
  std::vector<std::vector<int32_t>> nb;  // neighbours per atom
  std::vector<int32_t> rank;
  std::vector<TChirality> chiral;        // stereo kept, relative to the reference order
  std::vector<TDoubleBondStereo> dbl;    // stereo kept

  explicit TWriter(const TCTab& Tab) : t(Tab), n(Tab.NAtoms()) {}

  int32_t Type(int32_t a, int32_t b) const { return QEL_aromatic::PerceivedBondType(t, arom, a, b); }

  // Partition refinement: a rank is refined by the sorted ranks and bond
  // types of the neighbours until the number of classes stays put.
  void Refine(std::vector<int64_t> inv) {
    std::vector<int32_t> r(size_t(n) + 1, 0);
    auto renumber = [&](const std::vector<std::pair<std::vector<int64_t>, int32_t>>& keys) {
      int32_t classes = 0;
      for (size_t i = 0; i < keys.size(); ++i) {
        if (i > 0 && keys[i].first != keys[i - 1].first) ++classes;
        r[size_t(keys[i].second)] = classes;
      }
      return classes + 1;
    };
    std::vector<std::pair<std::vector<int64_t>, int32_t>> keys;
    for (int32_t a = 1; a <= n; ++a) keys.push_back({{inv[size_t(a)]}, a});
    std::sort(keys.begin(), keys.end());
    int32_t classes = renumber(keys);
    for (;;) {
      keys.clear();
      for (int32_t a = 1; a <= n; ++a) {
        std::vector<int64_t> k{r[size_t(a)]};
        std::vector<int64_t> around;
        for (int32_t b : nb[size_t(a)]) around.push_back(int64_t(r[size_t(b)]) * 8 + Type(a, b));
        std::sort(around.begin(), around.end());
        k.insert(k.end(), around.begin(), around.end());
        keys.push_back({std::move(k), a});
      }
      std::sort(keys.begin(), keys.end());
      const int32_t now = renumber(keys);
      if (now == classes) break;
      classes = now;
    }
    rank = r;
  }

  void BreakTies() {
    for (;;) {
      std::vector<int32_t> count(size_t(n) + 1, 0);
      for (int32_t a = 1; a <= n; ++a) ++count[size_t(rank[size_t(a)])];
      int32_t tied = -1;
      for (int32_t c = 0; c <= n && tied < 0; ++c)
        if (count[size_t(c)] > 1) tied = c;
      if (tied < 0) return;
      // Any member of the lowest tied class will do: the class holds atoms
      // the invariants cannot tell apart.
      int32_t pick = 1;
      while (rank[size_t(pick)] != tied) ++pick;
      std::vector<int64_t> inv(size_t(n) + 1, 0);
      for (int32_t a = 1; a <= n; ++a) inv[size_t(a)] = int64_t(rank[size_t(a)]) * 2 + (rank[size_t(a)] == tied && a != pick);
      Refine(inv);
    }
  }

  bool Distinct(const std::vector<int32_t>& atoms) const {
    for (size_t i = 0; i < atoms.size(); ++i)
      for (size_t j = i + 1; j < atoms.size(); ++j)
        if (atoms[i] != 0 && atoms[j] != 0 && rank[size_t(atoms[i])] == rank[size_t(atoms[j])]) return false;
    return true;
  }

  // The neighbour of a (other than Not) of highest rank; 0 when two tie.
  int32_t HighestNeighbour(int32_t a, int32_t Not) const {
    int32_t best = 0;
    bool tie = false;
    for (int32_t b : nb[size_t(a)]) {
      if (b == Not) continue;
      if (best == 0 || rank[size_t(b)] > rank[size_t(best)]) {
        best = b;
        tie = false;
      } else if (rank[size_t(b)] == rank[size_t(best)]) {
        tie = true;
      }
    }
    return tie ? 0 : best;
  }

  void Rank(const TMolStereo* Stereo) {
    std::vector<int64_t> inv(size_t(n) + 1, 0);
    for (int32_t a = 1; a <= n; ++a) {
      const int32_t z = t.GetAtNum(a), w = t.GetAtWeight(a);
      const int32_t iso = w != 0 && w != QEL_CData::IntAtWeight(z) ? w : 0;
      int64_t v = z;
      v = v * 512 + iso;
      v = v * 64 + (t.GetCharge(a) + 32);
      v = v * 16 + int64_t(nb[size_t(a)].size());
      v = v * 32 + hImpl[size_t(a)];
      v = v * 2 + arom.IsAtom(a);
      inv[size_t(a)] = v;
    }
    Refine(inv);
    chiral.assign(size_t(n) + 1, ctNone);
    dbl.clear();
    if (Stereo == nullptr) return;
    // Stereo that the neighbours' ranks make real becomes an invariant.
    std::vector<int32_t> label(size_t(n) + 1, 0);
    for (int32_t a = 1; a <= n; ++a) {
      const TChirality c = Stereo->AtomChirality(a);
      if (c == ctNone) continue;
      std::vector<int32_t> ref = StereoReferenceOrder(t, a);
      if (ref.size() != 4 || hImpl[size_t(a)] > 1 || !Distinct(ref)) continue;
      std::vector<int32_t> sorted = ref;
      std::sort(sorted.begin(), sorted.end(), [&](int32_t x, int32_t y) {
        return (x == 0 ? -1 : rank[size_t(x)]) < (y == 0 ? -1 : rank[size_t(y)]);
      });
      chiral[size_t(a)] = c;
      label[size_t(a)] = OddPermutation(ref, sorted) ? Inverted(c) : c;
    }
    for (const TDoubleBondStereo& d : Stereo->DoubleBonds) {
      if (t.CheckConnect(d.A, d.B) != 2 || Type(d.A, d.B) == 4 || t.CheckConnect(d.A, d.RefA) == 0 ||
          t.CheckConnect(d.B, d.RefB) == 0 || d.RefA == d.B || d.RefB == d.A)
        continue;
      if (nb[size_t(d.A)].size() < 2 || nb[size_t(d.B)].size() < 2) continue;
      const int32_t ha = HighestNeighbour(d.A, d.B), hb = HighestNeighbour(d.B, d.A);
      if (ha == 0 || hb == 0) continue;
      const bool cis = d.Cis != ((ha != d.RefA) != (hb != d.RefB));
      dbl.push_back({d.A, d.B, ha, hb, cis});
      label[size_t(d.A)] += cis ? 4 : 8;
      label[size_t(d.B)] += cis ? 4 : 8;
    }
    for (int32_t a = 1; a <= n; ++a) inv[size_t(a)] = inv[size_t(a)] * 16 + label[size_t(a)];
    Refine(inv);
  }

  // ---------------------------------------------------------------- the walk
  struct TClosure {
    int32_t Opener, Closer;
  };
  std::vector<int32_t> order, pos, parent;
  std::vector<std::vector<int32_t>> children;
  std::vector<TClosure> closures;
  std::vector<std::vector<int32_t>> opens, closes;  // closure indices per atom, in discovery order
  std::map<std::pair<int32_t, int32_t>, bool> up;  // (a, b): b above a across their single bond

  void Walk(int32_t v, int32_t from) {
    pos[size_t(v)] = int32_t(order.size());
    order.push_back(v);
    parent[size_t(v)] = from;
    std::vector<int32_t> around = nb[size_t(v)];
    std::sort(around.begin(), around.end(), [&](int32_t x, int32_t y) { return rank[size_t(x)] < rank[size_t(y)]; });
    for (int32_t w : around) {
      if (w == from) continue;
      if (pos[size_t(w)] >= 0) {
        // A visited atom other than the parent is an ancestor: the bond
        // closes a ring, unless w already closed it towards v.
        bool known = false;
        for (const TClosure& c : closures) known = known || (c.Opener == v && c.Closer == w);
        if (known) continue;
        closures.push_back({w, v});
        opens[size_t(w)].push_back(int32_t(closures.size()) - 1);
        closes[size_t(v)].push_back(int32_t(closures.size()) - 1);
      } else {
        children[size_t(v)].push_back(w);
        Walk(w, v);
      }
    }
  }

  bool Assigned(int32_t a, int32_t b) const { return up.count({a, b}) != 0; }
  void SetUp(int32_t a, int32_t b, bool Up) {
    up[{a, b}] = Up;
    up[{b, a}] = !Up;
  }

  // Slashes for the double bonds kept, in the order their first atom is
  // written; each end marks the bond to its neighbour written first.
  void AssignDirections() {
    std::sort(dbl.begin(), dbl.end(), [&](const TDoubleBondStereo& x, const TDoubleBondStereo& y) {
      return std::min(pos[size_t(x.A)], pos[size_t(x.B)]) < std::min(pos[size_t(y.A)], pos[size_t(y.B)]);
    });
    for (TDoubleBondStereo d : dbl) {
      if (pos[size_t(d.B)] < pos[size_t(d.A)]) {
        std::swap(d.A, d.B);
        std::swap(d.RefA, d.RefB);
      }
      auto candidates = [&](int32_t a, int32_t other) {
        std::vector<int32_t> c;
        for (int32_t b : nb[size_t(a)])
          if (b != other && Type(a, b) == 1) c.push_back(b);
        std::sort(c.begin(), c.end(), [&](int32_t x, int32_t y) { return pos[size_t(x)] < pos[size_t(y)]; });
        return c;
      };
      const std::vector<int32_t> xs = candidates(d.A, d.B), ys = candidates(d.B, d.A);
      if (xs.empty() || ys.empty()) continue;
      const int32_t x = xs[0];
      bool newX = false;
      if (!Assigned(d.A, x)) {
        // '/' in text order: the later atom lies above the earlier.
        SetUp(d.A, x, pos[size_t(x)] > pos[size_t(d.A)]);
        newX = true;
      }
      const bool refAUp = up[{d.A, x}] == (x == d.RefA);
      const bool refBUp = d.Cis ? refAUp : !refAUp;
      bool done = false;
      for (int32_t y : ys) {
        const bool yUp = (y == d.RefB) == refBUp;
        if (Assigned(d.B, y)) {
          if (up[{d.B, y}] != yUp) continue;
        } else {
          SetUp(d.B, y, yUp);
        }
        done = true;
        break;
      }
      if (!done && newX) {
        up.erase({d.A, x});
        up.erase({x, d.A});
      }
    }
  }

  std::string BondText(int32_t a, int32_t b) const {
    const auto it = up.find({a, b});
    if (it != up.end()) return it->second ? "/" : "\\";
    switch (Type(a, b)) {
      case 4: return "";
      case 2: return "=";
      case 3: return "#";
      default: return arom.IsAtom(a) && arom.IsAtom(b) ? "-" : "";
    }
  }

  std::string AtomText(int32_t a, const std::vector<int32_t>& Written) const {
    const int32_t z = t.GetAtNum(a), q = t.GetCharge(a), w = t.GetAtWeight(a), h = hImpl[size_t(a)];
    const bool ar = arom.IsAtom(a);
    const bool iso = w != 0 && w != QEL_CData::IntAtWeight(z);
    std::string sym = z == 0 ? "*" : QEL_CData::CElemSymb(z);
    if (ar) sym[0] = char(sym[0] - 'A' + 'a');
    std::string stereo;
    if (chiral[size_t(a)] != ctNone) {
      const bool odd = OddPermutation(Written, StereoReferenceOrder(t, a));
      stereo = (odd ? Inverted(chiral[size_t(a)]) : chiral[size_t(a)]) == ctAnticlockwise ? "@" : "@@";
    }
    if (!iso && q == 0 && stereo.empty() && (z == 0 ? h == 0 : OrganicText(a, h))) return sym;
    std::string s = "[";
    if (iso) s += std::to_string(w);
    s += sym + stereo;
    if (h > 0) s += h == 1 ? "H" : "H" + std::to_string(h);
    if (q != 0) s += (q > 0 ? "+" : "-") + (q == 1 || q == -1 ? std::string() : std::to_string(q > 0 ? q : -q));
    return s + "]";
  }

  // Whether the atom reads back right without brackets: an organic subset
  // element with the hydrogens the reader would give it and, when aromatic,
  // the reader's choice of whether it takes a double bond.
  bool OrganicText(int32_t a, int32_t h) const {
    const int32_t z = t.GetAtNum(a);
    if (detail::OrganicValences(z) == nullptr) return false;
    int32_t s = 0;
    bool aromDouble = false, aromBond = false;
    for (int32_t b : nb[size_t(a)]) {
      const int32_t type = Type(a, b);
      s += type == 4 ? 1 : type;
      aromBond = aromBond || type == 4;
      aromDouble = aromDouble || (type == 4 && t.CheckConnect(a, b) == 2);
    }
    if (!arom.IsAtom(a)) return h == detail::OrganicImplicitH(z, s);
    if (z != 5 && z != 6 && z != 7 && z != 8 && z != 15 && z != 16) return false;
    const bool need = aromBond && detail::AromaticAtomNeedsDouble(z, 0, s);
    return need == aromDouble && h == detail::OrganicImplicitH(z, s + need);
  }

  std::string Text(int32_t v, int32_t from, std::vector<int32_t>& freeDigits, std::vector<int32_t>& digitOf) {
    std::string s;
    if (from != 0) s += BondText(from, v);
    // The neighbours in the order the text names them, for the chirality.
    std::vector<int32_t> written;
    if (from != 0) written.push_back(from);
    if (t.GetNBonds(v) == 3) written.push_back(0);
    std::string digits;
    for (int32_t c : closes[size_t(v)]) {
      written.push_back(closures[size_t(c)].Opener);
      digits += DigitText(digitOf[size_t(c)]);
    }
    std::vector<int32_t> freed;
    for (int32_t c : closes[size_t(v)]) freed.push_back(digitOf[size_t(c)]);
    for (int32_t c : opens[size_t(v)]) {
      const int32_t closer = closures[size_t(c)].Closer;
      written.push_back(closer);
      const int32_t d = freeDigits.front();
      freeDigits.erase(freeDigits.begin());
      digitOf[size_t(c)] = d;
      digits += BondText(v, closer) + DigitText(d);
    }
    for (int32_t d : freed) freeDigits.insert(std::lower_bound(freeDigits.begin(), freeDigits.end(), d), d);
    for (int32_t w : children[size_t(v)]) written.push_back(w);
    s += AtomText(v, written) + digits;
    const std::vector<int32_t>& kids = children[size_t(v)];
    for (size_t i = 0; i < kids.size(); ++i) {
      const std::string sub = Text(kids[i], v, freeDigits, digitOf);
      s += i + 1 < kids.size() ? "(" + sub + ")" : sub;
    }
    return s;
  }

  static std::string DigitText(int32_t d) { return d < 10 ? std::to_string(d) : "%" + std::to_string(d); }

  std::string Write(const TMolStereo* Stereo) {
    arom = QEL_aromatic::PerceiveAromaticity(t);
    hImpl.assign(size_t(n) + 1, 0);
    nb.assign(size_t(n) + 1, {});
    for (int32_t a = 1; a <= n; ++a) {
      int32_t h = t.NrHAtoms(a);
      for (int32_t k = 1; k <= MaxConn; ++k)
        if (const int32_t b = t.GetConnTo(a, k); b >= 1 && b <= n) {
          nb[size_t(a)].push_back(b);
          h -= t.GetAtNum(b) == 1;
        }
      hImpl[size_t(a)] = std::max(h, 0);
    }
    Rank(Stereo);
    BreakTies();
    pos.assign(size_t(n) + 1, -1);
    parent.assign(size_t(n) + 1, 0);
    children.assign(size_t(n) + 1, {});
    opens.assign(size_t(n) + 1, {});
    closes.assign(size_t(n) + 1, {});
    std::vector<int32_t> byRank(static_cast<size_t>(n));
    std::iota(byRank.begin(), byRank.end(), 1);
    // Each fragment starts at an end atom where it has one: fewest
    // neighbours first, then rank (both canonical).
    std::sort(byRank.begin(), byRank.end(), [&](int32_t x, int32_t y) {
      const size_t dx = nb[size_t(x)].size(), dy = nb[size_t(y)].size();
      return dx != dy ? dx < dy : rank[size_t(x)] < rank[size_t(y)];
    });
    std::vector<int32_t> roots;
    for (int32_t a : byRank)
      if (pos[size_t(a)] < 0) {
        roots.push_back(a);
        Walk(a, 0);
      }
    AssignDirections();
    std::vector<int32_t> freeDigits(99);
    std::iota(freeDigits.begin(), freeDigits.end(), 1);
    std::vector<int32_t> digitOf(closures.size(), 0);
    std::string s;
    for (int32_t r : roots) {
      if (!s.empty()) s += '.';
      s += Text(r, 0, freeDigits, digitOf);
    }
    return s;
  }
};

}  // namespace

std::string WriteSmiles(const TCTab& Tab, const TMolStereo* Stereo) {
  for (int32_t a = 1; a <= Tab.NAtoms(); ++a)
    for (int32_t k = 1; k <= MaxConn; ++k)
      if (Tab.GetTypConn(a, k) == 4) {
        // Bonds typed aromatic are given a Kekule form first, so that
        // every bond the text leaves implicit reads back as it was meant.
        TCTab copy;
        copy.CopyFrom(Tab);
        if (QEL_aromatic::KekulizeAromaticBonds(copy)) return TWriter(copy).Write(Stereo);
        return TWriter(Tab).Write(Stereo);
      }
  return TWriter(Tab).Write(Stereo);
}

}  // namespace QEL_smiles
