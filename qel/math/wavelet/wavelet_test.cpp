/*
 * The tests check TWavelet1D against reference coefficients read from a data file in all three
 * edge modes. They also cover wrap-mode round trips for every level count, the placement of the
 * smooth and detail values, bounds safety for very short signals in mirror mode, and the
 * orthonormality of the filters. Further tests confirm that refused arguments leave the state
 * unchanged and that NaN input finishes. Load, Random and MaxAbs supply the samples and the scale
 * for relative tolerances.
 */
#include <qel/math/wavelet/wavelet.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace QEL_wavelet;

namespace {

void Load(TWavelet1D& w, const std::vector<double>& x) {
  // SetNumData zeroes every sample before the 1-based writes fill them.
  w.SetNumData(int32_t(x.size()));
  for (size_t i = 0; i < x.size(); ++i) w.SetDataVal(int32_t(i + 1), x[i]);
}

std::vector<double> Random(int n, unsigned seed) {
  // A fixed seed yields the same uniform samples in [-5, 5) on every run.
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> u(-5, 5);
  std::vector<double> x(static_cast<size_t>(n));
  for (double& v : x) v = u(g);
  return x;
}

double MaxAbs(const std::vector<double>& x) {
  // An empty list gives 0.
  double m = 0;
  for (double v : x) m = std::max(m, std::fabs(v));
  return m;
}

}  // namespace

TEST(Wavelet, AgreesWithPyWaveletsInEveryEdgeMode) {
  // Each data line holds the order, the mode name, n, the level count, n inputs, a "|" separator
  // and n expected outputs.
  std::ifstream in(std::string(QEL_DATA_DIR) + "/wavelet/reference.txt");
  ASSERT_TRUE(in) << "missing data/wavelet/reference.txt";
  const std::pair<const char*, TWLSigExtMode> modes[] = {
      {"wrap", wseWrap}, {"zero", wseZeroPad}, {"symmetric", wseSymmetric}};
  TWavelet1D w;
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    int order, n, levels;
    std::string mode, bar;
    s >> order >> mode >> n >> levels;
    std::vector<double> x(static_cast<size_t>(n)), want(static_cast<size_t>(n));
    for (double& v : x) s >> v;
    s >> bar;
    for (double& v : want) s >> v;
    // The stream state and the separator check reject a short or malformed line.
    ASSERT_TRUE(s && bar == "|") << line;
    w.SetOrder(order);
    for (const auto& [name, m] : modes)
      if (mode == name) w.SetSigExtMode(m);
    Load(w, x);
    w.Transform(levels);
    // The tolerance is relative to the largest expected magnitude.
    const double scale = MaxAbs(want);
    for (int i = 0; i < n; ++i)
      EXPECT_NEAR(double(w.GetDataVal(i + 1)), want[size_t(i)], 1e-14 * scale)
          << "db" << order << " " << mode << " n = " << n << " levels " << levels << " i = " << i + 1;
    ++cases;
  }
  // This fails if the file holds only comments or blank lines.
  EXPECT_GT(cases, 0);
}

TEST(Wavelet, RoundTripsForEveryLevelCount) {
  TWavelet1D w;
  for (int order = 1; order <= 3; ++order)
    for (int n : {2, 4, 16, 64}) {
      const auto x = Random(n, unsigned(order * 100 + n));
      const double scale = MaxAbs(x);
      // k = 0 counts as one level, and k above log2 n is clamped, so both limits are covered.
      for (int k = 0; k <= 8; ++k) {
        w.SetOrder(order);
        w.SetSigExtMode(wseWrap);
        Load(w, x);
        w.Transform(k);
        w.InverseTransform(k);
        for (int i = 0; i < n; ++i)
          ASSERT_NEAR(double(w.GetDataVal(i + 1)), x[size_t(i)], 1e-14 * scale)
              << "db" << order << " n = " << n << " k = " << k << " i = " << i + 1;
      }
    }
  // Order 1 is orthogonal in every mode.
  for (TWLSigExtMode m : {wseZeroPad, wseSymmetric}) {
    w.SetOrder(1);
    w.SetSigExtMode(m);
    const auto x = Random(32, 5);
    Load(w, x);
    w.Transform(3);
    w.InverseTransform(3);
    for (int i = 0; i < 32; ++i) ASSERT_NEAR(double(w.GetDataVal(i + 1)), x[size_t(i)], 1e-14 * MaxAbs(x));
  }
}

TEST(Wavelet, LayoutOfLevels) {
  TWavelet1D w;
  w.SetOrder(1);
  // The Haar step on {1, 1} gives smooth (1 + 1) / sqrt(2) = sqrt(2) and detail (1 - 1) / sqrt(2)
  // = 0.
  Load(w, {1, 1});
  w.SingleStep(false);
  EXPECT_NEAR(double(w.GetDataVal(1)), std::sqrt(2.0), 1e-16);
  EXPECT_EQ(0, w.GetDataVal(2));
  // A constant has zero details in wrap mode, at every order and level.
  for (int order = 1; order <= 3; ++order) {
    w.SetOrder(order);
    w.SetSigExtMode(wseWrap);
    // Four levels on 16 samples leave a single smooth value.
    Load(w, std::vector<double>(16, 3.0));
    w.Transform(4);
    EXPECT_NEAR(double(w.GetDataVal(1)), 3.0 * 4, 1e-14) << order;  // 3 * sqrt(2)^4
    for (int i = 2; i <= 16; ++i) EXPECT_NEAR(double(w.GetDataVal(i)), 0, 1e-14) << order << " " << i;
  }
  // Transform(0) performs one level, as Transform(1) does.
  w.SetOrder(2);
  const auto x = Random(16, 1);
  Load(w, x);
  w.Transform(0);
  std::vector<long double> one(w.Data(), w.Data() + 16);
  Load(w, x);
  w.Transform(1);
  // The results must be identical, not merely close.
  EXPECT_TRUE(std::equal(one.begin(), one.end(), w.Data()));
}

