// The JPEG loader on arbitrary bytes: it must either give a picture of the
// size its header claims or raise EInvalidGraphic, never read outside the
// data, leave a failed load's image untouched and stay within its pixel limit.
#include <cstdint>
#include <cstdlib>

#include <qel/platform/imaging/imaging.h>

using namespace QEL_platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TJPEGImage j;
  // A smaller limit than the default keeps each run fast; the check itself
  // is the same.
  j.MaxPixels = 1 << 20;
  int stages = 0;
  j.OnProgress = [&](TObject*, TProgressStage, uint8_t percent) {
    if (percent > 100) abort();
    ++stages;
  };
  try {
    j.LoadFromMemory(data, size);
  } catch (const EInvalidGraphic&) {
    if (!j.Empty()) abort();  // a failed load leaves the image as it was
    return 0;
  }
  if (j.Width() <= 0 || j.Height() <= 0) abort();
  if (int64_t(j.Width()) * j.Height() > j.MaxPixels) abort();
  if (j.Bitmap().Pixels().size() != size_t(j.Width()) * size_t(j.Height())) abort();
  for (uint32_t p : j.Bitmap().Pixels())
    if (p > 0xFFFFFF) abort();
  if (stages < 2) abort();
  return 0;
}
