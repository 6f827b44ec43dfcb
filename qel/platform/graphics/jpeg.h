// JPEG data through libjpeg: the codec shared by TBitmap::SaveToFile and
// the JPEG image class (platform/imaging).
//
// DecodeJPEG refuses a picture of more than MaxPixels pixels after reading
// its header, before any pixel memory is taken; damaged or truncated data
// raise EInvalidGraphic ("JPEG error: ...") and leave Bitmap as it was,
// otherwise Bitmap becomes the 24-bit picture. EncodeJPEG writes RGB at
// Quality 1..100 (clamped); an empty bitmap raises EInvalidGraphic.
// Progress, when set, hears the percentage of rows done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include <qel/platform/graphics/graphics.h>

namespace QEL_platform {

using TJPEGProgress = std::function<void(int Percent)>;
void DecodeJPEG(const uint8_t* Data, size_t Size, int64_t MaxPixels, TBitmap& Bitmap,
                const TJPEGProgress& Progress = {});
std::vector<uint8_t> EncodeJPEG(const TBitmap& Bitmap, int Quality, const TJPEGProgress& Progress = {});

}  // namespace QEL_platform
