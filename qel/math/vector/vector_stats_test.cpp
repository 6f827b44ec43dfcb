// Statistics of TVector/TIntVector against a quadruple-precision reference,
// on random and adversarial data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <qel/math/vector/vector.h>
#include <qel/math/vector/vector_testing.h>
#include <qel/platform/system/system.h>

namespace {

using QEL_vector::EQELVectorError;
using QEL_vector::TIntVector;
using QEL_vector::TVector;

using QEL_vector::test::IntVec;
using QEL_vector::test::Vec;
using QEL_vector::test::Values;

// Textbook two-pass moments in binary128: mean, sample variance, moment
// skewness and excess kurtosis standardised by the sample deviation.
struct Reference {
  // Defaults of 0 are kept when Moments skips a statistic, matching the zeros the vector code
  // returns for one value, fewer than 4 values or zero spread.
  double mean = 0, var = 0, skew = 0, kurt = 0;
};

// Two passes in binary128: the mean first, then the deviations from it. Each double is exact in
// quad, so the mean and moments lose nothing to a large common offset. x must not be empty, or the
// mean is 0/0.
Reference Moments(const std::vector<double>& x) {
  using Q = __float128;
  Q n = x.size(), s = 0;
  for (double v : x) s += v;
  Q m = s / n;
  Q s2 = 0, s3 = 0, s4 = 0;
  for (double v : x) {
    Q c = v - m;
    s2 += c * c;
    s3 += c * c * c;
    s4 += c * c * c * c;
  }
  Reference r;
  r.mean = static_cast<double>(m);
  // A single value keeps variance 0, as MeanAndVariance gives.
  if (x.size() > 1) r.var = static_cast<double>(s2 / (n - 1));
  // Same gate as SkewnessKurtosis with its default min_count of 4: at least four values and a
  // nonzero spread.
  if (x.size() >= 4 && s2 > 0) {
    Q var = s2 / (n - 1);
    // skew^2 = (s3/n)^2 / var^3 keeps the reference free of a quad sqrt.
    long double sd = std::sqrt(static_cast<long double>(var));
    // The deviation cubed is formed in long double before promotion, so the reference skewness has
    // long double precision, still far finer than the 1e-12 tolerance it is checked against.
    r.skew = static_cast<double>(s3 / n / static_cast<Q>(sd * sd * sd));
    r.kurt = static_cast<double>(s4 / n / (var * var) - 3);
  }
  return r;
}

// The tolerance is relative but never below rel itself. With want 0.001 and rel 1e-12 it stays
// 1e-12, so results near zero are judged absolutely.
void ExpectClose(double got, double want, double rel, const std::string& what) {
  double tol = rel * std::max(1.0, std::fabs(want));
  EXPECT_NEAR(got, want, tol) << what;
}

struct DataCase {
  std::string name;
  std::vector<double> x;
};

// Fixing RandSeed makes every run draw the same data. The cases stress cancellation (offset, steps
// at 1e15 where sums pass 2^53), scale (values near 1e-300) and range (squares of 1e300 that leave
// the double range).
std::vector<DataCase> Datasets() {
  std::vector<DataCase> cases;
  QEL_platform::RandSeed = 2024;
  std::vector<double> uniform(1000), offset(1000), skewed(5000), tiny(300);
  for (double& v : uniform) v = QEL_platform::Random() * 10 - 5;
  for (double& v : offset) v = 1e9 + QEL_platform::Random() * 1e-3;  // spread 1e-12 of the level
  for (double& v : skewed) v = std::exp(4 * QEL_platform::Random());
  for (double& v : tiny) v = 1e-300 * QEL_platform::Random();
  std::vector<double> steps;
  for (int k = 0; k < 10; ++k) steps.push_back(1e15 + k);
  cases.push_back({"uniform", uniform});
  cases.push_back({"offset 1e9", offset});
  cases.push_back({"log-uniform", skewed});
  cases.push_back({"subnormal scale", tiny});
  cases.push_back({"steps at 1e15", steps});
  cases.push_back({"four values", {1, 2, 4, 10}});
  cases.push_back({"huge magnitudes", {1e300, -1e300, 3e300, 2e300, -4e300}});
  return cases;
}

TEST(VectorStatistics, MomentsAgreeWithQuadReference) {
  for (const auto& c : Datasets()) {
    auto v = Vec(c.x);
    Reference ref = Moments(c.x);
    const int32_t n = v->NrOfElem();
    double mean, var, skew, kurt;
    v->MeanVar(1, n, mean, var);
    ExpectClose(mean, ref.mean, 1e-15, c.name + " mean");
    // For the huge magnitudes the squared deviations sum to about 1e601. The quad variance
    // converts to infinity, and EXPECT_NEAR with an infinite tolerance would accept anything, so
    // exact equality is required.
    if (std::isinf(ref.var))
      EXPECT_EQ(var, ref.var) << c.name << " variance beyond the double range";
    else
      EXPECT_NEAR(var, ref.var, 1e-13 * ref.var) << c.name << " variance";
    v->SkewKurt(1, n, skew, kurt);
    ExpectClose(skew, ref.skew, 1e-12, c.name + " skewness");
    ExpectClose(kurt, ref.kurt, 1e-12, c.name + " kurtosis");
    // The 1e-300 floor dominates for the subnormal-scale case, whose sum is near 1e-298 and whose
    // relative term alone would be about 1e-313.
    EXPECT_NEAR(v->Sum(1, n), static_cast<double>(ref.mean * n), 1e-15 * std::fabs(ref.mean * n) + 1e-300)
        << c.name;
  }
}

TEST(VectorStatistics, SmallAndConstantSamples) {
  double mean, var, skew, kurt;
  struct Case {
    std::vector<double> x;
    double mean, var;
  } cases[] = {
      {{7}, 7, 0},                                         // one value: no spread
      {{2, 4}, 3, 2},                                      // two values: computed, not 1.0
      {{2, 4, 6}, 4, 4},
      {std::vector<double>(5000, 0.1), 0.1, 0},            // constant, not a power of two
      {std::vector<double>(3000, 1e15 + 1), 1e15 + 1, 0},  // constant at a huge level
  };
  // Each case has fewer than four values or no spread, so skewness and kurtosis must come back
  // exactly 0.
  for (const auto& c : cases) {
    auto v = Vec(c.x);
    v->MeanVar(1, v->NrOfElem(), mean, var);
    EXPECT_EQ(mean, c.mean) << c.x.size();
    EXPECT_EQ(var, c.var) << c.x.size();
    v->SkewKurt(1, v->NrOfElem(), skew, kurt);
    EXPECT_EQ(skew, 0);
    EXPECT_EQ(kurt, 0);
  }
  // Fewer than 4 values give 0 and 0, and the count.
  auto three = Vec({1, 5, 100});
  int32_t count = -1;
  // The count comes back even though three values are below the minimum of four and the moments
  // stay 0.
  three->SkewKurtIntern(1, 3, skew, kurt, count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(skew, 0);
  EXPECT_EQ(kurt, 0);
  three->SkewKurtSample(1, 3, skew, kurt);
  EXPECT_EQ(skew, 0);
  EXPECT_EQ(kurt, 0);
}

TEST(VectorStatistics, SampleCorrectedSkewKurt) {
  // G1 and G2 of (1, 2, 4, 10): moments about 4.25, computed by hand.
  auto v = Vec({1, 2, 4, 10});
  double g1, g2, k1, k2;
  v->SkewKurt(1, 4, k1, k2);
  v->SkewKurtSample(1, 4, g1, g2);
  const double n = 4;
  // With n = 4 the skewness factor is 16/6 = 8/3, and the kurtosis becomes (k2 + 3) * 80/6 - 13.5.
  // The deviations from 4.25 square to a total of 48.75, a sample variance of 16.25.
  EXPECT_NEAR(g1, n * n * k1 / ((n - 1) * (n - 2)), 1e-14);
  EXPECT_NEAR(g2, (k2 + 3) * n * n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) - 3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3)),
              1e-13);
  // The adjusted Fisher-Pearson coefficients of this sample, from
  // g1 = m3/m2^1.5 and g2 = m4/m2^2 - 3 with population moments.
  EXPECT_NEAR(g1, 1.469334548210623, 1e-14);
  EXPECT_NEAR(g2, 2.030769230769230, 1e-13);
}

