// Correlation of two bitmap regions.
#include <qel/math/multivar/imgcorr.h>

#include <cmath>
#include <vector>

#include <qel/base/qelcolors/qelcolors.h>

namespace QEL_math2 {

namespace {

// Plain channels return 0..255 and grey goes through RGBtoGray; every other mode comes from the
// HSI conversion, hue or saturation by name and intensity otherwise.
double Channel(QEL_platform::TColor c, TImgCompareMode Mode) {
  const int32_t r = QEL_platform::GetRValue(c), g = QEL_platform::GetGValue(c), b = QEL_platform::GetBValue(c);
  switch (Mode) {
    case icmRed: return r;
    case icmGreen: return g;
    case icmBlue: return b;
    case icmGrayValues: return QEL_qelcolors::RGBtoGray(r, g, b);
    default: break;
  }
  double h, s, i;
  QEL_qelcolors::RGBtoHSI(r, g, b, h, s, i);
  return Mode == icmHue ? h : Mode == icmSaturation ? s : i;
}

bool Inside(const QEL_platform::TBitmap& Bitmap, int32_t X, int32_t Y) {
  return X >= 0 && Y >= 0 && X < Bitmap.Width() && Y < Bitmap.Height();
}

}  // namespace

double CalcImgCorrelation(const QEL_platform::TBitmap& Bitmap1, const QEL_platform::TBitmap& Bitmap2,
                          const QEL_platform::TRect& Rect1, const QEL_platform::TRect& Rect2, TImgCompareMode Mode) {
  if (Rect1.Width() != Rect2.Width() || Rect1.Height() != Rect2.Height())
    throw EQELMath2Error("image ranges to compare are not of equal size");
  // x from the second bitmap, y from the first, as the pairs of a fit.
  std::vector<double> xs, ys;
  // Rect1 is walked half-open; (x2, y2) is the same offset inside Rect2, and a pair is dropped
  // when either pixel lies off its bitmap.
  for (int32_t y = Rect1.Top; y < Rect1.Bottom; ++y)
    for (int32_t x = Rect1.Left; x < Rect1.Right; ++x) {
      const int32_t x2 = x - Rect1.Left + Rect2.Left, y2 = y - Rect1.Top + Rect2.Top;
      if (!Inside(Bitmap1, x, y) || !Inside(Bitmap2, x2, y2)) continue;
      xs.push_back(Channel(Bitmap2.Pixel(x2, y2), Mode));
      ys.push_back(Channel(Bitmap1.Pixel(x, y), Mode));
    }
  const size_t n = xs.size();
  // Two pairs or fewer give 0.
  if (n <= 2) return 0.0;
  long double sx = 0, sy = 0;
  for (size_t k = 0; k < n; ++k) {
    sx += xs[k];
    sy += ys[k];
  }
  // Two passes: the means first, then the centred sums in long double, so a large common offset
  // does not cancel digits.
  const long double mx = sx / n, my = sy / n;
  long double lxx = 0, lyy = 0, lxy = 0;
  for (size_t k = 0; k < n; ++k) {
    const long double dx = xs[k] - mx, dy = ys[k] - my;
    lxx += dx * dx;
    lyy += dy * dy;
    lxy += dx * dy;
  }
  // A side without spread has no defined coefficient and gives 0.
  if (lxx == 0 || lyy == 0) return 0.0;
  return static_cast<double>(lxy / std::sqrt(lxx * lyy));
}

}  // namespace QEL_math2
