/*
 * Tests for the rounding helpers of math1_round: the 1-2-5 series, the clamped ceiling and floor,
 * the degree steps and the axis tick parameters. Most tests are a table of inputs with their
 * expected outputs, run in a loop that streams the input into each failure message. Further checks
 * cover series members mapping onto themselves, NaN and infinity passing through, and degenerate
 * axis inputs returning at all.
 */
#include <qel/math/math1/math1_round.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace QEL_math1;

TEST(Round125, NearestUpAndDownOnTheSeries) {
  struct Case {
    double x, nearest, up, down;
  };
  // The thresholds are exclusive: 1.5 is not below 1.5, so it goes to 2, and 8 goes to 10. A
  // negative value rounds by magnitude for the nearest member, while "up" means towards +infinity,
  // so -3.2 gives -2 up and -5 down.
  const Case cases[] = {
      {0, 0, 0, 0},           {1.4, 1, 2, 1},        {1.5, 2, 2, 1},          {2.9, 2, 5, 2},
      {3, 5, 5, 2},           {7.99, 5, 10, 5},      {8, 10, 10, 5},          {1000, 1000, 1000, 1000},
      {3.2, 5, 5, 2},         {-3.2, -5, -2, -5},    {2, 2, 2, 2},            {-0.0042, -0.005, -0.002, -0.005},
      {0.0734, 0.05, 0.1, 0.05}, {5e-300, 5e-300, 5e-300, 5e-300}, {1e300, 1e300, 1e300, 1e300},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Round125(c.x), c.nearest) << c.x;
    EXPECT_EQ(RoundPos125(c.x), c.up) << c.x;
    EXPECT_EQ(RoundNeg125(c.x), c.down) << c.x;
  }
  // Every member of the series maps onto itself exactly, over a wide range.
  for (int e = -300; e <= 300; e += 7)
    for (double w : {1.0, 2.0, 5.0}) {
      // std::pow need not give the double nearest to the decimal value, so the checks below test
      // self-mapping rather than an exact value.
      double x = w * std::pow(10.0, e);
      // Equal results up and down show that x was taken as a member of the series, not as a value
      // between two members.
      EXPECT_EQ(RoundPos125(x), RoundNeg125(x)) << x;
      EXPECT_LE(std::fabs(Round125(x) - x), 1e-15 * x) << x;
    }
  // NaN stays NaN and infinity stays infinity instead of being rounded.
  EXPECT_TRUE(std::isnan(Round125(std::nan(""))));
  EXPECT_EQ(Round125(INFINITY), INFINITY);
}

TEST(Round125, IntPosAndIntNegAreCeilingAndFloorClamped) {
  EXPECT_EQ(IntPos(2.5), 3);
  EXPECT_EQ(IntNeg(2.5), 2);
  EXPECT_EQ(IntNeg(-2.5), -3);
  EXPECT_EQ(IntPos(-2), -2);
  // 1e30 lies beyond the 32-bit range and is clamped to INT32_MAX.
  EXPECT_EQ(IntPos(1e30), INT32_MAX);
  EXPECT_EQ(IntNeg(-1e30), INT32_MIN);
  EXPECT_EQ(IntNeg(std::nan("")), 0);
}

TEST(RoundDegrees, StepsOfEachUnit) {
  struct Case {
    int32_t d, m, s;
    bool up;
    int32_t rd, rm, rs;
  };
  // 45 minutes rounded up reach the 60-minute step and become 1 degree. 75 minutes count as 59,
  // which rounds down to 30. Any negative part zeroes all three parts.
  const Case cases[] = {
      {0, 45, 0, true, 1, 0, 0},     {0, 45, 0, false, 0, 30, 0},   {400, 0, 0, true, 360, 0, 0},
      {4, 20, 0, true, 5, 0, 0},     {4, 20, 0, false, 3, 0, 0},    {0, 0, 50, true, 0, 1, 0},
      {0, 0, 50, false, 0, 0, 30},   {0, 0, 0, true, 0, 0, 0},      {-1, 5, 5, true, 0, 0, 0},
      {0, 75, 0, false, 0, 30, 0},   {0, 7, 0, true, 0, 10, 0},     {0, 0, 4, false, 0, 0, 3},
  };
  for (const Case& c : cases) {
    int32_t d = c.d, m = c.m, s = c.s;
    RoundDegrees(d, m, s, c.up);
    EXPECT_EQ(d, c.rd) << c.d << " " << c.m << " " << c.s;
    EXPECT_EQ(m, c.rm) << c.d << " " << c.m << " " << c.s;
    EXPECT_EQ(s, c.rs) << c.d << " " << c.m << " " << c.s;
  }
}

