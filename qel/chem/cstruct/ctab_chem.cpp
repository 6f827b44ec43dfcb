// TCTab: hydrogen counts, formula and weight, atom templates and fragments.
#include <qel/chem/cstruct/ctab.h>

#include <algorithm>

#include <qel/chem/cdata/cdata.h>

namespace QEL_cstruct {

using QEL_CData::kArsenic, QEL_CData::kBoron, QEL_CData::kBromine, QEL_CData::kCarbon, QEL_CData::kChlorine,
    QEL_CData::kFluorine, QEL_CData::kGermanium, QEL_CData::kHydrogen, QEL_CData::kIodine, QEL_CData::kNitrogen,
    QEL_CData::kOxygen, QEL_CData::kPhosphorus, QEL_CData::kSilicon, QEL_CData::kSulfur, QEL_CData::kTin;

namespace {

// Normal valences, smallest first, and how a formal charge shifts them.
enum class TChargeShift { Up, Down, Away };  // v + q, v - q, v - |q|
// Z is the atomic number, V holds up to three normal valences in rising order with zeros after the
// last one, and Shift selects how the atom's formal charge moves each of them.
struct TValence {
  uint8_t Z;
  std::array<int8_t, 3> V;
  TChargeShift Shift;
};
// Worked shifts: N+ (Up) gets 3 + 1 = 4, B- (Down) gets 3 - (-1) = 4, and C+ or C- (Away) gets 4 -
// 1 = 3. Elements missing here get no implicit hydrogens at all.
constexpr TValence kValences[] = {
    {kHydrogen, {1, 0, 0}, TChargeShift::Away},  {kBoron, {3, 0, 0}, TChargeShift::Down},
    {kCarbon, {4, 0, 0}, TChargeShift::Away},    {kNitrogen, {3, 0, 0}, TChargeShift::Up},
    {kOxygen, {2, 0, 0}, TChargeShift::Up},      {kFluorine, {1, 0, 0}, TChargeShift::Up},
    {kSilicon, {4, 0, 0}, TChargeShift::Away},   {kPhosphorus, {3, 5, 0}, TChargeShift::Up},
    {kSulfur, {2, 4, 6}, TChargeShift::Up},      {kChlorine, {1, 0, 0}, TChargeShift::Up},
    {kGermanium, {4, 0, 0}, TChargeShift::Away}, {kBromine, {1, 0, 0}, TChargeShift::Up},
    {kIodine, {1, 3, 5}, TChargeShift::Up},
};

// Linear search over the table; nullptr for any element not listed.
const TValence* FindValence(int32_t Z) {
  for (const TValence& v : kValences)
    if (v.Z == Z) return &v;
  return nullptr;
}

// A stored AtWeight of 0 means no isotope label, so the element's integer atomic weight is used.
// The formula code keys components on this value, so labelled and unlabelled atoms of one element
// stay apart.
int32_t AtomMassNumber(const CTElem& e) {
  return e.AtWeight != 0 ? e.AtWeight : QEL_CData::IntAtWeight(e.AtNum);
}

}  // namespace

// Hydrogens carried by atom a: explicit hydrogen neighbours plus either the stored HCount or a
// count derived from the valence table. Returns 0 for an invalid index and for a hydrogen atom
// itself.
int32_t TCTab::NrHAtoms(int32_t a) const {
  if (!ValidAtom(a)) return 0;
  const CTElem& e = At(a);
  if (e.AtNum == kHydrogen) return 0;
  int32_t h = 0, s = 0, ar = 0;
  // s sums bond orders with each aromatic bond counted as 1. ar adds one more unit of demand if
  // any bond is aromatic. Bonds to explicit hydrogens are also in s, so they use up valence and
  // are then added back through h.
  for (size_t k = 0; k < MaxConn; ++k) {
    const int32_t c = e.Conn[k];
    if (c == 0) continue;
    if (ValidAtom(c) && At(c).AtNum == kHydrogen) ++h;
    const int32_t t = e.BondType[k];
    s += t == btAromatic ? 1 : t;
    if (t == btAromatic) ar = 1;
  }
  // A non-negative HCount overrides the valence model entirely.
  if (e.HCount >= 0) return h + e.HCount;
  const TValence* val = FindValence(e.AtNum);
  if (val == nullptr) return h;
  const int32_t q = e.Charge;
  const int32_t shift =
      val->Shift == TChargeShift::Up ? q : val->Shift == TChargeShift::Down ? -q : -(q < 0 ? -q : q);
  // The first valence that covers s + ar is used. Sulfur with s = 3 skips 2, takes 4 and gives 1
  // H. An aromatic carbon with two aromatic bonds gives 4 - 2 - 1 = 1, and an aromatic nitrogen
  // gives 3 - 3 = 0. If no valence is large enough, only the explicit hydrogens count.
  for (int8_t v : val->V) {
    if (v == 0) break;
    const int32_t veff = v + shift;
    if (veff >= s + ar) return h + veff - s - ar;
  }
  return h;
}

// Sum of NrHAtoms over all atoms. It includes explicit hydrogen neighbours, and hydrogen atoms add
// 0.
int32_t TCTab::CalcMissingH() const {
  int32_t n = 0;
  for (int32_t a = 1; a <= natoms_; ++a) n += NrHAtoms(a);
  return n;
}

// Hydrogens that no atom of the table stands for: NrHAtoms less the
// explicit hydrogen neighbours. Explicit hydrogen atoms are counted as atoms
// of their own, so H2, a lone proton and deuterium labels come out right.
static int32_t ImplicitH(const TCTab& T) {
  int32_t n = 0;
  for (int32_t a = 1; a <= T.NAtoms(); ++a) {
    if (T.GetAtNum(a) == kHydrogen) continue;
    int32_t h = 0;
    for (int32_t k = 1; k <= MaxConn; ++k) h += T.GetAtNum(T.GetConnTo(a, k)) == kHydrogen;
    // Explicit hydrogens are subtracted here because CalcMolecularFormula and CalcChemMolWeight
    // already count them through their own atom entries.
    n += T.NrHAtoms(a) - h;
  }
  return n;
}

// Components are keyed by (atomic number, mass number) and counted, then ordered and passed to
// AddComponent. On any failure it returns false and leaves Formula as it was.
bool TCTab::CalcMolecularFormula(QEL_cform::TFormulaRec& Formula) const {
  struct TComp {
    int32_t Z, W, N;
  };
  std::vector<TComp> comps;
  // Merges into an existing component with the same element and mass number, else appends a new
  // one.
  auto add = [&](int32_t Z, int32_t W, int32_t N) {
    for (TComp& c : comps)
      if (c.Z == Z && c.W == W) {
        c.N += N;
        return;
      }
    comps.push_back({Z, W, N});
  };
  const int32_t implicit = ImplicitH(*this);
  // Implicit hydrogens form a mass-1 component added before any atom. After the stable sort, it
  // stays ahead of other hydrogen components.
  if (implicit > 0) add(kHydrogen, 1, implicit);
  for (int32_t a = 1; a <= natoms_; ++a) add(At(a).AtNum, AtomMassNumber(At(a)), 1);
  // Checked before building, since the count of merged components is already final here.
  if (comps.size() > size_t(QEL_cform::MaxFormulaComponents)) return false;
  // C and H come first, then N, O, S, P and the halogens. Every other element ranks 10 and,
  // through stable_sort, keeps the order in which it first appears in the table.
  static constexpr int32_t kOrder[] = {kCarbon, kHydrogen, kNitrogen, kOxygen,  kSulfur,
                                       kPhosphorus, kFluorine, kChlorine, kBromine, kIodine};
  auto rank = [](int32_t Z) {
    for (size_t i = 0; i < std::size(kOrder); ++i)
      if (kOrder[i] == Z) return int32_t(i);
    return int32_t(std::size(kOrder));
  };
  std::stable_sort(comps.begin(), comps.end(), [&](const TComp& x, const TComp& y) { return rank(x.Z) < rank(y.Z); });
  // Built in a local record so that a refused component does not leave a partial formula in
  // Formula.
  QEL_cform::TFormulaRec f;
  for (const TComp& c : comps)
    if (!QEL_cform::AddComponent(f, c.Z, c.W, c.N)) return false;
  Formula = f;
  return true;
}

// Implicit hydrogens are weighted with the chemical atomic weight of hydrogen. Each atom is
// weighted by its element and mass number, so isotope labels change the result.
double TCTab::CalcChemMolWeight() const {
  double w = ImplicitH(*this) * QEL_CData::ChemAtWeight(kHydrogen);
  for (int32_t a = 1; a <= natoms_; ++a) w += QEL_cform::ComponentChemMass(At(a).AtNum, AtomMassNumber(At(a)));
  return w;
}

// ------------------------------------------------------------------ templates

void TCTab::MatchAtomTemplate(int32_t AtNum, int32_t NBonds, const std::array<uint8_t, MaxConn>& Template,
                              AtListType& List) const {
  // On return List[0] holds the number of matches and List[1..n] their atom indices.
  List.fill(0);
  // Only the low three bits of a template entry count as the bond type. Zero entries are empty
  // slots.
  std::array<int32_t, 8> need{};  // bond types 0..7 the template asks for
  for (uint8_t t : Template)
    if (t != 0) ++need[t & 7];
  int32_t n = 0;
  for (int32_t a = 1; a <= natoms_; ++a) {
    const CTElem& e = At(a);
    // A positive AtNum requires that element, a negative one excludes element -AtNum, and 0
    // accepts any. NBonds works the same way for the bond count.
    if (AtNum > 0 && e.AtNum != AtNum) continue;
    if (AtNum < 0 && e.AtNum == -AtNum) continue;
    const int32_t nb = GetNBonds(a);
    if (NBonds > 0 && nb != NBonds) continue;
    if (NBonds < 0 && nb == -NBonds) continue;
    std::array<int32_t, 8> have{};
    for (size_t k = 0; k < MaxConn; ++k)
      if (e.Conn[k] != 0) ++have[e.BondType[k] & 7];
    bool fits = true;
    // An atom fits when it has at least as many bonds of each type 1..7 as the template. Extra
    // bonds do not disqualify it.
    for (size_t t = 1; t < 8; ++t) fits = fits && have[t] >= need[t];
    if (fits) List[size_t(++n)] = uint8_t(a);
  }
  List[0] = uint8_t(n);
}

// ------------------------------------------------------------------ fragment codes

namespace {

// Fourteen elements plus a final 0 entry, so an atom with no element gets class 15, printed "RR".
// Index 0 of kClassSymbol is empty because classes start at 1.
constexpr uint8_t kClassZ[15] = {kHydrogen, kBoron,    kCarbon,  kNitrogen, kOxygen,  kFluorine, kSilicon, kPhosphorus,
                                 kSulfur,   kChlorine, kArsenic, kBromine,  kTin,     kIodine,   0};
constexpr const char* kClassSymbol[16] = {"",   "H",  "B",  "C",  "N", "O",  "F",  "Si",
                                          "P",  "S",  "Cl", "As", "Br", "Sn", "I", "RR"};

// Class 1..15 for a listed element, 0 for any other.
int32_t ElementClass(int32_t Z) {
  for (int32_t i = 0; i < 15; ++i)
    if (kClassZ[i] == Z) return i + 1;
  return 0;
}

}  // namespace

// The centre atom's class goes in the low 4 bits. Each neighbour adds a 6-bit field (4 * class +
// low two bits of the bond type) at shifts 4, 10, 16 and 22. Returns -1 for an invalid atom or an
// unclassed element, and -2 for more than four neighbours. Example: carbon (class 3) single-bonded
// to oxygen (class 5) gives field 21 and code 3 + (21 << 4) = 339.
int32_t TCTab::FragmentCode(int32_t a, int32_t& Further) const {
  Further = 0;
  if (!ValidAtom(a)) return -1;
  const CTElem& e = At(a);
  const int32_t cls = ElementClass(e.AtNum);
  if (cls == 0) return -1;
  std::array<int32_t, MaxConn> fields{};
  int32_t nf = 0;
  for (size_t k = 0; k < MaxConn; ++k) {
    const int32_t c = e.Conn[k];
    if (c == 0) continue;
    // Further sums, over all neighbours, their bonds other than the one back to a.
    Further += GetNBonds(c) - 1;
    const int32_t cc = ElementClass(GetAtNum(c));
    if (cc == 0) return -1;
    fields[size_t(nf++)] = 4 * cc + (e.BondType[k] & 3);
  }
  if (nf > 4) return -2;
  // Sorting the fields in descending order makes the code independent of slot order.
  std::sort(fields.begin(), fields.begin() + nf, std::greater<int32_t>());
  int32_t code = cls;
  for (int32_t k = 1; k <= nf; ++k) code += fields[size_t(k - 1)] << (6 * k - 2);
  return code;
}

// Reverses FragmentCode: 339 gives "C", then field 21 gives bond '1' and "O", so "C1O". A bond
// whose low two bits are 0 prints as '4'. Negative codes print "ERROR".
std::string FragmentStr(int32_t Code) {
  if (Code < 0) return "ERROR";
  static constexpr char kBond[4] = {'4', '1', '2', '3'};
  std::string s = kClassSymbol[Code & 15];
  for (int32_t shift = 4; shift < 32; shift += 6) {
    const int32_t field = (Code >> shift) & 63;
    if (field == 0) continue;
    s += kBond[field & 3];
    s += kClassSymbol[field >> 2];
  }
  return s;
}

// ------------------------------------------------------------------ fragment counts

int32_t TCTab::FragmentCount(FrgType Kind) const {
  // Whether atom c, seen from a through slot k, is a double-bonded oxygen.
  auto dblO = [&](const CTElem& e, size_t k) {
    return e.Conn[k] != 0 && GetAtNum(e.Conn[k]) == kOxygen && e.BondType[k] == btDouble;
  };
  // Checks only the first `slots` connection slots.
  auto hasDblO = [&](int32_t a, size_t slots) {
    const CTElem& e = At(a);
    for (size_t k = 0; k < slots; ++k)
      if (dblO(e, k)) return true;
    return false;
  };
  auto hasAromatic = [&](int32_t a) {
    // False for an invalid index, including an empty slot's 0.
    if (!ValidAtom(a)) return false;
    for (uint8_t t : At(a).BondType)
      if (t == btAromatic) return true;
    return false;
  };
  auto isCarbonyl = [&](int32_t c) { return GetAtNum(c) == kCarbon && hasDblO(c, MaxConn); };
  // Every bond is seen from both ends, hence the halving. With ccOnly, both ends must be carbon.
  auto countBondType = [&](int32_t type, bool ccOnly) {
    int32_t n = 0;
    for (int32_t a = 1; a <= natoms_; ++a) {
      const CTElem& e = At(a);
      if (ccOnly && e.AtNum != kCarbon) continue;
      for (size_t k = 0; k < MaxConn; ++k)
        if (e.Conn[k] != 0 && e.BondType[k] == type && (!ccOnly || GetAtNum(e.Conn[k]) == kCarbon)) ++n;
    }
    return n / 2;
  };
  switch (Kind) {
    case NSglBnd: return countBondType(btSingle, false);
    case NDblBnd: return countBondType(btDouble, false);
    case NTrplBnd: return countBondType(btTriple, false);
    case NAroBnd: return countBondType(btAromatic, false);
    case NCCSgl: return countBondType(btSingle, true);
    case NCCDbl: return countBondType(btDouble, true);
    case NCCTrpl: return countBondType(btTriple, true);
    default: break;
  }
  int32_t n = 0;
  for (int32_t a = 1; a <= natoms_; ++a) {
    const CTElem& e = At(a);
    const int32_t z = e.AtNum, nb = GetNBonds(a);
    auto nbr = [&](size_t k) { return int32_t(e.Conn[k]); };
    switch (Kind) {
      // Atoms with more than two bonds.
      case NBranch: n += nb > 2; break;
      case XCnt: n += z == kChlorine || z == kBromine; break;
      case COOH:
      case COO:
        // A carbon with three bonds and a C=O among its first three slots. A single-bonded oxygen
        // that is terminal counts for COOH, and one bonded further counts for COO. Each carbon
        // adds at most 1.
        if (z == kCarbon && nb == 3 && hasDblO(a, 3)) {
          bool hit = false;
          for (size_t k = 0; k < 3; ++k)
            if (GetAtNum(nbr(k)) == kOxygen && e.BondType[k] == btSingle)
              hit = hit || (Kind == COOH ? GetNBonds(nbr(k)) == 1 : GetNBonds(nbr(k)) > 1);
          n += hit;
        }
        break;
      case NO2:
        if (z == kNitrogen && nb == 3) {
          int32_t dbl = 0, oxide = 0;
          for (size_t k = 0; k < 3; ++k) {
            dbl += dblO(e, k);
            oxide += GetAtNum(nbr(k)) == kOxygen && e.BondType[k] == btSingle && GetCharge(nbr(k)) == -1;
          }
          // Either two N=O bonds, or the charged form: N+ with one N=O and one single-bonded O-.
          n += dbl == 2 || (dbl == 1 && oxide >= 1 && e.Charge == 1);
        }
        break;
      case AnyCO: n += z == kCarbon && nb <= 3 && hasDblO(a, MaxConn); break;
      case AroCl:
      // Tests only the neighbour in slot 0. A halogen with no neighbour fails through
      // hasAromatic's index check.
      case AroBr: n += z == (Kind == AroCl ? kChlorine : kBromine) && hasAromatic(nbr(0)); break;
      case AnyOH:
      case PhOH:
        if (z == kOxygen && nb == 1 && e.BondType[0] == btSingle)
          n += Kind == AnyOH || (GetAtNum(nbr(0)) == kCarbon && hasAromatic(nbr(0)));
        break;
      case NH2:
        // Excludes N-N neighbours and carbonyl carbons, so hydrazines and amides are not counted
        // as amines.
        n += z == kNitrogen && nb == 1 && e.BondType[0] == btSingle && GetAtNum(nbr(0)) != kNitrogen &&
             !isCarbonyl(nbr(0));
        break;
      case NHR:
      case NR2: {
        const int32_t want = Kind == NHR ? 2 : 3;
        if (z != kNitrogen || nb != want) break;
        bool ok = true;
        for (size_t k = 0; k < size_t(want); ++k)
          ok = ok && e.BondType[k] == btSingle && GetAtNum(nbr(k)) != kNitrogen && !isCarbonyl(nbr(k));
        n += ok;
        break;
      }
      case NCON:
      case CONR2:
        if (z == kCarbon && nb == 3) {
          int32_t o = 0, nn = 0;
          for (size_t k = 0; k < 3; ++k) {
            o += dblO(e, k);
            nn += GetAtNum(nbr(k)) == kNitrogen && e.BondType[k] == btSingle;
          }
          // One C=O with two single-bonded nitrogens counts for NCON, and with exactly one for
          // CONR2.
          n += o == 1 && nn == (Kind == NCON ? 2 : 1);
        }
        break;
      case CN:
        // A two-bonded carbon triple-bonded to nitrogen, counted once per carbon.
        if (z == kCarbon && nb == 2)
          for (size_t k = 0; k < MaxConn; ++k)
            if (GetAtNum(nbr(k)) == kNitrogen && e.BondType[k] == btTriple) {
              ++n;
              break;
            }
        break;
      case CHO:
        // Excludes a carbon with double bonds in both of its first two slots, as in O=C=O.
        n += z == kCarbon && nb <= 2 && !(e.BondType[0] == btDouble && e.BondType[1] == btDouble) &&
             hasDblO(a, MaxConn);
        break;
      case COX:
        if (z == kCarbon && nb <= 3 && hasDblO(a, MaxConn)) {
          bool x = false;
          for (size_t k = 0; k < MaxConn; ++k) {
            const int32_t zc = GetAtNum(nbr(k));
            x = x || zc == kChlorine || zc == kBromine || zc == kIodine;
          }
          n += x;
        }
        break;
      case AnySO: n += z == kSulfur && nb <= 3 && hasDblO(a, MaxConn); break;
      case OCH3:
        n += z == kOxygen && nb == 2 &&
             ((GetAtNum(nbr(0)) == kCarbon && GetNBonds(nbr(0)) == 1) ||
              (GetAtNum(nbr(1)) == kCarbon && GetNBonds(nbr(1)) == 1));
        break;
      case NO: n += z == kNitrogen && nb == 2 && hasDblO(a, MaxConn); break;
      case NNH2:
        if (z == kNitrogen && nb == 2)
          for (size_t k = 0; k < 2; ++k) {
            const size_t o = 1 - k;
            // Each slot is tested against the other one. A nitrogen between two terminal nitrogens
            // can therefore add 2.
            n += e.BondType[k] == btSingle && GetAtNum(nbr(o)) == kNitrogen && GetNBonds(nbr(o)) == 1 &&
                 e.BondType[o] < btTriple;
          }
        break;
      // Any kind not handled above yields 0.
      default: return 0;
    }
  }
  return n;
}

}  // namespace QEL_cstruct