TEST(Wavelet, SymmetricModeStaysInsideShortSignals) {
  // Order 3 reaches four samples before the start; on two samples the
  // mirror images repeat. ASan catches any read or write outside.
  TWavelet1D w;
  w.SetOrder(3);
  w.SetSigExtMode(wseSymmetric);
  // For Len 2, window 0 reads t = -4..1. Masking with 3 and mirroring sends -4 to 0, -3 to 1, -2
  // to 1 and -1 to 0, so every tap stays inside.
  Load(w, {2, 2});
  w.SingleStep(false);
  // The mirrored, repeated constant is a constant: smooth = 2 sqrt(2), detail 0.
  EXPECT_NEAR(double(w.GetDataVal(1)), 2 * std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(double(w.GetDataVal(2)), 0, 1e-15);
  // Only ASan checks the inverse on the short signal.
  w.SingleStep(true);
  for (int n : {2, 4, 8}) {
    Load(w, Random(n, 3));
    w.Transform(3);
    w.InverseTransform(3);
    // The mirror mode has no exact inverse, so only finiteness is checked.
    for (int i = 1; i <= n; ++i) EXPECT_TRUE(std::isfinite(double(w.GetDataVal(i))));
  }
}

// The filters are checked at even shifts s: the sum of h_j h_(j+s) must be 1 at s = 0 and 0
// otherwise, and the sum of h_j g_(j+s) must be 0.
TEST(Wavelet, FiltersAreOrthonormal) {
  TWavelet1D w;
  for (int order = 1; order <= 3; ++order) {
    w.SetOrder(order);
    const auto& h = w.LowPass();
    const auto& g = w.HighPass();
    ASSERT_EQ(size_t(2 * order), h.size());
    for (size_t shift = 0; shift < h.size(); shift += 2) {
      long double hh = 0, hg = 0;
      for (size_t j = 0; j + shift < h.size(); ++j) {
        hh += h[j] * h[j + shift];
        hg += h[j] * g[j + shift];
      }
      EXPECT_NEAR(double(hh), shift == 0 ? 1 : 0, 3e-16) << order << " " << shift;
      EXPECT_NEAR(double(hg), 0, 3e-16) << order << " " << shift;
    }
  }
}

TEST(Wavelet, RefusalsChangeNothing) {
  TWavelet1D w;
  w.SetName("wl");
  EXPECT_EQ(2, w.Order());
  EXPECT_EQ(256, w.Size());
  EXPECT_EQ(wseWrap, w.SignalExtMode());
  w.SetNumData(8);
  w.SetDataVal(3, 4);
  // The value 2^29 exceeds MaxSize 2^28. The values 3, 0 and -8 fail the power-of-two test.
  for (int32_t n : {3, 0, -8, int32_t(1) << 29}) {
    try {
      w.SetNumData(n);
      ADD_FAILURE() << n;
    } catch (const EQELWaveletError& e) {
      EXPECT_EQ(n == int32_t(1) << 29 ? "Component \"wl\": data length exceeds 268435456"
                                      : "Component \"wl\": data length must be power of 2",
                std::string(e.what()));
    }
  }
  for (int32_t order : {0, 4}) {
    try {
      w.SetOrder(order);
      ADD_FAILURE() << order;
    } catch (const EQELWaveletError& e) {
      EXPECT_EQ("Component \"wl\": invalid order of Daubechies wavelet family", std::string(e.what()));
    }
  }
  struct {
    int32_t len, offset;
    const char* message;
  } ranges[] = {{16, 0, "range exceeds the data"}, {4, 5, "range exceeds the data"},
                {4, -1, "range exceeds the data"}, {6, 0, "data length must be power of 2"}};
  for (const auto& r : ranges) {
    try {
      w.PartialWLT(r.len, r.offset, false);
      ADD_FAILURE() << r.len << " " << r.offset;
    } catch (const EQELWaveletError& e) {
      EXPECT_EQ(std::string("Component \"wl\": ") + r.message, e.what());
    }
  }
  // Every refusal left the size, order and samples as they were.
  EXPECT_EQ(8, w.Size());
  EXPECT_EQ(2, w.Order());
  EXPECT_EQ(4, w.GetDataVal(3));
  EXPECT_EQ(0, w.GetDataVal(9));
  w.SetDataVal(9, 1);  // ignored
  w.PartialWLT(1, 7, false);  // nothing for Len <= 1
  // A level on samples 5..8 does not touch sample 3.
  w.PartialWLT(4, 4, false);  // the upper half alone
  EXPECT_EQ(4, w.GetDataVal(3));
  w.Clear();
  EXPECT_EQ(0, w.GetDataVal(3));
}

TEST(Wavelet, NanSpreadsAndFinishes) {
  TWavelet1D w;
  for (TWLSigExtMode m : {wseWrap, wseZeroPad, wseSymmetric}) {
    w.SetSigExtMode(m);
    Load(w, Random(64, 2));
    w.SetDataVal(10, NAN);
    w.Transform(6);
    // After 6 levels on 64 samples, sample 1 is the single smooth value, and the NaN has reached
    // it.
    EXPECT_TRUE(std::isnan(double(w.GetDataVal(1))));
    // The inverse must still finish when NaN is present.
    w.InverseTransform(6);
  }
}
