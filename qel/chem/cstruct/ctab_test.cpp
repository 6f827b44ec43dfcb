/*
 * Unit tests for the connection table TCTab. Each test builds a small table with MakeTab, or with
 * the local Ring helper, and asserts how it behaves. The areas covered are atom access and the
 * OnChange callback, bond editing and atom deletion, hydrogen counts, formula and weight, ring
 * counts, SSSR and ring/chain attributes, substructure search, comparison, fragment codes and
 * coordinate geometry. RingSizes sorts FindSSSR's output so ring sets compare without depending on
 * the order the basis was built in. The ring and search expectations can be traced by hand through
 * RingsInMolecule (bonds minus atoms plus components), the Horton candidates with GF(2)
 * elimination, and the backtracking matcher.
 */
#include <qel/chem/cstruct/ctab.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <qel/chem/cdata/cdata.h>
#include <qel/chem/cform/formula.h>
#include <qel/chem/cstruct/ctab_testing.h>

using namespace QEL_cstruct;
using QEL_cstruct::ctabtest::MakeTab;

namespace {

// Ring with n carbons (single bonds), atoms 1..n.
std::unique_ptr<TCTab> Ring(int32_t n) {
  // Each of the n atoms gets atomic number 6. Bond i goes to i % n + 1, which closes the ring: for
  // n = 6 the last bond is 6 to 6 % 6 + 1 = 1.
  std::vector<int32_t> z(size_t(n), 6);
  std::vector<QEL_cstruct::ctabtest::TBond> b;
  for (int32_t i = 1; i <= n; ++i) b.push_back({i, i % n + 1, 1});
  return MakeTab(z, b);
}

// Sorts the sizes so the comparison does not depend on the order FindSSSR appends rings, which
// follows a stable sort by size and then candidate order.
std::vector<int32_t> RingSizes(const TCTab& t) {
  RingListType list;
  const int32_t n = t.FindSSSR(list);
  std::vector<int32_t> sizes;
  // Element 0 of each ring holds its atom count, as AppendRing writes it; the atom numbers follow
  // in elements 1..n.
  for (int32_t i = 0; i < n; ++i) sizes.push_back(list.Rings[size_t(i)][0]);
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

}  // namespace

// Expects reads outside the table to give zero, and writes that fail validation to fire no
// OnChange: atom 3 of two, element 104, coordinate axis 4.
TEST(CTab, ElementAccessOutsideIsIgnoredAndWritesFireOnChange) {
  auto t = MakeTab({6, 8}, {{1, 2, 2}});
  int changes = 0;
  t->OnChange = [&](QEL_platform::TObject*) { ++changes; };
  EXPECT_EQ(t->GetAtNum(0), 0);
  EXPECT_EQ(t->GetAtNum(3), 0);
  EXPECT_EQ(t->GetConnTo(1, 11), 0);
  EXPECT_EQ(t->GetAtomEntries(5).DispWord, 0x80000000u);
  t->SetAtNum(3, 7);
  t->SetAtNum(1, 104);  // no such element
  t->SetCoords(1, 4, 1.0);
  EXPECT_EQ(changes, 0);
  // Three valid writes here bring the counter from 0 to 3, one notification each.
  t->SetAtNum(1, 7);
  t->SetCharge(1, -1);
  t->SetCoords(2, 3, 2.5);
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(t->GetAtNum(1), 7);
  EXPECT_EQ(t->GetCharge(1), -1);
  EXPECT_DOUBLE_EQ(t->GetCoords(2, 3), 2.5);
  EXPECT_TRUE(t->GetCoordsPresent());
  // Toggling the coordinates-present flag is expected to notify as well, which makes four.
  t->SetCoordsPresent(false);
  EXPECT_FALSE(t->GetCoordsPresent());
  EXPECT_EQ(changes, 4);
  // Structural edits stay silent.
  t->MakeConnection(1, 2, 1);
  // Bond and deletion edits are expected to leave the counter at 4.
  t->DeleteAtom(2);
  EXPECT_EQ(changes, 4);
}

// After MaxAtoms successful adds, one more must fail and NAtoms must read 63, so the test ties
// MaxAtoms to 63.
TEST(CTab, AddAtomStopsAt63AndBondsAreSymmetric) {
  TCTab t;
  CTElem e;
  e.AtNum = 6;
  for (int i = 0; i < MaxAtoms; ++i) ASSERT_TRUE(t.AddAtom(e));
  EXPECT_FALSE(t.AddAtom(e));
  EXPECT_EQ(t.NAtoms(), 63);
  EXPECT_TRUE(t.MakeConnection(1, 2, 2));
  EXPECT_EQ(t.CheckConnect(2, 1), 2);
  // Re-bonding an existing pair only changes its type, seen from both ends, and takes no second
  // slot.
  EXPECT_TRUE(t.MakeConnection(1, 2, 3));  // replaces the type, no second slot
  EXPECT_EQ(t.GetNBonds(1), 1);
  EXPECT_EQ(t.CheckConnect(2, 1), 3);
  // Type 0 removes the bond at both ends; a second removal finds nothing and returns false.
  EXPECT_TRUE(t.MakeConnection(1, 2, 0));
  EXPECT_EQ(t.CheckConnect(1, 2), 0);
  EXPECT_EQ(t.CheckConnect(2, 1), 0);
  EXPECT_FALSE(t.MakeConnection(1, 2, 0));
  // Atom 64 and atom 0 lie outside the table, so both connection calls are rejected.
  EXPECT_FALSE(t.MakeConnection(1, 64, 1));
  EXPECT_FALSE(t.EnterConn(1, 64, 1));
  EXPECT_FALSE(t.EnterConn(0, 2, 1));
}

TEST(CTab, FullSlotTableNeverReportsABondAsMade) {
  auto t = MakeTab(std::vector<int32_t>(13, 6), {});
  // Ten bonds fill atom 1, after which no eleventh bond to atom 12 can be entered.
  for (int32_t b = 2; b <= 11; ++b) ASSERT_TRUE(t->MakeConnection(1, b, 1));
  EXPECT_FALSE(t->EnterConn(1, 12, 1));
  EXPECT_FALSE(t->MakeConnection(1, 12, 1));
  // Asked from atom 12's side, the call fails because atom 1 is full, and the test checks that
  // atom 12 keeps no one-sided entry.
  EXPECT_FALSE(t->MakeConnection(12, 1, 1));  // full at the far end
  EXPECT_EQ(t->CheckConnect(12, 1), 0);       // and nothing half-made
  EXPECT_EQ(t->GetNBonds(12), 0);
  EXPECT_TRUE(t->MakeConnection(1, 2, 2));    // an existing bond may change type
  EXPECT_EQ(t->CheckConnect(1, 2), 2);
}

// Deleting a middle atom bonds its former neighbours, and the last atom moves into the freed slot:
// here oxygen lands in slot 2.
TEST(CTab, DeleteAtomContractsWithSymmetricBondTypes) {
  // C1-C2-C3: deleting the middle leaves 1-2 (the former 3) bonded.
  auto chain = MakeTab({6, 7, 8}, {{1, 2, 1}, {2, 3, 1}});
  chain->DeleteAtom(2);
  ASSERT_EQ(chain->NAtoms(), 2);
  EXPECT_EQ(chain->GetAtNum(2), 8);
  EXPECT_EQ(chain->CheckConnect(1, 2), 1);
  EXPECT_EQ(chain->CheckConnect(2, 1), 1);
  // Different types towards the neighbours: a single bond at both ends.
  auto mixed = MakeTab({6, 6, 6, 6}, {{1, 2, 1}, {2, 3, 2}, {3, 4, 1}});
  mixed->DeleteAtom(2);  // atom 4 moves into slot 2
  EXPECT_EQ(mixed->CheckConnect(1, 3), 1);
  EXPECT_EQ(mixed->CheckConnect(3, 1), 1);
  EXPECT_EQ(mixed->CheckConnect(3, 2), 1);
  // Equal types are kept; a bond the neighbours already share stays.
  auto tri = MakeTab({6, 6, 6, 8}, {{1, 2, 2}, {2, 3, 2}, {1, 3, 3}, {3, 4, 1}});
  CTElem last = tri->GetAtomEntries(4);
  last.DispWord = 0x123;
  tri->SetAtomEntries(4, last);
  tri->DeleteAtom(2);
  ASSERT_EQ(tri->NAtoms(), 3);
  EXPECT_EQ(tri->CheckConnect(1, 3), 3);
  EXPECT_EQ(tri->GetNBonds(1), 1);
  EXPECT_EQ(tri->GetAtNum(2), 8);  // the last atom, moved with its display word
  EXPECT_EQ(tri->GetAtomEntries(2).DispWord, 0x123u);
  EXPECT_EQ(tri->CheckConnect(3, 2), 1);
  // The vacated last record is expected to be cleared.
  EXPECT_EQ(tri->GetAtomEntries(4).AtNum, 0);
}

TEST(CTab, RemoveHydrogenAndStripChains) {
  // Methanol with explicit hydrogens, hydrogens placed last.
  auto t = MakeTab({6, 8, 1, 1, 1, 1}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}, {2, 6, 1}});
  // Four explicit hydrogens are dropped, leaving C and O. Carbon's hydrogens then come back as a
  // count of 3.
  t->RemoveHydrogen();
  EXPECT_EQ(t->NAtoms(), 2);
  EXPECT_EQ(t->AtomCount(1), 0);
  EXPECT_EQ(t->NrHAtoms(1), 3);
  // Methylcyclohexane loses its methyl; a plain chain disappears.
  auto m = Ring(6);
  CTElem c;
  c.AtNum = 6;
  m->AddAtom(c);
  m->MakeConnection(1, 7, 1);
  // Atom 7 hangs off the ring with one bond, so it is the end atom found from atom 1. Stripping
  // chains keeps the six ring atoms, and afterwards no end atom remains.
  EXPECT_EQ(m->FindNextEndAtom(1), 7);
  EXPECT_EQ(m->StripfromChains(), 6);
  EXPECT_EQ(m->FindNextEndAtom(1), 0);
  auto chain = MakeTab({6, 6, 6, 6}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}});
  // A ring-free chain strips down to nothing.
  EXPECT_EQ(chain->StripfromChains(), 0);
}

