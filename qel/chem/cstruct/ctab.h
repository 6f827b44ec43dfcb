// TCTab: the connection table of one chemical structure -- up to 63 atoms,
// each with element, isotope mass number, charge, a free flag byte, ring and
// chain attributes, up to 10 bonds and 3-D coordinates -- with editing,
// hydrogen counts, formula and weights, ring perception, fragment codes,
// substructure search, comparison and coordinate transformations.
//
// Atoms are numbered 1..NAtoms(); reads outside give 0 (or a cleared
// record), writes outside are ignored. Bonds are stored at both ends: atom a
// holds b in one of its ten connection slots with the bond type (1 single,
// 2 double, 3 triple, 4 aromatic) in the slot of the same number. Nothing
// raises. OnChange fires after Clear, SetCASNr, every successful element
// setter, SetAtomEntries, SetCoordsPresent(false) and CopyFrom; the structural
// edits (AddAtom, EnterConn, MakeConnection, DeleteAtom, LinkFragment,
// JoinFragment, StripfromChains) and RotateWithPCA do not fire it.
//
// Differences of definition from other cheminformatics toolkits, which show
// when structures read from files are compared:
//  - aromaticity is what the bonds say: a Kekule ring stays single/double and
//    only bonds of type 4 are aromatic; the substructure search compares bond
//    types literally (or not at all), so an aromatic query does not match a
//    Kekule ring;
//  - implicit hydrogens follow the small valence model of NrHAtoms: an atom
//    with aromatic bonds counts them as 1 each plus 1 (so a pyrrole nitrogen
//    given only aromatic bonds gets no hydrogen), and there are no radicals.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <qel/chem/cform/formula.h>
#include <qel/platform/classes/classes.h>

namespace QEL_cstruct {

inline constexpr int32_t MaxAtoms = 63;
inline constexpr int32_t MaxConn = 10;
inline constexpr int32_t MaxRings = 100;

// Attribute bits set by CalcAttributes.
inline constexpr uint8_t atChain = 0x01;
inline constexpr uint8_t atRingOther = 0x02;  // ring of 3, 4 or more than 6
inline constexpr uint8_t atRing5 = 0x04;
inline constexpr uint8_t atRing6 = 0x08;
inline constexpr uint8_t atBranch = 0x10;     // more than 2 bonds
inline constexpr uint8_t atRing = 0x20;
inline constexpr uint8_t atTerminal = 0x40;   // exactly one bond
inline constexpr uint8_t atMultiRing = 0x80;  // member of more than one ring

// One atom. The display word holds the atom colour in bits 0..25, the
// visibility attribute of the drawing in bits 28..30 and, in bit 31, "no
// individual colour"; a cleared record has 0x80000000 there and 0 elsewhere.
struct CTElem {
  uint8_t AtNum = 0;      // 0 = empty slot, 1..103
  uint16_t AtWeight = 0;  // isotope mass number (two bytes: Lr-262 does not fit one)
  uint8_t AtFlag = 0;     // free marker; link label of LinkFragment/JoinFragment
  uint8_t Attributes = 0;
  int8_t Charge = 0;
  // Implicit hydrogens fixed by the source, as a bracket atom of a SMILES
  // text states them ([CH2], [S], [nH]); -1 leaves them to the valence
  // model of NrHAtoms, as every other reader does.
  int8_t HCount = -1;
  std::array<uint8_t, MaxConn> Conn{};      // bonded atoms, 0 = free slot
  std::array<uint8_t, MaxConn> BondType{};  // type of the bond in that slot
  std::array<float, 3> Coords{};
  uint32_t DispWord = 0x80000000u;
};
void ClearCTElem(CTElem& Elem);

// A ring: element 0 is the number of atoms n, elements 1..n the atoms in
// ring order. An atom list has the same layout.
using RingType = std::array<uint8_t, 65>;
using AtListType = RingType;
struct RingListType {
  int32_t Count = 0;
  std::array<RingType, MaxRings> Rings{};
};

// Bond types as a connection slot stores them; 0 means no bond. A slot may
// hold other values (files and SetTypConn store any byte); the code treats
// them as unknown types.
enum TBondType : uint8_t { btNone = 0, btSingle = 1, btDouble = 2, btTriple = 3, btAromatic = 4 };
// An aromatic bond is one of an alternating single/double system.
inline constexpr TBondType btAlternating = btAromatic;

enum SSSMode : uint8_t { smSkeleton, smAtoms, smBonds, smAtomAndBonds };
enum FrgType : uint8_t {
  NSglBnd, NCCSgl, NDblBnd, NCCDbl, NTrplBnd, NCCTrpl, NAroBnd, NBranch, XCnt, COOH, COO, NO2, AnyCO,
  AroCl, AroBr, AnyOH, PhOH, NH2, NHR, NR2, NCON, CN, CONR2, CHO, COX, AnySO, OCH3, NO, NNH2
};
enum CoordUnitType : uint8_t { cuUnknown, cuPixel, cuNanoM, cuPicoM, cuAngstrom };

// Text form of a FragmentCode: "ERROR" for a negative code; otherwise the
// symbol of the atom's class followed, per neighbour field, by the bond
// character (1, 2, 3 or 4 for aromatic) and the neighbour's class symbol.
std::string FragmentStr(int32_t Code);

class TCTab : public QEL_platform::TComponent {
 public:
  explicit TCTab(QEL_platform::TComponent* AOwner = nullptr);

