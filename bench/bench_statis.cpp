// Normal, Student t (10 df) and chi-square (5 df) distribution functions
// and quantiles per call beside Boost.Math, and a 10th-degree polynomial fit
// of 10^6 points (TCurveFit.CalcPolyFit, SVD) beside gsl_multifit_linear
// (also SVD based). Each side builds its own design matrix.
#include <benchmark/benchmark.h>

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <gsl/gsl_multifit.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <qel/math/fit/curvefit.h>
#include <qel/math/statis/distrib.h>
#include "best_times.h"

namespace {

namespace bm = boost::math;
// Each input vector holds this many values, and main divides the per-iteration time by it to get
// the time per call.
constexpr int kCalls = 1024;

const std::vector<double>& Probs() {
  // Fixed seed 1, so both libraries get the same inputs on every run. Staying 1e-6 away from 0 and
  // 1 keeps every quantile finite.
  static const std::vector<double> p = [] {
    std::vector<double> v(kCalls);
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> u(1e-6, 1 - 1e-6);
    for (double& x : v) x = u(rng);
    return v;
  }();
  return p;
}

const std::vector<double>& Xs() {
  // Seed 2 gives values uniform in [-4, 4), which covers both tails of the normal and t CDFs.
  static const std::vector<double> x = [] {
    std::vector<double> v(kCalls);
    std::mt19937_64 rng(2);
    std::uniform_real_distribution<double> u(-4, 4);
    for (double& z : v) z = u(rng);
    return v;
  }();
  return x;
}

// One iteration evaluates f over all 1024 inputs. DoNotOptimize on each result keeps every call,
// and SetItemsProcessed makes the table show calls per second.
template <class F>
void PerCall(benchmark::State& state, const std::vector<double>& in, F f) {
  for (auto _ : state)
    for (double v : in) benchmark::DoNotOptimize(f(v));
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// These are built once at namespace scope, so constructing a distribution is not inside the Boost
// timings.
const bm::normal_distribution<double> kN01;
const bm::students_t_distribution<double> kT10(10);
const bm::chi_squared_distribution<double> kC5(5);

void BM_NormCdf_qel(benchmark::State& s) { PerCall(s, Xs(), [](double x) { return QEL_statis::nDistriIntegral(x); }); }
void BM_NormCdf_boost(benchmark::State& s) { PerCall(s, Xs(), [](double x) { return bm::cdf(kN01, x); }); }
void BM_NormQuant_qel(benchmark::State& s) { PerCall(s, Probs(), [](double p) { return QEL_statis::nDistriQuantile(p); }); }
void BM_NormQuant_boost(benchmark::State& s) { PerCall(s, Probs(), [](double p) { return bm::quantile(kN01, p); }); }
void BM_TCdf_qel(benchmark::State& s) { PerCall(s, Xs(), [](double x) { return QEL_statis::tDistriIntegral(x, 10); }); }
void BM_TCdf_boost(benchmark::State& s) { PerCall(s, Xs(), [](double x) { return bm::cdf(kT10, x); }); }
void BM_TQuant_qel(benchmark::State& s) { PerCall(s, Probs(), [](double p) { return QEL_statis::tDistriQuantile(p, 10); }); }
void BM_TQuant_boost(benchmark::State& s) { PerCall(s, Probs(), [](double p) { return bm::quantile(kT10, p); }); }
void BM_Chi2Cdf_qel(benchmark::State& s) {
  // The chi-square needs x >= 0, so 3|x| maps [-4, 4) onto [0, 12]; for example, -2.5 becomes 7.5.
  // The Boost side applies the same transform, so both see equal arguments.
  PerCall(s, Xs(), [](double x) { return QEL_statis::chi2DistriIntegral(3 * std::fabs(x), 5); });
}
void BM_Chi2Cdf_boost(benchmark::State& s) { PerCall(s, Xs(), [](double x) { return bm::cdf(kC5, 3 * std::fabs(x)); }); }
void BM_Chi2Quant_qel(benchmark::State& s) {
  PerCall(s, Probs(), [](double p) { return QEL_statis::chi2DistriQuantile(p, 5); });
}
void BM_Chi2Quant_boost(benchmark::State& s) { PerCall(s, Probs(), [](double p) { return bm::quantile(kC5, p); }); }

// Order 10 means 11 coefficients, which is the column count of the GSL design matrix.
constexpr int kPoints = 1000000, kOrder = 10;

struct FitData {
  std::vector<double> x, y;
  FitData() : x(kPoints), y(kPoints) {
    std::mt19937_64 rng(3);
    std::normal_distribution<double> noise(0, 0.01);
    for (int i = 0; i < kPoints; ++i) {
      // The grid steps by 2e-6 from -1; the last point, i = 999999, is 1 - 2e-6. The noise has
      // standard deviation 0.01 with fixed seed 3.
      x[i] = -1 + 2.0 * i / kPoints;
      y[i] = std::cos(3 * x[i]) + noise(rng);
    }
  }
};
const FitData& Fit() {
  static const FitData f;
  return f;
}

void BM_PolyFit_qel(benchmark::State& state) {
  QEL_math2::TCurveFit cf;
  // The points are entered before the loop, so only CalcPolyFit is timed. Its quality and singular
  // outputs are not checked.
  for (int i = 0; i < kPoints; ++i) cf.EnterStatValue(Fit().x[i], Fit().y[i]);
  std::vector<double> c(kOrder + 1);
  for (auto _ : state) {
    double q;
    bool singular;
    cf.CalcPolyFit(kOrder, c, q, singular);
    benchmark::DoNotOptimize(c.data());
  }
}

void BM_PolyFit_gsl(benchmark::State& state) {
  const int p = kOrder + 1;
  gsl_vector* Y = gsl_vector_alloc(kPoints);
  // Y is filled once, outside the timing; only the design matrix and the fit are timed.
  for (int i = 0; i < kPoints; ++i) gsl_vector_set(Y, i, Fit().y[i]);
  for (auto _ : state) {
    // This allocates and fills 10^6 × 11 doubles on each iteration. Column j holds x^j, because pw
    // is multiplied after each set; for x = 0.5 the row is 1, 0.5, 0.25, … 0.5^10.
    gsl_matrix* X = gsl_matrix_alloc(kPoints, p);
    for (int i = 0; i < kPoints; ++i) {
      double pw = 1;
      for (int j = 0; j < p; ++j, pw *= Fit().x[i]) gsl_matrix_set(X, i, j, pw);
    }
    gsl_vector* C = gsl_vector_alloc(p);
    gsl_matrix* cov = gsl_matrix_alloc(p, p);
    // The workspace and covariance are also allocated and freed inside the timed loop, so their
    // cost is part of the GSL figure.
    gsl_multifit_linear_workspace* w = gsl_multifit_linear_alloc(kPoints, p);
    double chisq;
    gsl_multifit_linear(X, Y, C, cov, &chisq, w);
    benchmark::DoNotOptimize(C->data);
    gsl_multifit_linear_free(w);
    gsl_matrix_free(cov);
    gsl_vector_free(C);
    gsl_matrix_free(X);
  }
  gsl_vector_free(Y);
}

BENCHMARK(BM_NormCdf_qel);
BENCHMARK(BM_NormCdf_boost);
BENCHMARK(BM_NormQuant_qel);
BENCHMARK(BM_NormQuant_boost);
BENCHMARK(BM_TCdf_qel);
BENCHMARK(BM_TCdf_boost);
BENCHMARK(BM_TQuant_qel);
BENCHMARK(BM_TQuant_boost);
BENCHMARK(BM_Chi2Cdf_qel);
BENCHMARK(BM_Chi2Cdf_boost);
BENCHMARK(BM_Chi2Quant_qel);
BENCHMARK(BM_Chi2Quant_boost);
// A fixed count of two iterations appends "/iterations:2" to the reported name, and main adds that
// same tail when it looks these up.
BENCHMARK(BM_PolyFit_qel)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PolyFit_gsl)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The default clock is processor time, as the summary heading says.
  TBestTimes best;
  benchmark::RunSpecifiedBenchmarks(&best);
  std::printf("\nCPU time, ours / peer (distributions: ns per call; fit: ms):\n");
  for (const char* what : {"NormCdf", "NormQuant", "TCdf", "TQuant", "Chi2Cdf", "Chi2Quant", "PolyFit"}) {
    const std::string stem = std::string("BM_") + what;
    const bool fit = std::string(what) == "PolyFit";
    const std::string peer = stem + (fit ? "_gsl" : "_boost");
    // Distribution benchmarks report ns per iteration of 1024 calls: for example, 20480 ns / 1024
    // = 20 ns per call. The fit is already in ms per iteration, so its divisor is 1.
    const double div = fit ? 1 : kCalls;
    const std::string tail = fit ? "/iterations:2" : "";
    // A name that did not run gives NaN, and then so does its ratio.
    const double ours = best[stem + "_qel" + tail] / div, theirs = best[peer + tail] / div;
    std::printf("  %-10s %12.1f  %12.1f  %.2f\n", what, ours, theirs, ours / theirs);
  }
  benchmark::Shutdown();
  return 0;
}
