/*
 * Checks CalcInChI against fixed standard InChI strings for SMILES covering chains, aromatic and
 * Kekule benzene, both alanine enantiomers, E/Z difluoroethene, salts, a carboxylate and an
 * isotope, then the key functions and the failure paths. InChIOf reads each SMILES together with
 * its stereo descriptors so the stereo layers can appear.
 */
#include <qel/chem/inchi/inchi.h>

#include <gtest/gtest.h>

#include <qel/chem/smiles/smiles.h>

using namespace QEL_cstruct;
using namespace QEL_inchi;

namespace {

std::string InChIOf(const char* Smiles) {
  TCTab t;
  QEL_smiles::TMolStereo s;
  QEL_smiles::ReadSmiles(Smiles, t, &s);
  return CalcInChI(t, &s);
}

}  // namespace

TEST(InChI, StandardIdentifiersWithStereoAndCharges) {
  struct {
    const char* Smiles;
    const char* InChI;
  } cases[] = {
      {"CCO", "InChI=1S/C2H6O/c1-2-3/h3H,2H2,1H3"},
      {"c1ccccc1", "InChI=1S/C6H6/c1-2-4-6-5-3-1/h1-6H"},
      {"C1=CC=CC=C1", "InChI=1S/C6H6/c1-2-4-6-5-3-1/h1-6H"},
      {"C[C@H](N)C(=O)O", "InChI=1S/C3H7NO2/c1-2(4)3(5)6/h2H,4H2,1H3,(H,5,6)/t2-/m0/s1"},   // L-alanine
      {"C[C@@H](N)C(=O)O", "InChI=1S/C3H7NO2/c1-2(4)3(5)6/h2H,4H2,1H3,(H,5,6)/t2-/m1/s1"},  // D-alanine
      {"F/C=C/F", "InChI=1S/C2H2F2/c3-1-2-4/h1-2H/b2-1+"},
      {"F/C=C\\F", "InChI=1S/C2H2F2/c3-1-2-4/h1-2H/b2-1-"},
      {"[NH4+].[Cl-]", "InChI=1S/ClH.H3N/h1H;1H3"},
      {"CC(=O)[O-]", "InChI=1S/C2H4O2/c1-2(3)4/h1H3,(H,3,4)/p-1"},
      {"[13CH4]", "InChI=1S/CH4/h1H4/i1+1"},
  };
  // The SMILES is streamed into the failure message so a mismatch names its case.
  for (const auto& c : cases) EXPECT_EQ(InChIOf(c.Smiles), c.InChI) << c.Smiles;
}

TEST(InChI, KeysAndFailures) {
  TCTab t;
  QEL_smiles::ReadSmiles("CCO", t);
  EXPECT_EQ(CalcInChIKey(t), "LFQSCWFLJHTTHZ-UHFFFAOYSA-N");
  EXPECT_EQ(InChIKeyOf("InChI=1S/CH4/h1H4"), "VNWKTOKETHGBQD-UHFFFAOYSA-N");
  TCTab empty;
  EXPECT_EQ(CalcInChI(empty), "");
  EXPECT_EQ(CalcInChIKey(empty), "");
  // The wildcard atom has no element, so CalcInChI must throw for it.
  QEL_smiles::ReadSmiles("*C", t);
  EXPECT_THROW(CalcInChI(t), EQELInChIError);
  // Catching the base EQELError also accepts the EQELInChIError that InChIKeyOf raises.
  EXPECT_THROW(InChIKeyOf("not an identifier"), QEL_qelbase::EQELError);
}
