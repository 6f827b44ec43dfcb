// Names of enumeration values as they are written into tag-format files,
// indexed by the value's ordinal. Readers look a name up in the same table;
// the names are part of the file format and never change.
#pragma once

#include <array>
#include <string>

namespace QEL_qelbase {

template <size_t N>
using TNameTable = std::array<const char*, N>;

inline constexpr TNameTable<3> xmlVerticalAlignment = {"vaTop", "vaCenter", "vaBottom"};
// The platform's horizontal alignment: left, right, centre.
inline constexpr TNameTable<3> xmlAlignment = {"taLeftJustify", "taRightJustify", "taCenter"};
inline constexpr TNameTable<3> xmlBkgFill = {"bfSimple", "bfStretch", "bfTile"};
inline constexpr TNameTable<3> xmlBoundingBox = {"bbNone", "bbFrame", "bbFaces"};
inline constexpr TNameTable<2> xmlColorScheme = {"csBWG", "csSystem"};
inline constexpr TNameTable<5> xmlFigType = {"ftNoFigs", "ftNum", "ftTime", "ftDateTime", "ftUserText"};
inline constexpr TNameTable<4> xmlScaleType = {"sctXB", "sctXT", "sctYL", "sctYR"};
inline constexpr TNameTable<3> xmlYearLength = {"ylNone", "ylYY", "ylYYYY"};
inline constexpr TNameTable<3> xmlDateOrder = {"doMMDDYY", "doDDMMYY", "doYYMMDD"};
inline constexpr TNameTable<4> xmlDateForTime = {"dtNone", "dtOnePerChart", "dtOnePerDay", "dtAllTicks"};
inline constexpr TNameTable<2> xmlShadowStyle = {"ssFlying", "ssBox"};
inline constexpr TNameTable<6> xmlFrameStyle = {"fsNone", "fsSimple", "fsLowered",
                                                "fsRaised", "fsEmbossed", "fsEngraved"};
inline constexpr TNameTable<3> xmlTimeFormat = {"tfHHMMSS", "tfHHhMM", "tfAMPM"};
inline constexpr TNameTable<4> xmlDirection = {"dirUpward", "dirDownward", "dirLeftward", "dirRightward"};
inline constexpr TNameTable<5> xmlLanguage = {"lgUnknown", "lgEnglish", "lgGerman", "lgFrench", "lgSpanish"};
// Lower-case "bool", unlike the identifier Bool.
inline constexpr TNameTable<7> xmlVarKind = {"rnum", "dnum", "snum", "inum", "lnum", "bool", "strg"};
inline constexpr TNameTable<4> xmlMouseBoxState = {"msNormal", "msFirstCorner", "msRectDraw", "msFinished"};
inline constexpr TNameTable<15> xmlMouseActMode = {
    "maNone",      "maPan",       "maPanHoriz",   "maPanVert",  "maRubberBand",
    "maZoom",      "maZoomWind",  "maZoomWindPos", "maZoomDrag", "maDragCrossH",
    "maDragLabel", "maRotate",    "maRotAndZoom", "maRotXOnly", "maRotZOnly"};
inline constexpr TNameTable<2> xmlZoomState = {"zsNormal", "zsDrawWin"};
inline constexpr TNameTable<5> xmlCrossHMode = {"chOff", "chHoriz", "chVert", "chBoth", "chBox"};
inline constexpr TNameTable<5> xmlTxtLblMode = {"tlOff", "tlsimple", "tlBox", "tlUnderline", "tlShadow"};
inline constexpr TNameTable<4> xmlTxtLblAttachMode = {"tlamNone", "tlamXOnly", "tlamYOnly", "tlamBoth"};
// One per font style: bold, italic, underline, strike-out.
inline constexpr TNameTable<4> xmlFontStyle = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// The ordinal whose name equals Name exactly, or -1.
template <size_t N>
int FindXmlName(const TNameTable<N>& Table, const std::string& Name) {
  for (size_t i = 0; i < N; ++i)
    if (Name == Table[i]) return static_cast<int>(i);
  return -1;
}

}  // namespace QEL_qelbase
