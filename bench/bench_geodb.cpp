// The geographic database beside SQLite with an R*Tree index, on the same
// items: 1,000,000 towns and 10,000 polygons of 100 points inserted (ours
// with lazy index writing, SQLite in one transaction, neither flushing to
// disk), then 10,000 bounding-box queries of 1 x 1 degree boxes and 10,000
// look-ups by ID that read the item's record. Wall-clock times; temporary
// files live in $TMPDIR and are removed at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <qel/geo/geodb/geodb.h>
#include "best_times.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace QEL_GeoDB;

// kTowns / kPolygons is 100, so one road follows every 100 towns. Both fill routines rely on this
// division being exact.
constexpr int kTowns = 1000000, kPolygons = 10000, kPoints = 100, kQueries = 10000;

fs::path& Dir() {
  static fs::path dir;
  return dir;
}

// The coordinates are floats, and both databases receive the same float values.
struct TTown {
  float Lat, Long;
};
struct TQuery {
  double LatLow, LatHigh, LongLow, LongHigh;
};

// The same items and queries for both sides.
const std::vector<TTown>& Towns() {
  // Town latitudes are drawn from [-60, 75) and longitudes from [-180, 180). The static is built
  // on first use from a fixed seed.
  static const std::vector<TTown> towns = [] {
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> lat(-60, 75), lon(-180, 180);
    std::vector<TTown> t(kTowns);
    for (auto& x : t) x = {lat(rng), lon(rng)};
    return t;
  }();
  return towns;
}

const std::vector<TgdbPolygon>& Polygons() {
  static const std::vector<TgdbPolygon> polygons = [] {
    std::mt19937 rng(2);
    // Each point moves from the previous one by at most 0.05 degrees per axis. A polygon's extent
    // is therefore at most 100 x 0.05 = 5 degrees each way.
    std::uniform_real_distribution<float> lat(-60, 70), lon(-180, 178), step(-0.05f, 0.05f);
    std::vector<TgdbPolygon> p(kPolygons, TgdbPolygon(kPoints));
    for (auto& poly : p) {
      TSCoords c{lat(rng), lon(rng)};
      // The chained assignment moves c before storing it, so even the first stored point lies one
      // step away from the drawn start.
      for (auto& pt : poly) pt = c = {c.Lat + step(rng), c.Long + step(rng)};
    }
    return p;
  }();
  return polygons;
}

const std::vector<TQuery>& Queries() {
  static const std::vector<TQuery> queries = [] {
    std::mt19937 rng(3);
    // The low corners stop at latitude 74 and longitude 179. So LatHigh = LatLow + 1 stays below
    // 75, and LongHigh stays at or below 180.
    std::uniform_real_distribution<double> lat(-60, 74), lon(-180, 179);
    std::vector<TQuery> q(kQueries);
    for (auto& x : q) {
      x.LatLow = lat(rng), x.LongLow = lon(rng);
      x.LatHigh = x.LatLow + 1, x.LongHigh = x.LongLow + 1;
    }
    return q;
  }();
  return queries;
}

// This is not static: each call rebuilds the same list from seed 4, so both look-up benchmarks
// read identical IDs. IDs run from 1 to kTowns + kPolygons. The SQLite side numbers items from 1
// in insertion order, so each ID matches a row there.
std::vector<int32_t> LookupIDs() {
  std::mt19937 rng(4);
  std::vector<int32_t> ids(kQueries);
  for (auto& id : ids) id = 1 + int32_t(rng() % (kTowns + kPolygons));
  return ids;
}

// --- Ours ------------------------------------------------------------------

void FillOurs(TGeoDB& db, const std::string& name) {
  // The data file and every index file from an earlier fill under this name are removed, so each
  // fill starts from an empty database.
  for (const char* ext : {".qelgds", ".qelgdd", ".qelgi0", ".qelgi1", ".qelgi2", ".qelgi3", ".qelgi4"})
    fs::remove(name + ext);
  db.SetGDBName(name);
  // While lazy writing is on, the added items do not update the indexes. Switching it off at the
  // end is what writes them.
  db.SetLazyWrite(true);
  const auto& towns = Towns();
  const auto& polygons = Polygons();
  for (int i = 0; i < kTowns; ++i) {
    db.AddTown("town", 40000, i, {towns[i].Lat, towns[i].Long}, 0, 1, 0);
    // Every 100th town (i = 0, 100, 200, ...) is followed by road polygons[i / 100]. The SQLite
    // fill uses the same order, so item numbers interleave identically on both sides.
    if (i % (kTowns / kPolygons) == 0)
      db.AddRoad("road", polygons[i / (kTowns / kPolygons)], 40000, 0, 0, 0, 0, 0, 0, 0, 0);
  }
  db.SetLazyWrite(false);  // writes the five indexes
}

// The shared database, filled once into the files named "ours" on first use. The query and look-up
// benchmarks both read it.
TGeoDB& Ours() {
  static TGeoDB* db = [] {
    auto* d = new TGeoDB();
    FillOurs(*d, (Dir() / "ours").string());
    return d;
  }();
  return *db;
}

