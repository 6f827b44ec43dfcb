/*
 * Smoke test that builds a C–C–O chain with single bonds and expects carbon 1 to carry three
 * hydrogens, its valence of 4 less 1 bond.
 */
#include <qel/chem/cstruct/ctab.h>
#include <gtest/gtest.h>
#include <qel/chem/cstruct/ctab_testutil.h>
using namespace QEL_cstruct;
using namespace QEL_cstruct::testing;
TEST(CTab, Smoke) { auto t = MakeTab({6, 6, 8}, {{1, 2, 1}, {2, 3, 1}}); EXPECT_EQ(t->NrHAtoms(1), 3); }
