/*
 * Exercises TGeoDB end to end, each test in its own temporary directory. The tests cover file
 * creation and the stored record layout, adding, replacing and deleting items, and lazy index
 * writing. They also cover index order and closest-position searches, BLOBs, refusal of damaged
 * files, rebuilding of damaged indexes, recovery from torn writes and interrupted garbage
 * collection, writer locking, data offsets beyond 2 and 4 GiB, and the bounding-box search checked
 * against a brute-force scan. Most tests open a database with SetGDBName and change it, then read
 * the raw files through the testing helpers or reopen the database with a fresh TGeoDB to see what
 * persisted. Byte offsets follow the stored layout: a 260-byte header in the data file, 120-byte
 * summary records and 8-byte index records.
 */
#include <cmath>
#include <random>
#include <set>

#include <qel/geo/geodb/geodb.h>
#include <qel/geo/geodb/geodb_testing.h>

namespace QEL_GeoDB {
namespace {

using testing::FileSize;
using testing::PatchAt;
using testing::ReadAt;
using testing::ReadBytes;
using testing::Square;
using testing::TempDir;
using testing::WriteBytes;

// Same order as kSummaryExt, kDataExt and the five index endings; index 1, the data file, is the
// only one not empty at creation.
const char* const kAllExts[7] = {".qelgds", ".qelgdd", ".qelgi0", ".qelgi1", ".qelgi2", ".qelgi3", ".qelgi4"};

// Fixed values the layout test reads back: 1.5 at byte 64, category 3 at byte 68, 7 at byte 72 and
// the date 45000.5 at byte 80; attr lands at byte 88.
int32_t Town(TGeoDB& db, const std::string& name, float lat, float lon, int32_t attr = 0) {
  return db.AddTown(name, 45000.5, attr, {lat, lon}, 1.5f, 3, 7);
}

TEST(GeoDB, CreatesSevenFilesWithAFreshHeader) {
  TempDir dir;
  TGeoDB db;
  // Any extension is stripped: "world.any" opens the database "world".
  db.SetGDBName(dir / "world.any");
  EXPECT_EQ(db.GetGDBName(), dir / "world");
  for (const char* ext : kAllExts) EXPECT_EQ(FileSize(dir / (std::string("world") + ext)), ext == kAllExts[1] ? 260 : 0) << ext;
  // The header's version field sits at byte 4 of the data file and holds 4.
  EXPECT_EQ(ReadAt<int32_t>(dir / "world.qelgdd", 4), 4);
  EXPECT_EQ(db.GetDBVersion(), 4);
  EXPECT_EQ(db.NumEntries(), 0);
  // Empty database: the searches find nothing, the closest positions are 1.
  EXPECT_EQ(db.SearchForItemID(1), 0);
  EXPECT_EQ(db.GetClosestItemIDIx(5), 1);
  EXPECT_EQ(db.GetClosestLatLowIx(5), 1);
  EXPECT_EQ(db.GetClosestLongHighIx(-5), 1);
  // GetSumdata on an empty table gives a record of kind gitUndefined.
  EXPECT_EQ(db.GetSumdata(1).ItemType, gitUndefined);
}

// Summary record offsets: 0 ItemID, 4 name length, 5 name padded with spaces, 64 FloatAttrib, 68
// Category, 72 IntAttrib2, 76 DataPos (-1 for no block), 80 DateTime, 88 IntAttrib1, 92 to 104 the
// four edges, 108 kind, 112 DataSize. A town's box is its point.
TEST(GeoDB, TownRecordHasTheStoredLayout) {
  TempDir dir;
  TGeoDB db;
  db.SetGDBName(dir / "t");
  ASSERT_EQ(Town(db, "Bern", 46.948f, 7.4474f, 42), 1);
  EXPECT_EQ(ReadAt<int32_t>(dir / "t.qelgdd", 0), 1);  // Count in the header
  const auto rec = ReadBytes(dir / "t.qelgds");
  ASSERT_EQ(rec.size(), 120u);
  auto i32 = [&](int off) { int32_t v; std::memcpy(&v, rec.data() + off, 4); return v; };
  auto f32 = [&](int off) { float v; std::memcpy(&v, rec.data() + off, 4); return v; };
  EXPECT_EQ(i32(0), 1);
  EXPECT_EQ(rec[4], 4);
  EXPECT_EQ(std::string(rec.data() + 5, 4), "Bern");
  EXPECT_EQ(std::string(rec.data() + 9, 55), std::string(55, ' '));
  EXPECT_EQ(f32(64), 1.5f);
  EXPECT_EQ(rec[68], 3);
  EXPECT_EQ(i32(72), 7);
  EXPECT_EQ(i32(76), -1);
  double date;
  std::memcpy(&date, rec.data() + 80, 8);
  EXPECT_EQ(date, 45000.5);
  EXPECT_EQ(i32(88), 42);
  EXPECT_EQ(f32(92), 46.948f);
  EXPECT_EQ(f32(96), 46.948f);
  EXPECT_EQ(f32(100), 7.4474f);
  EXPECT_EQ(f32(104), 7.4474f);
  EXPECT_EQ(rec[108], gitTown);
  EXPECT_EQ(i32(112), 0);
  EXPECT_EQ(ExtractLocation(db.GetSumdata(1)).Lat, 46.948f);
  // The indexes on disk carry 0-based entries.
  EXPECT_EQ(ReadAt<int32_t>(dir / "t.qelgi0", 4), 0);
  EXPECT_EQ(db.GetIxItemID(1).Entry, 1);
}

TEST(GeoDB, NamesAreCutAndPadded) {
  TempDir dir;
  TGeoDB db;
  db.SetGDBName(dir / "n");
  // 70 characters are cut to 59, and the 80-character query matches after being cut the same way.
  Town(db, std::string(70, 'x'), 1, 2);
  EXPECT_EQ(db.GetSumdata(1).Name.Str(), std::string(59, 'x'));
  EXPECT_EQ(db.SearchData(std::string(80, 'x')), 1);
  EXPECT_EQ(db.SearchData("y"), 0);
  EXPECT_EQ(db.SearchData(std::string(59, 'x'), gitTown, 0, 3), 1);
  EXPECT_EQ(db.SearchData(std::string(59, 'x'), gitTown, 1, 3), 0);
  EXPECT_EQ(db.SearchData(std::string(59, 'x'), gitCity, 0, 3), 0);
}

TEST(GeoDB, PolygonsCarryTheirBoxAndCoordinates) {
  TempDir dir;
  TGeoDB db;
  db.SetGDBName(dir / "p");
  const TgdbPolygon lake = {{10, 20}, {12.5f, 19}, {11, 23}};
  ASSERT_EQ(db.AddLake("Lake", lake, 1, 0, 0, 0, 0, 0, 0, 0, 0), 1);
  TgdbData r = db.GetSumdata(1);
  EXPECT_EQ(r.LatLow, 10);
  EXPECT_EQ(r.LatHigh, 12.5f);
  EXPECT_EQ(r.LongLow, 19);
  EXPECT_EQ(r.LongHigh, 23);
  // The first block starts right after the 260-byte header; DataSize counts coordinate pairs, so 3
  // pairs take 24 bytes.
  EXPECT_EQ(r.DataPos, 260);
  EXPECT_EQ(r.DataSize, 3);
  EXPECT_EQ(r.Closed, 1);
  EXPECT_EQ(FileSize(dir / "p.qelgdd"), 260 + 24);
  TgdbPolygon back;
  ASSERT_TRUE(db.RetrievePolygon(1, back));
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[1].Lat, 12.5f);
  EXPECT_EQ(back[2].Long, 23);

