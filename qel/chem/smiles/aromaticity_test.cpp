// Aromaticity perception, tested on structures written as SMILES: the tests
// live here, above both modules, so the aromatic module needs no SMILES.
#include <qel/chem/aromatic/aromatic.h>

#include <gtest/gtest.h>

#include <qel/chem/aromatic/kekule.h>
#include <qel/chem/cstruct/ctab_testing.h>
#include <qel/chem/smiles/smiles.h>

using namespace QEL_aromatic;
using namespace QEL_cstruct;

namespace {

int32_t AromaticAtoms(const TCTab& t) {
  const TAromaticity a = PerceiveAromaticity(t);
  int32_t n = 0;
  for (int32_t i = 1; i <= t.NAtoms(); ++i) n += a.IsAtom(i);
  return n;
}

}  // namespace

TEST(Aromaticity, HueckelOverRingsAndFusedSystems) {
  struct {
    const char* Smiles;
    int32_t Aromatic;
  } cases[] = {
      {"C1=CC=CC=C1", 6},          {"C1=CC=NC=C1", 6},          {"C1=CC=CN1", 5},
      {"C1=CC=CO1", 5},            {"C1=CC=CS1", 5},            {"C1=CCC=C1", 0},   // cyclopentadiene
      {"[CH-]1C=CC=C1", 5},        {"[CH+]1C=CC=CC=C1", 7},    {"C1=CC=CC=CC=C1", 0},  // COT, 8 electrons
      {"C1=CC2=CC=CC=C2C=C1", 10}, {"C1=CC2=CC=CC=CC2=C1", 10},  // azulene: only the pair is 4n+2
      {"O=C1C=CC=CN1", 6},         {"O=C1C=CC(=O)C=C1", 0},     {"[O-][N+]1=CC=CC=C1", 6},
      {"CN1C=NC2=C1C(=O)N(C)C(=O)N2C", 9},                      // caffeine
      {"C1=CC=C2C(=C1)C=CN2", 9},  {"C1CCCCC1", 0},             {"C1=CCCCC1", 0},
      {"C=C1C=CC(=C)C=C1", 0},     // exocyclic C=C
      {"C1=CC=C(C=C1)C1=CC=CC=C1", 12}, {"C1=C[S+]=CC=C1", 6}, {"C1=CC=[O+]C=C1", 6},
      {"C1=CC2=CC=C3C=CC=C4C=CC(=C1)C2=C34", 16},               // pyrene
      {"C#CC1=CC=CC=C1", 6},       {"C1=CC=CC2=C1CC1=CC=CC=C21", 12},  // fluorene: CH2 breaks the middle
  };
  for (const auto& c : cases) {
    TCTab t;
    QEL_smiles::ReadSmiles(c.Smiles, t);
    EXPECT_EQ(AromaticAtoms(t), c.Aromatic) << c.Smiles;
  }
}

TEST(Aromaticity, KekuleFormAndStoredAromaticBondsGiveOneAnswer) {
  // Pyridine with bond type 4 throughout, as an MDL file may hold it.
  auto t = ctabtest::MakeTab({7, 6, 6, 6, 6, 6}, {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 6, 4}, {6, 1, 4}});
  EXPECT_EQ(AromaticAtoms(*t), 6);
  const TAromaticity a = PerceiveAromaticity(*t);
  EXPECT_EQ(PerceivedBondType(*t, a, 1, 2), 4);
  EXPECT_EQ(t->CheckConnect(1, 2), 4);  // the table is left as it was
  ASSERT_TRUE(KekulizeAromaticBonds(*t));
  int32_t doubles = 0;
  for (int32_t i = 1; i <= 6; ++i)
    for (int32_t k = 1; k <= MaxConn; ++k) doubles += t->GetTypConn(i, k) == 2;
  EXPECT_EQ(doubles, 6);
  EXPECT_EQ(AromaticAtoms(*t), 6);
  // Five aromatic carbons have no Kekule form: the bonds stay as they were
  // and count single, so nothing is aromatic.
  auto odd = ctabtest::MakeTab({6, 6, 6, 6, 6}, {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 1, 4}});
  EXPECT_FALSE(KekulizeAromaticBonds(*odd));
  EXPECT_EQ(odd->CheckConnect(1, 2), 4);
  EXPECT_EQ(AromaticAtoms(*odd), 0);
}

TEST(Aromaticity, PerfectMatchingBacktracks) {
  // A path 0-1-2-3: the greedy choice of 1-2 leaves 0 and 3 alone.
  std::vector<int32_t> chosen;
  EXPECT_TRUE(PerfectMatching(4, {true, true, true, true}, {{1, 2}, {0, 1}, {2, 3}}, chosen));
  EXPECT_EQ(chosen, (std::vector<int32_t>{1, 2}));
  EXPECT_FALSE(PerfectMatching(3, {true, true, true}, {{0, 1}, {1, 2}}, chosen));
  // Atoms that need nothing take no bond.
  EXPECT_TRUE(PerfectMatching(3, {true, true, false}, {{1, 2}, {0, 1}}, chosen));
  EXPECT_EQ(chosen, (std::vector<int32_t>{1}));
}
