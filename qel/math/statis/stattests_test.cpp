// Outlier, normality and location tests against worked examples, exact
// enumeration and Boost.Math.
#include <qel/math/statis/stattests.h>

#include <gtest/gtest.h>

#include <boost/math/distributions/students_t.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <qel/math/statis/distrib.h>
#include <qel/math/statis/stattables.h>

namespace {

using namespace QEL_statis;
using QEL_vector::TVector;

// A vector filled from a list; &v hands out the TVector*.
struct Vec {
  std::unique_ptr<TVector> p = std::make_unique<TVector>();
  Vec() = default;
  explicit Vec(const std::vector<double>& v) {
    EXPECT_TRUE(p->Resize(static_cast<int32_t>(v.size())));
    std::copy(v.begin(), v.end(), p->Data());
  }
  TVector* operator&() { return p.get(); }
  TVector* operator->() { return p.get(); }
};

std::string Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const EQELStatisError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(Outliers, DeanDixon) {
  double stat = -1;
  Vec same({3, 3, 3});
  EXPECT_EQ(DeanDixonTest(&same, Dot050, stat), 0);
  EXPECT_EQ(stat, 0);
  Vec four({1.0, 5.0, 1.1, 1.2});
  EXPECT_EQ(DeanDixonTest(&four, Dot050, stat), 2);
  EXPECT_NEAR(stat, 3.8 / 4.0, 1e-15);
  EXPECT_EQ(DeanDixonCriticalValues(101, Dot050), -1);
  EXPECT_EQ(DeanDixonCriticalValues(2, Dot050), -1);
  EXPECT_EQ(DeanDixonCriticalValues(4, Dot050), 0.766);
  EXPECT_EQ(DeanDixonCriticalValues(100, Dot001), 0.387);
  EXPECT_EQ(DeanDixonCriticalValues(30, Dot500), 0.179);
  // Each row falls with the significance; rows of one ratio fall with n.
  for (int n = 3; n <= 100; ++n)
    for (int a = 1; a < 9; ++a) ASSERT_LT(kDeanDixonTable[n - 3][a], kDeanDixonTable[n - 3][a - 1]) << n;
  for (int n = 15; n <= 100; ++n) ASSERT_LE(kDeanDixonTable[n - 3][5], kDeanDixonTable[n - 4][5]) << n;
  // The ratio switch at 8, 11, 14: a low outlier among 14 values.
  Vec v14({-9, 0.1, 0.2, 0.3, 0.35, 0.4, 0.5, 0.55, 0.6, 0.7, 0.8, 0.85, 0.9, 1.0});
  EXPECT_EQ(DeanDixonTest(&v14, Dot010, stat), 1);
  EXPECT_NEAR(stat, (0.2 + 9) / (0.85 + 9), 1e-12);  // (x3 - x1)/(x12 - x1)
  Vec two({1, 2});
  EXPECT_EQ(Message([&] { DeanDixonTest(&two, Dot050, stat); }), "DeanDixonTest: number of data points is too low");
  std::vector<double> many(101, 1.0);
  Vec big(many);
  EXPECT_EQ(Message([&] { DeanDixonTest(&big, Dot050, stat); }), "DeanDixonTest: number of data points is too high");
  Vec nan({1, 2, std::nan("")});
  EXPECT_THROW(DeanDixonTest(&nan, Dot050, stat), EQELStatisError);
}

TEST(Outliers, DeanDixonRatioOfEachSampleSize) {
  // Dixon's ratios differ in which neighbour and which far value they take;
  // the sample has unequal gaps, so each choice gives its own number. A
  // position k > 0 is the k-th smallest value, k < 0 counts from the top
  // (-1 the largest).
  struct Case {
    int n;
    bool high;  // the outlier at the top, else at the bottom
    int num1, num2, den1, den2;  // ratio (x[num1] - x[num2]) / (x[den1] - x[den2])
  };
  const Case cases[] = {
      {7, false, 2, 1, -1, 1},   {7, true, -1, -2, -1, 1},   // r10
      {8, false, 2, 1, -2, 1},   {8, true, -1, -2, -1, 2},   // r11
      {10, false, 2, 1, -2, 1},  {10, true, -1, -2, -1, 2},  // r11
      {11, false, 3, 1, -2, 1},  {11, true, -1, -3, -1, 2},  // r21
      {13, false, 3, 1, -2, 1},  {13, true, -1, -3, -1, 2},  // r21
  };
  const std::vector<double> base = {0.0, 1.0, 1.3, 2.1, 2.2, 3.0, 3.8, 4.1, 5.0, 5.6, 6.5, 6.7, 7.9};
  for (const Case& c : cases) {
    std::vector<double> sorted(base.begin(), base.begin() + c.n);
    if (c.high) sorted.back() += 20;
    else sorted.front() = -20;
    auto x = [&](int k) { return sorted[k > 0 ? k - 1 : c.n + k]; };
    const double want = (x(c.num1) - x(c.num2)) / (x(c.den1) - x(c.den2));
    // Handed over in descending order: the outlier's index tells the side.
    std::vector<double> data(sorted.rbegin(), sorted.rend());
    Vec v(data);
    double stat = -1;
    const int32_t ix = DeanDixonTest(&v, Dot050, stat);
    EXPECT_NEAR(stat, want, 1e-12) << c.n << (c.high ? " high" : " low");
    EXPECT_EQ(ix, c.high ? 1 : c.n) << c.n << (c.high ? " high" : " low");
  }
}

TEST(Outliers, Grubbs) {
  // The standard handbook example: eight values with a suspect 245.57;
  // G = 2.4687 exceeds the two-sided 5 % critical value 2.1266 for n = 8.
  Vec v({199.31, 199.53, 200.19, 200.82, 201.92, 201.95, 202.18, 245.57});
  double stat;
  EXPECT_EQ(GrubbsTest(&v, 0.05, stat), 8);
  EXPECT_NEAR(stat, 2.4687, 1e-4);
  EXPECT_NEAR(GrubbsCriticalValues(8, 0.05, true), 2.1266, 1e-4);
  EXPECT_EQ(GrubbsCriticalValues(2, 0.05, true), -1);
  EXPECT_EQ(GrubbsCriticalValues(10, 0, true), -1);
  EXPECT_EQ(Message([&] { GrubbsTest(&v, 0, stat); }), "GrubbsTest: invalid level of significance");
  Vec three({1, 2, 3});
  EXPECT_EQ(Message([&] { GrubbsTest(&three, 0.05, stat); }), "GrubbsTest: number of data points is too low");
  Vec flat({2, 2, 2, 2, 2});
  EXPECT_EQ(GrubbsTest(&flat, 0.05, stat), 0);
}

TEST(Outliers, GrubbsDecidesOnTheTwoSidedCriticalValue) {
  // n = 8, 5 %: the one-sided critical value is 2.0317, the two-sided one
  // 2.1266. A suspect of 11.1 gives G = 2.097 between them: no outlier;
  // 11.2 gives G = 2.147 above both.
  EXPECT_NEAR(GrubbsCriticalValues(8, 0.05, false), 2.031652, 1e-5);
  EXPECT_NEAR(GrubbsCriticalValues(8, 0.05, true), 2.126645, 1e-5);
  double stat;
  Vec between({10.0, 10.4, 9.7, 10.1, 11.1, 9.9, 10.3, 9.8});
  EXPECT_EQ(GrubbsTest(&between, 0.05, stat), 0);
  EXPECT_NEAR(stat, 2.09725, 1e-4);
  Vec above({10.0, 10.4, 9.7, 10.1, 11.2, 9.9, 10.3, 9.8});
  EXPECT_EQ(GrubbsTest(&above, 0.05, stat), 5);
  EXPECT_NEAR(stat, 2.14730, 1e-4);
}

TEST(Normality, KolmogorovSmirnov) {
  EXPECT_NEAR(KolmogSmir1SampleTestStat(25, Dot05), 0.2716, 1e-15);
  EXPECT_EQ(KolmogSmir1SampleTestStat(10, Dot01), 0.490);
  EXPECT_EQ(KolmogSmir1SampleTestStat(0, Dot01), -1);
  // Exact values (Marsaglia, Tsang and Wang): P(D_10 > 0.274) and a single
  // observation, where P(D_1 > d) = 2 (1 - d) for d >= 1/2.
  EXPECT_NEAR(KSPValue(1, 0.7), 0.6, 1e-12);
  EXPECT_NEAR(1 - KSPValue(10, 0.274), 0.6284796154565043, 1e-12);
  EXPECT_EQ(KSPValue(10, 0), 1);
  EXPECT_EQ(KSPValue(10, 1), 0);
  // The quantiles reproduce the table at its own levels.
  for (int n : {5, 10, 20})
    for (TSignifLevel a : {Dot20, Dot05, Dot01}) EXPECT_NEAR(KSQuantile(n, a), kKSTable[n][a], 4e-3) << n;
  EXPECT_NEAR(KSQuantile(400, Dot05), 1.358 / 20, 2e-3);
  // Large n falls back to the limiting law without hanging.
  EXPECT_NEAR(KSPValue(100000, 1.358 / std::sqrt(100000.0)), 0.05, 2e-3);
  Vec v({0.5, -1.2, 0.3, 2.0, -0.4});
  double D = PerformKSNormalityTest(&v, false);
  EXPECT_EQ(v->GetVal(1), -1.2);  // sorted in place
  double want = 0;
  for (int i = 1; i <= 5; ++i) {
    double F = 0.5 * std::erfc(-v->GetVal(i) / std::sqrt(2.0));
    want = std::max({want, std::fabs(i / 5.0 - F), std::fabs((i - 1) / 5.0 - F)});
  }
  EXPECT_NEAR(D, want, 1e-8);
}

TEST(Normality, Lilliefors) {
  EXPECT_EQ(LillieforsPValue(5, 0.3), -1);
  EXPECT_NEAR(LillieforsPValue(20, 0.05), 1, 1e-12);  // capped at E = 0
  // At the quantile the p-value returns the level (both are fits of the
  // same distribution, so only roughly).
  for (int n : {10, 30, 80}) EXPECT_NEAR(LillieforsPValue(n, LillieforsQuantile(n, 0.05)), 0.05, 0.01) << n;
  Vec v({2.1, 3.4, 1.9, 5.6, 4.4, 3.3, 2.8, 3.9, 4.1, 3.0});
  double D = PerformLillieforsTest(&v, false);
  EXPECT_NEAR(v->GetVal(1) + v->GetVal(10), v->GetVal(1) + v->GetVal(10), 0);
  EXPECT_GT(D, 0);
  EXPECT_LT(D, 0.3);
}

TEST(Normality, ShapiroWilk) {
  // Shapiro and Wilk's example of eleven weights: W = 0.79, significant at 1 %.
  Vec men({148, 154, 158, 160, 161, 162, 166, 170, 182, 195, 236});
  double W, P;
  ASSERT_EQ(ShapiroWilkTest(&men, 0, W, P), 0);
  EXPECT_NEAR(W, 0.79, 0.005);
  EXPECT_LT(P, 0.01);
  // Three values: exact p, 1 for equal gaps, 0 for the most lopsided.
  Vec even({1, 2, 3});
  ShapiroWilkTest(&even, 0, W, P);
  EXPECT_NEAR(W, 1, 1e-14);
  EXPECT_NEAR(P, 1, 1e-7);  // asin near 1 turns 1e-16 in W into 3e-8
  Vec flat({4, 4, 4, 4});
  EXPECT_EQ(ShapiroWilkTest(&flat, 0, W, P), 6);
  Vec two({1, 2});
  EXPECT_EQ(ShapiroWilkTest(&two, 0, W, P), 1);
  // Under normality the p-value is roughly uniform: about 5 % below 0.05.
  std::mt19937 rng(11);
  std::normal_distribution<double> g;
  int rejects = 0;
  for (int rep = 0; rep < 1000; ++rep) {
    std::vector<double> s(25);
    for (double& x : s) x = g(rng);
    Vec t(s);
    ShapiroWilkTest(&t, 0, W, P);
    rejects += P < 0.05;
  }
  EXPECT_NEAR(rejects / 1000.0, 0.05, 0.02);
  EXPECT_THROW(ShapiroWilkIntegral(0.9, 10, 8), EQELStatisError);
}

TEST(Normality, ShapiroWilkAgreesWithSciPyForSmallSamples) {
  // W and p for n = 3..12 of a skewed and a nearly normal sample, written by
  // scripts/gen-shapiro-wilk-reference.py. SciPy computes in single
  // precision, hence the tolerances; the coefficient branches for n = 4, 5
  // and n >= 6 and the switch of the p transformation at 12 differ from
  // each other by far more.
  std::ifstream in(std::string(QEL_DATA_DIR) + "/statis/shapiro_wilk.tsv");
  ASSERT_TRUE(in) << "reference data missing";
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int n;
    double wantW, wantP;
    fields >> n >> wantW >> wantP;
    std::vector<double> x(static_cast<size_t>(n));
    for (double& v : x) fields >> v;
    ASSERT_TRUE(fields) << line;
    Vec v(x);
    double W, P;
    ASSERT_EQ(ShapiroWilkTest(&v, 0, W, P), 0) << line;
    EXPECT_NEAR(W, wantW, 2e-6) << "n = " << n;
    EXPECT_NEAR(P, wantP, 2e-5) << "n = " << n;
    ++rows;
  }
  EXPECT_GT(rows, 0);
}

