// Substructure search of the connection tables: the 30 queries of the
// reference tests (element and charge per atom, bond types ignored) over
// 10,000 structures, the fitting records of three public SD files repeated
// in order. The peer is RDKit's HasSubstructMatch on the same queries and
// structures, timed by scripts/bench-cstruct-rdkit.py in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <qel/chem/cstruct/ctab.h>
#include <qel/chem/cstruct/ctab_testing.h>
#include "best_times.h"

namespace {

using namespace QEL_cstruct;

constexpr int kStructures = 10000;
const char* const kSdFiles[] = {"/usr/share/RDKit/Data/NCI/first_200.props.sdf",
                                "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf",
                                "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf"};

// Uses getline, so an empty field between two separators is kept, but a trailing separator adds no
// empty last item.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(s);
  while (std::getline(in, item, sep)) out.push_back(item);
  return out;
}

// Targets only borrows pointers into Records, so Records must outlive Targets and must not grow
// after Targets is filled.
struct TWorkload {
  std::vector<std::unique_ptr<TCTab>> Queries;
  std::vector<std::unique_ptr<TCTab>> Records;  // the fitting records once
  std::vector<const TCTab*> Targets;            // kStructures of them
};

// Built once, on first call; queries come from a tab-separated file, and targets cycle through the
// records.
const TWorkload& Workload() {
  static TWorkload w = [] {
    TWorkload r;
    std::ifstream in(std::string(QEL_SOURCE_DIR) + "/data/cstruct/ctab_queries.tsv");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      const auto cols = Split(line, '\t');
      std::vector<int32_t> z, q;
      std::vector<ctabtest::TBond> bonds;
      // The third column lists atoms as comma-separated Z:charge pairs, e.g. "6:0,8:-1" gives z =
      // {6, 8} and q = {0, -1}; stoi throws on a malformed number.
      for (const auto& a : Split(cols[2], ',')) {
        const auto p = Split(a, ':');
        z.push_back(std::stoi(p[0]));
        q.push_back(std::stoi(p[1]));
      }
      // A fourth column, when present, lists bonds as three dash-separated numbers, passed in that
      // order to the TBond initializer.
      if (cols.size() > 3)
        for (const auto& b : Split(cols[3], ',')) {
          const auto p = Split(b, '-');
          bonds.push_back({std::stoi(p[0]), std::stoi(p[1]), std::stoi(p[2])});
        }
      r.Queries.push_back(ctabtest::MakeTab(z, bonds, q));
    }
    for (const char* f : kSdFiles)
      for (auto& rec : ctabtest::ReadSdAtomsAndBonds(f))
        if (rec.Fits) r.Records.push_back(std::move(rec.Tab));
    // Repeats the records in order: with 250 records, target 250 is record 0 again; with no
    // records, Targets stays empty.
    for (int i = 0; i < kStructures && !r.Records.empty(); ++i)
      r.Targets.push_back(r.Records[size_t(i) % r.Records.size()].get());
    return r;
  }();
  return w;
}

void BM_SubstructureSearch_qel(benchmark::State& state) {
  const TWorkload& w = Workload();
  // One match buffer is reused for every search.
  std::array<uint8_t, MaxAtoms> match{};
  size_t hits = 0;
  for (auto _ : state) {
    // Reset on each iteration so the counter holds the hits of one full pass of all queries over
    // all targets.
    hits = 0;
    for (const auto& q : w.Queries)
      for (const TCTab* t : w.Targets) hits += t->SearchSubStruc(*q, match, false);
  }
  state.counters["hits"] = double(hits);
}

BENCHMARK(BM_SubstructureSearch_qel)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TBestTimes best(TBestTimes::kWallTime);
  benchmark::RunSpecifiedBenchmarks(&best);
  // peerHits stays -1 when the script cannot start or does not print a time and a hit count, which
  // selects the fallback line below.
  double peerSeconds = 0;
  long peerHits = -1;
  const std::string cmd = "/usr/bin/python3 " + std::string(QEL_SOURCE_DIR) + "/scripts/bench-cstruct-rdkit.py " +
                          std::to_string(kStructures);
  if (FILE* p = popen(cmd.c_str(), "r")) {
    if (std::fscanf(p, "%lf %ld", &peerSeconds, &peerHits) != 2) peerHits = -1;
    pclose(p);
  }
  const double ours = best["BM_SubstructureSearch_qel"];
  std::printf("\nsubstructure search, 30 queries x %d structures, best wall time:\n", kStructures);
  if (peerHits < 0)
    std::printf("  qel %.1f ms; RDKit not timed (python3-rdkit missing?)\n", ours);
  else
    std::printf("  qel %.1f ms, RDKit %.1f ms (%ld hits), ratio %.3f\n", ours, peerSeconds * 1e3, peerHits,
                ours / (peerSeconds * 1e3));
  benchmark::Shutdown();
  return 0;
}
