// Random numbers from a probability table.
#include <qel/math/statis/randgen.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <qel/platform/system/system.h>

namespace {

using QEL_statis::TRandGen;

TEST(TRandGen, TableAndIndices) {
  TRandGen g;
  EXPECT_EQ(g.Resolution(), 500);
  g.SetResolution(5);
  EXPECT_EQ(g.Resolution(), 10);
  g.SetResolution(10000);
  EXPECT_EQ(g.Resolution(), 4000);
  g.SetResolution(20);
  g.SetProbability(3, 1.5);
  EXPECT_EQ(g.GetProbability(3), 1.0);
  g.SetProbability(3, -1);
  EXPECT_EQ(g.GetProbability(3), 0);
  g.SetProbability(21, 0.5);
  EXPECT_EQ(g.GetProbability(21), 0);
  g.LowBorder = 2;
  g.HighBorder = 4;
  EXPECT_EQ(g.GetLambda(0), 2);
  EXPECT_EQ(g.GetLambda(21), 4);
  EXPECT_DOUBLE_EQ(g.GetLambda(11), 3);
  EXPECT_EQ(g.IndexOfLambda(2), 1);
  EXPECT_EQ(g.IndexOfLambda(4), 21);
  EXPECT_EQ(g.IndexOfLambda(1.999), 0);
  EXPECT_EQ(g.IndexOfLambda(4.001), 21);
  EXPECT_EQ(g.IndexOfLambda(3.05), 11);
  g.HighBorder = 2;
  EXPECT_EQ(g.IndexOfLambda(2), 1);  // zero width: no division by zero
}

TEST(TRandGen, NormalizeAndStandardize) {
  TRandGen g;
  g.SetResolution(10);
  for (int i = 1; i <= 10; ++i) g.SetProbability(i, 0);
  EXPECT_FALSE(g.Standardize());
  EXPECT_FALSE(g.Normalize());
  g.SetProbability(2, 0.5);
  g.SetProbability(3, 0.25);
  EXPECT_TRUE(g.Standardize());
  EXPECT_EQ(g.GetProbability(2), 1);
  EXPECT_EQ(g.GetProbability(3), 0.5);
  g.SetProbability(1, 0.25);
  for (int i = 4; i <= 10; ++i) g.SetProbability(i, 0.25);
  EXPECT_TRUE(g.Normalize());
  EXPECT_EQ(g.GetProbability(1), 0);
  EXPECT_EQ(g.GetProbability(3), 1.0 / 3);
}

TEST(TRandGen, FillersFollowTheirDensities) {
  TRandGen g;
  g.SetResolution(100);
  g.LowBorder = -1;
  g.HighBorder = 3;
  g.NormalDistri(1, 0.5);
  EXPECT_DOUBLE_EQ(g.GetProbability(g.IndexOfLambda(1)), 1);
  EXPECT_DOUBLE_EQ(g.GetProbability(1), std::exp(-8.0));
  g.WeibullDistri(2, 1);  // 2 x exp(-x^2)
  EXPECT_EQ(g.GetProbability(1), 0);
  EXPECT_NEAR(g.GetProbability(51), 2 * std::exp(-1.0), 1e-15);
  g.tDistri(1);  // Cauchy: 1 / (pi (1 + x^2))
  EXPECT_NEAR(g.GetProbability(26), 1 / M_PI, 1e-15);
  EXPECT_NEAR(g.GetProbability(51), 1 / (2 * M_PI), 1e-15);
  g.Chi2Distri(2);  // exp(-x/2) / 2 from 0 on
  EXPECT_EQ(g.GetProbability(25), 0);
  EXPECT_NEAR(g.GetProbability(26), 0.5, 1e-15);
  EXPECT_NEAR(g.GetProbability(76), std::exp(-1.0) / 2, 1e-15);
  g.Chi2Distri(1);  // the pole at 0 enters as 0
  EXPECT_EQ(g.GetProbability(26), 0);
  EXPECT_TRUE(g.Standardize());
  g.FDistri(2, 4);  // (1 + x/2)^-3
  EXPECT_EQ(g.GetProbability(26), 0);
  EXPECT_NEAR(g.GetProbability(51), std::pow(1.5, -3), 1e-14);
  g.UniformDistri();
  EXPECT_EQ(g.GetProbability(7), 1);
}

TEST(TRandGen, SamplesFollowTheTableUpToTheLastBin) {
  QEL_platform::RandSeed = 1234;
  TRandGen g;
  g.SetResolution(10);
  g.LowBorder = 0;
  g.HighBorder = 10;
  // Uniform: every candidate accepted, values in [0, 10).
  for (int k = 0; k < 1000; ++k) {
    const double x = g.GetRandNum();
    ASSERT_GE(x, 0);
    ASSERT_LT(x, 10);
  }
  // Only the last bin: bin 9 ramps up towards it (mass 1/2), the last bin
  // stays at its value to its end (mass 1) instead of tapering to 0.
  for (int i = 1; i <= 9; ++i) g.SetProbability(i, 0);
  int last = 0, upperHalf = 0, total = 6000;
  for (int k = 0; k < total; ++k) {
    const double x = g.GetRandNum();
    ASSERT_GE(x, 8);
    if (x >= 9) ++last;
    if (x >= 9.5) ++upperHalf;
  }
  EXPECT_NEAR(last / double(total), 2.0 / 3, 0.03);
  EXPECT_NEAR(upperHalf / double(last), 0.5, 0.04);
  // A table of zeros has nothing to give.
  g.SetProbability(10, 0);
  EXPECT_THROW(g.GetRandNum(), QEL_qelbase::EQELStatisError);
}

}  // namespace
