/*
 * Checks TFastFourier against FFTW in both directions at every length from 2^0 to 2^20, sends
 * small lengths down the plan's four-step route, and compares the vector-instruction variants bit
 * for bit. Further tests pin the spectrum conventions with small signals whose lines can be worked
 * by hand: the sign of the sine coefficient, the full-circle phase, the single count of the
 * Nyquist line, Parseval, the windows, the refused lengths and the extremes cache. Helpers build
 * seeded random signals, get the FFTW reference and load data either in bulk through Data() or
 * sample by sample. Tests that change global state (the four-step limit, the active kernel) set it
 * back at their end.
 */
#include <qel/math/fourier/fourier.h>

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <qel/math/fourier/fft_kernels_internal.h>
#include <qel/math/fourier/fft_plan_internal.h>

using namespace QEL_fourier;

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<double> RandomSignal(int64_t n, unsigned seed) {
  // A fixed seed per call makes every length reproducible; the result is 2n interleaved values,
  // real and imaginary parts drawn independently.
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<double> x(2 * size_t(n));
  for (double& v : x) v = u(g);
  return x;
}

// FFTW's answer with the given exponent sign, unscaled.
std::vector<double> Oracle(const std::vector<double>& x, int sign) {
  // The vector is interleaved, so n complex values come from 2n doubles. FFTW_BACKWARD is FFTW's
  // positive exponent, which matches Transform; FFTW never scales, so callers divide the inverse
  // reference by N themselves.
  const int n = int(x.size() / 2);
  std::vector<double> in(x), out(x.size());
  fftw_plan p = fftw_plan_dft_1d(n, reinterpret_cast<fftw_complex*>(in.data()),
                                 reinterpret_cast<fftw_complex*>(out.data()), sign > 0 ? FFTW_BACKWARD : FFTW_FORWARD,
                                 FFTW_ESTIMATE);
  fftw_execute(p);
  fftw_destroy_plan(p);
  return out;
}

// Largest deviation relative to the largest line of the oracle.
double RelativeError(const double* got, const std::vector<double>& want) {
  // Each complex pair is compared by its modulus through hypot; for an all-zero reference big
  // stays 0 and the absolute deviation is returned instead.
  double big = 0, dev = 0;
  for (size_t k = 0; k < want.size(); k += 2) {
    big = std::max(big, std::hypot(want[k], want[k + 1]));
    dev = std::max(dev, std::hypot(got[k] - want[k], got[k + 1] - want[k + 1]));
  }
  return big > 0 ? dev / big : dev;
}

void Load(TFastFourier& f, const std::vector<double>& x) {
  // SetNumData reallocates and zeroes the samples, so the copy must come after it; DataChanged is
  // needed because writing through Data() bypasses the setters that drop the extremes cache.
  f.SetNumData(int32_t(x.size() / 2));
  std::copy(x.begin(), x.end(), f.Data());
  f.DataChanged();
}

void LoadReal(TFastFourier& f, const std::vector<double>& re) {
  // Only real parts are set; the imaginary parts keep the zeros SetNumData wrote.
  f.SetNumData(int32_t(re.size()));
  for (size_t i = 0; i < re.size(); ++i) f.SetRealVal(int32_t(i + 1), re[i]);
}

}  // namespace

TEST(FastFourier, AgreesWithFftwAtEveryPowerOfTwoBothWays) {
  TFastFourier f;
  // m = 0 includes the single-sample transform, where both directions are the identity.
  for (int m = 0; m <= 20; ++m) {
    const int64_t n = int64_t(1) << m;
    const auto x = RandomSignal(n, unsigned(m));
    Load(f, x);
    f.Transform();
    EXPECT_LT(RelativeError(f.Data(), Oracle(x, +1)), 1e-12) << "forward, n = " << n;
    auto inv = Oracle(x, -1);
    // InverseTransform divides by N, the unscaled FFTW answer does not.
    for (double& v : inv) v /= double(n);
    // Transform overwrote the samples in place, so the signal is reloaded before the inverse.
    Load(f, x);
    f.InverseTransform();
    EXPECT_LT(RelativeError(f.Data(), inv), 1e-12) << "inverse, n = " << n;
  }
}

