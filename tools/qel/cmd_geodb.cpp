// qel geodb: the geographic database from the command line.
//
//   create FILE [DESCRIPTION]        makes a new, empty database
//   info FILE                        header, record count and items per kind
//   add-town FILE NAME LAT LON [ATTR]
//   import FILE [--columns N,LAT,LON[,A1[,CAT[,F]]]] INPUT...
//                                    towns from CSV, polygons from text blocks
//   list FILE [--kind K]             every item (of kind K)
//   find FILE NAME | --id ID         items by name or by ItemID
//   bbox FILE LATMIN LATMAX LONMIN LONMAX [--kind K]
//                                    items whose boxes intersect the box
//   delete FILE ID...                removes items by ItemID
//   gc FILE                          compacts the data file
//
// Items are printed one per line, TAB-separated: entry, ItemID, kind, name,
// LatLow, LatHigh, LongLow, LongHigh, DataSize. FILE is the database name
// with or without an extension.
//
// Import formats ("-" reads standard input). A town file is CSV: name, lat,
// lon and optionally IntAttrib1, Category, FloatAttrib (or the columns that
// --columns names, counting from 1); fields may be quoted; a first line
// whose lat is not a number is a header; "#" starts a comment line; rows
// with an empty name are skipped. A polygon file is made of blocks:
//   lake Lake Constance        a kind word (border, city, lake, river, road,
//   47.5 9.5                   route), then the name; then one "LAT LON"
//   47.7 9.2                   pair per line (blanks, TAB or comma between)
// A blank line or the next kind line ends a block. Borders, cities and lakes
// are closed, rivers, roads and routes open. The format of each INPUT is
// told by its first line that is neither blank nor a comment.
#include <algorithm>
#include <charconv>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <qel/base/filesys/filesys_paths.h>
#include <qel/geo/geodb/geodb.h>
#include <qel/platform/textfile/linereader.h>
#include "command.h"

