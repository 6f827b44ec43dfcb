// Raster drawing: colours, pens, brushes, fonts, canvases and bitmaps.
//
// A TBitmap holds Width x Height pixels; a TCanvas draws on one. Drawing is
// aliased and exact, so every pixel can be predicted and tested:
//   - a line from A to B sets the pixels of the Bresenham path from A up to
//     but excluding B (MoveTo(0,0); LineTo(3,0) sets x = 0, 1, 2);
//   - rectangles and ellipses are given by two corners (x1, y1, x2, y2) and
//     cover columns x1 .. x2-1 and rows y1 .. y2-1 (right and bottom edges
//     excluded); reversed corners are put in order first;
//   - a pixel belongs to a filled ellipse or polygon when its centre
//     (x + 0.5, y + 0.5) lies inside the shape (polygons use the even-odd rule);
//   - pen modes combine the pen colour with the pixel already there (copy,
//     XOR, NOT, ...), so XOR drawing twice restores the picture.
// Coordinates outside the bitmap are clipped, never an error.
//
// Colours are 32-bit values with red in the lowest byte (0x00BBGGRR). Values
// 0xFF0000nn name system colour nn and resolve through a fixed light theme
// (ColorToRGB); clNone and clDefault are the two special markers.
//
// Every pixel is kept as such a 32-bit colour whatever the pixel format; the
// format decides which colours a pixel can hold: pf15bit keeps the top five
// bits of each channel (the lower three read back as zero), pf4bit and pf8bit
// map each colour to the nearest entry of the bitmap's palette, pf24bit and
// pf32bit keep colours exactly. Every write through the canvas or Pixel is
// reduced this way; ScanLine gives the raw rows for fast loops, whose writers
// must store representable values themselves.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <qel/platform/classes/classes.h>
#include <qel/platform/geometry/geometry.h>

namespace QEL_platform {

class TStream;

using TColor = uint32_t;

// Colour channels and construction.
constexpr TColor RGB(uint32_t r, uint32_t g, uint32_t b) {
  return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
constexpr uint32_t GetRValue(TColor c) { return c & 0xFF; }
constexpr uint32_t GetGValue(TColor c) { return (c >> 8) & 0xFF; }
constexpr uint32_t GetBValue(TColor c) { return (c >> 16) & 0xFF; }

constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000,
                 clOlive = 0x008080, clNavy = 0x800000, clPurple = 0x800080,
                 clTeal = 0x808000, clGray = 0x808080, clSilver = 0xC0C0C0,
                 clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00,
                 clWhite = 0xFFFFFF, clMoneyGreen = 0xC0DCC0, clSkyBlue = 0xF0CAA6,
                 clCream = 0xF0FBFF, clMedGray = 0xA4A0A0;

// System colours: 0xFF000000 + the system colour number.
constexpr TColor clSystemColor = 0xFF000000;
constexpr TColor clScrollBar = 0xFF000000, clBackground = 0xFF000001,
                 clActiveCaption = 0xFF000002, clInactiveCaption = 0xFF000003,
                 clMenu = 0xFF000004, clWindow = 0xFF000005, clWindowFrame = 0xFF000006,
                 clMenuText = 0xFF000007, clWindowText = 0xFF000008,
                 clCaptionText = 0xFF000009, clActiveBorder = 0xFF00000A,
                 clInactiveBorder = 0xFF00000B, clAppWorkSpace = 0xFF00000C,
                 clHighlight = 0xFF00000D, clHighlightText = 0xFF00000E,
                 clBtnFace = 0xFF00000F, clBtnShadow = 0xFF000010, clGrayText = 0xFF000011,
                 clBtnText = 0xFF000012, clInactiveCaptionText = 0xFF000013,
                 clBtnHighlight = 0xFF000014, cl3DDkShadow = 0xFF000015,
                 cl3DLight = 0xFF000016, clInfoText = 0xFF000017, clInfoBk = 0xFF000018;
constexpr TColor clNone = 0x1FFFFFFF, clDefault = 0x20000000;

// The RGB value of a colour: system colours through the fixed light theme,
// clNone to white, clDefault to black, plain colours unchanged (top byte
// dropped).
TColor ColorToRGB(TColor Color);

// ---------------------------------------------------------------------------
// Pen, brush and font.

enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
// How the pen colour P combines with the pixel D already there.
enum TPenMode : uint8_t {
  pmCopy,     // P
  pmNotCopy,  // not P
  pmXor,      // D xor P
  pmNotXor,   // not (D xor P)
  pmNot,      // not D
  pmMask,     // D and P
  pmMerge,    // D or P
  pmBlack,
  pmWhite,
  pmNop,
};
enum TBrushStyle : uint8_t { bsSolid, bsClear };
// Horizontal alignment of text.
enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// A set of font styles.
class TFontStyles {
 public:
  constexpr TFontStyles() = default;
  constexpr TFontStyles(std::initializer_list<TFontStyle> styles) {
    for (TFontStyle s : styles) bits_ |= Bit(s);
  }
  constexpr bool Contains(TFontStyle s) const { return (bits_ & Bit(s)) != 0; }
  constexpr void Include(TFontStyle s) { bits_ |= Bit(s); }
  constexpr void Exclude(TFontStyle s) { bits_ &= static_cast<uint8_t>(~Bit(s)); }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr bool operator==(const TFontStyles&) const = default;

 private:
  static constexpr uint8_t Bit(TFontStyle s) { return static_cast<uint8_t>(1u << s); }
  uint8_t bits_ = 0;
};

// Graphic objects tell their canvas when they change, so it can notice.
class TGraphicsObject : public TPersistent {
 public:
  TNotifyEvent OnChange;

 protected:
  void Changed() {
    if (OnChange) OnChange(this);
  }
};

class TPen : public TGraphicsObject {
 public:
  TColor Color() const { return color_; }
  void SetColor(TColor Value) { color_ = Value; Changed(); }
  int32_t Width() const { return width_; }
  // Widths below 1 draw as 1.
  void SetWidth(int32_t Value) { width_ = Value; Changed(); }
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle Value) { style_ = Value; Changed(); }
  TPenMode Mode() const { return mode_; }
  void SetMode(TPenMode Value) { mode_ = Value; Changed(); }
  void Assign(const TPersistent* Source) override;

 private:
  TColor color_ = clBlack;
  int32_t width_ = 1;
  TPenStyle style_ = psSolid;
  TPenMode mode_ = pmCopy;
};

class TBrush : public TGraphicsObject {
 public:
  TColor Color() const { return color_; }
  void SetColor(TColor Value) { color_ = Value; Changed(); }
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle Value) { style_ = Value; Changed(); }
  void Assign(const TPersistent* Source) override;

