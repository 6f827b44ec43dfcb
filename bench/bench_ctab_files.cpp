// Reading 10,000 SD records (atoms, bonds, data items): the records of a
// public SD file of rdkit-data repeated into one file, read record by record
// from disk. Peers, timed by scripts/bench-ctab-files-peers.py on the same
// file: RDKit's ForwardSDMolSupplier without sanitisation and Open Babel's
// `obabel -isdf -osdf` (to /dev/null).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <qel/chem/cstruct/ctab_files.h>
#include "best_times.h"

using namespace QEL_cstruct;

namespace {

constexpr int kRecords = 10000;
const char* const kSource = "/usr/share/RDKit/Data/NCI/first_200.props.sdf";

// The benchmark file (built once per run); empty when the source is missing.
const std::string& Workload() {
  static const std::string path = [] {
    std::ifstream in(kSource, std::ios::binary);
    if (!in) return std::string();
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    std::vector<std::string> records;
    for (size_t p = 0, e; (e = text.find("$$$$\n", p)) != std::string::npos; p = e + 5)
      records.push_back(text.substr(p, e + 5 - p));
    const std::string out = (std::filesystem::temp_directory_path() / "qel_bench_ctab_files.sdf").string();
    std::ofstream f(out, std::ios::binary);
    for (int i = 0; i < kRecords; ++i) f << records[size_t(i) % records.size()];
    return out;
  }();
  return path;
}

void BM_ReadSD_qel(benchmark::State& state) {
  const std::string& path = Workload();
  if (path.empty()) {
    state.SkipWithError("rdkit-data missing");
    return;
  }
  int read = 0;
  size_t items = 0;
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    TCTabLineSource src(in);
    TCTab t;
    TSDRecord r;
    read = 0;
    items = 0;
    for (TSDStatus s; (s = ReadSDRecord(t, src, r)) != TSDStatus::EndOfFile;) {
      read += s == TSDStatus::Read;
      items += r.Items.size();
    }
    benchmark::DoNotOptimize(items);
  }
  state.counters["records"] = read;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
}

BENCHMARK(BM_ReadSD_qel)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TBestTimes best(TBestTimes::kWallTime);
  benchmark::RunSpecifiedBenchmarks(&best);
  const std::string& path = Workload();
  const double ours = best["BM_ReadSD_qel"];
  const double mb = path.empty() ? 0 : double(std::filesystem::file_size(path)) / 1e6;
  std::printf("\nreading %d SD records (%.1f MB), best wall time:\n  qel %.1f ms (%.0f MB/s)\n", kRecords, mb, ours,
              mb / (ours / 1e3));
  const std::string cmd =
      "/usr/bin/python3 " + std::string(QEL_SOURCE_DIR) + "/scripts/bench-ctab-files-peers.py " + path;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char name[64];
    double seconds = 0;
    while (std::fscanf(p, "%63s %lf", name, &seconds) == 2)
      std::printf("  %s %.1f ms (%.0f MB/s), ratio qel/peer %.3f\n", name, seconds * 1e3, mb / seconds,
                  ours / (seconds * 1e3));
    pclose(p);
  }
  benchmark::Shutdown();
  return 0;
}
