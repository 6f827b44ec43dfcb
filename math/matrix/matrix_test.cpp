/*
 * Checks that a new TMatrix is one column by one row holding 0.
 */
#include "math/matrix/matrix.h"

#include <gtest/gtest.h>

namespace QEL_matrix {
namespace {

TEST(MatrixStorage, FreshMatrixIsOneByOneZero) {
  TMatrix m;
  EXPECT_EQ(m.NrOfColumns(), 1);
  EXPECT_EQ(m.NrOfRows(), 1);
  EXPECT_EQ(m.GetVal(1, 1), 0.0);
}

}  // namespace
}  // namespace QEL_matrix
