// The counting-based tests against reference values written once by
// scripts/gen-rank-test-reference.py (exact counts with integers, SciPy's
// asymptotic Mann-Whitney and its kstwo), on both sides of every switch
// between exact counting and approximation.
#include <qel/math/statis/stattests.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace QEL_statis;
using QEL_vector::TVector;

// The TAB-separated rows of a reference file, comment lines skipped.
std::vector<std::vector<std::string>> ReadRows(const std::string& name) {
  std::ifstream in(std::string(QEL_DATA_DIR) + "/statis/" + name);
  EXPECT_TRUE(in) << name;
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells;
    std::stringstream ss(line);
    for (std::string cell; std::getline(ss, cell, '\t');) cells.push_back(cell);
    if (!line.empty() && line.back() == '\t') cells.push_back("");
    rows.push_back(cells);
  }
  return rows;
}

TVector Values(const std::string& list) {
  std::vector<double> v;
  std::stringstream ss(list);
  for (std::string cell; std::getline(ss, cell, ',');) v.push_back(std::stod(cell));
  return TVector(std::span<const double>(v));
}

double RelErr(double got, double want) { return std::fabs(got - want) / std::max(want, 1e-300); }

TEST(RankReference, MannWhitneyEveryBranch) {
  auto rows = ReadRows("mannwhitney.tsv");
  ASSERT_FALSE(rows.empty());
  for (const auto& r : rows) {
    ASSERT_EQ(r.size(), 7u);
    const std::string& branch = r[0];
    TVector x = Values(r[5]), y = Values(r[6]);
    double p = -1;
    double u = PerformMannWhitneyUTest(&x, &y, r[1] == "greater", p);
    const double want = std::stod(r[3]);
    SCOPED_TRACE(branch + " " + r[1] + " n1=" + std::to_string(x.NrOfElem()) + " n2=" +
                 std::to_string(y.NrOfElem()));
    EXPECT_GE(p, 0);
    EXPECT_LE(p, 1);
    // SciPy reports the larger of U1 and U2 for the two-sided test.
    EXPECT_TRUE(u == std::stod(r[2]) || x.NrOfElem() * double(y.NrOfElem()) - u == std::stod(r[2])) << u;
    // Exact counts agree to rounding; the normal approximation is SciPy's
    // formula, so it agrees as closely.
    EXPECT_LE(RelErr(p, want), 1e-9) << p << " vs " << want;
    // Where the approximation takes over, it is still close to the count.
    if (branch == "normal" && !r[4].empty()) {
      double exact = std::stod(r[4]);
      EXPECT_LE(RelErr(p, exact), exact > 1e-3 ? 0.02 : 0.1) << p << " vs exact " << exact;
    }
  }
}

TEST(RankReference, KolmogorovSmirnovAcrossSwitches) {
  auto rows = ReadRows("kolmogorov.tsv");
  ASSERT_FALSE(rows.empty());
  for (const auto& r : rows) {
    const int n = std::stoi(r[0]);
    const double d = std::stod(r[1]), want = std::stod(r[2]);
    const double p = KSPValue(n, d);
    SCOPED_TRACE("n=" + r[0] + " D=" + r[1]);
    EXPECT_GE(p, 0);
    EXPECT_LE(p, 1);
    // SciPy counts exactly up to n = 140 and approximates to about 1e-5
    // beyond; the limiting series used here from a 401-row matrix on (n D
    // from 200) is good to about 0.5 %.
    const bool limit = static_cast<int>(n * d) + 1 > 200 && n * d * d <= 3.76;
    const double tol = n <= 140 ? 1e-9 : (limit ? 5e-3 : 5e-5);
    EXPECT_LE(RelErr(p, want), tol) << p << " vs " << want;
  }
}

TEST(RankReference, WilcoxonCriticalValuesAcrossSwitches) {
  auto rows = ReadRows("wilcoxon.tsv");
  ASSERT_FALSE(rows.empty());
  for (const auto& r : rows) {
    const int n = std::stoi(r[0]);
    const double a = std::stod(r[1]);
    const int want = std::stoi(r[2]);
    // The table's parabola reproduces its own levels only.
    if (n <= 100 && a > 0.1) continue;
    SCOPED_TRACE("n=" + r[0] + " alpha=" + r[1]);
    const int got = WilcoxonSRQuantile(n, a, true);
    // Counted up to 300; beyond, the corrected normal quantile within one rank.
    if (n <= 300) EXPECT_NEAR(got, want, n <= 100 ? std::max(1.0, 0.002 * want) : 0.0);
    else EXPECT_NEAR(got, want, 1.0);
    EXPECT_EQ(WilcoxonSRQuantile(n, a / 2, false), got);
  }
}

}  // namespace