TEST(VectorStatistics, CentringAndStandardising) {
  // Deviations from 1e9 + 3 are -2, -1, 0, 3. Their squares sum to 14, giving variance 14/3. The
  // large level must not disturb this.
  auto v = Vec({1e9 + 1, 1e9 + 2, 1e9 + 3, 1e9 + 6});
  double mean, sd;
  v->Standardize(mean, sd);
  EXPECT_EQ(mean, 1e9 + 3);
  EXPECT_NEAR(sd, std::sqrt(14.0 / 3), 1e-15);
  double m2, var2;
  v->MeanVar(1, 4, m2, var2);
  EXPECT_NEAR(m2, 0, 1e-15);
  EXPECT_NEAR(var2, 1, 1e-15);

  auto c = Vec(std::vector<double>(10, 2.5));  // zero spread: only nothing happens
  c->Standardize(mean, sd);
  // Standardize returns before dividing when the deviation is not positive, so the values stay as
  // they were.
  EXPECT_EQ(sd, 0);
  EXPECT_EQ(c->GetVal(3), 2.5);

  auto two = Vec({2, 4});
  // Mean 3 and variance 2 give (2 - 3) / sqrt(2) = -sqrt(0.5).
  two->Standardize(mean, sd);  // two values now have a real spread
  EXPECT_NEAR(two->GetVal(1), -std::sqrt(0.5), 1e-15);
  auto m = Vec({1, 2, 6});
  // MeanCenter returns the mean and subtracts it in place: 6 - 3 = 3.
  EXPECT_EQ(m->MeanCenter(), 3);
  EXPECT_EQ(m->GetVal(3), 3);
}