TEST(CTab, LinkAndJoinFragments) {
  auto base = MakeTab({6, 6}, {{1, 2, 1}});
  base->SetAtFlag(2, 5);
  auto frag = MakeTab({8, 6}, {{1, 2, 1}});
  frag->SetAtFlag(1, 5);
  // Base atom 2 and fragment atom 1 share flag 5, so the fragment is appended as atoms 3 and 4 and
  // bonded 2-3. The fragment table itself stays intact.
  ASSERT_TRUE(base->LinkFragment(*frag));
  EXPECT_EQ(base->NAtoms(), 4);
  EXPECT_EQ(base->CheckConnect(2, 3), 1);
  EXPECT_EQ(base->CheckConnect(3, 4), 1);
  EXPECT_EQ(frag->NAtoms(), 2);

  // Join: flagged atoms are identified, the rest appended.
  auto host = MakeTab({6, 6}, {{1, 2, 1}});
  host->SetAtFlag(2, 7);
  auto sub = MakeTab({7, 8, 6}, {{1, 2, 2}, {1, 3, 1}});
  sub->SetAtFlag(1, 7);  // partner: host atom 2
  sub->SetAtFlag(3, 9);  // no partner: appended, not lost
  // Sub atom 1 merges into host atom 2 and takes its atomic number 7. Sub atoms 2 and 3 are
  // appended as 3 and 4, keeping their bond types in both directions.
  ASSERT_TRUE(host->JoinFragment(*sub));
  ASSERT_EQ(host->NAtoms(), 4);
  EXPECT_EQ(host->GetAtNum(2), 7);
  EXPECT_EQ(host->CheckConnect(2, 3), 2);
  EXPECT_EQ(host->CheckConnect(3, 2), 2);
  EXPECT_EQ(host->CheckConnect(2, 4), 1);
  EXPECT_EQ(host->GetAtNum(4), 6);

  // Both refuse to go past 63 atoms and leave the table alone.
  auto big = MakeTab(std::vector<int32_t>(60, 6), {});
  auto four = MakeTab({6, 6, 6, 6}, {});
  // 60 + 4 = 64 atoms would not fit, so both calls refuse and the count stays 60.
  EXPECT_FALSE(big->LinkFragment(*four));
  EXPECT_FALSE(big->JoinFragment(*four));
  EXPECT_EQ(big->NAtoms(), 60);
  four->SetAtFlag(1, 3);
  big->SetAtFlag(60, 3);
  // With matching flags, one atom merges instead of being appended: 60 + 3 = 63 fits.
  EXPECT_TRUE(big->JoinFragment(*four));  // one atom merges: 60 + 3 fits
  EXPECT_EQ(big->NAtoms(), 63);
}

