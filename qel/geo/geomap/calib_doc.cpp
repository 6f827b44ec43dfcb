// The calibration document: writer, reader, and the component's load/save.
#include <algorithm>
#include <cctype>
#include <memory>

#include <qel/base/streams/streams.h>
#include <qel/base/stringl/stringl_format.h>
#include <qel/geo/geomap/calib.h>
#include <qel/platform/streams/atomicfile.h>
#include <qel/platform/sysutils/sysutils.h>
#include <qel/platform/system/system.h>

namespace QEL_geomap {

using namespace QEL_streams;

// Indexed by TCalibModel. The reader compares lower-cased names against these entries, so they
// must stay lower case and in enum order.
const char* const CalibModelName[7] = {"parabolicip", "biquadraticpn",    "conicconformal", "millercylindrical",
                                       "equirect",    "utm",              "undefined"};

namespace {

// Each byte is cast to unsigned char before tolower, so bytes above 127 never reach it as negative
// values. Lower-casing keeps the length unchanged, so positions found in the result also hold in
// the original string.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Every byte up to and including the space counts as blank (tab, CR, LF and other control
// characters). Bytes above 127 are kept because of the unsigned cast.
std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
  return s.substr(a, b - a);
}

// Attribute values may hold any text; the five characters that would end
// the value or the tag are written as entities.
std::string Escape(const std::string& s) {
  std::string r;
  for (char c : s) switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      case '\'': r += "&apos;"; break;
      default: r += c;
    }
  return r;
}

// Only the five entities are resolved; any other "&" stays as it stands, so
// documents written before escaping read as they did.
std::string Unescape(const std::string& s) {
  static const std::pair<const char*, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    bool done = false;
    if (s[i] == '&')
      for (const auto& [ent, ch] : kEntities)
        if (s.compare(i, std::char_traits<char>::length(ent), ent) == 0) {
          r += ch;
          // The entity length less one, because the loop's ++i steps past the last character.
          // Example: "&amp;lt;" matches "&amp;" at 0 and gives '&'. i becomes 4, then 5 at 'l', so
          // the result is "&lt;": an entity is never decoded twice.
          i += std::char_traits<char>::length(ent) - 1;
          done = true;
          break;
        }
    if (!done) r += s[i];
  }
  return r;
}

// The attributes of the root tag in a header line, read left to right as
// name="value" (or bare name=value) pairs, so that a value holding the text
// of another attribute is never taken for it. Names are lower-cased, values
// have the blanks around them removed; the first of equal names counts.
class THeader {
 public:
  // The root is searched case-insensitively on a lowered copy, whose positions match Line. Adding
  // 7 skips "<geomap". Without a root, i starts at the end and no attribute is read.
  explicit THeader(const std::string& Line) {
    const size_t root = Lower(Line).find("<geomap");
    size_t i = root == std::string::npos ? Line.size() : root + 7;
    auto blank = [&](size_t k) { return static_cast<unsigned char>(Line[k]) <= ' '; };
    while (i < Line.size()) {
      while (i < Line.size() && blank(i)) ++i;
      const size_t n0 = i;
      while (i < Line.size() && !blank(i) && Line[i] != '=' && Line[i] != '>') ++i;
      const std::string name = Lower(Line.substr(n0, i - n0));
      // A name that runs into '>' or the end of the line ends the scan; a name without a value is
      // not stored.
      if (i >= Line.size() || Line[i] == '>') break;
      if (Line[i] != '=') continue;
      ++i;
      std::string value;
      if (i < Line.size() && Line[i] == '"') {
        // Without a closing quote the value runs to the end of the line.
        const size_t end = Line.find('"', i + 1);
        value = Line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        i = end == std::string::npos ? Line.size() : end + 1;
      } else {
        const size_t v0 = i;
        while (i < Line.size() && !blank(i) && Line[i] != '>') ++i;
        value = Line.substr(v0, i - v0);
      }
      if (!name.empty()) attribs_.emplace_back(name, Trim(value));
    }
  }
  // Returns the earliest stored pair, hence the first of equal names. An absent name gives an
  // empty string.
  std::string operator[](const std::string& Name) const {
    for (const auto& [n, v] : attribs_)
      if (n == Name) return v;
    return "";
  }

 private:
  std::vector<std::pair<std::string, std::string>> attribs_;
};

