/*
 * Exercises TMat3D with GoogleTest: the fresh array and checked access, which calls fire OnChange,
 * Resize keeping the overlapping values, and the tie rule of Find over whole and partial regions.
 */
#include <qel/math/matrix/mat3d.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace QEL_matrix {
namespace {

TEST(TMat3D, FreshArrayCheckedAccessAndEvents) {
  TMat3D m;
  int changes = 0;
  m.OnChange = [&](QEL_platform::TObject*) { ++changes; };
  EXPECT_EQ(m.NrOfColumns() * m.NrOfRows() * m.NrOfLayers(), 1);
  EXPECT_EQ(m.GetVal(1, 1, 1), 0.0);
  // Layer 2 and column 0 both lie outside the 1 x 1 x 1 array, so these writes are ignored without
  // an event.
  m.SetVal(1, 1, 2, 4);
  m.SetVal(0, 1, 1, 4);
  EXPECT_EQ(changes, 0);
  m.SetVal(1, 1, 1, 4);
  m.Fill(2);  // Fill is silent
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(m.GetVal(1, 1, 1), 2.0);
  m.FillRandomUniform(0, 1);
  EXPECT_EQ(changes, 2);
}

TEST(TMat3D, ResizeKeepsTheCommonPart) {
  TMat3D m;
  ASSERT_TRUE(m.Resize(3, 2, 2));
  for (int32_t l = 1; l <= 2; ++l)
    for (int32_t r = 1; r <= 2; ++r)
      for (int32_t c = 1; c <= 3; ++c) m.SetVal(c, r, l, c + 10 * r + 100 * l);
  int changes = 0;
  m.OnChange = [&](QEL_platform::TObject*) { ++changes; };
  ASSERT_TRUE(m.Resize(2, 3, 3));
  EXPECT_EQ(changes, 1);
  for (int32_t l = 1; l <= 3; ++l)
    for (int32_t r = 1; r <= 3; ++r)
      for (int32_t c = 1; c <= 2; ++c)
        EXPECT_EQ(m.GetVal(c, r, l), r <= 2 && l <= 2 ? c + 10 * r + 100 * l : 0.0);
  EXPECT_EQ(m.Data()[m.NrOfElem() - 1], 0.0);
  EXPECT_TRUE(m.Resize(2, 3, 3));
  EXPECT_FALSE(m.Resize(0, 3, 3));
  m.SetNLayers(-2);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(m.NrOfLayers(), 3);
}

TEST(TMat3D, FindScansColumnsFirst) {
  TMat3D m;
  ASSERT_TRUE(m.Resize(3, 3, 3));
  m.Fill(50);
  m.SetVal(3, 1, 1, 9);   // distance 1, first in memory
  m.SetVal(2, 3, 3, 11);  // distance 1, lower column
  int32_t c, r, l;
  m.Find(0, 0, 0, 0, 0, 0, 10, c, r, l);
  EXPECT_EQ((std::array<int32_t, 3>{c, r, l}), (std::array<int32_t, 3>{2, 3, 3}));
  // Column 3 alone excludes (2, 3, 3), leaving (3, 1, 1).
  m.Find(3, 3, 1, 3, 0, 0, 10, c, r, l);
  EXPECT_EQ((std::array<int32_t, 3>{c, r, l}), (std::array<int32_t, 3>{3, 1, 1}));
  // This region holds only 50s, all equally far from 10, so the lowest row then layer of column 3,
  // (3, 2, 2), is returned.
  m.Find(3, 3, 2, 3, 2, 3, 10, c, r, l);
  EXPECT_EQ((std::array<int32_t, 3>{c, r, l}), (std::array<int32_t, 3>{3, 2, 2}));
}

}  // namespace
}  // namespace QEL_matrix
