// TCurveFit against worked examples and GSL's least-squares fits.
#include <qel/math/fit/curvefit.h>

#include <gtest/gtest.h>
#include <gsl/gsl_fit.h>
#include <gsl/gsl_multifit.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include <qel/math/fit/spline.h>

namespace {

using namespace QEL_math2;

// Feeds each (x, y) pair to EnterStatValue in list order, so the first pair becomes point 1.
void Enter(TCurveFit& cf, const std::vector<std::pair<double, double>>& pts) {
  for (auto [x, y] : pts) cf.EnterStatValue(x, y);
}

// Runs f and returns the text of any EQELMath2Error it throws, or "(no error)" when it returns
// normally. Any other exception passes through to the test.
std::string Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const EQELMath2Error& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(CurveFit, WorkedLineParabolaAndCircle) {
  TCurveFit cf;
  // The points lie on y = 2x + 1, so the line fit gives slope k = 2 and intercept d = 1, with q =
  // 1 for an exact fit.
  Enter(cf, {{1, 3}, {2, 5}, {3, 7}});
  double k, d, q;
  cf.CalcLinFit(k, d, q);
  EXPECT_NEAR(k, 2, 1e-14);
  EXPECT_NEAR(d, 1, 1e-14);
  EXPECT_NEAR(q, 1, 1e-14);

  // Init empties the fit before the next data set. The points (0,1), (1,2), (2,5), (3,10) lie on y
  // = x^2 + 1, giving k0 = 1, k1 = 0, k2 = 1.
  cf.Init();
  Enter(cf, {{0, 1}, {1, 2}, {2, 5}, {3, 10}});
  double k0, k1, k2;
  cf.CalcParabolFit(k0, k1, k2, q);
  EXPECT_NEAR(k0, 1, 1e-13);
  EXPECT_NEAR(k1, 0, 1e-13);
  EXPECT_NEAR(k2, 1, 1e-13);
  EXPECT_NEAR(q, 1, 1e-13);

  cf.Init();
  // Twelve points at angles 0, 0.5, ..., 5.5 rad on the circle of radius 2 around (1, -1).
  for (int i = 0; i < 12; ++i) cf.EnterStatValue(1 + 2 * std::cos(i * 0.5), -1 + 2 * std::sin(i * 0.5));
  double r, cx, cy;
  cf.CalcCircleFit(r, cx, cy);
  EXPECT_NEAR(r, 2, 1e-12);
  EXPECT_NEAR(cx, 1, 1e-12);
  EXPECT_NEAR(cy, -1, 1e-12);
  cf.Init();
  // No finite circle passes through collinear points, so CalcCircleFit throws instead of returning
  // a radius.
  Enter(cf, {{0, 0}, {1, 1}, {2, 2}});
  EXPECT_EQ(Message([&] { cf.CalcCircleFit(r, cx, cy); }), "CalcCircleFit: radius is infinite");
}

TEST(CurveFit, DegenerateAndTooFewPoints) {
  TCurveFit cf;
  // The outputs start at 9, so the later checks show that the all-equal-x case overwrites them
  // with 0.
  double k = 9, d = 9, q = 9;
  cf.EnterStatValue(1, 2);
  // A single point is too few for a line.
  EXPECT_EQ(Message([&] { cf.CalcLinFit(k, d, q); }), "CalcLinFit: not enough data points");
  cf.EnterStatValue(1, 5);
  cf.EnterStatValue(1, 7);
  // Three points sharing x = 1 leave no spread in x. The line fit then writes zeros instead of
  // throwing.
  cf.CalcLinFit(k, d, q);  // all x equal
  EXPECT_EQ(k, 0);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(q, 0);
  double c[4];
  bool sing;
  // An order-3 polynomial has four coefficients, so three points are too few for it, in both the
  // plain and the centred form.
  EXPECT_EQ(Message([&] { cf.CalcPolyFit(3, c, q, sing); }), "CalcPolyFit: not enough data points");
  double xc = 0;
  EXPECT_EQ(Message([&] { cf.CalcCenteredPolyFit(3, c, xc, q, sing); }),
            "CalcCenteredPolyFit: not enough data points");
  double k0, k1, k2;
  TCurveFit two;
  Enter(two, {{1, 1}, {2, 2}});
  // A parabola needs at least three points, so two points throw.
  EXPECT_EQ(Message([&] { two.CalcParabolFit(k0, k1, k2, q); }), "CalcParabolFit: not enough data points");
}

TEST(CurveFit, StatisticsOverEnteredPointsOnly) {
  TCurveFit cf;
  Enter(cf, {{1, 10}, {3, 14}});
  // Two points already have a spread: sqrt(2).
  EXPECT_NEAR(cf.GetStdDevX(), std::sqrt(2.0), 1e-15);
  // The y values have mean 12 and deviations of ±2, so the variance is (4 + 4) / 1 = 8 with the
  // same n - 1 divisor as for x.
  EXPECT_NEAR(cf.GetStdDevY(), std::sqrt(8.0), 1e-15);
  // With only two points the correlation is reported as 0.
  EXPECT_EQ(cf.GetRxy(), 0);
  cf.EnterStatValue(2, 12.5);
  int32_t n;
  double mx, my, sx, sy, md, sd, r;
  // After adding (2, 12.5), mean y = 36.5 / 3, md is the mean of x - y, and sx = sqrt((1 + 0 + 1)
  // / 2) = 1.
  cf.CalcStatistics(n, mx, my, sx, sy, md, sd, r);
  EXPECT_EQ(n, 3);
  EXPECT_NEAR(mx, 2, 1e-15);
  EXPECT_NEAR(my, 12.166666666666666, 1e-13);
  EXPECT_NEAR(md, 2 - 12.166666666666666, 1e-13);
  EXPECT_NEAR(sx, 1, 1e-15);
  EXPECT_GT(r, 0.98);
  // A line far from the origin: the means must come from the three points,
  // not from a buffer padded with zeros.
  TCurveFit far;
  Enter(far, {{1000, 5}, {1001, 7}, {1002, 9}});
  double k, d, q;
  far.CalcLinFit(k, d, q);
  EXPECT_NEAR(k, 2, 1e-9);
  // These points lie on y = 2x - 1995, since 2 * 1000 - 1995 = 5.
  EXPECT_NEAR(d, -1995, 1e-6);
  EXPECT_NEAR(q, 1, 1e-12);
}

TEST(CurveFit, RemoveKeepsOrderAndSums) {
  TCurveFit cf;
  for (int i = 1; i <= 300; ++i) cf.EnterStatValue(i, 2.0 * i + 1);
  // Index 1 removes the first point (x = 1). Indices 0 and 400 lie outside 1..300 and leave the
  // data unchanged.
  cf.RemoveStatValue(1);
  cf.RemoveStatValue(0);
  cf.RemoveStatValue(400);
  ASSERT_EQ(cf.NumData(), 299);
  // The later points each move down one place, so position i now holds x = i + 1.
  for (int i = 1; i <= 299; ++i) ASSERT_EQ(cf.GetDataX(i), i + 1);
  // Reading past the last point returns 0.
  EXPECT_EQ(cf.GetDataX(300), 0);
  // The mean of x = 2..300 is (2 + 300) / 2 = 151, so the statistics reflect the removal.
  EXPECT_NEAR(cf.GetMeanX(), 151, 1e-12);
  double k, d, q;
  cf.CalcLinFit(k, d, q);
  EXPECT_NEAR(k, 2, 1e-12);
  EXPECT_NEAR(d, 1, 1e-9);
}

TEST(CurveFit, LinearAndPolynomialAgreeWithGsl) {
  // A fixed seed makes the 200 noisy samples of a cubic on [-3, 3) the same on every run.
  std::mt19937 rng(5);
  std::normal_distribution<double> noise(0, 0.3);
  const int n = 200;
  std::vector<double> x(n), y(n);
  TCurveFit cf;
  for (int i = 0; i < n; ++i) {
    x[i] = -3 + 6.0 * i / n;
    y[i] = 0.5 - 1.2 * x[i] + 0.7 * x[i] * x[i] - 0.05 * x[i] * x[i] * x[i] + noise(rng);
    cf.EnterStatValue(x[i], y[i]);
  }
  double c0, c1, cov00, cov01, cov11, sumsq;
  // gsl_fit_linear returns intercept c0 and slope c1, which are compared with d and k.
  gsl_fit_linear(x.data(), 1, y.data(), 1, n, &c0, &c1, &cov00, &cov01, &cov11, &sumsq);
  double k, d, q;
  cf.CalcLinFit(k, d, q);
  EXPECT_NEAR(k, c1, 1e-12 * std::fabs(c1));
  EXPECT_NEAR(d, c0, 1e-12 * std::fabs(c0) + 1e-13);

  for (int order : {2, 3, 6}) {
    const int p = order + 1;
    gsl_matrix* X = gsl_matrix_alloc(n, p);
    gsl_vector* Y = gsl_vector_alloc(n);
    gsl_vector* C = gsl_vector_alloc(p);
    gsl_matrix* cov = gsl_matrix_alloc(p, p);
    for (int i = 0; i < n; ++i) {
      // The design matrix has columns x^0 .. x^order, the same basis as coef[j].
      // gsl_multifit_linear returns the coefficients and their covariance, and the square roots of
      // its diagonal are the reference for se.
      for (int j = 0; j < p; ++j) gsl_matrix_set(X, i, j, std::pow(x[i], j));
      gsl_vector_set(Y, i, y[i]);
    }
    double chisq;
    gsl_multifit_linear_workspace* w = gsl_multifit_linear_alloc(n, p);
    gsl_multifit_linear(X, Y, C, cov, &chisq, w);
    std::vector<double> coef(p), se(p), coefC(p), seC(p);
    bool sing = true;
    ASSERT_TRUE(cf.CalcPolyFit(order, coef, q, sing, se));
    EXPECT_FALSE(sing);
    double xc = 0, qc;
    ASSERT_TRUE(cf.CalcCenteredPolyFit(order, coefC, xc, qc, sing, seC));
    // The plain and centred fits describe the same curve, so their q values must agree.
    EXPECT_NEAR(q, qc, 1e-12);
    for (int j = 0; j < p; ++j) {
      double want = gsl_vector_get(C, j), wse = std::sqrt(gsl_matrix_get(cov, j, j));
      EXPECT_NEAR(coef[j], want, 1e-9 * (1 + std::fabs(want))) << order << " " << j;
      EXPECT_NEAR(se[j], wse, 1e-8 * wse) << order << " " << j;
    }
    // The centred fit is in powers of (x - xc): expand back and compare.
    double probe = 1.7, a = 0, b = 0;
    // Horner's rule evaluates both polynomials at the same x, the centred one in powers of probe -
    // xc.
    for (int j = p - 1; j >= 0; --j) {
      a = a * probe + coef[j];
      b = b * (probe - xc) + coefC[j];
    }
    EXPECT_NEAR(a, b, 1e-10);
    gsl_multifit_linear_free(w);
    gsl_matrix_free(X);
    gsl_matrix_free(cov);
    gsl_vector_free(Y);
    gsl_vector_free(C);
  }
}

TEST(CurveFit, LinearisableCurvesRecoverTheirParameters) {
  struct Case {
    const char* name;
    double (*f)(double);
    void (TCurveFit::*fit)(double&, double&, double&) const;
    double k, d;
  };
  // Each case lists a function with known k and d, the fit that linearises it, and those expected
  // values. For example, x / (2x + 4) inverts to 1/y = 4/x + 2, so k = 4 and d = 2.
  const Case cases[] = {
      {"recilin", [](double x) { return 1 / (0.5 * x + 2); }, &TCurveFit::CalcReciLinFit, 0.5, 2},
      {"hyperbol", [](double x) { return 3 / x + 1; }, &TCurveFit::CalcHyperbolFit, 3, 1},
      {"recihyperbol", [](double x) { return x / (2 * x + 4); }, &TCurveFit::CalcReciHyperbolFit, 4, 2},
      {"log", [](double x) { return 2 * std::log(x) - 1; }, &TCurveFit::CalcLogFit, 2, -1},
      {"recilog", [](double x) { return 1 / (0.3 * std::log(x) + 1); }, &TCurveFit::CalcReciLogFit, 0.3, 1},
      {"power", [](double x) { return 1.5 * std::pow(x, 0.8); }, &TCurveFit::CalcPowerFit, 0.8, 1.5},
      {"exp", [](double x) { return 2 * std::exp(-0.4 * x); }, &TCurveFit::CalcExponentialFit, -0.4, 2},
  };
  for (const auto& c : cases) {
    TCurveFit cf;
    // Twenty exact samples at x = 0.25 .. 5. All x are positive, so every logarithm and reciprocal
    // is defined.
    for (int i = 1; i <= 20; ++i) cf.EnterStatValue(0.25 * i, c.f(0.25 * i));
    double k, d, q;
    (cf.*c.fit)(k, d, q);
    EXPECT_NEAR(k, c.k, 1e-10) << c.name;
    EXPECT_NEAR(d, c.d, 1e-10) << c.name;
    EXPECT_NEAR(q, 1, 1e-10) << c.name;
  }
  TCurveFit g;
  // 21 samples of 3 exp(-(x - 0.5)^2 / (2 * 1.2^2)) at x = -4 .. 4 in steps of 0.4.
  for (int i = -10; i <= 10; ++i) g.EnterStatValue(i * 0.4, 3 * std::exp(-(i * 0.4 - 0.5) * (i * 0.4 - 0.5) / (2 * 1.2 * 1.2)));
  double A, mu, sigma, q;
  g.CalcGaussFit(A, mu, sigma, q);
  EXPECT_NEAR(A, 3, 1e-10);
  EXPECT_NEAR(mu, 0.5, 1e-10);
  EXPECT_NEAR(sigma, 1.2, 1e-10);
  TCurveFit h;
  // Samples y = 2 * 1.3^x * x^-0.7 at x = 0.5 .. 7.5, from which the fit must recover a = 2, b =
  // 1.3 and c = -0.7.
  for (int i = 1; i <= 15; ++i) h.EnterStatValue(i * 0.5, 2 * std::pow(1.3, i * 0.5) * std::pow(i * 0.5, -0.7));
  double a, b, cc;
  h.CalcHoerlFit(a, b, cc, q);
  EXPECT_NEAR(a, 2, 1e-9);
  EXPECT_NEAR(b, 1.3, 1e-10);
  EXPECT_NEAR(cc, -0.7, 1e-10);
  // A negative x anywhere makes the logarithmic fits meaningless.
  TCurveFit bad;
  Enter(bad, {{-1, 1}, {2, 3}, {3, 4}});
  double k, d;
  // The point at x = -1 makes CalcLogFit throw. Only the x flag is set in ErrorSet, because every
  // y is positive.
  EXPECT_EQ(Message([&] { bad.CalcLogFit(k, d, q); }), "CalcLogFit: some x values are zero or negative");
  EXPECT_TRUE(bad.ErrorSet().test(cfeXLE0));
  EXPECT_FALSE(bad.ErrorSet().test(cfeYLE0));
}

TEST(CurveFit, RankStatisticsAndAngles) {
  TCurveFit cf;
  // Of the 15 pairs, (1,2)-(2,1) and (3,4)-(4,3) are discordant, the two points at x = 5 tie in x
  // only, and the other 12 are concordant.
  Enter(cf, {{1, 2}, {2, 1}, {3, 4}, {4, 3}, {5, 6}, {5, 7}});
  int64_t c, d, ty, tx;
  cf.BasicRankCounts(c, d, ty, tx);
  EXPECT_EQ(c, 12);
  EXPECT_EQ(d, 2);
  EXPECT_EQ(ty, 0);
  EXPECT_EQ(tx, 1);
  double prob;
  double tau = cf.KendallsTau(prob);
  // The expected value is (c - d) / sqrt((c + d + ty) * (c + d + tx)) with the counts above.
  EXPECT_NEAR(tau, 10 / std::sqrt(14.0 * 15.0), 1e-15);
  EXPECT_GT(prob, 0);
  EXPECT_LT(prob, 0.1);
  // Gamma ignores ties: (c - d) / (c + d) = 10 / 14.
  EXPECT_NEAR(cf.GetKruskalGamma(), 10.0 / 14, 1e-15);
  // Ranks x: 1 2 3 4 5.5 5.5, y: 2 1 4 3 5 6 -> Dsq = 1+1+1+1+.25+.25, Tx = 0.5.
  double F = 6 * 35, Tx = 0.5;
  EXPECT_NEAR(cf.GetSpearman(), (F - 6 * (4.5 + Tx)) / std::sqrt((F - 12 * Tx) * F), 1e-14);
  TCurveFit ang;
  // On the circle, 350 and 10 degrees average to 0 rather than the arithmetic 180. The result may
  // come out just below 360, which the check also accepts.
  Enter(ang, {{350, 0}, {10, 0}});
  double m = ang.GetMeanXDegrees();
  EXPECT_TRUE(m < 1e-9 || m > 360 - 1e-9) << m;
  // With no data the angular mean is 0.
  EXPECT_EQ(TCurveFit().GetMeanXDegrees(), 0);
}

TEST(CurveFit, AnovaOfAPerfectFit) {
  TCurveFit cf;
  // The points lie on y = x. The total sum of squares about the mean 3 is 4 + 1 + 1 + 4 = 10, and
  // the residual is 0.
  Enter(cf, {{1, 1}, {2, 2}, {4, 4}, {5, 5}});
  int32_t dfreg, dfres, dftot;
  double ssres, ssreg, sstot, msres, msreg, f;
  // Four points give dftot = 3, and a line with an intercept leaves dfres = 2. With a zero
  // residual, F is reported as 1E10.
  cf.CalcAnovaReg(1, true, dfreg, dfres, dftot, ssres, ssreg, sstot, msres, msreg, f);
  EXPECT_EQ(dftot, 3);
  EXPECT_EQ(dfres, 2);
  EXPECT_EQ(ssres, 0);
  EXPECT_EQ(f, 1E10);
  EXPECT_NEAR(sstot, 10, 1e-12);
}

TEST(CurveFit, AscRoundTripAndBadFilesLeaveTheFitAlone) {
  // The process id in the directory name keeps concurrent runs of this test apart.
  auto dir = std::filesystem::temp_directory_path() / ("qel_cf_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  TCurveFit cf;
  Enter(cf, {{1.5, -2}, {2.25, 3e5}, {-7, 0.125}});
  std::string f = (dir / "pts.asc").string();
  // An empty return string means the export succeeded.
  EXPECT_EQ(cf.ExportAsASC(f, "line one\nline two", 4), "");
  TCurveFit back;
  // This point is gone after import, because ImportASC replaces the data and leaves only the three
  // exported points.
  back.EnterStatValue(99, 99);
  ASSERT_EQ(back.ImportASC(f), 0);
  ASSERT_EQ(back.NumData(), 3);
  EXPECT_EQ(back.GetDataX(2), 2.25);
  EXPECT_EQ(back.GetDataY(2), 3e5);
  EXPECT_NEAR(back.GetMeanX(), cf.GetMeanX(), 1e-15);
  std::ifstream in(f, std::ios::binary);
  std::string first;
  std::getline(in, first);
  // The two comment lines are joined with a space into the first line. Lines end in CR LF, so
  // getline keeps the \r.
  EXPECT_EQ(first, "line one line two\r");

  struct Bad { const char* text; int32_t rc; };
  const Bad bad[] = {
      {"c\r\n2\r\n3\r\nFALSE TRUE FALSE\r\nx y\r\n1 2\r\n3 4\r\n", 250},        // truncated
      {"c\r\n2\r\n2\r\nFALSE TRUE FALSE\r\nx y\r\n1 2\r\n3 abc\r\n", 250},      // not a number
      {"c\r\n2\r\n1\r\nFALSE TRUE FALSE\r\nx y\r\n1 nan\r\n", 250},            // not finite
      {"c\r\n2\r\n1\r\nTRUE FALSE FALSE\r\nq 1 2\r\n", 251},                    // row attribute
      {"c\r\n2\r\n1\r\nFALSE FALSE FALSE TRUE\r\n1 2\r\n", -7},                 // fourth flag
      {"c\r\nx\r\n1\r\nFALSE FALSE FALSE\r\n1 2\r\n", 255},                     // header
  };
  // Each malformed file must return its listed code and leave the three imported points untouched.
  for (const auto& b : bad) {
    { std::ofstream o(f, std::ios::binary); o << b.text; }
    EXPECT_EQ(back.ImportASC(f), b.rc) << b.text;
    EXPECT_EQ(back.NumData(), 3);
    EXPECT_EQ(back.GetDataX(2), 2.25);
  }
  { std::ofstream o(f, std::ios::binary); o << "c\r\n3\r\n1\r\nFALSE FALSE FALSE\r\n1 2 3\r\n"; }
  // Three data columns throw instead of returning a code.
  EXPECT_EQ(Message([&] { back.ImportASC(f); }),
            "TCurveFit.ImportASC: number of columns must be 2 (is actually 3).");
  { std::ofstream o(f, std::ios::binary); o << "c\r\n2\r\n2\r\nTRUE FALSE TRUE\r\n1 \"a b\" 5 6\r\n2 bee 7 8\r\n"; }
  // This file, with extra leading fields in each row, still imports two points, the second with y
  // = 8.
  ASSERT_EQ(back.ImportASC(f), 0);
  EXPECT_EQ(back.NumData(), 2);
  EXPECT_EQ(back.GetDataY(2), 8);
  // A path under a missing directory makes ExportAsASC return error text.
  EXPECT_NE(cf.ExportAsASC((dir / "no" / "such" / "dir.asc").string(), "", 3), "");
  std::filesystem::remove_all(dir);
}

TEST(CurveFit, Splines) {
  TCurveFit cf;
  // The knots lie on f(x) = x^3 - 2x, and the clamped ends use its true slopes f'(0) = -2 and
  // f'(4.5) = 3 * 4.5^2 - 2.
  for (double x : {0.0, 1.0, 2.5, 3.0, 4.5}) cf.EnterStatValue(x, x * x * x - 2 * x);
  cf.SetNatural1(false);
  cf.SetNaturalN(false);
  cf.SetY1Dash(-2);
  cf.SetYNDash(3 * 4.5 * 4.5 - 2);
  // A clamped spline with the true end slopes reproduces a cubic.
  for (double x : {0.3, 1.7, 2.9, 4.0}) EXPECT_NEAR(cf.CubicSpline(x), x * x * x - 2 * x, 1e-12);
  cf.SetNatural1(true);
  cf.SetNaturalN(true);
  EXPECT_NEAR(cf.CubicSpline(2.5), 2.5 * 2.5 * 2.5 - 5, 1e-12);  // interpolates the knots
  // Heavy smoothing tends to the least-squares line; none interpolates.
  TCurveFit s;
  Enter(s, {{0, 1}, {1, 3}, {2, 2}, {3, 5}, {4, 4}, {5, 6}});
  double k, d, q, der;
  bool ok;
  s.CalcLinFit(k, d, q);
  // A huge smoothing weight flattens the spline to the least-squares line, so the value and slope
  // at 2.2 match k * 2.2 + d and k.
  s.SetSplineSmoothing(1e9);
  EXPECT_NEAR(s.SmoothedSpline(2.2, der, ok), k * 2.2 + d, 1e-6);
  EXPECT_TRUE(ok);
  EXPECT_NEAR(der, k, 1e-6);
  s.SetSplineSmoothing(0);
  // With no smoothing the spline passes through the data, and (3, 5) is a knot.
  EXPECT_NEAR(s.SmoothedSpline(3, der, ok), 5, 1e-12);
  TCurveFit dup;
  Enter(dup, {{1, 1}, {1, 2}, {2, 3}});
  // Two points at x = 1 make the smoothed spline report ok = false, while CubicSpline throws.
  dup.SmoothedSpline(1, der, ok);
  EXPECT_FALSE(ok);
  EXPECT_THROW(dup.CubicSpline(1), EQELMath2Error);
}

TEST(SignalFilters, SavitzkyGolayAndErrors) {
  QEL_vector::TVector src, dst;
  EXPECT_TRUE(src.Resize(40));
  EXPECT_TRUE(dst.Resize(40));
  // Quadratic data pass the quadratic/cubic smoother unchanged and give the
  // exact second derivative.
  for (int i = 1; i <= 40; ++i) src.SetVal(i, 0.5 * i * i - 3 * i + 2);
  for (int w = 5; w <= 25; w += 2) {
    PolynomialSmooth(&src, 1, 40, &dst, w);
    // Only indices h + 1 .. 40 - h are compared, because the first and last h outputs are copies
    // of their neighbours.
    for (int i = w / 2 + 1; i <= 40 - w / 2; ++i) ASSERT_NEAR(dst.GetVal(i), src.GetVal(i), 1e-9) << w << " " << i;
    SecondDeriv(&src, 1, 40, &dst, w);
    ASSERT_NEAR(dst.GetVal(20), 1, 1e-9) << w;
    FirstDeriv(&src, 1, 40, &dst, w);
    ASSERT_NEAR(dst.GetVal(20), 20 - 3, 1e-9) << w;  // slope of the parabola at 20
  }
  // With range 11..20 and W = 3, output position 2 is the window around source 12. The edge
  // positions 1 and 10 copy positions 2 and 9.
  MovingAverageSmooth(&src, 11, 20, &dst, 3);
  EXPECT_NEAR(dst.GetVal(2), (src.GetVal(11) + src.GetVal(12) + src.GetVal(13)) / 3, 1e-12);
  EXPECT_EQ(dst.GetVal(1), dst.GetVal(2));
  EXPECT_EQ(dst.GetVal(10), dst.GetVal(9));
  WeightedAverageSmooth(&src, 1, 40, &dst, 3);
  // W = 3 gives the weights 1, 2, 1 over 4.
  EXPECT_NEAR(dst.GetVal(5), (src.GetVal(4) + 2 * src.GetVal(5) + src.GetVal(6)) / 4, 1e-12);
  // A window above 25, an even window, a window below 3, a range shorter than the window and a
  // null vector each throw with their own text.
  EXPECT_EQ(Message([&] { PolynomialSmooth(&src, 1, 40, &dst, 27); }),
            "PolynomialSmooth: length of polynomial is out of range");
  EXPECT_EQ(Message([&] { PolynomialSmooth(&src, 1, 40, &dst, 6); }), "PolynomialSmooth: length of polynomial must be odd");
  EXPECT_EQ(Message([&] { MovingAverageSmooth(&src, 1, 40, &dst, 2); }),
            "MovingAverageSmooth: length of smoothing window is out of range");
  EXPECT_EQ(Message([&] { FirstDeriv(&src, 5, 8, &dst, 5); }),
            "FirstDeriv: specified range for calculation is smaller than the length of the polynomial");
  EXPECT_EQ(Message([&] { SecondDeriv(nullptr, 5, 8, &dst, 5); }),
            "SecondDeriv: either SourceVec or DestVec is undefined");
}

TEST(SignalFilters, PseudoInverseOfRankDeficientAndWideMatrices) {
  // Two shapes are tested: a 4 x 3 matrix with entries r + c, which has rank 2, and a wide 2 x 3
  // matrix.
  for (auto [m, n] : {std::pair{4, 3}, std::pair{2, 3}}) {
    QEL_matrix::TMatrix A, P;
    A.Resize(n, m);
    for (int r = 1; r <= m; ++r)
      for (int c = 1; c <= n; ++c) A.SetVal(c, r, r + c * (m == 4 ? 1.0 : 0.5 * r));
    // Threshold 0 selects the default cutoff.
    ASSERT_TRUE(PseudoInverse(&A, &P, 0));
    ASSERT_EQ(P.NrOfRows(), n);
    // The pseudo-inverse of an m x n matrix is n x m.
    ASSERT_EQ(P.NrOfColumns(), m);
    // A P A = A holds for any pseudo-inverse.
    for (int r = 1; r <= m; ++r)
      for (int c = 1; c <= n; ++c) {
        double s = 0;
        for (int k = 1; k <= n; ++k)
          for (int l = 1; l <= m; ++l) s += A.GetVal(k, r) * P.GetVal(l, k) * A.GetVal(c, l);
        EXPECT_NEAR(s, A.GetVal(c, r), 1e-10);
      }
  }
}

}  // namespace
