// The scalar toolbox beside the standard library: the comb sort of SortArray
// beside std::sort on a million doubles, complex division in extended
// precision beside std::complex<long double>, and 1000! beside tgammal.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <qel/math/complex/complex.h>
#include <qel/math/math1/math1.h>
#include "best_times.h"

namespace {

// 2^20 = 1,048,576 doubles, 8 MiB per copy.
constexpr size_t kSortSize = 1 << 20;
// 2^16 = 65,536 values, giving 65,535 divisions per timed iteration.
constexpr size_t kComplexSize = 1 << 16;

const std::vector<double>& SortInput() {
  static const std::vector<double> data = [] {
    std::vector<double> v(kSortSize);
    std::mt19937_64 rng(2026);
    std::uniform_real_distribution<double> u(-1e6, 1e6);
    for (auto& x : v) x = u(rng);
    return v;
  }();
  return data;
}

const std::vector<std::complex<long double>>& ComplexInput() {
  static const std::vector<std::complex<long double>> data = [] {
    std::vector<std::complex<long double>> v(kComplexSize);
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(-100, 100);
    // Parts are drawn as doubles in [-100, 100) and widened to long double, so both division
    // benchmarks see exactly the same inputs.
    for (auto& z : v) z = {u(rng), u(rng)};
    return v;
  }();
  return data;
}

void BM_Sort_qel(benchmark::State& state) {
  for (auto _ : state) {
    // Each iteration sorts a fresh copy of the same unsorted data, taken with timing paused.
    // Without the copy, later iterations would sort values that are already sorted.
    state.PauseTiming();
    std::vector<double> v = SortInput();
    state.ResumeTiming();
    QEL_math1::SortArray(std::span<double>(v), true);
    benchmark::DoNotOptimize(v.data());
  }
}

void BM_Sort_std(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<double> v = SortInput();
    state.ResumeTiming();
    std::sort(v.begin(), v.end());
    benchmark::DoNotOptimize(v.data());
  }
}

void BM_CpxDiv_qel(benchmark::State& state) {
  const auto& z = ComplexInput();
  for (auto _ : state) {
    long double sum = 0;
    // Divides each value by the next one. Writing the bound as i + 1 < size stays correct even for
    // an empty vector.
    for (size_t i = 0; i + 1 < z.size(); ++i) {
      // The conversion into the library's re/im operands sits inside the timed loop.
      auto q = QEL_complex::CpxDiv({z[i].real(), z[i].imag()}, {z[i + 1].real(), z[i + 1].imag()});
      // Summing the quotients and passing the sum to DoNotOptimize keeps the divisions from being
      // dropped.
      sum += q.re + q.im;
    }
    benchmark::DoNotOptimize(sum);
  }
}

void BM_CpxDiv_std(benchmark::State& state) {
  const auto& z = ComplexInput();
  for (auto _ : state) {
    long double sum = 0;
    for (size_t i = 0; i + 1 < z.size(); ++i) {
      auto q = z[i] / z[i + 1];
      sum += q.real() + q.imag();
    }
    benchmark::DoNotOptimize(sum);
  }
}

void BM_Factorial_qel(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(QEL_math1::Factorial(static_cast<int32_t>(state.range(0))));
}

void BM_Factorial_tgammal(benchmark::State& state) {
  for (auto _ : state) {
    // tgamma(n + 1) equals n!, so n = 1001 gives 1000!, which is about 4.0e2567 and far beyond
    // double's range. The long double argument selects the tgammal overload.
    long double n = static_cast<long double>(state.range(0)) + 1;
    // Hiding n from the optimizer stops tgamma of a known constant from being computed at compile
    // time.
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(std::tgamma(n));
  }
}

BENCHMARK(BM_Sort_qel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort_std)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CpxDiv_qel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CpxDiv_std)->Unit(benchmark::kMicrosecond);
// Arg(1000) appends /1000 to the run names, as spelled in main's Ratio call.
BENCHMARK(BM_Factorial_qel)->Arg(1000);
BENCHMARK(BM_Factorial_tgammal)->Arg(1000);


}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TBestTimes best;
  benchmark::RunSpecifiedBenchmarks(&best);
  auto ratio = [&](const char* ours, const char* peer) { return best.Ratio(ours, peer); };
  std::printf("\nours / peer processor time (below 1 = faster):\n");
  std::printf("  comb sort vs std::sort, 2^20 doubles:       %.2f\n", ratio("BM_Sort_qel", "BM_Sort_std"));
  std::printf("  CpxDiv vs std::complex<long double> /:      %.2f\n", ratio("BM_CpxDiv_qel", "BM_CpxDiv_std"));
  std::printf("  Factorial(1000) vs tgammal(1001):           %.2f\n",
              ratio("BM_Factorial_qel/1000", "BM_Factorial_tgammal/1000"));
  benchmark::Shutdown();
  return 0;
}
