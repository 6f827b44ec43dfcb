// Drawing helpers on the platform's canvas: frames, rectangles, plot marks,
// printing a bitmap and two font helpers. All coordinates are pixels; what
// falls outside the canvas is clipped by the canvas.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <qel/base/drawing/labels.h>
#include <qel/base/qelbase/types.h>
#include <qel/platform/graphics/graphics.h>

namespace QEL_qelbase {

using QEL_platform::TBitmap;
using QEL_platform::TCanvas;
using QEL_platform::TColor;

// The closed outline Left,Top -> Left,Bottom -> Right,Bottom -> Right,Top ->
// Left,Top with the current pen (so both the right and bottom edges are
// drawn, unlike TCanvas::Rectangle).
void DrawRectangle(TCanvas& Canvas, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);

// A frame around the box Left..Right x Top..Bottom (both edges included).
// Color1 highlight, Color2 light, Color3 shadow, Color4 dark shadow, Color5
// the colour of fsSimple (a one-pixel DrawRectangle). The 3-D styles draw
// two pixels: outer top/left A, outer bottom/right B, inner top/left C,
// inner bottom/right D:
//   fsLowered  Color3 Color1 Color4 Color2     fsEmbossed Color1 Color3 Color3 Color1
//   fsRaised   Color1 Color4 Color2 Color3     fsEngraved Color3 Color1 Color1 Color3
// fsNone draws nothing. The pen keeps the last colour used.
void DrawFrame(TCanvas& Canvas, TFrameStyle Style, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom,
               TColor Color1, TColor Color2, TColor Color3, TColor Color4, TColor Color5);

// Plot mark MarkType centred on (X, Y) in the pen colour.
//   0 a pixel; 1-3 crosses "+", 4-6 crosses "x" (5, 7 and 9 pixels wide);
//   7-9 filled squares, 10-12 square outlines (3, 5, 7 pixels); 13 diamond
//   with centre dot, 14-15 filled diamonds, 19 diamond outline; 16-17 open
//   circles, 24 and 26 filled circles, 27-28 small circles; 18 chequer;
//   20-23 "v" and "^" arrows; 25 bold "x"; 29-36 and 40-47 triangles
//   (pointing down, up, left or right, open or filled); 37 inverted "T";
//   38 "I"-beam; 39 and 48 circle and square with cross; 49-51 larger
//   crosses and sights.
//   52 and above: a character in the canvas font, centred (200..209 are
//   the digits "0".."9", everything else its own character code).
// Filled marks fill with the pen colour; the brush colour is restored for
// marks below 52, and the brush style is left solid. Marks 1-6, 18 and 25
// are pixel patterns on a bitmap and line drawings on a printer canvas.
void DrawMarkOnCanvas(TCanvas& Canvas, uint8_t MarkType, int32_t X, int32_t Y);

// Names of the marks 0..51 for DrawMarkOnCanvas and CreateMarkAsBitmap
// (numbers stay valid: stored settings hold them). Sizes are widths in
// pixels; "Large" triangles are 9 pixels wide; directions are as seen on
// the screen.
enum TPlotMark : uint8_t {
  mkPixel = 0,
  mkPlus5, mkPlus7, mkPlus9,           // "+"
  mkCross5, mkCross7, mkCross9,        // "x"
  mkSquareFilled3, mkSquareFilled5, mkSquareFilled7,
  mkSquare3, mkSquare5, mkSquare7,
  mkDiamondDot, mkDiamondFilled5, mkDiamondFilled7,
  mkCircle5, mkCircle7,
  mkChequer,
  mkDiamond,
  mkCaret7, mkCaret9,                  // "^", apex at the point
  mkVee7, mkVee9,                      // "v", apex at the point
  mkCircleFilled7,
  mkBoldCross,
  mkCircleFilled5,
  mkCircle4, mkCircleFilled4,
  mkTriangleDownFilled5, mkTriangleDownFilled7, mkTriangleDown5, mkTriangleDown7,
  mkTriangleDownLarge, mkTriangleDownLargeFilled, mkTriangleUpLarge, mkTriangleUpLargeFilled,
  mkInvertedT,
  mkIBeam,
  mkCircleCross,
  mkTriangleLeft, mkTriangleLeftFilled, mkTriangleLeftLarge, mkTriangleLeftLargeFilled,
  mkTriangleRight, mkTriangleRightFilled, mkTriangleRightLarge, mkTriangleRightLargeFilled,
  mkSquareCross,
  mkSight, mkStar, mkSightTicks,
  mkFirstCharacter  // 52: marks from here on are characters
};
static_assert(mkSquareCross == 48 && mkFirstCharacter == 52);

// A new square bitmap of side 2 * Margin + 7 (Margin clamped to 0..255)
// filled with BkColor, with the mark drawn in Color at its centre.
std::unique_ptr<TBitmap> CreateMarkAsBitmap(uint8_t MarkType, TColor Color, TColor BkColor, int32_t Margin);

// Draws the label's caption (LF separates lines) in its font with its
// reference point at pixel (X, Y): Alignment puts the point at the left end,
// right end or middle of the text, VertAlignment at its top, middle or
// bottom. tlBox frames the text in ColorBrd on ColorBkg (no background when
// Transparent), tlShadow adds a box in ColorShadow offset by ShadowDx,
// ShadowDy behind it, tlUnderline draws a line in ColorBrd under the text.
// Nothing is drawn for tlOff or an invisible label. The canvas's pen, brush
// and font are left as they were.
void DrawTextLabel(TCanvas& Canvas, const TCustomTextLabel& Label, int32_t X, int32_t Y);

// Copies Bitmap onto the page of the platform's printer at (X, Y), pixel for
// pixel. The printer must be printing (EPrinter otherwise).
void PrintBitmap(const TBitmap& Bitmap, int32_t X, int32_t Y);

// Sets the canvas font to Size points with the pixel height it would have on
// the screen, so text on a printer or bitmap canvas of another resolution
// keeps its on-screen pixel size. The font keeps the screen's resolution
// afterwards: its pixel height follows the resolution when it is drawn.
void SetCanvasFontSizeScaled(TCanvas& Canvas, int32_t Size);

// Whether the installed face FontName is a TrueType (scalable sfnt) font.
// Raises EQELError when no such font is installed.
bool FontIsTrueType(const std::string& FontName);

}  // namespace QEL_qelbase
