// Special functions and distributions against Boost.Math on grids that
// reach into both tails.
#include <qel/math/statis/distrib.h>

#include <gtest/gtest.h>

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <boost/math/special_functions/gamma.hpp>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace QEL_statis;
namespace bm = boost::math;

// Exact equality is tested first, so equal infinities count as error 0 instead of NaN from inf -
// inf. A zero reference falls back to the absolute size of got.
double RelErr(double got, double want) {
  if (got == want) return 0;
  if (want == 0) return std::fabs(got);
  return std::fabs(got - want) / std::fabs(want);
}

// Tracks the worst relative error of one function and where it happened.
struct Worst {
  explicit Worst(std::string n) : name(std::move(n)) {}
  std::string name;
  double err = 0;
  std::string where;
  void Add(double got, double want, const std::string& at) {
    double e = RelErr(got, want);
    // Written as !(e <= err) so that a NaN error also takes the worst slot; the later EXPECT_LT
    // then fails, because NaN < limit is false.
    if (!(e <= err)) { err = e; where = at; }
  }
  // Runs when the test body ends, after its EXPECT_LT checks, so the report line follows any
  // failure messages.
  ~Worst() { std::printf("worst %-28s %.3g at %s\n", name.c_str(), err, where.c_str()); }
};

// std::to_string prints six fixed decimals, so very small arguments such as 1e-300 show as
// 0.000000 in the report.
std::string At(double a, double b) { return std::to_string(a) + ", " + std::to_string(b); }

// Degrees of freedom from 1 up to 10^6, so the code is checked both near the small-df forms and in
// the near-normal limit.
const std::vector<int> kDF = {1, 2, 3, 4, 5, 7, 10, 17, 30, 50, 100, 1000, 10000, 100000, 1000000};
// Tail probabilities from the body out to 1e-300.
const std::vector<double> kProbs = {0.5, 0.4, 0.25, 0.1, 0.05, 0.01, 1e-3, 1e-5, 1e-8, 1e-12,
                                    1e-20, 1e-50, 1e-100, 1e-200, 1e-300};

// Each point x comes from Boost's quantile at probability p, taken in the lower tail or, with
// complement, in the upper tail. Only positive finite x are used.
TEST(ExactDistributions, ChiSquareMatchesBoostInBodyAndTails) {
  Worst body{"chi2 body"}, tail{"chi2 tails"}, dens{"chi2 density"}, quant{"chi2 quantile"};
  for (int df : kDF) {
    bm::chi_squared_distribution<double> d(df);
    for (double p : kProbs) {
      for (bool upper : {false, true}) {
        double x = upper ? bm::quantile(bm::complement(d, p)) : bm::quantile(d, p);
        if (!(x > 0) || !std::isfinite(x)) continue;
        double want = bm::cdf(d, x);
        // The CDF is checked only at lower-tail points; at upper-tail points its value lies within
        // p of 1. Points with p >= 1e-3 count as body, the rest as tails.
        if (!upper) (p >= 1e-3 ? body : tail).Add(chi2DistriIntegral(x, df), want, At(x, df));
        dens.Add(Chi2DistriDensity(x, df), bm::pdf(d, x), At(x, df));
        double pp = upper ? 1 - p : p;
        if (upper && p < 1e-15) continue;  // 1 - p is 1 in doubles
        // At an upper point x belongs to the exact p, but the function receives the rounded 1 - p,
        // so the reference quantile is recomputed at that same pp.
        double xq = upper ? bm::quantile(d, pp) : x;
        quant.Add(chi2DistriQuantile(pp, df), xq, At(pp, df));
      }
    }
  }
  EXPECT_LT(body.err, 1e-13);
  EXPECT_LT(tail.err, 1e-10);
  EXPECT_LT(dens.err, 1e-12);
  EXPECT_LT(quant.err, 1e-12);
}

// Upper points use symmetry: x = -quantile(p) is the point whose upper tail has probability p.
TEST(ExactDistributions, StudentTMatchesBoostInBodyAndTails) {
  Worst body{"t body"}, tail{"t tails"}, dens{"t density"}, quant{"t quantile"};
  for (int df : kDF) {
    bm::students_t_distribution<double> d(df);
    for (double p : kProbs) {
      for (bool upper : {false, true}) {
        double x = upper ? -bm::quantile(d, p) : bm::quantile(d, p);
        if (!std::isfinite(x)) continue;
        double want = bm::cdf(d, x);
        // The CDF is compared only where it is at most 0.5 or |x| < 1. Elsewhere it is close to 1
        // and relative error says little.
        if (want <= 0.5 || std::fabs(x) < 1) (p >= 1e-3 ? body : tail).Add(tDistriIntegral(x, df), want, At(x, df));
        dens.Add(tDistriDensity(x, df), bm::pdf(d, x), At(x, df));
        // Below 1e-15 the value 1 - p rounds to 1 or loses most of p, so no upper quantile is
        // checked.
        if (upper && p < 1e-15) continue;
        double pp = upper ? 1 - p : p;
        quant.Add(tDistriQuantile(pp, df), bm::quantile(d, pp), At(pp, df));
      }
    }
  }
  EXPECT_LT(body.err, 1e-13);
  EXPECT_LT(tail.err, 1e-10);
  EXPECT_LT(dens.err, 1e-12);
  EXPECT_LT(quant.err, 1e-12);
}