namespace qel_tool {

namespace {

using namespace QEL_GeoDB;

int Failure(const std::string& message) {
  std::cerr << "qel geodb: " << message << "\n";
  return 1;
}

// Stored coordinates are binary32: the shortest text that reads back as the
// same float ("46.9481", where the double formatter would print its binary
// expansion).
std::string ShortestFloat(float x) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
  return std::string(buffer, result.ptr);
}

bool ParseDouble(std::string text, double& value) {
  text.erase(0, text.find_first_not_of(" \t"));
  text.erase(text.find_last_not_of(" \t\r") + 1);
  if (!text.empty() && text[0] == '+') text.erase(0, 1);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool ParseInt(const std::string& text, int32_t& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool KindFromWord(std::string word, TgdbItem& kind) {
  std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
  for (int k = 0; k <= gitUndefined; ++k) {
    std::string name = GDB_ITEMNAMES[k];
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (word == name) {
      kind = static_cast<TgdbItem>(k);
      return true;
    }
  }
  return false;
}

void PrintItem(TGeoDB& db, int32_t entry) {
  const TgdbData r = db.GetSumdata(entry);
  std::cout << entry << '\t' << r.ItemID << '\t' << GDB_ITEMNAMES[r.ItemType] << '\t' << r.Name.Str() << '\t'
            << ShortestFloat(r.LatLow) << '\t' << ShortestFloat(r.LatHigh) << '\t' << ShortestFloat(r.LongLow) << '\t'
            << ShortestFloat(r.LongHigh) << '\t' << r.DataSize << '\n';
}

// Takes "--kind K" out of args; false on a bad kind.
bool TakeKind(Args& args, uint32_t& mask) {
  mask = kAllKinds;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--kind") continue;
    TgdbItem kind;
    if (i + 1 >= args.size() || !KindFromWord(args[i + 1], kind)) return false;
    mask = KindBit(kind);
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    return true;
  }
  return true;
}

// Opens the database; what the opening repaired is told on stderr.
void Open(TGeoDB& db, const std::string& name, bool readOnly) {
  db.SetReadOnly(readOnly);
  db.SetGDBName(name);
  for (const std::string& w : db.Warnings()) std::cerr << "qel geodb: warning: " << w << "\n";
}

// Changes go to a database that exists: a mistyped name must not become a
// new, empty database.
void OpenForChange(TGeoDB& db, const std::string& name) {
  const std::string summary = QEL_filesys::StripExtension(name) + QEL_GeoDB::kSummaryExt;
  if (!std::filesystem::is_regular_file(summary))
    throw std::runtime_error(name + ": no such database (make it with 'qel geodb create')");
  Open(db, name, false);
}

// --- Import -------------------------------------------------------------------

// The fields of one CSV line; quotes group text with commas, "" is a quote.
std::vector<std::string> SplitCsv(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') fields.back() += '"', ++i;
      else if (c == '"') quoted = false;
      else fields.back() += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  for (auto& f : fields) {
    f.erase(0, f.find_first_not_of(" \t"));
    f.erase(f.find_last_not_of(" \t") + 1);
  }
  return fields;
}

bool IsBlankOrComment(const std::string& line) {
  const size_t p = line.find_first_not_of(" \t\r");
  return p == std::string::npos || line[p] == '#';
}

// A polygon block header: a polygon kind word, then the name.
bool PolygonHeader(const std::string& line, TgdbItem& kind, std::string& name) {
  std::istringstream in(line);
  std::string word;
  if (!(in >> word) || !KindFromWord(word, kind) || !IsPolygonKind(kind)) return false;
  std::getline(in, name);
  name.erase(0, name.find_first_not_of(" \t"));
  name.erase(name.find_last_not_of(" \t\r") + 1);
  return true;
}

// Columns (1-based) of name, lat, lon, IntAttrib1, Category, FloatAttrib.
struct TTownColumns {
  int At[6] = {1, 2, 3, 4, 5, 6};
};

int ImportTowns(TGeoDB& db, const std::string& source, const std::vector<std::string>& lines,
                const TTownColumns& columns, int32_t& added) {
  bool first = true;
  int32_t unnamed = 0;
  for (size_t n = 0; n < lines.size(); ++n) {
    if (IsBlankOrComment(lines[n])) continue;
    const auto all = SplitCsv(lines[n]);
    std::string f[6];
    for (int c = 0; c < 6; ++c)
      if (size_t(columns.At[c]) <= all.size()) f[c] = all[columns.At[c] - 1];
    double lat, lon, fattr = 0;
    int32_t attr1 = 0, category = 0;
    const bool numbers = ParseDouble(f[1], lat) && ParseDouble(f[2], lon);
    if (!numbers && first) {  // a header line
      first = false;
      continue;
    }
    first = false;
    const std::string where = source + ":" + std::to_string(n + 1) + ": ";
    if (f[0].empty()) {  // a row without a town (a country without a capital)
      ++unnamed;
      continue;
    }
    if (!numbers) return Failure(where + "expected NAME, LAT, LON");
    if ((!f[3].empty() && !ParseInt(f[3], attr1)) ||
        (!f[4].empty() && (!ParseInt(f[4], category) || category < 0 || category > 255)) ||
        (!f[5].empty() && !ParseDouble(f[5], fattr)))
      return Failure(where + "bad attribute");
    if (lat < -90 || lat > 90 || lon < -180 || lon > 180) return Failure(where + "position out of range");
    db.AddTown(f[0], NowAsDateTime(), attr1, {float(lat), float(lon)}, float(fattr), uint8_t(category), 0);
    ++added;
  }
  if (unnamed > 0) std::cerr << "qel geodb: " << source << ": " << unnamed << " rows without a name skipped\n";
  return 0;
}

int ImportPolygons(TGeoDB& db, const std::string& source, const std::vector<std::string>& lines, int32_t& added) {
  TgdbItem kind = gitUndefined;
  std::string name;
  TgdbPolygon coords;
  bool inBlock = false;
  auto flush = [&] {
    if (!inBlock) return;
    const bool closed = kind == gitBorder || kind == gitCity || kind == gitLake;
    db.AddData(name, coords, closed, kind, 0, NowAsDateTime(), 0, 0, 0, 0, 0, 0, 0, TMetaInfo{}, nullptr, 0, false);
    ++added;
    coords.clear();
    inBlock = false;
  };
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    const size_t p = line.find_first_not_of(" \t\r");
    if (p == std::string::npos) {
      flush();
      continue;
    }
    if (line[p] == '#') continue;
    TgdbItem k;
    std::string nm;
    if (PolygonHeader(line, k, nm)) {
      flush();
      kind = k, name = nm, inBlock = true;
      continue;
    }
    std::string pair = line;
    std::replace(pair.begin(), pair.end(), ',', ' ');
    std::replace(pair.begin(), pair.end(), '\t', ' ');
    std::istringstream in(pair);
    std::string a, b, extra;
    double lat, lon;
    in >> a >> b >> extra;
    const std::string where = source + ":" + std::to_string(n + 1) + ": ";
    if (!inBlock) return Failure(where + "coordinates outside a block (a block starts with a kind and a name)");
    if (!extra.empty() || !ParseDouble(a, lat) || !ParseDouble(b, lon)) return Failure(where + "expected LAT LON");
    coords.push_back({float(lat), float(lon)});
  }
  flush();
  return 0;
}

int Import(TGeoDB& db, const std::string& source, const TTownColumns& columns) {
  std::vector<std::string> lines;
  try {
    QEL_platform::TLineReader in(source);
    for (std::string line; in.Next(line);) lines.push_back(line);
  } catch (const QEL_platform::Exception& e) {
    return Failure(e.what());
  }
  auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return !IsBlankOrComment(l); });
  int32_t added = 0;
  TgdbItem kind;
  std::string name;
  const bool polygons = first != lines.end() && PolygonHeader(*first, kind, name);
  const int rc = polygons ? ImportPolygons(db, source, lines, added) : ImportTowns(db, source, lines, columns, added);
  std::cerr << "qel geodb: " << source << ": " << added << (polygons ? " polygons" : " towns") << " added\n";
  return rc;
}