TEST(CTab, CASNumber) {
  TCTab t;
  int changes = 0;
  t.OnChange = [&](QEL_platform::TObject*) { ++changes; };
  // An empty table formats its CAS number as zero.
  EXPECT_EQ(t.GetCASNr(), "0-00-0");
  // Surrounding blanks are trimmed and the string is accepted.
  t.SetCASNr(" 50-00-0 ");
  EXPECT_EQ(t.CASNumber(), 50000);
  // The next two strings are not taken, so the number stays 50000. The test still expects three
  // notifications for three calls.
  t.SetCASNr("50-00-1");
  t.SetCASNr("5000-0");
  EXPECT_EQ(t.CASNumber(), 50000);
  EXPECT_EQ(t.GetCASNr(), "50-00-0");
  EXPECT_EQ(changes, 3);
}

TEST(CTab, HydrogenCounts) {
  using QEL_cstruct::ctabtest::TBond;
  // Z holds atomic numbers, Q optional charges and H the expected NrHAtoms for atoms 1..n in
  // order.
  struct TCase {
    const char* Name;
    std::vector<int32_t> Z, Q;
    std::vector<TBond> Bonds;
    std::vector<int32_t> H;
  };
  const TCase cases[] = {
      {"ethanol", {6, 6, 8}, {}, {{1, 2, 1}, {2, 3, 1}}, {3, 2, 1}},
      {"HCN", {6, 7}, {}, {{1, 2, 3}}, {1, 0}},
      {"cyanide", {6, 7}, {-1, 0}, {{1, 2, 3}}, {0, 0}},
      {"CH3+", {6}, {1}, {}, {3}},
      {"CH3-", {6}, {-1}, {}, {3}},
      {"BH4-", {5}, {-1}, {}, {4}},
      {"ammonium", {7}, {1}, {}, {4}},
      {"hydroxonium", {8}, {1}, {}, {3}},
      {"hydroxide", {8}, {-1}, {}, {1}},
      {"chloride", {17}, {-1}, {}, {0}},
      {"nitromethane", {6, 7, 8, 8}, {0, 1, 0, -1}, {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}}, {3, 0, 0, 0}},
      {"pentavalent nitro", {6, 7, 8, 8}, {}, {{1, 2, 1}, {2, 3, 2}, {2, 4, 2}}, {3, 0, 0, 0}},
      {"DMSO", {6, 16, 6, 8}, {}, {{1, 2, 1}, {2, 3, 1}, {2, 4, 2}}, {3, 0, 3, 0}},
      {"sulfinic S-H", {6, 16, 8}, {}, {{1, 2, 1}, {2, 3, 2}}, {3, 1, 0}},
      {"phosphonate P-H", {8, 15, 8, 8}, {}, {{1, 2, 2}, {2, 3, 1}, {2, 4, 1}}, {0, 1, 1, 1}},
      {"explicit H", {6, 1, 1}, {}, {{1, 2, 1}, {1, 3, 1}}, {4, 0, 0}},
      {"iron", {26}, {}, {}, {0}},
  };
  for (const TCase& c : cases) {
    auto t = MakeTab(c.Z, c.Bonds, c.Q);
    // The case name and atom number are streamed so a failure names the row.
    for (size_t i = 0; i < c.H.size(); ++i) EXPECT_EQ(t->NrHAtoms(int32_t(i + 1)), c.H[i]) << c.Name << " atom " << i + 1;
  }
  // Benzene: Kekule or aromatic, one hydrogen on every carbon.
  for (int32_t aromatic = 0; aromatic < 2; ++aromatic) {
    auto b = Ring(6);
    for (int32_t i = 1; i <= 6; ++i) b->MakeConnection(i, i % 6 + 1, aromatic ? 4 : 1 + i % 2);
    for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(b->NrHAtoms(i), 1) << aromatic;
    EXPECT_EQ(b->CalcMissingH(), 6);
  }
}

