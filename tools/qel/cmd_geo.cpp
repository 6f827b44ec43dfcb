// Geodesy from the command line: latitude/longitude <-> UTM and UPS, UTM
// zones, datum shifts, earth-centred coordinates, and the built-in tables.
//
// Each conversion takes one position from the command line or, without one
// (or with "-"), one position per line from standard input, so it can sit in
// a pipeline of millions of points: input is read in large blocks, numbers
// are parsed and printed without locale or stream machinery, and output is
// written in large blocks. Fields are separated by blanks, TABs or commas;
// blank lines and lines starting with '#' pass through unchanged. A line
// that cannot be converted gives an empty output line (so outputs stay
// aligned with their inputs), a message on stderr and exit status 1.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <qel/geo/geobasics/geobasics.h>
#include <qel/platform/system/system.h>
#include <qel/platform/textfile/linereader.h>
#include "command.h"

namespace qel_tool {

namespace {

using namespace QEL_geobasics;
using QEL_platform::ShortestStr;

// Printed for help and handed to the registrar below; the position forms listed here match the
// field counts the converters check.
constexpr const char* kHelp =
    "usage: qel geo SUBCOMMAND [OPTIONS] [POSITION | -]\n"
    "  utm LAT LON              UTM zone+hemisphere (32N), easting, northing; UPS (N or S, x, y)\n"
    "                           outside 80S..84N\n"
    "  latlon ZONE{N|S} E N     UTM to latitude, longitude; a zone of just N or S reads UPS\n"
    "  ups LAT LON | {N|S} X Y  to UPS (hemisphere, x, y), or from UPS to latitude, longitude\n"
    "  zone LAT LON             UTM zone and band letter (32T), Norway and Svalbard included\n"
    "  helmert FROM TO LAT LON [H]  datum shift; datums by number 1..271 or name (see datums)\n"
    "  ecef LAT LON [H]         earth-centred X, Y, Z; with --reverse X Y Z to LAT, LON, H\n"
    "  datums|ellipsoids|countries [--grep TEXT]   list a built-in table\n"
    "options: --ellipsoid ID (utm, latlon, ups, ecef; default gelWGS84: identifier, name or\n"
    "  number of 'qel geo ellipsoids'), --decimals N (fixed decimals instead of the shortest\n"
    "  text that reads back). Degrees are decimal, north and east positive; lengths in metres.\n"
    "Without a position each subcommand converts one position per line of standard input.\n";

// ---- output -------------------------------------------------------------

class TOutput {
 public:
  // Collects output in one string and writes it with fwrite once it reaches kFlushAt at a line
  // end, and again at Flush or destruction. The extra 4096 bytes of reserve let the line that
  // crosses the threshold be appended without regrowing. A decimals value below 0 selects the
  // shortest text.
  explicit TOutput(int decimals) : decimals_(decimals) { buffer_.reserve(kFlushAt + 4096); }
  // Flushing here writes the last partial block on every return from RunGeo, since the object
  // lives in its scope.
  ~TOutput() { Flush(); }

  // The shortest text that reads back, in fixed notation for coordinates
  // (2000000, not 2e+06) and with an exponent for tiny or huge values
  // (-5.1e-10 rather than a run of zeros); or fixed decimals.
  void Number(double x) {
    char text[64];
    // Nonzero values below 0.001 in magnitude take the plain shortest form, which may use an
    // exponent; every other value takes the shortest form in fixed notation.
    const bool tiny = x != 0 && std::fabs(x) < 1e-3;
    auto r = decimals_ >= 0 ? std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, decimals_)
             : tiny         ? std::to_chars(text, text + sizeof text, x)
                            : std::to_chars(text, text + sizeof text, x, std::chars_format::fixed);
    // Fixed text can outgrow the 64 characters (1e300 needs over 300 digits), so on failure the
    // shortest general form is written instead.
    if (r.ec != std::errc()) r = std::to_chars(text, text + sizeof text, x);
    buffer_.append(text, r.ptr);
  }
  void Integer(long n) {
    char text[24];
    buffer_.append(text, std::to_chars(text, text + sizeof text, n).ptr);
  }
  void Text(std::string_view s) { buffer_.append(s); }
  void Char(char c) { buffer_ += c; }
  void Tab() { buffer_ += '\t'; }
  void EndLine() {
    buffer_ += '\n';
    if (buffer_.size() >= kFlushAt) Flush();
  }
  void Flush() {
    // The fflush hands each block on at once, so the next program in a pipeline sees complete
    // lines as they are produced.
    if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), stdout);
    buffer_.clear();
    std::fflush(stdout);
  }

 private:
  static constexpr size_t kFlushAt = 1 << 16;
  int decimals_;
  std::string buffer_;
};

