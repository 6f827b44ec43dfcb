// The forward transform of 2^10, 2^16 and 2^20 complex points, in place and
// unscaled, beside FFTW planned with FFTW_ESTIMATE and with FFTW_MEASURE
// (same exponent sign, in place); then the Daubechies wavelet transform of
// 2^20 samples in nanoseconds per sample beside the PyWavelets figures of
// data/wavelet/pywt-timing.txt.
//
// Repeated forward transforms grow the data by N every two passes; every
// eighth pass the data are scaled back by an exact power of two, outside
// the timing.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <qel/math/fourier/fft_kernels_internal.h>
#include <qel/math/fourier/fourier.h>
#include <qel/math/wavelet/wavelet.h>
#include "best_times.h"

namespace {

std::vector<double> Random(size_t n, unsigned seed) {
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<double> x(n);
  for (double& v : x) v = u(g);
  return x;
}

// Scales back after eight passes: F^8 x = N^4 x.
void Rescale(benchmark::State& state, double* data, int64_t n, int64_t& pass) {
  if (++pass % 8) return;
  state.PauseTiming();
  const double s = std::ldexp(1.0, -4 * int(std::log2(double(n))));
  for (int64_t k = 0; k < 2 * n; ++k) data[k] *= s;
  state.ResumeTiming();
}

void BM_FFT_qel(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  QEL_fourier::TFastFourier f;
  f.SetNumData(n);
  const auto x = Random(2 * size_t(n), 1);
  std::copy(x.begin(), x.end(), f.Data());
  int64_t pass = 0;
  for (auto _ : state) {
    f.DoFFT(+1);
    Rescale(state, f.Data(), n, pass);
  }
  benchmark::DoNotOptimize(f.Data());
}

void FftwRun(benchmark::State& state, unsigned flags) {
  const int n = int(state.range(0));
  fftw_complex* data = fftw_alloc_complex(size_t(n));
  fftw_plan p = fftw_plan_dft_1d(n, data, data, FFTW_BACKWARD, flags);  // FFTW's backward is exp(+...)
  const auto x = Random(2 * size_t(n), 1);
  std::copy(x.begin(), x.end(), &data[0][0]);
  int64_t pass = 0;
  for (auto _ : state) {
    fftw_execute(p);
    Rescale(state, &data[0][0], n, pass);
  }
  benchmark::DoNotOptimize(data);
  fftw_destroy_plan(p);
  fftw_free(data);
}
void BM_FFT_fftw_estimate(benchmark::State& state) { FftwRun(state, FFTW_ESTIMATE); }
void BM_FFT_fftw_measure(benchmark::State& state) { FftwRun(state, FFTW_MEASURE); }

constexpr int kWaveletLog = 20;

// One level and the full decomposition (wrap mode) of 2^20 samples.
void BM_DWT_qel(benchmark::State& state) {
  QEL_wavelet::TWavelet1D w;
  w.SetOrder(int32_t(state.range(0)));
  w.SetNumData(1 << kWaveletLog);
  const auto x = Random(size_t(1) << kWaveletLog, 2);
  const int levels = int(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(x.begin(), x.end(), w.Data());
    state.ResumeTiming();
    w.Transform(levels);
  }
}

constexpr int kRepetitions = 5;
BENCHMARK(BM_FFT_qel)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(BM_FFT_fftw_estimate)
    ->Arg(1 << 10)
    ->Arg(1 << 16)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions);
BENCHMARK(BM_FFT_fftw_measure)
    ->Arg(1 << 10)
    ->Arg(1 << 16)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions);
BENCHMARK(BM_DWT_qel)->Args({2, 1})->Args({2, kWaveletLog})->Unit(benchmark::kMillisecond)->Repetitions(3);

// "name ns-per-sample" lines written by scripts/time-pywt-wavelet.py.
std::map<std::string, double> PywtTimes() {
  std::map<std::string, double> t;
  std::ifstream in(std::string(QEL_DATA_DIR) + "/wavelet/pywt-timing.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string name;
    double v;
    if (s >> name >> v) t[name] = v;
  }
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TBestTimes best;
  benchmark::RunSpecifiedBenchmarks(&best);
  std::printf("\nbest of %d repetitions, ours vs FFTW (kernels: %s; a shared machine):\n", kRepetitions,
              QEL_fourier::detail::FftKernelName());
  for (int m : {10, 16, 20}) {
    const std::string arg = "/" + std::to_string(1 << m);
    const double ours = best["BM_FFT_qel" + arg], est = best["BM_FFT_fftw_estimate" + arg],
                 mea = best["BM_FFT_fftw_measure" + arg];
    const double goal = m == 20 ? 2 : 3;
    std::printf("  FFT 2^%-2d  ours %9.1f us  ESTIMATE %9.1f us (ratio %.2f)  MEASURE %9.1f us (ratio %.2f, goal %.0fx: %s)\n",
                m, ours, est, ours / est, mea, ours / mea, goal, ours / mea <= goal ? "met" : "NOT met");
  }
  const auto pywt = PywtTimes();
  auto wavelet = [&](const char* what, const char* ours, const char* peer) {
    const double ns = best[ours] * 1e6 / double(1 << kWaveletLog);
    auto it = pywt.find(peer);
    if (it == pywt.end())
      std::printf("  %-30s ours %6.2f ns/sample  PyWavelets: no figure (run scripts/time-pywt-wavelet.py)\n", what, ns);
    else
      std::printf("  %-30s ours %6.2f ns/sample  PyWavelets %6.2f ns/sample  ratio %.2f\n", what, ns, it->second,
                  ns / it->second);
  };
  wavelet("db2, one level, 2^20", "BM_DWT_qel/2/1", "db2-one-level");
  wavelet("db2, all 20 levels, 2^20", "BM_DWT_qel/2/20", "db2-all-levels");
  benchmark::Shutdown();
  return 0;
}