// Reads whole lines until the end of the stream, so the root tag and its attributes must sit on
// one line. The line must contain both "<geomap" and "qelkitset" in any case, which the writer's
// sig attribute supplies. On success the stream is left just after that line, where ReadElements
// continues. The stored id is unescaped and lower-cased; DataID is trimmed and lower-cased.
bool FindHeader(QEL_platform::TStream& Stream, const std::string& DataID, std::string& Header) {
  bool eos = false;
  while (!eos) {
    std::string line = ReadLnStream(Stream, eos, 0);
    const std::string lower = Lower(line);
    if (lower.find("<geomap") == std::string::npos || lower.find("qelkitset") == std::string::npos) continue;
    if (!DataID.empty() && Lower(Unescape(THeader(line)["id"])) != Lower(Trim(DataID))) continue;
    Header = line;
    return true;
  }
  return false;
}

// The bracketed groups "[...]" of a content, in order; a missing bracket or
// a "[" after its "]" ends the list.
std::vector<std::string> Groups(const std::string& Content) {
  // Example: "[1,2] [3,4]" gives "1,2" and "3,4". Text between groups is skipped. "[a[b]" gives
  // "a[b", because only the next '[' and the next ']' are sought.
  std::vector<std::string> g;
  size_t pos = 0;
  while (true) {
    const size_t open = Content.find('[', pos), close = Content.find(']', pos);
    if (open == std::string::npos || close == std::string::npos || open > close) break;
    g.push_back(Content.substr(open + 1, close - open - 1));
    pos = close + 1;
  }
  return g;
}

int32_t AttribCount(const std::string& Attributes) {
  // The search is case-insensitive. "npoints=\"" has 9 characters, so p + 10 is the first digit as
  // a 1-based position: the scanners here start at pos = 1. A missing attribute counts as 0.
  const size_t p = Lower(Attributes).find("npoints=\"");
  if (p == std::string::npos) return 0;
  int pos = static_cast<int>(p + 10);
  return ScanDecimal(Attributes, pos);
}

