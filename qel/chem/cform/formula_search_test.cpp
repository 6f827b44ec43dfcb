#include <qel/chem/cform/formula_search.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include <qel/chem/cdata/cdata.h>

using namespace QEL_cform;

namespace {

// Every combination in odometer order, the last component fastest, from the
// upper counts down: the plain search the pruned one must agree with.
std::vector<TFormulaRec> BruteForce(double mass, double tolerance, const TFormulaRec& min_rec,
                                    const TFormulaRec& max_rec, bool exact, bool rule) {
  const int n = max_rec.NAtoms;
  std::vector<int> lo(static_cast<size_t>(n)), hi(lo), c(lo);
  for (int i = 0; i < n; ++i) {
    const int a = i < min_rec.NAtoms ? min_rec.AtCnt[size_t(i)] : 0, b = max_rec.AtCnt[size_t(i)];
    lo[size_t(i)] = std::min(a, b);
    hi[size_t(i)] = std::max(a, b);
    c[size_t(i)] = hi[size_t(i)];
  }
  std::vector<TFormulaRec> found;
  for (;;) {
    TFormulaRec f = max_rec;
    for (int i = 0; i < n; ++i) f.AtCnt[size_t(i)] = uint16_t(c[size_t(i)]);
    const bool fits = exact ? std::fabs(ExactMolWgt(f) - mass) < tolerance
                            : NominalMolWgt(f) == int32_t(std::nearbyint(mass));
    if (fits && (!rule || ObeysValenceRule(f))) found.push_back(f);
    int i = n - 1;
    while (i >= 0 && --c[size_t(i)] < lo[size_t(i)]) c[size_t(i)] = hi[size_t(i)], --i;
    if (i < 0) return found;
  }
}

std::vector<TFormulaRec> Pruned(double mass, double tolerance, const TFormulaRec& min_rec,
                                const TFormulaRec& max_rec, bool exact, bool rule) {
  TFormulaSearch search;
  search.Init(mass, tolerance, min_rec, max_rec);
  std::vector<TFormulaRec> found;
  for (TFormulaRec f; search.FindNext(exact, rule, f);) found.push_back(f);
  return found;
}

}  // namespace

TEST(FormulaSearch, NominalWaterFromTheTop) {
  TFormulaSearch search;
  search.Init(18, 0.05, ParseFormula("H0 O0"), ParseFormula("H4 O2"));
  EXPECT_EQ(search.Counts[0], 4);
  EXPECT_EQ(search.Counts[1], 2);
  TFormulaRec f;
  ASSERT_TRUE(search.FindNext(false, false, f));
  EXPECT_EQ(HillFormula(f), "H2O");
  EXPECT_EQ(f.NAtoms, 2);
  // The odometer has moved on past H2 O1.
  EXPECT_EQ(search.Counts[0], 2);
  EXPECT_EQ(search.Counts[1], 0);
  EXPECT_FALSE(search.FindNext(false, false, f));
  EXPECT_TRUE(search.Exhausted);
  EXPECT_FALSE(search.FindNext(false, false, f));
}

TEST(FormulaSearch, AgreesWithVisitingEveryCombination) {
  struct Case { const char* min; const char* max; double mass, tolerance; };
  const Case cases[] = {
      {"C0 H0 N0 O0", "C12 H30 N4 O6", 180.0634, 0.01},
      {"C0 H0 N0 O0", "C12 H30 N4 O6", 180.0634, 0.5},
      {"C0 H0 N0 O0 S0", "C10 H24 N3 O5 S2", 151.99, 0.02},
      {"C2 H2 N0 O1", "C9 H20 N3 O4", 121.05, 0.003},
      {"", "C8 H18 Cl2 Br1 O3", 160.0, 0.05},
      // Lower counts above the upper ones are exchanged.
      {"C9 H2", "C1 H20", 64.0, 0.5},
      // Isotope labels in the upper record: masses of the isotopes.
      {"C0 D0 O0", "13C6 D12 18O3", 96.1, 0.05},
      {"C0 H0", "C1 H1", 0.0, 0.5},
      {"C0", "C5", 1e300, 0.1},
      {"C0 H0", "C3 H8", 44.06, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.max) + " @ " + std::to_string(c.mass));
    const TFormulaRec lo = ParseFormula(c.min), hi = ParseFormula(c.max);
    for (bool exact : {true, false}) {
      for (bool rule : {false, true}) {
        const auto expected = BruteForce(c.mass, c.tolerance, lo, hi, exact, rule);
        const auto got = Pruned(c.mass, c.tolerance, lo, hi, exact, rule);
        ASSERT_EQ(got.size(), expected.size()) << exact << rule;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << i;
      }
    }
  }
}

