// Shared enumerations, dynamic arrays, records and event signatures.
//
// Every enumeration is stored in one byte and its ordinals are positions in
// its list, starting at 0: the xml... tables of xmlnames.h are indexed by them,
// so the order is part of the file formats.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <qel/platform/classes/classes.h>

namespace QEL_qelbase {

using QEL_platform::TObject;

enum TBkgFill : uint8_t { bfSimple, bfStretch, bfTile };
enum TBoundingBox : uint8_t { bbNone, bbFrame, bbFaces };
enum TColorScheme : uint8_t { csBWG, csSystem };
enum TDecPSep : uint8_t { dsSystem, dsDot, dsComma, dsBoth };
enum TFigType : uint8_t { ftNoFigs, ftNum, ftTime, ftDateTime, ftUserText };
enum TScaleType : uint8_t { sctXB, sctXT, sctYL, sctYR };
enum TVerticalAlignment : uint8_t { vaTop, vaCenter, vaBottom };
enum TYearLength : uint8_t { ylNone, ylYY, ylYYYY };
enum TDateOrder : uint8_t { doMMDDYY, doDDMMYY, doYYMMDD };
enum TDateForTime : uint8_t { dtNone, dtOnePerChart, dtOnePerDay, dtAllTicks };
enum TShadowStyle : uint8_t { ssFlying, ssBox };
enum TFrameStyle : uint8_t { fsNone, fsSimple, fsLowered, fsRaised, fsEmbossed, fsEngraved };
enum TTimeFormat : uint8_t { tfHHMMSS, tfHHhMM, tfAMPM };
enum TDirection : uint8_t { dirUpward, dirDownward, dirLeftward, dirRightward };
enum TOrientation : uint8_t { orVert, orHoriz };
enum TCrossHMode : uint8_t { chOff, chHoriz, chVert, chBoth, chBox };
enum TTxtLblAttachMode : uint8_t { tlamNone, tlamXOnly, tlamYOnly, tlamBoth };
enum TTxtLblMode : uint8_t { tlOff, tlsimple, tlBox, tlUnderline, tlShadow };
enum TDegreeFormat : uint8_t { dfDeg, dfDegMin, dfDegMinSec, dfNumeric };
enum TLanguage : uint8_t { lgUnknown, lgEnglish, lgGerman, lgFrench, lgSpanish };
enum TVarKind : uint8_t { rnum, dnum, snum, inum, lnum, Bool, strg };
enum TMouseBoxState : uint8_t { msNormal, msFirstCorner, msRectDraw, msFinished };
enum TMouseActMode : uint8_t {
  maNone, maPan, maPanHoriz, maPanVert, maRubberBand, maZoom, maZoomWind, maZoomWindPos,
  maZoomDrag, maDragCrossH, maDragLabel, maRotate, maRotAndZoom, maRotXOnly, maRotZOnly
};
enum TZoomState : uint8_t { zsNormal, zsDrawWin };

// Number of values of an enumeration whose last value is given.
template <typename E>
constexpr int EnumCount(E last) {
  return static_cast<int>(last) + 1;
}

// Dynamic arrays are zero-based.
struct TPointDouble {
  double X = 0;
  double Y = 0;
};

// In geographic use Left/Right bound the horizontal coordinate and
// Bottom/Top the vertical one, Top being the larger.
struct TRectDouble {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
};

using TDoubleArray = std::vector<double>;
using TIntArray = std::vector<int32_t>;
using TPDblArray = std::vector<TPointDouble>;
using TBytes = std::vector<uint8_t>;

// Event signatures: the sender always comes first.
using TZoomPanEvent = std::function<void(TObject* Sender)>;
using TRubberBandEvent =
    std::function<void(TObject* Sender, int32_t Layer, double LoX, double LoY, double HiX, double HiY)>;
using TOnPercentDoneEvent = std::function<void(TObject* Sender, int32_t PercentDone)>;
// The handler sets Abort to true to stop the running operation.
using TOnCheckAbortEvent = std::function<void(TObject* Sender, bool& Abort)>;
using TSortExchgEvent =
    std::function<void(TObject* Sender, uint8_t ExchgWhat, int32_t index1, int32_t index2, int32_t first, int32_t last)>;

}  // namespace QEL_qelbase