// ---- input --------------------------------------------------------------

using TFields = std::vector<std::string_view>;

// Runs of blanks, TABs, commas and carriage returns separate fields, and no field is ever empty,
// so "52.5,, 13.4\r" gives two fields. The views point into line and are valid only while it is
// unchanged.
void SplitFields(std::string_view line, TFields& fields) {
  fields.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == ',' || line[i] == '\r')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ',' && line[i] != '\r') ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
}

// from_chars takes no leading '+', so one is skipped. The whole field must be a number, so "12m"
// fails, and the isfinite test refuses the "inf" and "nan" that from_chars accepts. The parse does
// not depend on the locale.
bool ParseDouble(std::string_view s, double& x) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  const auto r = std::from_chars(s.data(), s.data() + s.size(), x);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(x);
}

// A value outside the range of long makes from_chars report result_out_of_range, and so gives
// false.
bool ParseInt(std::string_view s, long& n) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  const auto r = std::from_chars(s.data(), s.data() + s.size(), n);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// One conversion: reads the fields of one position and writes one output
// record; false with a message for a position it cannot convert.
using TConvert = std::function<bool(const TFields& fields, TOutput& out, std::string& error)>;

// Converts each line of standard input; returns the exit status.
int ConvertStdin(const std::string& sub, const TConvert& convert, TOutput& out) {
  TFields fields;
  std::string error;
  long lineNumber = 0;
  int status = 0;
  auto handle = [&](std::string_view line) {
    // Counted before the blank-line test, so the numbers in messages are those of the input file,
    // with comments and blank lines included.
    ++lineNumber;
    size_t first = line.find_first_not_of(" \t\r");
    // A line whose first non-blank character is '#' is echoed whole, leading blanks too.
    if (first == std::string_view::npos || line[first] == '#') {
      out.Text(line);
      out.EndLine();
      return;
    }
    SplitFields(line, fields);
    error.clear();
    // Each converter writes only after all its checks pass, so a failed line stays empty and the
    // run goes on with the next line.
    if (!convert(fields, out, error)) {
      std::cerr << "qel geo " << sub << ": line " << lineNumber << ": " << error << "\n";
      status = 1;
    }
    out.EndLine();
  };
  // A read error ends the run with status 1; the lines already converted are still written by the
  // TOutput destructor in RunGeo.
  try {
    QEL_platform::TLineReader in("-");
    // The same string is reused for each line; the field views made from it are used up inside
    // handle before the next read.
    for (std::string line; in.Next(line);) handle(line);
  } catch (const QEL_platform::Exception& e) {
    std::cerr << "qel geo " << sub << ": " << e.what() << "\n";
    return 1;
  }
  return status;
}

// ---- conversions ----------------------------------------------------------

bool ReadLatLon(const TFields& f, size_t first, double& lat, double& lon, std::string& error) {
  // Callers check the field count first, so f[first] and f[first + 1] exist.
  if (!ParseDouble(f[first], lat) || !ParseDouble(f[first + 1], lon)) {
    error = "latitude and longitude must be decimal degrees";
    return false;
  }
  if (lat < -90 || lat > 90) {
    error = "latitude outside -90..90";
    return false;
  }
  // Up to one turn beyond -180..180 is accepted on each side; only Zone folds it back with
  // NormalLongitude, and the other converters receive it as given.
  if (lon < -540 || lon >= 540) {
    error = "longitude outside -540..540";
    return false;
  }
  return true;
}

