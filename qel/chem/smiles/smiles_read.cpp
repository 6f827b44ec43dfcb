// SMILES reader: one pass over the text into atoms, bonds and each atom's
// neighbours in written order; then the Kekule structure, hydrogens and
// stereo, and only then the table.
#include <qel/chem/smiles/smiles.h>

#include <algorithm>

#include <qel/chem/cdata/cdata.h>
#include <qel/chem/aromatic/kekule.h>
#include <qel/chem/smiles/smiles_internal.h>

namespace QEL_smiles {

using namespace QEL_cstruct;

namespace {

// Any negative entry in Order is not a bond index: -1 marks the implicit hydrogen, and -2 marks a
// ring-bond slot that is still waiting for its closing digit.
constexpr int32_t kHydrogenMark = -1;  // the implicit H (or lone pair) in a neighbour order
// Ring numbers run from 0 to 99: a single digit gives 0..9 and '%' with two digits gives 00..99.
// Each number indexes rings_ directly.
constexpr int32_t kMaxRingNumber = 100;

// Atom indices into atoms_ are 0-based; Fill adds 1 to turn them into table numbers.
struct TAtom {
  int32_t Z = 0;
  int32_t Isotope = 0;
  int32_t Charge = 0;
  // A bracket atom always sets 0 or its stated count, so H > 0 happens only for a bracket atom
  // that writes H.
  int32_t H = -1;  // -1: organic subset, counted from the valence
  bool Aromatic = false;
  TChirality Chiral = ctNone;
  // True when the atom was bonded to the chain atom before it. Fill uses this to put an implied
  // fourth neighbour after that bond rather than first.
  bool HasPrev = false;
  // The 1-based position of the atom's first character. It is used in errors, and as the position
  // of a bond that was written without a symbol.
  int32_t Pos = 0;
  std::vector<int32_t> Order;  // bond indices in written order, kHydrogenMark for the H
};

// A and B are 0-based atom indices. A is the earlier chain atom for a chain bond, and the closing
// atom for a ring bond.
struct TBond {
  int32_t A, B;
  char Sym;  // 0 when not written
  // Where a '/' or '\' was written: the bond reads "From Sym To".
  int32_t DirFrom = -1, DirTo = -1;
  // Only Kekulize sets Type and Aromatic. An aromatic bond ends up as type 1 or 2.
  int32_t Type = 1;
  bool Aromatic = false;
};

// Atom -1 marks the number as free, so a number can be used again once it has closed.
struct TRingOpen {
  int32_t Atom = -1;
  char Sym = 0;
  int32_t Pos = 0;
  // The index of the -2 slot in the opening atom's Order, so the ring bond keeps the place where
  // its digit was written.
  size_t OrderSlot = 0;
};

// Parse, Kekulize and Fill each run once, in that order: Kekulize works on the bonds Parse
// collected, and Fill uses the types Kekulize set.
class TParser {
 public:
  explicit TParser(std::string_view Text) : s_(Text) {}

  void Parse();
  void Kekulize();
  void Fill(TCTab& Tab, TMolStereo* Stereo);

 private:
  [[noreturn]] void Fail(int32_t Pos, const std::string& What) const {
    throw EQELSmilesError("ReadSmiles: position " + std::to_string(Pos) + ": " + What, Pos);
  }
  int32_t Here() const { return int32_t(i_) + 1; }
  bool More() const { return i_ < s_.size(); }
  // Returning '\0' past the end lets look-ahead such as Peek(1) run without bounds checks; '\0'
  // matches nothing the parser accepts.
  char Peek(size_t k = 0) const { return i_ + k < s_.size() ? s_[i_ + k] : '\0'; }

  int32_t AddAtom(TAtom a);
  void AddBond(int32_t A, int32_t B, char Sym, int32_t Pos);
  TAtom ReadBracket();
  bool InRing(int32_t Bond) const;
  bool Side(int32_t Atom, int32_t Bond, bool& Up) const;
  bool ReadOrganic(TAtom& a);
  void RingBond(int32_t Number, int32_t Pos);