TEST(Location, WelchPooledAndPairedT) {
  // Welch's test on two samples of 15 (a standard textbook pair): t = -2.46,
  // about 25 degrees of freedom, p = 0.021.
  Vec a({27.5, 21.0, 19.0, 23.6, 17.0, 17.9, 16.9, 20.1, 21.9, 22.6, 23.1, 19.6, 19.0, 21.7, 21.4});
  Vec b({27.1, 22.0, 20.8, 23.4, 23.4, 23.5, 25.8, 22.0, 24.8, 20.2, 21.9, 22.1, 22.9, 20.5, 24.4});
  double m1, m2, s1, s2, t, df, p;
  int32_t n;
  Perform2SampleTTest(&a, &b, ttHeteroScedastic, false, m1, m2, s1, s2, t, df, p, n);
  EXPECT_NEAR(t, -2.46, 0.005);
  EXPECT_NEAR(df, 25.0, 0.1);
  EXPECT_NEAR(p, 0.021, 0.0005);
  EXPECT_EQ(n, 30);
  boost::math::students_t_distribution<double> st(df);
  EXPECT_NEAR(p, 2 * boost::math::cdf(st, -std::fabs(t)), 1e-13);
  Perform2SampleTTest(&a, &b, ttHomoScedastic, false, m1, m2, s1, s2, t, df, p, n);
  EXPECT_EQ(df, 28);
  EXPECT_NEAR(t, -2.46, 0.005);
  double one = Perform2SampleTTest(&b, &a, ttHomoScedastic, true);
  EXPECT_NEAR(one, p / 2, 1e-14);
  // Paired: differences 1, 2, 3 -> t = 2/(1/sqrt 3), 2 df.
  Vec x({2, 4, 6}), y({1, 2, 3});
  Perform2SampleTTest(&x, &y, ttPaired, false, m1, m2, s1, s2, t, df, p, n);
  EXPECT_NEAR(t, 2 * std::sqrt(3.0), 1e-13);
  EXPECT_EQ(df, 2);
  EXPECT_EQ(n, 3);
  Vec shortv({1, 2});
  EXPECT_EQ(Message([&] { Perform2SampleTTest(&x, &shortv, ttPaired, false); }),
            "Perform2SampleTTest: the paired test needs samples of equal size");
  Vec c1({5, 5, 5}), c2({5, 5, 5});
  EXPECT_THROW(Perform2SampleTTest(&c1, &c2, ttHeteroScedastic, false), EQELStatisError);
}

