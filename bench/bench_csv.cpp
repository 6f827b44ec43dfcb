// CSV import of a 100 MB table (a header, a column of quoted row names and
// ten numeric columns with a few empty fields) into a TDataTable, beside Python's csv module and `awk -F,` reading the same file.
// Wall-clock times (the peers run as processes, their start-up included);
// the summary gives MB/s for each. The file lives in $TMPDIR and is removed
// at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <unistd.h>

#include <qel/math/datatable/datatable.h>
#include "best_times.h"

namespace {

namespace fs = std::filesystem;

constexpr double kTargetMB = 100;

fs::path& File() {
  static fs::path file;
  return file;
}

double FileMB() { return static_cast<double>(fs::file_size(File())) / 1e6; }

void WriteTable() {
  std::ofstream out(File(), std::ios::binary);
  out << "\"name, quoted\"";
  for (int c = 1; c <= 10; ++c) out << ",c" << c;
  out << "\r\n";
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-1000, 1000);
  char buffer[64];
  size_t bytes = 0;
  for (int r = 0; bytes < kTargetMB * 1e6; ++r) {
    std::string line = "\"row " + std::to_string(r) + "\"";
    for (int c = 1; c <= 10; ++c) {
      line += ',';
      if ((r + c) % 97 != 0) {
        std::snprintf(buffer, sizeof buffer, "%.6g", u(rng));
        line += buffer;
      }
    }
    line += "\r\n";
    out << line;
    bytes += line.size();
  }
}

void BM_DataTable_qel(benchmark::State& state) {
  for (auto _ : state) {
    QEL_datatable::TDataTable t;
    t.ImportFromCSV(File().string(), QEL_datatable::csvComma, true, true);
    benchmark::DoNotOptimize(t.NrOfRows());
  }
}

void RunPeer(benchmark::State& state, const std::string& command) {
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
}

void BM_python_csv(benchmark::State& state) {
  RunPeer(state, "python3 -c \"import csv,sys\nn=0\nfor row in csv.reader(open(sys.argv[1], newline='')):\n n+=1\n\" '" +
                     File().string() + "'");
}

void BM_awk(benchmark::State& state) { RunPeer(state, "awk -F, '{n+=NF} END{}' '" + File().string() + "'"); }

BENCHMARK(BM_DataTable_qel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(2);
BENCHMARK(BM_python_csv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(2);
BENCHMARK(BM_awk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(2);

}  // namespace

int main(int argc, char** argv) {
  const char* tmp = std::getenv("TMPDIR");
  File() = fs::path(tmp && *tmp ? tmp : "/tmp") / ("bench_csv_" + std::to_string(::getpid()) + ".csv");
  WriteTable();
  benchmark::Initialize(&argc, argv);
  TBestTimes best(TBestTimes::kWallTime);
  benchmark::RunSpecifiedBenchmarks(&best);
  const double mb = FileMB();
  const double ours = best["BM_DataTable_qel/iterations:1"];
  const double python = best["BM_python_csv/iterations:1"];
  const double awk = best["BM_awk/iterations:1"];
  std::printf("\n%.0f MB CSV, wall clock: TDataTable import %.0f ms = %.0f MB/s; Python csv %.0f ms = %.0f MB/s; "
              "awk -F, %.0f ms = %.0f MB/s; ours / Python = %.2f\n",
              mb, ours, mb / ours * 1000, python, mb / python * 1000, awk, mb / awk * 1000, ours / python);
  fs::remove(File());
  benchmark::Shutdown();
  return 0;
}
