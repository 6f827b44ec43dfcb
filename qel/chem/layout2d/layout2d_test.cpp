/*
 * Checks that structures read from SMILES, which carry no coordinates, get layouts with no two
 * atoms crowded together and bonds near BondLength2D, that EnsureCoords2D leaves a table with
 * coordinates alone, and that each double bond's references are drawn on the sides its cis or
 * trans descriptor states. An empty table must come through CalcCoords2D with no atoms.
 */
#include <qel/chem/layout2d/layout2d.h>

#include <gtest/gtest.h>

#include <cmath>

#include <qel/chem/smiles/smiles.h>

using namespace QEL_cstruct;
using namespace QEL_layout2d;

namespace {

// Only x and y count; the layout sets z to 0.
double Dist(const TCTab& t, int32_t a, int32_t b) {
  return std::hypot(t.GetCoords(a, 1) - t.GetCoords(b, 1), t.GetCoords(a, 2) - t.GetCoords(b, 2));
}

// Closest approach of two atoms, and the longest and shortest bond.
void Measure(const TCTab& t, double& closest, double& shortest, double& longest) {
  // The large starting values are replaced by the first pair and first bond; longest stays 0 when
  // there are no bonds, which the test uses to skip the bond-length checks.
  closest = 1e9, shortest = 1e9, longest = 0;
  for (int32_t a = 1; a <= t.NAtoms(); ++a)
    for (int32_t b = a + 1; b <= t.NAtoms(); ++b) {
      const double d = Dist(t, a, b);
      closest = std::min(closest, d);
      // Only bonded pairs update shortest and longest; every pair updates closest.
      if (t.CheckConnect(a, b) != 0) shortest = std::min(shortest, d), longest = std::max(longest, d);
    }
}

}  // namespace

TEST(Layout2D, StructuresWithoutCoordinatesGetSpreadOutOnes) {
  const char* cases[] = {"CCO", "c1ccccc1", "c1ccc2c(c1)[nH]c1ccccc12", "C12C3C4C1C5C2C3C45", "CC(=O)[O-].[Na+]",
                         "C1CCCCCCCCCCC1", "CC(C)(C)c1ccc(O)cc1"};
  for (const char* c : cases) {
    TCTab t;
    QEL_smiles::ReadSmiles(c, t);
    ASSERT_FALSE(t.GetCoordsPresent());
    ASSERT_TRUE(EnsureCoords2D(t)) << c;
    double closest, shortest, longest;
    Measure(t, closest, shortest, longest);
    // No two atoms may come closer than 0.45, a third of a bond.
    EXPECT_GT(closest, 0.3 * BondLength2D) << c;
    if (longest > 0) {  // cubane drawn in perspective has the shortest
      // The tolerance of 0.6 accepts bonds from 0.9 to 2.1.
      EXPECT_NEAR(shortest, BondLength2D, 0.6) << c;
      EXPECT_NEAR(longest, BondLength2D, 0.6) << c;
    }
    EXPECT_FALSE(EnsureCoords2D(t)) << c;  // present now: left alone
  }
}

TEST(Layout2D, DoubleBondStereoIsDrawnAsStated) {
  for (const char* c : {"F/C=C/F", "F/C=C\\F", "C/C=C(/Cl)C"}) {
    TCTab t;
    QEL_smiles::TMolStereo s;
    QEL_smiles::ReadSmiles(c, t, &s);
    ASSERT_EQ(s.DoubleBonds.size(), 1u);
    CalcCoords2D(t, &s);
    const QEL_smiles::TDoubleBondStereo& d = s.DoubleBonds[0];
    // Cis references lie on the same side of the double bond's line.
    auto side = [&](int32_t x) {
      // The sign of the cross product of A-to-B with A-to-x tells on which side of the double
      // bond's line atom x lies.
      return (t.GetCoords(d.B, 1) - t.GetCoords(d.A, 1)) * (t.GetCoords(x, 2) - t.GetCoords(d.A, 2)) -
             (t.GetCoords(d.B, 2) - t.GetCoords(d.A, 2)) * (t.GetCoords(x, 1) - t.GetCoords(d.A, 1));
    };
    // A positive product puts RefA and RefB on the same side, which must hold exactly when the
    // descriptor is cis.
    EXPECT_EQ(side(d.RefA) * side(d.RefB) > 0, d.Cis) << c;
  }
  TCTab empty;
  CalcCoords2D(empty);
  EXPECT_EQ(empty.NAtoms(), 0);
}