TEST(CTab, FixedHydrogenCountOverridesTheValenceModel) {
  auto t = MakeTab({6, 1}, {{1, 2, 1}});
  // -1 means no fixed count, so carbon with one explicit H still totals 4 from the valence model.
  EXPECT_EQ(t->GetHCount(1), -1);
  EXPECT_EQ(t->NrHAtoms(1), 4);
  t->SetHCount(1, 2);  // a carbene with one explicit H: 2 implicit + 1
  EXPECT_EQ(t->NrHAtoms(1), 3);
  // Values 21 and -2 are rejected, and the fixed count of 2 survives.
  t->SetHCount(1, 21);  // out of range: ignored
  t->SetHCount(1, -2);
  EXPECT_EQ(t->GetHCount(1), 2);
  auto u = MakeTab({6, 1}, {{1, 2, 1}});
  // The fixed count alone is enough to make the two otherwise equal tables compare as different.
  EXPECT_EQ(t->CompareWith(*u), 0x0100);
  u->CopyFrom(*t);
  EXPECT_EQ(u->GetHCount(1), 2);
  // Deleting the explicit H leaves only the fixed 2.
  t->DeleteAtom(2);  // the moved record keeps it too
  EXPECT_EQ(t->NrHAtoms(1), 2);
}

TEST(CTab, FormulaAndWeight) {
  auto eth = MakeTab({8, 6, 6}, {{1, 2, 1}, {2, 3, 1}});
  QEL_cform::TFormulaRec f;
  // The formula record lists C, H, O in that order, and hydrogen's count of 6 comes from implicit
  // hydrogens.
  ASSERT_TRUE(eth->CalcMolecularFormula(f));
  ASSERT_EQ(f.NAtoms, 3);
  EXPECT_EQ(f.AtNum[0], 6);
  EXPECT_EQ(f.AtCnt[0], 2);
  EXPECT_EQ(f.AtNum[1], 1);
  EXPECT_EQ(f.AtCnt[1], 6);
  EXPECT_EQ(f.AtNum[2], 8);
  EXPECT_NEAR(eth->CalcChemMolWeight(),
              6 * QEL_CData::ChemAtWeight(1) + 2 * QEL_CData::ChemAtWeight(6) + QEL_CData::ChemAtWeight(8), 1e-9);
  // Explicit hydrogens count once each: H2, a lone proton, and CH3D with
  // its deuterium kept apart.
  auto h2 = MakeTab({1, 1}, {{1, 2, 1}});
  ASSERT_TRUE(h2->CalcMolecularFormula(f));
  EXPECT_EQ(QEL_cform::HillFormula(f), "H2");
  auto proton = MakeTab({1}, {}, {1});
  ASSERT_TRUE(proton->CalcMolecularFormula(f));
  EXPECT_EQ(QEL_cform::HillFormula(f), "H");
  auto cd = MakeTab({6, 1}, {{1, 2, 1}});
  // A mass of 2 on the hydrogen is expected to keep it apart as D in the Hill formula.
  cd->SetAtWeight(2, 2);
  ASSERT_TRUE(cd->CalcMolecularFormula(f));
  EXPECT_EQ(QEL_cform::HillFormula(f), "CH3D");
  // Heavy isotopes keep their mass number (no wrap at 256).
  auto lr = MakeTab({103}, {});
  EXPECT_EQ(lr->GetAtWeight(1), QEL_CData::IntAtWeight(103));
  // 301 is not taken, so the element's default mass stays, and the formula record carries it
  // unchanged.
  lr->SetAtWeight(1, 301);
  EXPECT_EQ(lr->GetAtWeight(1), QEL_CData::IntAtWeight(103));
  ASSERT_TRUE(lr->CalcMolecularFormula(f));
  EXPECT_EQ(f.AtWgt[0], QEL_CData::IntAtWeight(103));
  // More than 20 components: false, record unchanged.
  std::vector<int32_t> z;
  // Elements 20..41 are 22 distinct ones, over the 20-component limit.
  for (int32_t k = 20; k <= 41; ++k) z.push_back(k);
  auto many = MakeTab(z, {});
  const QEL_cform::TFormulaRec before = f;
  EXPECT_FALSE(many->CalcMolecularFormula(f));
  EXPECT_EQ(f, before);
}

