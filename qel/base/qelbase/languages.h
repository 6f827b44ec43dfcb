// Language tables: month and weekday names, number words, language names,
// ISO 639 codes, and the HTML 4 Latin-1 entity references.
//
// The first index is a TLanguage; the second is 1-based for months (1..12)
// and weekdays (1..7, Monday first), and 0-based for number words (0..12).
// Entry 0 of the 1-based rows is an unused empty string. All texts are
// Latin-1 bytes, not UTF-8. The lgUnknown row holds neutral placeholders.
#pragma once

#include <array>

#include <qel/base/qelbase/types.h>

namespace QEL_qelbase {

template <size_t N>
using TLanguageRow = std::array<const char*, N>;

extern const TLanguageRow<13> MonthShort[5];    // at most 4 characters
extern const TLanguageRow<13> MonthLong[5];     // at most 10 characters
extern const TLanguageRow<8> WeekDayShort[5];   // at most 3 characters
extern const TLanguageRow<8> WeekDayLong[5];    // at most 10 characters
extern const TLanguageRow<13> NumWords[5];      // zero to twelve, at most 6 characters
// LanguageID[a][b]: the name of language b written in language a; "???"
// wherever either is lgUnknown.
extern const TLanguageRow<5> LanguageID[5];
extern const TLanguageRow<5> ISO639_2Char;
extern const TLanguageRow<5> ISO639_3Char;
// HTMLLat1Entities[c] for c = 160..255 is the entity with "&" and ";"
// ("&nbsp;" .. "&yuml;"); entries below 160 are empty.
extern const std::array<const char*, 256> HTMLLat1Entities;

}  // namespace QEL_qelbase