// Reads the elements after the header into Data. Messages start with
// Prefix. Component semantics: graticule lines stating fewer than 3 points
// are dropped (DropShortLines).
void ReadElements(QEL_platform::TStream& Stream, const std::string& Prefix, bool DropShortLines, TCalibData& Data,
                  std::vector<std::string>* Notes) {
  // The order matters. Index 1 ("/geomap") and the last entry end the loop. Tags without a branch
  // below (landmarks, symbols, calquads' neighbours) are passed over.
  static const TTagList kTags = {"geomap",   "/geomap",     "calline",  "corners",   "resolution", "gmlandmarks",
                                 "/gmlandmarks", "landmark", "calquads", "lmsymbols", "/lmsymbols",  "symbol",
                                 "utmzone",  "utmsouth",    "ellipsoid", "invalidtag"};
  const int sentinel = static_cast<int>(kTags.size()) - 1;
  const std::string countMsg = Prefix + "specified number of calibration points and actual number does not match";
  std::string attr, content;
  for (int tag = ReadNextTagInStream(Stream, kTags, attr, content); tag != 1 && tag != sentinel;
       tag = ReadNextTagInStream(Stream, kTags, attr, content)) {
    const std::string name = kTags[tag];
    if (name == "calline") {
      // The attributes are lower-cased, so the type is accepted in any case. A missing type reads
      // as empty and is rejected below.
      const std::string lattr = Lower(attr);
      const size_t tp = lattr.find("type=\"");
      std::string type;
      if (tp != std::string::npos) {
        const size_t e = lattr.find('"', tp + 6);
        type = lattr.substr(tp + 6, e == std::string::npos ? std::string::npos : e - tp - 6);
      }
      if (type != "parallel" && type != "meridian")
        throw EQELGeoMapError(Prefix + "invalid type of graticule line: type=\"" + type + "\"");
      // Checked before the line is built, so the count of kept lines never exceeds the array.
      if (Data.NumGratLines >= kMaxGratLines) throw EQELGeoMapError(Prefix + "more than 25 graticule lines");
      TGratLine line;
      line.Kind = type == "parallel" ? gtlParallel : gtlMeridian;
      const size_t vp = lattr.find("value=\"");
      if (vp != std::string::npos) {
        // "value=\"" has 7 characters, so vp + 8 is the 1-based start of the number. It is scanned
        // from attr, whose positions equal lattr's. A missing value leaves 0.
        int pos = static_cast<int>(vp + 8);
        line.Value = ScanFPNum(attr, true, 3, pos);
      }
      const int32_t stated = AttribCount(attr);
      const auto groups = Groups(content);
      if (groups.size() > static_cast<size_t>(kMaxGratPoints))
        throw EQELGeoMapError(Prefix + "more than 10 points in a graticule line");
      for (const auto& g : groups) {
        int pos = 1;
        TPixel p;
        p.X = ScanDecimal(g, pos);
        const size_t comma = g.find(',');
        // comma + 2 is the 1-based position just after the comma.
        pos = comma == std::string::npos ? static_cast<int>(g.size()) + 1 : static_cast<int>(comma) + 2;
        p.Y = ScanDecimal(g, pos);
        line.Points[line.NumPoints++] = p;
      }
      // A line stating no npoints counts 0, so it is accepted only when it has no points either.
      if (line.NumPoints != stated) throw EQELGeoMapError(countMsg);
      // Only the component drops lines stating fewer than 3 points, after they have been checked;
      // dropped lines do not count towards the 25.
      if (!DropShortLines || stated >= 3) Data.GratLines[Data.NumGratLines++] = line;
    } else if (name == "corners") {
      const auto groups = Groups(content);
      // At most four groups are read. Corners without a group keep their earlier values in Data.
      for (size_t c = 0; c < groups.size() && c < 4; ++c) {
        // Split at the comma first: the scanner takes a comma for a
        // decimal separator too.
        const size_t comma = groups[c].find(',');
        // Without a comma, substr(0, npos) takes the whole group and the longitude text is empty.
        const std::string a = groups[c].substr(0, comma);
        const std::string b = comma == std::string::npos ? "" : groups[c].substr(comma + 1);
        int pos = 1;
        Data.Corners[c].Lat = ScanFPNum(a, true, 3, pos);
        pos = 1;
        Data.Corners[c].Long = ScanFPNum(b, true, 3, pos);
      }
    } else if (name == "resolution") {
      int pos = 1;
      Data.Resolution = ScanFPNum(content, true, 3, pos);
    } else if (name == "calquads") {
      // Both the stated and the actual count are bounded before any point is stored. A mismatch is
      // rejected, so NumCalPoints always equals the stored points.
      const int32_t stated = AttribCount(attr);
      const auto groups = Groups(content);
      if (groups.size() > static_cast<size_t>(kMaxCalPoints) || stated > kMaxCalPoints)
        throw EQELGeoMapError(Prefix + "more than 200 reference points");
      if (static_cast<int32_t>(groups.size()) != stated) throw EQELGeoMapError(countMsg);
      for (size_t i = 0; i < groups.size(); ++i) {
        const std::string& g = groups[i];
        TCalPoint p;
        int pos = 1;
        // Each ++pos steps over one separator character after the number just scanned. The fields
        // are latitude (or northing), longitude (or easting), X and Y.
        p.Lat = ScanFPNum(g, false, 1, pos);
        ++pos;
        p.Long = ScanFPNum(g, false, 1, pos);
        ++pos;
        p.X = ScanDecimal(g, pos);
        ++pos;
        p.Y = ScanDecimal(g, pos);
        Data.CalPoints[i] = p;
      }
      Data.NumCalPoints = stated;
    } else if (name == "utmzone") {
      int pos = 1;
      const int32_t zone = ScanDecimal(content, pos);
      // The zone is -1 or 1..60; anything else reads as "not set".
      Data.UTMZone = zone >= 1 && zone <= 60 ? zone : -1;
    } else if (name == "utmsouth") {
      // Only "true" in any case and with blanks around it reads as south; anything else reads as
      // north. The writer uses TRUE and FALSE.
      Data.UTMSouth = Lower(Trim(content)) == "true";
    } else if (name == "ellipsoid") {
      bool found = false;
      // Compared exactly: case-sensitive and untrimmed.
      for (int e = 0; e < QEL_geobasics::kGeoEllipsoidCount && !found; ++e)
        if (content == QEL_geobasics::GeoEllipsoidId[e]) {
          Data.Ellipsoid = static_cast<TGeoEllipsoid>(e);
          found = true;
        }
      if (!found && Notes) Notes->push_back("unknown ellipsoid \"" + content + "\" ignored");
    }
  }
}