 private:
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
};

enum TFontQuality : uint8_t { fqAliased, fqAntialiased };

// A font: face name, size in points, the resolution that turns points into
// pixels (PixelsPerInch, the screen's by default), colour, styles and the
// escapement in tenths of a degree counter-clockwise. Faces are rendered
// with FreeType from the installed DejaVu families; the common names of the
// other platform map to them (sans serif faces to DejaVu Sans, "Courier New"
// and other fixed faces to DejaVu Sans Mono, "Times New Roman" and other
// serif faces to DejaVu Serif). Glyphs are drawn aliased by default, so text
// pixels are reproducible; fqAntialiased blends the edges.
class TFont : public TGraphicsObject {
 public:
  TFont();
  const std::string& Name() const { return name_; }
  void SetName(const std::string& Value) { name_ = Value; Changed(); }
  int32_t Size() const { return size_; }
  void SetSize(int32_t Value) { size_ = Value; Changed(); }
  // The character height in pixels: round(Size * PixelsPerInch / 72).
  int32_t Height() const;
  // Sets Size from a pixel height.
  void SetHeight(int32_t Value);
  int32_t PixelsPerInch() const { return ppi_; }
  void SetPixelsPerInch(int32_t Value) { ppi_ = Value > 0 ? Value : 96; Changed(); }
  TColor Color() const { return color_; }
  void SetColor(TColor Value) { color_ = Value; Changed(); }
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles Value) { style_ = Value; Changed(); }
  int32_t Orientation() const { return orientation_; }
  void SetOrientation(int32_t Value) { orientation_ = Value; Changed(); }
  TFontQuality Quality() const { return quality_; }
  void SetQuality(TFontQuality Value) { quality_ = Value; Changed(); }
  void Assign(const TPersistent* Source) override;

 private:
  std::string name_ = "MS Sans Serif";
  int32_t size_ = 8;
  int32_t ppi_;
  TColor color_ = clWindowText;
  TFontStyles style_;
  int32_t orientation_ = 0;
  TFontQuality quality_ = fqAliased;
};

