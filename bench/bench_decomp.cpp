// Inverse and determinant of a 500 x 500 matrix beside LAPACK's dgetrf/dgetri,
// and the singular value decomposition of a 500 x 300 matrix (thin U, V)
// beside LAPACK's dgesvd and Eigen's BDCSVD; the peers run single-threaded
// (OPENBLAS_NUM_THREADS=1). The summary gives our best time over the peer's.
#include <benchmark/benchmark.h>

#include <Eigen/SVD>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <qel/math/matrix/decomp.h>
#include <qel/math/matrix/decomp_kernels_internal.h>
#include "best_times.h"

extern "C" {
// Fortran LAPACK entry points: every argument is passed by pointer, matrices are column-major, and
// pivot indices come back 1-based.
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dgetri_(const int* n, double* a, const int* lda, const int* ipiv, double* work, const int* lwork, int* info);
void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a, const int* lda, double* s,
             double* u, const int* ldu, double* vt, const int* ldvt, double* work, const int* lwork, int* info);
}

namespace {

constexpr int kN = 500;              // square matrices
constexpr int kRows = 500, kCols = 300;  // the decomposed rectangle

// Fills rows*cols entries uniformly in [-1, 1) from a fixed seed, so each run times the same
// matrix; the layout is left to the caller.
std::vector<double> RandomMatrix(int rows, int cols, unsigned seed) {
  std::vector<double> a(size_t(rows) * cols);
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  for (double& x : a) x = u(g);
  return a;
}

// LAPACK reads this row-major matrix as its transpose; the transpose has the same determinant and
// the same amount of factoring work, so the timings stay comparable.
const std::vector<double>& Square() {
  static const std::vector<double> a = RandomMatrix(kN, kN, 1);
  return a;
}
// Row-major for us; its transpose is the same matrix column-major for LAPACK.
const std::vector<double>& Rect() {
  static const std::vector<double> a = RandomMatrix(kRows, kCols, 2);
  return a;
}
// Transposes the rectangle so LAPACK and Eigen see the same 500 x 300 matrix as ours: entry (i, j)
// moves from i*kCols + j to j*kRows + i, e.g. (1, 0) moves from 300 to 1.
const std::vector<double>& RectColumnMajor() {
  static const std::vector<double> a = [] {
    std::vector<double> t(Rect().size());
    for (int i = 0; i < kRows; ++i)
      for (int j = 0; j < kCols; ++j) t[size_t(j) * kRows + i] = Rect()[size_t(i) * kCols + j];
    return t;
  }();
  return a;
}

void BM_Invert_qel(benchmark::State& state) {
  std::vector<double> a;
  for (auto _ : state) {
    // Restored on each iteration because the inversion works in place; the copy is timed here just
    // as in the LAPACK peer.
    a = Square();
    benchmark::DoNotOptimize(QEL_matrix::InvertInPlace(a.data(), kN, kN));
  }
}

void BM_Invert_lapack(benchmark::State& state) {
  std::vector<double> a;
  std::vector<int> piv(kN);
  // dgetri gets a fixed workspace of 64 * kN doubles rather than a queried size.
  int lwork = 64 * kN, info;
  std::vector<double> work(lwork);
  for (auto _ : state) {
    a = Square();
    dgetrf_(&kN, &kN, a.data(), &kN, piv.data(), &info);
    dgetri_(&kN, a.data(), &kN, piv.data(), work.data(), &lwork, &info);
    benchmark::DoNotOptimize(a.data());
  }
}

void BM_Determinant_qel(benchmark::State& state) {
  // Square() is const, so this runs without the per-iteration copy that the LAPACK peer makes
  // before dgetrf overwrites it.
  for (auto _ : state) benchmark::DoNotOptimize(QEL_matrix::DeterminantOf(Square().data(), kN, kN));
}

void BM_Determinant_lapack(benchmark::State& state) {
  std::vector<double> a;
  std::vector<int> piv(kN);
  int info;
  for (auto _ : state) {
    a = Square();
    dgetrf_(&kN, &kN, a.data(), &kN, piv.data(), &info);
    long double d = 1;
    // The determinant is the product of U's diagonal, negated once per row swap; pivots are
    // 1-based, so piv[i] != i + 1 marks a swap.
    for (int i = 0; i < kN; ++i) d *= (piv[i] != i + 1 ? -1 : 1) * a[size_t(i) * kN + i];
    benchmark::DoNotOptimize(d);
  }
}

void BM_SVD_qel(benchmark::State& state) {
  // The outputs are allocated once, outside the timing; only the input copy is repeated, since the
  // decomposition overwrites a.
  std::vector<double> a, w(kCols), v(size_t(kCols) * kCols);
  for (auto _ : state) {
    a = Rect();
    benchmark::DoNotOptimize(QEL_matrix::SingularValueDecomposition(a.data(), kRows, kCols, kCols, w.data(),
                                                                    v.data(), kCols));
  }
}

void BM_SVD_lapack(benchmark::State& state) {
  std::vector<double> a, s(kCols), u(size_t(kRows) * kCols), vt(size_t(kCols) * kCols);
  // lwork = -1 makes dgesvd return its optimal workspace size in query without decomposing; this
  // untimed call sizes work for the loop.
  int lwork = -1, info;
  double query;
  a = RectColumnMajor();
  dgesvd_("S", "S", &kRows, &kCols, a.data(), &kRows, s.data(), u.data(), &kRows, vt.data(), &kCols, &query, &lwork,
          &info);
  lwork = int(query);
  std::vector<double> work(lwork);
  for (auto _ : state) {
    a = RectColumnMajor();
    dgesvd_("S", "S", &kRows, &kCols, a.data(), &kRows, s.data(), u.data(), &kRows, vt.data(), &kCols, work.data(),
            &lwork, &info);
    benchmark::DoNotOptimize(s.data());
  }
}

void BM_SVD_eigen(benchmark::State& state) {
  // Copies the mapped column-major data into an owned matrix once; BDCSVD takes it by const
  // reference, so no per-iteration copy is needed.
  const Eigen::MatrixXd a = Eigen::Map<const Eigen::MatrixXd>(RectColumnMajor().data(), kRows, kCols);
  for (auto _ : state) {
    Eigen::BDCSVD<Eigen::MatrixXd> svd(a, Eigen::ComputeThinU | Eigen::ComputeThinV);
    benchmark::DoNotOptimize(svd.singularValues().data());
  }
}

constexpr int kRepetitions = 5;
BENCHMARK(BM_Invert_qel)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_Invert_lapack)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_Determinant_qel)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_Determinant_lapack)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_SVD_qel)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_SVD_lapack)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_SVD_eigen)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);


}  // namespace