TEST(CTab, RingCountsAndSSSR) {
  auto hex = Ring(6);
  // 6 bonds - 6 atoms + 1 component = 1 ring.
  EXPECT_EQ(hex->RingsInMolecule(), 1);
  EXPECT_EQ(RingSizes(*hex), std::vector<int32_t>({6}));
  EXPECT_EQ(hex->CalcAttributes(), 1);
  for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(hex->GetAttrib(i), 0x28);
  // Naphthalene: bridge atoms 1 and 6 are in two rings and branch.
  auto naph = MakeTab(std::vector<int32_t>(10, 6), {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 1, 1},
                                                   {6, 7, 1}, {7, 8, 1}, {8, 9, 1}, {9, 10, 1}, {10, 1, 1}});
  // 11 bonds - 10 atoms + 1 = 2. Atoms 1 and 6 lie in both SSSR rings and have three bonds, so
  // each gains the multi-ring bit and the branch bit.
  EXPECT_EQ(naph->CalcAttributes(), 2);
  EXPECT_EQ(naph->GetAttrib(1), 0x28 | 0x80 | 0x10);
  EXPECT_EQ(naph->GetAttrib(6), 0x28 | 0x80 | 0x10);
  EXPECT_EQ(naph->GetAttrib(3), 0x28);
  // A salt: two components, still one ring.
  auto salt = Ring(5);
  CTElem na;
  na.AtNum = 11;
  salt->AddAtom(na);
  // 5 bonds - 6 atoms + 2 components = 1; the sodium is a separate component.
  EXPECT_EQ(salt->RingsInMolecule(), 1);
  // 1 bond - 3 atoms + 2 components = 0. The empty table returns 0 before any counting.
  EXPECT_EQ(MakeTab({6, 6, 17}, {{1, 2, 1}})->RingsInMolecule(), 0);
  EXPECT_EQ(TCTab().RingsInMolecule(), 0);
  // Cubane: five independent four-rings; chains get chain bits.
  auto cub = MakeTab(std::vector<int32_t>(8, 6), {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 1, 1}, {5, 6, 1}, {6, 7, 1},
                                                  {7, 8, 1}, {8, 5, 1}, {1, 5, 1}, {2, 6, 1}, {3, 7, 1}, {4, 8, 1}});
  // 12 - 8 + 1 = 5. All six faces are four-ring candidates, but the sixth reduces to zero over
  // GF(2) against the other five and is skipped.
  EXPECT_EQ(RingSizes(*cub), std::vector<int32_t>({4, 4, 4, 4, 4}));
  // Bicyclo[2.2.2]octane: two six-rings, not the eight-ring of its rims.
  auto bco = MakeTab(std::vector<int32_t>(8, 6),
                     {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {1, 5, 1}, {5, 6, 1}, {6, 4, 1}, {1, 7, 1}, {7, 8, 1}, {8, 4, 1}});
  // 9 - 8 + 1 = 2. Any two of the three six-rings are independent, and the third is their sum. The
  // eight-ring rims sort after them, and the loop stops at two rings anyway.
  EXPECT_EQ(RingSizes(*bco), std::vector<int32_t>({6, 6}));
  auto prop = MakeTab({6, 6, 6, 6}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}});
  prop->CalcAttributes();
  // The end atoms have one bond, so they get the chain and terminal bits; the inner atoms get the
  // chain bit only.
  EXPECT_EQ(prop->GetAttrib(1), 0x41);
  EXPECT_EQ(prop->GetAttrib(2), 0x01);
}