// The font file a face name and style resolve to ("" when none is installed).
std::string FontFileFor(const std::string& Name, TFontStyles Style);
// True when the face name is one the platform knows (installed or mapped).
bool FontIsInstalled(const std::string& Name);
// True when the face name resolves to a scalable TrueType (sfnt) outline font.
bool FontFileIsTrueType(const std::string& Name);

// ---------------------------------------------------------------------------
// Geometry.

inline TPoint Point(int32_t X, int32_t Y) { return {X, Y}; }
inline TRect Rect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
  return {Left, Top, Right, Bottom};
}

// Raster operations of bitmap copies: how a source pixel S meets the
// destination pixel D.
enum TCopyMode : uint8_t {
  cmSrcCopy,     // S
  cmSrcAnd,      // D and S
  cmSrcPaint,    // D or S
  cmSrcInvert,   // D xor S
  cmNotSrcCopy,  // not S
  cmDstInvert,   // not D
  cmBlackness,
  cmWhiteness,
};

// How StretchDraw and CopyRect scale: nearest source pixel, or the average
// of the source area each destination pixel covers (smooth, for shrinking
// photographs without aliasing).
enum TStretchMode : uint8_t { smNearest, smSmooth };

enum TPixelFormat : uint8_t { pf1bit, pf4bit, pf8bit, pf15bit, pf24bit, pf32bit };

class TBitmap;

// ---------------------------------------------------------------------------
// The canvas of a bitmap. It draws into the bitmap it belongs to and lives as
// long as that bitmap.
class TCanvas : public TPersistent {
 public:
  explicit TCanvas(TBitmap* Owner);

  TPen& Pen() { return pen_; }
  TBrush& Brush() { return brush_; }
  TFont& Font() { return font_; }
  const TPen& Pen() const { return pen_; }
  const TBrush& Brush() const { return brush_; }
  const TFont& Font() const { return font_; }
  TCopyMode CopyMode() const { return copy_mode_; }
  void SetCopyMode(TCopyMode Value) { copy_mode_ = Value; }
  TStretchMode StretchMode() const { return stretch_mode_; }
  void SetStretchMode(TStretchMode Value) { stretch_mode_ = Value; }
  TPoint PenPos() const { return pen_pos_; }
  void SetPenPos(TPoint P) { MoveTo(P.X, P.Y); }
  TBitmap* Bitmap() const { return owner_; }
  // A canvas of the printer: some drawings choose their printer form here.
  bool IsPrinterCanvas() const { return printer_; }
  void SetPrinterCanvas(bool Value) { printer_ = Value; }

  void MoveTo(int32_t X, int32_t Y);
  // From the pen position to (X, Y), excluding (X, Y); the pen moves there.
  void LineTo(int32_t X, int32_t Y);
  // Lines through the points in order; the last point is not drawn.
  void Polyline(const std::vector<TPoint>& Points);
  // Filled with the brush and outlined with the pen, closed.
  void Polygon(const std::vector<TPoint>& Points);
  void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  // The brush over the rectangle, no outline.
  void FillRect(const TRect& R);
  // An outline in the brush colour.
  void FrameRect(const TRect& R);
  void Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
  void Ellipse(const TRect& R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }

  TColor Pixel(int32_t X, int32_t Y) const;  // clNone outside
  void SetPixel(int32_t X, int32_t Y, TColor Color);

  // Text with its cell's top-left corner at (X, Y), in the font colour. With
  // a solid brush the cell is first filled with the brush colour (opaque
  // background); with a clear brush only the glyphs are drawn. The pen
  // position moves to the end of the text.
  void TextOut(int32_t X, int32_t Y, const std::string& Text);
  int32_t TextWidth(const std::string& Text);
  int32_t TextHeight(const std::string& Text);
  TPoint TextExtent(const std::string& Text);

  // Copies Graphic with its top-left corner at (X, Y), using CopyMode.
  void Draw(int32_t X, int32_t Y, const TBitmap& Graphic);
  // Scales the whole of Graphic onto Dest using StretchMode and CopyMode.
  void StretchDraw(const TRect& Dest, const TBitmap& Graphic);
  // Scales rectangle Source of Canvas onto Dest. Source may reach beyond the
  // image: destination pixels whose source lies outside are left unchanged,
  // and smooth scaling averages only the part inside.
  void CopyRect(const TRect& Dest, const TCanvas& Canvas, const TRect& Source);