int main(int argc, char** argv) {
  // The last argument 0 keeps any value already set in the environment.
  setenv("OPENBLAS_NUM_THREADS", "1", 0);  // read when the first LAPACK call starts the library's threads
  benchmark::Initialize(&argc, argv);
  TBestTimes best;
  benchmark::RunSpecifiedBenchmarks(&best);
  // The goal is met when our best time is at most goal times the peer's, e.g. 30 ms against 20 ms
  // gives a ratio of 1.5, which meets a goal of 2; a ratio that is not above 0 counts as not met.
  auto line = [&](const char* what, const char* ours, const char* peer, double goal) {
    const double a = best[ours], b = best[peer], ratio = a / b;
    std::printf("  %-34s %8.2f ms vs %8.2f ms  ratio %.2f  (goal %.0fx: %s)\n", what, a, b, ratio, goal,
                ratio > 0 && ratio <= goal ? "met" : "NOT met");
  };
  // Prints the active kernel set, since our timings depend on it.
  std::printf("\nbest of %d repetitions, ours vs peer (kernels: %s):\n", kRepetitions,
              QEL_matrix::detail::KernelName());
  line("Invert 500 vs dgetrf+dgetri", "BM_Invert_qel", "BM_Invert_lapack", 2);
  line("Determinant 500 vs dgetrf", "BM_Determinant_qel", "BM_Determinant_lapack", 2);
  line("SVD 500x300 vs dgesvd", "BM_SVD_qel", "BM_SVD_lapack", 3);
  line("SVD 500x300 vs Eigen BDCSVD", "BM_SVD_qel", "BM_SVD_eigen", 3);
  benchmark::Shutdown();
  return 0;
}
