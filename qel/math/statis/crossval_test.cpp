// Repeated hold-out cross-validation.
#include <qel/math/statis/crossval.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <qel/math/matrix/matrix_testing.h>

namespace {

// Records the test-set size of each model build and the number of predictions.
struct TCounting {
  std::vector<int> testSizes;
  int applies = 0;
};

TEST(TCrossValidator, TenObjectsInTestSetsOfThree) {
  QEL_matrix::test::TRows xr, yr;
  for (int i = 1; i <= 10; ++i) {
    xr.push_back({double(i)});
    yr.push_back({2.0 * i, 1.0});
  }
  auto x = QEL_matrix::test::Mat(xr), y = QEL_matrix::test::Mat(yr);
  QEL_statis::TCrossValidator cv;
  cv.XMat = x.get();
  cv.YMat = y.get();
  cv.SetTestSize(3);
  TCounting c;
  std::vector<int> tested(11, 0);
  cv.OnModelCreateRequest = [&](QEL_platform::TObject*, int32_t, const QEL_qelbase::TIntArray& list, bool& ok) {
    // Each test-set size is recovered as 10 minus the training-list size.
    c.testSizes.push_back(10 - static_cast<int>(list.size()));
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
    ok = true;
  };
  cv.OnModelApplyRequest = [&](QEL_platform::TObject*, int32_t, const QEL_qelbase::TDoubleArray& p,
                               QEL_qelbase::TDoubleArray& r) {
    ++c.applies;
    // The single predictor equals the object number, so this counts how often each object is
    // tested.
    ++tested[static_cast<int>(p[0])];
    ASSERT_EQ(r.size(), 2u);
    r[0] = 2 * p[0] + 1;  // off by one in the first response, exact in the second
    r[1] = 1;
  };
  ASSERT_TRUE(cv.Execute());
  // Nine objects go in three draws of 3, and the one left over forms the final set.
  EXPECT_EQ(c.testSizes, (std::vector<int>{3, 3, 3, 1}));
  EXPECT_EQ(c.applies, 10);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(tested[i], 1) << i;
  // Every error in column 1 is 1, so sqrt(10 / 10) = 1.
  EXPECT_DOUBLE_EQ(cv.GetRMSEP(1), 1);
  EXPECT_EQ(cv.GetRMSEP(2), 0);
  // Column 3 lies outside the two columns of YMat.
  EXPECT_EQ(cv.GetRMSEP(3), -1);
  cv.SetTestSize(0);
  EXPECT_EQ(cv.SizeTestSet(), 1);
  EXPECT_EQ(cv.GetRMSEP(1), -1);
}

TEST(TCrossValidator, OneObjectFailuresAbortAndErrors) {
  auto x = QEL_matrix::test::Mat({{1}}), y = QEL_matrix::test::Mat({{5}});
  QEL_statis::TCrossValidator cv;
  // Neither matrix is assigned yet.
  EXPECT_THROW(cv.Execute(), QEL_qelbase::EQELStatisError);
  cv.XMat = x.get();
  cv.YMat = y.get();
  EXPECT_THROW(cv.Execute(), QEL_qelbase::EQELStatisError);  // no handlers
  int creates = 0;
  bool succeed = true;
  cv.OnModelCreateRequest = [&](QEL_platform::TObject*, int32_t, const QEL_qelbase::TIntArray& list, bool& ok) {
    ++creates;
    // With one object the only test set holds it, so the training list is empty.
    EXPECT_TRUE(list.empty());
    ok = succeed;
  };
  cv.OnModelApplyRequest = [](QEL_platform::TObject*, int32_t, const QEL_qelbase::TDoubleArray&,
                              QEL_qelbase::TDoubleArray& r) { r[0] = 3; };
  // One object: one test set of one, no endless loop.
  ASSERT_TRUE(cv.Execute());
  EXPECT_EQ(creates, 1);
  // The error is 3 - 5 = -2, so sqrt(4 / 1) = 2.
  EXPECT_DOUBLE_EQ(cv.GetRMSEP(1), 2);
  // A model that can never be built: the run gives up.
  succeed = false;
  creates = 0;
  EXPECT_FALSE(cv.Execute());
  // maxFailures is max(1, 10) = 10 consecutive failed builds.
  EXPECT_EQ(creates, 10);
  EXPECT_EQ(cv.GetRMSEP(1), -1);
  // Abort from the check.
  succeed = true;
  cv.OnCheckAbort = [](QEL_platform::TObject*, bool& abort) { abort = true; };
  // The check aborts after the first prediction.
  EXPECT_FALSE(cv.Execute());
  EXPECT_EQ(cv.GetRMSEP(1), -1);
  auto y2 = QEL_matrix::test::Mat({{5}, {6}});
  cv.YMat = y2.get();
  // XMat has one row and YMat two, so the row check throws.
  EXPECT_THROW(cv.Execute(), QEL_qelbase::EQELStatisError);
}

}  // namespace
