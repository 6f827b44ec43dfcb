// Landmarks: geographic points of interest drawn over the map view, each
// with a symbol (cross, square, triangle, circle, arrows, crossed box,
// spade), colours, a size, an identifier, a date and an optional caption.
//
// The map view keeps them in a list (TGeoMap::AddLandMark and friends);
// DrawLandMarkSymbolOnCanvas draws one symbol on any canvas. Symbols are
// drawn with the canvas's integer line and polygon routines, so a symbol is
// exact to the pixel at any size.
//
// Units, for every field below:
//   Lat, Long  decimal degrees, north and east positive, in the datum of the
//              map's calibration;
//   Alti       metres above sea level (stored and written back, never drawn);
//   Size, Leng, DX, DY  pixels of the canvas (Size of a symbol is its
//              half-width; Size of a caption is its font size in points);
//   Date       the platform's date-time: days since 1899-12-30, the time of
//              day as the fraction.
// Angles are whole degrees, and there is one rule for reading them: a symbol
// direction is a compass bearing (0 points up, 90 right: clockwise from up),
// and a caption direction turns the text baseline counter-clockwise from
// horizontal, as fonts are rotated. Both are kept as landmark files store
// them; DrawLandMarkSymbolOnCanvas and DrawLandMarkCaption do the conversion.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include <qel/platform/graphics/graphics.h>

namespace QEL_geomap {

enum TLandMarkElement : uint8_t {
  lmCross, lmSquare, lmTriangle, lmCircle, lmArrowFrom, lmArrowTo, lmCrossBox, lmSpade, lmUserDef
};
// Display names indexed by TLandMarkElement.
extern const char* const LMTypeNames[9];

enum TLandMarkAction : uint8_t { lmaAdd, lmaRemove };

inline constexpr size_t kLMIdentifierLen = 15;
inline constexpr size_t kLMTextLen = 80;

struct TLMTextProperties {
  std::string Text;  // at most 80 characters; empty: no caption
  int32_t Size = 8;
  std::string FontName = "MS Sans Serif";
  QEL_platform::TFontStyles FontStyle;
  QEL_platform::TColor ColorFg = 0x000000, ColorBg = 0xFFFFFF;
  bool Transp = true;
  int32_t DX = 0, DY = 8;
  int32_t Dir = 0;     // degrees, baseline counter-clockwise from horizontal
  uint8_t HAlign = 2;  // 0 starts, 1 ends, 2 centred at the reference point
  uint8_t VAlign = 0;  // 0 top, 1 middle, 2 bottom at the reference point
  bool operator==(const TLMTextProperties&) const = default;
};

struct TLandMark {
  double Lat = 0, Long = 0;  // degrees
  double Alti = 0;           // metres
  uint8_t Class = 0;
  int32_t UserTag = 0;
  TLandMarkElement Element = lmCross;
  int32_t Size = 7;  // half-width in pixels
  QEL_platform::TColor ColorFg = 0xFF0000, ColorBg = 0xFFFFFF;
  bool Transp = false;
  int32_t Dir = 0;  // degrees clockwise from up
  int32_t Leng = 10;  // arrow length in pixels
  TLMTextProperties Caption;
  std::string Id;  // at most 15 characters
  double Date = 0;  // platform date-time (days)
  bool operator==(const TLandMark&) const = default;
};

using TDrawLandMarkEvent = std::function<void(QEL_platform::TObject* Sender, bool& Handled,
                                              QEL_platform::TCanvas& Canvas, QEL_platform::TPoint APoint,
                                              const TLandMark& LandMarkData)>;
using TLandMarkActionEvent = std::function<void(QEL_platform::TObject* Sender, bool& Allowed,
                                                TLandMarkAction Action, const TLandMark& LandMarkData)>;

// Draws one symbol centred on (X, Y). A transparent symbol is drawn as its
// outline only; the brush is left solid afterwards so later drawing on the
// canvas is not left with a clear brush. lmUserDef draws nothing: a
// landmark file's "User-Defined" symbols show only where OnDrawLandmark
// draws them.
void DrawLandMarkSymbolOnCanvas(QEL_platform::TCanvas& Canvas, int32_t X, int32_t Y, TLandMarkElement Element,
                                QEL_platform::TColor ColorFg, QEL_platform::TColor ColorBg, int32_t Size,
                                int32_t Dir, int32_t Leng, bool Transp);

// Draws the caption of a landmark whose symbol sits at P (nothing for an
// empty text or an alignment outside 0..2).
void DrawLandMarkCaption(QEL_platform::TCanvas& Canvas, QEL_platform::TPoint P, const TLMTextProperties& Caption);

}  // namespace QEL_geomap