// 8 by 8 pairs of degrees of freedom, from 1 to 10^6, each at seven lower-tail probabilities.
TEST(ExactDistributions, FisherFMatchesBoost) {
  Worst body{"F body"}, tail{"F tails"}, dens{"F density"}, quant{"F quantile"};
  const std::vector<int> dfs = {1, 2, 3, 5, 10, 40, 1000, 1000000};
  for (int m : dfs)
    for (int n : dfs) {
      bm::fisher_f_distribution<double> d(m, n);
      for (double p : {0.5, 0.1, 1e-3, 1e-8, 1e-30, 1e-100, 1e-300}) {
        double x;
        try {
          x = bm::quantile(d, p);
        } catch (const std::exception&) {
          continue;  // outside what the oracle can invert
        }
        if (!(x > 0) || !std::isfinite(x)) continue;
        (p >= 1e-3 ? body : tail).Add(FDistriIntegral(x, m, n), bm::cdf(d, x), At(m, n));
        dens.Add(FDistriDensity(x, m, n), bm::pdf(d, x), At(m, n));
        // The lower quantile is compared with the x that Boost inverted from p.
        quant.Add(FDistriQuantile(p, m, n), x, At(m, n));
        if (p >= 1e-15) quant.Add(FDistriQuantile(1 - p, m, n), bm::quantile(d, 1 - p), At(m, n));
      }
    }
  // With both degrees of freedom near 10^6 the function is so steep that
  // rounding the argument costs the oracle itself about 2.5e-13.
  EXPECT_LT(body.err, 1e-12);
  EXPECT_LT(tail.err, 1e-10);
  EXPECT_LT(dens.err, 1e-11);
  EXPECT_LT(quant.err, 1e-12);
}

// Arguments reach a = x = 5e5, where P and Q are both of moderate size and the series and
// continued fraction meet.
TEST(ExactDistributions, RegularisedGammaAndBetaKeepBothTails) {
  Worst g{"regularised gamma"}, b{"regularised beta"};
  for (double a : {0.5, 1.0, 3.5, 20.0, 500.0, 5e5})
    for (double x : {1e-3, 0.1, 1.0, 10.0, 100.0, 1000.0, 5e5, 5.02e5}) {
      double P, Q;
      RegularizedGamma(a, x, P, Q);
      double wp = bm::gamma_p(a, x), wq = bm::gamma_q(a, x);
      // References at or below 1e-300 are skipped, since subnormal or zero values make relative
      // error meaningless.
      if (wp > 1e-300) g.Add(P, wp, At(a, x));
      if (wq > 1e-300) g.Add(Q, wq, At(a, x));
    }
  for (double a : {0.5, 2.0, 30.0, 5e5})
    for (double bb : {0.5, 3.0, 5e5})
      for (double x : {1e-6, 0.01, 0.3, 0.5, 0.9, 0.999999}) {
        double I, Ic;
        RegularizedBeta(a, bb, x, 1 - x, I, Ic);
        double wi = bm::ibeta(a, bb, x), wc = bm::ibetac(a, bb, x);
        if (wi > 1e-300) b.Add(I, wi, At(a, bb));
        if (wc > 1e-300) b.Add(Ic, wc, At(a, bb));
      }
  EXPECT_LT(g.err, 1e-12);
  EXPECT_LT(b.err, 1e-11);
}

