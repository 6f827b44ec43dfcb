// Nearest neighbours, centres, k-means, kernels and image correlation.
#include <qel/math/multivar/imgcorr.h>
#include <qel/math/multivar/multivar.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <qel/math/matrix/matrix_testing.h>

namespace {

using QEL_matrix::TMatrix;
using QEL_matrix::test::Mat;
using QEL_vector::TIntVector;
using QEL_vector::TVector;

// Builds a heap TVector from a list: TVector is indexed from 1 here, so v[i] goes to element i +
// 1, and a failed Resize fails the test.
std::unique_ptr<TVector> Vec(const std::vector<double>& v) {
  auto r = std::make_unique<TVector>();
  EXPECT_TRUE(r->Resize(static_cast<int32_t>(v.size())));
  for (size_t i = 0; i < v.size(); ++i) r->SetVal(static_cast<int32_t>(i + 1), v[i]);
  return r;
}

// Rows 0, 1, 3 and 7 with K = 2. Row 1 averages its distances 1 and 3 to get 2, and row 4 averages
// 4 and 6 to get 5. Element 5, preset to 42, lies outside the range and shows that nothing past it
// is written.
TEST(MeanDistanceKNN, ExcludesThePointItself) {
  auto d = Mat({{0}, {1}, {3}, {7}});
  TVector m;
  EXPECT_TRUE(m.Resize(5));
  m.SetVal(5, 42);
  QEL_math2::MeanDistanceKNN(*d, 2, 4, 1, m);  // range given reversed
  EXPECT_DOUBLE_EQ(m.GetVal(1), (1 + 3) / 2.0);
  EXPECT_DOUBLE_EQ(m.GetVal(2), (1 + 2) / 2.0);
  EXPECT_DOUBLE_EQ(m.GetVal(3), (2 + 3) / 2.0);
  EXPECT_DOUBLE_EQ(m.GetVal(4), (4 + 6) / 2.0);
  EXPECT_EQ(m.GetVal(5), 42);  // not resized, not touched
  // Over rows 2..3 each row has one other row, so K = 99 becomes 1 and row 2 gets its distance 2
  // to row 3.
  QEL_math2::MeanDistanceKNN(*d, 99, 2, 3, m);  // K limited to the one other row
  EXPECT_DOUBLE_EQ(m.GetVal(2), 2);
  QEL_math2::MeanDistanceKNN(*d, 3, 4, 4, m);  // alone: no neighbour
  EXPECT_EQ(m.GetVal(4), 0);
}

// Query (0, 0) gives distances 0, 5, 1, 1 and about 14.1 to rows 1..5. Rows 3 and 4 tie at 1 and
// keep their row order. Row 1 of nb holds the row numbers and row 2 the distances.
TEST(FindNearestNeighbors, SortedWithFirstOfEqualFirst) {
  auto d = Mat({{0, 0}, {3, 4}, {1, 0}, {0, -1}, {10, 10}});
  auto q = Vec({0, 0});
  TMatrix nb;
  nb.Resize(2, 4);
  QEL_math2::FindNearestNeighbors(4, *d, 1, 5, *q, nb);
  const double expect[4][2] = {{1, 0}, {3, 1}, {4, 1}, {2, 5}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(nb.GetVal(1, k + 1), expect[k][0]) << k;
    EXPECT_EQ(nb.GetVal(2, k + 1), expect[k][1]) << k;
  }
  // user is static so that the capture-free lambda, which must convert to the TKnnDistFunc
  // pointer, can read it. Rows 2..5 get 8, 7, 6 and 5, so row 5 comes first, then row 4.
  static const double user[] = {0, 9, 8, 7, 6, 5};
  QEL_math2::FindNearestNeighbors(2, *d, 2, 5, *q, nb, [](int32_t row) { return user[row]; });
  EXPECT_EQ(nb.GetVal(1, 1), 5);
  EXPECT_EQ(nb.GetVal(1, 2), 4);
  // A range given reversed is the same range: rows 5 down to 3.
  QEL_math2::FindNearestNeighbors(2, *d, 5, 3, *q, nb);
  EXPECT_EQ(nb.GetVal(1, 1), 3);
  EXPECT_EQ(nb.GetVal(1, 2), 4);
  // The fill of -1 shows that K = 0 leaves nb untouched.
  nb.Fill(-1);
  QEL_math2::FindNearestNeighbors(0, *d, 1, 5, *q, nb);
  EXPECT_EQ(nb.GetVal(1, 1), -1);
}

// Query 0 finds rows 1..3 at distances 0, 1 and 2, whose mean 1 is the scale. Average gives (10 +
// 20 + 60) / 3 = 30 and the median is 20. Row 4, with its response of 1000, is never a neighbour.
TEST(EstimateByKNN, WeightModes) {
  auto d = Mat({{0}, {1}, {2}, {10}});
  auto y = Vec({10, 20, 60, 1000});
  auto q = Vec({0});
  double est, mean;
  QEL_math2::EstimateByKNN(*d, *y, 3, QEL_math2::kwmAverage, 1, *q, est, mean);
  EXPECT_DOUBLE_EQ(est, 30);
  EXPECT_DOUBLE_EQ(mean, 1);
  QEL_math2::EstimateByKNN(*d, *y, 3, QEL_math2::kwmMedian, 1, *q, est, mean);
  EXPECT_DOUBLE_EQ(est, 20);
  QEL_math2::EstimateByKNN(*d, *y, 3, QEL_math2::kwmGauss, 1, *q, est, mean);
  const double w1 = std::exp(-1.0), w2 = std::exp(-4.0);
  EXPECT_NEAR(est, (10 + 20 * w1 + 60 * w2) / (1 + w1 + w2), 1e-13);
  // Kappa multiplies the distance: 2 sharpens the kernel to exp(-(2 d)^2).
  QEL_math2::EstimateByKNN(*d, *y, 3, QEL_math2::kwmGauss, 2, *q, est, mean);
  const double k1 = std::exp(-4.0), k2 = std::exp(-16.0);
  EXPECT_NEAR(est, (10 + 20 * k1 + 60 * k2) / (1 + k1 + k2), 1e-13);
  QEL_math2::EstimateByKNN(*d, *y, 3, QEL_math2::kwmLinear, 1.5, *q, est, mean);
  // weights 1 - d / 1 / 1.5: 1, 1/3, -1/3 (dropped)
  EXPECT_NEAR(est, (10 + 20 / 3.0) / (4 / 3.0), 1e-13);
  // All neighbours at distance 0: scale 0.001, equal weights.
  auto same = Mat({{5}, {5}});
  auto y2 = Vec({1, 3});
  auto q2 = Vec({5});
  for (auto mode : {QEL_math2::kwmGauss, QEL_math2::kwmAverage, QEL_math2::kwmMedian, QEL_math2::kwmLinear}) {
    QEL_math2::EstimateByKNN(*same, *y2, 2, mode, 1, *q2, est, mean);
    EXPECT_EQ(mean, 0) << int(mode);
    EXPECT_DOUBLE_EQ(est, 2) << int(mode);
  }
}

TEST(GaussKernel, CutOffAndMatrixRow) {
  auto a = Vec({0, 0, 99});
  auto b = Vec({1, 1});
  // Only b's two elements count, so the 99 is ignored: (1 + 1) / 2^2 = 0.5.
  EXPECT_DOUBLE_EQ(QEL_math2::CalcGaussKernel(*a, *b, 2), std::exp(-0.5));  // over b's elements only
  auto far = Vec({100, 0});
  // The sum is 99^2 + 1 = 9802, far above the cut-off, so the exponent is held at 20.
  EXPECT_DOUBLE_EQ(QEL_math2::CalcGaussKernel(*far, *b, 1), std::exp(-20.0));
  auto m = Mat({{9, 9}, {1, 1}});
  auto z = Vec({0, 0});
  EXPECT_DOUBLE_EQ(QEL_math2::CalcGaussKernelMat(*z, *m, 2, 2), std::exp(-0.5));
}

// Row 5 is outside the range 1..4. Rows 1 and 2 (squared distance 1) merge first. Then (10, 0) and
// (10, 2), with squared distance 4 against about 100 for the other pairs, merge next. Each
// centre's nearest other centre is the other one, so the mean distance is their single distance.
TEST(FindCenters, MergesClosestPairsAndLeavesDataAlone) {
  auto d = Mat({{0, 0}, {0, 1}, {10, 0}, {10, 2}, {50, 50}});
  const QEL_matrix::test::TRows before = QEL_matrix::test::Rows(*d);
  TMatrix c;
  c.Resize(2, 2);
  double meanDist;
  QEL_math2::FindCenters(*d, 1, 4, 2, c, meanDist);
  EXPECT_EQ(QEL_matrix::test::Rows(*d), before);
  // {1,2} -> (0, 0.5) stays in row 1; {3,4} -> (10, 1) in row 3, which moves to row 2.
  EXPECT_EQ(QEL_matrix::test::Rows(c), (QEL_matrix::test::TRows{{0, 0.5}, {10, 1}}));
  EXPECT_NEAR(meanDist, std::sqrt(100 + 0.25), 1e-12);
  // The expected 70 / 5 is the first-column mean of all five rows (0 + 0 + 10 + 10 + 50), so the
  // range 0..0 reaches every row here.
  QEL_math2::FindCenters(*d, 0, 0, 1, c, meanDist);  // one centre: the weighted mean of all
  EXPECT_NEAR(c.GetVal(1, 1), 70 / 5.0, 1e-12);
  EXPECT_EQ(meanDist, 0);
}

TEST(kMeansClustering, TwoGroupsAndErrors) {
  // A fixed seed keeps the data reproducible. Rows alternate between groups near x = 0 and x = 10
  // with spread 0.5, so the starting centres, rows 1 and 2, lie one in each group.
  std::mt19937 rng(3);
  std::normal_distribution<double> g(0, 0.5);
  QEL_matrix::test::TRows rows;
  for (int i = 0; i < 40; ++i) rows.push_back({(i % 2 ? 10.0 : 0.0) + g(rng), g(rng)});
  auto d = Mat(rows);
  TMatrix centres;
  TIntVector cls;
  // passes is static so the capture-free hook can reach it, and it is reset because a static keeps
  // its value between runs. The hook counts the progress calls.
  static int passes;
  passes = 0;
  QEL_qelbase::MathFeedBackProc = [](int32_t) { ++passes; };
  QEL_math2::kMeansClustering(*d, 0, 0, 2, centres, cls);
  // The hook is cleared so that later code does not call into this test's counter.
  QEL_qelbase::MathFeedBackProc = nullptr;
  EXPECT_LE(passes, 4);
  ASSERT_EQ(cls.NrOfElem(), 40);
  // Centres takes the 40 rows of the data. Row 3 onward hold no centre and stay 0.
  EXPECT_EQ(centres.NrOfRows(), 40);
  for (int i = 1; i <= 40; ++i) EXPECT_EQ(cls.GetVal(i), i % 2 ? 1 : 2);
  double m1 = 0, m2 = 0;
  for (int i = 0; i < 40; ++i) (i % 2 ? m2 : m1) += rows[i][0] / 20;
  EXPECT_NEAR(centres.GetVal(1, 1), m1, 1e-12);
  EXPECT_NEAR(centres.GetVal(1, 2), m2, 1e-12);
  EXPECT_EQ(centres.GetVal(1, 3), 0);
  // A second run from a ClassIx that already holds the answer still computes the means.
  QEL_math2::kMeansClustering(*d, 0, 0, 2, centres, cls);
  EXPECT_NEAR(centres.GetVal(1, 2), m2, 1e-12);
  // 41 clusters for 40 objects raises the error.
  EXPECT_THROW(QEL_math2::kMeansClustering(*d, 0, 0, 41, centres, cls), QEL_qelbase::EQELMath2Error);
}

// ---- image correlation ----------------------------------------------------------

TEST(CalcImgCorrelation, RegionsChannelsAndBorders) {
  using QEL_platform::RGB;
  // b's red channel is 255 minus a's red, so the two correlate at -1. Blue is constant in both
  // images and green in b, and each of these gives 0.
  QEL_platform::TBitmap a(8, 8), b(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      a.SetPixel(x, y, RGB(10 * x + y, 200 - 20 * y, 7));
      b.SetPixel(x, y, RGB(255 - 10 * x - y, 100, 7));
    }
  const QEL_platform::TRect r{1, 1, 5, 6};
  EXPECT_NEAR(QEL_math2::CalcImgCorrelation(a, a, r, r, QEL_math2::icmRed), 1.0, 1e-15);
  EXPECT_NEAR(QEL_math2::CalcImgCorrelation(a, b, r, r, QEL_math2::icmRed), -1.0, 1e-15);
  EXPECT_EQ(QEL_math2::CalcImgCorrelation(a, b, r, r, QEL_math2::icmBlue), 0);  // one colour
  EXPECT_EQ(QEL_math2::CalcImgCorrelation(a, b, r, r, QEL_math2::icmGreen), 0);
  EXPECT_NEAR(QEL_math2::CalcImgCorrelation(a, a, r, r, QEL_math2::icmGrayValues), 1.0, 1e-15);
  for (auto mode : {QEL_math2::icmHue, QEL_math2::icmLightness, QEL_math2::icmSaturation})
    EXPECT_NEAR(QEL_math2::CalcImgCorrelation(a, a, r, r, mode), 1.0, 1e-15);
  // Right and Bottom are exclusive: a one-pixel-wide strip whose excluded
  // right neighbour would spoil a perfect correlation.
  QEL_platform::TBitmap c(4, 4);
  // Column 0 holds y, column 1 holds 3 - y and column 2 holds y. With an exclusive right edge, {0,
  // 0, 1, 4} is column 0 alone.
  for (int y = 0; y < 4; ++y) {
    c.SetPixel(0, y, RGB(y, 0, 0));
    c.SetPixel(1, y, RGB(3 - y, 0, 0));
    c.SetPixel(2, y, RGB(y, 0, 0));
  }
  EXPECT_NEAR(QEL_math2::CalcImgCorrelation(c, c, {0, 0, 1, 4}, {2, 0, 3, 4}, QEL_math2::icmRed), 1.0, 1e-15);
  EXPECT_NEAR(QEL_math2::CalcImgCorrelation(c, c, {0, 0, 1, 4}, {1, 0, 2, 4}, QEL_math2::icmRed), -1.0, 1e-15);
  // Bottom likewise: row 1 would pair 3 - x with row 3's constant.
  for (int x = 0; x < 4; ++x) {
    c.SetPixel(x, 0, RGB(x, 0, 0));
    c.SetPixel(x, 1, RGB(3 - x, 0, 0));
    c.SetPixel(x, 2, RGB(x, 0, 0));
    c.SetPixel(x, 3, RGB(0, 0, 0));
  }
  EXPECT_NEAR(QEL_math2::CalcImgCorrelation(c, c, {0, 0, 4, 1}, {0, 2, 4, 3}, QEL_math2::icmRed), 1.0, 1e-15);
  // Pixels outside a bitmap are left out, not read as colours.
  EXPECT_NEAR(QEL_math2::CalcImgCorrelation(a, a, {5, 0, 10, 8}, {5, 0, 10, 8}, QEL_math2::icmRed), 1.0, 1e-15);
  // The regions differ in size, 2 x 2 against 3 x 2, and this raises the error.
  EXPECT_THROW(QEL_math2::CalcImgCorrelation(a, b, {0, 0, 2, 2}, {0, 0, 3, 2}, QEL_math2::icmRed),
               QEL_qelbase::EQELMath2Error);
}

}  // namespace