// The longitude brought into -180..180 (exclusive), where the zones are defined.
double NormalLongitude(double lon) {
  // A single shift of 360 is enough because ReadLatLon keeps lon within -540..540: 190 becomes
  // -170, 539 becomes 179 and -540 becomes -180.
  if (lon >= 180) return lon - 360;
  if (lon < -180) return lon + 360;
  return lon;
}

bool CountIs(const TFields& f, size_t lo, size_t hi, const char* what, std::string& error) {
  if (f.size() >= lo && f.size() <= hi) return true;
  error = std::string("expected ") + what;
  return false;
}

void WriteUPS(double lat, double lon, TGeoEllipsoid e, TOutput& out) {
  double x, y;
  LatLongToUPS(lat, lon, e, x, y);
  out.Char(lat >= 0 ? 'N' : 'S');
  out.Tab();
  out.Number(x);
  out.Tab();
  out.Number(y);
}

TConvert Utm(TGeoEllipsoid e) {
  return [e](const TFields& f, TOutput& out, std::string& error) {
    double lat, lon;
    if (!CountIs(f, 2, 2, "LAT LON", error) || !ReadLatLon(f, 0, lat, lon, error)) return false;
    int32_t zone;
    double easting, northing;
    // A zone of 0 is taken as no UTM zone, and the position is written in the UPS form (N or S, x,
    // y) that the help gives for latitudes outside 80S..84N.
    LatLongToUTM(lat, lon, e, zone, easting, northing);
    if (zone == 0) {
      WriteUPS(lat, lon, e, out);
      return true;
    }
    out.Integer(zone);
    // The hemisphere follows the sign of the latitude, so the equator reads N; a result is, for
    // example, 32N, the easting and the northing, tab-separated.
    out.Char(lat < 0 ? 'S' : 'N');
    out.Tab();
    out.Number(easting);
    out.Tab();
    out.Number(northing);
    return true;
  };
}

// "32N", "32s" (UTM) or "N", "S" (UPS, zone 0).
bool ReadZone(std::string_view s, int32_t& zone, bool& south, std::string& error) {
  // Set before any test so that every false return carries it; callers read it only on false.
  error = "zone must be a number 1..60 followed by N or S, or N or S alone for UPS";
  if (s.empty()) return false;
  // The last character gives the hemisphere in either case. The rest must be empty for UPS or a
  // zone from 1 to 60, so "32s" gives zone 32 south, "S" gives zone 0 south and "61N" fails.
  const char h = static_cast<char>(std::toupper(static_cast<unsigned char>(s.back())));
  if (h != 'N' && h != 'S') return false;
  south = h == 'S';
  s.remove_suffix(1);
  zone = 0;
  if (s.empty()) return true;
  long n;
  if (!ParseInt(s, n) || n < 1 || n > 60) return false;
  zone = static_cast<int32_t>(n);
  return true;
}

TConvert LatLon(TGeoEllipsoid e) {
  return [e](const TFields& f, TOutput& out, std::string& error) {
    int32_t zone;
    bool south;
    double easting, northing;
    if (!CountIs(f, 3, 3, "ZONE{N|S} EASTING NORTHING", error) || !ReadZone(f[0], zone, south, error)) return false;
    if (!ParseDouble(f[1], easting) || !ParseDouble(f[2], northing)) {
      error = "easting and northing must be numbers";
      return false;
    }
    double lat, lon;
    // Zone 0 from ReadZone means a UPS position, so this one subcommand reads both grids.
    if (zone == 0) {
      UPSToLatLong(easting, northing, south, e, lat, lon);
    } else {
      UTMToLatLong(easting, northing, zone, south, e, lat, lon);
    }
    out.Number(lat);
    out.Tab();
    out.Number(lon);
    return true;
  };
}

