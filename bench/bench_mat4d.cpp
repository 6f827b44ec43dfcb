// The 4-D array's binary file: writing a 256 MiB array and reading it back,
// beside `cp` copying a 256 MiB file in the same temporary directory (one
// read and one write of the same number of bytes). Wall-clock times; the
// summary gives ours over cp's, reading back into the same array and into
// a new one. Temporary files live in $TMPDIR and are
// removed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <qel/math/matrix/mat4d.h>
#include <qel/platform/streams/streams.h>
#include "best_times.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// 256 x 256 x 64 x 8 doubles = 256 MiB.
constexpr int32_t kCols = 256, kRows = 256, kLayers = 64, kSlots = 8;

fs::path& Dir() {
  static fs::path dir;
  return dir;
}

QEL_matrix::TMat4D& Source() {
  static QEL_matrix::TMat4D* m = [] {
    auto* a = new QEL_matrix::TMat4D();
    if (!a->Resize(kCols, kRows, kLayers, kSlots)) std::abort();
    a->FillRandomUniform(-1, 1);
    a->DataID = "bench";
    return a;
  }();
  return *m;
}

void BM_SaveLoad_qel(benchmark::State& state) {
  const std::string file = (Dir() / "array.bin").string();
  QEL_matrix::TMat4D back;
  for (auto _ : state) {
    if (!Source().SaveBinary(file, 0, 0) || !back.LoadBinary(file, 0, 0)) state.SkipWithError("transfer failed");
    benchmark::DoNotOptimize(back.Data());
  }
  if (back.CRCofData() != Source().CRCofData()) state.SkipWithError("round trip differs");
  state.SetBytesProcessed(int64_t(state.iterations()) * Source().NrOfElem() * 8);
}

// The same, each time into a new array: the first touch of a fresh 256 MiB
// block is paid on every load.
void BM_SaveLoadFresh_qel(benchmark::State& state) {
  const std::string file = (Dir() / "array.bin").string();
  for (auto _ : state) {
    QEL_matrix::TMat4D back;
    if (!Source().SaveBinary(file, 0, 0) || !back.LoadBinary(file, 0, 0)) state.SkipWithError("transfer failed");
    benchmark::DoNotOptimize(back.Data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * Source().NrOfElem() * 8);
}

void BM_cp(benchmark::State& state) {
  const fs::path src = Dir() / "cp_src.bin", dst = Dir() / "cp_dst.bin";
  {
    QEL_platform::TFileStream f(src.string(), QEL_platform::fmCreate);
    f.WriteBuffer(Source().Data(), Source().NrOfElem() * 8);
  }
  const std::string command = "cp '" + src.string() + "' '" + dst.string() + "'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
  state.SetBytesProcessed(int64_t(state.iterations()) * Source().NrOfElem() * 8);
}

BENCHMARK(BM_SaveLoad_qel)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_SaveLoadFresh_qel)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_cp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
  TScratchDir scratch("bench_mat4d");
  Dir() = scratch.Path();
  benchmark::Initialize(&argc, argv);
  TBestTimes best(TBestTimes::kWallTime);
  benchmark::RunSpecifiedBenchmarks(&best);
  const double ours = best["BM_SaveLoad_qel/min_time:2.000/real_time"];
  const double fresh = best["BM_SaveLoadFresh_qel/min_time:2.000/real_time"];
  const double cp = best["BM_cp/min_time:2.000/real_time"];
  std::printf("\n256 MiB, wall clock: SaveBinary + LoadBinary %.1f ms, cp %.1f ms, ours / cp = %.2f\n", ours, cp,
              ours / cp);
  std::printf("  loading into a new array each time: %.1f ms, ours / cp = %.2f\n", fresh, fresh / cp);
  benchmark::Shutdown();
  return 0;
}
