/*
 * Statistical checks of the random generators. Each test on the platform generator first sets
 * RandSeed, so it draws the same sequence on every run, then compares frequencies over kDraws
 * draws with fixed tolerances. PolarGaussPair is fed a fixed list of uniforms, and LongRand is
 * checked for replay, even bins and seeds that would zero a component.
 */
#include <qel/math/math1/math1_random.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include <qel/platform/system/system.h>

namespace {

using namespace QEL_math1;
using QEL_platform::RandSeed;

// At 40000 draws the standard deviation of a frequency near 0.5 is sqrt(0.25 / 40000) = 0.0025, so
// a tolerance of 0.01 is four of them.
constexpr int kDraws = 40000;

TEST(Random, BRandomProbabilities) {
  RandSeed = 11;
  // Infinity counts as p >= 1.
  for (double p : {1.0, 2.0, double(INFINITY)}) EXPECT_TRUE(BRandom(p)) << p;
  int hits[3] = {0, 0, 0};
  for (int i = 0; i < kDraws; ++i) {
    // NaN fails both p >= 1 and Random() < p, so it never hits, like 0 and -1.
    hits[0] += BRandom(0) || BRandom(-1) || BRandom(NAN);
    hits[1] += BRandom(0.3);
    hits[2] += BRandom(0.999);
  }
  EXPECT_EQ(hits[0], 0);
  EXPECT_NEAR(hits[1] / double(kDraws), 0.3, 0.01);
  EXPECT_NEAR(hits[2] / double(kDraws), 0.999, 0.001);
}

TEST(Random, CRandomQuartilesAtLocationPlusMinusScale) {
  RandSeed = 12;
  int below = 0, inside = 0;
  for (int i = 0; i < kDraws; ++i) {
    double x = CRandom(10, 2);
    // For a Cauchy deviate, half the draws lie below Location and half within Location ± Scale.
    below += x < 10;
    inside += x > 8 && x < 12;
  }
  EXPECT_NEAR(below / double(kDraws), 0.5, 0.01);
  EXPECT_NEAR(inside / double(kDraws), 0.5, 0.01);
}

TEST(Random, GRandomIsStandardNormal) {
  RandSeed = 13;
  double sum = 0, sum2 = 0;
  int within1 = 0;
  for (int i = 0; i < kDraws; ++i) {
    double x = GRandom();
    ASSERT_TRUE(std::isfinite(x));
    sum += x;
    sum2 += x * x;
    within1 += std::fabs(x) < 1;
  }
  double mean = sum / kDraws;
  EXPECT_NEAR(mean, 0, 0.02);
  // The variance is taken as E[x^2] - mean^2.
  EXPECT_NEAR(sum2 / kDraws - mean * mean, 1, 0.03);
  // About 68.27% of a standard normal lies within one standard deviation.
  EXPECT_NEAR(within1 / double(kDraws), 0.6827, 0.01);
}

TEST(Random, PolarStepRedrawsTheZeroPair) {
  // 0.5, 0.5 gives p = q = 0 (the logarithm of 0); 0, 0 gives s = 2; both
  // are drawn again, and the pair comes from 0.75, 0.25.
  const std::vector<double> source = {0.5, 0.5, 0, 0, 0.75, 0.25};
  size_t next = 0;
  auto [first, second] = PolarGaussPair([&] { return source[next++]; });
  EXPECT_EQ(next, source.size());
  const double f = std::sqrt(4 * std::log(2.0));
  EXPECT_DOUBLE_EQ(first, -0.5 * f);
  EXPECT_DOUBLE_EQ(second, 0.5 * f);
}

TEST(Random, LongRandReplaysAndIsUniform) {
  const double first = LongRand(5);
  std::vector<double> run;
  for (int i = 0; i < 100; ++i) run.push_back(LongRand(0));
  // Reseeding with 5 must replay the first value and the hundred values after it.
  EXPECT_EQ(LongRand(5), first);
  for (double x : run) EXPECT_EQ(LongRand(0), x);
  EXPECT_NE(LongRand(6), first);
  int bins[10] = {};
  double sum = 0;
  for (int i = 0; i < kDraws; ++i) {
    double x = LongRand(0);
    ASSERT_GE(x, 0);
    ASSERT_LT(x, 1);
    sum += x;
    // x < 1 keeps the bin index at 9 or below.
    ++bins[static_cast<int>(x * 10)];
  }
  EXPECT_NEAR(sum / kDraws, 0.5, 0.01);
  for (int b : bins) EXPECT_NEAR(b / double(kDraws), 0.1, 0.01);
}

TEST(Random, LongRandNeverSticksAtZero) {
  // Multiples of the modulus would zero the seeds, and a zero component
  // stays zero for ever.
  for (int32_t seed : {990923, -990923, 990923 * 2000, -990923 * 2167, INT32_MIN, INT32_MAX, 1, -1}) {
    std::set<double> seen;
    double sum = 0;
    for (int i = 0; i < 2000; ++i) {
      double x = LongRand(i == 0 ? seed : 0);
      seen.insert(x);
      sum += x;
    }
    // More than 1990 distinct values in 2000 shows that no component is stuck at zero.
    EXPECT_GT(seen.size(), 1990u) << seed;
    EXPECT_NEAR(sum / 2000, 0.5, 0.05) << seed;
  }
}

}  // namespace