TEST(FormulaSearch, AgreesOnRandomTargets) {
  std::mt19937 rng(24);
  const TFormulaRec lo = ParseFormula("C0 H0 N0 O0 P0 S0"), hi = ParseFormula("C7 H14 N2 O4 P1 S1");
  std::uniform_real_distribution<double> mass(20, 220), tol(0.0005, 0.05);
  size_t total = 0;
  for (int round = 0; round < 25; ++round) {
    const double m = mass(rng), t = tol(rng);
    for (bool exact : {true, false}) {
      const auto expected = BruteForce(m, t, lo, hi, exact, round % 2 == 0);
      EXPECT_EQ(Pruned(m, t, lo, hi, exact, round % 2 == 0), expected) << m << " " << t;
      total += expected.size();
    }
  }
  EXPECT_GT(total, 50u);  // the targets do hit formulas
}

TEST(FormulaSearch, ExactMatchesLieWithinTheTolerance) {
  // A match sits right at the target; one a hair outside the window is refused.
  const TFormulaRec lo = ParseFormula("C0 H0 O0"), hi = ParseFormula("C6 H12 O6");
  const double glucose = ExactMolWgt(ParseFormula("C6 H12 O6"));
  EXPECT_EQ(Pruned(glucose, 1e-9, lo, hi, true, false).size(), 1u);
  EXPECT_EQ(Pruned(glucose + 0.0101, 0.01, lo, hi, true, false).size(), 0u);
  // The window is open: a tolerance of 0 matches nothing, not even the mass itself.
  EXPECT_EQ(Pruned(glucose, 0.0, lo, hi, true, false).size(), 0u);
  EXPECT_EQ(Pruned(glucose + 0.0099, 0.01, lo, hi, true, false).size(), 1u);
}

TEST(FormulaSearch, UnusableTargetsFindNothing) {
  const TFormulaRec lo = ParseFormula("C0"), hi = ParseFormula("C5");
  EXPECT_TRUE(Pruned(std::nan(""), 0.1, lo, hi, true, false).empty());
  EXPECT_TRUE(Pruned(60, std::nan(""), lo, hi, true, false).empty());
  EXPECT_TRUE(Pruned(60, 0.1, lo, TFormulaRec(), true, false).empty());
  EXPECT_TRUE(Pruned(60, -1, lo, hi, true, false).empty());
  EXPECT_EQ(Pruned(60, 1e300, lo, hi, true, false).size(), 6u);
}

TEST(FormulaSearch, InteractiveSpeedAt500u) {
  // C, H, N, O, P and S up to what 500 u allows: billions of combinations,
  // found in well under a second.
  TFormulaRec hi;
  for (int z : {6, 1, 7, 8, 15, 16})
    EXPECT_TRUE(AddComponent(hi, z, QEL_CData::IntAtWeight(z), int32_t(500.005 / QEL_CData::ExactAtWeight(z))));
  const auto start = std::chrono::steady_clock::now();
  const auto found = Pruned(500, 0.005, TFormulaRec(), hi, true, false);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GT(found.size(), 100u);
  for (const TFormulaRec& f : found) EXPECT_LT(std::fabs(ExactMolWgt(f) - 500), 0.005);
  EXPECT_LT(seconds, 20.0);  // sanitizers and a busy machine; a release build takes far less
  std::printf("500 u, 5 mDa, CHNOPS: %zu formulas in %.3f s\n", found.size(), seconds);
}