TConvert Ups(TGeoEllipsoid e) {
  return [e](const TFields& f, TOutput& out, std::string& error) {
    // Three fields mean the inverse, from UPS; any other count goes to the LAT LON path below,
    // whose message names both forms.
    if (f.size() == 3) {
      int32_t zone;
      bool south;
      double x, y;
      // A UTM zone such as "32N" parses in ReadZone but is refused here, and the ReadZone message
      // is replaced by one about UPS.
      if (!ReadZone(f[0], zone, south, error) || zone != 0) {
        error = "a UPS position is N or S, then x and y";
        return false;
      }
      if (!ParseDouble(f[1], x) || !ParseDouble(f[2], y)) {
        error = "x and y must be numbers";
        return false;
      }
      double lat, lon;
      UPSToLatLong(x, y, south, e, lat, lon);
      out.Number(lat);
      out.Tab();
      out.Number(lon);
      return true;
    }
    double lat, lon;
    if (!CountIs(f, 2, 2, "LAT LON or {N|S} X Y", error) || !ReadLatLon(f, 0, lat, lon, error)) return false;
    WriteUPS(lat, lon, e, out);
    return true;
  };
}

bool Zone(const TFields& f, TOutput& out, std::string& error) {
  double lat, lon;
  if (!CountIs(f, 2, 2, "LAT LON", error) || !ReadLatLon(f, 0, lat, lon, error)) return false;
  int32_t zone;
  char letter;
  // The folded longitude is passed because ReadLatLon lets values up to a turn beyond -180..180
  // through. Unlike utm, a zone of 0 is an error here rather than a UPS fallback.
  GeoToUTMZone(lat, NormalLongitude(lon), zone, letter);
  if (zone == 0) {
    error = "outside the UTM grid (80S..84N)";
    return false;
  }
  out.Integer(zone);
  out.Char(letter);
  return true;
}

TConvert Helmert(int32_t from, int32_t to) {
  // The datum numbers are resolved once in RunGeo and captured by value, so each line only parses
  // and transforms; a missing height is taken as 0.
  return [from, to](const TFields& f, TOutput& out, std::string& error) {
    double lat, lon, h = 0;
    if (!CountIs(f, 2, 3, "LAT LON [H]", error) || !ReadLatLon(f, 0, lat, lon, error)) return false;
    if (f.size() == 3 && !ParseDouble(f[2], h)) {
      error = "the height must be a number";
      return false;
    }
    double la, lo, hh;
    if (HelmertTransform(from, lat, lon, h, to, la, lo, hh) == -4) {
      error = "longitude outside -180..180";
      return false;
    }
    out.Number(la);
    out.Tab();
    out.Number(lo);
    out.Tab();
    out.Number(hh);
    return true;
  };
}

TConvert Ecef(TGeoEllipsoid e, bool reverse) {
  return [e, reverse](const TFields& f, TOutput& out, std::string& error) {
    // v holds the three inputs and receives the three results in the same slots, so one writing
    // loop serves both directions; a missing height stays 0 from this initialiser.
    double v[3] = {0, 0, 0};
    if (reverse) {
      if (!CountIs(f, 3, 3, "X Y Z", error)) return false;
      for (int i = 0; i < 3; ++i) {
        if (!ParseDouble(f[i], v[i])) {
          error = "X, Y and Z must be numbers";
          return false;
        }
      }
      CartesianToGeo(v[0], v[1], v[2], e, v[0], v[1], v[2]);
    } else {
      if (!CountIs(f, 2, 3, "LAT LON [H]", error) || !ReadLatLon(f, 0, v[0], v[1], error)) return false;
      if (f.size() == 3 && !ParseDouble(f[2], v[2])) {
        error = "the height must be a number";
        return false;
      }
      GeoToCartesian(v[0], v[1], v[2], e, v[0], v[1], v[2]);
    }
    for (int i = 0; i < 3; ++i) {
      if (i) out.Tab();
      out.Number(v[i]);
    }
    return true;
  };
}

// ---- tables -------------------------------------------------------------

bool ContainsIgnoringCase(const std::string& text, const std::string& what) {
  return std::search(text.begin(), text.end(), what.begin(), what.end(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         }) != text.end();
}

std::string Row(std::initializer_list<std::string> fields) {
  std::string row;
  for (const auto& f : fields) {
    // The first field is found by its address, so fields with equal text are still joined
    // correctly.
    if (&f != fields.begin()) row += '\t';
    row += f;
  }
  return row;
}

