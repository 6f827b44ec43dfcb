// The geographic database opened on files cut from the input: the first
// byte chooses the mode, then seven 16-bit lengths cut the summary file,
// the data file and the five index files from the rest. Opening must either
// fail with a library error or give a database on which every read (and a
// few changes) works without crash, leak or read outside the files, and
// whose indexes agree with its summary table.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <qel/geo/geodb/geodb.h>

namespace {

using namespace QEL_GeoDB;

void Check(bool ok) {
  if (!ok) std::abort();
}

const std::string& Dir() {
  static const std::string dir = [] {
    // Memory-backed when possible: every run writes seven files.
    std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/fuzz_geodb-XXXXXX" : "/tmp/fuzz_geodb-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return dir;
}

void Exercise(TGeoDB& db, uint8_t mode) {
  const int32_t n = db.NumEntries();
  std::vector<int32_t> found;
  for (int32_t e = 0; e <= n + 1; ++e) {
    const TgdbData r = db.GetSumdata(e);
    TgdbPolygon coords;
    const bool poly = db.RetrievePolygon(e, coords);
    Check(!poly || (e >= 1 && e <= n && int32_t(coords.size()) == r.DataSize));
    TMetaInfo meta;
    TMemoryStream stream;
    if (db.RetrieveBLOB(e, meta, stream)) Check(stream.Size() == r.DataSize);
    std::vector<char> buffer(64);
    try {
      db.RetrieveBLOB(e, meta, buffer.data(), 64);
    } catch (const EQELGeoDBError&) {
      Check(r.DataSize > 64);
    }
    db.GetMetaInfo(e, meta);
    meta.Get(miKwd), meta.Get(miCaption), meta.Get(miFilePath), meta.Get(miDescriptor), meta.Get(miComment);
    if (e >= 1 && e <= n) {
      Check(db.SearchForItemID(r.ItemID) == e);
      Check(db.SearchData(r.Name.Str()) >= 1);
      db.SearchBoundingBox(r.LatLow, r.LatHigh, r.LongLow, r.LongHigh, found);
      if (r.LatLow <= r.LatHigh && r.LongLow <= r.LongHigh)
        Check(std::binary_search(found.begin(), found.end(), e));
    }
    db.GetIxItemID(e), db.GetIxLatLow(e), db.GetIxLatHigh(e), db.GetIxLongLow(e), db.GetIxLongHigh(e);
  }
  for (int32_t i = 2; i <= n; ++i) {
    Check(db.GetIxItemID(i - 1).ItemID < db.GetIxItemID(i).ItemID);
    Check(db.GetIxLatLow(i - 1).Value <= db.GetIxLatLow(i).Value);
    Check(db.GetIxLongHigh(i - 1).Value <= db.GetIxLongHigh(i).Value);
  }
  db.GetClosestItemIDIx(mode), db.GetClosestLatLowIx(mode - 100.0), db.GetClosestLatHighIx(0);
  db.GetClosestLongLowIx(1e300), db.GetClosestLongHighIx(-1e300);
  db.SearchBoundingBox(-90, 90, -180, 180, found);
  Check(int32_t(found.size()) <= n);
  db.ExportDataDebug(Dir() + "/dump.txt");
  if (db.ReadOnly()) return;
  // A few changes on whatever was accepted, then a reopen.
  db.AddTown("t", 0, 0, {1, 2}, 0, 0, 0);
  if (mode & 2) db.DeleteData(1);
  if (mode & 4) db.ReplaceRoad(1, "r", {{1, 1}, {2, 2}}, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  if (mode & 8) db.GarbageCollection();
  const int32_t after = db.NumEntries();
  db.SetGDBName("");
  db.SetGDBName(Dir() + "/db");
  Check(db.NumEntries() == after);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 15) return 0;
  const uint8_t mode = data[0];
  const char* exts[7] = {".qelgds", ".qelgdd", ".qelgi0", ".qelgi1", ".qelgi2", ".qelgi3", ".qelgi4"};
  size_t at = 15;
  for (int i = 0; i < 7; ++i) {
    const size_t want = size_t(data[1 + 2 * i]) | size_t(data[2 + 2 * i]) << 8;
    const size_t len = std::min(want, size - at);
    const std::string name = Dir() + "/db" + exts[i];
    // A missing file differs from an empty one: all ones makes it missing.
    if (want == 0xFFFF) {
      unlink(name.c_str());
      continue;
    }
    std::ofstream(name, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data + at), std::streamsize(len));
    at += len;
  }
  unlink((Dir() + "/db.qelgc").c_str());
  TGeoDB db;
  db.SetReadOnly(mode & 1);
  try {
    db.SetGDBName(Dir() + "/db");
  } catch (const EQELGeoDBError&) {
    Check(!db.IsOpen());
    return 0;
  } catch (const QEL_platform::EInOutError&) {
    Check(!db.IsOpen());
    return 0;
  }
  Exercise(db, mode);
  return 0;
}