TCalibModel ModelByName(const std::string& Name, TCalibModel Missing, std::vector<std::string>* Notes) {
  // Missing depends on the caller: cmBiquadraticPn for ParseCalibData, cmUndefined for the
  // component's load. The name "undefined" itself maps to cmUndefined without a note.
  if (Name.empty()) return Missing;
  for (int m = 0; m < 7; ++m)
    if (Lower(Name) == CalibModelName[m]) return static_cast<TCalibModel>(m);
  if (Notes) Notes->push_back("unknown calibration model \"" + Name + "\" read as undefined");
  return cmUndefined;
}

}  // namespace

void WriteRawCalDataToStream(QEL_platform::TStream& Stream, bool Header, const std::string& DataID,
                             const TCalibData& CalibData, TCalibModel Model) {
  using QEL_stringl::strff;
  const TCalibData& d = CalibData;
  if (Header) WriteLnStream(Stream, "<?xml version=\"1.0\"?>");
  WriteLnStream(Stream, "");
  WriteLnStream(Stream, "<!-- TGeoMap Calibration / QEL Kitset -->");
  // Models beyond cmUndefined are written as "undefined", so the index never leaves the 7 names.
  WriteLnStream(Stream, "<geomap sig=\"QELKitset\" vers=\"1.0\" id=\"" + Escape(DataID) + "\" model=\"" +
                            CalibModelName[Model <= cmUndefined ? Model : cmUndefined] + "\" map=\"" +
                            Escape(d.MapName) + "\" caption=\"" + Escape(d.Caption) + "\">");
  WriteLnStream(Stream, "<corners>");
  std::string line;
  for (const auto& c : d.Corners) line += "[" + strff(c.Lat, 1, 5) + "," + strff(c.Long, 1, 5) + "] ";
  WriteLnStream(Stream, line);
  WriteLnStream(Stream, "</corners>");
  // Written only when positive. A reader then leaves its field as it was, so a 0 resolution is not
  // carried into the document.
  if (d.Resolution > 0) WriteLnStream(Stream, "<resolution>" + strff(d.Resolution, 1, 3) + "</resolution>");
  // Zone and hemisphere are written only as a pair, and only for a zone in 1..60, the range the
  // reader accepts.
  if (d.UTMZone >= 1 && d.UTMZone <= 60) {
    WriteLnStream(Stream, "<utmzone>" + std::to_string(d.UTMZone) + "</utmzone>");
    WriteLnStream(Stream, std::string("<utmsouth>") + (d.UTMSouth ? "TRUE" : "FALSE") + "</utmsouth>");
  }
  // An out-of-range ellipsoid is written as the first identifier.
  const int ell = d.Ellipsoid < QEL_geobasics::kGeoEllipsoidCount ? d.Ellipsoid : 0;
  WriteLnStream(Stream, std::string("<ellipsoid>") + QEL_geobasics::GeoEllipsoidId[ell] + "</ellipsoid>");
  // The counts are clamped to the array sizes. The written npoints is the clamped n, so the
  // reader's count check agrees with the points written.
  for (int i = 0; i < std::clamp(d.NumGratLines, 0, kMaxGratLines); ++i) {
    const TGratLine& g = d.GratLines[i];
    const int n = std::clamp(g.NumPoints, 0, kMaxGratPoints);
    WriteLnStream(Stream, std::string("<calline type=\"") + (g.Kind == gtlParallel ? "parallel" : "meridian") +
                              "\" value=\"" + QEL_platform::ShortestStr(g.Value) + "\" npoints=\"" +
                              std::to_string(n) + "\">");
    line.clear();
    for (int k = 0; k < n; ++k) line += "[" + std::to_string(g.Points[k].X) + "," + std::to_string(g.Points[k].Y) + "] ";
    WriteLnStream(Stream, line);
    WriteLnStream(Stream, "</calline>");
  }
  // The element is omitted when there are no points; the reader then keeps its NumCalPoints.
  const int n = std::clamp(d.NumCalPoints, 0, kMaxCalPoints);
  if (n > 0) {
    WriteLnStream(Stream, "<calquads npoints=\"" + std::to_string(n) + "\">");
    line.clear();
    for (int i = 0; i < n; ++i) {
      const TCalPoint& p = d.CalPoints[i];
      line += "[" + strff(p.Lat, 1, 5) + "," + strff(p.Long, 1, 5) + "," + std::to_string(p.X) + "," +
              std::to_string(p.Y) + "] ";
    }
    WriteLnStream(Stream, line);
    WriteLnStream(Stream, "</calquads>");
  }
  WriteLnStream(Stream, "</geomap>");
}

