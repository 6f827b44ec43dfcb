// Correlation of two bitmap regions of equal size, channel by channel.
//
// Method: every pixel of Rect1 (Left and Top inclusive, Right and Bottom
// exclusive, as every rectangle of the library) is paired with the pixel at
// the same offset in Rect2; the chosen channel of both colours is read and
// the Pearson correlation coefficient of the pairs computed (means first,
// then the centred sums in extended precision, so it is exact to a few ulps
// whatever the offset of the values). Pairs with a pixel outside its bitmap
// are left out. The coefficient is 0 for fewer than three pairs or when
// either side has no spread (a region of one colour).
//
// Channels: red, green, blue (0..255); hue (degrees), saturation and
// lightness (the intensity, 0..1) of the hexcone model; grey value
// (0.3 R + 0.59 G + 0.11 B, rounded).
#pragma once

#include <qel/math/multivar/multivar.h>
#include <qel/platform/geometry/geometry.h>
#include <qel/platform/graphics/graphics.h>

namespace QEL_math2 {

// Raises EQELMath2Error "image ranges to compare are not of equal size"
// when the widths (Right - Left) or heights (Bottom - Top) differ.
double CalcImgCorrelation(const QEL_platform::TBitmap& Bitmap1, const QEL_platform::TBitmap& Bitmap2,
                          const QEL_platform::TRect& Rect1, const QEL_platform::TRect& Rect2, TImgCompareMode Mode);

}  // namespace QEL_math2
