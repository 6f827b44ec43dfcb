// The map view's copies at any scale: into a bitmap, onto the clipboard and
// onto the pages of the platform printer. Each renders the requested part
// of the map into a bitmap of its own through the view's drawing code, with
// the view's magnification, pan offset and picture size swapped for the
// copy's and put back afterwards, so the view on screen is not disturbed.
#include <algorithm>
#include <cmath>
#include <utility>

#include <qel/geo/geomap/geomap.h>
#include <qel/platform/controls/clipboard.h>
#include <qel/platform/controls/printers.h>

namespace QEL_geomap {

using namespace QEL_platform;

namespace {

// PrintIt checks the page count against this before BeginDoc, so a refused scale leaves the
// printer untouched.
constexpr int64_t kMaxPrintPages = 1000;

// std::nearbyint follows the current rounding mode, by default to nearest with halves to the even
// neighbour.
int32_t Rnd(double x) { return static_cast<int32_t>(std::nearbyint(x)); }

// Lets callers give the corners in either order: {50, 40, 10, 20} becomes {10, 20, 50, 40}.
TRect Ordered(TRect R) {
  if (R.Left > R.Right) std::swap(R.Left, R.Right);
  if (R.Top > R.Bottom) std::swap(R.Top, R.Bottom);
  return R;
}

}  // namespace

// The copy is Src scaled by Scale and rounded, e.g. Src 100 x 50 at 0.5 gives a 50 x 25 bitmap.
// The view's state is swapped for the copy's, so DrawPicture draws Src's top-left corner at the
// bitmap's origin. The bitmap is then drawn onto Target at (X, Y).
void TGeoMap::RenderPart(TCanvas& Target, int32_t X, int32_t Y, double Scale, TRect Src) {
  if (!(Scale > 0) || !std::isfinite(Scale))
    throw EQELGeoMapError("Component \"" + Name() + "\": scale of a copy must be a positive number");
  Src = Ordered(Src);
  const double w = std::nearbyint(Src.Width() * Scale), h = std::nearbyint(Src.Height() * Scale);
  // Written as a negation so NaN also ends here; a copy that rounds to no pixel, e.g. 1 pixel at
  // 0.4, draws nothing.
  if (!(w >= 1 && h >= 1)) return;
  // The product is taken in double so that huge sizes cannot overflow before the check, which
  // comes before any allocation.
  if (w * h > static_cast<double>(kMaxRenderPixels))
    throw EQELGeoMapError("Component \"" + Name() + "\": copy of " + std::to_string(static_cast<int64_t>(w)) +
                          " x " + std::to_string(static_cast<int64_t>(h)) + " pixels is too large");
  TBitmap part(static_cast<int32_t>(w), static_cast<int32_t>(h));
  // Swapped in for the copy and restored however the drawing ends (an
  // event handler may throw).
  struct TViewSwap {
    TGeoMap& m;
    double mag;
    TPoint tl;
    // Magnification and offset go back to their saved values; the picture size is not saved but
    // set to zero.
    ~TViewSwap() {
      m.mag_ = mag;
      m.top_left_ = tl;
      m.view_w_ = m.view_h_ = 0;
    }
  } swap{*this, mag_, top_left_};
  mag_ = Scale;
  top_left_ = {Src.Left, Src.Top};
  view_w_ = part.Width();
  view_h_ = part.Height();
  DrawPicture(part.Canvas(), false);
  // Source copy makes the part replace the target's pixels; the target's own mode is put back
  // afterwards.
  const TCopyMode saved = Target.CopyMode();
  Target.SetCopyMode(cmSrcCopy);
  Target.Draw(X, Y, part);
  Target.SetCopyMode(saved);
}

// Bitmap only grows, never shrinks. For example, an empty bitmap with Pos (0, 0) and a region of
// 100 x 80 at scale 2 becomes 200 x 160.
void TGeoMap::CopyToBMP(TBitmap& Bitmap, const TPoint& Pos, double Scale, int32_t Left, int32_t Top, int32_t Right,
                        int32_t Bottom) {
  const TRect src = Ordered({Left, Top, Right, Bottom});
  if (!(Scale > 0) || !std::isfinite(Scale))
    throw EQELGeoMapError("Component \"" + Name() + "\": scale of a copy must be a positive number");
  const double right = Pos.X + std::nearbyint(src.Width() * Scale);
  const double bottom = Pos.Y + std::nearbyint(src.Height() * Scale);
  if (right > Bitmap.Width() || bottom > Bitmap.Height()) {
    // Both products are checked before SetSize, so a copy too large throws with Bitmap unchanged.
    if (right * std::max<double>(bottom, Bitmap.Height()) > static_cast<double>(kMaxRenderPixels) ||
        bottom * std::max<double>(right, Bitmap.Width()) > static_cast<double>(kMaxRenderPixels))
      throw EQELGeoMapError("Component \"" + Name() + "\": copy does not fit into a bitmap");
    Bitmap.SetSize(std::max(Bitmap.Width(), static_cast<int32_t>(right)),
                   std::max(Bitmap.Height(), static_cast<int32_t>(bottom)));
  }
  RenderPart(Bitmap.Canvas(), Pos.X, Pos.Y, Scale, src);
}

void TGeoMap::CopyEntireMapToClipboard() {
  TBitmap b;
  // With no image the clipboard receives an empty bitmap.
  if (img_w_ > 0 && img_h_ > 0) CopyToBMP(b, {0, 0}, 1.0, 0, 0, img_w_, img_h_);
  Clipboard().Assign(&b);
}

// The width is fixed and the height keeps the aspect: rect 200 x 100 with PrintWidth 500 gives 500
// x 250. A degenerate rect or width gives 0 x 0.
void TGeoMap::CalcExtentsOfPrint(const TRect& Rect, int32_t PrintWidth, int32_t& W, int32_t& H) const {
  const TRect r = Ordered(Rect);
  if (r.Width() <= 0 || r.Height() <= 0 || PrintWidth <= 0) {
    W = H = 0;
    return;
  }
  W = PrintWidth;
  H = Rnd(static_cast<double>(PrintWidth) * r.Height() / r.Width());
}

void TGeoMap::CopyToOpenPrinter(int32_t& X, int32_t& Y, double Scale) {
  TCanvas& page = Printer().Canvas();  // EPrinter when no document is open
  RenderPart(page, X, Y, Scale, {0, 0, img_w_, img_h_});
  // Both pen coordinates move past the printed image, e.g. 300 x 200 at scale 2 from (0, 0) leaves
  // (600, 400).
  X += Rnd(img_w_ * Scale);
  Y += Rnd(img_h_ * Scale);
}

void TGeoMap::CopyToOpenPrinter(const TRect& Rect, int32_t X, int32_t Y, int32_t PrintWidth) {
  TCanvas& page = Printer().Canvas();
  const TRect r = Ordered(Rect);
  if (r.Width() <= 0 || r.Height() <= 0 || PrintWidth <= 0) return;
  // Uses the same scale as CalcExtentsOfPrint, so its H is the printed height.
  RenderPart(page, X, Y, static_cast<double>(PrintWidth) / r.Width(), r);
}

void TGeoMap::CopyToOpenPrinter(const TPoint& Pos, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom,
                                int32_t ScalePercent) {
  TCanvas& page = Printer().Canvas();
  // 100 prints one image pixel per page pixel; a non-positive percentage throws in RenderPart.
  RenderPart(page, Pos.X, Pos.Y, ScalePercent / 100.0, {Left, Top, Right, Bottom});
}

// The image is tiled over pages inside half-inch margins. Example: a 4360-pixel-wide area at scale
// 5 holds floor(4360 / 5) = 872 image columns, so a 1000-wide image needs 2 columns of pages.
void TGeoMap::PrintIt(double ScaleF) {
  if (!(ScaleF >= 0) || !std::isfinite(ScaleF))
    throw EQELGeoMapError("Component \"" + Name() + "\": print scale must not be negative");
  if (img_w_ <= 0 || img_h_ <= 0 || image_.Empty()) return;
  TPrinter& p = Printer();
  const int32_t margin = p.PixelsPerInch / 2;
  const int32_t aw = std::max(1, p.PageWidth() - 2 * margin), ah = std::max(1, p.PageHeight() - 2 * margin);
  double s = ScaleF;
  // Scale 0 takes the smaller of the two ratios, so the whole image fits within the margins.
  if (s == 0) s = std::min(static_cast<double>(aw) / img_w_, static_cast<double>(ah) / img_h_);
  // Image pixels per page, at least one so that every page moves on.
  const int32_t tw = static_cast<int32_t>(std::clamp(std::floor(aw / s), 1.0, 1e9));
  const int32_t th = static_cast<int32_t>(std::clamp(std::floor(ah / s), 1.0, 1e9));
  // Counted in 64 bits, because tiles of a single pixel over a large image can exceed 32 bits.
  const int64_t pages = static_cast<int64_t>((img_w_ + tw - 1) / tw) * ((img_h_ + th - 1) / th);
  if (pages > kMaxPrintPages)
    throw EQELGeoMapError("Component \"" + Name() + "\": printing at this scale takes " + std::to_string(pages) +
                          " pages, more than " + std::to_string(kMaxPrintPages));
  p.BeginDoc();
  try {
    bool first = true;
    for (int32_t y = 0; y < img_h_; y += th)
      for (int32_t x = 0; x < img_w_; x += tw) {
        // Pages are separated by NewPage; the first tile uses the page BeginDoc opened.
        if (!first) p.NewPage();
        first = false;
        // The last column and row are cut at the image's edge, so they may be narrower.
        RenderPart(p.Canvas(), margin, margin, s, {x, y, std::min(x + tw, img_w_), std::min(y + th, img_h_)});
      }
  } catch (...) {
    // Any failure aborts the open document before it is passed on.
    p.Abort();
    throw;
  }
  p.EndDoc();
}

}  // namespace QEL_geomap