void BM_Insert_qel(benchmark::State& state) {
  for (auto _ : state) {
    TGeoDB db;
    // Each iteration refills the database from nothing under the name "insert". FillOurs deletes
    // the previous iteration's files first.
    FillOurs(db, (Dir() / "insert").string());
    // A wrong item count marks the run as failed without stopping the program.
    if (db.NumEntries() != kTowns + kPolygons) state.SkipWithError("count");
  }
}

// The hit totals from the last iteration of each query benchmark. main prints both so the two
// sides' result sizes can be compared.
int64_t ours_hits = 0, sqlite_hits = 0;

void BM_Query_qel(benchmark::State& state) {
  TGeoDB& db = Ours();
  std::vector<int32_t> found;
  db.SearchBoundingBox(0, 1, 0, 1, found);  // builds the search copies once
  for (auto _ : state) {
    int64_t hits = 0;
    // The return value of SearchBoundingBox counts as the hits. found is reused across all
    // queries.
    for (const TQuery& q : Queries()) hits += db.SearchBoundingBox(q.LatLow, q.LatHigh, q.LongLow, q.LongHigh, found);
    ours_hits = hits;
  }
}

void BM_Lookup_qel(benchmark::State& state) {
  TGeoDB& db = Ours();
  const auto ids = LookupIDs();
  for (auto _ : state) {
    int64_t sum = 0;
    // The ID is first mapped to the item, whose record is then read. The sum is kept only for
    // DoNotOptimize.
    for (int32_t id : ids) sum += db.GetSumdata(db.SearchForItemID(id)).IntAttrib1;
    benchmark::DoNotOptimize(sum);
  }
}

// --- SQLite ------------------------------------------------------------------

void Exec(sqlite3* db, const char* sql) {
  // Any failing statement prints SQLite's message and ends the whole program with status 1.
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", error);
    std::exit(1);
  }
}

