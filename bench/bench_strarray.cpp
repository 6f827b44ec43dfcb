// Sorting and searching a string table: TStringArray's comb sort of one
// million random strings (keys formed once, compared by an 8-byte prefix
// first) beside std::sort of a std::vector<std::string> holding the same
// strings, and 100000 binary searches in the sorted column beside
// std::lower_bound. Processor time; the summary gives ours over the peer's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <qel/base/dstruct/strarray.h>
#include "best_times.h"

namespace {

constexpr int32_t kRows = 1000000;
constexpr int kLookups = 100000;

// Random words of 5 to 20 lower-case letters (the table compares without
// regard to case, so lower case makes both sides order alike).
const std::vector<std::string>& Words() {
  static const std::vector<std::string> words = [] {
    std::mt19937_64 rng(42);
    std::vector<std::string> w(kRows);
    for (std::string& s : w) {
      s.resize(5 + rng() % 16);
      for (char& c : s) c = static_cast<char>('a' + rng() % 26);
    }
    return w;
  }();
  return words;
}

QEL_dstruct::TStringArray& Table() {
  static QEL_dstruct::TStringArray* t = [] {
    auto* a = new QEL_dstruct::TStringArray();
    a->SetAllocRowsBy(kRows);
    a->Resize(1, kRows);
    for (int32_t r = 1; r <= kRows; ++r) a->SetString(1, r, Words()[static_cast<size_t>(r - 1)]);
    return a;
  }();
  return *t;
}

void BM_Sort_qel(benchmark::State& state) {
  QEL_dstruct::TStringArray& t = Table();
  for (auto _ : state) {
    state.PauseTiming();
    t.UnSort();
    state.ResumeTiming();
    t.Sort(1, 0, true);
  }
  for (int32_t r = 2; r <= kRows; r += 997)
    if (t.GetString(1, r - 1) > t.GetString(1, r)) state.SkipWithError("not sorted");
}

void BM_Sort_std(benchmark::State& state) {
  std::vector<std::string> v;
  for (auto _ : state) {
    state.PauseTiming();
    v = Words();
    state.ResumeTiming();
    std::sort(v.begin(), v.end());
    benchmark::DoNotOptimize(v.data());
  }
}

void BM_Search_qel(benchmark::State& state) {
  QEL_dstruct::TStringArray& t = Table();
  t.UnSort();
  t.Sort(1, 0, true);
  int32_t row;
  for (auto _ : state)
    for (int k = 0; k < kLookups; ++k)
      if (!t.FindCellInSortedColumn(Words()[static_cast<size_t>(k) * 7], true, 1, -1, -1, true, row))
        state.SkipWithError("not found");
}

void BM_Search_std(benchmark::State& state) {
  std::vector<std::string> v = Words();
  std::sort(v.begin(), v.end());
  for (auto _ : state)
    for (int k = 0; k < kLookups; ++k) {
      auto it = std::lower_bound(v.begin(), v.end(), Words()[static_cast<size_t>(k) * 7]);
      benchmark::DoNotOptimize(it);
    }
}

BENCHMARK(BM_Sort_qel)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_Sort_std)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_Search_qel)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_Search_std)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TBestTimes best;
  benchmark::RunSpecifiedBenchmarks(&best);
  std::printf("\n1,000,000 random strings: sort %.0f ms (std::sort %.0f ms), ours / std = %.2f\n",
              best["BM_Sort_qel"], best["BM_Sort_std"], best.Ratio("BM_Sort_qel", "BM_Sort_std"));
  std::printf("100,000 binary searches: %.1f ms (std::lower_bound %.1f ms), ours / std = %.2f\n",
              best["BM_Search_qel"], best["BM_Search_std"], best.Ratio("BM_Search_qel", "BM_Search_std"));
  benchmark::Shutdown();
  return 0;
}