  // Low level: combines Color with pixel (X, Y) by the pen mode Mode.
  void PlotPixel(int32_t X, int32_t Y, TColor Color, TPenMode Mode);

 private:
  void DrawSegment(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool include_end);
  void StampPen(int32_t x, int32_t y, TColor rgb);
  void FillSpan(int32_t y, int32_t x0, int32_t x1, TColor rgb);

  TBitmap* owner_;
  TPen pen_;
  TBrush brush_;
  TFont font_;
  TPoint pen_pos_;
  TCopyMode copy_mode_ = cmSrcCopy;
  TStretchMode stretch_mode_ = smNearest;
  bool printer_ = false;
  int32_t dash_phase_ = 0;
};

// ---------------------------------------------------------------------------
// A bitmap of Width x Height pixels with its canvas. New pixels are white.
class TBitmap : public TPersistent {
 public:
  TBitmap();
  TBitmap(int32_t Width, int32_t Height, TPixelFormat Format = pf24bit);
  ~TBitmap() override;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }
  // Resizing keeps the pixels of the common part; new pixels are white.
  void SetSize(int32_t Width, int32_t Height);
  void SetWidth(int32_t Value) { SetSize(Value, height_); }
  void SetHeight(int32_t Value) { SetSize(width_, Value); }

  TPixelFormat PixelFormat() const { return format_; }
  // Changing the format reduces every pixel to the new format.
  void SetPixelFormat(TPixelFormat Value);
  // The palette of pf1bit/pf4bit/pf8bit (empty for the other formats).
  const std::vector<TColor>& Palette() const { return palette_; }
  void SetPalette(const std::vector<TColor>& Colors);

  TCanvas& Canvas() { return *canvas_; }
  const TCanvas& Canvas() const { return *canvas_; }

  TColor Pixel(int32_t X, int32_t Y) const;  // clNone outside
  void SetPixel(int32_t X, int32_t Y, TColor Color);
  // Row Y (0 = top) of Width colour values; null outside.
  uint32_t* ScanLine(int32_t Y);
  const uint32_t* ScanLine(int32_t Y) const;
  // The colour this bitmap stores for Color.
  TColor Reduce(TColor Color) const;

  // Windows bitmap files (.bmp) of 1, 4, 8, 16, 24 and 32 bits per pixel,
  // uncompressed or with bit fields; writing uses the pixel format (1, 4 and
  // 8 bits with the palette, 15 bits as 16-bit 5-5-5, 24 and 32 bits). Bad or
  // truncated data raise EInvalidGraphic and leave the bitmap unchanged.
  void LoadFromFile(const std::string& FileName);
  // The format follows the extension, in any case: .bmp, .png, or .jpg and
  // .jpeg (quality 90); any other name raises EInvalidGraphic and writes
  // nothing.
  void SaveToFile(const std::string& FileName) const;
  void LoadFromStream(TStream& Stream);
  void SaveToStream(TStream& Stream) const;
  // Largest number of pixels a loader accepts (checked before decoding).
  static int64_t MaxPixels;

  void Assign(const TPersistent* Source) override;
  // Replaces size, format, palette and pixels at once (no canvas change).
  void SetPixels(int32_t Width, int32_t Height, TPixelFormat Format, std::vector<uint32_t> Pixels,
                 std::vector<TColor> Palette = {});
  const std::vector<uint32_t>& Pixels() const { return pixels_; }

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  TPixelFormat format_ = pf24bit;
  std::vector<TColor> palette_;
  std::vector<uint32_t> pixels_;
  std::unique_ptr<TCanvas> canvas_;
  mutable std::vector<std::pair<TColor, TColor>> reduce_cache_;
};

// The standard palettes of the indexed formats: black/white, the sixteen
// basic colours, and 256 colours (the basic sixteen, a 6x6x6 colour cube and
// grey steps).
std::vector<TColor> DefaultPalette(TPixelFormat Format);

// An image that cannot be decoded or encoded.
class EInvalidGraphic : public Exception {
  using Exception::Exception;
};

// Portable Network Graphics files: written as 8-bit RGB, read from any
// colour type (alpha dropped). Errors raise EInvalidGraphic.
void SavePNGToFile(const TBitmap& Bitmap, const std::string& FileName);
void LoadPNGFromFile(TBitmap& Bitmap, const std::string& FileName);

}  // namespace QEL_platform