// sub is one of the three table names, checked in RunGeo, so the last branch lists the countries.
// Ellipsoids are numbered from 0 and datums from 1, the same numbers that ResolveEllipsoid and
// ResolveDatum accept. --grep is matched against the whole tab-joined row, numbers included.
int ListTable(const std::string& sub, const std::string& grep, TOutput& out) {
  std::vector<std::string> rows;
  if (sub == "ellipsoids") {
    for (int i = 0; i < kGeoEllipsoidCount; ++i) {
      const auto e = static_cast<TGeoEllipsoid>(i);
      rows.push_back(Row({std::to_string(i), GeoEllipsoidId[i], GeoEllipsoidName[i],
                          ShortestStr(GeoEllipsoidData[i].a), ShortestStr(GeoEllipsoidData[i].b),
                          ShortestStr(RecipFlattening(e))}));
    }
  } else if (sub == "datums") {
    for (int32_t n = 1; n <= kGeoDatumCount; ++n) {
      const TGeoDatum& d = *GeoDatum(n);
      rows.push_back(Row({std::to_string(n), d.Name, d.Area, GeoEllipsoidId[d.Ellipsoid], ShortestStr(d.DX),
                          ShortestStr(d.DY), ShortestStr(d.DZ), ShortestStr(d.ScalePPM), ShortestStr(d.RotX),
                          ShortestStr(d.RotY), ShortestStr(d.RotZ)}));
    }
  } else {
    for (int32_t i = 0; i < kCountryCount; ++i) {
      const TCountryInfo& c = CountryData[i];
      rows.push_back(Row({std::to_string(i), c.Name, c.FIPSCode, c.ISOAlpha2, c.ISOAlpha3, ShortestStr(c.Latitude),
                          ShortestStr(c.Longitude), c.Capital, ShortestStr(c.CapitalLat), ShortestStr(c.CapitalLong),
                          std::to_string(c.CapitalElevation)}));
    }
  }
  for (const auto& r : rows) {
    if (!grep.empty() && !ContainsIgnoringCase(r, grep)) continue;
    out.Text(r);
    out.EndLine();
  }
  return 0;
}

// ---- arguments ------------------------------------------------------------

// Trailing blanks, commas and periods of the stored names do not count.
std::string NormalName(std::string_view s) {
  std::string n;
  // Uppercased before trimming, so "abc, " and "ABC" compare equal.
  for (char c : s) n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  while (!n.empty() && (n.back() == ' ' || n.back() == ',' || n.back() == '.')) n.pop_back();
  return n;
}

// A datum by number, by "WGS84"/"WGS72", by name, or by "name/area"; 0 with
// a message when there is none or the name is ambiguous.
int32_t ResolveDatum(const std::string& text, std::string& error) {
  long n;
  // Digits are tried first, so a datum made only of digits can be chosen by number alone. Datum
  // numbers start at 1, so 0 serves as the failure value.
  if (ParseInt(text, n)) {
    if (n >= 1 && n <= kGeoDatumCount) return static_cast<int32_t>(n);
    error = "datum number " + text + " outside 1.." + std::to_string(kGeoDatumCount);
    return 0;
  }
  const std::string want = NormalName(text);
  if (want == "WGS84" || want == "WGS 84") return kDatumWGS84;
  if (want == "WGS72" || want == "WGS 72") return kDatumWGS72;
  std::vector<int32_t> found;
  for (int32_t i = 1; i <= kGeoDatumCount; ++i) {
    const TGeoDatum& d = *GeoDatum(i);
    const std::string name = NormalName(d.Name);
    // The plain name is tried along with NAME/AREA, so a name shared by several datums collects
    // them all and leads to the ambiguous message listing each number.
    if (want == name || want == name + "/" + NormalName(d.Area)) found.push_back(i);
  }
  if (found.size() == 1) return found[0];
  if (found.empty()) {
    error = "no datum '" + text + "' (see 'qel geo datums --grep TEXT')";
    return 0;
  }
  error = "datum '" + text + "' is ambiguous; give a number or NAME/AREA:";
  for (int32_t i : found) error += "\n  " + std::to_string(i) + "  " + GeoDatum(i)->Name + "/" + GeoDatum(i)->Area;
  return 0;
}