TEST(FastFourier, FourStepRouteAgreesForEveryBlockShape) {
  // Lowering the limit sends small lengths down the long route, including
  // matrices narrower than one block of columns.
  auto& limit = detail::TFftPlan::FourStepAbove();
  const int64_t saved = limit;
  limit = 2;
  for (int m = 2; m <= 12; ++m) {
    const int64_t n = int64_t(1) << m;
    const auto x = RandomSignal(n, 100 + unsigned(m));
    for (int dir : {+1, -1}) {
      detail::TFftPlan plan(n);
      auto y = x;
      // Execute is compared with the unscaled oracle in both directions, so the plan itself
      // applies no division by N.
      plan.Execute(y.data(), dir);
      EXPECT_LT(RelativeError(y.data(), Oracle(x, dir)), 1e-12) << "n = " << n << " direction " << dir;
    }
  }
  limit = saved;
}

TEST(FastFourier, EveryInstructionSetGivesTheSameBits) {
  namespace d = detail;
  // The active variant is saved by name and restored at the end so later tests run on the
  // processor's own choice.
  const std::string original = d::FftKernelName();
  for (int64_t n : {int64_t(64), int64_t(512), int64_t(1) << 15, int64_t(1) << 17}) {
    const auto x = RandomSignal(n, 7);
    // sse2 is the reference every wider variant must equal exactly.
    d::UseFftKernels("sse2");
    auto reference = x;
    d::TFftPlan(n).Execute(reference.data(), +1);
    for (const char* name : {"avx2", "avx512"}) {
      d::UseFftKernels(name);
      // Use switches only to a variant this processor runs, so a name left unchanged means the
      // variant is skipped here.
      if (std::string(d::FftKernelName()) != name) continue;  // not on this processor
      auto y = x;
      d::TFftPlan(n).Execute(y.data(), +1);
      // memcmp demands identical bits, not agreement within a tolerance.
      EXPECT_EQ(0, std::memcmp(y.data(), reference.data(), y.size() * sizeof(double))) << name << " n = " << n;
    }
  }
  d::UseFftKernels(original.c_str());
}

TEST(FastFourier, RoundTripAndParseval) {
  TFastFourier f;
  const auto x = RandomSignal(4096, 3);
  Load(f, x);
  double energy = 0;
  for (double v : x) energy += v * v;
  f.Transform();
  double lines = 0;
  for (int k = 0; k < 4096; ++k) lines += f.Data()[2 * k] * f.Data()[2 * k] + f.Data()[2 * k + 1] * f.Data()[2 * k + 1];
  // With the unscaled forward transform, sum |X_k|^2 = N sum |x_j|^2, hence the division by 4096.
  EXPECT_NEAR(lines / 4096, energy, 1e-12 * energy);
  f.InverseTransform();
  // 8192 doubles are the 4096 interleaved samples; an absolute 1e-14 suffices since every value
  // lies in [-1, 1).
  for (int k = 0; k < 8192; ++k) ASSERT_NEAR(f.Data()[k], x[size_t(k)], 1e-14) << k;
}

TEST(FastFourier, CosineAndSineOfLineOne) {
  TFastFourier f;
  std::vector<double> c(8), s(8);
  for (int j = 0; j < 8; ++j) {
    c[size_t(j)] = std::cos(2 * kPi * j / 8);
    s[size_t(j)] = std::sin(2 * kPi * j / 8);
  }
  LoadReal(f, c);
  f.Transform();
  // For cos(2 pi j/8), X_1 = X_7 = 4, so the cosine coefficient is 2*4/8 = 1 and the power (16 +
  // 16)/8 = 4.
  EXPECT_NEAR(f.GetFSerCos(1), 1, 1e-15);
  EXPECT_NEAR(f.GetFSerSin(1), 0, 1e-15);
  EXPECT_NEAR(f.GetMagnitude(1), 1, 1e-15);
  EXPECT_NEAR(f.GetPowerSpec(1), 4, 1e-14);
  EXPECT_NEAR(f.GetPhase(1), 0, 1e-15);
  // For sin(2 pi j/8) the positive exponent gives X_1 = 4i, so the sine coefficient is +1 and the
  // phase pi/2.
  LoadReal(f, s);
  f.Transform();
  EXPECT_NEAR(f.GetFSerSin(1), 1, 1e-15);  // the positive exponent
  EXPECT_NEAR(f.GetPhase(1), kPi / 2, 1e-15);
  // Out of range lines read 0.
  EXPECT_EQ(0, f.GetPowerSpec(5));
  EXPECT_EQ(0, f.GetMagnitude(-1));
  EXPECT_EQ(0, f.GetPhase(0));
  EXPECT_EQ(0, f.GetFSerSin(0));
  EXPECT_EQ(0, f.GetFSerCos(5));
}

