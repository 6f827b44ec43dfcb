#include <qel/chem/molsearch/molsearch.h>

#include <gtest/gtest.h>

#include <qel/chem/smiles/smiles.h>

using namespace QEL_cstruct;
using namespace QEL_molsearch;

namespace {

bool Has(const char* Target, const char* Query) {
  TCTab t;
  QEL_smiles::ReadSmiles(Target, t);
  return HasSubstructure(t, Query);
}

}  // namespace

TEST(MolSearch, AromaticRingsMatchWhateverTheKekuleForm) {
  struct {
    const char* Target;
    const char* Query;
    bool Found;
  } cases[] = {
      {"CC1=CC=CC2=C1C=CC=C2", "c1ccccc1", true},       // either ring of naphthalene
      {"C1=CC=C2C=CC=CC2=C1", "C1=CC2=CC=CC=C2C=C1", true},  // the other Kekule form
      {"Cc1ccccc1", "C1=CC=CC=C1", true},
      {"C1CCCCC1", "c1ccccc1", false},
      {"C1=CCC=CC1", "c1ccccc1", false},                 // not aromatic
      {"c1ccccc1", "C=C", false},                        // an aromatic bond is no double bond
      {"c1ccccc1", "CC", false},
      {"c1ccccc1", "C", true},                           // atoms fit whatever their aromaticity
      {"c1ccncc1", "n1ccccc1", true},
      {"c1ccccc1", "n1ccccc1", false},
      {"c1ccsc1C", "c1ccsc1", true},
      {"C[n+]1ccccc1", "c1cc[n+]cc1", true},
      {"c1ccncc1", "c1cc[n+]cc1", false},                // a stated charge must agree
      {"C[n+]1ccccc1", "c1ccncc1", true},                // an unstated one need not
      {"OC(=O)c1ccccc1", "C(=O)O", true},
      {"[13CH4]", "[13CH4]", true},
      {"C", "[13CH4]", false},
      {"CCO.Cl", "Cl.O", true},                          // every fragment
      {"CCO", "Cl.O", false},
      {"CC(C)(C)C", "CC(C)(C)C", true},
      {"CC(C)C", "CC(C)(C)C", false},
      {"C1CC1", "CCC", true},
      {"CCC", "C1CC1", false},
      {"CCO", "*O", true},
  };
  for (const auto& c : cases) EXPECT_EQ(Has(c.Target, c.Query), c.Found) << c.Target << " / " << c.Query;
}

TEST(MolSearch, MatchFlagsTheMappedAtoms) {
  TCTab t;
  QEL_smiles::ReadSmiles("CCOc1ccccc1", t);
  std::array<uint8_t, MaxAtoms> match{};
  ASSERT_TRUE(FindSubstructure(TSearchTarget(t), TSubstructQuery::FromSmiles("c1ccccc1O"), match));
  int32_t count = 0;
  for (uint8_t m : match) count += m;
  EXPECT_EQ(count, 7);
  EXPECT_EQ(match[0] + match[1], 0);  // the ethyl carbons
  EXPECT_FALSE(FindSubstructure(TSearchTarget(t), TSubstructQuery::FromSmiles("N"), match));
  for (uint8_t m : match) EXPECT_EQ(m, 0);
  EXPECT_THROW(TSubstructQuery::FromSmiles("C1CC"), QEL_smiles::EQELSmilesError);
  TCTab empty;
  EXPECT_FALSE(HasSubstructure(t, empty));
}

TEST(MolSearch, SearchSubStrucKeepsComparingStoredTypes) {
  // The Kekule benzene the old search sees as alternating bonds does not
  // hold an all-aromatic query there; the new search finds it.
  TCTab t, q;
  QEL_smiles::ReadSmiles("C1=CC=CC=C1", t);
  QEL_smiles::ReadSmiles("C1=CC=CC=C1", q);
  for (int32_t a = 1; a <= 6; ++a)
    for (int32_t k = 1; k <= MaxConn; ++k)
      if (q.GetConnTo(a, k) != 0) q.SetTypConn(a, k, 4);
  std::array<uint8_t, MaxAtoms> match{};
  EXPECT_FALSE(t.SearchSubStruc(q, match, true));
  EXPECT_TRUE(HasSubstructure(t, q));
}
