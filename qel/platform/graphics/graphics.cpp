/*
 * Rasterises drawing into in-memory bitmaps that hold one 32-bit colour per pixel, kept to the
 * bitmap's pixel format by Reduce: direct formats mask bits and palette formats snap to the
 * nearest palette entry. TPen, TBrush and TFont are value objects copied field by field through
 * Assign, and TCanvas reads them at each drawing call. Each canvas holds a pointer back to its
 * owning bitmap, and all its drawing goes through that bitmap's ScanLine, PlotPixel or Reduce. Pen
 * position and dash phase are shared canvas state: MoveTo resets the phase and LineTo carries it
 * on, so dashes continue across the segments of a polyline. Changing the format or palette clears
 * the reduce cache and re-reduces every stored pixel.
 */
#include <qel/platform/graphics/graphics.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <qel/platform/graphics/screen.h>

namespace QEL_platform {

namespace {

// The light theme behind the system colour numbers 0 .. 24.
constexpr std::array<TColor, 25> kSystemColors = {
    0xC8C8C8,  // scroll bar
    0x808000,  // desktop
    0x800000,  // active caption
    0x808080,  // inactive caption
    0xC0C0C0,  // menu
    0xFFFFFF,  // window
    0x000000,  // window frame
    0x000000,  // menu text
    0x000000,  // window text
    0xFFFFFF,  // caption text
    0xC0C0C0,  // active border
    0xC0C0C0,  // inactive border
    0x808080,  // application work space
    0x800000,  // highlight
    0xFFFFFF,  // highlight text
    0xC0C0C0,  // button face
    0x808080,  // button shadow
    0x808080,  // grey text
    0x000000,  // button text
    0xC0C0C0,  // inactive caption text
    0xFFFFFF,  // button highlight
    0x000000,  // 3-D dark shadow
    0xDFDFDF,  // 3-D light
    0x000000,  // tooltip text
    0xE1FFFF,  // tooltip background
};

// Raster operation of the pen mode on destination d and pen colour p; the inverting modes set the
// high byte as well, which the callers' Reduce strips; an unlisted mode falls back to the plain
// pen colour.
TColor Combine(TColor d, TColor p, TPenMode mode) {
  switch (mode) {
    case pmCopy: return p;
    case pmNotCopy: return ~p;
    case pmXor: return d ^ p;
    case pmNotXor: return ~(d ^ p);
    case pmNot: return ~d;
    case pmMask: return d & p;
    case pmMerge: return d | p;
    case pmBlack: return 0;
    case pmWhite: return 0xFFFFFF;
    case pmNop: return d;
  }
  return p;
}

// Same scheme for copy modes with s as the source pixel; an unlisted mode falls back to the source
// colour.
TColor CombineCopy(TColor d, TColor s, TCopyMode mode) {
  switch (mode) {
    case cmSrcCopy: return s;
    case cmSrcAnd: return d & s;
    case cmSrcPaint: return d | s;
    case cmSrcInvert: return d ^ s;
    case cmNotSrcCopy: return ~s;
    case cmDstInvert: return ~d;
    case cmBlackness: return 0;
    case cmWhiteness: return 0xFFFFFF;
  }
  return s;
}

// Dash patterns of thin pens: lengths of alternating on and off runs.
const std::vector<int>& DashPattern(TPenStyle style) {
  // Lengths count Bresenham steps of one pixel, e.g. psDash is 18 pixels on and 6 off; the empty
  // kSolid means no gaps.
  static const std::vector<int> kDash = {18, 6}, kDot = {3, 3}, kDashDot = {9, 6, 3, 6},
                                kDashDotDot = {9, 3, 3, 3, 3, 3}, kSolid = {};
  switch (style) {
    case psDash: return kDash;
    case psDot: return kDot;
    case psDashDot: return kDashDot;
    case psDashDotDot: return kDashDotDot;
    default: return kSolid;
  }
}

// Even indices are on runs and odd indices off runs. Example: kDashDot has total 24, so phase 40
// gives pos 16; 16-9 leaves 7, 7-6 leaves 1, and 1 < 3 at index 2 means on.
bool PatternOn(const std::vector<int>& pattern, int32_t phase) {
  if (pattern.empty()) return true;
  int total = 0;
  for (int n : pattern) total += n;
  int pos = phase % total;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pos < pattern[i]) return i % 2 == 0;
    pos -= pattern[i];
  }
  return true;
}

// Whether the centre of pixel (i, j) lies inside the ellipse inscribed in
// the box [x1, x2] x [y1, y2] (exact integer test on doubled coordinates).
bool InEllipse(int64_t i, int64_t j, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  // 128-bit arithmetic because the test multiplies four extents together, which can overflow 64
  // bits for large boxes.
  __int128 w = x2 - x1, h = y2 - y1;
  if (w <= 0 || h <= 0) return false;
  // Doubled pixel centre is 2i+1 and doubled box centre is x1+x2, so the test is (dx/w)^2 +
  // (dy/h)^2 <= 1 cleared of fractions. For a 4x4 box, pixel (0,0) gives 9*16 + 9*16 = 288 > 256
  // and is outside.
  __int128 dx = 2 * i + 1 - (x1 + x2), dy = 2 * j + 1 - (y1 + y2);
  return dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
}

