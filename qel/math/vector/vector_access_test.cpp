// Construction, checked access, ranges, moves and printing of vectors.
#include <gtest/gtest.h>

#include <numeric>
#include <sstream>
#include <utility>
#include <vector>

#include <qel/math/vector/vector.h>

namespace QEL_vector {
namespace {

// Element indices start at 1, so GetVal(4) on the four-element list reads its last value.
TEST(VectorAccess, ConstructionForms) {
  const TVector sized(3, 2.5);
  EXPECT_EQ(std::vector<double>(sized.begin(), sized.end()), (std::vector<double>{2.5, 2.5, 2.5}));
  const TVector listed{1, 2, 3, 4};
  EXPECT_EQ(listed.NrOfElem(), 4);
  EXPECT_EQ(listed.GetVal(4), 4);
  const std::vector<int32_t> source{7, -8};
  const TIntVector spanned{std::span<const int32_t>(source)};
  EXPECT_EQ(std::vector<int32_t>(spanned.begin(), spanned.end()), source);
  EXPECT_EQ(listed.Owner(), nullptr);
  // A vector is never empty.
  EXPECT_THROW(TVector(0), EQELVectorError);
  EXPECT_THROW(TVector(std::span<const double>()), EQELVectorError);
}

TEST(VectorAccess, CheckedIndexThrowsWhereGetValGivesZero) {
  TVector v{10, 20, 30};
  v.SetName("v");
  EXPECT_EQ(v(1), 10);
  EXPECT_EQ(v[3], 30);
  v(2) = 25;
  EXPECT_EQ(v.GetVal(2), 25);
  // Each of these lies outside 1..3; GetVal answers 0 for it while both operator forms throw.
  for (int32_t bad : {0, 4, -1}) {
    EXPECT_EQ(v.GetVal(bad), 0);
    EXPECT_THROW(v(bad), EQELVectorError) << bad;
    EXPECT_THROW(v[bad], EQELVectorError) << bad;
  }
  try {
    (void)v(4);
    FAIL();
  } catch (const EQELVectorError& e) {
    // The message carries the name set by SetName and the valid index range.
    EXPECT_EQ(e.Message(), "Component \"v\": index 4 outside 1..3");
  }
}

TEST(VectorAccess, RangesAndSpanSeeTheElements) {
  TVector v{1, 2, 3};
  EXPECT_EQ(v.size(), 3u);
  EXPECT_EQ(std::accumulate(v.begin(), v.end(), 0.0), 6.0);
  // References from the range loop write through, giving {2, 4, 6}; AsSpan counts from 0, so its
  // index 2 is element 3.
  for (double& x : v) x *= 2;
  EXPECT_EQ(v.AsSpan()[2], 6);
  EXPECT_EQ(v.AsSpan().data(), v.Data());
  double mean = 0, var = 0;
  v.MeanVar(mean, var);
  // Mean (2+4+6)/3 = 4; the squared deviations sum to 8, and the expected variance 4 is 8 divided
  // by n - 1 = 2.
  EXPECT_DOUBLE_EQ(mean, 4);
  EXPECT_DOUBLE_EQ(var, 4);
}

TEST(VectorAccess, MovesTakeTheElementsAndKeepOwnersAndHandlers) {
  QEL_platform::TComponent owner;
  auto* owned = new TVector(&owner);
  ASSERT_TRUE(owned->Resize(3));
  owned->Fill(7);
  // The moved-to vector does not take the source's owner; the source becomes a one-element vector
  // holding 0 and keeps its owner.
  TVector taken(std::move(*owned));
  EXPECT_EQ(taken.Owner(), nullptr);
  EXPECT_EQ(taken.NrOfElem(), 3);
  EXPECT_EQ(owned->NrOfElem(), 1);  // the source is a fresh vector, still owned
  EXPECT_EQ(owned->GetVal(1), 0);
  EXPECT_EQ(owned->Owner(), &owner);

  int changes = 0;
  TVector target{1};
  target.OnChange = [&](QEL_platform::TObject*) { ++changes; };
  // Move assignment takes the three elements, fires the target's OnChange once and keeps that
  // handler.
  target = std::move(taken);
  EXPECT_EQ(target.NrOfElem(), 3);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(static_cast<bool>(target.OnChange));
  EXPECT_EQ(taken.NrOfElem(), 1);
}

TEST(VectorAccess, PrintsShortestRoundTripText) {
  std::ostringstream out;
  // The minimum is written as -2147483647 - 1 because the literal 2147483648 alone is not an
  // int32_t; elements are separated by blanks and printed in the shortest text that reads back,
  // such as 0.1.
  out << TVector{0.1, -2, 1e300} << '|' << TIntVector{-2147483647 - 1, 5};
  EXPECT_EQ(out.str(), "0.1 -2 1e+300|-2147483648 5");
}

}  // namespace
}  // namespace QEL_vector