// --- Subcommands ----------------------------------------------------------------

int Create(const Args& args) {
  if (args.size() < 2 || args.size() > 3) return UsageError("geodb create FILE [DESCRIPTION]");
  if (!ReadSystemInformation(args[1]).empty()) return Failure(args[1] + ": a database of that name exists");
  TGeoDB db;
  db.SetGDBName(args[1]);
  if (args.size() == 3) db.SetDescription(args[2]);
  std::cout << db.GetGDBName() << "\tcreated\n";
  return 0;
}

int Info(const Args& args) {
  if (args.size() != 2) return UsageError("geodb info FILE");
  TGeoDB db;
  Open(db, args[1], true);
  int32_t perKind[9] = {};
  for (int32_t e = 1; e <= db.NumEntries(); ++e) ++perKind[db.GetSumdata(e).ItemType];
  std::cout << "database\t" << db.GetGDBName() << "\nversion\t" << db.GetDBVersion() << "\ndescription\t"
            << db.GetDescription() << "\nrevision\t" << db.GetRevision() << "\nentries\t" << db.NumEntries()
            << "\nlast ItemID\t" << db.GetLastItemID() << "\n";
  for (int k = 0; k <= gitUndefined; ++k)
    if (perKind[k] > 0) std::cout << GDB_ITEMNAMES[k] << '\t' << perKind[k] << '\n';
  return 0;
}

int AddTown(const Args& args) {
  double lat, lon;
  int32_t attr = 0;
  if (args.size() < 5 || args.size() > 6 || !ParseDouble(args[3], lat) || !ParseDouble(args[4], lon) ||
      (args.size() == 6 && !ParseInt(args[5], attr)))
    return UsageError("geodb add-town FILE NAME LAT LON [ATTR]");
  if (lat < -90 || lat > 90 || lon < -180 || lon > 180) return Failure("position out of range");
  TGeoDB db;
  OpenForChange(db, args[1]);
  const int32_t entry = db.AddTown(args[2], NowAsDateTime(), attr, {float(lat), float(lon)}, 0, 0, 0);
  PrintItem(db, entry);
  return 0;
}

int ImportAll(Args args) {
  TTownColumns columns;
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] != "--columns") continue;
    std::istringstream in(args[i + 1]);
    std::string item;
    int c = 0;
    for (; c < 6 && std::getline(in, item, ','); ++c)
      if (!ParseInt(item, columns.At[c]) || columns.At[c] < 1) return UsageError("--columns takes column numbers from 1");
    if (c < 3 || !in.eof()) return UsageError("--columns NAME,LAT,LON[,ATTR1[,CATEGORY[,FLOAT]]]");
    for (; c < 6; ++c) columns.At[c] = INT32_MAX;  // not given: no such column
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    break;
  }
  if (args.size() < 3) return UsageError("geodb import FILE [--columns N,LAT,LON[,...]] INPUT...");
  TGeoDB db;
  Open(db, args[1], false);
  db.SetLazyWrite(true);
  for (size_t i = 2; i < args.size(); ++i)
    if (int rc = Import(db, args[i], columns); rc != 0) return rc;
  db.SetLazyWrite(false);
  return 0;
}