TEST(CTab, ShortestRingsKeepFlagsAndNeverOverflow) {
  auto hex = Ring(6);
  CTElem me;
  me.AtNum = 6;
  hex->AddAtom(me);
  hex->MakeConnection(1, 7, 1);
  hex->SetAtFlag(3, 42);
  RingListType list;
  // Atom 7 has a single neighbour, so no closed path of length 3 or more returns to it.
  EXPECT_EQ(hex->FindShortestRings(7, list), 0);
  // Both directions around the ring give the same sorted atom set, so RingInRingList keeps only
  // one copy.
  EXPECT_EQ(hex->FindShortestRings(1, list), 1);
  EXPECT_EQ(list.Rings[0][0], 6);
  // The search uses its own Visited array, so atom flags survive both calls.
  EXPECT_EQ(hex->GetAtFlag(3), 42);
  hex->CalcAttributes();
  EXPECT_EQ(hex->GetAtFlag(3), 42);
  // Hub 1 with ten spokes, each spoke bonded to nine further hubs: 405
  // four-rings pass through atom 1.
  std::vector<QEL_cstruct::ctabtest::TBond> bonds;
  // Each four-ring is 1-x-h-y-1: C(10,2) = 45 spoke pairs × 9 hubs = 405. AppendRing stops adding
  // once MaxRings is reached.
  for (int32_t x = 2; x <= 11; ++x) {
    bonds.push_back({1, x, 1});
    for (int32_t h = 12; h <= 20; ++h) bonds.push_back({x, h, 1});
  }
  auto dense = MakeTab(std::vector<int32_t>(20, 6), bonds);
  EXPECT_EQ(dense->FindShortestRings(1, list), MaxRings);
  for (int32_t i = 0; i < MaxRings; ++i) EXPECT_EQ(list.Rings[size_t(i)][0], 4);
  // The basis needs 100 bonds - 20 atoms + 1 = 81 rings, and FindSSSR is expected to deliver
  // exactly that many.
  EXPECT_EQ(dense->FindSSSR(list), dense->RingsInMolecule());
}

TEST(CTab, SubstructureSearchIsInjective) {
  std::array<uint8_t, MaxAtoms> match{};
  auto hex = Ring(6);
  // Propylcyclopropane: 3-ring 1-2-3, chain 1-4-5-6.
  auto pcp = MakeTab(std::vector<int32_t>(6, 6), {{1, 2, 1}, {2, 3, 1}, {3, 1, 1}, {1, 4, 1}, {4, 5, 1}, {5, 6, 1}});
  // Element counts and ring counts pass the prefilters, but there is no six-cycle, so Match is
  // left all zero.
  EXPECT_FALSE(pcp->SearchSubStruc(*hex, match, false));
  EXPECT_EQ(std::count(match.begin(), match.end(), 1), 0);
  // Methylcyclohexane holds it: exactly the ring atoms are flagged.
  auto mch = Ring(6);
  CTElem c;
  c.AtNum = 6;
  mch->AddAtom(c);
  mch->MakeConnection(7, 3, 1);
  ASSERT_TRUE(mch->SearchSubStruc(*hex, match, true));
  EXPECT_EQ(std::count(match.begin(), match.end(), 1), 6);
  // Match is indexed by atom - 1, so element 6 is the methyl atom 7, which is not flagged.
  EXPECT_EQ(match[6], 0);
  // Butane is in cyclohexane (subgraph, not induced); a five-chain with
  // a branch is not in a ring.
  auto butane = MakeTab({6, 6, 6, 6}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}});
  EXPECT_TRUE(hex->SearchSubStruc(*butane, match, true));
  auto iso = MakeTab({6, 6, 6, 6}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}});
  // The query's centre needs three bonds, and every atom of the plain ring has two. In the methyl
  // ring, atom 1 has three.
  EXPECT_FALSE(hex->SearchSubStruc(*iso, match, false));
  EXPECT_TRUE(mch->SearchSubStruc(*iso, match, false));
  // Ring closures are checked: a three-ring is no path in a six-ring.
  EXPECT_FALSE(hex->SearchSubStruc(*Ring(3), match, false));
  EXPECT_TRUE(Ring(3)->SearchSubStruc(*Ring(3), match, true));
  // Bond types: C=O is in acetone only when types are ignored or agree.
  auto acetone = MakeTab({6, 6, 6, 8}, {{1, 2, 1}, {2, 3, 1}, {2, 4, 2}});
  auto co1 = MakeTab({6, 8}, {{1, 2, 1}});
  auto co2 = MakeTab({6, 8}, {{1, 2, 2}});
  // With bond types checked, query C-O single does not fit the C=O, and the only carbon bonded to
  // oxygen is atom 2.
  EXPECT_FALSE(acetone->SearchSubStruc(*co1, match, true));
  EXPECT_TRUE(acetone->SearchSubStruc(*co1, match, false));
  EXPECT_TRUE(acetone->SearchSubStruc(*co2, match, true));
  // Disconnected query: two oxygens need two oxygens.
  auto twoO = MakeTab({8, 8}, {});
  // SumForContained already fails: the query needs two oxygens and acetone has one.
  EXPECT_FALSE(acetone->SearchSubStruc(*twoO, match, false));
  auto diol = MakeTab({8, 6, 6, 8}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}});
  // Each oxygen roots its own component and tries every table atom; used[] keeps them on different
  // atoms.
  EXPECT_TRUE(diol->SearchSubStruc(*twoO, match, false));
  EXPECT_EQ(match[0] + match[3], 2);
  // Charges: a charged query atom needs that charge; a neutral one takes any.
  auto nitro = MakeTab({6, 7, 8, 8}, {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}}, {0, 1, 0, -1});
  auto oxide = MakeTab({7, 8}, {{1, 2, 1}}, {0, -1});
  auto oxideBad = MakeTab({7, 8}, {{1, 2, 1}}, {0, -2});
  // The charged query oxygen needs -1, which atom 4 has. The neutral query N accepts N+.
  EXPECT_TRUE(nitro->SearchSubStruc(*oxide, match, true));
  EXPECT_FALSE(nitro->SearchSubStruc(*oxideBad, match, true));
  // Attributes of the query: a ring carbon does not match a chain carbon.
  auto ringC = MakeTab({6, 8}, {{1, 2, 1}});
  // The query's attribute bits must be a subset of the table atom's bits. Only CalcAttributes
  // gives the ring carbon of cyclohexanol its ring bit; ethanol's carbons carry chain bits.
  ringC->SetAttrib(1, atRing);
  auto cyclohexanol = Ring(6);
  CTElem o;
  o.AtNum = 8;
  cyclohexanol->AddAtom(o);
  cyclohexanol->MakeConnection(1, 7, 1);
  auto ethanol = MakeTab({6, 6, 8}, {{1, 2, 1}, {2, 3, 1}});
  cyclohexanol->CalcAttributes();
  ethanol->CalcAttributes();
  EXPECT_TRUE(cyclohexanol->SearchSubStruc(*ringC, match, true));
  EXPECT_FALSE(ethanol->SearchSubStruc(*ringC, match, true));
}