  // ---------------------------------------------------------------- elements
  int32_t NAtoms() const { return natoms_; }
  int32_t GetAtNum(int32_t a) const;
  void SetAtNum(int32_t a, int32_t Z);  // Z in 1..103 only
  int32_t GetAtWeight(int32_t a) const;
  void SetAtWeight(int32_t a, int32_t W);  // W in 0..300 only
  int32_t GetAtFlag(int32_t a) const;
  void SetAtFlag(int32_t a, int32_t F);
  int32_t GetAttrib(int32_t a) const;
  void SetAttrib(int32_t a, int32_t A);
  int32_t GetCharge(int32_t a) const;
  void SetCharge(int32_t a, int32_t Q);
  int32_t GetHCount(int32_t a) const;  // -1 (valence model) outside and by default
  void SetHCount(int32_t a, int32_t H);  // H in -1..20 only
  int32_t GetConnTo(int32_t a, int32_t Slot) const;
  void SetConnTo(int32_t a, int32_t Slot, int32_t b);
  int32_t GetTypConn(int32_t a, int32_t Slot) const;
  void SetTypConn(int32_t a, int32_t Slot, int32_t Type);
  double GetCoords(int32_t a, int32_t Axis) const;
  void SetCoords(int32_t a, int32_t Axis, double Value);
  CTElem GetAtomEntries(int32_t a) const;
  void SetAtomEntries(int32_t a, const CTElem& Elem);
  int32_t GetNBonds(int32_t a) const;
  // The largest number of bonds of any atom; a receives the first atom
  // having it (0 and 0 for an empty table).
  int32_t MaxNBonds(int32_t& a) const;
  // Bond type between a and b, 0 if none.
  int32_t CheckConnect(int32_t a, int32_t b) const;
  int32_t AtomCount(int32_t Z) const;
  bool ContainsUnconnectedAtom() const;
  bool GetCoordsPresent() const;
  void SetCoordsPresent(bool Value);

  // ---------------------------------------------------------------- whole table
  void Clear();
  void ClearAttributes();
  // Appends the atom and enters its non-zero connections at the new atom
  // (one direction; the partner's side is the caller's business, see
  // MakeSymmetricConnections). False when 63 atoms are present.
  bool AddAtom(const CTElem& Elem);
  // Enters b with the bond type at a: a slot already holding b only gets
  // the new type, otherwise the first free slot is used. Both numbers must
  // lie in 1..63 (b may name an atom still to be added); false, and nothing
  // entered, for other numbers or when a's ten slots are taken by others.
  bool EnterConn(int32_t a, int32_t b, int32_t Type);
  // Type != 0: enters the bond at both ends; true only when both ends took
  // it (when one end is full the other is left as it was). Type 0: removes
  // the bond a-b, true if one existed. False for atoms outside 1..NAtoms.
  bool MakeConnection(int32_t a, int32_t b, int32_t Type);
  // For every bond a->b enters b->a with the same type.
  void MakeSymmetricConnections();
  // Removes atom a. Its neighbours are first bonded to one another (a is
  // contracted out of chains and rings); each new bond gets the same type at
  // both ends: the type a had to both neighbours when these agree, a single
  // bond when they differ, and a bond the two already shared is kept as it
  // was. The last atom then moves into slot a, with its display word, and
  // every reference to it is renumbered.
  void DeleteAtom(int32_t a);
  void RemoveHydrogen();
  // Copies atoms (except their display words), name, unit code and CAS number.
  void CopyFrom(const TCTab& Other);
  // Appends Other's atoms, then bonds (single) every atom present before
  // with a non-zero flag to every appended atom with the same flag. False
  // (nothing done) when the result would exceed 63 atoms.
  bool LinkFragment(const TCTab& Other);
  // Merges Other into this table: an atom of Other with a non-zero flag is
  // identified with this table's highest-numbered atom of the same flag (it
  // overwrites that atom's element, weight and charge and adds its bonds);
  // every other atom of Other -- flag 0, or a flag no atom here carries -- is
  // appended as a new atom, so no part of the fragment is lost. False
  // (nothing done) when the appended atoms would exceed 63.
  bool JoinFragment(const TCTab& Other);
  // First atom with index >= a that has exactly one bond; 0 if none.
  int32_t FindNextEndAtom(int32_t a) const;
  // Repeatedly deletes all atoms with one bond; a single remaining atom is
  // removed as well. Returns the remaining number of atoms.
  int32_t StripfromChains();

