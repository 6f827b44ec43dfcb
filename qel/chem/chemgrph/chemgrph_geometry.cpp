// TChemGraph: the ring and the chain nearest to a point, the randomised
// layout improvement and the measures that judge a layout.
#include <qel/chem/chemgrph/chemgrph.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include <qel/math/math1/math1_sort.h>
#include <qel/platform/system/system.h>

namespace QEL_ChemGrph {

using QEL_cstruct::AtListType;
using QEL_cstruct::RingListType;
using QEL_cstruct::RingType;
using QEL_cstruct::TCTab;

// Returns in Ring the ring nearest the point, or all zeros when there is none. It first keeps the
// six atoms closest to the point by squared distance. If the nearest of them lies in fewer than
// two shortest rings, that single ring or none is the answer. Otherwise it pools the distinct
// shortest rings of all six atoms and takes the one whose atoms lie closest in summed x and y
// distance.
void TChemGraph::FindRingNextToCursor(float x, float y, RingType& Ring) const {
  const TCTab& t = *structure_;
  Ring.fill(0);
  std::array<double, 6> dist;
  // atoms stays parallel to dist: each atom is inserted at the slot its squared distance took, so
  // atoms[0] is the nearest atom.
  std::array<int32_t, 6> atoms{};
  dist.fill(2e9);
  for (int32_t a = 1; a <= t.NAtoms(); ++a) {
    const double dx = t.GetCoords(a, 1) - x, dy = t.GetCoords(a, 2) - y;
    const int32_t pos = QEL_math1::SortIntoArray(std::span<double>(dist), dx * dx + dy * dy, true, true);
    if (pos >= 0) QEL_math1::InsertIntoArray(std::span<int32_t>(atoms), a, pos);
  }
  // atoms[0] is still 0 only when no atom was placed, as with an empty table.
  if (atoms[0] == 0) return;
  RingListType list;
  // With one ring the choice is unambiguous. With none, Ring keeps the zeros from the fill, so
  // Ring[0], the atom count, is 0.
  if (t.FindShortestRings(atoms[0], list) < 2) {
    if (list.Count == 1) Ring = list.Rings[0];
    return;
  }
  RingListType all;
  // Slots left at 0 (fewer than six atoms) are skipped. Rings shared by several atoms enter the
  // pool once, and the pool is capped at MaxRings.
  for (int32_t a : atoms) {
    if (a == 0) continue;
    t.FindShortestRings(a, list);
    for (int32_t r = 0; r < list.Count && all.Count < QEL_cstruct::MaxRings; ++r)
      if (!TCTab::RingInRingList(list.Rings[size_t(r)], all)) all.Rings[size_t(all.Count++)] = list.Rings[size_t(r)];
  }
  double best = 2e9;
  for (int32_t r = 0; r < all.Count; ++r) {
    const RingType& ring = all.Rings[size_t(r)];
    double score = 0;
    for (int32_t k = 1; k <= ring[0]; ++k)
      score += std::abs(t.GetCoords(ring[size_t(k)], 1) - x) + std::abs(t.GetCoords(ring[size_t(k)], 2) - y);
    // Strict comparison keeps the first of equally scored rings.
    if (score < best) {
      best = score;
      Ring = ring;
    }
  }
}

// Returns the number of chain atoms, stored in Chain[0] with the atom numbers from Chain[1]. It
// returns 0 when no atom has at most two bonds. The centre c is the nearest such atom. The walks
// on its two sides are joined as reversed first walk, c, then second walk.
int32_t TChemGraph::FindChainNexttoCursor(float x, float y, AtListType& Chain) const {
  const TCTab& t = *structure_;
  Chain.fill(0);
  int32_t c = 0;
  double best = 0;
  for (int32_t a = 1; a <= t.NAtoms(); ++a) {
    if (t.GetNBonds(a) > 2) continue;
    const double dx = t.GetCoords(a, 1) - x, dy = t.GetCoords(a, 2) - y, d = dx * dx + dy * dy;
    if (c == 0 || d < best) {
      c = a;
      best = d;
    }
  }
  if (c == 0) return 0;
  int32_t nb[2] = {0, 0}, found = 0;
  for (int32_t k = 1; k <= QEL_cstruct::MaxConn && found < 2; ++k)
    if (const int32_t b = t.GetConnTo(c, k); b != 0) nb[found++] = b;

  // Walks away from c through two-bonded atoms; true when it came back to c
  // (c lies on a ring of two-bonded atoms, which the walk has then covered).
  auto walk = [&](int32_t first, std::vector<int32_t>& out) {
    int32_t prev = c, cur = first;
    while (int32_t(out.size()) < QEL_cstruct::MaxAtoms) {
      out.push_back(cur);
      if (t.GetNBonds(cur) != 2) return false;
      int32_t next = 0;
      for (int32_t k = 1; k <= QEL_cstruct::MaxConn && next == 0; ++k)
        if (const int32_t b = t.GetConnTo(cur, k); b != 0 && b != prev) next = b;
      // next stays 0 when cur has no neighbour other than prev.
      if (next == c || next == 0) return next == c;
      prev = cur;
      cur = next;
    }
    return false;
  };
  std::vector<int32_t> one, two;
  bool closed = false;
  if (nb[0] != 0) closed = walk(nb[0], one);
  // A closed walk has already covered the whole ring, so a second walk would list it twice.
  if (nb[1] != 0 && !closed) walk(nb[1], two);
  std::vector<int32_t> chain(one.rbegin(), one.rend());
  chain.push_back(c);
  chain.insert(chain.end(), two.begin(), two.end());
  // Orients the chain by the x of its ends. With propane numbered right to left, atom 3 at x 0
  // comes first, giving 3, 2, 1.
  if (t.GetCoords(chain.front(), 1) > t.GetCoords(chain.back(), 1)) std::reverse(chain.begin(), chain.end());
  // Chain[0] holds the count, so at most size - 1 atoms fit.
  const int32_t n = int32_t(std::min<size_t>(chain.size(), Chain.size() - 1));
  Chain[0] = uint8_t(n);
  for (int32_t k = 0; k < n; ++k) Chain[size_t(k + 1)] = uint8_t(chain[size_t(k)]);
  return n;
}

namespace {

// A 0-based working copy for the layout search: coordinates, neighbour lists, and a row-major n x
// n matrix where entry i*n+j is 1 when j is among i's connections.
struct TLayout {
  int32_t n;
  std::vector<double> x, y, z;
  std::vector<std::vector<int32_t>> nb;  // 0-based neighbours
  std::vector<uint8_t> bonded;           // n x n
};

TLayout MakeLayout(const TCTab& t) {
  TLayout l;
  l.n = t.NAtoms();
  l.x.resize(size_t(l.n));
  l.y.resize(size_t(l.n));
  l.z.resize(size_t(l.n));
  l.nb.resize(size_t(l.n));
  l.bonded.assign(size_t(l.n * l.n), 0);
  for (int32_t a = 1; a <= l.n; ++a) {
    l.x[size_t(a - 1)] = t.GetCoords(a, 1);
    l.y[size_t(a - 1)] = t.GetCoords(a, 2);
    l.z[size_t(a - 1)] = t.GetCoords(a, 3);
    for (int32_t k = 1; k <= QEL_cstruct::MaxConn; ++k)
      if (const int32_t b = t.GetConnTo(a, k); b != 0 && b != a) {
        l.nb[size_t(a - 1)].push_back(b - 1);
        l.bonded[size_t((a - 1) * l.n + b - 1)] = 1;
      }
  }
  return l;
}

double Distance(const TLayout& l, int32_t i, int32_t j) {
  const double dx = l.x[size_t(i)] - l.x[size_t(j)], dy = l.y[size_t(i)] - l.y[size_t(j)],
               dz = l.z[size_t(i)] - l.z[size_t(j)];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Spread of unbonded pairs, less the squared deviations of bond lengths
// from L and of the distances across each bond angle from 1.732 L (the
// 1-3 distance of a 120 degree angle).
double Score(const TLayout& l, double L) {
  double s = 0;
  const double L13 = 1.732 * L;
  for (int32_t i = 0; i < l.n; ++i)
    for (int32_t j = i + 1; j < l.n; ++j) {
      const double d = Distance(l, i, j);
      if (!l.bonded[size_t(i * l.n + j)]) {
        // Unbonded pairs add their distance, so spreading non-neighbours apart raises the score.
        s += d;
        continue;
      }
      s -= 0.5 * (d - L) * (d - L);
      // Bond i-j together with bond i-k spans the angle at i; j-k is its 1-3 distance. With L 20,
      // L13 is 34.64, and a j-k of 30 costs 0.5 * 4.64² ≈ 10.8. Each angle is reached from both of
      // its bonds, so its penalty enters twice.
      for (int32_t k : l.nb[size_t(i)])
        if (k != j) s -= 0.5 * (Distance(l, j, k) - L13) * (Distance(l, j, k) - L13);
      for (int32_t m : l.nb[size_t(j)])
        if (m != i) s -= 0.5 * (Distance(l, i, m) - L13) * (Distance(l, i, m) - L13);
    }
  return s;
}

}  // namespace

// The factor falls to 0.1 and stays: (110 - i) / 100 would turn negative
// and grow without bound in long runs.
double TChemGraph::LayoutStepFactor(int32_t i) { return std::max((110.0 - i) / 100.0, 0.1); }

double TChemGraph::LayoutScore(int32_t L) const { return Score(MakeLayout(*structure_), L); }

// Hill climbing over 100 * n trials. Each trial shifts one random atom, or two on even trials, by
// Random(2L) - L times the step factor in x and y. It keeps the result when the score does not
// fall and otherwise restores the best coordinates. z is never touched.
void TChemGraph::OptimizeMolShape(int32_t L) {
  TCTab& t = *structure_;
  const int32_t n = t.NAtoms();
  // Nothing is done for an empty table or a non-positive bond length.
  if (n < 1 || L <= 0) return;
  TLayout l = MakeLayout(t);
  double best = Score(l, L);
  std::vector<double> bx = l.x, by = l.y;
  auto move = [&](double f) {
    const size_t a = size_t(QEL_platform::Random(n));
    l.x[a] += (QEL_platform::Random(2 * L) - L) * f;
    l.y[a] += (QEL_platform::Random(2 * L) - L) * f;
  };
  for (int32_t i = 1; i <= 100 * n; ++i) {
    const double f = LayoutStepFactor(i);
    move(f);
    if (i % 2 == 0) move(f);
    const double s = Score(l, L);
    // Accepting equal scores lets moves that cost nothing stand.
    if (s >= best) {
      best = s;
      bx = l.x;
      by = l.y;
    } else {
      l.x = bx;
      l.y = by;
    }
  }
  // Written back in one batch: one repaint instead of one per coordinate.
  const bool suppressed = suppress_paint_;
  suppress_paint_ = true;
  for (int32_t a = 1; a <= n; ++a) {
    t.SetCoords(a, 1, bx[size_t(a - 1)]);
    t.SetCoords(a, 2, by[size_t(a - 1)]);
  }
  suppress_paint_ = suppressed;
  Redraw();
}

namespace {

// The bonds a < b of the table.
std::vector<std::pair<int32_t, int32_t>> Bonds(const TCTab& t) {
  std::vector<std::pair<int32_t, int32_t>> bonds;
  for (int32_t a = 1; a <= t.NAtoms(); ++a)
    for (int32_t k = 1; k <= QEL_cstruct::MaxConn; ++k)
      if (const int32_t b = t.GetConnTo(a, k); b > a) bonds.emplace_back(a, b);
  return bonds;
}

}  // namespace

// Counts pairs of bonds with no shared atom whose ends lie strictly on opposite sides of each
// other's line. An end lying on the other line gives a sign of 0 and is no crossing. For the
// square's diagonals (0,0)-(10,10) and (10,0)-(0,10), both sign products are negative, giving 1.
int32_t CountBondCrossings(const TCTab& Tab) {
  const auto bonds = Bonds(Tab);
  // Sign of the turn p -> q -> r.
  const auto side = [&](int32_t p, int32_t q, int32_t r) {
    const double v = (Tab.GetCoords(q, 1) - Tab.GetCoords(p, 1)) * (Tab.GetCoords(r, 2) - Tab.GetCoords(p, 2)) -
                     (Tab.GetCoords(q, 2) - Tab.GetCoords(p, 2)) * (Tab.GetCoords(r, 1) - Tab.GetCoords(p, 1));
    return (v > 0) - (v < 0);
  };
  int32_t n = 0;
  for (size_t i = 0; i < bonds.size(); ++i)
    for (size_t j = i + 1; j < bonds.size(); ++j) {
      const auto [a, b] = bonds[i];
      const auto [c, d] = bonds[j];
      if (a == c || a == d || b == c || b == d) continue;
      n += side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
    }
  return n;
}

// Coefficient of variation of the x-y bond lengths: population standard deviation over the mean.
// For lengths 1 and 3, the mean is 2 and the deviation is 1, giving 0.5.
double BondLengthSpread(const TCTab& Tab) {
  std::vector<double> len;
  for (const auto& [a, b] : Bonds(Tab))
    len.push_back(std::hypot(Tab.GetCoords(a, 1) - Tab.GetCoords(b, 1), Tab.GetCoords(a, 2) - Tab.GetCoords(b, 2)));
  double m = 0, v = 0;
  for (double l : len) m += l;
  // No bonds, or only zero-length bonds, yield 0 rather than a division by zero.
  if (len.empty() || m == 0) return 0;
  m /= double(len.size());
  for (double l : len) v += (l - m) * (l - m);
  return std::sqrt(v / double(len.size())) / m;
}

}  // namespace QEL_ChemGrph