bool ResolveEllipsoid(const std::string& text, TGeoEllipsoid& e) {
  long n;
  if (ParseInt(text, n)) {
    // Numbers run from 0 to kGeoEllipsoidCount - 1, as 'qel geo ellipsoids' lists them; other text
    // goes to FindGeoEllipsoid.
    if (n < 0 || n >= kGeoEllipsoidCount) return false;
    e = static_cast<TGeoEllipsoid>(n);
    return true;
  }
  return FindGeoEllipsoid(text, e);
}

int RunGeo(const Args& args) {
  if (args.empty() || args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
    (args.empty() ? std::cerr : std::cout) << kHelp;
    return args.empty() ? 2 : 0;
  }
  const std::string sub = args[0];
  std::vector<std::string> values;
  TGeoEllipsoid ellipsoid = gelWGS84;
  int decimals = -1;
  bool reverse = false;
  std::string grep;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--ellipsoid" && hasValue) {
      if (!ResolveEllipsoid(args[++i], ellipsoid))
        return UsageError("geo: no ellipsoid '" + args[i] + "' (see 'qel geo ellipsoids')");
    } else if (a == "--decimals" && hasValue) {
      long n;
      if (!ParseInt(args[++i], n) || n < 0 || n > 15) return UsageError("geo: --decimals takes 0..15");
      decimals = static_cast<int>(n);
    } else if (a == "--grep" && hasValue) {
      grep = args[++i];
    } else if (a == "--reverse") {
      reverse = true;
    } else if (a.starts_with("--")) {
      return UsageError("geo: unknown option or missing value '" + a + "' (see 'qel geo help')");
    } else {
      values.push_back(a);
    }
  }
  // Made before dispatch, so every return below flushes what was written, through the destructor.
  TOutput out(decimals);
  if (sub == "datums" || sub == "ellipsoids" || sub == "countries") {
    if (!values.empty()) return UsageError("geo " + sub + ": takes only --grep TEXT");
    return ListTable(sub, grep, out);
  }
  TConvert convert;
  if (sub == "utm") {
    convert = Utm(ellipsoid);
  } else if (sub == "latlon") {
    convert = LatLon(ellipsoid);
  } else if (sub == "ups") {
    convert = Ups(ellipsoid);
  } else if (sub == "zone") {
    convert = Zone;
  } else if (sub == "ecef") {
    convert = Ecef(ellipsoid, reverse);
  } else if (sub == "helmert") {
    if (values.size() < 2) return UsageError("geo helmert: needs FROM and TO datums");
    std::string error;
    const int32_t from = ResolveDatum(values[0], error);
    if (!from) return UsageError("geo helmert: " + error);
    const int32_t to = ResolveDatum(values[1], error);
    if (!to) return UsageError("geo helmert: " + error);
    // The two datums are removed so that only the position, if any, is left for the checks below.
    values.erase(values.begin(), values.begin() + 2);
    convert = Helmert(from, to);
  } else {
    return UsageError("geo: unknown subcommand '" + sub + "' (see 'qel geo help')");
  }
  // Reached only by the conversion subcommands; of these, only ecef reads --reverse.
  if (reverse && sub != "ecef") return UsageError("geo: --reverse belongs to ecef");
  // With no position, or with only "-", each line of standard input is converted; a "-" among
  // other values is taken as a field.
  if (values.empty() || (values.size() == 1 && values[0] == "-")) return ConvertStdin(sub, convert, out);
  TFields fields(values.begin(), values.end());
  std::string error;
  // On failure nothing has been written, so no line end is added; on success the single record
  // gets its line end.
  if (!convert(fields, out, error)) {
    std::cerr << "qel geo " << sub << ": " << error << "\n";
    return 1;
  }
  out.EndLine();
  return 0;
}

const CommandRegistrar geo_command({"geo", "geo SUBCOMMAND [ARGS]",
                                    "geodesy: UTM/UPS, zones, datum shifts, ECEF, tables", RunGeo, kHelp});

}  // namespace

}  // namespace qel_tool
