// The formula search by mass: the pruned odometer of TFormulaSearch beside
// the plain odometer that tests every count combination, both over C, H, N,
// O, P and S up to what the mass allows, monoisotopic masses within 5 mDa.
// At 200 u both run; at 500 u the plain one would take minutes (some 6e9
// combinations), so only ours is timed there. Formula parsing is timed too.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <qel/chem/cdata/cdata.h>
#include <qel/chem/cform/formula_search.h>
#include "best_times.h"

namespace {

using namespace QEL_cform;

constexpr double kTolerance = 0.005;

TFormulaRec UpperCounts(double mass) {
  TFormulaRec hi;
  for (int z : {6, 1, 7, 8, 15, 16})
    if (!AddComponent(hi, z, QEL_CData::IntAtWeight(z), int32_t((mass + kTolerance) / QEL_CData::ExactAtWeight(z))))
      std::abort();
  return hi;
}

size_t SearchPruned(double mass) {
  TFormulaSearch search;
  search.Init(mass, kTolerance, TFormulaRec(), UpperCounts(mass));
  size_t n = 0;
  for (TFormulaRec f; search.FindNext(true, false, f);) ++n;
  return n;
}

size_t SearchPlain(double mass) {
  const TFormulaRec hi = UpperCounts(mass);
  std::vector<int> c(size_t(hi.NAtoms));
  for (int i = 0; i < hi.NAtoms; ++i) c[size_t(i)] = hi.AtCnt[size_t(i)];
  size_t n = 0;
  for (;;) {
    TFormulaRec f = hi;
    for (int i = 0; i < hi.NAtoms; ++i) f.AtCnt[size_t(i)] = uint16_t(c[size_t(i)]);
    if (std::fabs(ExactMolWgt(f) - mass) < kTolerance) ++n;
    int i = hi.NAtoms - 1;
    while (i >= 0 && --c[size_t(i)] < 0) c[size_t(i)] = hi.AtCnt[size_t(i)], --i;
    if (i < 0) return n;
  }
}

void BM_MassSearch_qel(benchmark::State& state) {
  size_t n = 0;
  for (auto _ : state) n = SearchPruned(double(state.range(0)));
  state.counters["formulas"] = double(n);
}

void BM_MassSearch_plain(benchmark::State& state) {
  size_t n = 0;
  for (auto _ : state) n = SearchPlain(double(state.range(0)));
  state.counters["formulas"] = double(n);
}

void BM_Parse_qel(benchmark::State& state) {
  const char* texts[] = {"C6H12O6", "C14H24CuO4+4", "(CH3)3CCH2C(CH3)2OH", "13C1 H3 C O O D", "Ca3(PO4)2"};
  for (auto _ : state)
    for (const char* t : texts) benchmark::DoNotOptimize(ParseFormula(t));
}

BENCHMARK(BM_MassSearch_qel)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_MassSearch_plain)->Arg(200)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_Parse_qel)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TBestTimes best;
  benchmark::RunSpecifiedBenchmarks(&best);
  std::printf("\nformula search, CHNOPS, 5 mDa, best processor time:\n");
  std::printf("  200 u: pruned %.2f ms, every combination %.1f ms, ratio %.4f\n", best["BM_MassSearch_qel/200"],
              best["BM_MassSearch_plain/200"], best.Ratio("BM_MassSearch_qel/200", "BM_MassSearch_plain/200"));
  std::printf("  500 u: pruned %.2f ms (every combination: some 6e9 tests, not run)\n", best["BM_MassSearch_qel/500"]);
  benchmark::Shutdown();
  return 0;
}
