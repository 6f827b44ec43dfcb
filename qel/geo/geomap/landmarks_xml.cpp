// The landmark document: one "gmlandmarks" element of "landmark" elements
// whose attributes hold the fields. Numbers are written with 17 significant
// digits so that positions read back bit for bit; dates as yyyymmddHHMMSS
// (whole seconds).
#include <cmath>
#include <cstdio>
#include <memory>

#include <qel/base/streams/streams.h>
#include <qel/base/streams/streams_escape.h>
#include <qel/base/stringl/stringl_case.h>
#include <qel/geo/geomap/geomap.h>
#include <qel/geo/geomap/symbols.h>
#include <qel/math/math1/math1_scan.h>
#include <qel/platform/streams/atomicfile.h>
#include <qel/platform/sysutils/sysutils.h>

namespace QEL_geomap {

using namespace QEL_platform;
using namespace QEL_streams;

namespace {

std::string Num(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

// Eight upper-case hex digits with leading zeros, so 0x0000FF gives 000000FF; the readers parse it
// back with ScanHex.
std::string Hex8(TColor c) {
  char b[16];
  std::snprintf(b, sizeof b, "%08X", static_cast<unsigned>(c));
  return b;
}

// Each attribute carries its own leading space, so attributes can be joined straight after the
// element name. The value goes through EscapeXMLText, which the readers undo with UnescapeXMLText.
std::string Attr(const std::string& Name, const std::string& Value) {
  return " " + Name + "=\"" + EscapeXMLText(Value) + "\"";
}

// Days since 30 December 1899 (fraction: time of day) as yyyymmddHHMMSS.
std::string DateText(double D) {
  // Non-finite dates and dates more than 3e6 days from the epoch give an empty attribute; the
  // bound keeps the second count far inside int64.
  if (!std::isfinite(D) || std::fabs(D) > 3e6) return "";
  // Rounding to whole seconds happens before the day split, so 23:59:59.6 carries into the next
  // day rather than printing 60 seconds.
  int64_t secs = std::llround(D * 86400.0);
  // Floor division keeps the second of day non-negative before the epoch: D = -0.25 gives secs
  // -21600, days -1 and sod 64800, which is 18991229180000.
  int64_t days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
  int64_t sod = secs - days * 86400;
  // Civil date from a day count (days since 1970-01-01 after the shift).
  int64_t z = days - 25569 + 719468;
  // This is floor division by the 146097 days of a 400-year cycle, and it holds for negative z
  // too.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March, so January and February belong to the following year, which the
  // (m <= 2) term adds back.
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2);
  // Years outside 1..9999 would not fit the four-digit field, so they also give an empty date.
  if (y < 1 || y > 9999) return "";
  char b[96];  // room for any int64 the compiler cannot rule out
  std::snprintf(b, sizeof b, "%04lld%02lld%02lld%02lld%02lld%02lld", static_cast<long long>(y),
                static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(sod / 3600),
                static_cast<long long>(sod / 60 % 60), static_cast<long long>(sod % 60));
  return b;
}

}  // namespace

// The lower-cased name is matched against this list, and its position becomes the enum value. The
// list must therefore stay in the enum's order with user-defined last, matching the values the
// writers use to index LMTypeNames.
TLandMarkElement LandMarkElementByName(const std::string& Name) {
  // User-defined symbols are drawn by the application; they must come back
  // as such, not as crosses.
  static const char* const kNames[] = {"cross",   "square",   "triangle", "circle",      "arrowfrom",
                                       "arrowto", "crossbox", "spade",    "user-defined"};
  const std::string n = QEL_stringl::LowerCase(Name);
  // 9 is the length of kNames; any other name, including an empty one, falls through to lmCross.
  for (int i = 0; i < 9; ++i)
    if (n == kNames[i]) return static_cast<TLandMarkElement>(i);
  return lmCross;
}

// Reads whole lines until one holds both "<RootName" and "qelkitset". RootName is searched for in
// the lower-cased line, so callers pass it in lower case. On success the stream is left just after
// that line, where the list's elements follow; on failure it has been read to its end.
bool FindKitsetListHeader(TStream& Stream, const std::string& RootName, const std::string& DataID) {
  auto trim = [](const std::string& v) {
    const size_t b = v.find_first_not_of(' '), l = v.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : v.substr(b, l - b + 1);
  };
  const std::string id = trim(QEL_stringl::LowerCase(DataID));
  bool eos = false;
  while (!eos) {
    const std::string line = QEL_stringl::LowerCase(ReadLnStream(Stream, eos, 0));
    if (line.find("<" + RootName) == std::string::npos || line.find("qelkitset") == std::string::npos) continue;
    if (!id.empty()) {
      // Only the first id=" on the line is used, and a missing closing quote takes the rest of the
      // line. The value is unescaped before comparing, so a DataID escaped by Attr matches its
      // plain form.
      const size_t p = line.find("id=\"");
      if (p == std::string::npos) continue;
      const size_t e = line.find('"', p + 4);
      std::string v = line.substr(p + 4, e == std::string::npos ? std::string::npos : e - p - 4), u;
      if (UnescapeXMLText(v, u)) v = u;
      if (trim(v) != id) continue;
    }
    return true;
  }
  return false;
}

// Readers compare ReadNextTagInStream results with positions in this list (1 /geomap, 6
// /gmlandmarks, 7 landmark, 10 /lmsymbols, 11 symbol) and stop at the last one. Entries may
// therefore not be reordered, and new ones may not be inserted before the end.
const TTagList& KitsetTags() {
  static const TTagList kTags = {"geomap",   "/geomap",     "calline",  "corners",   "resolution", "gmlandmarks",
                                 "/gmlandmarks", "landmark", "calquads", "lmsymbols", "/lmsymbols",  "symbol",
                                 "utmzone",  "utmsouth",    "ellipsoid", "invalidtag"};
  return kTags;
}

namespace {

// Dec, HexAttr, Fp and Flag each scan one named attribute out of an element's attribute text,
// starting at position 1.
int32_t Dec(const std::string& A, const char* Name) {
  int pos = 1;
  return ScanDecimal(ScanForXMLAttrib(A, Name), pos);
}
TColor HexAttr(const std::string& A, const char* Name) {
  int pos = 1;
  return static_cast<TColor>(ScanHex(ScanForXMLAttrib(A, Name), pos));
}
double Fp(const std::string& A, const char* Name) {
  int pos = 1;
  return ScanFPNum(ScanForXMLAttrib(A, Name), true, 3, pos);
}
// Any value containing "true" in any case counts, so the writer's TRUE reads back as true and
// anything else as false.
bool Flag(const std::string& A, const char* Name) {
  return QEL_stringl::LowerCase(ScanForXMLAttrib(A, Name)).find("true") != std::string::npos;
}
// Falls back to the raw text when unescaping fails, then cuts it to Max characters.
std::string Text(const std::string& A, const char* Name, size_t Max) {
  std::string raw = ScanForXMLAttrib(A, Name), out;
  if (!UnescapeXMLText(raw, out)) out = raw;
  if (out.size() > Max) out.resize(Max);
  return out;
}

// Every field is set from its attribute by name, so the order of attributes in the element does
// not matter.
TLandMark LandMarkFromAttributes(const std::string& A) {
  TLandMark L;
  L.Lat = Fp(A, "lat");
  L.Long = Fp(A, "long");
  L.Alti = Fp(A, "alti");
  L.Class = static_cast<uint8_t>(Dec(A, "class"));
  L.UserTag = Dec(A, "usertag");
  L.Size = Dec(A, "size");
  L.Dir = Dec(A, "dir");
  L.Leng = Dec(A, "leng");
  L.ColorFg = HexAttr(A, "colorfg");
  L.ColorBg = HexAttr(A, "colorbg");
  L.Transp = Flag(A, "transp");
  L.Element = LandMarkElementByName(ScanForXMLAttrib(A, "element"));
  L.Id = Text(A, "id", kLMIdentifierLen);
  int32_t pos = 1;
  L.Date = QEL_math1::ScanDateTime(ScanForXMLAttrib(A, "date"), "yyyymmddHHMMSS", QEL_qelbase::lgEnglish, pos);
  TLMTextProperties& c = L.Caption;
  c.Text = Text(A, "captext", kLMTextLen);
  c.Size = Dec(A, "capsize");
  c.Dir = Dec(A, "capdir");
  c.DX = Dec(A, "capdx");
  c.DY = Dec(A, "capdy");
  c.HAlign = static_cast<uint8_t>(Dec(A, "caphal"));
  c.VAlign = static_cast<uint8_t>(Dec(A, "capval"));
  c.FontName = Text(A, "capfnm", 255);
  c.ColorFg = HexAttr(A, "capfgcol");
  c.ColorBg = HexAttr(A, "capbgcol");
  c.Transp = Flag(A, "captransp");
  c.FontStyle = {};
  // capfst holds one '0' or '1' per style in the writer's order: bold, italic, underline,
  // strike-out. For example, "1010" gives bold and underline, and a shorter string leaves the
  // remaining styles off.
  const std::string fst = ScanForXMLAttrib(A, "capfst");
  const TFontStyle styles[] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};
  for (size_t i = 0; i < 4 && i < fst.size(); ++i)
    if (fst[i] == '1') c.FontStyle.Include(styles[i]);
  return L;
}

}  // namespace

