// Aromaticity-aware substructure search: depth-first extension of the atom
// map in the query's breadth-first order.
#include <qel/chem/molsearch/molsearch.h>

#include <qel/chem/aromatic/aromatic.h>
#include <qel/chem/cdata/cdata.h>
#include <qel/chem/smiles/smiles.h>

namespace QEL_molsearch {

using namespace QEL_cstruct;

namespace {

// The stated isotope of an atom, 0 for the element's nominal mass.
uint16_t StatedMass(const TCTab& t, int32_t a) {
  // A weight of 0 or the element's own integer weight gives 0, so such a query atom accepts any
  // isotope.
  const int32_t w = t.GetAtWeight(a);
  return uint16_t(w != 0 && w != QEL_CData::IntAtWeight(t.GetAtNum(a)) ? w : 0);
}

}  // namespace

// Stores per-atom arrays at 0-based indices, neighbour lists in connection-slot order, a full type
// matrix of perceived bond types and the count of atoms per element for the search's prefilter.
TSearchTarget::TSearchTarget(const TCTab& Tab) : n_(Tab.NAtoms()) {
  const QEL_aromatic::TAromaticity arom = QEL_aromatic::PerceiveAromaticity(Tab);
  for (int32_t a = 1; a <= n_; ++a) {
    const size_t i = size_t(a - 1);
    z_[i] = uint8_t(Tab.GetAtNum(a));
    charge_[i] = int8_t(Tab.GetCharge(a));
    // A target weight of 0 is replaced by the element's integer weight, so a query atom stating a
    // mass compares against a real value.
    mass_[i] = uint16_t(Tab.GetAtWeight(a) != 0 ? Tab.GetAtWeight(a) : QEL_CData::IntAtWeight(z_[i]));
    // Masking with 127 keeps the element index inside the 128-entry count array.
    ++count_[z_[i] & 127];
    int32_t d = 0;
    for (int32_t k = 1; k <= MaxConn; ++k) {
      const int32_t b = Tab.GetConnTo(a, k);
      if (b < 1 || b > n_) continue;
      nbr_[i][size_t(d++)] = uint8_t(b - 1);
      // Each end of a bond writes its own row when its atom is visited, so the matrix ends up
      // symmetric.
      type_[i][size_t(b - 1)] = uint8_t(QEL_aromatic::PerceivedBondType(Tab, arom, a, b));
    }
    degree_[i] = uint8_t(d);
  }
}

// Orders the query's atoms breadth-first, one fragment after another, and records for each step
// its parent step, the parent bond's perceived type and its bonds back to other earlier steps.
TSubstructQuery::TSubstructQuery(const TCTab& Query) {
  const int32_t n = Query.NAtoms();
  const QEL_aromatic::TAromaticity arom = QEL_aromatic::PerceiveAromaticity(Query);
  // Start from the element fewest atoms share in typical structures: the
  // first atom that is not carbon (or the wildcard), else atom 1.
  int32_t root = 1;
  // The loop runs downward so the last assignment wins: for C-C-O-N numbered 1 to 4, N sets root
  // 4, then O sets 3, and the search starts at atom 3.
  for (int32_t a = n; a >= 1; --a)
    if (Query.GetAtNum(a) != 6 && Query.GetAtNum(a) != 0) root = a;
  std::vector<int32_t> pos(size_t(n) + 1, -1);
  // Each pass places start (when unplaced) and its whole fragment; then the lowest-numbered
  // unplaced atom starts the next fragment, which gets Parent -1.
  for (int32_t start = root, next = 1; int32_t(steps_.size()) < n;) {
    if (pos[size_t(start)] < 0) {
      pos[size_t(start)] = int32_t(steps_.size());
      steps_.push_back({});
      steps_.back().Atom = start;
    }
    // steps_ doubles as the breadth-first queue, with head walking it from the fragment's first
    // step.
    for (size_t head = size_t(pos[size_t(start)]); head < steps_.size(); ++head) {
      const int32_t a = steps_[head].Atom;
      for (int32_t k = 1; k <= MaxConn; ++k) {
        const int32_t b = Query.GetConnTo(a, k);
        // A bond to an atom already placed is not a tree edge; it becomes a Close entry below.
        if (b < 1 || b > n || pos[size_t(b)] >= 0) continue;
        pos[size_t(b)] = int32_t(steps_.size());
        TStep st;
        st.Atom = b;
        st.Parent = int32_t(head);
        st.ParentType = uint8_t(QEL_aromatic::PerceivedBondType(Query, arom, a, b));
        steps_.push_back(st);
      }
    }
    while (next <= n && pos[size_t(next)] >= 0) ++next;
    start = next;
  }
  for (size_t i = 0; i < steps_.size(); ++i) {
    TStep& st = steps_[i];
    const int32_t a = st.Atom;
    st.Z = uint8_t(Query.GetAtNum(a));
    // Degree is a lower bound: a target atom may have more neighbours than its query atom.
    st.Degree = uint8_t(Query.GetNBonds(a));
    st.Charge = int8_t(Query.GetCharge(a));
    st.Mass = StatedMass(Query, a);
    // Wildcards are not counted, so they never fail the element prefilter.
    if (st.Z != 0) ++count_[st.Z & 127];
    for (int32_t k = 1; k <= MaxConn; ++k) {
      const int32_t b = Query.GetConnTo(a, k);
      if (b < 1 || b > n) continue;
      const int32_t p = pos[size_t(b)];
      // Each ring bond is recorded once, at the later of its two steps, and the tree bond to the
      // parent is left out because Extend already checks it.
      if (p < int32_t(i) && p != st.Parent)
        st.Close.push_back({p, uint8_t(QEL_aromatic::PerceivedBondType(Query, arom, a, b))});
    }
    // From here Atom is 0-based.
    st.Atom = a - 1;
  }
}

TSubstructQuery TSubstructQuery::FromSmiles(std::string_view Smiles) {
  TCTab t;
  QEL_smiles::ReadSmiles(Smiles, t);
  return TSubstructQuery(t);
}

// Holds one search: image_ maps each step position to its target atom and used_ marks target atoms
// already taken, keeping the map injective.
class TSearchRun {
 public:
  TSearchRun(const TSearchTarget& T, const TSubstructQuery& Q) : t_(T), q_(Q) {}

