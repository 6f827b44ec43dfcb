// Test helper: comparing a drawing with a golden PNG kept under data/.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <qel/platform/graphics/graphics.h>

namespace QEL_platform::testing {

// Compares a drawing pixel by pixel with the golden PNG at QEL_DATA_DIR/Path.
// With QEL_UPDATE_GOLDEN set the drawing replaces the golden file instead
// (look at the new file before committing it).
inline void ExpectGolden(const TBitmap& Drawn, const std::string& Path) {
  const std::string file = std::string(QEL_DATA_DIR) + "/" + Path;
  if (std::getenv("QEL_UPDATE_GOLDEN")) {
    SavePNGToFile(Drawn, file);
    return;
  }
  TBitmap golden;
  ASSERT_NO_THROW(LoadPNGFromFile(golden, file)) << file;
  ASSERT_EQ(golden.Width(), Drawn.Width()) << Path;
  ASSERT_EQ(golden.Height(), Drawn.Height()) << Path;
  int differing = 0;
  for (int y = 0; y < Drawn.Height(); ++y)
    for (int x = 0; x < Drawn.Width(); ++x)
      if (golden.Pixel(x, y) != Drawn.Pixel(x, y) && ++differing <= 5)
        ADD_FAILURE() << Path << ": pixel (" << x << ", " << y << ") is " << std::hex << Drawn.Pixel(x, y)
                      << ", golden " << golden.Pixel(x, y);
  EXPECT_EQ(differing, 0) << Path;
}

}  // namespace QEL_platform::testing