TEST(ExactDistributions, EndsAndBadArguments) {
  // The ends: probability 0 gives 0, probability 1 gives +infinity, and t at 0.5 gives exactly 0
  // by symmetry.
  EXPECT_EQ(chi2DistriQuantile(0, 3), 0);
  EXPECT_EQ(chi2DistriQuantile(1, 3), std::numeric_limits<double>::infinity());
  EXPECT_EQ(tDistriQuantile(0.5, 7), 0);
  EXPECT_EQ(tDistriQuantile(0, 7), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(tDistriIntegral(0, 4), 0.5);
  EXPECT_EQ(chi2DistriIntegral(-1, 4), 0);
  EXPECT_EQ(FDistriIntegral(std::numeric_limits<double>::infinity(), 2, 3), 1);
  // Zero or negative degrees of freedom, probabilities outside 0..1 and NaN arguments all throw
  // EQELStatisError.
  EXPECT_THROW(chi2DistriIntegral(1, 0), EQELStatisError);
  EXPECT_THROW(tDistriQuantile(0.3, -2), EQELStatisError);
  EXPECT_THROW(FDistriQuantile(1.5, 2, 3), EQELStatisError);
  EXPECT_THROW(tDistriQuantile(std::nan(""), 3), EQELStatisError);
  EXPECT_THROW(tDistriIntegral(std::nan(""), 3), EQELStatisError);
  try {
    chi2DistriQuantile(-0.1, 2);
    // FAIL is reached only if no exception was thrown; the catch then checks the exact message
    // text.
    FAIL();
  } catch (const EQELStatisError& e) {
    EXPECT_STREQ(e.what(), "chi2DistriQuantile: probability must be between 0 and 1");
  }
}

// ---- the classic routines ---------------------------------------------------------

TEST(ClassicFunctions, WorkedValues) {
  EXPECT_EQ(BinomCoeff(5, 2), 10);
  EXPECT_EQ(BinomCoeff(2, 5), 0);
  EXPECT_EQ(BinomCoeff(7, 7), 1);  // k = n is a choice, not an empty range
  EXPECT_EQ(BinomCoeff(7, 0), 1);
  EXPECT_NEAR(LnBinomCoeff(7, 7), 0, 1e-9);
  EXPECT_EQ(BinomCoeff(-1, 0), 0);
  EXPECT_EQ(LnBinomCoeff(2, 5), -1);
  EXPECT_EQ(BinomCoeff(30, 15), 155117520);
  // Non-positive arguments to LnGamma and LnBeta return 0 instead of throwing.
  EXPECT_EQ(LnGamma(0), 0);
  EXPECT_EQ(LnGamma(-3), 0);
  EXPECT_EQ(LnBeta(-1, 2), 0);
  EXPECT_EQ(Erf(0), 0);
  EXPECT_EQ(nDistriIntegral(0), 0.5);
  EXPECT_NEAR(nDistriQuantile(0.975), 1.959964, 1e-6);
  // Unlike tDistriQuantile, the normal quantile returns 0 at both ends 0 and 1, not an infinity.
  EXPECT_EQ(nDistriQuantile(1), 0);
  EXPECT_EQ(nDistriQuantile(0), 0);
  EXPECT_NEAR(FisherTransform(0.5), 0.5493061443340549, 1e-15);
  EXPECT_NEAR(FisherTransformInv(FisherTransform(0.3)), 0.3, 1e-15);
  // A large argument saturates to exactly 1.
  EXPECT_EQ(FisherTransformInv(1000), 1);
  EXPECT_EQ(IncompleteGamma(0, 2), 0);
  EXPECT_EQ(IncompleteGamma(2, 0), 0);
  // x outside 0..1 is clamped: below 0 it gives 0, above 1 it gives 1.
  EXPECT_EQ(IncompleteBeta(-0.1, 2, 3), 0);
  EXPECT_EQ(IncompleteBeta(1.1, 2, 3), 1);
  EXPECT_EQ(WeibullDensity(0, 2, 1), 0);
  EXPECT_EQ(WeibullDensity(1, 2, 0), 0);
  // Shape 2, scale 1 at x = 1.5 gives 2 * 1.5 * exp(-1.5^2).
  EXPECT_NEAR(WeibullDensity(1.5, 2, 1), 2 * 1.5 * std::exp(-2.25), 1e-15);
  EXPECT_NEAR(CalcFishQ(1, 3, 1, 1), 2, 1e-15);
  EXPECT_NEAR(CalcFishQ(1, 2, 0, 0), 1e6, 1e-6);
  // The same value as nDistriQuantile(0.975) above.
  EXPECT_NEAR(ConfidenceInterval(0.05, 2, 4), 1.959964, 1e-6);
}

TEST(ClassicFunctions, MessagesOfBadArguments) {
  struct Case { double p; int npop, nsample; const char* msg; };
  const Case cases[] = {
      {1.5, 10, 5, "HyperGeoDistriDensity: probability p must be between 0.0 and 1.0"},
      {0.5, 0, 5, "HyperGeoDistriDensity: npop must be greater than 0"},
      {0.5, 10, 11, "HyperGeoDistriDensity: nsample must not be greater than npop"},
      {0.5, 10, 0, "HyperGeoDistriDensity: nsample must not be less than 1"},
  };
  for (const auto& c : cases) {
    try {
      HyperGeoDistriDensity(c.p, c.npop, c.nsample, 1);
      // Reached only without a throw; the failure notes which message was expected, and the loop
      // goes on to the next case.
      ADD_FAILURE() << c.msg;
    } catch (const EQELStatisError& e) {
      EXPECT_STREQ(e.what(), c.msg);
    }
  }
  try {
    FisherTransform(1);
    FAIL();
  } catch (const EQELStatisError& e) {
    EXPECT_STREQ(e.what(), "FisherTransform: argument out of range");
  }
  EXPECT_THROW(IncompleteGamma(std::nan(""), 2), EQELStatisError);
  EXPECT_THROW(nDistriQuantile(std::nan("")), EQELStatisError);
}

TEST(ClassicFunctions, HypergeometricSumsToOne) {
  // 20 items, 8 marked (p = 0.4), samples of 6.
  double sum = 0;
  // k runs from -1 to 7, beyond the 0..6 that a sample of 6 allows, so both out-of-range k must
  // add 0.
  for (int k = -1; k <= 7; ++k) sum += HyperGeoDistriDensity(0.4, 20, 6, k);
  EXPECT_NEAR(sum, 1, 1e-8);
  // C(8,2) C(12,4) / C(20,6) = 28 * 495 / 38760, about 0.3576.
  EXPECT_NEAR(HyperGeoDistriDensity(0.4, 20, 6, 2), 28.0 * 495 / 38760, 1e-8);
  EXPECT_EQ(HyperGeoDistriDensity(0.4, 20, 6, 7), 0);
}

// The classic routines keep their textbook tolerance (1e-8); the grid
// reports how far they actually are from Boost, tails included.
TEST(ClassicFunctions, AccuracyAgainstBoost) {
  Worst lg{"LnGamma (abs/rel)"}, ig{"IncompleteGamma"}, ib{"IncompleteBeta"}, ef{"Erf"},
      ea{"ErfApprox (abs)"}, nd{"nDistriIntegral"}, nq{"nDistriQuantile"};
  for (double x : {0.1, 0.5, 1.0, 2.5, 7.0, 20.0, 100.0, 1e4})
    lg.Add(LnGamma(x), bm::lgamma(x), std::to_string(x));
  for (double a : {0.5, 1.0, 3.0, 10.0, 50.0})
    for (double x : {0.01, 0.5, 2.0, 8.0, 30.0, 80.0}) {
      double w = bm::gamma_p(a, x);
      // References at or below 1e-290 are skipped.
      if (w > 1e-290) ig.Add(IncompleteGamma(x, a), w, At(x, a));
    }
  for (double a : {0.5, 2.0, 10.0})
    for (double b : {0.5, 3.0, 20.0})
      for (double x : {0.01, 0.2, 0.5, 0.8, 0.99}) ib.Add(IncompleteBeta(x, a, b), bm::ibeta(a, b, x), At(a, b));
  for (double x : {-4.0, -1.0, -0.1, 0.3, 1.0, 2.5, 5.0}) {
    ef.Add(Erf(x), bm::erf(x), std::to_string(x));
    // ErfApprox is measured in absolute error, so this Worst slot is updated by hand instead of
    // through Add.
    double e = std::fabs(ErfApprox(x) - bm::erf(x));
    if (e > ea.err) { ea.err = e; ea.where = std::to_string(x); }
  }
  bm::normal_distribution<double> n01;
  // x = -37 reaches CDF values near the bottom of the double range.
  for (double x : {-37.0, -30.0, -20.0, -8.0, -3.0, -1.0, -0.2, 0.0, 0.5, 2.0, 6.0})
    nd.Add(nDistriIntegral(x), bm::cdf(n01, x), std::to_string(x));
  for (double p : {1e-300, 1e-100, 1e-20, 1e-10, 1e-9, 1e-5, 0.01, 0.3, 0.5, 0.7, 0.99, 1 - 1e-9, 1 - 1e-15})
    nq.Add(nDistriQuantile(p), bm::quantile(n01, p), std::to_string(p));
  EXPECT_LT(lg.err, 1e-9);
  EXPECT_LT(ig.err, 1e-7);
  EXPECT_LT(ef.err, 1e-7);
  EXPECT_LT(ea.err, 1.3e-7);
  EXPECT_LT(nd.err, 1e-7);
  EXPECT_LT(nq.err, 1e-8);
  EXPECT_LT(ib.err, 1e-6);
}

}  // namespace