  bool Run() {
    // An empty query, or one with more atoms than the target, gives false without searching.
    if (q_.steps_.empty() || int32_t(q_.steps_.size()) > t_.n_) return false;
    // A query needing more atoms of any element than the target has fails here, before any
    // backtracking.
    for (size_t z = 0; z < q_.count_.size(); ++z)
      if (q_.count_[z] > t_.count_[z]) return false;
    return Extend(0);
  }
  const std::array<int32_t, MaxAtoms>& Image() const { return image_; }

 private:
  // Checks a candidate target atom c against a step: unused, element, degree, stated charge and
  // mass, and the bond types to the images of all earlier steps the step closes rings with.
  bool Fits(const TSubstructQuery::TStep& st, int32_t c) const {
    if (used_[size_t(c)]) return false;
    if (st.Z != 0 && t_.z_[size_t(c)] != st.Z) return false;
    if (t_.degree_[size_t(c)] < st.Degree) return false;
    if (st.Charge != 0 && t_.charge_[size_t(c)] != st.Charge) return false;
    if (st.Mass != 0 && t_.mass_[size_t(c)] != st.Mass) return false;
    for (const auto& [p, type] : st.Close)
      if (t_.type_[size_t(c)][size_t(image_[size_t(p)])] != type) return false;
    return true;
  }

  // Claims c for this step and extends; on failure c is released so other branches can use it.
  bool Try(size_t level, int32_t c) {
    used_[size_t(c)] = true;
    image_[level] = c;
    if (Extend(level + 1)) return true;
    used_[size_t(c)] = false;
    return false;
  }

  bool Extend(size_t level) {
    if (level == q_.steps_.size()) return true;
    const TSubstructQuery::TStep& st = q_.steps_[level];
    // A fragment's first step may map to any target atom.
    if (st.Parent < 0) {
      for (int32_t c = 0; c < t_.n_; ++c)
        if (Fits(st, c) && Try(level, c)) return true;
      return false;
    }
    const int32_t from = image_[size_t(st.Parent)];
    // Other steps are tried only on neighbours of their parent's image joined by the same bond
    // type.
    for (int32_t k = 0; k < t_.degree_[size_t(from)]; ++k) {
      const int32_t c = t_.nbr_[size_t(from)][size_t(k)];
      if (t_.type_[size_t(from)][size_t(c)] == st.ParentType && Fits(st, c) && Try(level, c)) return true;
    }
    return false;
  }

  const TSearchTarget& t_;
  const TSubstructQuery& q_;
  std::array<int32_t, MaxAtoms> image_{};
  std::array<bool, MaxAtoms> used_{};
};

// Match is cleared first so it holds zeros when nothing is found; on success it flags the target
// atoms, 0-based, that the steps map to.
bool FindSubstructure(const TSearchTarget& Target, const TSubstructQuery& Query, std::array<uint8_t, MaxAtoms>& Match) {
  Match.fill(0);
  TSearchRun run(Target, Query);
  if (!run.Run()) return false;
  // Image is indexed by step position, not query atom number, which is enough to flag the set of
  // matched target atoms.
  for (int32_t i = 0; i < Query.NAtoms(); ++i) Match[size_t(run.Image()[size_t(i)])] = 1;
  return true;
}

bool HasSubstructure(const TSearchTarget& Target, const TSubstructQuery& Query) {
  return TSearchRun(Target, Query).Run();
}

// Prepares target and query for this one search; keeping a TSearchTarget avoids redoing
// aromaticity perception over repeated searches.
bool HasSubstructure(const TCTab& Tab, const TCTab& Query) {
  return HasSubstructure(TSearchTarget(Tab), TSubstructQuery(Query));
}

bool HasSubstructure(const TCTab& Tab, std::string_view QuerySmiles) {
  return HasSubstructure(TSearchTarget(Tab), TSubstructQuery::FromSmiles(QuerySmiles));
}

}  // namespace QEL_molsearch
