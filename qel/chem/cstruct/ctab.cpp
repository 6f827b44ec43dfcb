// TCTab: element access, editing, CAS number, comparison and coordinates.
#include <qel/chem/cstruct/ctab.h>

#include <algorithm>
#include <cmath>

#include <qel/base/univconst/univconst.h>
#include <qel/chem/cdata/cdata.h>
#include <qel/math/multivar/multivar.h>
#include <qel/math/matrix/matrix.h>
#include <qel/base/stringl/stringl_case.h>

namespace QEL_cstruct {

// Resets every field to its default member initialiser, so HCount becomes -1 and DispWord
// 0x80000000 rather than all zeros.
void ClearCTElem(CTElem& Elem) { Elem = CTElem{}; }

TCTab::TCTab(QEL_platform::TComponent* AOwner) : TComponent(AOwner) {}

// OnChange is optional; with no handler assigned, the setters that call this only change the data.
void TCTab::Changed() {
  if (OnChange) OnChange(this);
}

// ------------------------------------------------------------------ elements

int32_t TCTab::GetAtNum(int32_t a) const { return ValidAtom(a) ? At(a).AtNum : 0; }
void TCTab::SetAtNum(int32_t a, int32_t Z) {
  // Z = 0 is refused as well, so this setter can never turn a live atom back into an empty slot.
  if (!ValidAtom(a) || Z < 1 || Z > QEL_CData::MaxAtomicNumber) return;
  At(a).AtNum = uint8_t(Z);
  Changed();
}
int32_t TCTab::GetAtWeight(int32_t a) const { return ValidAtom(a) ? At(a).AtWeight : 0; }
void TCTab::SetAtWeight(int32_t a, int32_t W) {
  if (!ValidAtom(a) || W < 0 || W > QEL_cform::MaxIsotopeMass) return;
  At(a).AtWeight = uint16_t(W);
  Changed();
}
int32_t TCTab::GetAtFlag(int32_t a) const { return ValidAtom(a) ? At(a).AtFlag : 0; }
void TCTab::SetAtFlag(int32_t a, int32_t F) {
  if (!ValidAtom(a)) return;
  At(a).AtFlag = uint8_t(F);
  Changed();
}
int32_t TCTab::GetAttrib(int32_t a) const { return ValidAtom(a) ? At(a).Attributes : 0; }
void TCTab::SetAttrib(int32_t a, int32_t A) {
  if (!ValidAtom(a)) return;
  At(a).Attributes = uint8_t(A);
  Changed();
}
int32_t TCTab::GetCharge(int32_t a) const { return ValidAtom(a) ? At(a).Charge : 0; }
void TCTab::SetCharge(int32_t a, int32_t Q) {
  if (!ValidAtom(a)) return;
  At(a).Charge = int8_t(Q);
  Changed();
}
int32_t TCTab::GetHCount(int32_t a) const { return ValidAtom(a) ? At(a).HCount : -1; }
void TCTab::SetHCount(int32_t a, int32_t H) {
  // -1 hands the count back to the valence model of NrHAtoms; 0..20 fixes it.
  if (!ValidAtom(a) || H < -1 || H > 20) return;
  At(a).HCount = int8_t(H);
  Changed();
}
int32_t TCTab::GetConnTo(int32_t a, int32_t Slot) const {
  return ValidAtom(a) && Slot >= 1 && Slot <= MaxConn ? At(a).Conn[size_t(Slot - 1)] : 0;
}
void TCTab::SetConnTo(int32_t a, int32_t Slot, int32_t b) {
  // Writes only a's side of the bond and neither merges a repeated neighbour nor compacts the
  // slots; b = 0 frees the slot in place, which can leave a gap before later occupied slots.
  if (!ValidAtom(a) || Slot < 1 || Slot > MaxConn || b < 0 || b > MaxAtoms) return;
  At(a).Conn[size_t(Slot - 1)] = uint8_t(b);
  Changed();
}
int32_t TCTab::GetTypConn(int32_t a, int32_t Slot) const {
  return ValidAtom(a) && Slot >= 1 && Slot <= MaxConn ? At(a).BondType[size_t(Slot - 1)] : 0;
}
void TCTab::SetTypConn(int32_t a, int32_t Slot, int32_t Type) {
  if (!ValidAtom(a) || Slot < 1 || Slot > MaxConn) return;
  At(a).BondType[size_t(Slot - 1)] = uint8_t(Type);
  Changed();
}
double TCTab::GetCoords(int32_t a, int32_t Axis) const {
  return ValidAtom(a) && Axis >= 1 && Axis <= 3 ? At(a).Coords[size_t(Axis - 1)] : 0.0;
}
void TCTab::SetCoords(int32_t a, int32_t Axis, double Value) {
  if (!ValidAtom(a) || Axis < 1 || Axis > 3) return;
  // The value is narrowed to float, so reading it back through GetCoords may differ slightly from
  // what was passed in.
  At(a).Coords[size_t(Axis - 1)] = float(Value);
  Changed();
}
// A number outside 1..NAtoms yields a cleared record, with HCount -1 and the cleared display word.
CTElem TCTab::GetAtomEntries(int32_t a) const { return ValidAtom(a) ? At(a) : CTElem{}; }
void TCTab::SetAtomEntries(int32_t a, const CTElem& Elem) {
  if (!ValidAtom(a)) return;
  At(a) = Elem;
  Changed();
}

int32_t TCTab::GetNBonds(int32_t a) const {
  if (!ValidAtom(a)) return 0;
  int32_t n = 0;
  for (uint8_t c : At(a).Conn) n += c != 0;
  return n;
}

// The strict comparison keeps the first atom reaching the maximum: bond counts 2, 3, 3 give 3 with
// a = 2.
int32_t TCTab::MaxNBonds(int32_t& a) const {
  int32_t best = 0;
  a = 0;
  for (int32_t i = 1; i <= natoms_; ++i) {
    const int32_t n = GetNBonds(i);
    if (a == 0 || n > best) {
      best = n;
      a = i;
    }
  }
  return best;
}

int32_t TCTab::CheckConnect(int32_t a, int32_t b) const {
  // Free slots hold 0, so without the b < 1 test a query for b = 0 would match an empty slot and
  // return its type.
  if (!ValidAtom(a) || b < 1) return 0;
  const CTElem& e = At(a);
  for (size_t k = 0; k < MaxConn; ++k)
    if (e.Conn[k] == b) return e.BondType[k];
  return 0;
}

int32_t TCTab::AtomCount(int32_t Z) const {
  int32_t n = 0;
  for (int32_t i = 1; i <= natoms_; ++i) n += At(i).AtNum == Z;
  return n;
}

bool TCTab::ContainsUnconnectedAtom() const {
  for (int32_t i = 1; i <= natoms_; ++i)
    if (GetNBonds(i) == 0) return true;
  return false;
}

// All-zero coordinates count as absent, so a structure lying entirely at the origin reports no
// coordinates.
bool TCTab::GetCoordsPresent() const {
  for (int32_t i = 1; i <= natoms_; ++i)
    for (float c : At(i).Coords)
      if (c != 0.0f) return true;
  return false;
}

void TCTab::SetCoordsPresent(bool Value) {
  // Only false has an effect; true neither changes the data nor fires OnChange.
  if (Value) return;
  for (int32_t i = 1; i <= natoms_; ++i) At(i).Coords = {};
  Changed();
}

// ------------------------------------------------------------------ editing

void TCTab::Clear() {
  natoms_ = 0;
  // Filling the whole array also resets each display word to the cleared value, while unit_ is
  // kept.
  atoms_.fill(CTElem{});
  name_.clear();
  cas_ = 0;
  Changed();
}

void TCTab::ClearAttributes() {
  // Unlike the element setters, this does not fire OnChange.
  for (int32_t i = 1; i <= natoms_; ++i) At(i).Attributes = 0;
}

bool TCTab::AddAtom(const CTElem& Elem) {
  // With 63 atoms already present, nothing is written and the count stays unchanged.
  if (natoms_ >= MaxAtoms) return false;
  ++natoms_;
  CTElem& e = At(natoms_);
  // Starting from a cleared record gives the new atom the default display word and empty slots
  // before its fields are copied in.
  e = CTElem{};
  e.AtNum = Elem.AtNum;
  e.AtWeight = Elem.AtWeight;
  e.AtFlag = Elem.AtFlag;
  e.Attributes = Elem.Attributes;
  e.Charge = Elem.Charge;
  e.HCount = Elem.HCount;
  e.Coords = Elem.Coords;
  // Going through EnterConn merges a neighbour that Elem lists twice into one slot with its last
  // type, and it leaves the partner's side untouched.
  for (size_t k = 0; k < MaxConn; ++k)
    if (Elem.Conn[k] != 0) EnterConn(natoms_, Elem.Conn[k], Elem.BondType[k]);
  return true;
}

bool TCTab::EnterConn(int32_t a, int32_t b, int32_t Type) {
  // Only the 1..63 range is checked, not NAtoms, so bonds to atoms still to be appended can be
  // entered ahead of time.
  if (a < 1 || b < 1 || a > MaxAtoms || b > MaxAtoms) return false;
  CTElem& e = At(a);
  // The first pass only retypes an existing bond, so a pair never occupies two slots through this
  // method.
  for (size_t k = 0; k < MaxConn; ++k)
    if (e.Conn[k] == b) {
      e.BondType[k] = uint8_t(Type);
      return true;
    }
  for (size_t k = 0; k < MaxConn; ++k)
    if (e.Conn[k] == 0) {
      e.Conn[k] = uint8_t(b);
      e.BondType[k] = uint8_t(Type);
      return true;
    }
  return false;
}

void TCTab::RemoveConn(int32_t a, int32_t b) {
  CTElem& e = At(a);
  for (size_t k = 0; k < MaxConn; ++k)
    if (e.Conn[k] == b) e.Conn[k] = e.BondType[k] = 0;
  CompactSlots(a);
}

// A repeated neighbour keeps its first slot; occupied slots move to the front.
void TCTab::CompactSlots(int32_t a) {
  CTElem& e = At(a);
  size_t w = 0;
  for (size_t k = 0; k < MaxConn; ++k) {
    const uint8_t c = e.Conn[k];
    if (c == 0) continue;
    bool seen = false;
    for (size_t j = 0; j < w; ++j) seen = seen || e.Conn[j] == c;
    if (seen) continue;
    e.Conn[w] = c;
    e.BondType[w] = e.BondType[k];
    ++w;
  }
  for (; w < MaxConn; ++w) e.Conn[w] = e.BondType[w] = 0;
}

bool TCTab::MakeConnection(int32_t a, int32_t b, int32_t Type) {
  if (!ValidAtom(a) || !ValidAtom(b) || a == b) return false;
  if (Type == 0) {
    // The check runs before the removal, because afterwards both sides would report no bond.
    const bool had = CheckConnect(a, b) != 0 || CheckConnect(b, a) != 0;
    RemoveConn(a, b);
    RemoveConn(b, a);
    return had;
  }
  // Remember a's side so that a full b leaves the table as it was.
  const CTElem before = At(a);
  if (!EnterConn(a, b, Type)) return false;
  if (!EnterConn(b, a, Type)) {
    At(a) = before;
    return false;
  }
  return true;
}

void TCTab::MakeSymmetricConnections() {
  for (int32_t a = 1; a <= natoms_; ++a)
    for (size_t k = 0; k < MaxConn; ++k) {
      const int32_t b = At(a).Conn[k];
      // References above NAtoms point at atoms not yet added and are skipped, so no record beyond
      // the table is written.
      if (b != 0 && b <= natoms_) EnterConn(b, a, At(a).BondType[k]);
    }
}

void TCTab::DeleteAtom(int32_t a) {
  if (!ValidAtom(a)) return;
  const CTElem gone = At(a);
  // Contract a: its neighbours become bonded to one another.
  for (size_t i = 0; i < MaxConn; ++i) {
    const int32_t c1 = gone.Conn[i];
    // The gone.Conn[i] == a test skips a slot in which a names itself, so no bond to the atom
    // being removed is re-entered.
    if (c1 == 0 || c1 == a || !ValidAtom(c1)) continue;
    RemoveConn(c1, a);
    for (size_t j = 0; j < MaxConn; ++j) {
      const int32_t c2 = gone.Conn[j];
      if (j == i || c2 == 0 || c2 == a || c2 == c1 || !ValidAtom(c2)) continue;
      if (CheckConnect(c1, c2) != 0) continue;  // the bond they share stays
      // Example: if a was double-bonded to both neighbours, they get a double bond; with single
      // and double they get a single one.
      const int32_t t = gone.BondType[i] == gone.BondType[j] ? gone.BondType[i] : btSingle;
      EnterConn(c1, c2, t);
    }
  }
  // Move the last atom into slot a.
  const int32_t last = natoms_;
  if (a != last) At(a) = At(last);
  // Clearing the old last record leaves the slot beyond the new count in its cleared state.
  At(last) = CTElem{};
  --natoms_;
  for (int32_t i = 1; i <= natoms_; ++i) {
    CTElem& e = At(i);
    for (size_t k = 0; k < MaxConn; ++k) {
      if (e.Conn[k] == a) e.Conn[k] = e.BondType[k] = 0;  // stale reference to the removed atom
      // This runs after the test for a in the same slot, so a reference just renumbered to a is
      // not wiped; CompactSlots then merges any duplicate it creates.
      if (e.Conn[k] == last && a != last) e.Conn[k] = uint8_t(a);
    }
    CompactSlots(i);
  }
}

// DeleteAtom contracts each hydrogen out, so a hydrogen placed between two heavy atoms leaves a
// bond between them.
void TCTab::RemoveHydrogen() {
  // Backwards, so the atom DeleteAtom moves down has been looked at already.
  for (int32_t a = natoms_; a >= 1; --a)
    if (a <= natoms_ && At(a).AtNum == QEL_CData::kHydrogen) DeleteAtom(a);
}

void TCTab::CopyFrom(const TCTab& Other) {
  if (&Other == this) return;
  natoms_ = Other.natoms_;
  name_ = Other.name_;
  unit_ = Other.unit_;
  cas_ = Other.cas_;
  for (size_t i = 0; i < MaxAtoms; ++i) {
    // Each destination slot keeps its own display word, so colours stay with slot numbers and are
    // not taken over from Other.
    const uint32_t disp = atoms_[i].DispWord;
    atoms_[i] = Other.atoms_[i];
    atoms_[i].DispWord = disp;
  }
  Changed();
}

bool TCTab::LinkFragment(const TCTab& Other) {
  const int32_t before = natoms_;
  // The size test comes before any write, so a refusal leaves the table untouched.
  if (before + Other.natoms_ > MaxAtoms) return false;
  const TCTab* src = &Other;
  TCTab copy;  // linking a table to itself reads a stable copy
  if (&Other == this) {
    copy.natoms_ = natoms_;
    copy.atoms_ = atoms_;
    src = &copy;
  }
  for (int32_t i = 1; i <= src->natoms_; ++i) {
    CTElem e = src->At(i);
    for (size_t k = 0; k < MaxConn; ++k)
      if (e.Conn[k] != 0) e.Conn[k] = uint8_t(e.Conn[k] + before);
    At(before + i) = e;
  }
  natoms_ = before + src->natoms_;
  // Only atoms present before are matched against appended ones, so flags inside either part never
  // bond atoms of the same part; appended atoms keep their flags.
  for (int32_t a = 1; a <= before; ++a) {
    const uint8_t f = At(a).AtFlag;
    if (f == 0) continue;
    for (int32_t b = before + 1; b <= natoms_; ++b)
      if (At(b).AtFlag == f) MakeConnection(a, b, 1);
  }
  return true;
}

bool TCTab::JoinFragment(const TCTab& Other) {
  TCTab copy;
  copy.natoms_ = Other.natoms_;
  copy.atoms_ = Other.atoms_;
  // number[i] is the atom number that Other's atom i takes in this table; entry 0 stays 0.
  std::array<int32_t, MaxAtoms + 1> number{};
  int32_t next = natoms_;
  for (int32_t i = 1; i <= copy.natoms_; ++i) {
    const uint8_t f = copy.At(i).AtFlag;
    int32_t partner = 0;
    if (f != 0)
      for (int32_t a = natoms_; a >= 1 && partner == 0; --a)
        if (At(a).AtFlag == f) partner = a;
    // Unmatched atoms get numbers after the current count in the order of i, which is also the
    // order in which AddAtom appends them, so the numbers agree.
    number[size_t(i)] = partner != 0 ? partner : ++next;
  }
  // All numbers are assigned before any write, so a refusal leaves the table as it was.
  if (next > MaxAtoms) return false;
  const int32_t before = natoms_;
  for (int32_t i = 1; i <= copy.natoms_; ++i) {
    CTElem e = copy.At(i);
    for (size_t k = 0; k < MaxConn; ++k)
      if (e.Conn[k] != 0) e.Conn[k] = uint8_t(e.Conn[k] <= copy.natoms_ ? number[e.Conn[k]] : 0);
    const int32_t n = number[size_t(i)];
    if (n > before) {
      AddAtom(e);
    } else {
      // The partner keeps its flag, attributes, coordinates and display word; only element,
      // weight, charge, hydrogen count and bonds come from Other.
      CTElem& p = At(n);
      p.AtNum = e.AtNum;
      p.AtWeight = e.AtWeight;
      p.Charge = e.Charge;
      p.HCount = e.HCount;
      for (size_t k = 0; k < MaxConn; ++k)
        if (e.Conn[k] != 0) EnterConn(n, e.Conn[k], e.BondType[k]);
    }
  }
  return true;
}

int32_t TCTab::FindNextEndAtom(int32_t a) const {
  // A start of 0 or below is treated as 1.
  for (int32_t i = std::max(a, 1); i <= natoms_; ++i)
    if (GetNBonds(i) == 1) return i;
  return 0;
}

int32_t TCTab::StripfromChains() {
  for (;;) {
    bool any = false;
    for (int32_t a = natoms_; a >= 1; --a)
      if (a <= natoms_ && GetNBonds(a) == 1) {
        DeleteAtom(a);
        any = true;
      }
    if (!any) break;
  }
  // Example: the chain 1-2-3 loses atom 3, then atom 2 in the same pass, which leaves atom 1 with
  // no bonds; that last atom is removed here, giving 0. A benzene ring keeps its 6 atoms.
  if (natoms_ == 1) DeleteAtom(1);
  return natoms_;
}

// ------------------------------------------------------------------ CAS number

std::string TCTab::GetCASNr() const { return QEL_CData::FormatCASNr(cas_); }

void TCTab::SetCASNr(const std::string& Text) {
  // If the text is rejected, cas_ keeps its old value, but OnChange still fires.
  int32_t n = 0;
  if (QEL_CData::ConvertStrToCASNr(Text, n)) cas_ = n;
  Changed();
}

bool TCTab::CheckCASNr(int32_t Number) { return QEL_CData::CheckCASNr(Number); }

// ------------------------------------------------------------------ comparison

int32_t TCTab::CompareWith(const TCTab& Other) const {
  int32_t m = 0;
  if (natoms_ != Other.natoms_) m |= 0x0001;
  if (!QEL_stringl::EqualAnsiStrings(name_, Other.name_)) m |= 0x0002;
  if (unit_ != Other.unit_) m |= 0x0004;
  if (cas_ != Other.cas_) m |= 0x0008;
  // All 63 slots are compared, including slots beyond NAtoms, while display words are ignored.
  for (size_t i = 0; i < MaxAtoms; ++i) {
    const CTElem& p = atoms_[i];
    const CTElem& q = Other.atoms_[i];
    if (p.AtNum != q.AtNum) m |= 0x0010;
    if (p.AtWeight != q.AtWeight) m |= 0x0020;
    if (p.AtFlag != q.AtFlag) m |= 0x0040;
    if (p.Attributes != q.Attributes) m |= 0x0080;
    // A difference in HCount sets the same bit as a difference in charge.
    if (p.Charge != q.Charge || p.HCount != q.HCount) m |= 0x0100;
    if (p.Coords[0] != q.Coords[0]) m |= 0x0200;
    if (p.Coords[1] != q.Coords[1]) m |= 0x0400;
    if (p.Coords[2] != q.Coords[2]) m |= 0x0800;
    if (p.Conn != q.Conn) m |= 0x1000;
    if (p.BondType != q.BondType) m |= 0x2000;
  }
  return m;
}

// ------------------------------------------------------------------ coordinates

void TCTab::CalcMolCenter(double& x, double& y, double& z) const {
  x = y = z = 0;
  // An empty table gives the origin and avoids a division by zero.
  if (natoms_ == 0) return;
  for (int32_t i = 1; i <= natoms_; ++i) {
    x += At(i).Coords[0];
    y += At(i).Coords[1];
    z += At(i).Coords[2];
  }
  x /= natoms_;
  y /= natoms_;
  z /= natoms_;
}

void TCTab::FindClosestAtom(double x, double y, double z, int32_t& Atom, double& Dist) const {
  Atom = 0;
  // Because the comparison below is strict, ties go to the lower index and the sentinel distance
  // is kept only when there are no atoms.
  Dist = double(QEL_univconst::uc_MaxDouble);
  for (int32_t i = 1; i <= natoms_; ++i) {
    const auto& c = At(i).Coords;
    const double d = std::sqrt((c[0] - x) * (c[0] - x) + (c[1] - y) * (c[1] - y) + (c[2] - z) * (c[2] - z));
    if (d < Dist) {
      Dist = d;
      Atom = i;
    }
  }
}

int32_t TCTab::FindAtomInBox(double x, double y, double z, double dx, double dy, double dz) const {
  // Scanning downwards returns the highest-numbered atom; the bounds are inclusive.
  for (int32_t i = natoms_; i >= 1; --i) {
    const auto& c = At(i).Coords;
    if (std::fabs(c[0] - x) <= dx && std::fabs(c[1] - y) <= dy && std::fabs(c[2] - z) <= dz) return i;
  }
  return -1;
}

double TCTab::CalcMolExtents(double& xmin, double& ymin, double& xmax, double& ymax, double& xmean,
                             double& ymean) const {
  if (natoms_ < 2) {
    xmin = 1, xmax = 10000, ymin = 1, ymax = 7000, xmean = 5000, ymean = 3500;
    return 0;
  }
  xmin = xmax = At(1).Coords[0];
  ymin = ymax = At(1).Coords[1];
  double sx = 0, sy = 0, len = 0;
  int32_t nb = 0;
  for (int32_t i = 1; i <= natoms_; ++i) {
    const CTElem& e = At(i);
    xmin = std::min<double>(xmin, e.Coords[0]);
    xmax = std::max<double>(xmax, e.Coords[0]);
    ymin = std::min<double>(ymin, e.Coords[1]);
    ymax = std::max<double>(ymax, e.Coords[1]);
    sx += e.Coords[0];
    sy += e.Coords[1];
    for (size_t k = 0; k < MaxConn; ++k) {
      const int32_t b = e.Conn[k];
      // ValidAtom skips free slots (0) as well as references beyond NAtoms.
      if (!ValidAtom(b)) continue;
      len += std::hypot(double(At(b).Coords[0]) - e.Coords[0], double(At(b).Coords[1]) - e.Coords[1]);
      // A bond stored at both ends is counted once from each end, which leaves the mean unchanged:
      // atoms at (0,0) and (3,4) bonded to each other give 10 / 2 = 5.
      ++nb;
    }
  }
  xmean = sx / natoms_;
  ymean = sy / natoms_;
  return nb > 0 ? len / nb : 0.0;
}

void TCTab::RotateWithPCA() {
  if (natoms_ < 2) return;
  // The principal components of the x-y coordinates (covariance about the
  // centroid) through the multivariate module; its first eigenvector is the
  // direction of largest spread. Its sign is free, so it is taken with a
  // non-negative x (y for a vertical axis), which keeps the turn within
  // -90..+90 degrees and the result independent of the solver's choice.
  QEL_matrix::TMatrix xy(2, natoms_);
  double cx = 0, cy = 0;
  for (int32_t i = 1; i <= natoms_; ++i) {
    xy(1, i) = At(i).Coords[0];
    xy(2, i) = At(i).Coords[1];
    cx += At(i).Coords[0];
    cy += At(i).Coords[1];
  }
  cx /= natoms_;
  cy /= natoms_;
  // If the solver fails, the coordinates stay as they were.
  if (!QEL_math2::CalcPrincComp(xy, 1, 2, 1, natoms_, 1, false)) return;
  double c = QEL_math2::GetEigenResult(1, 1), s = QEL_math2::GetEigenResult(1, 2);
  if (c < 0 || (c == 0 && s < 0)) c = -c, s = -s;
  const double norm = std::hypot(c, s);
  // The test is written as !(norm > 0) so that it also catches a NaN norm.
  if (!(norm > 0)) return;
  c /= norm;
  s /= norm;
  for (int32_t i = 1; i <= natoms_; ++i) {
    const double dx = At(i).Coords[0] - cx, dy = At(i).Coords[1] - cy;
    // The rotation maps the unit axis (c, s) onto +x: for the axis (0.6, 0.8) and the offset (0.6,
    // 0.8), x' = 0.36 + 0.64 = 1 and y' = -0.48 + 0.48 = 0.
    At(i).Coords[0] = float(cx + c * dx + s * dy);
    At(i).Coords[1] = float(cy - s * dx + c * dy);
  }
}

}  // namespace QEL_cstruct
