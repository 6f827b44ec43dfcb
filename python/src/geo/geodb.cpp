// qel.geo.GeoDB: the geographic database as a context manager.
#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <qel/geo/geodb/geodb.h>
#include <qel/geo/geodb/geodb_types.h>

#include "common/records.h"

namespace qel_python {

namespace {

using namespace QEL_GeoDB;

py::handle item_type;

// Owns one TGeoDB through db_. Every query goes through Open, so after Close each method raises
// ValueError instead of reaching a released database.
class GeoDB {
 public:
  // Only "r" and "w" are accepted, and the read-only flag is set before SetGDBName receives the
  // path.
  GeoDB(const std::string& path, const std::string& mode) : path_(path) {
    if (mode != "r" && mode != "w") throw py::value_error("mode: 'r' (read only) or 'w' (read and write)");
    db_ = std::make_unique<TGeoDB>();
    db_->SetReadOnly(mode == "r");
    db_->SetGDBName(path);
  }

  // A null db_ means Close already ran; a database that exists but is not open is refused the same
  // way.
  TGeoDB& Open() {
    if (!db_ || !db_->IsOpen()) throw py::value_error("I/O operation on a closed GeoDB");
    return *db_;
  }

  // After reset db_ is null, so a second Close skips both steps, and Open raises ValueError from
  // then on.
  void Close() {
    if (db_) db_->SetGDBName("");  // saves what a lazy write still holds
    db_.reset();
  }

  // The negated comparisons also reject NaN, because every comparison with NaN is false; for
  // example, lat = NaN fails !(fabs(lat) <= 90). Coordinates are narrowed to float, and the result
  // is the ItemID read back from the new entry, not the entry's position.
  int32_t AddPoint(const std::string& name, double lat, double lon, int32_t attr, int category) {
    if (!(std::fabs(lat) <= 90) || !(std::fabs(lon) <= 180))
      throw py::value_error("add_point: latitude -90..90 and longitude -180..180");
    if (category < 0 || category > 255) throw py::value_error("category: 0..255");
    TGeoDB& db = Open();
    const int32_t entry = db.AddTown(name, NowAsDateTime(), attr, {float(lat), float(lon)}, 0, uint8_t(category), 0);
    return db.GetSumdata(entry).ItemID;
  }

  py::object Item(int32_t entry) {
    const TgdbData r = Open().GetSumdata(entry);
    std::string name = r.Name.Str();
    // Stored names are padded with spaces. For an all-space name find_last_not_of gives npos, and
    // npos + 1 wraps to 0, so the whole string is erased.
    name.erase(name.find_last_not_of(' ') + 1);
    // A type code above gitUndefined becomes "?" instead of being used as an index into
    // GDB_ITEMNAMES.
    const char* kind = r.ItemType <= gitUndefined ? GDB_ITEMNAMES[r.ItemType] : "?";
    return item_type(r.ItemID, kind, name, r.LatLow, r.LatHigh, r.LongLow, r.LongHigh);
  }

  // NaN is refused before searching, but infinities pass. With no kind, kAllKinds is used;
  // otherwise only the one bit for the named kind. The library call takes south, north, west,
  // east, not the Python order south, west, north, east.
  py::list BBox(double south, double west, double north, double east, py::object kind) {
    for (double v : {south, west, north, east})
      if (std::isnan(v)) throw py::value_error("bbox: NaN in the box");
    uint32_t mask = kAllKinds;
    if (!kind.is_none()) mask = KindBit(KindArg(kind.cast<std::string>()));
    std::vector<int32_t> entries;
    Open().SearchBoundingBox(south, north, west, east, entries, mask);
    py::list out;
    for (int32_t e : entries) out.append(Item(e));
    return out;
  }

  py::list Items() {
    py::list out;
    // Entries are numbered from 1 to NumEntries inclusive, and the count is read once before the
    // loop.
    for (int32_t e = 1, n = Open().NumEntries(); e <= n; ++e) out.append(Item(e));
    return out;
  }

  std::string path_;

 private:
  // Both sides are lower-cased, so "town" or "TOWN" matches "Town". Only the first gitUndefined
  // names are compared, so the undefined kind itself cannot be requested.
  static TgdbItem KindArg(std::string word) {
    for (auto& c : word) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (int k = 0; k < gitUndefined; ++k) {
      std::string name = GDB_ITEMNAMES[k];
      for (auto& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
      if (word == name) return static_cast<TgdbItem>(k);
    }
    throw py::value_error("kind: unknown '" + word + "'");
  }

  std::unique_ptr<TGeoDB> db_;
};

}  // namespace

// The GeoItem record type is created first, so item_type is set before any GeoDB method can build
// a record.
void BindGeoDB(py::module_& m) {
  using namespace pybind11::literals;
  item_type = MakeRecordType(m, "GeoItem", {"id", "kind", "name", "lat_low", "lat_high", "lon_low", "lon_high"},
                             "An item of a GeoDB: its stable id, kind ('Town', 'Border', ...), name and bounding "
                             "box in degrees (stored as single-precision floats).");
  py::class_<GeoDB>(m, "GeoDB",
                    "A geographic database (files PATH.qelgds, .qelgdd, .qelgi0..4) opened for reading ('r') or\n"
                    "reading and writing ('w', creating missing files). Use it in a with statement; it closes\n"
                    "on exit. Bounding-box searches are O(log n + k). One thread at a time: a GeoDB must not be\n"
                    "used from two threads at once. Across objects and processes the files admit one writer at a\n"
                    "time; a second writer waits for the lock and then gets qel.GeoError.")
      .def(py::init<const std::string&, const std::string&>(), "path"_a, "mode"_a = "r",
           "Open the database named path (without extension); qel.FileError when it cannot be opened,\n"
           "qel.GeoError for damaged files.")
      .def("__enter__", [](GeoDB& self) -> GeoDB& { return self; }, "Return the database itself.")
      .def("__exit__", [](GeoDB& self, py::args) { self.Close(); }, "Close the database.")
      .def("close", &GeoDB::Close, "Close the database; further use raises ValueError. Closing twice is harmless.")
      .def("add_point", &GeoDB::AddPoint, "name"_a, "lat"_a, "lon"_a, py::kw_only(), "attr"_a = 0,
           "category"_a = 0,
           "Add a point (a town item) and return its id. Names are cut to 59 bytes; qel.GeoError in 'r' mode.")
      .def("bbox", &GeoDB::BBox, "south"_a, "west"_a, "north"_a, "east"_a, py::kw_only(), "kind"_a = py::none(),
           "The items whose bounding boxes meet the box (edges included), in storage order, as GeoItem\n"
           "records; kind limits them to one kind ('Town', 'Border', 'City', 'Lake', 'River', 'Road', ...).")
      .def("items", &GeoDB::Items, "Every item as a GeoItem, in storage order.")
      .def("__len__", [](GeoDB& self) { return self.Open().NumEntries(); }, "The number of items.")
      .def_property_readonly("path", [](const GeoDB& self) { return self.path_; }, "The database name as opened.")
      .def_property(
          "description", [](GeoDB& self) { return self.Open().GetDescription(); },
          [](GeoDB& self, const std::string& text) { self.Open().SetDescription(text); },
          "The database's description (at most 60 characters are stored).");
}

}  // namespace qel_python