// The columns [lo, hi] of row j inside that ellipse; false when none.
bool EllipseSpan(int64_t j, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t& lo, int64_t& hi) {
  // Degenerate boxes and rows outside [y1, y2) have no span.
  if (x2 <= x1 || y2 <= y1 || j < y1 || j >= y2) return false;
  double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0, rx = (x2 - x1) / 2.0, ry = (y2 - y1) / 2.0;
  // The half width at the row centre comes from the ellipse equation in floating point and serves
  // only as a first guess.
  double t = (j + 0.5 - cy) / ry;
  double half = rx * std::sqrt(std::max(0.0, 1 - t * t));
  int64_t c = static_cast<int64_t>(std::floor(cx - 0.5));
  // The guess is widened by one column on each side, then the loops below trim it with the exact
  // InEllipse test, so the returned ends agree with that test.
  lo = static_cast<int64_t>(std::floor(cx - half - 0.5)) - 1;
  hi = static_cast<int64_t>(std::ceil(cx + half - 0.5)) + 1;
  lo = std::max(lo, x1);
  hi = std::min(hi, x2 - 1);
  while (lo <= hi && !InEllipse(lo, j, x1, y1, x2, y2)) ++lo;
  while (hi >= lo && !InEllipse(hi, j, x1, y1, x2, y2)) --hi;
  (void)c;
  return lo <= hi;
}

// Puts a pair into ascending order so that rectangles may be given by either pair of corners.
void Order(int32_t& a, int32_t& b) {
  if (b < a) std::swap(a, b);
}

}  // namespace

// The system-colour check comes first: the high byte marks it and the low byte indexes the table,
// with indices past 24 giving black. clNone resolves to white and clDefault to black; any other
// colour just loses its high byte.
TColor ColorToRGB(TColor Color) {
  if ((Color & 0xFF000000u) == clSystemColor) {
    uint32_t n = Color & 0xFF;
    return n < kSystemColors.size() ? kSystemColors[n] : 0;
  }
  if (Color == clNone) return clWhite;
  if (Color == clDefault) return clBlack;
  return Color & 0xFFFFFF;
}

// ---------------------------------------------------------------------------