sqlite3* FillSqlite(const std::string& name) {
  fs::remove(name);
  sqlite3* db = nullptr;
  sqlite3_open(name.c_str(), &db);
  // With synchronous off, the commit does not wait for the disk. This matches the qel side, which
  // does not flush either.
  Exec(db, "PRAGMA synchronous=OFF");
  Exec(db,
       "CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT, kind INTEGER, attr1 INTEGER, category INTEGER, "
       "date REAL, closed INTEGER, coords BLOB)");
  // An R*Tree with one ID and two min/max pairs. The column order here must match the binding
  // order in the add lambda.
  Exec(db, "CREATE VIRTUAL TABLE boxes USING rtree(id, latlow, lathigh, longlow, longhigh)");
  // Every insert runs inside this one transaction, which ends at the COMMIT below.
  Exec(db, "BEGIN");
  sqlite3_stmt *item, *box;
  sqlite3_prepare_v2(db, "INSERT INTO items VALUES(?,?,?,?,?,?,?,?)", -1, &item, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO boxes VALUES(?,?,?,?,?)", -1, &box, nullptr);
  int64_t id = 0;
  // Each call inserts one items row and one boxes row under the same ID. The ID is incremented
  // first, so the first item gets 1. The texts are literals and the blob points into the static
  // polygons, so binding them without a copy leaves valid memory until the statement runs.
  auto add = [&](const char* n, int kind, int attr, const TgdbPolygon* poly, float la, float lh, float lo, float hi) {
    ++id;
    sqlite3_bind_int64(item, 1, id);
    sqlite3_bind_text(item, 2, n, -1, SQLITE_STATIC);
    sqlite3_bind_int(item, 3, kind);
    sqlite3_bind_int(item, 4, attr);
    // The category of 1, date of 40000 and closed flag of 0 follow constants that FillOurs passes
    // to AddTown.
    sqlite3_bind_int(item, 5, 1);
    sqlite3_bind_double(item, 6, 40000);
    sqlite3_bind_int(item, 7, 0);
    if (poly) sqlite3_bind_blob(item, 8, poly->data(), int(poly->size() * sizeof(TSCoords)), SQLITE_STATIC);
    else sqlite3_bind_null(item, 8);
    sqlite3_step(item);
    // Resetting lets the prepared statement run again for the next row. Each parameter is bound
    // anew on every call.
    sqlite3_reset(item);
    sqlite3_bind_int64(box, 1, id);
    sqlite3_bind_double(box, 2, la);
    sqlite3_bind_double(box, 3, lh);
    sqlite3_bind_double(box, 4, lo);
    sqlite3_bind_double(box, 5, hi);
    sqlite3_step(box);
    sqlite3_reset(box);
  };
  const auto& towns = Towns();
  const auto& polygons = Polygons();
  for (int i = 0; i < kTowns; ++i) {
    // A town's box is a single point: the low and high bounds are equal on both axes.
    add("town", gitTown, i, nullptr, towns[i].Lat, towns[i].Lat, towns[i].Long, towns[i].Long);
    if (i % (kTowns / kPolygons) == 0) {
      const TgdbPolygon& p = polygons[i / (kTowns / kPolygons)];
      // The extremes start inverted, so the polygon's first point sets all four bounds.
      float la = 90, lh = -90, lo = 180, hi = -180;
      for (const TSCoords& c : p) la = std::min(la, c.Lat), lh = std::max(lh, c.Lat), lo = std::min(lo, c.Long), hi = std::max(hi, c.Long);
      add("road", gitRoad, 0, &p, la, lh, lo, hi);
    }
  }
  sqlite3_finalize(item);
  sqlite3_finalize(box);
  Exec(db, "COMMIT");
  return db;
}

sqlite3* Sqlite() {
  // The shared peer database is filled once by this static's initializer.
  static sqlite3* db = FillSqlite((Dir() / "peer.sqlite").string());
  return db;
}

void BM_Insert_sqlite(benchmark::State& state) {
  // Each iteration opens, fills and closes a new file, and the close is included in the time.
  for (auto _ : state) sqlite3_close(FillSqlite((Dir() / "insert.sqlite").string()));
}

void BM_Query_sqlite(benchmark::State& state) {
  sqlite3_stmt* q;
  // A box intersects the query when each of its highs is at least the query's low and each low is
  // at most the query's high. Touching edges count as hits.
  sqlite3_prepare_v2(Sqlite(), "SELECT id FROM boxes WHERE lathigh >= ?1 AND latlow <= ?2 AND longhigh >= ?3 AND longlow <= ?4",
                     -1, &q, nullptr);
  std::vector<int64_t> found;
  for (auto _ : state) {
    int64_t hits = 0;
    for (const TQuery& b : Queries()) {
      sqlite3_bind_double(q, 1, b.LatLow);
      sqlite3_bind_double(q, 2, b.LatHigh);
      sqlite3_bind_double(q, 3, b.LongLow);
      sqlite3_bind_double(q, 4, b.LongHigh);
      found.clear();
      while (sqlite3_step(q) == SQLITE_ROW) found.push_back(sqlite3_column_int64(q, 0));
      sqlite3_reset(q);
      hits += int64_t(found.size());
    }
    sqlite_hits = hits;
  }
  sqlite3_finalize(q);
}

void BM_Lookup_sqlite(benchmark::State& state) {
  sqlite3_stmt* q;
  sqlite3_prepare_v2(Sqlite(), "SELECT attr1 FROM items WHERE id = ?", -1, &q, nullptr);
  const auto ids = LookupIDs();
  for (auto _ : state) {
    int64_t sum = 0;
    for (int32_t id : ids) {
      sqlite3_bind_int64(q, 1, id);
      // An ID with no row adds nothing to the sum.
      if (sqlite3_step(q) == SQLITE_ROW) sum += sqlite3_column_int(q, 0);
      sqlite3_reset(q);
    }
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(q);
}

// Each insert benchmark runs once, since every iteration builds a database of a million items.
// MinTime(1) keeps the query and look-up benchmarks running for at least a second.
BENCHMARK(BM_Insert_qel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Insert_sqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Query_qel)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_Query_sqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_Lookup_qel)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_Lookup_sqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);

}  // namespace

int main(int argc, char** argv) {
  TScratchDir scratch("bench_geodb");
  Dir() = scratch.Path();
  benchmark::Initialize(&argc, argv);
  TBestTimes best(TBestTimes::kWallTime);
  benchmark::RunSpecifiedBenchmarks(&best);
  // These keys carry the suffixes that the registration options add to each name. They must change
  // together with the BENCHMARK lines.
  const double insertQel = best["BM_Insert_qel/iterations:1/real_time"];
  const double insertSql = best["BM_Insert_sqlite/iterations:1/real_time"];
  const double queryQel = best["BM_Query_qel/min_time:1.000/real_time"];
  const double querySql = best["BM_Query_sqlite/min_time:1.000/real_time"];
  const double lookQel = best["BM_Lookup_qel/min_time:1.000/real_time"];
  const double lookSql = best["BM_Lookup_sqlite/min_time:1.000/real_time"];
  std::printf("\n%d towns + %d polygons of %d points; wall clock, ours beside SQLite with an R*Tree:\n", kTowns,
              kPolygons, kPoints);
  std::printf("  insert (lazy indexes / one transaction): %.0f ms vs %.0f ms, ours / SQLite = %.2f\n", insertQel,
              insertSql, insertQel / insertSql);
  std::printf("  %d box queries of 1 x 1 degree:        %.2f ms vs %.2f ms, ours / SQLite = %.2f (hits %lld vs %lld)\n",
              kQueries, queryQel, querySql, queryQel / querySql, (long long)ours_hits, (long long)sqlite_hits);
  std::printf("  %d look-ups by ID:                     %.2f ms vs %.2f ms, ours / SQLite = %.2f\n", kQueries,
              lookQel, lookSql, lookQel / lookSql);
  benchmark::Shutdown();
  return 0;
}
