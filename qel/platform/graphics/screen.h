// The screen object: what the display offers to every drawing, namely its
// resolution, the installed font names and the registry of mouse cursors.
//
// There is no physical display: the resolution is a fixed 96 pixels per inch
// (settable, for tests of resolution-dependent code), the fonts are the
// DejaVu families the system has installed plus the common face names that
// map onto them, and cursors are images an application registers by number.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <qel/platform/graphics/graphics.h>
#include <qel/platform/strlist/strlist.h>

namespace QEL_platform {

// Cursor numbers of the built-in shapes (negative) and the first free one.
using TCursor = int32_t;
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4,
                  crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10,
                  crHourGlass = -11, crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15,
                  crMultiDrag = -16, crSQLWait = -17, crNo = -18, crAppStart = -19, crHelp = -20,
                  crHandPoint = -21, crSizeAll = -22;

// A cursor image: a monochrome picture with its hot spot.
struct TCursorImage {
  std::shared_ptr<TBitmap> Image;
  int32_t HotX = 0;
  int32_t HotY = 0;
};

class TScreen : public TObject {
 public:
  TScreen();
  int32_t PixelsPerInch() const { return ppi_; }
  void SetPixelsPerInch(int32_t Value) { ppi_ = Value > 0 ? Value : 96; }
  // The face names a font can be created with.
  const TStringList& Fonts();
  // Width and height of the (virtual) display in pixels.
  int32_t Width() const { return 1280; }
  int32_t Height() const { return 1024; }

  // The cursor registered under Index (the built-in shapes have an empty
  // image); an unknown number gives the default cursor.
  TCursorImage Cursor(TCursor Index) const;
  void SetCursor(TCursor Index, const TCursorImage& Image);
  bool HasCursor(TCursor Index) const;
  // The cursor the application shows over everything (crDefault: none).
  TCursor ActiveCursor = crDefault;

 private:
  int32_t ppi_ = 96;
  std::unique_ptr<TStringList> fonts_;
  std::map<TCursor, TCursorImage> cursors_;
};

TScreen& Screen();

}  // namespace QEL_platform