TEST(VectorStatistics, GeometricAndHarmonicMeans) {
  // sqrt(2 * 8) = 4. Any zero makes the geometric mean 0, and the harmonic mean is 3 / (1 + 0.5 +
  // 0.25).
  EXPECT_NEAR(Vec({2, 8})->GeometricMean(1, 2), 4, 1e-15);
  EXPECT_EQ(Vec({2, 0, 8})->GeometricMean(1, 3), 0);
  EXPECT_NEAR(Vec({1, 2, 4})->HarmonicMean(1, 3), 3 / 1.75, 1e-15);
  // Many large values: no overflow of the product.
  EXPECT_NEAR(Vec(std::vector<double>(1000, 1e300))->GeometricMean(1, 1000), 1e300, 1e286);
  // The zero comes before -1, yet the negative is still reported, because GeometricMeanOf checks
  // every value after a zero.
  auto bad = Vec({2, 0, -1});
  bad->SetName("g");
  try {
    bad->GeometricMean(1, 3);
    FAIL();
  } catch (const EQELVectorError& e) {
    EXPECT_EQ(e.Message(), "Component \"g\": negative argument passed to GeometricMean");
  }
  EXPECT_EQ(bad->GeometricMean(1, 2), 0);  // range excludes the negative value
  try {
    bad->HarmonicMean(1, 3);
    FAIL();
  } catch (const EQELVectorError& e) {
    EXPECT_EQ(e.Message(), "Component \"g\": negative or zero argument passed to HarmonicMean");
  }
  EXPECT_NEAR(IntVec({2, 8})->GeometricMean(1, 2), 4, 1e-15);
  // Zero is not positive, so the harmonic mean rejects it for integers too.
  EXPECT_THROW(IntVec({1, 0})->HarmonicMean(1, 2), EQELVectorError);
}

TEST(IntVectorStatistics, MomentsOfExtremeIntegers) {
  const int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  // The extremes sum to -1 in pairs. Sum must give 2 * (-1) + 5 = 3 without 32-bit wraparound, and
  // the moments must survive deviations near 2^31.
  std::vector<int32_t> x = {lo, hi, lo, hi, 0, 5};
  auto v = IntVec(x);
  double mean, var, skew, kurt;
  v->MeanVar(1, 6, mean, var);
  Reference ref = Moments(std::vector<double>(x.begin(), x.end()));
  // The mean is 0.5, so the 1e-9 floor sets the tolerance.
  EXPECT_NEAR(mean, ref.mean, 1e-15 * std::fabs(ref.mean) + 1e-9);
  EXPECT_NEAR(var, ref.var, 1e-15 * ref.var);
  v->SkewKurt(1, 6, skew, kurt);
  EXPECT_NEAR(skew, ref.skew, 1e-14);
  EXPECT_NEAR(kurt, ref.kurt, 1e-14);
  EXPECT_EQ(v->Sum(1, 6), 2LL * lo + 2LL * hi + 5);
}