TEST(CTab, CompareWith) {
  auto a = MakeTab({6, 8}, {{1, 2, 2}});
  auto b = MakeTab({6, 8}, {{1, 2, 2}});
  a->SetStrucName("Formaldehyde");
  b->SetStrucName("FORMALDEHYDE");
  EXPECT_EQ(a->CompareWith(*a), 0);
  // Names differing only in case still compare equal.
  EXPECT_EQ(a->CompareWith(*b), 0);
  b->SetCharge(2, -1);
  b->SetCoords(1, 2, 1.0);
  b->MakeConnection(1, 2, 1);
  b->SetCASNr("50-00-0");
  // Each kind of difference sets its own bit, and the four edits add up to the union.
  EXPECT_EQ(a->CompareWith(*b), 0x0100 | 0x0400 | 0x2000 | 0x0008);
  b->CopyFrom(*a);
  EXPECT_EQ(a->CompareWith(*b), 0);
  auto c = MakeTab({6}, {});
  // Comparing tables of different sizes is expected to set all three masked bits.
  EXPECT_EQ(a->CompareWith(*c) & 0x1011, 0x1011);
}

TEST(CTab, FragmentCodesAndCounts) {
  // Acetic acid C1-C2, C2=O3, C2-O4.
  auto acid = MakeTab({6, 6, 8, 8}, {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}});
  EXPECT_EQ(acid->FragmentCount(COOH), 1);
  EXPECT_EQ(acid->FragmentCount(AnyCO), 1);
  EXPECT_EQ(acid->FragmentCount(AnyOH), 1);
  EXPECT_EQ(acid->FragmentCount(NCCSgl), 1);
  EXPECT_EQ(acid->FragmentCount(COO), 0);
  EXPECT_EQ(acid->FragmentCount(NSglBnd), 2);
  EXPECT_EQ(acid->FragmentCount(NDblBnd), 1);
  int32_t further = -1;
  // The code packs atom 2's neighbourhood into one integer, and further reports 0 here;
  // FragmentStr renders it back as text.
  const int32_t code = acid->FragmentCode(2, further);
  EXPECT_EQ(code, 3 + (22 << 4) + (21 << 10) + (13 << 16));
  EXPECT_EQ(further, 0);
  EXPECT_EQ(FragmentStr(code), "C2O1O1C");
  EXPECT_EQ(FragmentStr(-1), "ERROR");
  // Five bonds to listed elements: -2; an unlisted neighbour: -1.
  auto penta = MakeTab({15, 9, 9, 9, 9, 9}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}, {1, 6, 1}});
  // Phosphorus with five fluorine neighbours gives -2, and carbon with an iron neighbour gives -1.
  EXPECT_EQ(penta->FragmentCode(1, further), -2);
  EXPECT_EQ(further, 0);
  auto fe = MakeTab({6, 26}, {{1, 2, 1}});
  EXPECT_EQ(fe->FragmentCode(1, further), -1);
  // Nitro groups, pentavalent and charge-separated.
  auto nitro = MakeTab({6, 7, 8, 8}, {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}}, {0, 1, 0, -1});
  EXPECT_EQ(nitro->FragmentCount(NO2), 1);
  auto nitro5 = MakeTab({6, 7, 8, 8}, {{1, 2, 1}, {2, 3, 2}, {2, 4, 2}});
  EXPECT_EQ(nitro5->FragmentCount(NO2), 1);
  // A neutral N with one double and one single bond to oxygen is not counted as a nitro group.
  auto nitrite = MakeTab({6, 7, 8, 8}, {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}});  // neutral: not nitro
  EXPECT_EQ(nitrite->FragmentCount(NO2), 0);
  // Urea, nitrile, methyl ether.
  auto urea = MakeTab({7, 6, 8, 7}, {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}});
  EXPECT_EQ(urea->FragmentCount(NCON), 1);
  EXPECT_EQ(urea->FragmentCount(NH2), 0);  // amide nitrogens are not amines
  auto mecn = MakeTab({6, 6, 7}, {{1, 2, 1}, {2, 3, 3}});
  EXPECT_EQ(mecn->FragmentCount(CN), 1);
  auto dme = MakeTab({6, 8, 6}, {{1, 2, 1}, {2, 3, 1}});
  EXPECT_EQ(dme->FragmentCount(OCH3), 1);
}