  // CAS number, held as one integer (0 = none): "50-00-0" is 50000.
  std::string GetCASNr() const;
  // Stores the number only when the text is a well-formed CAS number with
  // a valid check digit; fires OnChange in every case.
  void SetCASNr(const std::string& Text);
  int32_t CASNumber() const { return cas_; }
  static bool CheckCASNr(int32_t Number);
  const std::string& StrucName() const { return name_; }
  void SetStrucName(const std::string& Value) { name_ = Value; }
  CoordUnitType CoordUnit() const { return unit_; }
  void SetCoordUnit(CoordUnitType Value) { unit_ = Value; }

  QEL_platform::TNotifyEvent OnChange;
  void Changed();

  // ---------------------------------------------------------------- chemistry
  // Hydrogen atoms on atom a, explicit neighbours and implicit ones. 0 for
  // a hydrogen atom. Implicit hydrogens fill the smallest normal valence
  // that is at least s + ar (s the sum of bond types with aromatic as 1, ar
  // 1 when the atom has an aromatic bond): H 1, B 3, C 4, N 3, O 2, F 1,
  // Si 4, P 3 or 5, S 2, 4 or 6, Cl 1, Ge 4, Br 1, I 1, 3 or 5, shifted by
  // the charge as the isoelectronic neighbour has it -- up by +q for N, O,
  // P, S and the halogens (ammonium NH4+, H3O+), down by |q| for C and Si
  // (CH3+ and CH3- both have 3), up by -q for B (BH4- has 4). Elements
  // outside the list get no implicit hydrogens. Covers HCN (C 1, N 0),
  // cyanide (0, 0), nitro groups as N+(=O)O- (0 on each) and charged centres.
  int32_t NrHAtoms(int32_t a) const;
  int32_t CalcMissingH() const;
  // The formula with implicit hydrogens: one component per element and
  // mass number, in the order C, H, N, O, S, P, F, Cl, Br, I and then as
  // found. The implicit hydrogens (NrHAtoms less explicit hydrogen
  // neighbours) have mass number 1; explicit hydrogen atoms count once
  // each with their own mass number, so H2, a lone proton and deuterium
  // labels come out right. Atoms of weight 0 count as the element's
  // nominal mass number. False (record unchanged) with more than 20
  // components.
  bool CalcMolecularFormula(QEL_cform::TFormulaRec& Formula) const;
  // Average weight of the same atoms as the formula; a labelled atom
  // weighs as its isotope.
  double CalcChemMolWeight() const;

  // ---------------------------------------------------------------- rings
  // Cyclomatic number: bonds - atoms + connected components (0 for an
  // empty table), right for salts and mixtures.
  int32_t RingsInMolecule() const;
  // All smallest rings through atom a (depth-first search over closed
  // paths). Never more than 100 rings; atom flags are left alone.
  int32_t FindShortestRings(int32_t a, RingListType& List) const;
  // The smallest set of smallest rings: a minimum cycle basis (candidate
  // cycles of shortest paths from every atom through every bond, taken by
  // size while independent over GF(2)), so it holds exactly RingsInMolecule
  // rings (at most 100) and its ring sizes are those every minimum basis
  // has. Atom flags are left alone.
  int32_t FindSSSR(RingListType& List) const;
  static bool RingInRingList(const RingType& Ring, const RingListType& List);
  // Sets the attribute bits from the SSSR; returns the number of rings.
  int32_t CalcAttributes();