TEST(VectorHistogram, BinsAndOutliers) {
  // Bins of width 1 from 0: NumBins = round(10 / 1) = 10, covering [0, 10).
  auto v = Vec({-0.5, 0, 0.99, 1, 9.999, 10, 10.5, 11, 1e308, std::nan(""), -1e308});
  auto h = std::make_unique<TIntVector>();
  int32_t under = -1, over = -1, maxv = -1;
  // NumBins 10 makes [10, 11) the band past the last bin. Here 10 and 10.5 land there as overflow,
  // and 11, 1e308 and above do too. -0.5 and -1e308 are underflow, and NaN counts nowhere, so 10
  // of the 11 values are tallied.
  ASSERT_TRUE(v->Histogram(1, 11, 0, 10, 1, h.get(), under, over, maxv));
  EXPECT_EQ(h->NrOfElem(), 10);
  std::vector<int32_t> bins(h->Data(), h->Data() + 10);
  EXPECT_EQ(bins, (std::vector<int32_t>{2, 1, 0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(under, 2);
  // 10 and 10.5 lie past the last bin: counted as overflow, not lost.
  EXPECT_EQ(over, 4);
  EXPECT_EQ(maxv, 2);
  // Every finite value is accounted for exactly once.
  int total = under + over;
  for (int32_t b : bins) total += b;
  EXPECT_EQ(total, 10);
}

TEST(VectorHistogram, RawRangeAndRejectedLayouts) {
  auto v = Vec({1.5, 2.5});
  auto h = std::make_unique<TIntVector>();
  int32_t under, over, maxv;
  // Positions -2..4 of a 2-element vector: five outside read as 0.
  ASSERT_TRUE(v->Histogram(-2, 4, 0, 3, 1, h.get(), under, over, maxv));
  EXPECT_EQ(h->GetVal(1), 5);
  EXPECT_EQ(h->GetVal(2), 1);
  EXPECT_EQ(h->GetVal(3), 1);
  EXPECT_EQ(maxv, 5);
  // A reversed raw range counts nothing.
  ASSERT_TRUE(v->Histogram(2, 1, 0, 3, 1, h.get(), under, over, maxv));
  EXPECT_EQ(maxv, 0);

  // A preset size, fill and change counter show that each rejected layout leaves Histo untouched
  // and fires no notification.
  ASSERT_TRUE(h->Resize(4));
  h->Fill(9);
  int changes = 0;
  h->OnChange = [&](QEL_platform::TObject*) { ++changes; };
  // Rejected: 501 bins; 500.6, which rounds to 501; width 0, negative or NaN; a NaN bound; zero
  // bins; and 1e308 / 1e-308, which is infinite.
  struct Bad {
    double first, last, width;
  } bad[] = {{0, 501, 1}, {0, 500.6, 1}, {0, 1, 0}, {0, 1, -1}, {0, std::nan(""), 1},
             {0, 1, std::nan("")}, {5, 5, 1}, {0, 1e308, 1e-308}};
  for (auto b : bad) {
    under = over = maxv = 77;
    EXPECT_FALSE(v->Histogram(1, 2, b.first, b.last, b.width, h.get(), under, over, maxv)) << b.last;
    // Rejection happens before any output parameter is written.
    EXPECT_EQ(under, 77);
  }
  EXPECT_FALSE(v->Histogram(1, 2, 0, 3, 1, nullptr, under, over, maxv));
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(h->NrOfElem(), 4);
  EXPECT_EQ(h->GetVal(4), 9);
  // 500 bins are allowed (500.4 rounds to 500).
  EXPECT_TRUE(v->Histogram(1, 2, 0, 500.4, 1, h.get(), under, over, maxv));
  EXPECT_EQ(h->NrOfElem(), 500);
}

TEST(VectorQuantiles, QuartilesByRank) {
  double q1, q2, q3;
  struct Case {
    std::vector<double> x;
    double q1, q2, q3;
  } cases[] = {
      {{4, 1, 3, 2}, 1.25, 2.5, 3.75},  // ranks 1.25, 2.5, 3.75
      {{42}, 42, 42, 42},
      {{5, 1}, 1, 3, 5},                 // rank 2.25 passes the end: the maximum
      {{3, 1, 2}, 1, 2, 3},              // ranks 1, 2, 3 exactly
      {{-1e308, 1e308}, -1e308, 0, 1e308},  // no overflow in the interpolation
  };
  for (const auto& c : cases) {
    auto v = Vec(c.x);
    ASSERT_TRUE(v->Quartiles(1, v->NrOfElem(), q1, q2, q3));
    EXPECT_EQ(q1, c.q1) << c.x.size();
    EXPECT_EQ(q2, c.q2) << c.x.size();
    EXPECT_EQ(q3, c.q3) << c.x.size();
  }
  // The work copy leaves the vector as it was.
  auto v = Vec({4, 1, 3, 2});
  EXPECT_TRUE(v->Quartiles(1, 4, q1, q2, q3));
  EXPECT_EQ(v->GetVal(1), 4);
  auto iv = IntVec({10, 20, 30, 40});
  // The results equal those of 1..4: ranks 1.25 and 3.75 give 10 + 2.5 and 30 + 7.5.
  EXPECT_TRUE(iv->Quartiles(0, 100, q1, q2, q3));
  EXPECT_EQ(q1, 12.5);
  EXPECT_EQ(q3, 37.5);
}

// Rank (n + 1) p in a sorted copy, interpolated in long double; ranks
// outside 1..n take the end values.
double QuantileReference(std::vector<double> x, long double p) {
  std::sort(x.begin(), x.end());
  // For n = 10 and p = 0.99 the rank is 10.89, at least n, so the maximum is returned.
  const long double n = x.size(), rank = (n + 1) * p;
  if (rank <= 1) return x.front();
  if (rank >= n) return x.back();
  size_t k = static_cast<size_t>(rank);
  return static_cast<double>(x[k - 1] + (static_cast<long double>(x[k]) - x[k - 1]) * (rank - k));
}

TEST(VectorQuantiles, AgreeWithReferenceOnAllSmallSizes) {
  QEL_platform::RandSeed = 77;
  for (int n = 1; n <= 40; ++n) {
    std::vector<double> x(static_cast<size_t>(n));
    // Rounding onto 21 integers makes ties common, exercising runs of equal neighbours in the
    // interpolation.
    for (double& v : x) v = std::round(QEL_platform::Random() * 20) - 10;  // ties included
    auto v = Vec(x);
    double q[3];
    ASSERT_TRUE(v->Quartiles(1, n, q[0], q[1], q[2]));
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(q[k], QuantileReference(x, 0.25L * (k + 1))) << n << " Q" << k + 1;
    for (double p : {0.5, 10.0, 33.3, 90.0, 99.0, 99.9})
      EXPECT_DOUBLE_EQ(v->Percentile(p, 1, n), QuantileReference(x, p / 100.0L)) << n << " P" << p;
  }
}

TEST(VectorQuantiles, PercentilesAreMonotone) {
  auto v = Vec({9, 2, 7, 4, 5, 6, 3, 8, 1, 10});
  EXPECT_EQ(v->Percentile(100, 1, 10), 10);
  EXPECT_EQ(v->Percentile(150, 1, 10), 10);
  EXPECT_EQ(v->Percentile(-5, 1, 10), 1);
  // The rank for 50 is 5.5, halfway between 5 and 6. For 90 it is 9.9, giving 9 + 0.9.
  EXPECT_EQ(v->Percentile(50, 1, 10), 5.5);
  EXPECT_NEAR(v->Percentile(90, 1, 10), 9.9, 1e-12);
  EXPECT_EQ(v->Percentile(99, 1, 10), 10);  // rank 10.89: past the last value
  EXPECT_TRUE(std::isnan(v->Percentile(std::nan(""), 1, 10)));
  double last = -1;
  for (double p = 0; p <= 100; p += 0.5) {
    double q = v->Percentile(p, 1, 10);
    EXPECT_GE(q, last) << p;
    last = q;
  }
  EXPECT_EQ(Vec({3})->Percentile(30, 1, 1), 3);
}

TEST(VectorQuantiles, Mode) {
  // The sorted copy 1, 1, 2, 3, 3 has two runs of length two, and the first, smaller one wins.
  EXPECT_EQ(Vec({3, 1, 3, 1, 2})->Mode(1, 5), 1);  // ties go to the smallest
  EXPECT_EQ(Vec({5, 4})->Mode(1, 2), 4);
  EXPECT_EQ(Vec({5, 7, 7, 1, 7, 1})->Mode(1, 6), 7);
  // Positions 4..6 hold 1, 7, 1, so 1 has the longest run.
  EXPECT_EQ(Vec({5, 7, 7, 1, 7, 1})->Mode(4, 6), 1);
  EXPECT_EQ(IntVec({std::numeric_limits<int32_t>::min(), 8, 8})->Mode(1, 3), 8);
}

}  // namespace