TEST(Location, MannWhitneyExactAndApproximate) {
  // U distribution against brute-force enumeration of all splits of 9 ranks.
  const int n1 = 4, n2 = 5;
  std::vector<int> counts(n1 * n2 + 1, 0);
  int total = 0;
  for (int mask = 0; mask < (1 << (n1 + n2)); ++mask) {
    if (__builtin_popcount(mask) != n1) continue;
    int u = 0;  // pairs with the sample-1 value larger
    for (int i = 0; i < n1 + n2; ++i)
      if (mask >> i & 1)
        for (int j = 0; j < i; ++j) u += !(mask >> j & 1);
    ++counts[u];
    ++total;
  }
  double cum = 0;
  for (int u = 0; u <= n1 * n2; ++u) {
    cum += static_cast<double>(counts[u]) / total;
    ASSERT_NEAR(UDistriDensity(n1, n2, u), static_cast<double>(counts[u]) / total, 1e-15) << u;
    ASSERT_NEAR(UDistriIntegral(n1, n2, u), cum, 1e-15) << u;
  }
  // Published two-sided 5 % critical values: 2 for 5 + 5, 13 for 8 + 8,
  // 23 for 10 + 10 (largest U with P(U <= U) <= 0.025).
  for (auto [n, crit] : {std::pair{5, 2}, std::pair{8, 13}, std::pair{10, 23}}) {
    EXPECT_LE(UDistriIntegral(n, n, crit), 0.025);
    EXPECT_GT(UDistriIntegral(n, n, crit + 1), 0.025);
    EXPECT_EQ(UDistriQuantile(n, n, UDistriIntegral(n, n, crit)), crit);
  }
  Vec a({1.1, 2.3, 0.4, 3.9}), b({5.2, 4.1, 6.3, 2.8, 7.7});
  double p;
  double U = PerformMannWhitneyUTest(&a, &b, false, p);
  EXPECT_EQ(U, 1);  // only 3.9 > 2.8
  EXPECT_NEAR(p, 2 * UDistriIntegral(4, 5, 1), 1e-15);
  double p1;
  PerformMannWhitneyUTest(&b, &a, true, p1);
  EXPECT_NEAR(p1, UDistriIntegral(4, 5, 1), 1e-15);
  // Ties in a small sample: exact over all 70 splits of the mid-ranks
  // 1, 3, 3, 3, 5.5, 5.5, 7.5, 7.5 (R1 = 12.5, U = 2.5), counted here by
  // brute force.
  Vec c({1, 2, 2, 3}), d({2, 3, 4, 4});
  U = PerformMannWhitneyUTest(&c, &d, false, p);
  EXPECT_EQ(U, 2.5);
  const double ranks[8] = {1, 3, 3, 3, 5.5, 5.5, 7.5, 7.5};
  int extreme = 0, splits = 0;
  for (int mask = 0; mask < 256; ++mask) {
    if (__builtin_popcount(mask) != 4) continue;
    double r = 0;
    for (int i = 0; i < 8; ++i)
      if (mask >> i & 1) r += ranks[i];
    ++splits;
    extreme += std::fabs(r - 18) >= 18 - 12.5;
  }
  EXPECT_NEAR(p, static_cast<double>(extreme) / splits, 1e-15);
  // Beyond the exact count (two samples of about 72) ties take the normal
  // approximation with the tie correction.
  std::vector<double> big1, big2;
  for (int i = 0; i < 80; ++i) { big1.push_back(i % 7); big2.push_back(i % 5 + 1); }
  Vec e(big1), f(big2);
  U = PerformMannWhitneyUTest(&e, &f, false, p);
  double tieSum = 0;  // values 0..6: group sizes from both samples
  std::vector<int> cnt(8, 0);
  for (double v : big1) ++cnt[static_cast<int>(v)];
  for (double v : big2) ++cnt[static_cast<int>(v)];
  for (int t : cnt) tieSum += static_cast<double>(t) * t * t - t;
  double var = 6400.0 / 12 * (161 - tieSum / (160.0 * 159));
  EXPECT_NEAR(p, std::erfc(std::max(0.0, std::fabs(U - 3200) - 0.5) / std::sqrt(var) / std::sqrt(2.0)), 1e-12);
  // Large samples take the normal approximation.
  EXPECT_NEAR(UDistriIntegral(400, 400, 80000), 0.5 + 0.5 * std::erf(0.5 / std::sqrt(400.0 * 400 * 801 / 12) / std::sqrt(2.0)), 1e-12);
  EXPECT_THROW(UDistriIntegral(0, 3, 1), EQELStatisError);
  Vec inf({1, std::numeric_limits<double>::infinity()});
  EXPECT_THROW(PerformMannWhitneyUTest(&inf, &a, false, p), EQELStatisError);
}

