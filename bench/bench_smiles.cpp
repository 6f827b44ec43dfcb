// SMILES and identifiers over the 5,000 structures of first_5K.smi (those
// within the table's 63 atoms): reading SMILES, writing canonical SMILES,
// InChIKeys, and the 30 queries of data/smiles/queries.smi counted with the
// aromaticity-aware search. The peer is RDKit (MolFromSmiles, MolToSmiles,
// MolToInchiKey, HasSubstructMatch), timed by scripts/bench-smiles-rdkit.py
// in the same run on the same structures.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <qel/chem/inchi/inchi.h>
#include <qel/chem/molsearch/molsearch.h>
#include <qel/chem/smiles/smiles.h>
#include "best_times.h"

namespace {

using namespace QEL_cstruct;

// Workload() opens this file once; if it cannot be opened, the getline loop ends at once and every
// benchmark runs over zero structures.
const char* const kSmilesFile = "/usr/share/RDKit/Data/NCI/first_5K.smi";

// Smiles, Tabs and Stereo are parallel: entry i of each comes from the same accepted line, because
// all three are pushed only after ReadSmiles succeeds. Queries is independent of them.
struct TWorkload {
  std::vector<std::string> Smiles;  // the records that fit
  std::vector<std::unique_ptr<TCTab>> Tabs;
  std::vector<QEL_smiles::TMolStereo> Stereo;
  std::vector<QEL_molsearch::TSubstructQuery> Queries;
};

const TWorkload& Workload() {
  // The lambda runs once, on the first call. Each benchmark calls Workload() before its timing
  // loop, so parsing the file is never timed, and main's later call gets the same object.
  static TWorkload w = [] {
    TWorkload r;
    std::ifstream in(kSmilesFile);
    std::string line;
    while (std::getline(in, line)) {
      std::string_view smi, name;
      if (!QEL_smiles::SplitSmilesLine(line, smi, name)) continue;
      auto t = std::make_unique<TCTab>();
      QEL_smiles::TMolStereo s;
      // A record whose ReadSmiles throws is dropped before anything is stored, which keeps the
      // three vectors aligned.
      try {
        QEL_smiles::ReadSmiles(smi, *t, &s);
      } catch (const QEL_smiles::EQELSmilesError&) {
        continue;
      }
      // This copies the view into an owned string, since the view points into line, which the next
      // getline overwrites.
      r.Smiles.emplace_back(smi);
      r.Tabs.push_back(std::move(t));
      r.Stereo.push_back(s);
    }
    // Lines that are empty or start with '#' are skipped. Each query is built from its SMILES
    // here, so query parsing stays out of the timed search.
    std::ifstream q(std::string(QEL_SOURCE_DIR) + "/data/smiles/queries.smi");
    while (std::getline(q, line))
      if (!line.empty() && line[0] != '#') r.Queries.push_back(QEL_molsearch::TSubstructQuery::FromSmiles(line));
    return r;
  }();
  return w;
}

void BM_ReadSmiles_qel(benchmark::State& state) {
  const TWorkload& w = Workload();
  // One table and one stereo record are reused for every record, so setting up a fresh table is
  // not part of the timing.
  TCTab t;
  QEL_smiles::TMolStereo s;
  for (auto _ : state)
    for (const std::string& smi : w.Smiles) QEL_smiles::ReadSmiles(smi, t, &s);
}

void BM_WriteSmiles_qel(benchmark::State& state) {
  const TWorkload& w = Workload();
  size_t chars = 0;
  for (auto _ : state)
    for (size_t i = 0; i < w.Tabs.size(); ++i) chars += QEL_smiles::WriteSmiles(*w.Tabs[i], &w.Stereo[i]).size();
  benchmark::DoNotOptimize(chars);
}

void BM_InChIKey_qel(benchmark::State& state) {
  const TWorkload& w = Workload();
  size_t n = 0;
  for (auto _ : state)
    for (size_t i = 0; i < w.Tabs.size(); ++i) {
      // A structure for which CalcInChIKey throws adds nothing to n, but the time spent up to the
      // throw is still counted.
      try {
        n += QEL_inchi::CalcInChIKey(*w.Tabs[i], &w.Stereo[i]).size();
      } catch (const QEL_inchi::EQELInChIError&) {
      }
    }
  benchmark::DoNotOptimize(n);
}

// The structures are prepared (aromaticity perceived) inside the timing, as
// RDKit's molecules carry theirs from reading.
void BM_SubstructureCount_qel(benchmark::State& state) {
  const TWorkload& w = Workload();
  size_t hits = 0;
  for (auto _ : state) {
    // The count is reset on each pass, so the counter reports one pass: the number of (structure,
    // query) pairs that match, at most 30 per structure.
    hits = 0;
    for (const auto& t : w.Tabs) {
      // One target per structure is shared by all the queries, so preparation is paid once per
      // structure, not once per query.
      const QEL_molsearch::TSearchTarget target(*t);
      for (const auto& q : w.Queries) hits += QEL_molsearch::HasSubstructure(target, q);
    }
  }
  state.counters["hits"] = double(hits);
}

// Three repetitions give TBestTimes three runs to choose the best from. The "/repeats:3" suffix is
// stripped from the name, so names[] below can match.
BENCHMARK(BM_ReadSmiles_qel)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_WriteSmiles_qel)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_InChIKey_qel)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_SubstructureCount_qel)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Wall time is used because the peer figures read below are wall-clock seconds taken in a
  // separate process.
  TBestTimes best(TBestTimes::kWallTime);
  benchmark::RunSpecifiedBenchmarks(&best);
  // The -1 values mean "no peer result". If popen fails they stay -1, and peerHits < 0 selects the
  // "not timed" lines below.
  double peer[4] = {-1, -1, -1, -1};
  long peerHits = -1;
  const std::string cmd = "/usr/bin/python3 " + std::string(QEL_SOURCE_DIR) + "/scripts/bench-smiles-rdkit.py";
  if (FILE* p = popen(cmd.c_str(), "r")) {
    // The script must print four times in seconds and then the hit count. If fewer than five
    // fields parse, all the peer figures are ignored, even the ones that did parse.
    if (std::fscanf(p, "%lf %lf %lf %lf %ld", &peer[0], &peer[1], &peer[2], &peer[3], &peerHits) != 5) peerHits = -1;
    pclose(p);
  }
  const char* names[4] = {"BM_ReadSmiles_qel", "BM_WriteSmiles_qel", "BM_InChIKey_qel", "BM_SubstructureCount_qel"};
  const char* what[4] = {"read SMILES", "canonical SMILES", "InChIKey", "30 queries, count"};
  std::printf("\n%zu structures of first_5K.smi, best wall time:\n", Workload().Tabs.size());
  for (int i = 0; i < 4; ++i) {
    const double ours = best[names[i]];
    if (peerHits < 0)
      std::printf("  %-18s qel %.1f ms; RDKit not timed (python3-rdkit missing?)\n", what[i], ours);
    else
      std::printf("  %-18s qel %.1f ms, RDKit %.1f ms, ratio %.3f\n", what[i], ours, peer[i] * 1e3,
                  ours / (peer[i] * 1e3));
  }
  if (peerHits >= 0) std::printf("  RDKit hits %ld\n", peerHits);
  benchmark::Shutdown();
  return 0;
}