  std::string_view s_;
  size_t i_ = 0;
  std::vector<TAtom> atoms_;
  std::vector<TBond> bonds_;
  std::array<TRingOpen, kMaxRingNumber> rings_{};
  // The atom that the next atom or ring digit attaches to. It is -1 at the start and after '.'.
  int32_t prev_ = -1;
  // A bond symbol that has been read but not yet used. pendingPos_ keeps its position for the
  // error raised when no atom follows it.
  char pending_ = 0;
  int32_t pendingPos_ = 0;
};

// '$' counts as a bond symbol so that it parses, and AddBond can then refuse it with its own
// message.
bool IsBondSymbol(char c) { return c == '-' || c == '=' || c == '#' || c == '$' || c == ':' || c == '/' || c == '\\'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int32_t TParser::AddAtom(TAtom a) {
  // The check runs before the push, so the first atom over the limit is the one reported, at its
  // own position.
  if (atoms_.size() >= size_t(MaxAtoms))
    Fail(a.Pos, "more than " + std::to_string(MaxAtoms) + " atoms");
  atoms_.push_back(std::move(a));
  const int32_t id = int32_t(atoms_.size()) - 1;
  if (prev_ >= 0) {
    // A bond written without a symbol passes position 0, which AddBond replaces with the new
    // atom's position.
    AddBond(prev_, id, pending_, pending_ != 0 ? pendingPos_ : 0);
    atoms_[size_t(id)].HasPrev = true;
  }
  // The implicit hydrogen stands right after the preceding atom.
  if (atoms_[size_t(id)].H > 0) atoms_[size_t(id)].Order.push_back(kHydrogenMark);
  pending_ = 0;
  prev_ = id;
  return id;
}

void TParser::AddBond(int32_t A, int32_t B, char Sym, int32_t Pos) {
  // This position is reported by every failure below.
  if (Pos == 0) Pos = atoms_[size_t(B)].Pos;  // no bond symbol: the atom's place
  if (A == B) Fail(Pos, "ring bond from an atom to itself");
  // A linear scan over all bonds. It is what refuses "C12CC12" at 7: ring 2 would join the same
  // two atoms as ring 1.
  for (const TBond& b : bonds_)
    if ((b.A == A && b.B == B) || (b.A == B && b.B == A)) Fail(Pos, "bond entered twice");
  if (Sym == '$') Fail(Pos, "quadruple bonds are not supported");
  for (int32_t x : {A, B}) {
    const std::vector<int32_t>& order = atoms_[size_t(x)].Order;
    // Hydrogen marks do not count toward MaxConn, but the reserved -2 ring slots do.
    if (order.size() - size_t(std::count(order.begin(), order.end(), kHydrogenMark)) >= size_t(MaxConn))
      Fail(Pos, "more than " + std::to_string(MaxConn) + " bonds at an atom");
  }
  TBond b{A, B, Sym};
  // A chain bond reads as written, "A Sym B"; RingBond overwrites the direction for ring closures.
  if (Sym == '/' || Sym == '\\') {
    b.DirFrom = A;
    b.DirTo = B;
  }
  bonds_.push_back(b);
  const int32_t id = int32_t(bonds_.size()) - 1;
  // Appending at both ends records the bond at the place it was written in each atom's neighbour
  // order.
  atoms_[size_t(A)].Order.push_back(id);
  atoms_[size_t(B)].Order.push_back(id);
}

// Returns false, and does not advance, on any character outside the organic subset; Parse reports
// that character.
bool TParser::ReadOrganic(TAtom& a) {
  const char c = Peek();
  a.Pos = Here();
  auto take = [&](int32_t Z, size_t len, bool aromatic) {
    a.Z = Z;
    a.Aromatic = aromatic;
    i_ += len;
    return true;
  };
  switch (c) {
    // Br and Cl are tested before B and C, so "Cl" is never read as C followed by a stray l.
    case 'B': return Peek(1) == 'r' ? take(35, 2, false) : take(5, 1, false);
    case 'C': return Peek(1) == 'l' ? take(17, 2, false) : take(6, 1, false);
    case 'N': return take(7, 1, false);
    case 'O': return take(8, 1, false);
    case 'P': return take(15, 1, false);
    case 'S': return take(16, 1, false);
    case 'F': return take(9, 1, false);
    case 'I': return take(53, 1, false);
    case 'b': return take(5, 1, true);
    case 'c': return take(6, 1, true);
    case 'n': return take(7, 1, true);
    case 'o': return take(8, 1, true);
    case 'p': return take(15, 1, true);
    case 's': return take(16, 1, true);
    case '*': return take(0, 1, false);
    default: return false;
  }
}

// Reads the parts in this order: isotope, element, chirality, H count, charge, class. Only the
// element is required. A part out of order ends up at the ']' check.
TAtom TParser::ReadBracket() {
  TAtom a;
  a.Pos = Here();
  ++i_;  // '['
  auto number = [&](int32_t maxDigits) {
    int32_t v = 0, k = 0;
    while (IsDigit(Peek())) {
      if (++k > maxDigits) Fail(Here(), "number too long");
      v = v * 10 + (Peek() - '0');
      ++i_;
    }
    return v;
  };
  // The isotope has at most three digits and must lie in 1..MaxIsotopeMass, else it is refused at
  // its first digit.
  if (IsDigit(Peek())) {
    const int32_t at = Here();
    a.Isotope = number(3);
    if (a.Isotope < 1 || a.Isotope > QEL_cform::MaxIsotopeMass) Fail(at, "isotope out of range");
  }
  // Element: aromatic symbols first, then the longest element symbol.
  const int32_t symPos = Here();
  if (Peek() == '*') {
    ++i_;
  } else if (Peek() == 's' && Peek(1) == 'e') {
    a.Z = 34, a.Aromatic = true, i_ += 2;
  } else if (Peek() == 'a' && Peek(1) == 's') {
    a.Z = 33, a.Aromatic = true, i_ += 2;
  } else if (Peek() == 't' && Peek(1) == 'e') {
    a.Z = 52, a.Aromatic = true, i_ += 2;
  } else if (Peek() >= 'a' && Peek() <= 'z') {
    const char c = Peek();
    const int32_t z = c == 'b' ? 5 : c == 'c' ? 6 : c == 'n' ? 7 : c == 'o' ? 8 : c == 'p' ? 15 : c == 's' ? 16 : 0;
    if (z == 0) Fail(symPos, "unknown aromatic element");
    a.Z = z, a.Aromatic = true, ++i_;
  } else if (Peek() >= 'A' && Peek() <= 'Z') {
    std::string sym(1, Peek());
    // Takes both letters only when the pair is a known symbol. In "[Xx]" neither Xx nor X is
    // known, so the read fails at position 2.
    if (Peek(1) >= 'a' && Peek(1) <= 'z') {
      const int32_t z2 = QEL_CData::AtomicNumber(sym + Peek(1));
      if (z2 != 0) {
        sym += Peek(1);
        ++i_;
      }
    }
    ++i_;
    a.Z = QEL_CData::AtomicNumber(sym);
    if (a.Z == 0) Fail(symPos, "unknown element " + sym);
  } else {
    Fail(symPos, "element symbol expected");
  }
  // '@' is anticlockwise and '@@' clockwise; @TH1 and @TH2 map to the same two. Any other class
  // letter is refused, as "[C@SP1]" is at 3.
  if (Peek() == '@') {
    const int32_t at = Here();
    ++i_;
    a.Chiral = ctAnticlockwise;
    if (Peek() == '@') {
      ++i_;
      a.Chiral = ctClockwise;
    } else if (Peek() == 'T' && Peek(1) == 'H' && (Peek(2) == '1' || Peek(2) == '2')) {
      a.Chiral = Peek(2) == '1' ? ctAnticlockwise : ctClockwise;
      i_ += 3;
    } else if (Peek() == 'A' || Peek() == 'S' || Peek() == 'T' || Peek() == 'O') {
      Fail(at, "only tetrahedral chirality is supported");
    }
  }
  // A bracket atom has exactly the hydrogens it states, 0 when it states none. Later code treats H
  // >= 0 as this explicit count.
  a.H = 0;
  if (Peek() == 'H') {
    ++i_;
    // Only one digit may follow H; a second one fails as too long.
    a.H = IsDigit(Peek()) ? number(1) : 1;
  }
  if (Peek() == '+' || Peek() == '-') {
    const char sign = Peek();
    const int32_t at = Here();
    ++i_;
    int32_t q = 1;
    // Repeated signs add 1 each ("--" is -2). A value above 15 is refused at the sign, as in
    // "[CH4+16]" at 5.
    if (IsDigit(Peek())) {
      q = number(2);
    } else {
      while (Peek() == sign) ++i_, ++q;
    }
    if (q > 15) Fail(at, "charge out of range");
    a.Charge = sign == '+' ? q : -q;
  }
  if (Peek() == ':') {
    ++i_;
    if (!IsDigit(Peek())) Fail(Here(), "atom class expected");
    // The atom class must be digits, but its value is dropped.
    number(9);
  }
  if (Peek() != ']') Fail(Here(), More() ? "']' expected" : "unclosed bracket atom");
  ++i_;
  return a;
}

// The first use of a number opens the ring at prev_, together with any pending symbol; the second
// use closes it from the current atom.
void TParser::RingBond(int32_t Number, int32_t Pos) {
  if (prev_ < 0) Fail(Pos, "ring bond without an atom");
  TRingOpen& r = rings_[size_t(Number)];
  if (r.Atom < 0) {
    r = {prev_, pending_, Pos, atoms_[size_t(prev_)].Order.size()};
    // The -2 slot counts toward the opening atom's bond limit until the ring closes.
    atoms_[size_t(prev_)].Order.push_back(-2);  // the ring bond's place, filled on closing
    pending_ = 0;
    return;
  }
  char sym = r.Sym;
  // The symbols at the two digits must agree. The one exception is '/' at one end with '\' at the
  // other, since each reads the bond from its own end.
  if (pending_ != 0 && sym != 0 && pending_ != sym && !(IsBondSymbol(sym) && (sym == '/' || sym == '\\') &&
                                                        (pending_ == '/' || pending_ == '\\')))
    Fail(Pos, "ring bond " + std::to_string(Number) + " has two different bond types");
  // True when only the closing digit carries a symbol, so the direction is read from the closing
  // atom.
  const bool atClose = pending_ != 0 && sym == 0;
  if (atClose) sym = pending_;
  const int32_t open = r.Atom;
  const size_t slot = r.OrderSlot;
  r.Atom = -1;
  // The bond is entered from the closing atom so that its place in the
  // opening atom's order is the one reserved there.
  AddBond(prev_, open, sym, Pos);
  TBond& b = bonds_.back();
  // AddBond appended the bond to the end of the opening atom's Order. Moving it into the reserved
  // slot replaces the -2 there.
  atoms_[size_t(open)].Order.pop_back();
  atoms_[size_t(open)].Order[slot] = int32_t(bonds_.size()) - 1;
  if (sym == '/' || sym == '\\') {
    // Written at the opening digit it reads "open Sym close", at the
    // closing digit "close Sym open".
    b.DirFrom = atClose ? prev_ : open;
    b.DirTo = atClose ? open : prev_;
  } else {
    b.DirFrom = b.DirTo = -1;
  }
  pending_ = 0;
}

// A single left-to-right pass: atoms are added at once, a bond waits in pending_, and branches
// form a stack of the atoms they leave from.
void TParser::Parse() {
  while (More() && (Peek() == ' ' || Peek() == '\t')) ++i_;
  std::vector<int32_t> branches;
  // False right after '(' so that ')' with no atom between, as in "C()C", fails at the ')'.
  bool atomSinceOpen = true;
  while (More()) {
    const char c = Peek();
    const int32_t pos = Here();
    // Whitespace ends the SMILES. Anything other than more whitespace after it is refused, as "CC
    // C" is at 4.
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      while (More() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\r' || Peek() == '\n')) ++i_;
      if (More()) Fail(Here(), "text after the SMILES");
      break;
    }
    if (c == '(') {
      if (prev_ < 0) Fail(pos, "branch without an atom before it");
      // A bond must go inside the branch, so "C=(C)C" is refused at the '='.
      if (pending_ != 0) Fail(pendingPos_, "bond before a branch");
      branches.push_back(prev_);
      atomSinceOpen = false;
      ++i_;
    } else if (c == ')') {
      if (branches.empty()) Fail(pos, "')' without '('");
      if (pending_ != 0) Fail(pendingPos_, "bond without an atom after it");
      if (!atomSinceOpen) Fail(pos, "empty branch");
      // After ')', the next atom bonds to the atom the branch left from.
      prev_ = branches.back();
      branches.pop_back();
      ++i_;
    } else if (IsBondSymbol(c)) {
      if (prev_ < 0) Fail(pos, "bond without an atom before it");
      if (pending_ != 0) Fail(pos, "two bonds in a row");
      pending_ = c;
      pendingPos_ = pos;
      ++i_;
    } else if (c == '.') {
      if (prev_ < 0) Fail(pos, "'.' without an atom before it");
      if (pending_ != 0) Fail(pendingPos_, "bond without an atom after it");
      // rings_ is not reset at '.', so a ring number can join two fragments: "C1.C1" reads as one
      // bond.
      prev_ = -1;
      ++i_;
    } else if (IsDigit(c)) {
      ++i_;
      RingBond(c - '0', pos);
    } else if (c == '%') {
      ++i_;
      // '%' needs exactly two digits; "C%1C" fails at the '%', position 2.
      if (!IsDigit(Peek()) || !IsDigit(Peek(1))) Fail(pos, "two digits expected after '%'");
      const int32_t n = (Peek() - '0') * 10 + (Peek(1) - '0');
      i_ += 2;
      RingBond(n, pos);
    } else {
      TAtom a;
      if (c == '[') {
        a = ReadBracket();
      } else if (!ReadOrganic(a)) {
        Fail(pos, std::string("unexpected character '") + c + "'");
      }
      AddAtom(a);
      atomSinceOpen = true;
    }
  }
  if (pending_ != 0) Fail(pendingPos_, "bond without an atom after it");
  // An unclosed branch is reported one past the end, for example 4 for "C(C".
  if (!branches.empty()) Fail(int32_t(s_.size()) + 1, "unclosed branch");
  // Open rings are reported by ring number, lowest first, not by position: "C1CCC2" fails at the
  // 1.
  for (int32_t n = 0; n < kMaxRingNumber; ++n)
    if (rings_[size_t(n)].Atom >= 0) Fail(rings_[size_t(n)].Pos, "ring bond " + std::to_string(n) + " not closed");
  // Atoms were read but prev_ is cleared, so the text ended in '.' (for example "C." at 2). Empty
  // text has no atoms and passes.
  if (!atoms_.empty() && prev_ < 0) Fail(int32_t(s_.size()), "'.' without an atom after it");
}

// Bond types come from the symbols first; then a matching over the aromatic bonds picks double
// bonds for the aromatic atoms that still have room for one.
void TParser::Kekulize() {
  const int32_t n = int32_t(atoms_.size());
  for (TBond& b : bonds_) {
    switch (b.Sym) {
      case '=': b.Type = 2; break;
      case '#': b.Type = 3; break;
      case ':': b.Aromatic = true; break;
      // With no symbol, a bond is aromatic only between two aromatic atoms. '-', '/' and '\' make
      // it single, and '=' stays an ordinary double bond even between aromatic atoms.
      case 0: b.Aromatic = atoms_[size_t(b.A)].Aromatic && atoms_[size_t(b.B)].Aromatic; break;
      default: b.Type = 1; break;
    }
  }
  std::vector<int32_t> sum(size_t(n), 0);
  for (const TBond& b : bonds_) {
    // Aromatic bonds count 1. Example: a benzene c sums 2 and has room for a double bond; a c
    // carrying =O sums 4 and needs none.
    const int32_t order = b.Aromatic ? 1 : b.Type;
    sum[size_t(b.A)] += order;
    sum[size_t(b.B)] += order;
  }
  std::vector<bool> need(size_t(n), false);
  bool any = false;
  for (int32_t i = 0; i < n; ++i) {
    const TAtom& a = atoms_[size_t(i)];
    if (!a.Aromatic) continue;
    bool aromaticBond = false;
    for (int32_t k : a.Order) aromaticBond = aromaticBond || (k >= 0 && bonds_[size_t(k)].Aromatic);
    // A bracket H adds to the sum, so [nH] in pyrrole reaches 3 and needs no double bond. The
    // organic subset's H of -1 adds nothing.
    need[size_t(i)] = aromaticBond && detail::AromaticAtomNeedsDouble(a.Z, a.Charge, sum[size_t(i)] + std::max(a.H, 0));
    any = any || need[size_t(i)];
  }
  // When no atom needs a double bond, every aromatic bond stays single.
  if (!any) return;
  // Ring bonds first: a bond between two rings is single in every
  // structure a toolkit writes as aromatic.
  std::vector<QEL_aromatic::TEdge> edges;
  // Maps each edge index back to its bond in bonds_.
  std::vector<int32_t> bondOf;
  for (int pass = 0; pass < 2; ++pass)
    for (size_t k = 0; k < bonds_.size(); ++k) {
      const TBond& b = bonds_[k];
      if (!b.Aromatic || InRing(int32_t(k)) != (pass == 0)) continue;
      edges.push_back({b.A, b.B});
      bondOf.push_back(int32_t(k));
    }
  std::vector<int32_t> chosen;
  // Each atom with need must get exactly one chosen edge. A failure is reported at the first such
  // atom, as "c1cccc1" is at 1.
  if (!QEL_aromatic::PerfectMatching(n, need, edges, chosen)) {
    int32_t at = 0;
    while (!need[size_t(at)]) ++at;
    Fail(atoms_[size_t(at)].Pos, "aromatic atoms without a Kekule structure");
  }
  // Fill reads only Type, so from here on each aromatic bond counts as single or double.
  for (int32_t e : chosen) bonds_[size_t(bondOf[size_t(e)])].Type = 2;
}

// A depth-first search from A that never crosses the bond itself.
bool TParser::InRing(int32_t Bond) const {
  // A bond lies in a ring when its ends stay connected without it.
  const TBond& x = bonds_[size_t(Bond)];
  std::vector<bool> seen(atoms_.size(), false);
  std::vector<int32_t> stack{x.A};
  seen[size_t(x.A)] = true;
  while (!stack.empty()) {
    const int32_t v = stack.back();
    stack.pop_back();
    for (int32_t k : atoms_[size_t(v)].Order) {
      // Negative entries are hydrogen marks; Parse has already refused any ring slot left open.
      if (k < 0 || k == Bond) continue;
      const TBond& b = bonds_[size_t(k)];
      const int32_t w = b.A == v ? b.B : b.A;
      if (w == x.B) return true;
      if (!seen[size_t(w)]) {
        seen[size_t(w)] = true;
        stack.push_back(w);
      }
    }
  }
  return false;
}

// When Bond has a direction, sets Up to whether the neighbour across it lies above Atom. Trace for
// "F/C=C/F": the first C is the To end of F/C, so F lies below (Up false); the second C is the
// From end of C/F, so F lies above (Up true).
bool TParser::Side(int32_t Atom, int32_t Bond, bool& Up) const {
  const TBond& d = bonds_[size_t(Bond)];
  if (d.DirFrom < 0) return false;
  // "From / To" puts To above From.
  Up = (d.DirFrom == Atom) == (d.Sym == '/');
  return true;
}

// Atoms are written in read order, so table atom i+1 is atoms_[i]; the bond sums use the Kekule
// types.
void TParser::Fill(TCTab& Tab, TMolStereo* Stereo) {
  const int32_t n = int32_t(atoms_.size());
  for (const TAtom& a : atoms_) {
    CTElem e;
    e.AtNum = uint8_t(a.Z);
    // Without an isotope, the element's integer weight is used (56 for Fe in the tests).
    e.AtWeight = uint16_t(a.Isotope != 0 ? a.Isotope : QEL_CData::IntAtWeight(a.Z));
    e.Charge = int8_t(a.Charge);
    Tab.AddAtom(e);
  }
  std::vector<int32_t> sum(size_t(n), 0);
  for (const TBond& b : bonds_) {
    Tab.MakeConnection(b.A + 1, b.B + 1, b.Type);
    sum[size_t(b.A)] += b.Type;
    sum[size_t(b.B)] += b.Type;
  }
  for (int32_t i = 0; i < n; ++i) {
    const TAtom& a = atoms_[size_t(i)];
    if (a.Z == 1) continue;
    // Example: each C of "CCO" gets the hydrogens that fill valence 4 (3 for the first, 2 for the
    // middle one). A wildcard gets 0, and a bracket atom gets exactly its stated count, so [CH3]
    // stays CH3.
    const int32_t want = a.H >= 0 ? a.H : a.Z == 0 ? 0 : detail::OrganicImplicitH(a.Z, sum[size_t(i)]);
    int32_t explicitH = 0;
    for (int32_t k = 1; k <= MaxConn; ++k) explicitH += Tab.GetAtNum(Tab.GetConnTo(i + 1, k)) == 1;
    // HCount is set only where the table's own count, less the explicit H neighbours, differs from
    // want.
    if (Tab.NrHAtoms(i + 1) - explicitH != want) Tab.SetHCount(i + 1, want);
  }
  if (Stereo == nullptr) return;
  Stereo->Clear();
  for (int32_t i = 0; i < n; ++i) {
    const TAtom& a = atoms_[size_t(i)];
    if (a.Chiral == ctNone) continue;
    // Neighbours as 1-based table atoms in written order, with 0 standing for the implicit
    // hydrogen.
    std::vector<int32_t> written;
    for (int32_t k : a.Order) {
      if (k == kHydrogenMark) {
        written.push_back(0);
      } else {
        const TBond& b = bonds_[size_t(k)];
        written.push_back((b.A == i ? b.B : b.A) + 1);
      }
    }
    // With three neighbours and no hydrogen, a 0 stands in for the fourth. It goes after the
    // preceding atom, or first when there is none, just where a hydrogen mark would sit.
    if (a.H <= 0 && written.size() == 3) written.insert(written.begin() + (a.HasPrev ? 1 : 0), 0);
    const std::vector<int32_t> ref = StereoReferenceOrder(Tab, i + 1);
    // An atom with more than one H, or without four neighbours in either list, gets no chirality.
    if (a.H > 1 || written.size() != 4 || ref.size() != 4) continue;
    // @ and @@ refer to the written order, so an odd permutation relative to the table's reference
    // order inverts them.
    Stereo->Chiral[size_t(i)] = OddPermutation(written, ref) ? Inverted(a.Chiral) : a.Chiral;
  }
  for (size_t k = 0; k < bonds_.size(); ++k) {
    const TBond& b = bonds_[k];
    // Only bonds written as '=' carry double-bond stereo; the double bonds that Kekulize sets
    // never do.
    if (b.Sym != '=') continue;
    int32_t ref[2] = {-1, -1};
    bool up[2] = {false, false};
    const int32_t ends[2] = {b.A, b.B};
    for (int e = 0; e < 2; ++e)
      for (int32_t j : atoms_[size_t(ends[e])].Order)
        if (j >= 0 && j != int32_t(k) && ref[e] < 0 && Side(ends[e], j, up[e])) {
          const TBond& d = bonds_[size_t(j)];
          ref[e] = d.A == ends[e] ? d.B : d.A;
        }
    if (ref[0] < 0 || ref[1] < 0) continue;
    // The last field is true when both reference neighbours lie on the same side; for "F/C=C/F" it
    // is false.
    Stereo->DoubleBonds.push_back({b.A + 1, b.B + 1, ref[0] + 1, ref[1] + 1, up[0] == up[1]});
  }
}

}  // namespace

void ReadSmiles(std::string_view Text, TCTab& Tab, TMolStereo* Stereo) {
  // Only Fill writes to the table, so a throw in Parse or Kekulize leaves the table as cleared
  // here.
  Tab.Clear();
  if (Stereo != nullptr) Stereo->Clear();
  TParser p(Text);
  p.Parse();
  p.Kekulize();
  p.Fill(Tab, Stereo);
}

// Smiles and Name are views into the caller's text, so they are valid only as long as that text
// is.
bool SplitSmilesLine(std::string_view Line, std::string_view& Smiles, std::string_view& Name) {
  while (!Line.empty() && (Line.back() == '\n' || Line.back() == '\r')) Line.remove_suffix(1);
  size_t b = 0;
  while (b < Line.size() && (Line[b] == ' ' || Line[b] == '\t')) ++b;
  if (b == Line.size() || Line[b] == '#') return false;
  size_t e = b;
  while (e < Line.size() && Line[e] != ' ' && Line[e] != '\t') ++e;
  Smiles = Line.substr(b, e - b);
  while (e < Line.size() && (Line[e] == ' ' || Line[e] == '\t')) ++e;
  // The name keeps its inner blanks: "CCO ethanol 2" gives "ethanol 2".
  Name = Line.substr(e);
  return true;
}

}  // namespace QEL_smiles
