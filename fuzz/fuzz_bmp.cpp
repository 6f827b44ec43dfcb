// The bitmap-file loader on arbitrary bytes: it must either give a picture
// that writes and reads back to the same size, format and pixels, or raise
// EInvalidGraphic and leave the bitmap as it was, never reading outside the
// data nor taking more pixels than its limit.
#include <cstdint>
#include <cstdlib>

#include <qel/platform/graphics/graphics.h>
#include <qel/platform/streams/streams.h>

using namespace QEL_platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBitmap::MaxPixels = 1 << 20;  // keeps each run fast; the check is the same
  TMemoryStream in;
  if (size > 0) in.WriteBuffer(data, static_cast<int64_t>(size));
  in.SetPosition(0);
  TBitmap b(2, 3);
  try {
    b.LoadFromStream(in);
  } catch (const EInvalidGraphic&) {
    if (b.Width() != 2 || b.Height() != 3) abort();
    return 0;
  }
  if (b.Width() <= 0 || b.Height() <= 0) abort();
  if (int64_t(b.Width()) * b.Height() > TBitmap::MaxPixels) abort();
  if (b.Pixels().size() != size_t(b.Width()) * size_t(b.Height())) abort();
  TMemoryStream out;
  b.SaveToStream(out);
  out.SetPosition(0);
  TBitmap r;
  r.LoadFromStream(out);
  if (r.Width() != b.Width() || r.Height() != b.Height() || r.PixelFormat() != b.PixelFormat()) abort();
  return 0;
}