TEST(CalcScalePars, TicksOfAxes) {
  struct Case {
    int32_t n;
    long double low, high, start, distance;
    uint16_t minor;
  };
  // Span 4.7 with NTicks 0 takes distance 1 and NMinor 5, because the span is not above 10, and
  // the start is 4, the first integer at or above 3.2. A reversed axis from 100 to 0 gets a
  // negative distance and starts at 100.
  const Case cases[] = {
      {5, 0, 110, 0, 20, 4},   {5, 0, 100, 0, 10, 5},       {0, 3.2L, 7.9L, 4, 1, 5},
      {0, 0, 50, 0, 1, 1},     {4, 0.013L, 0.4L, 0.05L, 0.05L, 5}, {5, 100, 0, 100, -10, 5},
      {10, -7.3L, 7.3L, -7, 1, 5}, {-5, 0, 110, 0, 20, 4},
      // A raw step of exactly 5e-7 falls to the lower step 2e-7.
      {3, -1e-7L, 1.4e-6L, 0, 2e-7L, 4},
  };
  for (const Case& c : cases) {
    long double start = 0, distance = 0;
    uint16_t minor = 0;
    CalcScalePars(c.n, c.low, c.high, start, distance, minor);
    // The tolerance scales with the expected distance, so small steps such as 2e-7 are checked
    // relative to their own size.
    EXPECT_NEAR(static_cast<double>(distance), static_cast<double>(c.distance), 1e-15 * std::fabs((double)c.distance))
        << c.low << ".." << c.high;
    EXPECT_NEAR(static_cast<double>(start), static_cast<double>(c.start), 1e-12 * std::fabs((double)c.distance))
        << c.low << ".." << c.high;
    EXPECT_EQ(minor, c.minor) << c.low << ".." << c.high;
  }
  // Distance is seeded with 5 so that the check below proves the call overwrites it with 0.
  long double start = 0, distance = 5;
  uint16_t minor = 0;
  CalcScalePars(5, 2.5L, 2.5L, start, distance, minor);
  EXPECT_EQ(start, 2.5L);
  EXPECT_EQ(distance, 0);
  EXPECT_EQ(minor, 1);
  // The step of a binary-friendly span is an exact decimal, not 10^1.30103.
  CalcScalePars(5, 0, 110, start, distance, minor);
  EXPECT_EQ(distance, 20.0L);
}

TEST(CalcScalePars, DegenerateInputsTerminate) {
  const long double inf = std::numeric_limits<long double>::infinity();
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  struct Case {
    int32_t n;
    long double low, high;
  };
  // Nearly equal huge ends, a huge span with NTicks 0, infinite or NaN ends and extreme
  // magnitudes.
  const Case cases[] = {{5, 1e30L, 1e30L * (1 + 1e-18L)}, {0, 1e30L, 2e30L}, {5, -inf, 0},
                        {5, 0, nan},                     {5, 0, inf},       {1, -1e4900L, 1e4900L}};
  for (const Case& c : cases) {
    long double start = 0, distance = 0;
    uint16_t minor = 0;
    CalcScalePars(c.n, c.low, c.high, start, distance, minor);
    // Only termination is tested here, and the outputs are not checked.
    SUCCEED();
  }
}

}  // namespace
