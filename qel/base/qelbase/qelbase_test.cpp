/*
 * Tests that pin the shared frame: the error hierarchy and message shapes, the enum-name tables
 * against their enumerations, the Latin-1 language tables, the HTML entity table, the progress
 * hook and the load-error record. The name tables are indexed by ordinals and written into files.
 * These tests therefore fix both their order and their spelling, and a failure here means a
 * file-format change.
 */
#include <qel/base/qelbase/qelbase.h>
#include <qel/base/qelbase/loaderror.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <type_traits>

namespace QEL_qelbase {
namespace {

// The static_asserts are checked at compile time. EQELSLineError derives from Exception but not
// from EQELError, so a handler for EQELError does not catch straight-line errors. The runtime part
// shows that Message() and what() carry the same text.
TEST(Errors, FamilyCatchesEveryModuleButStraightLines) {
  static_assert(std::is_base_of_v<EQELError, EQELMatrixError>);
  static_assert(std::is_base_of_v<EQELError, EQELGeoMapError>);
  static_assert(std::is_base_of_v<Exception, EQELError>);
  static_assert(!std::is_base_of_v<EQELError, EQELSLineError>);
  static_assert(std::is_base_of_v<Exception, EQELSLineError>);
  try {
    throw EQELVectorError("vector has zero length");
  } catch (const EQELError& e) {
    EXPECT_EQ(e.Message(), "vector has zero length");
    EXPECT_STREQ(e.what(), "vector has zero length");
  }
}

// The unnamed component falls back to ClassName(), here "TComponent". kNotEnoughMemory is expected
// to read "not enough memory on heap".
TEST(Errors, MessageShapes) {
  QEL_platform::TComponent named;
  named.SetName("Vec1");
  QEL_platform::TComponent unnamed;
  struct Case {
    std::string got, expected;
  } cases[] = {
      {ComponentMessage(&named, kNotEnoughMemory), "Component \"Vec1\": not enough memory on heap"},
      {ComponentMessage(&unnamed, "text"), "Component \"TComponent\": text"},
      {RoutineMessage("CalcLinFit", "not enough data points"), "CalcLinFit: not enough data points"},
      {RoutineMessage("TCrossValidator.Execute", "data matrix not assigned"),
       "TCrossValidator.Execute: data matrix not assigned"},
  };
  // Table-driven, so each mismatch is reported with its own got and expected values.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

// Each xml table must spell the identifiers of its enumeration in order.
#define EXPECT_NAMES(table, ...)                                              \
  do {                                                                        \
    const char* ids = #__VA_ARGS__;                                           \
    std::string all(ids);                                                     \
    std::vector<std::string> names;                                           \
    size_t start = 0;                                                         \
    while (start < all.size()) {                                              \
      size_t comma = all.find(',', start);                                    \
      if (comma == std::string::npos) comma = all.size();                     \
      std::string name = all.substr(start, comma - start);                    \
      name.erase(0, name.find_first_not_of(' '));                             \
      names.push_back(name);                                                  \
      start = comma + 1;                                                      \
    }                                                                         \
    ASSERT_EQ(table.size(), names.size()) << #table;                          \
    int ordinals[] = {__VA_ARGS__};                                           \
    for (size_t i = 0; i < names.size(); ++i) {                               \
      EXPECT_EQ(ordinals[i], static_cast<int>(i)) << #table;                  \
      EXPECT_EQ(table[i], names[i]) << #table;                                \
      EXPECT_EQ(FindXmlName(table, names[i]), static_cast<int>(i)) << #table; \
    }                                                                         \
  } while (0)

// EXPECT_NAMES stringises its argument list, splits it at commas and trims leading blanks. Each
// identifier is then checked three ways: its ordinal equals its position, the table entry equals
// its spelling, and FindXmlName maps the name back to the position. For sctYL, that means ordinal
// 2, table[2] == "sctYL" and a lookup result of 2. The ASSERT on the size returns from the whole
// test, so a size mismatch stops all later tables.
TEST(XmlNames, TablesSpellTheIdentifiersInOrder) {
  EXPECT_NAMES(xmlVerticalAlignment, vaTop, vaCenter, vaBottom);
  EXPECT_NAMES(xmlBkgFill, bfSimple, bfStretch, bfTile);
  EXPECT_NAMES(xmlBoundingBox, bbNone, bbFrame, bbFaces);
  EXPECT_NAMES(xmlColorScheme, csBWG, csSystem);
  EXPECT_NAMES(xmlFigType, ftNoFigs, ftNum, ftTime, ftDateTime, ftUserText);
  EXPECT_NAMES(xmlScaleType, sctXB, sctXT, sctYL, sctYR);
  EXPECT_NAMES(xmlYearLength, ylNone, ylYY, ylYYYY);
  EXPECT_NAMES(xmlDateOrder, doMMDDYY, doDDMMYY, doYYMMDD);
  EXPECT_NAMES(xmlDateForTime, dtNone, dtOnePerChart, dtOnePerDay, dtAllTicks);
  EXPECT_NAMES(xmlShadowStyle, ssFlying, ssBox);
  EXPECT_NAMES(xmlFrameStyle, fsNone, fsSimple, fsLowered, fsRaised, fsEmbossed, fsEngraved);
  EXPECT_NAMES(xmlTimeFormat, tfHHMMSS, tfHHhMM, tfAMPM);
  EXPECT_NAMES(xmlDirection, dirUpward, dirDownward, dirLeftward, dirRightward);
  EXPECT_NAMES(xmlLanguage, lgUnknown, lgEnglish, lgGerman, lgFrench, lgSpanish);
  EXPECT_NAMES(xmlMouseBoxState, msNormal, msFirstCorner, msRectDraw, msFinished);
  // With 15 identifiers, a missing or reordered name here shows up as a size failure or a mismatch
  // at its position.
  EXPECT_NAMES(xmlMouseActMode, maNone, maPan, maPanHoriz, maPanVert, maRubberBand, maZoom, maZoomWind,
               maZoomWindPos, maZoomDrag, maDragCrossH, maDragLabel, maRotate, maRotAndZoom, maRotXOnly,
               maRotZOnly);
  EXPECT_NAMES(xmlZoomState, zsNormal, zsDrawWin);
  EXPECT_NAMES(xmlCrossHMode, chOff, chHoriz, chVert, chBoth, chBox);
  EXPECT_NAMES(xmlTxtLblMode, tlOff, tlsimple, tlBox, tlUnderline, tlShadow);
  EXPECT_NAMES(xmlTxtLblAttachMode, tlamNone, tlamXOnly, tlamYOnly, tlamBoth);
  // The two tables that differ from identifiers on purpose.
  EXPECT_EQ(xmlVarKind[Bool], std::string("bool"));
  // xmlAlignment has no enumeration in types.h, so only one entry is checked, by position.
  EXPECT_EQ(xmlAlignment[2], std::string("taCenter"));
  // FindXmlName compares exactly, including case, so the identifier spelling "Bool" is not found
  // and gives -1.
  EXPECT_EQ(FindXmlName(xmlVarKind, "Bool"), -1);
  // Fixes the one-byte storage of the enumerations, which types.h promises for every enumeration.
  static_assert(sizeof(TMouseActMode) == 1 && sizeof(TLanguage) == 1);
}

// The hex escapes here are the same bytes as the octal escapes in the tables. Comparing
// std::string values checks byte for byte, not as UTF-8.
TEST(Languages, LatinOneBytesAndMendedEntries) {
  EXPECT_EQ(std::string(MonthShort[lgGerman][1]), "J\xe4n");  // one byte per letter
  // The literal is split because a hex escape absorbs any following hex digits, so "\xe9c" would
  // be read as one escape.
  EXPECT_EQ(std::string(MonthShort[lgFrench][12]), "d\xe9" "c");
  EXPECT_EQ(std::string(MonthLong[lgFrench][2]), "f\xe9vrier ");  // the trailing blank is data
  EXPECT_EQ(std::string(MonthLong[lgSpanish][5]), "mayo");
  EXPECT_EQ(std::string(NumWords[lgFrench][1]), "un");
  EXPECT_EQ(std::string(NumWords[lgGerman][12]), "zw\xf6lf");
  EXPECT_EQ(std::string(WeekDayLong[lgSpanish][3]), "mi\xe9rcoles");
  EXPECT_EQ(std::string(WeekDayShort[lgEnglish][1]), "Mon");
  EXPECT_EQ(std::string(LanguageID[lgGerman][lgFrench]), "franz\xf6sisch");
  EXPECT_EQ(std::string(ISO639_3Char[lgGerman]), "ger");
  // Checks both the row and the column of lgUnknown in LanguageID for every language.
  for (int a = 0; a < 5; ++a) {
    EXPECT_EQ(std::string(LanguageID[lgUnknown][a]), "???");
    EXPECT_EQ(std::string(LanguageID[a][lgUnknown]), "???");
  }
}

// The limits mirror the header comments; LanguageID is held to 15. Loops over 1-based rows start
// at 1 so the empty slot 0 is skipped. Every real entry must also be non-empty.
TEST(Languages, EveryEntryFitsItsFixedLength) {
  auto check = [](const char* table, const char* text, size_t max) {
    EXPECT_GT(std::strlen(text), 0u) << table;
    EXPECT_LE(std::strlen(text), max) << table << ": " << text;
  };
  for (int lg = 0; lg < 5; ++lg) {
    for (int m = 1; m <= 12; ++m) {
      check("MonthShort", MonthShort[lg][m], 4);
      check("MonthLong", MonthLong[lg][m], 10);
    }
    for (int d = 1; d <= 7; ++d) {
      check("WeekDayShort", WeekDayShort[lg][d], 3);
      check("WeekDayLong", WeekDayLong[lg][d], 10);
    }
    for (int n = 0; n <= 12; ++n) check("NumWords", NumWords[lg][n], 6);
    for (int o = 0; o < 5; ++o) check("LanguageID", LanguageID[lg][o], 15);
  }
}

// Every code from 160 to 255 must hold a distinct, well-formed entity between 4 and 8 bytes
// including "&" and ";". "&divide;" reaches the upper bound of 8.
TEST(Languages, HtmlEntities) {
  std::set<std::string> seen;
  for (int c = 160; c <= 255; ++c) {
    std::string e = HTMLLat1Entities[c];
    ASSERT_GE(e.size(), 4u) << c;
    EXPECT_LE(e.size(), 8u) << c;
    EXPECT_EQ(e.front(), '&');
    EXPECT_EQ(e.back(), ';');
    EXPECT_TRUE(seen.insert(e).second) << e;
  }
  EXPECT_STREQ(HTMLLat1Entities[160], "&nbsp;");
  EXPECT_STREQ(HTMLLat1Entities[169], "&copy;");
  EXPECT_STREQ(HTMLLat1Entities[215], "&times;");
  EXPECT_STREQ(HTMLLat1Entities[223], "&szlig;");
  EXPECT_STREQ(HTMLLat1Entities[247], "&divide;");
  EXPECT_STREQ(HTMLLat1Entities[255], "&yuml;");
  // A code below 160 gets the empty fill value, not a null pointer.
  EXPECT_STREQ(HTMLLat1Entities[65], "");
}

// TMathFeedBackProc is a plain function pointer, so the recorder cannot capture anything. It keeps
// its calls in a namespace-scope vector instead.
std::vector<int32_t> feedback_calls;
void RecordFeedback(int32_t count) { feedback_calls.push_back(count); }

// ProcStat and MathFeedBackProc are process-wide, so the test sets them at its start and restores
// them at its end. Without that, other tests in the same binary would see leftovers.
TEST(Hooks, ProgressCountsAndCallsBack) {
  ProcStat = 0;
  MathFeedBackProc = nullptr;
  ReportProgress();  // without a hook it only counts
  EXPECT_EQ(ProcStat, 1);
  feedback_calls.clear();
  MathFeedBackProc = RecordFeedback;
  ReportProgress();
  ReportProgress();
  // The hook sees 2 and 3 because the first call, made without a hook, already raised the count to
  // 1.
  EXPECT_EQ(feedback_calls, (std::vector<int32_t>{2, 3}));
  ProcStat = INT32_MAX;  // a very long run wraps instead of overflowing
  ReportProgress();
  // INT32_MAX + 1 is computed in unsigned arithmetic and converted back, giving INT32_MIN.
  EXPECT_EQ(ProcStat, INT32_MIN);
  MathFeedBackProc = nullptr;
  ProcStat = 0;
}

}  // namespace
}  // namespace QEL_qelbase

// Offset 0 is a valid position and prints as ":@0". With both places at -1, only file and reason
// remain. A null Error still makes LoadFailed answer false.
TEST(LoadError, MessageNamesThePlaceKnown) {
  QEL_qelbase::TLoadError e;
  EXPECT_FALSE(e.Failed());
  EXPECT_FALSE(QEL_qelbase::LoadFailed(&e, "a.txt", 7, -1, "bad"));
  EXPECT_EQ(e.Message(), "a.txt:7: bad");
  EXPECT_FALSE(QEL_qelbase::LoadFailed(&e, "b.bin", -1, 0, "short"));
  EXPECT_EQ(e.Message(), "b.bin:@0: short");
  EXPECT_FALSE(QEL_qelbase::LoadFailed(&e, "c", -1, -1, "gone"));
  EXPECT_EQ(e.Message(), "c: gone");
  EXPECT_FALSE(QEL_qelbase::LoadFailed(nullptr, "c", 1, -1, "nobody asks"));
  // Clear restores the defaults, emptying Reason, so Failed() is false again.
  e.Clear();
  EXPECT_FALSE(e.Failed());
}