bool ParseCalibData(QEL_platform::TStream& Stream, const std::string& DataID, TCalibData& CalibData,
                    TCalibModel& Model, std::vector<std::string>* Notes) {
  std::string header;
  // The stream is read up to the matching header even when none is found.
  if (!FindHeader(Stream, DataID, header)) return false;
  // The caller's data are copied, so absent elements keep their values. NumGratLines is reset
  // because the graticule is always replaced. The outputs are written only after ReadElements
  // returns without raising.
  TCalibData data = CalibData;
  data.NumGratLines = 0;
  const TCalibModel model = ModelByName(THeader(header)["model"], cmBiquadraticPn, Notes);
  data.MapName = Unescape(THeader(header)["map"]);
  data.Caption = Unescape(THeader(header)["caption"]);
  ReadElements(Stream, "ParseCalibData: ", false, data, Notes);
  CalibData = data;
  Model = model;
  return true;
}

bool ParseCalibData(const std::string& FileName, const std::string& DataID, TCalibData& CalibData,
                    TCalibModel& Model, std::vector<std::string>* Notes) {
  // Only a failure to open gives false; errors raised while parsing pass to the caller.
  std::unique_ptr<QEL_platform::TFileStream> f;
  try {
    f = std::make_unique<QEL_platform::TFileStream>(FileName, QEL_platform::fmOpenRead);
  } catch (const QEL_platform::Exception&) {
    return false;
  }
  return ParseCalibData(*f, DataID, CalibData, Model, Notes);
}

// ---- the component ----------------------------------------------------------

void TGeoCalibration::WriteCalDataToStream(QEL_platform::TStream& Stream, bool Header, const std::string& DataID) {
  // The corners and resolution are recalculated first, so the document carries values that match
  // the current fit.
  CalcExtentsAndResolution();
  WriteRawCalDataToStream(Stream, Header, DataID, data_, model_);
}

void TGeoCalibration::SaveCalDataAsXML(QEL_platform::TStream& Stream, const std::string& DataID) {
  WriteCalDataToStream(Stream, true, DataID);
}

void TGeoCalibration::SaveCalDataAsXML(const std::string& FileName, const std::string& DataID) {
  // Commit comes only after the whole document has been written; an exception from writing skips
  // it.
  QEL_platform::TAtomicFileStream f(FileName);
  WriteCalDataToStream(f, true, DataID);
  f.Commit();
}

bool TGeoCalibration::LoadCalDataFromXML(QEL_platform::TStream& Stream, const std::string& DataID) {
  // Unlike ParseCalibData, fields absent from the document take their defaults here, not the
  // previous values.
  std::string header;
  if (!FindHeader(Stream, DataID, header)) return false;
  std::vector<std::string> notes;
  TCalibData data;  // cleared, as before every load
  data.MapName = Unescape(THeader(header)["map"]);
  data.Caption = Unescape(THeader(header)["caption"]);
  // A missing model reads as cmUndefined here, not as cmBiquadraticPn.
  const TCalibModel model = ModelByName(THeader(header)["model"], cmUndefined, &notes);
  // The elements go into a copy, so a malformed document leaves the
  // calibration as it was.
  ReadElements(Stream, MessagePrefix(), true, data, &notes);
  // Notes and undo slots change only once reading has succeeded. The slots are cleared because a
  // restore would otherwise bring back a point of the previous calibration.
  notes_ = std::move(notes);
  lastCalValid_ = lastGratValid_ = false;
  // Assign replaces data and model, refits and fires OnChange.
  Assign(data, model);
  // A calibration by reference points alone has no graticule to fit; the
  // load succeeded all the same.
  return true;
}

bool TGeoCalibration::LoadCalDataFromXML(const std::string& FileName, const std::string& DataID) {
  std::unique_ptr<QEL_platform::TFileStream> f;
  try {
    f = std::make_unique<QEL_platform::TFileStream>(FileName, QEL_platform::fmOpenRead);
  } catch (const QEL_platform::Exception&) {
    return false;
  }
  return LoadCalDataFromXML(*f, DataID);
}

}  // namespace QEL_geomap