  // Without coordinates: the inverted box, no pairs, a block at the end.
  ASSERT_EQ(db.AddRiver("Dry", {}, 1, 0, 5, 5, 5, 5, 0, 0, 0), 2);
  r = db.GetSumdata(2);
  // With no coordinates the box is inverted, from 90 to -90 and 180 to -180, so it meets no query;
  // the empty block is placed at the current end, 284.
  EXPECT_EQ(r.LatLow, 90);
  EXPECT_EQ(r.LatHigh, -90);
  EXPECT_EQ(r.LongLow, 180);
  EXPECT_EQ(r.LongHigh, -180);
  EXPECT_EQ(r.DataSize, 0);
  EXPECT_EQ(r.DataPos, 260 + 24);
  EXPECT_EQ(r.Closed, 0);
  EXPECT_TRUE(db.RetrievePolygon(2, back));
  EXPECT_TRUE(back.empty());

  // Kinds and the Closed flag of each adding operation.
  const TgdbPolygon one = {{1, 1}};
  struct {
    int32_t entry;
    TgdbItem kind;
    bool closed;
  } cases[] = {
      {db.AddBorder("b", one, true, 0, 0, 0, 0, 0, 0, 0, 0, 0), gitBorder, true},
      {db.AddCity("c", one, false, 0, 0, 0, 0, 0, 0, 0, 0, 0), gitCity, false},
      {db.AddRoad("r", one, 0, 0, 0, 0, 0, 0, 0, 0, 0), gitRoad, false},
      {db.AddRoute("o", one, 0, 0, 0, 0, 0, 0, 0, 0, 0), gitRoute, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(db.GetSumdata(c.entry).ItemType, c.kind);
    EXPECT_EQ(db.GetSumdata(c.entry).Closed != 0, c.closed);
  }
  // Not a polygon: no coordinates.
  Town(db, "t", 0, 0);
  EXPECT_FALSE(db.RetrievePolygon(db.NumEntries(), back));
}

TEST(GeoDB, EntryNumbersOutsideTheTableFail) {
  TempDir dir;
  TGeoDB db;
  db.SetGDBName(dir / "e");
  db.AddLake("L", {{1, 2}, {3, 4}}, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  TgdbPolygon coords;
  TMetaInfo meta{};
  // Zero, negative, one past the end and both extremes: each call returns false and leaves the
  // table as it was.
  for (int32_t entry : {0, -1, 2, INT32_MIN, INT32_MAX}) {
    EXPECT_FALSE(db.RetrievePolygon(entry, coords)) << entry;
    EXPECT_FALSE(db.ReplaceTown(entry, "x", 0, 0, {0, 0}, 0, 0, 0)) << entry;
    EXPECT_FALSE(db.DeleteData(entry)) << entry;
    EXPECT_FALSE(db.GetMetaInfo(entry, meta)) << entry;
    EXPECT_FALSE(db.UpdateBasicData(entry, db.GetSumdata(1))) << entry;
  }
  EXPECT_TRUE(coords.empty());
  EXPECT_EQ(db.NumEntries(), 1);
  EXPECT_EQ(db.GetSumdata(1).ItemType, gitLake);
  // The accessors clamp.
  EXPECT_EQ(db.GetSumdata(0).ItemID, 1);
  EXPECT_EQ(db.GetSumdata(9).ItemID, 1);
}

TEST(GeoDB, ClosedDatabaseDoesNothing) {
  TempDir dir;
  TGeoDB db;
  // No name set, so no database: additions return -1 and nothing is written into the directory.
  EXPECT_EQ(Town(db, "x", 1, 1), -1);
  EXPECT_EQ(db.AddBLOB("b", 0, 0, 0, 0, 0, 0, 0, 0, 0, TMetaInfo{}, "ab", 2), -1);
  TgdbPolygon c;
  EXPECT_FALSE(db.RetrievePolygon(1, c));
  EXPECT_FALSE(db.DeleteData(1));
  db.SetDescription("d");
  EXPECT_EQ(db.GetDescription(), "");
  EXPECT_EQ(db.GarbageCollection(), 0);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Root()));
}

// Deleting entry 1 of ItemIDs 1, 2, 3 moves the last record (ItemID 3, the lake) into entry 1, and
// the summary shrinks to 240 bytes.
TEST(GeoDB, DeletionMovesTheLastItemIntoTheHole) {
  TempDir dir;
  {
    TGeoDB db;
    db.SetGDBName(dir / "d");
    Town(db, "a", 1, 1);
    Town(db, "b", 2, 2);
    db.AddLake("c", {{3, 3}, {4, 5}}, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(db.DeleteData(1));
    EXPECT_EQ(db.NumEntries(), 2);
    EXPECT_EQ(db.SearchForItemID(3), 1);
    EXPECT_EQ(db.SearchForItemID(2), 2);
    EXPECT_EQ(db.SearchForItemID(1), 0);
    // LatLow order is town b (2, entry 2), then the lake (3, now entry 1).
    EXPECT_EQ(db.GetIxLatLow(1).Value, 2);
    EXPECT_EQ(db.GetIxLatLow(2).Entry, 1);
    EXPECT_EQ(FileSize(dir / "d.qelgds"), 240);
    TgdbPolygon c;
    EXPECT_TRUE(db.RetrievePolygon(1, c));
    EXPECT_EQ(c.size(), 2u);
    ASSERT_TRUE(db.DeleteData(2));  // the last one: no move
    EXPECT_EQ(db.SearchForItemID(3), 1);
  }
  TGeoDB db;
  db.SetGDBName(dir / "d");
  ASSERT_EQ(db.NumEntries(), 1);
  EXPECT_EQ(db.GetSumdata(1).ItemID, 3);
  // The header's last ItemID stays 3 after deletions, so the next item gets 4.
  EXPECT_EQ(db.GetLastItemID(), 3);
  EXPECT_EQ(Town(db, "e", 0, 0), 2);
  EXPECT_EQ(db.GetSumdata(2).ItemID, 4);  // IDs are never reused
}

TEST(GeoDB, HeaderFieldsPersist) {
  TempDir dir;
  {
    TGeoDB db;
    db.SetGDBName(dir / "h");
    // The description is cut to 60 characters; SetGDBName("") closes the database and resets the
    // header fields.
    db.SetDescription(std::string(70, 'd'));
    db.SetRevision(12);
    EXPECT_EQ(db.GetDescription(), std::string(60, 'd'));
  }
  TGeoDB db;
  db.SetGDBName(dir / "h");
  EXPECT_EQ(db.GetDescription(), std::string(60, 'd'));
  EXPECT_EQ(db.GetRevision(), 12);
  db.SetGDBName("");
  EXPECT_EQ(db.GetDescription(), "");
  EXPECT_EQ(db.GetRevision(), 0);
  EXPECT_EQ(db.GetGDBName(), "");
}

TEST(GeoDB, LatitudeAndLongitudeText) {
  // Out-of-range values are clamped: -95 shows as 90 S and -200 as 180 W; the sign picks the
  // hemisphere letter.
  EXPECT_EQ(GeoLatitude(-95, QEL_qelbase::dfDeg, 1), "90.0\xB0 S");
  EXPECT_EQ(GeoLatitude(47.5, QEL_qelbase::dfDegMin, 1), "47\xB0 30.0' N");
  EXPECT_EQ(GeoLongitude(0, QEL_qelbase::dfNumeric, 2), "0.00 E");
  EXPECT_EQ(GeoLongitude(-200, QEL_qelbase::dfNumeric, 0), "180 W");
  EXPECT_EQ(GeoLongitude(-0.25, QEL_qelbase::dfNumeric, 2), "0.25 W");
}

TEST(GeoDB, ReplacingKeepsTheItemIDAndAppendsANewBlock) {
  TempDir dir;
  TGeoDB db;
  db.SetGDBName(dir / "r");
  db.AddLake("a", {{1, 1}, {2, 2}}, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  Town(db, "b", 5, 5);
  const int64_t before = FileSize(dir / "r.qelgdd");
  // Replacement appends a new block of 3 pairs (24 bytes) and uses no new ItemID, so the last
  // ItemID stays 2.
  ASSERT_TRUE(db.ReplaceRiver(1, "a2", {{7, 8}, {9, 10}, {11, 12}}, 0, 0, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(FileSize(dir / "r.qelgdd"), before + 24);
  EXPECT_EQ(db.GetLastItemID(), 2);
  EXPECT_EQ(ReadAt<int32_t>(dir / "r.qelgdd", 0), 2);
  const TgdbData r = db.GetSumdata(1);
  EXPECT_EQ(r.ItemID, 1);
  EXPECT_EQ(r.ItemType, gitRiver);
  EXPECT_EQ(r.Name.Str(), "a2");
  EXPECT_EQ(db.GetIxLatLow(db.GetClosestLatLowIx(7)).Entry, 1);
  EXPECT_EQ(db.GetClosestLatLowIx(1), 1);  // 1 is gone: 5 (the town) is the first >= 1
  EXPECT_EQ(db.GetIxLatLow(1).Value, 5);
  // A town replaced by a town moves in the indexes.
  ASSERT_TRUE(db.ReplaceTown(2, "b2", 0, 0, {-3, 4}, 0, 0, 0));
  EXPECT_EQ(db.GetIxLatLow(1).Value, -3);
  EXPECT_EQ(db.GetIxLatLow(1).Entry, 2);
}

TEST(GeoDB, LazyWriteLeavesIndexFilesUntilSaved) {
  TempDir dir;
  auto indexBytes = [&] {
    std::vector<std::vector<char>> all;
    for (int i = 0; i <= 4; ++i) all.push_back(ReadBytes(dir / ("l.qelgi" + std::to_string(i))));
    return all;
  };
  // Three ways to flush lazy indexes: switching lazy writing off, closing with SetGDBName(""), and
  // destroying the object.
  for (int how = 0; how < 3; ++how) {
    auto db = std::make_unique<TGeoDB>();
    db->SetGDBName(dir / "l");
    db->SetLazyWrite(true);
    const auto before = indexBytes();
    Town(*db, "x", float(how), 1);
    Town(*db, "y", float(how), 2);
    EXPECT_EQ(indexBytes(), before);
    if (how == 0) db->SetLazyWrite(false);
    if (how == 1) db->SetGDBName("");
    if (how == 2) db.reset();
    const auto after = indexBytes();
    // The database keeps growing across rounds, two towns each time, so the ItemID index holds 2,
    // 4 or 6 records of 8 bytes.
    EXPECT_EQ(after[0].size(), size_t(16 * (how + 1))) << how;
    EXPECT_NE(after, before) << how;
  }
}

TEST(GeoDB, EqualKeysSitSideBySide) {
  TempDir dir;
  TGeoDB db;
  db.SetGDBName(dir / "k");
  // Entries 1 to 5 with LatLow 5, 1, 3, 3, 9 sort as 1, 3, 3, 5, 9; the two 3s are entries 3 and
  // 4.
  for (float lat : {5.f, 1.f, 3.f, 3.f, 9.f}) Town(db, "t", lat, -lat);
  EXPECT_EQ(db.GetIxLatLow(2).Value, 3);
  EXPECT_EQ(db.GetIxLatLow(3).Value, 3);
  std::set<int32_t> entries = {db.GetIxLatLow(2).Entry, db.GetIxLatLow(3).Entry};
  EXPECT_EQ(entries, (std::set<int32_t>{3, 4}));
  // Closest: a match or the first greater element, 1-based.
  struct {
    double value;
    std::set<int32_t> positions;
  } cases[] = {{0, {1}}, {1, {1}}, {2, {2}}, {3, {2, 3}}, {4, {4}}, {5, {4}}, {9, {5}}, {10, {6}}};
  for (const auto& c : cases) EXPECT_TRUE(c.positions.count(db.GetClosestLatLowIx(c.value))) << c.value;
  EXPECT_EQ(db.GetClosestLongHighIx(-9), 1);
  EXPECT_EQ(db.GetClosestLongHighIx(-2), 5);
  // LongHigh values sort as -9, -5, -3, -3, -1. For -4 the search probes -3, -9 and -5, then gives
  // position 3, the first -3.
  EXPECT_EQ(db.GetClosestLongHighIx(-4), 3);
  EXPECT_EQ(db.GetClosestItemIDIx(3), 3);
  EXPECT_EQ(db.GetClosestItemIDIx(0), 1);
  // ItemIDs 1 to 5: 0 gives 1, and 99 gives 6, one past the end.
  EXPECT_EQ(db.GetClosestItemIDIx(99), 6);
}

TEST(GeoDB, SortedInsertionIntoASpareSlot) {
  // The last element of each array is the spare slot and is overwritten.
  TIxLLRecArray a = {{1, 0}, {3, 1}, {3, 2}, {7, 3}, {0, -1}};
  TGeoDB::SortIxInto(a, {3, 9});
  ASSERT_EQ(a.size(), 5u);
  for (size_t i = 1; i < a.size(); ++i) EXPECT_LE(a[i - 1].Value, a[i].Value);
  EXPECT_EQ(a.back().Value, 7);
  TIxLLRecArray b = {{2, 0}, {0, -1}};
  TGeoDB::SortIxInto(b, {5, 1});
  EXPECT_EQ(b[1].Entry, 1);
  // b is {2, 5} now, and the 5 sits in the spare slot: inserting 1 shifts the 2 over it, giving
  // {1, 2} with entries 2 and 0.
  TGeoDB::SortIxInto(b, {1, 2});
  EXPECT_EQ(b[0].Entry, 2);
  EXPECT_EQ(b[1].Entry, 0);
  TIxItemIDRecArray c = {{2, 0}, {8, 1}, {0, 0}};
  TGeoDB::SortIxItemIDInto(c, {5, 2});
  EXPECT_EQ(c[1].ItemID, 5);
  EXPECT_EQ(c[2].ItemID, 8);
}

TEST(GeoDB, BlobsFromMemoryStreamAndFile) {
  TempDir dir;
  TGeoDB db;
  db.SetGDBName(dir / "b");
  TMetaInfo meta;
  ClearMetaInfo(meta);
  meta.Set(miCaption, "cap");
  meta.Set(miKwd, std::string(300, 'k'));
  std::vector<char> payload(40000);
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = char(i * 7);
  ASSERT_EQ(db.AddBLOB("mem", 1, 2, 0, 0, 0, 0, 0, 0, 0, meta, payload.data(), int32_t(payload.size())), 1);
  // The BLOB's block takes 1024 bytes besides its 40000 payload bytes.
  EXPECT_EQ(FileSize(dir / "b.qelgdd"), 260 + 1024 + 40000);

  TMetaInfo back;
  std::vector<char> buffer(payload.size());
  ASSERT_TRUE(db.RetrieveBLOB(1, back, buffer.data(), int32_t(buffer.size())));
  EXPECT_EQ(buffer, payload);
  EXPECT_EQ(back.Get(miCaption), "cap");
  // The keyword field is cut to 255 characters.
  EXPECT_EQ(back.Get(miKwd), std::string(255, 'k'));
  // A buffer smaller than the BLOB raises EQELGeoDBError.
  EXPECT_THROW(db.RetrieveBLOB(1, back, buffer.data(), 100), EQELGeoDBError);

  TMemoryStream stream;
  ASSERT_TRUE(db.RetrieveBLOB(1, back, stream));
  ASSERT_EQ(stream.Size(), int64_t(payload.size()));
  EXPECT_EQ(std::memcmp(stream.Memory(), payload.data(), payload.size()), 0);
  ASSERT_EQ(db.AddBLOB("str", 1, 2, 0, 0, 0, 0, 0, 0, 0, meta, stream), 2);
  ASSERT_TRUE(db.RetrieveBLOB(2, back, buffer.data(), int32_t(buffer.size())));
  EXPECT_EQ(buffer, payload);

  // From a file whose path is longer than the stored field: read in full.
  std::string deep = dir.Root();
  // Six 30-character directories make the path longer than the 127 characters stored; the name
  // keeps only the file name.
  for (int i = 0; i < 6; ++i) deep += "/" + std::string(30, char('a' + i));
  std::filesystem::create_directories(deep);
  const std::string source = deep + "/source data.bin";
  WriteBytes(source, payload);
  const int32_t e = db.AddBLOB(source, 0, 0, 0, 0, 0, 0, 0, 0, 0, meta);
  ASSERT_EQ(e, 3);
  EXPECT_EQ(db.GetSumdata(e).Name.Str(), "source data.bin");
  EXPECT_EQ(db.GetSumdata(e).DataSize, 40000);
  ASSERT_TRUE(db.GetMetaInfo(e, back));
  EXPECT_EQ(back.Get(miFilePath), source.substr(0, 127));
  // Into a directory: the 8.3-compliant name of the item.
  ASSERT_TRUE(db.RetrieveBLOB(e, dir.Root() + "/", back));
  EXPECT_EQ(ReadBytes(dir / "source_data.bin"), payload);
  // A missing source file raises EInOutError and adds no item.
  EXPECT_THROW(db.AddBLOB(dir / "missing", 0, 0, 0, 0, 0, 0, 0, 0, 0, meta), QEL_platform::EInOutError);
  EXPECT_EQ(db.NumEntries(), 3);

  // The third form stores another path and takes the name from NameSource.
  ASSERT_EQ(db.AddBLOB(source, "x/shown.txt", "stored/path", 0, 0, 0, 0, 0, 0, 0, 0, 0, meta), 4);
  ASSERT_TRUE(db.GetMetaInfo(4, back));
  EXPECT_EQ(back.Get(miFilePath), "stored/path");
  EXPECT_EQ(db.GetSumdata(4).Name.Str(), "shown.txt");
  back.Set(miComment, "changed");
  ASSERT_TRUE(db.UpdateMetaInfo(4, back));
  TMetaInfo again;
  ASSERT_TRUE(db.RetrieveBLOB(4, dir / "out.bin", again));
  EXPECT_EQ(again.Get(miComment), "changed");
  EXPECT_EQ(ReadBytes(dir / "out.bin"), payload);
  // Not a BLOB.
  Town(db, "t", 0, 0);
  EXPECT_FALSE(db.GetMetaInfo(5, again));
  EXPECT_FALSE(db.RetrieveBLOB(5, back, buffer.data(), 1));
}

TEST(GeoDB, RetrieveBlobRefusesUnusableFileNames) {
  TempDir dir;
  TGeoDB db;
  db.SetGDBName(dir / "f");
  // ".." cannot serve as a file name, so retrieving the BLOB into a directory fails.
  db.AddBLOB("..", 0, 0, 0, 0, 0, 0, 0, 0, 0, TMetaInfo{}, "a", 1);
  TMetaInfo m;
  EXPECT_THROW(db.RetrieveBLOB(1, dir.Root() + "/", m), EQELGeoDBError);
}

TEST(GeoDB, UpdateBasicDataKeepsTheStructure) {
  TempDir dir;
  TGeoDB db;
  db.SetGDBName(dir / "u");
  db.AddLake("lake", {{1, 1}, {2, 2}}, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  Town(db, "town", 5, 5);
  TgdbData d = db.GetSumdata(1);
  d.Name.Set("renamed", ' ');
  d.IntAttrib1 = 77;
  // For a polygon the box comes from its stored coordinates, and the kind cannot change.
  d.LatLow = -50;  // ignored for a polygon
  d.ItemType = gitTown;
  ASSERT_TRUE(db.UpdateBasicData(1, d));
  EXPECT_EQ(db.GetSumdata(1).Name.Str(), "renamed");
  EXPECT_EQ(db.GetSumdata(1).IntAttrib1, 77);
  EXPECT_EQ(db.GetSumdata(1).LatLow, 1);
  EXPECT_EQ(db.GetSumdata(1).ItemType, gitLake);
  d = db.GetSumdata(2);
  d.LatLow = d.LatHigh = -40;
  // A town takes the new box, and its entry moves to the front of the LatLow index.
  ASSERT_TRUE(db.UpdateBasicData(2, d));
  EXPECT_EQ(db.GetIxLatLow(1).Value, -40);
  EXPECT_EQ(db.GetIxLatLow(1).Entry, 2);
  d.LatLow = NAN;
  EXPECT_THROW(db.UpdateBasicData(2, d), EQELGeoDBError);
}

TEST(GeoDB, NaNBoxesAreRefused) {
  TempDir dir;
  TGeoDB db;
  db.SetGDBName(dir / "nan");
  // The refused town uses no ItemID, so the last ItemID stays 0.
  EXPECT_THROW(Town(db, "x", NAN, 1), EQELGeoDBError);
  EXPECT_EQ(db.NumEntries(), 0);
  EXPECT_EQ(db.GetLastItemID(), 0);
  // NaN points of a polygon do not enter its box.
  ASSERT_EQ(db.AddRoad("r", {{1, 2}, {NAN, NAN}, {3, 4}}, 0, 0, 0, 0, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(db.GetSumdata(1).LatHigh, 3);
}

TEST(GeoDB, ProgressRunsFromZeroToHundred) {
  TempDir dir;
  TGeoDB db;
  db.SetGDBName(dir / "pr");
  std::vector<int32_t> seen;
  db.OnPercentDone = [&](QEL_platform::TObject* sender, int32_t p) {
    EXPECT_EQ(sender, &db);
    seen.push_back(p);
  };
  // A 5000-point border, large enough for progress steps between 0 and 100.
  TgdbPolygon big(5000, TSCoords{1, 2});
  db.AddBorder("b", big, true, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), 0);
  EXPECT_EQ(seen.back(), 100);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  seen.clear();
  TgdbPolygon back;
  db.RetrievePolygon(1, back);
  EXPECT_EQ(seen.front(), 0);
  EXPECT_EQ(seen.back(), 100);
}

// --- Opening safely ----------------------------------------------------------

TEST(GeoDB, ReadOnlyNeverCreatesOrChanges) {
  TempDir dir;
  TGeoDB db;
  db.SetReadOnly(true);
  // Read-only opening of a missing database fails and creates no file.
  EXPECT_THROW(db.SetGDBName(dir / "missing"), QEL_platform::EInOutError);
  EXPECT_FALSE(db.IsOpen());
  EXPECT_TRUE(std::filesystem::is_empty(dir.Root()));
  {
    TGeoDB w;
    w.SetGDBName(dir / "ro");
    Town(w, "a", 1, 1);
  }
  for (int i = 0; i <= 4; ++i) std::filesystem::remove(dir / ("ro.qelgi" + std::to_string(i)));
  db.SetGDBName(dir / "ro");
  EXPECT_EQ(db.NumEntries(), 1);
  // The index files were removed, so the indexes are rebuilt in memory and not written back.
  EXPECT_EQ(db.SearchForItemID(1), 1);  // indexes rebuilt in memory
  EXPECT_FALSE(std::filesystem::exists(dir / "ro.qelgi0"));
  EXPECT_THROW(Town(db, "b", 2, 2), EQELGeoDBError);
  EXPECT_THROW(db.DeleteData(1), EQELGeoDBError);
  EXPECT_THROW(db.SetDescription("x"), EQELGeoDBError);
  EXPECT_EQ(FileSize(dir / "ro.qelgds"), 120);
}

TEST(GeoDB, AFailedOpenTruncatesNothing) {
  TempDir dir;
  {
    TGeoDB w;
    w.SetGDBName(dir / "keep");
    w.AddLake("a", {{1, 1}, {2, 2}}, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  }
  const auto data = ReadBytes(dir / "keep.qelgdd");
  // The summary file cannot be opened (a directory stands in its place).
  std::filesystem::rename(dir / "keep.qelgds", dir / "saved");
  // A directory in place of the summary file makes the open fail; the data file must stay byte for
  // byte as it was.
  std::filesystem::create_directory(dir / "keep.qelgds");
  TGeoDB db;
  EXPECT_THROW(db.SetGDBName(dir / "keep"), QEL_platform::EInOutError);
  EXPECT_FALSE(db.IsOpen());
  EXPECT_EQ(ReadBytes(dir / "keep.qelgdd"), data);
  std::filesystem::remove(dir / "keep.qelgds");
  std::filesystem::rename(dir / "saved", dir / "keep.qelgds");
  db.SetGDBName(dir / "keep");
  EXPECT_EQ(db.NumEntries(), 1);
}

// A small database: two towns, a lake, a BLOB.
void MakeSample(const std::string& name) {
  TGeoDB db;
  db.SetGDBName(name);
  Town(db, "a", 1, 1);
  Town(db, "b", 2, 2);
  db.AddLake("c", {{3, 3}, {4, 5}}, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  db.AddBLOB("d", 0, 0, 0, 0, 0, 0, 0, 0, 0, TMetaInfo{}, "xyz", 3);
}

TEST(GeoDB, DamagedSummaryOrHeaderIsAClearError) {
  struct {
    const char* what;
    const char* ext;
    int64_t offset;
    std::vector<char> bytes;
  } cases[] = {
      {"kind 9", ".qelgds", 120 + 108, {9}},
      {"name length 60", ".qelgds", 4, {60}},
      {"negative DataSize", ".qelgds", 240 + 112, {-1, -1, -1, -1}},
      {"block beyond the file", ".qelgds", 240 + 112, {0, 1, 0, 0}},
      {"DataPos inside the header", ".qelgds", 240 + 76, {8, 0, 0, 0}},
      {"DataPos near 4 GiB", ".qelgds", 360 + 76, {-2, -1, -1, -1}},
      {"duplicate ItemID", ".qelgds", 0, {2, 0, 0, 0}},
      {"ItemID zero", ".qelgds", 120, {0, 0, 0, 0}},
      {"NaN box", ".qelgds", 92, {0, 0, -64, 127}},
      {"description length", ".qelgdd", 8, {64}},
      {"negative count", ".qelgdd", 3, {-128}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    MakeSample(dir / "s");
    auto bytes = ReadBytes(dir / (std::string("s") + c.ext));
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + c.offset);
    WriteBytes(dir / (std::string("s") + c.ext), bytes);
    TGeoDB db;
    try {
      db.SetGDBName(dir / "s");
      ADD_FAILURE() << c.what << ": opened";
    } catch (const EQELGeoDBError& e) {
      EXPECT_NE(std::string(e.what()).find("s."), std::string::npos) << c.what << ": " << e.what();
    }
    EXPECT_FALSE(db.IsOpen()) << c.what;
    EXPECT_EQ(db.NumEntries(), 0) << c.what;
  }
}

TEST(GeoDB, DamagedIndexesAreRebuilt) {
  struct {
    const char* what;
    int index;
    // Index records are 8 bytes, so offsets 4 and 12 are the entry fields of the first and second
    // records.
    int64_t offset;  // -1: cut the file by 3 bytes; -2: swap its first two records
    std::vector<char> bytes;
  } cases[] = {
      {"cut", 0, -1, {}},
      {"ids swapped", 0, -2, {}},
      {"values swapped", 3, -2, {}},
      {"entry out of range", 1, 4, {9, 0, 0, 0}},
      {"entry negative", 0, 4, {-1, -1, -1, -1}},
      {"entry twice", 3, 12, {0, 0, 0, 0}},
      {"wrong value", 2, 0, {0, 0, -128, 63}},
      {"unsorted ids", 0, 0, {9, 0, 0, 0}},
      {"NaN value", 4, 0, {0, 0, -64, 127}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    MakeSample(dir / "s");
    const std::string name = dir / ("s.qelgi" + std::to_string(c.index));
    const auto good = ReadBytes(name);
    auto bytes = good;
    if (c.offset == -1) bytes.erase(bytes.end() - 3, bytes.end());
    else if (c.offset == -2) std::swap_ranges(bytes.begin(), bytes.begin() + 8, bytes.begin() + 8);
    else std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + c.offset);
    WriteBytes(name, bytes);
    TGeoDB db;
    db.SetGDBName(dir / "s");
    EXPECT_EQ(db.NumEntries(), 4) << c.what;
    for (int32_t id = 1; id <= 4; ++id) EXPECT_EQ(db.GetSumdata(db.SearchForItemID(id)).ItemID, id) << c.what;
    // Every case forces a rebuild that rewrites the file; with no equal keys, the rebuilt file
    // equals the original.
    EXPECT_EQ(ReadBytes(name), good) << c.what;  // no equal keys: the rebuilt file is the original
    // The BLOB was added with a zero box, the lowest LatLow in the sample.
    EXPECT_EQ(db.GetIxLatLow(1).Value, 0) << c.what;  // the BLOB's box
  }
}

TEST(GeoDB, TornTailsAreIgnored) {
  TempDir dir;
  MakeSample(dir / "s");
  // A record cut short: an addition that never committed.
  auto sum = ReadBytes(dir / "s.qelgds");
  auto torn = sum;
  // 50 extra bytes make a partial record; opening cuts the summary back to 480 bytes.
  torn.insert(torn.end(), 50, 'x');
  WriteBytes(dir / "s.qelgds", torn);
  {
    TGeoDB db;
    db.SetGDBName(dir / "s");
    EXPECT_EQ(db.NumEntries(), 4);
    EXPECT_EQ(FileSize(dir / "s.qelgds"), 480);
  }
  // A deletion cut short: the last record already copied into the hole.
  auto dup = sum;
  // Record 4 (bytes 360 to 480) overwrites record 2, leaving ItemID 4 twice. Opening finishes that
  // deletion: 3 entries, ItemID 2 gone, ItemID 4 at entry 2.
  std::copy(sum.begin() + 360, sum.end(), dup.begin() + 120);
  WriteBytes(dir / "s.qelgds", dup);
  TGeoDB db;
  db.SetGDBName(dir / "s");
  EXPECT_EQ(db.NumEntries(), 3);
  EXPECT_EQ(db.SearchForItemID(2), 0);
  EXPECT_EQ(db.SearchForItemID(4), 2);
  EXPECT_EQ(FileSize(dir / "s.qelgds"), 360);
  // The header lagging behind never lets an ItemID come back.
  db.SetGDBName("");
  // The header's last ItemID is set back to 1; reopening takes 4 from the table.
  PatchAt<int32_t>(dir / "s.qelgdd", 0, 1);
  db.SetGDBName(dir / "s");
  EXPECT_EQ(db.GetLastItemID(), 4);
}

TEST(GeoDB, ASummaryShorterThanItsIndexIsReportedNotAbsorbed) {
  TempDir dir;
  MakeSample(dir / "s");
  const auto index = ReadBytes(dir / "s.qelgi0");
  auto sum = ReadBytes(dir / "s.qelgds");
  // One record is left while the indexes still list four items; refused in both modes, with the
  // files left untouched.
  sum.resize(120);  // three committed items gone
  WriteBytes(dir / "s.qelgds", sum);
  for (bool readOnly : {false, true}) {
    TGeoDB db;
    db.SetReadOnly(readOnly);
    try {
      db.SetGDBName(dir / "s");
      ADD_FAILURE() << "a summary that lost items opened";
    } catch (const EQELGeoDBError& e) {
      EXPECT_NE(std::string(e.what()).find("3 items"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("ItemIDs 2, 3, 4"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(db.IsOpen());
  }
  EXPECT_EQ(FileSize(dir / "s.qelgds"), 120);
  EXPECT_EQ(ReadBytes(dir / "s.qelgi0"), index);
  // Asked to, the database opens with what is left, and says so.
  TGeoDB db;
  // With recovery the database opens with the one record and a single warning.
  db.SetRecoverDamage(true);
  db.SetGDBName(dir / "s");
  EXPECT_EQ(db.NumEntries(), 1);
  ASSERT_EQ(db.Warnings().size(), 1u);
  EXPECT_NE(db.Warnings()[0].find("opened without them"), std::string::npos);
  // A torn tail is only a warning.
  db.SetGDBName("");
  sum.insert(sum.end(), 50, 'x');
  WriteBytes(dir / "s.qelgds", sum);
  db.SetGDBName(dir / "s");
  EXPECT_EQ(db.NumEntries(), 1);
  ASSERT_FALSE(db.Warnings().empty());
  EXPECT_NE(db.Warnings()[0].find("torn tail of 50 bytes cut off"), std::string::npos) << db.Warnings()[0];
}

TEST(GeoDB, OneWriterAtATimeReadersNeverWait) {
  TempDir dir;
  MakeSample(dir / "s");
  TGeoDB writer;
  writer.SetGDBName(dir / "s");
  TGeoDB second;
  // A 50 ms timeout makes the refused second writer fail quickly.
  second.SetLockTimeout(50);
  try {
    second.SetGDBName(dir / "s");
    ADD_FAILURE() << "a second writer opened the database";
  } catch (const EQELGeoDBError& e) {
    EXPECT_NE(std::string(e.what()).find("another writer"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(second.IsOpen());
  Town(writer, "e", 5, 5);
  TGeoDB reader;
  reader.SetReadOnly(true);
  // A reader opens at once while the writer holds the database.
  reader.SetLockTimeout(0);
  reader.SetGDBName(dir / "s");
  EXPECT_EQ(reader.NumEntries(), 5);
  writer.SetGDBName("");
  second.SetGDBName(dir / "s");
  EXPECT_EQ(second.NumEntries(), 5);
  EXPECT_EQ(second.GarbageCollection(), 0);  // the reader holds no lock that blocks the swap
}

TEST(GeoDB, DataBeyondTwoAndFourGiB) {
  TempDir dir;
  TGeoDB db;
  db.SetGDBName(dir / "big");
  Town(db, "t", 1, 1);
  db.SetGDBName("");
  // Sparse files: no disk space is used for the hole.
  std::filesystem::resize_file(dir / "big.qelgdd", int64_t(3) << 30);
  db.SetGDBName(dir / "big");
  ASSERT_EQ(db.AddRoad("far", {{1, 2}, {3, 4}}, 0, 0, 0, 0, 0, 0, 0, 0, 0), 2);
  EXPECT_EQ(db.GetSumdata(2).DataOffset(), int64_t(3) << 30);
  db.SetGDBName("");
  db.SetGDBName(dir / "big");
  TgdbPolygon back;
  ASSERT_TRUE(db.RetrievePolygon(2, back));
  EXPECT_EQ(back[1].Long, 4);
  db.SetGDBName("");
  std::filesystem::resize_file(dir / "big.qelgdd", int64_t(4) << 30);
  db.SetGDBName(dir / "big");
  // At 4 GiB a block cannot start within kMaxBlockStart: the road is refused, and neither the
  // table nor the file grows.
  EXPECT_THROW(db.AddRoad("too far", {{1, 2}}, 0, 0, 0, 0, 0, 0, 0, 0, 0), EQELGeoDBError);
  EXPECT_EQ(db.NumEntries(), 2);
  EXPECT_EQ(FileSize(dir / "big.qelgdd"), int64_t(4) << 30);
  // Towns have no block, so they can still be added.
  EXPECT_EQ(Town(db, "towns need no block", 2, 2), 3);
}

// --- Searching by box ---------------------------------------------------------

TEST(GeoDB, BoundingBoxSearchMatchesABruteForceScan) {
  TempDir dir;
  TGeoDB db;
  db.SetGDBName(dir / "q");
  db.SetLazyWrite(true);
  // A fixed seed makes the data and the queries repeatable.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> lat(-90, 90), lon(-180, 180), size(0, 3);
  for (int i = 0; i < 3000; ++i) {
    if (i % 5 == 0) {
      const float s = i % 500 == 0 ? 100 : size(rng);  // a few huge ones
      db.AddRoad("r", {{lat(rng), lon(rng)}, {lat(rng) * 0 + s / 2, lon(rng) * 0 + s}}, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    } else {
      Town(db, "t", lat(rng), lon(rng));
    }
  }
  // An item without coordinates has an inverted box, which the brute-force scan never matches
  // either.
  db.AddLake("empty", {}, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  std::uniform_real_distribution<double> qlat(-100, 100), qlon(-190, 190), qsize(0, 40);
  std::vector<int32_t> found;
  for (int q = 0; q < 300; ++q) {
    double a = qlat(rng), b = a + qsize(rng), c = qlon(rng), d = c + qsize(rng);
    // Every seventh query passes its latitude bounds in reverse order.
    if (q % 7 == 0) std::swap(a, b);
    const uint32_t mask = q % 3 == 0 ? KindBit(gitTown) : kAllKinds;
    std::vector<int32_t> want;
    for (int32_t e = 1; e <= db.NumEntries(); ++e) {
      const TgdbData r = db.GetSumdata(e);
      if ((mask & KindBit(TgdbItem(r.ItemType))) && r.LatHigh >= std::min(a, b) && r.LatLow <= std::max(a, b) &&
          r.LongHigh >= c && r.LongLow <= d)
        want.push_back(e);
    }
    EXPECT_EQ(db.SearchBoundingBox(a, b, c, d, found, mask), int32_t(want.size()));
    EXPECT_EQ(found, want) << q;
    // After the deletion the cached boxes must be rebuilt, or later queries would differ from the
    // scan.
    if (q == 150) db.DeleteData(3);  // the cached boxes follow changes
  }
  // Edges touch: a point on the query border is found.
  const int32_t e = Town(db, "edge", 10.5f, 20.25f);
  db.SearchBoundingBox(10.5, 11, 20, 20.25, found, KindBit(gitTown));
  EXPECT_NE(std::find(found.begin(), found.end(), e), found.end());
}

TEST(GeoDB, BoxEdgesAreInclusiveOnEverySide) {
  TempDir dir;
  TGeoDB db;
  db.SetGDBName(dir / "edges");
  const int32_t e = Town(db, "t", 10.5f, 20.25f);
  struct Box { const char* side; double latLow, latHigh, longLow, longHigh; };
  // Each box touches the town's point from one side only.
  const Box boxes[] = {{"north of it", 10.5, 11, 20, 21}, {"south of it", 10, 10.5, 20, 21},
                       {"east of it", 10, 11, 20.25, 21}, {"west of it", 10, 11, 19, 20.25}};
  std::vector<int32_t> found;
  for (const Box& b : boxes) {
    EXPECT_EQ(db.SearchBoundingBox(b.latLow, b.latHigh, b.longLow, b.longHigh, found), 1) << b.side;
    EXPECT_EQ(found, std::vector<int32_t>{e}) << b.side;
  }
}

TEST(GeoDB, BoxTouchingAnEdgeRoundedToFloatFindsTheItem) {
  // A road from 0.1 to 10.3 (stored as floats) is 10.20000019 wide; as a
  // float that extent rounds down to 10.19999981, and a search strip widened
  // by the rounded extent would stop short of a box whose edge is at 10.3.
  // Both directions, each with the edge as typed and as stored.
  struct Case {
    const char* what;
    TgdbPolygon road;
    double latLow, latHigh, longLow, longHigh;
  };
  const double typed = 10.3, stored = double(10.3f);
  const Case cases[] = {
      {"east-west, typed edge", {{45, 0.1f}, {45, 10.3f}}, 40, 50, typed, 20},
      {"east-west, stored edge", {{45, 0.1f}, {45, 10.3f}}, 40, 50, stored, 20},
      {"north-south, typed edge", {{0.1f, 45}, {10.3f, 45}}, typed, 20, 40, 50},
      {"north-south, stored edge", {{0.1f, 45}, {10.3f, 45}}, stored, 20, 40, 50},
  };
  for (const Case& c : cases) {
    TempDir dir;
    TGeoDB db;
    db.SetGDBName(dir / "edge");
    ASSERT_EQ(db.AddRoad("road", c.road, 0, 0, 0, 0, 0, 0, 0, 0, 0), 1);
    std::vector<int32_t> found;
    EXPECT_EQ(db.SearchBoundingBox(c.latLow, c.latHigh, c.longLow, c.longHigh, found), 1) << c.what;
    // Just beyond the stored edge nothing is found.
    const bool ew = c.longLow != 40;
    // The next double above the stored edge.
    const double beyond = std::nextafter(stored, 100.0);
    EXPECT_EQ(db.SearchBoundingBox(ew ? 40 : beyond, ew ? 50 : 20, ew ? beyond : 40, ew ? 20 : 50, found), 0)
        << c.what;
  }
}

// --- Maintenance -----------------------------------------------------------------

TEST(GeoDB, RecalcIndexesRebuildsWhatTheTableHolds) {
  TempDir dir;
  MakeSample(dir / "s");
  TGeoDB db;
  db.SetGDBName(dir / "s");
  const auto before = ReadBytes(dir / "s.qelgi1");
  // With the index file emptied, RecalcIndexes must write back the same bytes.
  WriteBytes(dir / "s.qelgi1", {});
  db.RecalcIndexes();
  EXPECT_EQ(ReadBytes(dir / "s.qelgi1"), before);
  EXPECT_EQ(db.SearchForItemID(3), 3);
}

TEST(GeoDB, GarbageCollectionKeepsEveryItemReadable) {
  TempDir dir;
  TGeoDB db;
  db.SetGDBName(dir / "g");
  db.AddLake("a", {{1, 1}, {2, 2}}, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  db.AddRiver("dead", TgdbPolygon(1000, TSCoords{5, 5}), 0, 0, 0, 0, 0, 0, 0, 0, 0);
  db.AddBLOB("blob", 0, 0, 0, 0, 0, 0, 0, 0, 0, TMetaInfo{}, "hello", 5);
  db.AddRoad("empty", {}, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  Town(db, "t", 3, 3);
  db.ReplaceLake(1, "a", {{1, 1}, {2, 2}, {3, 3}}, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  db.DeleteData(2);
  const int64_t before = FileSize(dir / "g.qelgdd");
  const int64_t freed = db.GarbageCollection();
  // Freed: the lake's old 2-point block (16 bytes) and the deleted river's 1000 pairs (8000
  // bytes); the empty road keeps a zero-length block.
  EXPECT_EQ(freed, 16 + 8000);
  EXPECT_EQ(FileSize(dir / "g.qelgdd"), before - freed);
  auto check = [](TGeoDB& d, int32_t count) {
    TgdbPolygon c;
    ASSERT_TRUE(d.RetrievePolygon(d.SearchForItemID(1), c));
    EXPECT_EQ(c.size(), 3u);
    EXPECT_EQ(c[2].Lat, 3);
    char buf[8] = {};
    TMetaInfo m;
    ASSERT_TRUE(d.RetrieveBLOB(d.SearchForItemID(3), m, buf, 8));
    EXPECT_STREQ(buf, "hello");
    EXPECT_TRUE(d.RetrievePolygon(d.SearchForItemID(4), c));
    EXPECT_TRUE(c.empty());
    EXPECT_EQ(d.NumEntries(), count);
  };
  check(db, 4);
  EXPECT_EQ(Town(db, "after", 0, 0), 5);
  db.SetGDBName("");
  db.SetGDBName(dir / "g");
  check(db, 5);
  EXPECT_FALSE(std::filesystem::exists(dir / "g.qelgc"));
}

TEST(GeoDB, AnInterruptedGarbageCollectionIsFinishedOrDiscarded) {
  TempDir dir;
  auto make = [&](const std::string& name) {
    TGeoDB db;
    db.SetGDBName(dir / name);
    db.AddLake("a", {{1, 1}, {2, 2}}, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    db.ReplaceLake(1, "a", {{7, 7}, {8, 8}}, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  };
  make("done");
  {
    TGeoDB db;
    db.SetGDBName(dir / "done");
    db.GarbageCollection();
  }
  for (int marker = 0; marker < 2; ++marker) {
    make("cut");
    // The compacted files of "done" hold the same item, so they stand in as complete new files for
    // "cut".
    std::filesystem::copy_file(dir / "done.qelgdd", dir / "cut.qelgdd.gc");
    std::filesystem::copy_file(dir / "done.qelgds", dir / "cut.qelgds.gc");
    if (marker) WriteBytes(dir / "cut.qelgc", {});
    TGeoDB ro;
    ro.SetReadOnly(true);
    if (marker) {
      // A read-only open cannot finish the swap, so it refuses the database.
      EXPECT_THROW(ro.SetGDBName(dir / "cut"), EQELGeoDBError);
    }
    TGeoDB db;
    db.SetGDBName(dir / "cut");
    // With the marker the swap is finished and only the 16-byte block remains; without it the
    // leftovers are removed and both 16-byte blocks stay.
    EXPECT_EQ(FileSize(dir / "cut.qelgdd"), marker ? 260 + 16 : 260 + 32);
    EXPECT_FALSE(std::filesystem::exists(dir / "cut.qelgdd.gc"));
    EXPECT_FALSE(std::filesystem::exists(dir / "cut.qelgc"));
    TgdbPolygon c;
    ASSERT_TRUE(db.RetrievePolygon(1, c));
    EXPECT_EQ(c[0].Lat, 7);
    db.SetGDBName("");
    for (const char* ext : kAllExts) std::filesystem::remove(dir / (std::string("cut") + ext));
  }
}

TEST(GeoDB, DebugExportAndSystemInformation) {
  TempDir dir;
  // A missing database gives an empty text and creates nothing.
  EXPECT_EQ(ReadSystemInformation(dir / "none"), "");
  EXPECT_TRUE(std::filesystem::is_empty(dir.Root()));
  MakeSample(dir / "s");
  const std::string info = ReadSystemInformation(dir / "s.qelgds");
  EXPECT_NE(info.find("records\t4\n"), std::string::npos) << info;
  EXPECT_NE(info.find("last ItemID\t4\n"), std::string::npos) << info;
  TGeoDB db;
  db.SetGDBName(dir / "s");
  db.ExportDataDebug(dir / "dump.txt");
  const auto text = ReadBytes(dir / "dump.txt");
  // 6 header lines and the column line, then one line for each of the 4 entries.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7 + 4);
  EXPECT_NE(std::string(text.begin(), text.end()).find("\tLake\tc\t"), std::string::npos);
}

TEST(GeoDB, OwnerDeletesTheComponent) {
  TempDir dir;
  QEL_platform::TComponent owner;
  auto* db = new TGeoDB(&owner);
  db->SetName("GDB");
  db->SetGDBName(dir / "o");
  db->SetReadOnly(false);
  db->SetDescription("x");
  EXPECT_EQ(owner.ComponentCount(), 1);
  db->SetGDBName("");
  db->SetReadOnly(true);
  try {
    db->SetGDBName(dir / "o");
    db->SetDescription("y");
    ADD_FAILURE();
  } catch (const EQELGeoDBError& e) {
    // Errors name the component and the method, as Component "GDB": SetDescription.
    EXPECT_EQ(std::string(e.what()).rfind("Component \"GDB\": SetDescription", 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace QEL_GeoDB