TEST(FastFourier, PhaseCoversTheFullCircle) {
  TFastFourier f;
  struct {
    double re, im, phase;
  } cases[] = {{-1, 0, kPi}, {0, -1, -kPi / 2}, {-1, -1, -3 * kPi / 4}, {1, 1, kPi / 4}, {-1, 1, 3 * kPi / 4}};
  for (const auto& c : cases) {
    // x_j = Re(a exp(-2 pi i j/8)) gives line 1 = a N/2 with the positive exponent.
    std::vector<double> x(8);
    for (int j = 0; j < 8; ++j) {
      const double t = 2 * kPi * j / 8;
      x[size_t(j)] = c.re * std::cos(t) + c.im * std::sin(t);
    }
    LoadReal(f, x);
    f.Transform();
    // remainder folds the difference into [-pi, pi], so a computed -pi matches the expected pi.
    EXPECT_NEAR(std::remainder(f.GetPhase(1) - c.phase, 2 * kPi), 0, 1e-14) << c.re << " " << c.im;  // pi and -pi alike
  }
}

TEST(FastFourier, NyquistLineCountsOnce) {
  // Amplitude 1 at the Nyquist frequency plus a constant 0.5.
  TFastFourier f;
  std::vector<double> x(16);
  // The samples alternate 1.5 and -0.5, so X_0 = 8 and X_8 = 16.
  for (int j = 0; j < 16; ++j) x[size_t(j)] = 0.5 + (j % 2 ? -1.0 : 1.0);
  LoadReal(f, x);
  f.Transform();
  EXPECT_NEAR(f.GetMagnitude(8), 1, 1e-15);
  EXPECT_NEAR(f.GetFSerCos(8), 1, 1e-15);
  EXPECT_NEAR(f.GetPowerSpec(8), 16, 1e-13);  // |X|^2/N = 16^2/16
  EXPECT_NEAR(f.GetFSerCos(0), 0.5, 1e-15);
  // The RMS over all lines is the RMS of the signal (Parseval).
  double ms = 0;
  for (double v : x) ms += v * v;
  EXPECT_NEAR(f.RMS(0, 8), std::sqrt(ms / 16), 1e-14);
  // 99 clamps to 8 and -3 to 0, and the swapped bounds give exactly the same sum, hence the
  // tolerance 0.
  EXPECT_NEAR(f.RMS(99, -3), f.RMS(0, 8), 0);  // clamped and ordered
  // sqrt(256)/16 = 1.
  EXPECT_NEAR(f.RMS(8, 8), 1, 1e-15);
  EXPECT_NEAR(f.GetMaxMagni(), 1, 1e-15);
  EXPECT_NEAR(f.GetMaxPower(), 0, 1e-25);
}

TEST(FastFourier, RmsOfARandomRealSignalEqualsItsOwn) {
  TFastFourier f;
  std::vector<double> x(1024);
  std::mt19937 g(9);
  std::normal_distribution<double> nd;
  for (double& v : x) v = nd(g);
  double ms = 0;
  for (double v : x) ms += v * v;
  LoadReal(f, x);
  f.Transform();
  // The mirror partners summed in each line power cover all 1024 lines exactly once, so the RMS
  // over 0..512 is the full Parseval sum.
  EXPECT_NEAR(f.RMS(0, 512), std::sqrt(ms / 1024), 1e-13);
}