// Header only adds the XML declaration, so a list can be appended to a document that already has
// one. The list line carries DataID as its id, which FindKitsetListHeader matches when reading.
void TGeoMap::WriteLandMarksToStream(TStream& Stream, bool Header, const std::string& DataID) const {
  if (Header) WriteLnStream(Stream, "<?xml version=\"1.0\"?>");
  WriteLnStream(Stream, "");
  WriteLnStream(Stream, "<!-- TGeoMap Landmarks / QEL Kitset -->");
  WriteLnStream(Stream, "<gmlandmarks sig=\"QELKitset\" vers=\"1.0\"" + Attr("id", DataID) + ">");
  for (const TLandMark& L : landmarks_) {
    const TLMTextProperties& c = L.Caption;
    std::string fst;
    for (TFontStyle s : {fsBold, fsItalic, fsUnderline, fsStrikeOut}) fst += c.FontStyle.Contains(s) ? '1' : '0';
    // Elements past lmUserDef are written as Cross, the same element the reader gives for an
    // unknown name. A date DateText cannot convert is written as an empty attribute.
    WriteLnStream(
        Stream, "<landmark" + Attr("lat", Num(L.Lat)) + Attr("long", Num(L.Long)) + Attr("alti", Num(L.Alti)) +
                    Attr("class", std::to_string(L.Class)) + Attr("usertag", std::to_string(L.UserTag)) +
                    Attr("element", L.Element <= lmUserDef ? LMTypeNames[L.Element] : "Cross") +
                    Attr("size", std::to_string(L.Size)) + Attr("colorfg", Hex8(L.ColorFg)) +
                    Attr("colorbg", Hex8(L.ColorBg)) + Attr("transp", L.Transp ? "TRUE" : "FALSE") +
                    Attr("dir", std::to_string(L.Dir)) + Attr("leng", std::to_string(L.Leng)) + Attr("id", L.Id) +
                    Attr("date", DateText(L.Date)) + Attr("captext", c.Text) +
                    Attr("capsize", std::to_string(c.Size)) + Attr("capfnm", c.FontName) + Attr("capfst", fst) +
                    Attr("capfgcol", Hex8(c.ColorFg)) + Attr("capbgcol", Hex8(c.ColorBg)) +
                    Attr("captransp", c.Transp ? "TRUE" : "FALSE") + Attr("capdx", std::to_string(c.DX)) +
                    Attr("capdy", std::to_string(c.DY)) + Attr("capdir", std::to_string(c.Dir)) +
                    Attr("caphal", std::to_string(c.HAlign)) + Attr("capval", std::to_string(c.VAlign)) + " />");
  }
  WriteLnStream(Stream, "</gmlandmarks>");
}

