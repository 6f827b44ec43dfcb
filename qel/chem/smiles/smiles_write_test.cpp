#include <qel/chem/smiles/smiles.h>

#include <gtest/gtest.h>

#include <qel/chem/smiles/smiles_testing.h>

using namespace QEL_cstruct;
using namespace QEL_smiles;

namespace {

std::string Canonical(const std::string& Smiles) {
  TCTab t;
  TMolStereo s;
  ReadSmiles(Smiles, t, &s);
  return WriteSmiles(t, &s);
}

}  // namespace

TEST(SmilesWrite, SameTextWhateverTheAtomOrder) {
  const char* cases[] = {
      "CCO", "c1ccccc1", "Cc1ccccc1C", "c1ccc2ccccc2c1", "c1ccc2c(c1)[nH]c1ccccc12", "O=C1C=CC(=O)C=C1",
      "C1CC2CCC1CC2", "C12C3C4C1C5C2C3C45",  // cubane
      "[NH4+].[Cl-]", "CC(=O)[O-].[Na+]", "O=c1cc[nH]cc1", "Cn1cnc2c1c(=O)n(C)c(=O)n2C", "c1ccc(cc1)-c1ccccc1",
      "N[C@@H](C)C(=O)O", "C[C@H](N)C(=O)O", "F/C=C/F", "F/C=C\\F", "C/C=C/C=C/C", "Cl/C=C(\\F)Br",
      "O[C@H]1CC[C@@H](O)CC1O", "[13CH3]C[2H]", "C1=CC=CC=C1", "OS(=O)(=O)c1ccc(cc1)[N+](=O)[O-]",
      "C[C@@]12CC[C@H]3[C@@H](CC=C4C[C@@H](O)CC[C@]34C)[C@@H]1CC[C@@H]2O",
  };
  for (const char* c : cases) {
    TCTab t;
    TMolStereo s;
    ReadSmiles(c, t, &s);
    const std::string want = WriteSmiles(t, &s);
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      auto sh = smilestest::Shuffled(t, s, seed);
      ASSERT_EQ(WriteSmiles(*sh.Tab, &sh.Stereo), want) << c << " seed " << seed;
    }
    // The text reads back to itself.
    EXPECT_EQ(Canonical(want), want) << c;
  }
}

TEST(SmilesWrite, KekuleFormsAndAromaticInputAgree) {
  EXPECT_EQ(Canonical("C1=CC=CC=C1"), Canonical("c1ccccc1"));
  EXPECT_EQ(Canonical("C1=CC=C2C=CC=CC2=C1"), Canonical("C1=CC2=CC=CC=C2C=C1"));
  EXPECT_EQ(Canonical("C1=CC=CN1"), "c1cc[nH]c1");
  EXPECT_EQ(Canonical("c1ccccc1"), "c1ccccc1");
  EXPECT_EQ(Canonical("OCC"), "CCO");
}

TEST(SmilesWrite, StereoIsKeptAndTold) {
  // Same configuration written from different ends and orders.
  EXPECT_EQ(Canonical("N[C@@H](C)C(=O)O"), Canonical("C[C@H](N)C(=O)O"));
  EXPECT_EQ(Canonical("N[C@@H](C)C(=O)O"), Canonical("[C@H](N)(C)C(=O)O"));
  EXPECT_EQ(Canonical("N[C@@H](C)C(=O)O"), Canonical("OC(=O)[C@H](C)N"));
  EXPECT_NE(Canonical("N[C@@H](C)C(=O)O"), Canonical("N[C@H](C)C(=O)O"));
  EXPECT_EQ(Canonical("F/C=C/F"), Canonical("F\\C=C\\F"));
  EXPECT_EQ(Canonical("F/C=C/F"), Canonical("C(\\F)=C/F"));
  EXPECT_NE(Canonical("F/C=C/F"), Canonical("F/C=C\\F"));
  EXPECT_EQ(Canonical("F/C=C/F").find_first_of("/\\") != std::string::npos, true);
  // Stereo on a ring closure bond.
  EXPECT_EQ(Canonical("F/C=C/1.Cl1"), Canonical("F/C=C/Cl"));
  // A lone pair stands where an implicit hydrogen would: after the atom
  // before it, first when there is none.
  EXPECT_EQ(Canonical("C[S@](=O)CC"), Canonical("[S@@](C)(=O)CC"));
  EXPECT_NE(Canonical("C[S@](=O)CC"), Canonical("[S@](C)(=O)CC"));
  // Stereo that the neighbours cannot make real is dropped.
  EXPECT_EQ(Canonical("C[C@H](C)O"), "CC(C)O");
  EXPECT_EQ(Canonical("C/C(C)=C/C"), "CC=C(C)C");
  EXPECT_EQ(Canonical("[C@@H](F)(Cl)Br"), Canonical("F[C@H](Cl)Br"));
  // A ring bond counts where its digit stands: these two are one compound.
  EXPECT_EQ(Canonical("F[C@H]1CCCN1"), Canonical("F[C@@H]1NCCC1"));
  EXPECT_NE(Canonical("F[C@H]1CCCN1"), Canonical("F[C@H]1NCCC1"));
}