TEST(FastFourier, WindowsMatchTheirDefinitions) {
  const int n = 64;
  struct {
    TFastFourierWgtWin window;
    // The references use exact fractions (Hamming 25/46 and 21/46, Blackman in 18608ths) and cos2
    // as 0.5 + 0.5 cos, while the window table uses rounded digits; hence 3e-6, doubled for the
    // imaginary part scaled by 2.
    double (*w)(double u);  // u = i - N/2, N = 64
  } cases[] = {
      {fwRectangle, [](double) { return 1.0; }},
      {fwCos2, [](double u) { return 0.5 + 0.5 * std::cos(2 * kPi * u / 64); }},  // Hann
      {fwGauss, [](double u) { return std::exp(-18 * u * u / (64.0 * 64.0)); }},
      {fwHamming, [](double u) { return 25.0 / 46 + 21.0 / 46 * std::cos(2 * kPi * u / 64); }},
      {fwBlackman,
       [](double u) { return (7938 + 9240 * std::cos(2 * kPi * u / 64) + 1430 * std::cos(4 * kPi * u / 64)) / 18608; }},
      {fwBlkmHarris,
       [](double u) {
         return 0.35875 + 0.48829 * std::cos(2 * kPi * u / 64) + 0.14128 * std::cos(4 * kPi * u / 64) +
                0.01168 * std::cos(6 * kPi * u / 64);
       }},
      {fwBlkmNuttall,
       [](double u) {
         return 0.3635819 + 0.4891775 * std::cos(2 * kPi * u / 64) + 0.1365995 * std::cos(4 * kPi * u / 64) +
                0.0106411 * std::cos(6 * kPi * u / 64);
       }},
      {fwTriangle, [](double u) { return u <= 0 ? 2 * (u + 32) / 64 : 2 * (65 - (u + 32)) / 64; }},
  };
  TFastFourier f;
  for (const auto& c : cases) {
    // Resetting each case re-zeros the samples, which the previous case left weighted.
    f.SetNumData(n);
    for (int i = 1; i <= n; ++i) {
      f.SetRealVal(i, 1);
      f.SetImagVal(i, -2);
    }
    f.SetWgtWin(c.window);
    f.Transform();
    // With input 1 - 2i the round trip leaves w on the real part and -2w on the imaginary part of
    // each sample.
    f.InverseTransform();  // leaves the weighted samples
    for (int i : {1, 2, 16, 31, 32, 33, 48, 64}) {
      const double w = c.w(i - 32);
      EXPECT_NEAR(f.GetRealVal(i), w, 3e-6) << c.window << " i = " << i;  // the table's digits
      EXPECT_NEAR(f.GetImagVal(i), -2 * w, 6e-6) << c.window << " i = " << i;
    }
  }
  // Fixed points of the textbook windows, exactly as defined here.
  EXPECT_NEAR(WindowWeight(fwCos2, 32, 64), 1, 1e-15);
  // Sample 48 gives u = 16 and cos^2(pi/4) = 0.5.
  EXPECT_NEAR(WindowWeight(fwCos2, 48, 64), 0.5, 1e-15);
  // Sample 64 gives u = 32, where cos(pi) = -1.
  EXPECT_NEAR(WindowWeight(fwHamming, 64, 64), 0.543478261 - 0.456521739, 1e-15);
  // The Blackman coefficients sum to 0.999998 rather than 1, hence 1e-5.
  EXPECT_NEAR(WindowWeight(fwBlackman, 32, 64), 1, 1e-5);
  EXPECT_NEAR(WindowWeight(fwTriangle, 1, 64), 2.0 / 64, 0);
  // Sample 64 of 64 falls in the upper half: 2(65 - 64)/64.
  EXPECT_NEAR(WindowWeight(fwTriangle, 64, 64), 2.0 / 64, 0);
  // User weights.
  f.SetNumData(4);
  // Weights start at 0 after the size change, so every one is set; samples of 1 come back as the
  // weights i/2.
  f.SetWgtWin(fwUserDef);
  for (int i = 1; i <= 4; ++i) {
    f.SetRealVal(i, 1);
    f.SetWgtVal(i, i * 0.5);
  }
  f.Transform();
  f.InverseTransform();
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(f.GetRealVal(i), i * 0.5, 1e-15);
}

TEST(FastFourier, WindowNames) {
  TFastFourierWgtWin w = fwUserDef;
  EXPECT_TRUE(WindowFromName("blackman-harris", w));
  EXPECT_EQ(fwBlkmHarris, w);
  EXPECT_TRUE(WindowFromName("cos2", w));
  EXPECT_EQ(fwCos2, w);
  EXPECT_FALSE(WindowFromName("hann", w));
  // A refused name leaves the output unchanged.
  EXPECT_EQ(fwCos2, w);
}

TEST(FastFourier, RefusedLengthsChangeNothing) {
  TFastFourier f;
  f.SetName("ft");
  f.SetNumData(16);
  f.SetRealVal(3, 7);
  // Only 2^29 is refused for its size; INT32_MIN, 0 and the negative length count as not a power
  // of two.
  for (int32_t n : {1000, 0, -4, 3, int32_t(1) << 29, std::numeric_limits<int32_t>::min()}) {
    try {
      f.SetNumData(n);
      ADD_FAILURE() << n << " accepted";
    } catch (const EQELFourierError& e) {
      // The component name set above is part of the message.
      const std::string want = n == int32_t(1) << 29 ? "Component \"ft\": data length exceeds 268435456"
                                                     : "Component \"ft\": data length must be power of 2";
      EXPECT_EQ(want, e.what()) << n;
    }
    EXPECT_EQ(16, f.SpectrumSize());
    EXPECT_EQ(7, f.GetRealVal(3));
  }
  f.SetNumData(4096);
  EXPECT_EQ(4096, f.SpectrumSize());
  EXPECT_EQ(0, f.GetRealVal(3));
  EXPECT_EQ(0, f.GetWgtVal(1));  // user weights start at 0 after a size change
  f.SetNumData(1);
  f.SetRealVal(1, 2.5);
  f.Transform();
  EXPECT_EQ(2.5, f.GetRealVal(1));
  EXPECT_EQ(2.5, f.GetPowerSpec(0) / 2.5);
}