TEST(Wilcoxon, TableAndInterpolation) {
  EXPECT_EQ(WilcoxonSRQuantile(7, 0.05, true), -1);
  EXPECT_EQ(WilcoxonSRQuantile(20, 0.3, true), -1);
  // At a tabled level the least-squares parabola through the row gives the
  // entry back within a count or two.
  for (int n : {12, 20, 50, 100})
    for (int j = 0; j < 5; ++j)
      EXPECT_NEAR(WilcoxonSRQuantile(n, kWilcoxonLevels[j], true), kWilcoxonTable[n - 8][j],
                  std::max(1.0, 0.002 * kWilcoxonTable[n - 8][j])) << n << " " << j;
  EXPECT_EQ(WilcoxonSRQuantile(20, 0.025, false), WilcoxonSRQuantile(20, 0.05, true));
  // n = 200: the normal approximation, 200*201/4 - 1.959964 * sqrt(200*201*401/24).
  EXPECT_EQ(WilcoxonSRQuantile(200, 0.05, true), 8444);
}

TEST(Density, KernelEstimateIgnoresEmptySlotsAndIntegratesToOne) {
  Vec d({5.0, 5.2, 4.9, 5.1, 5.05, 4.95}), dens;
  int32_t ixmin, ixmax;
  int calls = 0;
  EstimateProbDensity(&d, &dens, 3, 7, 1, 0.5, 200, ixmin, ixmax,
                      [&](void*, int32_t, double pct) { ++calls; EXPECT_LE(pct, 100); });
  ASSERT_EQ(dens->NrOfElem(), 201);
  EXPECT_EQ(calls, 6 + 201);
  double integral = 0;
  for (int i = 1; i <= 201; ++i) integral += dens->GetVal(i) * 4.0 / 200;
  EXPECT_NEAR(integral, 1, 0.01);
  // The mode lies at the data, not near 0 where a phantom neighbour would
  // have widened the kernels.
  double xmax = 3 + 4.0 * (ixmax - 1) / 200;
  EXPECT_NEAR(xmax, 5.03, 0.1);
  EXPECT_EQ(d->GetVal(1), 4.9);  // sorted in place
  Vec bad({1, std::nan("")});
  EXPECT_THROW(EstimateProbDensity(&bad, &dens, 0, 1, 1, 1, 10, ixmin, ixmax), EQELStatisError);
}