  // ---------------------------------------------------------------- search
  // Element-count test: this table has at least as many atoms as Sub and,
  // for each element, at least as many atoms of it.
  bool SumForContained(const TCTab& Sub) const;
  // Whether Sub is contained in this table as a subgraph: an injective map
  // of Sub's atoms onto this table's atoms (no table atom is used twice)
  // that keeps every bond of Sub. A Sub atom fits a table atom of the same
  // element with at least as many bonds, whose attributes include the Sub
  // atom's non-zero attributes, and whose charge equals a non-zero charge
  // of the Sub atom. With BondTypes the bond types must agree. Sub may be
  // disconnected. Match (entry a-1 for atom a) flags exactly the atoms of
  // the mapping found; it is cleared when none is.
  bool SearchSubStruc(const TCTab& Sub, std::array<uint8_t, MaxAtoms>& Match, bool BondTypes) const;
  // 16-bit mask of the differences: 0x0001 atom count, 0x0002 name (case
  // ignored), 0x0004 unit code, 0x0008 CAS number; slot by slot over all 63:
  // 0x0010 atomic number, 0x0020 weight, 0x0040 flag, 0x0080 attributes,
  // 0x0100 charge, 0x0200/0x0400/0x0800 x/y/z, 0x1000 connections,
  // 0x2000 bond types. 0 = identical.
  int32_t CompareWith(const TCTab& Other) const;

  // ---------------------------------------------------------------- templates, fragments
  // Atoms that fit a template, in increasing order, count in List[0].
  // AtNum > 0 keeps that element, < 0 drops element -AtNum, 0 keeps all;
  // NBonds likewise for the number of bonds. The bond-type template lists
  // up to ten bond types (0 = no entry) the atom must carry: each non-zero
  // entry needs a bond of its own of that type, so {2, 1} asks for a double
  // and a single bond, {1, 1} for two single bonds, and further bonds of
  // the atom are allowed.
  void MatchAtomTemplate(int32_t AtNum, int32_t NBonds, const std::array<uint8_t, MaxConn>& Template,
                         AtListType& List) const;
  // Code of atom a and its direct neighbours (class numbers of H, B, C, N,
  // O, F, Si, P, S, Cl, As, Br, Sn, I and 15 for Z = 0; each neighbour a
  // 6-bit field of 4 * class + (bond type and 3), fields in descending
  // order from bit 4). -1 when a or a neighbour is of another element, -2
  // with more than four bonds. Further := sum over neighbours of their
  // bonds - 1.
  int32_t FragmentCode(int32_t a, int32_t& Further) const;
  // Number of fragments of one kind. NO2 counts nitro groups both as
  // N(=O)=O and as the charge-separated N+(=O)O-.
  int32_t FragmentCount(FrgType Kind) const;

  // ---------------------------------------------------------------- coordinates
  void CalcMolCenter(double& x, double& y, double& z) const;
  // Nearest atom in 3-D; ties go to the lowest index. Atom 0 and Dist
  // uc_MaxDouble for an empty table.
  void FindClosestAtom(double x, double y, double z, int32_t& Atom, double& Dist) const;
  // Highest-numbered atom inside the box around (x, y, z); -1 if none.
  int32_t FindAtomInBox(double x, double y, double z, double dx, double dy, double dz) const;
  // Extents in x and y from the atoms' own coordinates, means of x and y,
  // and as result the mean bond length in the x-y plane (0 without bonds).
  // With fewer than two atoms: 1..10000 by 1..7000, means 5000/3500, 0.
  double CalcMolExtents(double& xmin, double& ymin, double& xmax, double& ymax, double& xmean,
                        double& ymean) const;
  // Turns the structure in its x-y plane so that the direction of largest
  // spread of the atoms lies along x: rotation about the centroid of x and
  // y by the principal axes of their covariance (CalcPrincComp, which leaves
  // its results in the multivariate module's eigen results), z kept.
  // Coordinates are not rounded. Nothing changes for fewer than two atoms.
  void RotateWithPCA();

 private:
  bool ValidAtom(int32_t a) const { return a >= 1 && a <= natoms_; }
  CTElem& At(int32_t a) { return atoms_[size_t(a - 1)]; }
  const CTElem& At(int32_t a) const { return atoms_[size_t(a - 1)]; }
  void RemoveConn(int32_t a, int32_t b);
  void CompactSlots(int32_t a);

  int32_t natoms_ = 0;
  std::array<CTElem, MaxAtoms> atoms_{};
  std::string name_;
  int32_t cas_ = 0;
  CoordUnitType unit_ = cuUnknown;
};

}  // namespace QEL_cstruct
