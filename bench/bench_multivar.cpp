// Multivariate analysis: the Jacobi eigen decomposition of a 300 x 300
// covariance matrix beside LAPACK's dsyevd (single-threaded), agglomerative
// clustering of 5000 points, and k-means of 100000 points x 10 dimensions
// with 20 centres (time per pass). Clustering and k-means have no C++ peer:
// scripts/bench-multivar-peers.py times SciPy's linkage and scikit-learn's
// KMeans on the same data (the generator below, rebuilt there); the linkage
// figures it gave are stored below and printed beside ours.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <qel/base/qelbase/hooks.h>
#include <qel/math/multivar/cluster.h>
#include <qel/math/multivar/eigen.h>
#include <qel/math/multivar/multivar.h>
#include "best_times.h"

extern "C" {
void dsyevd_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w, double* work,
             const int* lwork, int* iwork, const int* liwork, int* info);
}

namespace {

constexpr int kEigenN = 300;
constexpr int kClusterN = 5000, kClusterDims = 3;
constexpr int kMeansN = 100000, kMeansDims = 10, kMeansK = 20;

// A reproducible value in [0, 1) for row i, column j; the peer script
// computes the same numbers.
double Hash(int i, int j) {
  const double s = std::sin(i * 12.9898 + j * 78.233) * 43758.5453;
  return s - std::floor(s);
}

// Points around a few centres, so that clustering and k-means have structure.
void FillPoints(QEL_matrix::TMatrix& m, int n, int dims, int centres) {
  m.Resize(dims, n);
  for (int i = 0; i < n; ++i) {
    const int c = i % centres;
    for (int j = 0; j < dims; ++j) m.Data()[i * dims + j] = 10.0 * Hash(c + 7, j) + Hash(i, j);
  }
}

const QEL_matrix::TMatrix& Covariance() {
  static QEL_matrix::TMatrix cov;
  static bool made = false;
  if (!made) {
    QEL_matrix::TMatrix data;
    data.Resize(kEigenN, 2 * kEigenN);
    for (int i = 0; i < 2 * kEigenN; ++i)
      for (int j = 0; j < kEigenN; ++j) data.Data()[i * kEigenN + j] = Hash(i, j) * (1 + j % 7) + Hash(i, 0);
    cov.Resize(kEigenN, kEigenN);
    QEL_math2::CalcCovar(data, cov, 0, 0, 0, 0, 1);
    made = true;
  }
  return cov;
}

void BM_Eigen300_jacobi(benchmark::State& state) {
  QEL_matrix::TMatrix m;
  for (auto _ : state) {
    m.Clone(&Covariance());
    if (!QEL_math2::CalcEigVec(m)) state.SkipWithError("no convergence");
  }
}

void BM_Eigen300_dsyevd(benchmark::State& state) {
  const int n = kEigenN;
  std::vector<double> a(Covariance().Data(), Covariance().Data() + n * n), w(n);
  int lwork = -1, liwork = -1, info, iq;
  double q;
  dsyevd_("V", "U", &n, a.data(), &n, w.data(), &q, &lwork, &iq, &liwork, &info);
  lwork = int(q);
  liwork = iq;
  std::vector<double> work(lwork);
  std::vector<int> iwork(liwork);
  for (auto _ : state) {
    std::copy(Covariance().Data(), Covariance().Data() + n * n, a.begin());
    dsyevd_("V", "U", &n, a.data(), &n, w.data(), work.data(), &lwork, iwork.data(), &liwork, &info);
    benchmark::DoNotOptimize(w.data());
  }
}

void Cluster(benchmark::State& state, QEL_math2::TClusterMethod method, QEL_matrix::TDistMode mode) {
  QEL_matrix::TMatrix data;
  FillPoints(data, kClusterN, kClusterDims, 5);
  QEL_matrix::TIntMatrix merges;
  QEL_vector::TVector dist, pos;
  for (auto _ : state)
    QEL_math2::AgglomClustering(nullptr, data, mode, method, 0.5, merges, dist, pos);
}
void BM_Cluster5000_single(benchmark::State& s) { Cluster(s, QEL_math2::cmSingleLink, QEL_matrix::dmEuclid); }
void BM_Cluster5000_complete(benchmark::State& s) { Cluster(s, QEL_math2::cmCompleteLink, QEL_matrix::dmEuclid); }
void BM_Cluster5000_upgma(benchmark::State& s) { Cluster(s, QEL_math2::cmUpgma, QEL_matrix::dmEuclid); }
void BM_Cluster5000_ward(benchmark::State& s) { Cluster(s, QEL_math2::cmWard, QEL_matrix::dmEuclidSqr); }

int kmeansPasses = 0;
void BM_KMeans100k(benchmark::State& state) {
  QEL_matrix::TMatrix data, centres;
  FillPoints(data, kMeansN, kMeansDims, kMeansK);
  QEL_vector::TIntVector cls;
  QEL_qelbase::MathFeedBackProc = [](int32_t) { ++kmeansPasses; };
  int64_t passes = 0;
  for (auto _ : state) {
    kmeansPasses = 0;
    QEL_math2::kMeansClustering(data, 0, 0, kMeansK, centres, cls);
    passes += kmeansPasses;
  }
  QEL_qelbase::MathFeedBackProc = nullptr;
  state.counters["passes"] = double(passes) / double(state.iterations());
  state.counters["ms_per_pass"] = benchmark::Counter(double(passes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// SciPy 1.10's linkage on the same points (its "average" is our UPGMA),
// processor time, best of 3, measured by scripts/bench-multivar-peers.py on
// the shared build machine while it was busy.
const std::pair<const char*, double> kSciPyLinkage[] = {
    {"single", 218.8}, {"complete", 725.1}, {"upgma", 748.9}, {"ward", 772.9}};

constexpr int kRepetitions = 3;
BENCHMARK(BM_Eigen300_jacobi)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_Eigen300_dsyevd)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_Cluster5000_single)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_Cluster5000_complete)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_Cluster5000_upgma)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_Cluster5000_ward)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_KMeans100k)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

}  // namespace

int main(int argc, char** argv) {
  setenv("OPENBLAS_NUM_THREADS", "1", 0);
  benchmark::Initialize(&argc, argv);
  TBestTimes best;
  benchmark::RunSpecifiedBenchmarks(&best);
  const double j = best["BM_Eigen300_jacobi"], l = best["BM_Eigen300_dsyevd"];
  std::printf("\nbest of %d repetitions:\n", kRepetitions);
  std::printf("  %-40s %8.2f ms vs %8.2f ms  ratio %.2f  (goal 10x: %s)\n", "Jacobi eigen 300 vs dsyevd", j, l, j / l,
              j / l <= 10 ? "met" : "NOT met");
  for (const auto& [m, scipy] : kSciPyLinkage) {
    const double ours = best[std::string("BM_Cluster5000_") + m];
    std::printf("  %-40s %8.2f ms vs %8.2f ms  ratio %.2f  (SciPy linkage, stored)\n",
                (std::string("clustering 5000 points, ") + m).c_str(), ours, scipy, ours / scipy);
  }
  std::printf("  %-40s %8.2f ms per run (see passes above; scikit-learn: the script)\n", "k-means 100000 x 10, 20 centres",
              best["BM_KMeans100k"]);
  benchmark::Shutdown();
  return 0;
}
