// The matrix product C = A B of square matrices beside OpenBLAS dgemm
// (single-threaded) and Eigen; the summary gives our best time over each
// peer's best. Eigen is compiled with this program's flags (no -march), so
// it runs its portable vector code.
#include <benchmark/benchmark.h>
#include <cblas.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <qel/math/matrix/matrix.h>
#include "best_times.h"

namespace {

using QEL_matrix::TMatrix;
using RowMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// Holds the n x n operands for one size. a and b are filled with values in [-1, 1), and c is only
// sized to receive TMatrix's product.
struct TOperands {
  TMatrix a, b, c;
  explicit TOperands(int n) {
    a.Resize(n, n);
    b.Resize(n, n);
    c.Resize(n, n);
    // Seeding with n makes each size's operands reproducible. The comma operator below draws a's
    // and b's values alternately from the one generator.
    std::mt19937_64 gen(n);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int i = 0; i < n * n; ++i) a.Data()[i] = u(gen), b.Data()[i] = u(gen);
  }
};

// Each size is built once and kept for the run, and cache[n] inserts a null pointer on first
// lookup, which is then replaced. The three benchmarks and main therefore multiply the same
// numbers.
TOperands& Operands(int n) {
  static std::map<int, TOperands*> cache;
  auto& p = cache[n];
  if (p == nullptr) p = new TOperands(n);
  return *p;
}

void Dgemm(TOperands& o, int n, double* c) {
  // Row-major with leading dimension n, alpha 1 and beta 0, so c is overwritten with A·B without
  // being read.
  cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, n, n, n, 1.0, o.a.Data(), n, o.b.Data(), n, 0.0, c, n);
}

void BM_Multiply_qel(benchmark::State& s) {
  const int n = static_cast<int>(s.range(0));
  TOperands& o = Operands(n);
  for (auto _ : s) benchmark::DoNotOptimize(o.a.Multiply(&o.b, &o.c));
  // A product costs 2n^3 operations (n multiplications and n additions per entry). At n = 1000
  // that is 2e9 per iteration, which kIsRate divides by elapsed time.
  s.counters["GFLOPS"] = benchmark::Counter(2.0 * n * n * n * s.iterations(), benchmark::Counter::kIsRate);
}

void BM_Multiply_openblas(benchmark::State& s) {
  const int n = static_cast<int>(s.range(0));
  TOperands& o = Operands(n);
  // The output buffer is allocated once outside the timed loop. ClobberMemory makes the writes to
  // it count as observed.
  std::vector<double> c(static_cast<size_t>(n) * n);
  for (auto _ : s) {
    Dgemm(o, n, c.data());
    benchmark::ClobberMemory();
  }
  s.counters["GFLOPS"] = benchmark::Counter(2.0 * n * n * n * s.iterations(), benchmark::Counter::kIsRate);
}

void BM_Multiply_eigen(benchmark::State& s) {
  const int n = static_cast<int>(s.range(0));
  TOperands& o = Operands(n);
  // The Maps view TMatrix's buffers in place, read as row-major like the dgemm call. The noalias
  // below lets Eigen write into c without a temporary.
  Eigen::Map<const RowMajor> a(o.a.Data(), n, n), b(o.b.Data(), n, n);
  RowMajor c(n, n);
  for (auto _ : s) {
    c.noalias() = a * b;
    benchmark::ClobberMemory();
  }
  s.counters["GFLOPS"] = benchmark::Counter(2.0 * n * n * n * s.iterations(), benchmark::Counter::kIsRate);
}

// The run names get /250 and /1000 suffixes, which main rebuilds to look up the best times.
BENCHMARK(BM_Multiply_qel)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_Multiply_openblas)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_Multiply_eigen)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->Repetitions(5);


}  // namespace

int main(int argc, char** argv) {
  // The product agrees with dgemm before anything is timed.
  const int n = 1000;
  TOperands& o = Operands(n);
  o.a.Multiply(&o.b, &o.c);
  std::vector<double> ref(static_cast<size_t>(n) * n);
  Dgemm(o, n, ref.data());
  double diff = 0;
  // Largest absolute difference, compared position by position. It matches only when TMatrix
  // stores its product in the row-major layout dgemm was given.
  for (size_t i = 0; i < ref.size(); ++i) diff = std::max(diff, std::fabs(ref[i] - o.c.Data()[i]));

  benchmark::Initialize(&argc, argv);
  TBestTimes best;
  benchmark::RunSpecifiedBenchmarks(&best);
  std::printf("\nbest of 5, ours / peer processor time (below 1 = faster):\n");
  for (int size : {250, 1000}) {
    auto t = [&](const char* who) { return best[std::string("BM_Multiply_") + who + "/" + std::to_string(size)]; };
    std::printf("  %4d x %-4d  ours %.2f ms, OpenBLAS %.2f ms (%.2f), Eigen %.2f ms (%.2f)\n", size, size,
                t("qel"), t("openblas"), t("qel") / t("openblas"), t("eigen"), t("qel") / t("eigen"));
  }
  std::printf("  largest difference from dgemm at 1000: %.3g\n", diff);
  benchmark::Shutdown();
  // Exit status 1 when any element differs by 1e-9 or more.
  return diff < 1e-9 ? 0 : 1;
}
