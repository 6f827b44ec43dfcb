// Vector kernels beside Eigen on 2^20 random doubles: the moments (mean,
// variance, skewness, kurtosis; ours in extended precision with the
// residual corrections, Eigen's plain double passes) and the dot product
// (ours accumulated in extended precision, Eigen's vectorised double). The
// summary gives ours over Eigen's for each: the price of the accuracy.
// (The comb sort is measured beside std::sort in bench_math1.)
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <qel/math/vector/vector.h>
#include <qel/platform/system/system.h>
#include "best_times.h"

namespace {

constexpr int32_t kN = 1 << 20;

const std::vector<double>& Data() {
  static const std::vector<double> x = [] {
    std::vector<double> v(kN);
    QEL_platform::RandSeed = 42;
    for (double& d : v) d = 1000 + QEL_platform::Random() * 10;
    return v;
  }();
  return x;
}

QEL_vector::TVector& Ours() {
  static QEL_vector::TVector* v = [] {
    auto* r = new QEL_vector::TVector;
    if (!r->Resize(kN)) std::abort();
    std::copy(Data().begin(), Data().end(), r->Data());
    return r;
  }();
  return *v;
}

const Eigen::VectorXd& Peer() {
  static const Eigen::VectorXd e = Eigen::Map<const Eigen::VectorXd>(Data().data(), kN);
  return e;
}

void BM_Moments_qel(benchmark::State& state) {
  double mean, var, skew, kurt;
  for (auto _ : state) {
    Ours().MeanVar(1, kN, mean, var);
    Ours().SkewKurt(1, kN, skew, kurt);
    benchmark::DoNotOptimize(var + kurt);
  }
}

void BM_Moments_eigen(benchmark::State& state) {
  for (auto _ : state) {
    // Lazy expressions: no temporary arrays, one pass per sum.
    const double mean = Peer().mean();
    const auto c = Peer().array() - mean;
    const double var = c.square().sum() / (kN - 1), m3 = c.cube().mean(), m4 = c.square().square().mean();
    const double skew = m3 / (var * std::sqrt(var)), kurt = m4 / (var * var) - 3;
    benchmark::DoNotOptimize(skew + kurt);
  }
}

void BM_Dot_qel(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Ours().DotProduct(&Ours()));
}

void BM_Dot_eigen(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Peer().dot(Peer()));
}

BENCHMARK(BM_Moments_qel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Moments_eigen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dot_qel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dot_eigen)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TBestTimes best;
  benchmark::RunSpecifiedBenchmarks(&best);
  std::printf("\n2^20 doubles, CPU time, ours / peer:\n");
  for (const char* what : {"Moments", "Dot"}) {
    const std::string stem = std::string("BM_") + what;
    const double ours = best[stem + "_qel"], peer = best[stem + "_eigen"];
    std::printf("  %-8s %9.3f ms  %9.3f ms  %.2f\n", what, ours, peer, ours / peer);
  }
  benchmark::Shutdown();
  return 0;
}
