// Number scanners and validators on byte strings. Positions are 1-based;
// a scanner starts at Pos and leaves Pos on the first character it did not
// use (length + 1 at the end of the text).
#pragma once

#include <cstdint>
#include <string>

#include <qel/base/qelbase/qelbase.h>
#include <qel/base/streams/streams_scan.h>
#include <qel/platform/datetime/datetime.h>

namespace QEL_math1 {

// The decimal, hexadecimal and floating-point scanners of the tag reader,
// offered here as well so that number code needs one header.
using QEL_streams::ScanDecimal;
using QEL_streams::ScanFPNum;
using QEL_streams::ScanHex;

using QEL_platform::TDateTime;
using QEL_qelbase::TDecPSep;
using QEL_qelbase::TLanguage;

// Unsigned numbers in base 8 and base 2, after leading blanks, like the
// hexadecimal scanner: no sign, up to 32 bits taken as a bit pattern
// ("37777777777" is -1), larger numbers saturate at $FFFFFFFF with all
// their digits consumed. Nothing to read gives 0 with Pos after the blanks.
int32_t ScanOctal(const std::string& s, int32_t& Pos);
int32_t ScanBin(const std::string& s, int32_t& Pos);

// Status of ScanDegrees.
enum : int32_t {
  sdOK = 0,          // an angle was read
  sdNoNumber = 1,    // no digits where the angle should start, or degrees beyond the double range
  sdBadMinutes = 2,  // minutes of 60 or more
  sdBadSeconds = 3,  // seconds of 60 or more
};

// Reads an angle in degrees written as decimal degrees or as degrees,
// minutes and seconds, with or without the unit marks, after leading
// blanks: "-12.5", "12\xB0 30'", "12 30 15.5", "12\xB0 30' 15\"", "8d15m".
// The degree mark may be the Latin-1 or the UTF-8 degree sign or "d"; "'"
// or "m" marks minutes and "\"" or "s" seconds. A trailing hemisphere
// letter N or E keeps the sign, S or W negates it. Only the last field may
// have decimals, and only when AllowDecimals. Returns the angle in signed
// decimal degrees with Status sdOK and Pos past the angle; on failure
// returns 0 with Pos unchanged and the Status saying why.
double ScanDegrees(const std::string& s, int32_t& Pos, bool AllowDecimals, int32_t& Status);

// Reads a date and time laid out as Format, from Pos (blanks before it are
// skipped). Format fields: "yyyy" (4 digits), "yy" (2 digits, 1950..2049),
// "mm" or "m" month (2 or 1-2 digits), "mmm" month name in Language (long
// or short, any case), "dd" or "d" day, "HH"/"hh" hour, "MM"/"nn" minute,
// "SS"/"ss" second, "zzz" milliseconds; every other format character must
// appear as it is. A format without date fields gives a time of day alone;
// missing date fields count as year 1900, month 1, day 1, missing time
// fields as 0. Returns the date-time value (days since 30
// December 1899, the fraction the time of day) and moves Pos past the text;
// a text that does not fit the format, or an impossible date or time,
// gives 0 and leaves Pos unchanged.
TDateTime ScanDateTime(const std::string& s, const std::string& Format, TLanguage Language, int32_t& Pos);

// True when the whole text (blanks around it allowed) is one number of the
// kind: a floating-point number with the decimal separator of DecPSep
// (dsSystem and dsDot a dot, dsComma a comma, dsBoth either) and, when
// AllowExp, an exponent; IsValidFPNum allows the exponent. IsValidHex takes
// 1..8 hex digits after an optional "$", IsValidOct 1..11 octal digits up to
// 37777777777, IsValidBin 1..32 binary digits, IsValidDecInt a signed
// decimal in the 32-bit range.
bool IsValidDouble(const std::string& s, bool AllowExp, TDecPSep DecPSep);
bool IsValidFPNum(const std::string& s, TDecPSep DecPSep);
bool IsValidHex(const std::string& s);
bool IsValidOct(const std::string& s);
bool IsValidBin(const std::string& s);
bool IsValidDecInt(const std::string& s);

}  // namespace QEL_math1