int List(Args args) {
  uint32_t mask;
  if (!TakeKind(args, mask) || args.size() != 2) return UsageError("geodb list FILE [--kind K]");
  TGeoDB db;
  Open(db, args[1], true);
  for (int32_t e = 1; e <= db.NumEntries(); ++e)
    if (mask & KindBit(TgdbItem(db.GetSumdata(e).ItemType))) PrintItem(db, e);
  return 0;
}

int Find(const Args& args) {
  int32_t id = 0;
  const bool byId = args.size() == 4 && args[2] == "--id";
  if (!(args.size() == 3 || (byId && ParseInt(args[3], id)))) return UsageError("geodb find FILE NAME | --id ID");
  TGeoDB db;
  Open(db, args[1], true);
  int found = 0;
  if (byId) {
    if (const int32_t e = db.SearchForItemID(id); e > 0) PrintItem(db, e), ++found;
  } else {
    const std::string name = args[2].substr(0, kMaxNameLength);
    for (int32_t e = 1; e <= db.NumEntries(); ++e)
      if (db.GetSumdata(e).Name.Str() == name) PrintItem(db, e), ++found;
  }
  return found > 0 ? 0 : Failure("no such item");
}

int BoundingBox(Args args) {
  uint32_t mask;
  double v[4];
  if (!TakeKind(args, mask) || args.size() != 6 || !ParseDouble(args[2], v[0]) || !ParseDouble(args[3], v[1]) ||
      !ParseDouble(args[4], v[2]) || !ParseDouble(args[5], v[3]))
    return UsageError("geodb bbox FILE LATMIN LATMAX LONMIN LONMAX [--kind K]");
  TGeoDB db;
  Open(db, args[1], true);
  std::vector<int32_t> entries;
  db.SearchBoundingBox(v[0], v[1], v[2], v[3], entries, mask);
  for (int32_t e : entries) PrintItem(db, e);
  return 0;
}

int Delete(const Args& args) {
  std::vector<int32_t> ids;
  for (size_t i = 2; i < args.size(); ++i) {
    int32_t id;
    if (!ParseInt(args[i], id)) return UsageError("geodb delete FILE ID...");
    ids.push_back(id);
  }
  if (ids.empty()) return UsageError("geodb delete FILE ID...");
  TGeoDB db;
  OpenForChange(db, args[1]);
  int missing = 0;
  for (int32_t id : ids) {
    if (!db.DeleteData(db.SearchForItemID(id))) {
      std::cerr << "qel geodb: no item with ItemID " << id << "\n";
      ++missing;
    }
  }
  std::cout << ids.size() - missing << "\tdeleted\n";
  return missing > 0 ? 1 : 0;
}

int Collect(const Args& args) {
  if (args.size() != 2) return UsageError("geodb gc FILE");
  TGeoDB db;
  OpenForChange(db, args[1]);
  std::cout << db.GarbageCollection() << "\tbytes freed\n";
  return 0;
}

int RunGeoDB(const Args& args) {
  const std::string sub = args.empty() ? "" : args[0];
  try {
    if (sub == "create") return Create(args);
    if (sub == "info") return Info(args);
    if (sub == "add-town") return AddTown(args);
    if (sub == "import") return ImportAll(args);
    if (sub == "list") return List(args);
    if (sub == "find") return Find(args);
    if (sub == "bbox") return BoundingBox(args);
    if (sub == "delete") return Delete(args);
    if (sub == "gc") return Collect(args);
  } catch (const QEL_platform::Exception& e) {
    return Failure(e.Message());
  }
  return UsageError("geodb create|info|add-town|import|list|find|bbox|delete|gc FILE ...");
}

const CommandRegistrar geodb_command(
    {"geodb", "geodb create|info|add-town|import|list|find|bbox|delete|gc FILE ...",
     "geographic database: create, import (CSV towns, polygon blocks), list, find, box query, delete, compact",
     RunGeoDB});

}  // namespace

}  // namespace qel_tool