// Commit is reached only when the whole document has been written; an exception while writing
// skips it.
void TGeoMap::SaveLandmarks(const std::string& FileName, const std::string& DataID) const {
  TAtomicFileStream f(FileName);
  WriteLandMarksToStream(f, true, DataID);
  f.Commit();
}

// Returns false, changing nothing, when no matching list header is found; otherwise the landmark
// list is replaced, even by an empty one.
bool TGeoMap::ReadLandMarksFromStream(TStream& Stream, const std::string& DataID) {
  const bool found = FindKitsetListHeader(Stream, "gmlandmarks", DataID);
  if (!found) return false;
  // Read into a fresh list first, so a document that fails half way (an
  // input error of the stream) leaves the old list in place.
  std::vector<TLandMark> read;
  const TTagList& kTags = KitsetTags();
  // The index of the last tag, "invalidtag", also ends the loop, alongside /geomap and
  // /gmlandmarks; only landmark tags (7) are kept.
  const int sentinel = static_cast<int>(kTags.size()) - 1;
  std::string attr, content;
  // The list ends at its closing tag: landmarks of a later list in the same
  // file belong to that list, not to this one.
  for (int tag = ReadNextTagInStream(Stream, kTags, attr, content); tag != 1 && tag != 6 && tag != sentinel;
       tag = ReadNextTagInStream(Stream, kTags, attr, content))
    if (tag == 7) read.push_back(LandMarkFromAttributes(attr));
  // The old list is dropped only after the whole list has been read.
  ResetLandMarkRoom();
  for (TLandMark& L : read) AppendLandMark(std::move(L));
  high_lm_ = 0;
  return true;
}

// A failure to open surfaces as an Exception and gives false without calling Changed. Once the
// file is open, Changed is called whether or not a list was found.
bool TGeoMap::LoadLandMarks(const std::string& FileName, const std::string& DataID) {
  std::unique_ptr<TFileStream> f;
  try {
    f = std::make_unique<TFileStream>(FileName, fmOpenRead);
  } catch (const Exception&) {
    return false;
  }
  const bool ok = ReadLandMarksFromStream(*f, DataID);
  Changed();
  return ok;
}

}  // namespace QEL_geomap