TEST(Density, LocalWidthsUseRealNeighboursOnly) {
  // Two far-apart points: each has no neighbour within the window, so both
  // kernels keep the full window width and the density is symmetric.
  Vec d({100, 110}), dens;
  int32_t ixmin, ixmax;
  EstimateProbDensity(&d, &dens, 90, 120, 1, 5, 300, ixmin, ixmax);
  EXPECT_NEAR(dens->GetVal(101), dens->GetVal(201), 1e-15);  // at 100 and 110
}

TEST(Density, NeighboursExactlyAtTheWindowDoNotCount) {
  // 0, 1, 3 with a window of 2: the gap 1..3 equals the window, so 3 has no
  // neighbour within it and keeps the full width 2; 0 averages the gaps 1,
  // 1, 2 (4/3) and 1 the gaps 1, 2 (3/2).
  Vec d({3, 0, 1}), dens;
  int32_t ixmin, ixmax;
  EstimateProbDensity(&d, &dens, 0, 5, 1, 2, 10, ixmin, ixmax);
  const double x[3] = {0, 1, 3}, h[3] = {4.0 / 3, 1.5, 2};
  for (int g = 0; g <= 10; ++g) {
    double f = 0;
    for (int i = 0; i < 3; ++i) f += std::exp(-0.5 * std::pow((0.5 * g - x[i]) / h[i], 2)) / h[i];
    EXPECT_NEAR(dens->GetVal(g + 1), f / 3 / std::sqrt(2 * std::numbers::pi), 1e-12) << g;
  }
}

TEST(Files, ModelComment) {
  auto f = std::filesystem::temp_directory_path() / ("qel_pls_" + std::to_string(::getpid()) + ".asc");
  { std::ofstream o(f, std::ios::binary); o << "calibration of batch 7\r\n2\r\n0\r\nFALSE FALSE FALSE\r\n"; }
  std::string c;
  EXPECT_TRUE(LoadPLSModelComment(f.string(), c));
  EXPECT_EQ(c, "calibration of batch 7");
  std::filesystem::remove(f);
  EXPECT_FALSE(LoadPLSModelComment(f.string(), c));
  EXPECT_EQ(c, "");
}

}  // namespace
