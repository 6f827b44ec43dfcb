// Special functions and probability distributions of the statistics module.
//
// Two families live here:
//
// * The classic routines (LnGamma, IncompleteGamma, IncompleteBeta, Erf,
//   the normal distribution, Weibull, hypergeometric, Fisher's z). Their
//   methods are the textbook ones and stay as they are so that results are
//   reproducible: Lanczos' six-term log-gamma (about 2e-10 relative), the
//   series / continued fraction of the incomplete gamma and the continued
//   fraction of the incomplete beta, both stopped at 1e-8 relative, and the
//   normal quantile by bisection to 1e-8 relative in the tail probability.
//   Measured against Boost.Math: LnGamma 7e-10, IncompleteGamma 1.3e-8,
//   IncompleteBeta 3e-9 (parameters up to a few thousand; the 100-term
//   fraction falls short beyond), Erf 6e-10, ErfApprox 8e-8 absolute,
//   nDistriIntegral 1.1e-8 down to -38, nDistriQuantile 1.6e-8.
//   Two of them are hardened: the normal distribution function takes the
//   upper incomplete gamma directly for negative arguments, so the lower
//   tail keeps its relative accuracy down to the underflow limit instead of
//   dissolving in 1 - P; and the normal quantile solves in the smaller tail,
//   widens its bracket until it holds the root and stops after a bounded
//   number of steps, so every p in (0, 1) ends, 1e-300 included.
//
// * The chi-square, F and Student t densities, distribution functions and
//   quantiles, built to full double accuracy: within 1e-13 relative in the
//   body and 1e-12 in either tail down to 1e-300, for degrees of freedom 1
//   up to 10^6 (measured against Boost.Math: t 2e-13, chi-square 6e-13,
//   F 9e-13; F with both df near 10^6 is so steep that rounding the
//   argument alone costs about 2e-13). The regularised incomplete gamma and beta come
//   from the series or Lentz's continued fraction with their power prefix
//   x^a e^-x / Gamma(a+1) and x^a (1-x)^b / B(a, b) taken as saddle-point
//   densities (Stirling's error term plus the deviance x ln(x/m) + m - x),
//   which keeps large parameters free of the cancellation of log-gamma
//   differences. For a large first beta parameter with the other at most
//   1000 and x near 1, the continued fraction would cancel; there DiDonato
//   and Morris' asymptotic expansion in the incomplete gamma takes over. The cost grows like sqrt(df) only near the centre of very
//   large df (about 10 us at df = 10^6). Quantiles run a safeguarded Newton
//   iteration on the logarithm of the smaller tail in the logarithm of the
//   variable, started from the classic normal-approximation guesses; they
//   converge in 3 to 6 steps.
//
// Degrees of freedom <= 0, p outside [0, 1] and NaN arguments raise
// EQELStatisError ("<routine>: <reason>"), except where a routine names its
// own result for bad input (the classic ones return 0 or -1 as listed).
#pragma once

#include <cstdint>

#include <qel/base/qelbase/qelbase.h>

namespace QEL_statis {

using QEL_qelbase::EQELStatisError;

// ---- Classic special functions ---------------------------------------------

// ln Gamma(x) by Lanczos' six coefficients (relative error about 2e-10);
// 0 for x <= 0.
double LnGamma(double x);
// Binomial coefficient rounded from exp(LnGamma...); 0 for n < 0, k < 0 or
// n < k. LnBinomCoeff gives the logarithm, -1 for the same bad arguments.
int32_t BinomCoeff(int32_t n, int32_t k);
double LnBinomCoeff(int32_t n, int32_t k);
// ln B(a, b); 0 if a < 0 or b < 0.
double LnBeta(double a, double b);

// Regularised lower incomplete gamma P(a, x) (series below a + 1, continued
// fraction above, 1e-8 relative; the series stops after a bounded number of
// terms). 0 for x <= 0 or a <= 0; 1 for x = +infinity.
double IncompleteGamma(double x, double a);
// Regularised incomplete beta I_x(a, b) by the continued fraction of at
// most 100 terms (1e-8 relative where it converges, less for large a, b);
// 0 for x < 0 and 1 for x > 1.
double IncompleteBeta(double x, double a, double b);

// erf(x) = sign(x) P(1/2, x^2), accurate to about 1e-8 relative.
double Erf(double x);
// The 10-term Chebyshev fit of erfc in the exponent (absolute error below
// 1.2e-7).
double ErfApprox(double x);

// ---- Normal, Weibull, hypergeometric, Fisher ---------------------------------

double nDistriDensity(double x);
// Standard normal distribution function from the incomplete gamma: 1e-8
// relative in either tail, 0 only below about -38.5.
double nDistriIntegral(double x);
// Inverse of nDistriIntegral by bisection (1e-8 relative in the smaller
// tail probability, about 1e-9 relative in z); 0 for p <= 0 or p >= 1.
double nDistriQuantile(double p);

// Shape x^(Shape-1)/Scale^Shape exp(-(x/Scale)^Shape); 0 for x <= 0 or
// Scale <= 0.
double WeibullDensity(double x, double Shape, double Scale);
// Probability of k marked items in a sample of nsample drawn without
// replacement from npop items of which round(npop p) are marked.
double HyperGeoDistriDensity(double p, int32_t npop, int32_t nsample, int32_t k);

// Fisher's z of a correlation coefficient in (-1, 1) and its inverse.
double FisherTransform(double r);
double FisherTransformInv(double z);
// Half width of the normal confidence interval of a mean.
double ConfidenceInterval(double Alpha, double StdDev, int32_t n);
// Fisher's separation (Mean1 - Mean2)^2 / (StdDev1^2 + StdDev2^2), the
// divisor kept at 1e-6 or above.
double CalcFishQ(double Mean1, double Mean2, double StdDev1, double StdDev2);

// ---- Chi-square, F and Student t at full double accuracy ---------------------
//
// "Integral" is the lower distribution function P(X <= x). The quantiles
// return x with Integral(x) = p; p = 0 and p = 1 give the ends of the
// support (0 or -infinity, +infinity).

double Chi2DistriDensity(double x, int32_t df);
double chi2DistriIntegral(double x, int32_t df);
double chi2DistriQuantile(double p, int32_t df);

double FDistriDensity(double x, int32_t df1, int32_t df2);
double FDistriIntegral(double x, int32_t df1, int32_t df2);
double FDistriQuantile(double p, int32_t df1, int32_t df2);

double tDistriDensity(double x, int32_t df);
double tDistriIntegral(double x, int32_t df);
double tDistriQuantile(double p, int32_t df);

// The same for real degrees of freedom (Welch's test needs them); df > 0.
double tDistriIntegralReal(double x, double df);
double tDistriQuantileReal(double p, double df);

// The regularised incomplete gamma and beta at full double accuracy, each
// returning the lower value and its complement (both to full relative
// accuracy, whichever is small). For the beta, y must be 1 - x; passing it
// separately keeps the digits of x close to 1.
void RegularizedGamma(double a, double x, double& P, double& Q);
void RegularizedBeta(double a, double b, double x, double y, double& I, double& Ic);

}  // namespace QEL_statis
