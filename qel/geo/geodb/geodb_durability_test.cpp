// A child process adds, replaces and deletes items until it is killed at a
// random moment; the parent then reopens the database, which must hold
// exactly the items of every operation the child finished, plus possibly the
// one it was in the middle of, and nothing else.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include <qel/geo/geodb/geodb.h>
#include <qel/geo/geodb/geodb_testing.h>

namespace QEL_GeoDB {
namespace {

struct TItem {
  std::string Name;
  TgdbItem Kind;
  bool operator==(const TItem&) const = default;
};

uint32_t Hash(const std::string& s) { return static_cast<uint32_t>(std::hash<std::string>{}(s)); }

// The contents follow from the name, so the parent can check them.
TgdbPolygon CoordsOf(const std::string& name) {
  const uint32_t h = Hash(name);
  TgdbPolygon p(1 + h % 40);
  for (size_t i = 0; i < p.size(); ++i) p[i] = {float(h % 170) - 85 + float(i) * 0.01f, float(h % 350) - 175 - float(i) * 0.02f};
  return p;
}

std::string BlobOf(const std::string& name) {
  std::string s;
  for (uint32_t i = 0, n = Hash(name) % 3000; i < n; ++i) s += char(name[i % name.size()] + i);
  return s;
}

enum TOp { opTown, opPolygon, opBlob, opDelete, opReplace, opCollect };

struct TPlanned {
  TOp Op;
  int32_t Entry;  // for deletions and replacements
  TItem Item;
};

// Operation k of round r on a database of n items: the same on both sides.
TPlanned Plan(int round, int k, int32_t n) {
  std::mt19937 rng(static_cast<uint32_t>(round * 100003 + k));
  const int pick = static_cast<int>(rng() % 40);
  TPlanned p;
  const std::string name = "r" + std::to_string(round) + "o" + std::to_string(k);
  p.Op = pick < 14 ? opTown : pick < 22 ? opPolygon : pick < 26 ? opBlob : pick < 34 ? opDelete : pick < 39 ? opReplace : opCollect;
  if ((p.Op == opDelete || p.Op == opReplace) && n == 0) p.Op = opTown;
  p.Entry = n > 0 ? 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(n)) : 0;
  const TgdbItem polygonKinds[] = {gitBorder, gitCity, gitLake, gitRiver, gitRoad, gitRoute};
  p.Item = {name, p.Op == opTown ? gitTown : p.Op == opBlob ? gitBLOB : polygonKinds[rng() % 6]};
  if (p.Op == opReplace) p.Item.Kind = rng() % 2 ? gitTown : gitRoad;
  return p;
}

void Apply(std::vector<TItem>& model, const TPlanned& p) {
  switch (p.Op) {
    case opDelete:
      model[p.Entry - 1] = model.back();
      model.pop_back();
      break;
    case opReplace: model[p.Entry - 1] = p.Item; break;
    case opCollect: break;
    default: model.push_back(p.Item);
  }
}

void Perform(TGeoDB& db, const TPlanned& p) {
  const TMetaInfo meta{};
  const std::string& name = p.Item.Name;
  switch (p.Op) {
    case opTown: db.AddTown(name, 1, 0, CoordsOf(name)[0], 0, 0, 0); break;
    case opPolygon:
      db.AddData(name, CoordsOf(name), true, p.Item.Kind, 0, 1, 0, 0, 0, 0, 0, 0, 0, meta, nullptr, 0, false);
      break;
    case opBlob: {
      const std::string data = BlobOf(name);
      db.AddBLOB(name, 1, 0, 0, 0, 0, 0, 0, 0, 0, meta, data.data(), int32_t(data.size()));
      break;
    }
    case opDelete: db.DeleteData(p.Entry); break;
    case opReplace:
      if (p.Item.Kind == gitTown) db.ReplaceTown(p.Entry, name, 1, 0, CoordsOf(name)[0], 0, 0, 0);
      else db.ReplaceRoad(p.Entry, name, CoordsOf(name), 1, 0, 0, 0, 0, 0, 0, 0, 0);
      break;
    case opCollect: db.GarbageCollection(); break;
  }
}

// The database holds exactly the model, with the contents each name implies.
::testing::AssertionResult Holds(TGeoDB& db, const std::vector<TItem>& model) {
  if (db.NumEntries() != int32_t(model.size()))
    return ::testing::AssertionFailure() << db.NumEntries() << " entries, expected " << model.size();
  for (int32_t e = 1; e <= db.NumEntries(); ++e) {
    const TgdbData r = db.GetSumdata(e);
    const TItem& want = model[e - 1];
    if (r.Name.Str() != want.Name || r.ItemType != want.Kind)
      return ::testing::AssertionFailure() << "entry " << e << " is " << r.Name.Str() << ", expected " << want.Name;
    if (db.SearchForItemID(r.ItemID) != e) return ::testing::AssertionFailure() << "ItemID index off at " << e;
    if (IsPolygonKind(want.Kind)) {
      TgdbPolygon c;
      const TgdbPolygon expect = CoordsOf(want.Name);
      if (!db.RetrievePolygon(e, c) || c.size() != expect.size() ||
          std::memcmp(c.data(), expect.data(), c.size() * sizeof(TSCoords)) != 0)
        return ::testing::AssertionFailure() << "coordinates of " << want.Name;
    } else if (want.Kind == gitBLOB) {
      TMemoryStream s;
      TMetaInfo m;
      const std::string expect = BlobOf(want.Name);
      if (!db.RetrieveBLOB(e, m, s) || s.Size() != int64_t(expect.size()) ||
          std::memcmp(s.Memory(), expect.data(), expect.size()) != 0)
        return ::testing::AssertionFailure() << "data of " << want.Name;
    } else if (r.LatLow != CoordsOf(want.Name)[0].Lat) {
      return ::testing::AssertionFailure() << "position of " << want.Name;
    }
  }
  for (int32_t i = 2; i <= db.NumEntries(); ++i)
    if (db.GetIxLongLow(i - 1).Value > db.GetIxLongLow(i).Value) return ::testing::AssertionFailure() << "index order";
  return ::testing::AssertionSuccess();
}

TEST(GeoDBDurability, EveryReopenHoldsWhatWasCommitted) {
  testing::TempDir dir;
  const std::string name = dir / "crash";
  std::vector<TItem> model;
  std::mt19937 timing(2024);
  constexpr int kRounds = 40, kMaxOps = 400;
  for (int round = 0; round < kRounds; ++round) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      try {
        TGeoDB db;
        db.SetGDBName(name);
        db.SetLazyWrite(round % 2 == 1);
        for (int k = 0; k < kMaxOps; ++k) {
          Perform(db, Plan(round, k, db.NumEntries()));
          if (write(pipeFds[1], &k, sizeof k) != sizeof k) _exit(3);
        }
      } catch (...) {
        _exit(2);
      }
      pause();  // wait for the kill, so no destructor saves anything
      _exit(0);
    }
    close(pipeFds[1]);
    // Most rounds let the child get going first; some kill it while it opens.
    int done = -1, k;
    if (round % 6 != 0 && read(pipeFds[0], &k, sizeof k) == sizeof k) done = k;
    std::this_thread::sleep_for(std::chrono::microseconds(timing() % 20000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child failed with " << WEXITSTATUS(status);
    while (read(pipeFds[0], &k, sizeof k) == sizeof k) done = k;
    close(pipeFds[0]);

    // The finished operations, then the one in flight.
    for (int j = 0; j <= done; ++j) Apply(model, Plan(round, j, int32_t(model.size())));
    TGeoDB db;
    ASSERT_NO_THROW(db.SetGDBName(name)) << "round " << round;
    if (done + 1 < kMaxOps && !Holds(db, model)) {
      std::vector<TItem> next = model;
      Apply(next, Plan(round, done + 1, int32_t(next.size())));
      ASSERT_TRUE(Holds(db, next)) << "round " << round << " after operation " << done;
      model = std::move(next);
    } else {
      ASSERT_TRUE(Holds(db, model)) << "round " << round << " after operation " << done;
    }
  }
}

// Writers in several processes, each opening the database for every single
// addition as a command-line tool does: none waits in vain, none loses an
// item, and one killed in the middle costs at most its item in flight.
TEST(GeoDBDurability, ConcurrentWritersLoseNothing) {
  testing::TempDir dir;
  const std::string name = dir / "shared";
  constexpr int kWriters = 3, kAdds = 60;
  pid_t children[kWriters];
  int pipes[kWriters];
  for (int w = 0; w < kWriters; ++w) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    children[w] = fork();
    ASSERT_GE(children[w], 0);
    if (children[w] == 0) {
      close(fds[0]);
      try {
        for (int k = 0; k < kAdds; ++k) {
          TGeoDB db;
          db.SetGDBName(name);
          db.AddTown("w" + std::to_string(w) + "k" + std::to_string(k), 1, w, {float(k), float(w)}, 0, 0, 0);
          db.SetGDBName("");
          if (write(fds[1], &k, sizeof k) != sizeof k) _exit(3);
        }
      } catch (...) {
        _exit(2);
      }
      _exit(0);
    }
    close(fds[1]);
    pipes[w] = fds[0];
  }
  // The last writer dies once it has made some progress.
  int k, reported[kWriters] = {};
  while (reported[kWriters - 1] < kAdds / 3 && read(pipes[kWriters - 1], &k, sizeof k) == sizeof k)
    reported[kWriters - 1] = k + 1;
  kill(children[kWriters - 1], SIGKILL);
  for (int w = 0; w < kWriters; ++w) {
    int status = 0;
    waitpid(children[w], &status, 0);
    if (w < kWriters - 1) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer " << w;
    }
    while (read(pipes[w], &k, sizeof k) == sizeof k) reported[w] = k + 1;
    close(pipes[w]);
  }
  TGeoDB db;
  db.SetReadOnly(true);
  db.SetGDBName(name);
  std::set<std::string> names;
  std::set<int32_t> ids;
  for (int32_t e = 1; e <= db.NumEntries(); ++e) {
    names.insert(db.GetSumdata(e).Name.Str());
    ids.insert(db.GetSumdata(e).ItemID);
  }
  EXPECT_EQ(ids.size(), size_t(db.NumEntries()));
  for (int w = 0; w < kWriters; ++w)
    for (int j = 0; j < reported[w]; ++j)
      EXPECT_TRUE(names.count("w" + std::to_string(w) + "k" + std::to_string(j))) << "lost w" << w << "k" << j;
  const int sure = reported[0] + reported[1] + reported[2];
  EXPECT_EQ(reported[0] + reported[1], 2 * kAdds);
  EXPECT_GE(db.NumEntries(), sure);
  EXPECT_LE(db.NumEntries(), sure + 1);
}

}  // namespace
}  // namespace QEL_GeoDB