void TPen::Assign(const TPersistent* Source) {
  // Copies every field and calls Changed once; non-pen sources go to the base Assign.
  if (auto* p = dynamic_cast<const TPen*>(Source)) {
    color_ = p->color_;
    width_ = p->width_;
    style_ = p->style_;
    mode_ = p->mode_;
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}

void TBrush::Assign(const TPersistent* Source) {
  if (auto* b = dynamic_cast<const TBrush*>(Source)) {
    color_ = b->color_;
    style_ = b->style_;
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}

// Pixels per inch are taken from the screen once, at construction, and scale between point size
// and pixel height.
TFont::TFont() : ppi_(Screen().PixelsPerInch()) {}

int32_t TFont::Height() const {
  // size_ is in points; e.g. 10 pt at 96 ppi is 13.33, which rounds to 13 pixels. The sign of
  // size_ is ignored.
  return static_cast<int32_t>(std::lround(std::abs(size_) * static_cast<double>(ppi_) / 72.0));
}

void TFont::SetHeight(int32_t Value) {
  // Inverse conversion, which need not round-trip: SetHeight(14) at 96 ppi stores lround(10.5) =
  // 11 pt, and Height then returns 15.
  size_ = static_cast<int32_t>(std::lround(std::abs(Value) * 72.0 / ppi_));
  Changed();
}

void TFont::Assign(const TPersistent* Source) {
  if (auto* f = dynamic_cast<const TFont*>(Source)) {
    name_ = f->name_;
    size_ = f->size_;
    // ppi_ is copied too, so the copy reports the same Height as its source.
    ppi_ = f->ppi_;
    color_ = f->color_;
    style_ = f->style_;
    orientation_ = f->orientation_;
    quality_ = f->quality_;
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}

// ---------------------------------------------------------------------------

std::vector<TColor> DefaultPalette(TPixelFormat Format) {
  // The 16 basic colours double as the 4-bit palette and as the head of the 8-bit one.
  static const std::vector<TColor> kBasic = {clBlack, clMaroon, clGreen,  clOlive, clNavy,    clPurple,
                                             clTeal,  clGray,   clSilver, clRed,   clLime,    clYellow,
                                             clBlue,  clFuchsia, clAqua,  clWhite};
  switch (Format) {
    case pf1bit: return {clBlack, clWhite};
    case pf4bit: return kBasic;
    // 8-bit palette: 16 basic colours, a 6x6x6 cube in steps of 51 (0..255), then 24 greys from 10
    // to 240, giving 256 entries. Other formats get an empty palette, meaning direct colour.
    case pf8bit: {
      std::vector<TColor> p = kBasic;
      for (int b = 0; b < 6; ++b)
        for (int g = 0; g < 6; ++g)
          for (int r = 0; r < 6; ++r) p.push_back(RGB(r * 51, g * 51, b * 51));
      for (int i = 1; i <= 24; ++i) p.push_back(RGB(i * 10, i * 10, i * 10));
      return p;
    }
    default: return {};
  }
}

// The canvas is created with the bitmap and points back to it, so Canvas() is usable on an empty
// bitmap.
TBitmap::TBitmap() : canvas_(std::make_unique<TCanvas>(this)) {}

// Setting the format first means SetSize fills with white already reduced to the requested format.
TBitmap::TBitmap(int32_t Width, int32_t Height, TPixelFormat Format) : TBitmap() {
  SetPixelFormat(Format);
  SetSize(Width, Height);
}

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int32_t Width, int32_t Height) {
  // Negative sizes clamp to 0, and an unchanged size keeps the pixels untouched.
  Width = std::max(Width, 0);
  Height = std::max(Height, 0);
  if (Width == width_ && Height == height_) return;
  // New area starts as reduced white; the size_t cast keeps the product from overflowing int32.
  std::vector<uint32_t> next(static_cast<size_t>(Width) * Height, Reduce(clWhite));
  // Only the overlapping top-left block is copied, row by row, because old and new rows differ in
  // stride. Example: 4x3 to 2x5 copies 2 columns of 3 rows, and rows 3 and 4 stay white.
  int32_t cw = std::min(Width, width_), ch = std::min(Height, height_);
  for (int32_t y = 0; y < ch; ++y)
    std::copy_n(pixels_.begin() + static_cast<size_t>(y) * width_, cw,
                next.begin() + static_cast<size_t>(y) * Width);
  pixels_ = std::move(next);
  width_ = Width;
  height_ = Height;
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  // Formats up to pf8bit count as palette formats. The call does nothing when the format is
  // unchanged and the palette's presence already matches, so a custom palette survives re-setting
  // the same format.
  if (Value == format_ && (palette_.size() > 0) == (Value <= pf8bit)) return;
  format_ = Value;
  palette_ = DefaultPalette(Value);
  // Cached entries refer to the old palette, so they must go before the pixels are re-reduced;
  // re-reduction is lossy.
  reduce_cache_.clear();
  for (uint32_t& p : pixels_) p = Reduce(p);
}

void TBitmap::SetPalette(const std::vector<TColor>& Colors) {
  // Ignored for direct formats and for an empty list; the high byte of each entry is stripped so
  // that it compares with masked colours.
  if (format_ > pf8bit || Colors.empty()) return;
  palette_.clear();
  for (TColor c : Colors) palette_.push_back(c & 0xFFFFFF);
  reduce_cache_.clear();
  for (uint32_t& p : pixels_) p = Reduce(p);
}

// Direct formats only mask: pf15bit keeps the top five bits of each channel. Palette formats take
// the entry with the least squared RGB distance, keeping the first entry on ties, or 0 when the
// palette is empty.
TColor TBitmap::Reduce(TColor Color) const {
  Color &= 0xFFFFFF;
  switch (format_) {
    case pf24bit:
    case pf32bit: return Color;
    case pf15bit: return Color & 0xF8F8F8;
    default: break;
  }
  // Nearest palette entry; a small direct-mapped cache keeps repeated colours cheap.
  if (reduce_cache_.empty()) reduce_cache_.assign(1024, {0xFFFFFFFFu, 0});
  // A multiplicative hash picks one of 1024 slots; a collision simply overwrites the slot.
  auto& slot = reduce_cache_[(Color * 2654435761u) >> 22];
  if (slot.first == Color) return slot.second;
  TColor best = palette_.empty() ? 0 : palette_[0];
  int64_t best_d = INT64_MAX;
  for (TColor p : palette_) {
    int64_t dr = int64_t(GetRValue(p)) - GetRValue(Color), dg = int64_t(GetGValue(p)) - GetGValue(Color),
            db = int64_t(GetBValue(p)) - GetBValue(Color);
    int64_t d = dr * dr + dg * dg + db * db;
    if (d < best_d) {
      best_d = d;
      best = p;
    }
  }
  slot = {Color, best};
  return best;
}

// Off-bitmap reads return the clNone sentinel; stored pixels are already reduced.
TColor TBitmap::Pixel(int32_t X, int32_t Y) const {
  if (X < 0 || Y < 0 || X >= width_ || Y >= height_) return clNone;
  return pixels_[static_cast<size_t>(Y) * width_ + X];
}

void TBitmap::SetPixel(int32_t X, int32_t Y, TColor Color) {
  if (X < 0 || Y < 0 || X >= width_ || Y >= height_) return;
  // System colours are resolved to RGB before reduction, and off-bitmap writes are dropped.
  pixels_[static_cast<size_t>(Y) * width_ + X] = Reduce(ColorToRGB(Color));
}

uint32_t* TBitmap::ScanLine(int32_t Y) {
  // Rows are contiguous and row-major, width_ pixels each; out-of-range rows and zero width give
  // nullptr, which every caller here checks.
  if (Y < 0 || Y >= height_ || width_ == 0) return nullptr;
  return pixels_.data() + static_cast<size_t>(Y) * width_;
}

const uint32_t* TBitmap::ScanLine(int32_t Y) const {
  if (Y < 0 || Y >= height_ || width_ == 0) return nullptr;
  return pixels_.data() + static_cast<size_t>(Y) * width_;
}

void TBitmap::Assign(const TPersistent* Source) {
  if (auto* b = dynamic_cast<const TBitmap*>(Source)) {
    if (b == this) return;
    width_ = b->width_;
    height_ = b->height_;
    format_ = b->format_;
    palette_ = b->palette_;
    pixels_ = b->pixels_;
    // The palette may have changed, so cached matches are stale; the canvas is not copied and
    // keeps pointing at this bitmap.
    reduce_cache_.clear();
    return;
  }
  TPersistent::Assign(Source);
}

void TBitmap::SetPixels(int32_t Width, int32_t Height, TPixelFormat Format, std::vector<uint32_t> Pixels,
                        std::vector<TColor> Palette) {
  // Throws EInvalidGraphic when the pixel count is not Width*Height. An empty palette means the
  // format's default, and the given pixels are reduced to the format.
  if (Width < 0 || Height < 0 || Pixels.size() != static_cast<size_t>(Width) * Height)
    throw EInvalidGraphic("TBitmap.SetPixels: pixel count does not match the size");
  width_ = Width;
  height_ = Height;
  format_ = Format;
  palette_ = Palette.empty() ? DefaultPalette(Format) : std::move(Palette);
  pixels_ = std::move(Pixels);
  reduce_cache_.clear();
  for (uint32_t& p : pixels_) p = Reduce(p);
}

// ---------------------------------------------------------------------------

TCanvas::TCanvas(TBitmap* Owner) : owner_(Owner) {}

// Rows are clipped through ScanLine and columns here; the result of the pen mode is reduced before
// it is stored.
void TCanvas::PlotPixel(int32_t X, int32_t Y, TColor Color, TPenMode Mode) {
  uint32_t* row = owner_->ScanLine(Y);
  if (!row || X < 0 || X >= owner_->Width()) return;
  row[X] = owner_->Reduce(Combine(row[X], Color, Mode));
}

TColor TCanvas::Pixel(int32_t X, int32_t Y) const { return owner_->Pixel(X, Y); }

void TCanvas::SetPixel(int32_t X, int32_t Y, TColor Color) { owner_->SetPixel(X, Y, Color); }

// Resetting the phase makes each new path start with an on run.
void TCanvas::MoveTo(int32_t X, int32_t Y) {
  pen_pos_ = {X, Y};
  dash_phase_ = 0;
}

// Plots a single pixel; pen width is handled by DrawSegment.
void TCanvas::StampPen(int32_t x, int32_t y, TColor rgb) {
  PlotPixel(x, y, rgb, pen_.Mode());
}

void TCanvas::DrawSegment(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool include_end) {
  if (pen_.Style() == psClear) return;
  TColor rgb = ColorToRGB(pen_.Color());
  int32_t w = pen_.Width();
  // Bresenham path from (x0, y0) towards (x1, y1).
  std::vector<TPoint> path;
  // dy is kept negative, as the all-octant Bresenham error form err = dx + dy requires.
  int64_t dx = std::abs(int64_t(x1) - x0), dy = -std::abs(int64_t(y1) - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int64_t err = dx + dy;
  int64_t x = x0, y = y0;
  // Only the part that can touch the bitmap matters; long lines far outside
  // are walked but not stored.
  const int64_t margin = std::max(w, 1) + 1;
  // A wide pen's disc reaches about w/2 from its centre, so points up to w+1 outside the bitmap
  // are still kept.
  auto visible = [&](int64_t px, int64_t py) {
    return px >= -margin && py >= -margin && px < owner_->Width() + margin && py < owner_->Height() + margin;
  };
  while (true) {
    bool at_end = x == x1 && y == y1;
    // Leaving out the end point lets consecutive LineTo segments share a vertex without plotting
    // it twice.
    if (at_end && !include_end) break;
    if (w <= 1) {
      if (visible(x, y) && PatternOn(DashPattern(pen_.Style()), dash_phase_))
        path.push_back({int32_t(x), int32_t(y)});
      // The phase advances on every step, even steps that are clipped or off, so the dash layout
      // does not depend on clipping.
      ++dash_phase_;
    } else if (visible(x, y)) {
      path.push_back({int32_t(x), int32_t(y)});
    }
    if (at_end) break;
    // e2 decides whether to step in x, in y or in both on this iteration.
    int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  if (w <= 1) {
    for (const TPoint& p : path) StampPen(p.X, p.Y, rgb);
    return;
  }
  // Wide pens: a disc of diameter w at every point, each pixel touched once
  // so that XOR drawing stays reversible. Wide lines keep their end point.
  if (!include_end) path.push_back({x1, y1});
  // The disc is every pixel of a w×w box whose centre lies in the inscribed circle, offset by w/2.
  // Example: w = 3 keeps all 9 pixels, while w = 4 drops the 4 corners and keeps 12, with offsets
  // -2..1.
  std::vector<TPoint> disc;
  int32_t h = w / 2;
  for (int32_t j = 0; j < w; ++j)
    for (int32_t i = 0; i < w; ++i)
      if (InEllipse(i, j, 0, 0, w, w)) disc.push_back({i - h, j - h});
  std::vector<int64_t> keys;
  for (const TPoint& p : path)
    for (const TPoint& d : disc) {
      int64_t px = int64_t(p.X) + d.X, py = int64_t(p.Y) + d.Y;
      if (px < 0 || py < 0 || px >= owner_->Width() || py >= owner_->Height()) continue;
      // Each covered pixel becomes a linear index; sorting and removing duplicates merges
      // overlapping discs before stamping.
      keys.push_back(py * owner_->Width() + px);
    }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  for (int64_t k : keys) StampPen(int32_t(k % owner_->Width()), int32_t(k / owner_->Width()), rgb);
}

void TCanvas::LineTo(int32_t X, int32_t Y) {
  // The end point is not drawn but becomes the new pen position, and the dash phase carries on.
  DrawSegment(pen_pos_.X, pen_pos_.Y, X, Y, false);
  pen_pos_ = {X, Y};
}

void TCanvas::Polyline(const std::vector<TPoint>& Points) {
  if (Points.empty()) return;
  // Only the pen position is restored afterwards; the dash phase stays as the last segment left
  // it. Thin pens leave the final point undrawn.
  TPoint keep = pen_pos_;
  MoveTo(Points[0].X, Points[0].Y);
  for (size_t i = 1; i < Points.size(); ++i) LineTo(Points[i].X, Points[i].Y);
  pen_pos_ = keep;
}

// Inclusive, clipped columns. The pen's mode applies here even when the colour is a brush colour.
void TCanvas::FillSpan(int32_t y, int32_t x0, int32_t x1, TColor rgb) {
  uint32_t* row = owner_->ScanLine(y);
  if (!row) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, owner_->Width() - 1);
  TPenMode mode = pen_.Mode();
  if (mode == pmCopy) {  // the usual fill: one colour, reduced once
    if (x0 <= x1) std::fill(row + x0, row + x1 + 1, owner_->Reduce(rgb));
    return;
  }
  for (int32_t x = x0; x <= x1; ++x) row[x] = owner_->Reduce(Combine(row[x], rgb, mode));
}

void TCanvas::Polygon(const std::vector<TPoint>& Points) {
  if (Points.empty()) return;
  // Only solid brushes with at least three points fill; a two-point polygon just draws its outline
  // back and forth.
  if (brush_.Style() == bsSolid && Points.size() >= 3) {
    TColor rgb = ColorToRGB(brush_.Color());
    int32_t ymin = Points[0].Y, ymax = Points[0].Y;
    for (const TPoint& p : Points) {
      ymin = std::min(ymin, p.Y);
      ymax = std::max(ymax, p.Y);
    }
    ymin = std::max(ymin, 0);
    ymax = std::min(ymax, owner_->Height() - 1);
    std::vector<double> xs;
    for (int32_t j = ymin; j <= ymax; ++j) {
      double yc = j + 0.5;
      xs.clear();
      for (size_t i = 0; i < Points.size(); ++i) {
        const TPoint& a = Points[i];
        const TPoint& b = Points[(i + 1) % Points.size()];
        double ay = a.Y + 0.5, by = b.Y + 0.5;  // vertices sit at pixel centres
        // The half-open test counts a vertex shared by two edges once and never picks horizontal
        // edges, so the crossings pair up even-odd.
        if ((ay <= yc && by > yc) || (by <= yc && ay > yc)) {
          double ax = a.X + 0.5, bx = b.X + 0.5;
          xs.push_back(ax + (yc - ay) * (bx - ax) / (by - ay));
        }
      }
      std::sort(xs.begin(), xs.end());
      for (size_t k = 0; k + 1 < xs.size(); k += 2) {
        // A pixel is filled when its centre lies in [xs[k], xs[k+1]). Example: crossings 2.5 and
        // 6.5 give columns 2..5, leaving the right column for the outline.
        int32_t x0 = static_cast<int32_t>(std::ceil(xs[k] - 0.5));
        int32_t x1 = static_cast<int32_t>(std::ceil(xs[k + 1] - 0.5)) - 1;
        if (x0 <= x1) FillSpan(j, x0, x1, rgb);
      }
    }
  }
  TPoint keep = pen_pos_;
  MoveTo(Points[0].X, Points[0].Y);
  for (size_t i = 1; i < Points.size(); ++i) LineTo(Points[i].X, Points[i].Y);
  LineTo(Points[0].X, Points[0].Y);
  // A zero-length LineTo draws nothing for a thin pen, so a single point is drawn with its end
  // included.
  if (Points.size() == 1) DrawSegment(Points[0].X, Points[0].Y, Points[0].X, Points[0].Y, true);
  pen_pos_ = keep;
}

void TCanvas::Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  Order(X1, X2);
  Order(Y1, Y2);
  if (X1 == X2 || Y1 == Y2) return;
  // Right and bottom are exclusive. The brush fills only inside a border of the pen width, or
  // fills the whole box when the pen is clear.
  int32_t w = pen_.Style() == psClear ? 0 : std::max(pen_.Width(), 1);
  if (brush_.Style() == bsSolid) {
    TColor rgb = ColorToRGB(brush_.Color());
    for (int32_t y = Y1 + w; y < Y2 - w; ++y) FillSpan(y, X1 + w, X2 - 1 - w, rgb);
  }
  if (w == 0) return;
  if (w == 1 && pen_.Style() != psSolid && pen_.Style() != psInsideFrame) {
    // Dashed outlines follow the border clockwise like a closed polyline.
    TPoint keep = pen_pos_;
    MoveTo(X1, Y1);
    LineTo(X2 - 1, Y1);
    LineTo(X2 - 1, Y2 - 1);
    LineTo(X1, Y2 - 1);
    LineTo(X1, Y1);
    pen_pos_ = keep;
    return;
  }
  TColor rgb = ColorToRGB(pen_.Color());
  for (int32_t y = Y1; y < Y2; ++y) {
    // Example: (0,0,10,6) with w = 2 gives full rows 0, 1, 4 and 5, and columns 0–1 and 8–9 in
    // rows 2 and 3.
    if (y < Y1 + w || y >= Y2 - w) {
      FillSpan(y, X1, X2 - 1, rgb);
    } else {
      // The min and max stop the two side bands from overlapping when the box is narrower than 2w.
      // Example: width 3 with w = 2 gives columns 0..1 and 2..2.
      FillSpan(y, X1, std::min(X1 + w, X2) - 1, rgb);
      FillSpan(y, std::max(X2 - w, X1 + w), X2 - 1, rgb);
    }
  }
}

void TCanvas::FillRect(const TRect& R) {
  int32_t x1 = R.Left, x2 = R.Right, y1 = R.Top, y2 = R.Bottom;
  Order(x1, x2);
  Order(y1, y2);
  // Any brush style except bsClear fills solid. The colour is reduced once and written directly,
  // ignoring the pen mode.
  if (brush_.Style() == bsClear) return;
  TColor rgb = owner_->Reduce(ColorToRGB(brush_.Color()));
  y1 = std::max(y1, 0);
  y2 = std::min(y2, owner_->Height());
  x1 = std::max(x1, 0);
  x2 = std::min(x2, owner_->Width());
  // std::max gives an empty range when clipping leaves x2 below x1.
  for (int32_t y = y1; y < y2; ++y) std::fill(owner_->ScanLine(y) + x1, owner_->ScanLine(y) + std::max(x1, x2), rgb);
}

void TCanvas::FrameRect(const TRect& R) {
  int32_t x1 = R.Left, x2 = R.Right, y1 = R.Top, y2 = R.Bottom;
  Order(x1, x2);
  Order(y1, y2);
  if (x1 == x2 || y1 == y2) return;
  // One-pixel frame in the brush colour using pmCopy. The guards keep a one-wide or one-high box
  // from plotting an edge twice, and the vertical loop skips corners already drawn.
  TColor rgb = ColorToRGB(brush_.Color());
  for (int32_t x = x1; x < x2; ++x) {
    PlotPixel(x, y1, rgb, pmCopy);
    if (y2 - 1 != y1) PlotPixel(x, y2 - 1, rgb, pmCopy);
  }
  for (int32_t y = y1 + 1; y < y2 - 1; ++y) {
    PlotPixel(x1, y, rgb, pmCopy);
    if (x2 - 1 != x1) PlotPixel(x2 - 1, y, rgb, pmCopy);
  }
}

void TCanvas::Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  Order(X1, X2);
  Order(Y1, Y2);
  if (X1 == X2 || Y1 == Y2) return;
  int32_t w = pen_.Style() == psClear ? 0 : std::max(pen_.Width(), 1);
  TColor pen_rgb = ColorToRGB(pen_.Color()), brush_rgb = ColorToRGB(brush_.Color());
  bool fill = brush_.Style() == bsSolid;
  int32_t ylo = std::max(Y1, 0), yhi = std::min(Y2, owner_->Height());
  const std::vector<int>& pattern = DashPattern(w == 1 ? pen_.Style() : psSolid);
  for (int32_t j = ylo; j < yhi; ++j) {
    int64_t olo, ohi;
    if (!EllipseSpan(j, X1, Y1, X2, Y2, olo, ohi)) continue;
    int64_t ilo = 1, ihi = 0;
    // The pen ring is the outer span minus the span of the box inset by w. When that inner box
    // collapses, the whole outer span is pen; with no pen, inner equals outer, so the brush covers
    // it all.
    bool inner = w > 0 ? EllipseSpan(j, int64_t(X1) + w, int64_t(Y1) + w, int64_t(X2) - w, int64_t(Y2) - w, ilo, ihi)
                       : (ilo = olo, ihi = ohi, true);
    // Clamping to -1 and the width keeps the int32 narrowing in range; FillSpan and PlotPixel clip
    // the rest.
    if (inner && fill) FillSpan(j, int32_t(std::max<int64_t>(ilo, -1)), int32_t(std::min<int64_t>(ihi, owner_->Width())), brush_rgb);
    if (w == 0) continue;
    int64_t a = std::max<int64_t>(olo, -1), b = std::min<int64_t>(ohi, owner_->Width());
    for (int64_t x = a; x <= b; ++x) {
      if (inner && x >= ilo && x <= ihi) continue;
      // Thin dashed pens use x + j as the phase, not the arc length; the mask keeps the phase
      // non-negative.
      if (!pattern.empty() && !PatternOn(pattern, int32_t((x + j) & 0x7FFFFFFF))) continue;
      PlotPixel(int32_t(x), j, pen_rgb, pen_.Mode());
    }
  }
}

void TCanvas::Draw(int32_t X, int32_t Y, const TBitmap& Graphic) {
  // Draws the whole bitmap at (X, Y) at its own size, so the copy mode applies but no scaling
  // happens.
  CopyRect(Rect(X, Y, X + Graphic.Width(), Y + Graphic.Height()), Graphic.Canvas(),
           Rect(0, 0, Graphic.Width(), Graphic.Height()));
}

void TCanvas::StretchDraw(const TRect& Dest, const TBitmap& Graphic) {
  // Draws the whole bitmap scaled to Dest, using the current stretch mode.
  CopyRect(Dest, Graphic.Canvas(), Rect(0, 0, Graphic.Width(), Graphic.Height()));
}

void TCanvas::CopyRect(const TRect& Dest, const TCanvas& Canvas, const TRect& Source) {
  TRect d = Dest, s = Source;
  Order(d.Left, d.Right);
  Order(d.Top, d.Bottom);
  Order(s.Left, s.Right);
  Order(s.Top, s.Bottom);
  int64_t dw = d.Width(), dh = d.Height(), sw = s.Width(), sh = s.Height();
  // Any empty rectangle copies nothing. The snapshot keeps overlapping reads on the original
  // pixels.
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;
  const TBitmap& src_bmp = *Canvas.owner_;
  // Copying a bitmap onto itself reads from a snapshot.
  TBitmap snapshot;
  const TBitmap* src = &src_bmp;
  if (src == owner_) {
    snapshot.Assign(&src_bmp);
    src = &snapshot;
  }
  int64_t W = src->Width(), H = src->Height();
  int32_t dx0 = std::max<int32_t>(d.Left, 0), dx1 = std::min<int32_t>(d.Right, owner_->Width());
  int32_t dy0 = std::max<int32_t>(d.Top, 0), dy1 = std::min<int32_t>(d.Bottom, owner_->Height());
  if (dx0 >= dx1 || dy0 >= dy1) return;

  // What Reduce amounts to in the direct-colour formats (0: a palette).
  const TPixelFormat f = owner_->PixelFormat();
  const uint32_t mask = f == pf15bit ? 0xF8F8F8u : f == pf24bit || f == pf32bit ? 0xFFFFFFu : 0;
  // The fast path needs equal sizes, cmSrcCopy and a direct-colour target, where masking matches
  // Reduce.
  if (dw == sw && dh == sh && copy_mode_ == cmSrcCopy && mask != 0) {
    // One to one into a direct-colour bitmap, the common case of drawing a
    // buffer onto a surface: whole rows, no per-pixel dispatch (the general
    // loop below gives the same pixels).
    const int64_t shift_x = s.Left - d.Left, shift_y = s.Top - d.Top;
    // The columns are limited so that the source column x + shift_x stays within [0, W).
    const int32_t x0 = int32_t(std::max<int64_t>(dx0, -shift_x)), x1 = int32_t(std::min<int64_t>(dx1, W - shift_x));
    if (x0 >= x1) return;
    for (int32_t y = dy0; y < dy1; ++y) {
      const int64_t sy = y + shift_y;
      if (sy < 0 || sy >= H) continue;
      const uint32_t* srow = src->ScanLine(int32_t(sy));
      uint32_t* drow = owner_->ScanLine(y);
      for (int32_t x = x0; x < x1; ++x) drow[x] = srow[x + shift_x] & mask;
    }
    return;
  }
  if (stretch_mode_ == smNearest || (dw == sw && dh == sh)) {
    // Source pixel of destination pixel k: floor((k + 1/2) * sw / dw).
    std::vector<int64_t> sxs(dx1 - dx0);
    // x - d.Left is never negative here, so integer division floors. Example: sw = 4, dw = 2 picks
    // sources 1 and 3; sw = 2, dw = 4 picks 0, 0, 1, 1.
    for (int32_t x = dx0; x < dx1; ++x) sxs[x - dx0] = s.Left + ((2 * (x - d.Left) + 1) * sw) / (2 * dw);
    for (int32_t y = dy0; y < dy1; ++y) {
      int64_t sy = s.Top + ((2 * (y - d.Top) + 1) * sh) / (2 * dh);
      if (sy < 0 || sy >= H) continue;
      const uint32_t* srow = src->ScanLine(int32_t(sy));
      uint32_t* drow = owner_->ScanLine(y);
      if (copy_mode_ == cmSrcCopy && mask != 0) {  // a plain copy: the mask is all Reduce does
        for (int32_t x = dx0; x < dx1; ++x) {
          int64_t sx = sxs[x - dx0];
          if (sx >= 0 && sx < W) drow[x] = srow[sx] & mask;
        }
        continue;
      }
      for (int32_t x = dx0; x < dx1; ++x) {
        int64_t sx = sxs[x - dx0];
        if (sx < 0 || sx >= W) continue;
        drow[x] = owner_->Reduce(CombineCopy(drow[x], srow[sx], copy_mode_));
      }
    }
    return;
  }
  // Area averaging: each destination pixel takes the mean of the source area
  // it covers, weighted by the covered fraction of every source pixel. The
  // taps of all destination columns sit in one array and the rows of a
  // destination row are looked up once; the sums run in the order of the
  // plain double loop over rows and columns, so the pixels do not depend on
  // this layout.
  struct Tap {
    int64_t index;
    double weight;
  };
  // Destination k covers the source interval [a, b), and each source index is weighted by its
  // overlap. Example: sw = 3, dw = 2 gives k = 0 taps 0 (weight 1) and 1 (weight 0.5). Indices
  // outside the source and near-zero weights are dropped.
  auto add_taps = [](std::vector<Tap>& t, int64_t k, int64_t from, int64_t slen, int64_t dlen, int64_t limit) {
    double a = from + double(k) * slen / dlen, b = from + double(k + 1) * slen / dlen;
    for (int64_t i = int64_t(std::floor(a)); i < b; ++i) {
      if (i < 0 || i >= limit) continue;
      double wgt = std::min<double>(b, i + 1) - std::max<double>(a, i);
      if (wgt > 1e-12) t.push_back({i, wgt});
    }
  };
  std::vector<Tap> xtaps;
  // Taps of column x are xtaps[xfirst[x-dx0] .. xfirst[x-dx0+1]).
  std::vector<size_t> xfirst(size_t(dx1 - dx0) + 1);
  for (int32_t x = dx0; x < dx1; ++x) {
    xfirst[size_t(x - dx0)] = xtaps.size();
    add_taps(xtaps, x - d.Left, s.Left, sw, dw, W);
  }
  xfirst.back() = xtaps.size();
  std::vector<Tap> yt;
  std::vector<const uint32_t*> rows;
  for (int32_t y = dy0; y < dy1; ++y) {
    yt.clear();
    add_taps(yt, y - d.Top, s.Top, sh, dh, H);
    if (yt.empty()) continue;
    rows.clear();
    for (const Tap& ty : yt) rows.push_back(src->ScanLine(int32_t(ty.index)));
    uint32_t* drow = owner_->ScanLine(y);
    for (int32_t x = dx0; x < dx1; ++x) {
      const Tap* tx0 = xtaps.data() + xfirst[size_t(x - dx0)];
      const Tap* tx1 = xtaps.data() + xfirst[size_t(x - dx0) + 1];
      // Columns that cover no source pixel are left unchanged.
      if (tx0 == tx1) continue;
      double r = 0, g = 0, b = 0, total = 0;
      for (size_t j = 0; j < yt.size(); ++j) {
        const uint32_t* srow = rows[j];
        const double wy = yt[j].weight;
        for (const Tap* t = tx0; t != tx1; ++t) {
          double wgt = wy * t->weight;
          uint32_t c = srow[t->index];
          r += wgt * GetRValue(c);
          g += wgt * GetGValue(c);
          b += wgt * GetBValue(c);
          total += wgt;
        }
      }
      // Dividing by total renormalises partial coverage at source edges; total is positive because
      // every kept weight exceeds 1e-12.
      TColor c = RGB(uint32_t(std::lround(r / total)), uint32_t(std::lround(g / total)),
                     uint32_t(std::lround(b / total)));
      drow[x] = owner_->Reduce(CombineCopy(drow[x], c, copy_mode_));
    }
  }
}

}  // namespace QEL_platform
