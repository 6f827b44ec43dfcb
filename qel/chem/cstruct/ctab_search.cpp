// TCTab: substructure search -- backtracking over an injective atom map,
// extended along the bonds of the query in breadth-first order from an
// anchor atom (the first non-carbon atom, whose candidates are few).
#include <qel/chem/cstruct/ctab.h>

#include <qel/chem/cdata/cdata.h>

namespace QEL_cstruct {

bool TCTab::SumForContained(const TCTab& Sub) const {
  if (natoms_ < Sub.natoms_) return false;
  std::array<int16_t, 256> count{};
  for (int32_t a = 1; a <= natoms_; ++a) ++count[At(a).AtNum];
  for (int32_t a = 1; a <= Sub.natoms_; ++a)
    if (--count[Sub.At(a).AtNum] < 0) return false;
  return true;
}

namespace {

// One query atom in search order: its parent (an earlier query atom bonded
// to it, -1 for the root of a component) and the bonds it closes to other
// earlier atoms.
struct TQueryStep {
  int32_t Atom = 0;
  int32_t Parent = -1;       // position in the order
  int32_t ParentType = 0;    // bond type query atom - parent
  int32_t NClose = 0;
  std::array<int32_t, MaxConn> ClosePos{};
  std::array<int32_t, MaxConn> CloseType{};
};

}  // namespace

bool TCTab::SearchSubStruc(const TCTab& Sub, std::array<uint8_t, MaxAtoms>& Match, bool BondTypes) const {
  Match.fill(0);
  const int32_t nq = Sub.natoms_;
  if (nq == 0 || !SumForContained(Sub)) return false;
  if (RingsInMolecule() < Sub.RingsInMolecule()) return false;

  // The search order.
  int32_t anchor = 1;
  while (anchor < nq && Sub.At(anchor).AtNum == QEL_CData::kCarbon) ++anchor;
  std::array<TQueryStep, MaxAtoms> steps{};
  std::array<int32_t, MaxAtoms + 1> pos;
  pos.fill(-1);
  int32_t placed = 0;
  for (int32_t root = anchor, next = 1; placed < nq;) {
    if (pos[size_t(root)] < 0) {
      pos[size_t(root)] = placed;
      steps[size_t(placed++)].Atom = root;
    }
    // Breadth-first: steps[head] names the atom whose neighbours come next.
    for (int32_t head = pos[size_t(root)]; head < placed; ++head) {
      const CTElem& e = Sub.At(steps[size_t(head)].Atom);
      for (size_t k = 0; k < MaxConn; ++k) {
        const int32_t c = e.Conn[k];
        if (c < 1 || c > nq || pos[size_t(c)] >= 0) continue;
        pos[size_t(c)] = placed;
        TQueryStep& st = steps[size_t(placed++)];
        st.Atom = c;
        st.Parent = head;
        st.ParentType = e.BondType[k];
      }
    }
    while (next <= nq && pos[size_t(next)] >= 0) ++next;
    root = next;
  }
  for (int32_t i = 0; i < nq; ++i) {
    TQueryStep& st = steps[size_t(i)];
    const CTElem& e = Sub.At(st.Atom);
    for (size_t k = 0; k < MaxConn; ++k) {
      const int32_t c = e.Conn[k];
      if (c < 1 || c > nq) continue;
      const int32_t p = pos[size_t(c)];
      if (p >= i || p == st.Parent) continue;
      bool seen = false;
      for (int32_t j = 0; j < st.NClose; ++j) seen = seen || st.ClosePos[size_t(j)] == p;
      if (seen) continue;
      st.ClosePos[size_t(st.NClose)] = p;
      st.CloseType[size_t(st.NClose++)] = e.BondType[k];
    }
  }

  std::array<uint8_t, MaxAtoms + 1> nbonds{};
  for (int32_t a = 1; a <= natoms_; ++a) nbonds[size_t(a)] = uint8_t(GetNBonds(a));
  std::array<int32_t, MaxAtoms> image{};      // table atom of each step
  std::array<int32_t, MaxAtoms> cursor{};     // next candidate index of each step
  std::array<bool, MaxAtoms + 1> used{};

  auto fits = [&](const TQueryStep& st, int32_t t, int32_t bondType) {
    if (used[size_t(t)]) return false;
    const CTElem& q = Sub.At(st.Atom);
    const CTElem& e = At(t);
    if (e.AtNum != q.AtNum || nbonds[size_t(t)] < Sub.GetNBonds(st.Atom)) return false;
    if ((e.Attributes & q.Attributes) != q.Attributes) return false;
    if (q.Charge != 0 && e.Charge != q.Charge) return false;
    if (BondTypes && st.Parent >= 0 && bondType != st.ParentType) return false;
    for (int32_t j = 0; j < st.NClose; ++j) {
      const int32_t type = CheckConnect(t, image[size_t(st.ClosePos[size_t(j)])]);
      if (type == btNone || (BondTypes && type != st.CloseType[size_t(j)])) return false;
    }
    return true;
  };

  int32_t level = 0;
  cursor[0] = 0;
  while (level >= 0) {
    const TQueryStep& st = steps[size_t(level)];
    int32_t chosen = 0;
    if (st.Parent < 0) {
      // A component's root tries every table atom.
      while (chosen == 0 && cursor[size_t(level)] < natoms_) {
        const int32_t t = ++cursor[size_t(level)];
        if (fits(st, t, 0)) chosen = t;
      }
    } else {
      const CTElem& from = At(image[size_t(st.Parent)]);
      while (chosen == 0 && cursor[size_t(level)] < MaxConn) {
        const size_t k = size_t(cursor[size_t(level)]++);
        const int32_t t = from.Conn[k];
        if (t >= 1 && t <= natoms_ && fits(st, t, from.BondType[k])) chosen = t;
      }
    }
    if (chosen == 0) {  // exhausted: step back
      cursor[size_t(level)] = 0;
      if (--level >= 0) used[size_t(image[size_t(level)])] = false;
      continue;
    }
    image[size_t(level)] = chosen;
    used[size_t(chosen)] = true;
    if (++level == nq) {
      for (int32_t i = 0; i < nq; ++i) Match[size_t(image[size_t(i)] - 1)] = 1;
      return true;
    }
    cursor[size_t(level)] = 0;
  }
  return false;
}

}  // namespace QEL_cstruct