TEST(FastFourier, FreshStateAndSampleAccess) {
  TFastFourier f;
  EXPECT_EQ(256, f.SpectrumSize());
  EXPECT_EQ(fwRectangle, f.WeightingWindow());
  EXPECT_EQ(1, f.GetWgtVal(1));
  EXPECT_EQ(1, f.GetWgtVal(256));
  EXPECT_EQ(0, f.GetWgtVal(257));
  f.SetRealVal(0, 5);
  f.SetRealVal(257, 5);
  f.SetImagVal(-1, 5);
  f.SetRealVal(256, 4);
  f.SetImagVal(1, -3);
  EXPECT_EQ(0, f.GetRealVal(0));
  EXPECT_EQ(0, f.GetRealVal(257));
  EXPECT_EQ(4, f.GetRealVal(256));
  EXPECT_EQ(-3, f.GetImagVal(1));
  EXPECT_EQ(4, f.GetMaxReal());
  // Every other real part is 0, so the minimum is 0 rather than 4.
  EXPECT_EQ(0, f.GetMinReal());
  EXPECT_EQ(0, f.GetMaxImag());
  EXPECT_EQ(-3, f.GetMinImag());
  f.SetRealVal(2, 9);  // invalidates the cache
  EXPECT_EQ(9, f.GetMaxReal());
  f.ClearReal();
  EXPECT_EQ(0, f.GetMaxReal());
  // ClearReal leaves the imaginary parts, so their minimum is unchanged.
  EXPECT_EQ(-3, f.GetMinImag());
  f.ClearImag();
  EXPECT_EQ(0, f.GetMinImag());
  // Too few lines for a power maximum (lines 1..N/2 - 1) or a magnitude one.
  for (int32_t n : {1, 2}) {
    f.SetNumData(n);
    f.SetRealVal(1, 3);
    f.Transform();
    EXPECT_EQ(0, f.GetMaxPower()) << n;
    EXPECT_EQ(n == 1 ? 0.0 : 1.5, f.GetMaxMagni()) << n;
  }
}

TEST(FastFourier, LinesAndFrequencies) {
  TFastFourier f;
  f.SetNumData(1024);
  // 5/(0.001*1024) = 4.8828 Hz, and 1024*4.8828*0.001 rounds back to 5.
  EXPECT_EQ(5, f.LineOfFreq(f.FreqOfLine(5, 0.001), 0.001));
  EXPECT_DOUBLE_EQ(5 / (0.001 * 1024), f.FreqOfLine(5, 0.001));
  EXPECT_EQ(0, f.FreqOfLine(0, 0.001));
  EXPECT_EQ(0, f.FreqOfLine(513, 0.001));
  // 1024*500*0.001 = 512 = N/2 is still a line; 501 gives 513.024, beyond it, hence 0.
  EXPECT_EQ(512, f.LineOfFreq(500, 0.001));
  EXPECT_EQ(0, f.LineOfFreq(501, 0.001));
  EXPECT_EQ(2, f.LineOfFreq(2.5 / 1.024, 0.001));  // 2.5 rounds to even
  EXPECT_EQ(0, f.LineOfFreq(NAN, 0.001));
  // The product overflows to infinity, which also reads 0.
  EXPECT_EQ(0, f.LineOfFreq(1e300, 1e300));
}

TEST(FastFourier, NanSpreadsAndFinishes) {
  TFastFourier f;
  for (int32_t n : {64, 1 << 16}) {
    f.SetNumData(n);
    for (int i = 1; i <= n; ++i) f.SetRealVal(i, i % 7);
    f.SetImagVal(5, NAN);
    f.Transform();
    EXPECT_TRUE(std::isnan(f.GetMagnitude(1)));
    EXPECT_TRUE(std::isnan(f.GetPowerSpec(n / 2)));
    EXPECT_TRUE(std::isnan(f.GetMaxPower()));
    EXPECT_TRUE(std::isnan(f.GetMaxReal()));
    // n exceeds N/2 and is clamped.
    EXPECT_TRUE(std::isnan(f.RMS(0, n)));
  }
}