TEST(CTab, MatchAtomTemplate) {
  // Acetic acid: C1-C2, C2=O3, C2-O4.
  auto acid = MakeTab({6, 6, 8, 8}, {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}});
  AtListType list;
  std::array<uint8_t, MaxConn> none{};
  // Element 0 of the list holds the match count, and the matched atom numbers follow: here the two
  // oxygens, 3 and 4.
  acid->MatchAtomTemplate(8, 0, none, list);
  EXPECT_EQ(list[0], 2);
  EXPECT_EQ(list[1], 3);
  EXPECT_EQ(list[2], 4);
  acid->MatchAtomTemplate(-8, -1, none, list);
  EXPECT_EQ(list[0], 1);
  EXPECT_EQ(list[1], 2);
  std::array<uint8_t, MaxConn> dblSgl{2, 1};
  // Only atom 2 has both a double and a single bond. The zeros in twoSgl are skipped, and atom 2
  // is the one atom with two single bonds.
  acid->MatchAtomTemplate(0, 0, dblSgl, list);
  EXPECT_EQ(list[0], 1);
  EXPECT_EQ(list[1], 2);
  std::array<uint8_t, MaxConn> twoSgl{1, 0, 1};  // entries of 0 are ignored
  acid->MatchAtomTemplate(0, 0, twoSgl, list);
  EXPECT_EQ(list[0], 1);
  EXPECT_EQ(list[1], 2);
  std::array<uint8_t, MaxConn> threeSgl{1, 1, 1};
  // No atom has three single bonds, so the count is 0.
  acid->MatchAtomTemplate(0, 0, threeSgl, list);
  EXPECT_EQ(list[0], 0);
}

TEST(CTab, Coordinates) {
  auto t = MakeTab({6, 6, 8}, {{1, 2, 1}, {2, 3, 1}});
  const double xyz[3][3] = {{-5, -2, 1}, {-3, -2, 2}, {-3, 0, 3}};
  for (int32_t a = 1; a <= 3; ++a)
    for (int32_t k = 1; k <= 3; ++k) t->SetCoords(a, k, xyz[a - 1][k - 1]);
  double xmin, ymin, xmax, ymax, xm, ym;
  EXPECT_DOUBLE_EQ(t->CalcMolExtents(xmin, ymin, xmax, ymax, xm, ym), 2.0);
  EXPECT_EQ(xmin, -5);
  EXPECT_EQ(xmax, -3);
  EXPECT_EQ(ymin, -2);
  EXPECT_EQ(ymax, 0);
  // The x mean is (-5 - 3 - 3) / 3 = -11/3.
  EXPECT_NEAR(xm, -11.0 / 3, 1e-6);
  int32_t atom;
  double dist;
  // Atoms 2 and 3 both lie sqrt(1 + 0.25) from the point, so the tie goes to atom 2.
  t->FindClosestAtom(-3, -1, 2.5, atom, dist);
  EXPECT_EQ(atom, 2);  // tie with atom 3 goes to the lower index
  EXPECT_EQ(t->FindAtomInBox(-3, -1, 2, 0.5, 1, 1), 3);
  // -1 means no atom lies in the box.
  EXPECT_EQ(t->FindAtomInBox(10, 10, 10, 1, 1, 1), -1);
  double cx, cy, cz;
  t->CalcMolCenter(cx, cy, cz);
  // The rotation is checked to keep the centre and leave every z unchanged.
  t->RotateWithPCA();
  double rx, ry, rz;
  t->CalcMolCenter(rx, ry, rz);
  EXPECT_NEAR(rx, cx, 1e-5);
  EXPECT_NEAR(ry, cy, 1e-5);
  for (int32_t a = 1; a <= 3; ++a) EXPECT_EQ(t->GetCoords(a, 3), xyz[a - 1][2]);
  // Spread along x now dominates, and distances are kept.
  double sxx = 0, syy = 0, sxy = 0;
  for (int32_t a = 1; a <= 3; ++a) {
    const double dx = t->GetCoords(a, 1) - rx, dy = t->GetCoords(a, 2) - ry;
    sxx += dx * dx, syy += dy * dy, sxy += dx * dy;
  }
  // The principal axis lies on x, so the x spread exceeds the y spread and the xy covariance is
  // near zero.
  EXPECT_GT(sxx, syy);
  EXPECT_NEAR(sxy, 0, 1e-5);
  // Atoms 1 and 3 were (2, 2) apart in xy, and a rotation keeps that distance.
  EXPECT_NEAR(std::hypot(t->GetCoords(1, 1) - t->GetCoords(3, 1), t->GetCoords(1, 2) - t->GetCoords(3, 2)),
              std::hypot(2.0, 2.0), 1e-5);
  TCTab one;
  // An empty table returns 0, and xmax keeps the 10000 starting value.
  EXPECT_EQ(one.CalcMolExtents(xmin, ymin, xmax, ymax, xm, ym), 0);
  EXPECT_EQ(xmax, 10000);
}
