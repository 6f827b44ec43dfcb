// The user's own vector header, with the same relative path as one of ours.
#pragma once

namespace app {
struct Vector {
  double x = 0, y = 0;
};
}  // namespace app
