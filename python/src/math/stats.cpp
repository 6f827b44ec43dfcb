// qel.stats: two-sample and normality tests, polynomial fits and the
// distribution functions, on NumPy arrays.
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include <qel/math/fit/curvefit.h>
#include <qel/math/statis/distrib.h>
#include <qel/math/statis/stattests.h>
#include <qel/math/vector/vector.h>

#include "common/arrays.h"
#include "common/records.h"

namespace qel_python {

namespace {

using QEL_qelbase::EQELStatisError;
using QEL_vector::TVector;

// Record types for the result tuples, set by BindStats when the module is built. The functions
// below call them as constructors, so the arguments each one passes must follow the field order
// given there.
py::handle ttest_type, mannwhitney_type, shapiro_type, lilliefors_type, polyfit_type;

// A sample: 1-D, finite, at least n values.
TVector Sample(py::handle obj, const char* what, size_t n) {
  // Conversion and checks run first, with the GIL held, because they read the Python object; each
  // failure raises ValueError naming the argument by what.
  const Doubles a = AsReal(obj, what, 1);
  RequireFinite(a, what);
  RequireAtLeast(a, n, what);
  return TVector(std::span<const double>(a.data(), static_cast<size_t>(a.size())));
}

// Maps alternative to the one-sided flag of the library tests. Only 'two-sided' (false) and
// 'greater' (true) are accepted; anything else, 'less' included, raises ValueError.
bool OneSided(const std::string& alternative) {
  if (alternative == "two-sided") return false;
  if (alternative == "greater") return true;
  throw py::value_error("alternative: 'two-sided' or 'greater', not '" + alternative + "'");
}

// kind selects the library's test version. It is checked before alternative and before the samples
// are converted, so a bad keyword raises even when the data are also bad.
py::object TTest(py::handle a, py::handle b, const std::string& kind, const std::string& alternative) {
  QEL_statis::TtTestVersion version;
  if (kind == "welch") version = QEL_statis::ttHeteroScedastic;
  else if (kind == "pooled") version = QEL_statis::ttHomoScedastic;
  else if (kind == "paired") version = QEL_statis::ttPaired;
  else throw py::value_error("kind: 'welch', 'pooled' or 'paired', not '" + kind + "'");
  const bool one_sided = OneSided(alternative);
  // Each sample needs at least two values.
  const TVector x = Sample(a, "a", 2), y = Sample(b, "b", 2);
  // Only the paired version needs equal lengths; welch and pooled accept samples of different
  // sizes.
  if (version == QEL_statis::ttPaired && x.NrOfElem() != y.NrOfElem())
    throw py::value_error("paired t-test: a has " + std::to_string(x.NrOfElem()) + " values, b " +
                          std::to_string(y.NrOfElem()));
  double m1, m2, s1, s2, t, df, p;
  int32_t n;
  {
    // The GIL is released only around the library call, where x and y are plain vectors and no
    // Python object is touched. It is taken back when unlocked leaves scope, before the result
    // record is built.
    py::gil_scoped_release unlocked;
    QEL_statis::Perform2SampleTTest(&x, &y, version, one_sided, m1, m2, s1, s2, t, df, p, n);
  }
  // Of the outputs, only t, df, p and the two means reach Python, in the order of the TTest
  // fields.
  return ttest_type(t, df, p, m1, m2);
}

py::object MannWhitney(py::handle a, py::handle b, const std::string& alternative) {
  const bool one_sided = OneSided(alternative);
  // One value per sample is the least accepted.
  const TVector x = Sample(a, "a", 1), y = Sample(b, "b", 1);
  double u, p;
  {
    py::gil_scoped_release unlocked;
    u = QEL_statis::PerformMannWhitneyUTest(&x, &y, one_sided, p);
  }
  return mannwhitney_type(u, p);
}

py::object Shapiro(py::handle obj) {
  // Both ends of 3..5000 are checked here, before the library call, so either violation raises
  // ValueError.
  const TVector x = Sample(obj, "x", 3);
  if (x.NrOfElem() > 5000) throw py::value_error("shapiro: at most 5000 values");
  double w, p;
  {
    py::gil_scoped_release unlocked;
    QEL_statis::ShapiroWilkTest(&x, 0, w, p);
  }
  return shapiro_type(w, p);
}

py::object Lilliefors(py::handle obj) {
  TVector x = Sample(obj, "x", 6);
  double d, p;
  {
    py::gil_scoped_release unlocked;
    // The p-value comes from the sample size and the distance d; both steps run without the GIL.
    d = QEL_statis::PerformLillieforsTest(&x, false);
    p = QEL_statis::LillieforsPValue(x.NrOfElem(), d);
  }
  return lilliefors_type(d, p);
}

py::object PolyFit(py::handle x_obj, py::handle y_obj, int degree) {
  // Checked first, so the uint8_t cast and the vector sizes below stay small; degree 3, for
  // example, gives four coefficients.
  if (degree < 0 || degree > 20) throw py::value_error("degree: 0..20");
  const Doubles x = AsReal(x_obj, "x", 1), y = AsReal(y_obj, "y", 1);
  RequireFinite(x, "x");
  RequireFinite(y, "y");
  if (x.size() != y.size())
    throw py::value_error("x has " + std::to_string(x.size()) + " values, y " + std::to_string(y.size()));
  // A degree-d polynomial has d+1 coefficients and needs at least that many points, so degree 2
  // needs 3. x and y are already known to be equal in length.
  RequireAtLeast(x, static_cast<size_t>(degree) + 1, "x");
  std::vector<double> c(degree + 1), se(degree + 1);
  double r2;
  bool ok, singular;
  {
    py::gil_scoped_release unlocked;
    QEL_math2::TCurveFit fit;
    // Every point is entered before the fit. Indexing y by the size of x is valid because the
    // sizes were compared above.
    for (py::ssize_t i = 0; i < x.size(); ++i) fit.EnterStatValue(x.data()[i], y.data()[i]);
    // CalcPolyFit runs under the lock from SharedStateLock, so fits from different threads run one
    // at a time. The lock is taken after the GIL is released, so a thread waiting for it does not
    // stall other Python threads. It is released at the end of the block, before the GIL is
    // reacquired.
    std::lock_guard hooks(SharedStateLock());
    ok = fit.CalcPolyFit(static_cast<uint8_t>(degree), c, r2, singular, se);
  }
  // Thrown after the block has closed, so the GIL is held again when the exception reaches
  // pybind11.
  if (!ok) throw QEL_qelbase::EQELMath2Error("polyfit: the decomposition did not converge");
  return polyfit_type(ToArray(std::move(c)), ToArray(std::move(se)), r2);
}

// Degrees of freedom that must be whole numbers.
int32_t WholeDf(double df, const char* what) {
  // The negated test also rejects NaN, which fails every comparison, and 2e9 keeps the cast below
  // the int32_t maximum. For example, 2.5 floors to 2, differs from itself and raises; 7.0 returns
  // 7.
  if (!(df >= 1 && df <= 2e9) || df != std::floor(df))
    throw py::value_error(std::string(what) + ": degrees of freedom must be a whole number >= 1");
  return static_cast<int32_t>(df);
}

void BindDistributions(py::module_& m) {
  using namespace pybind11::literals;
  // Wraps each scalar lambda in py::vectorize, so the Python function accepts array-likes and
  // broadcasts them elementwise; args are the keyword names. An exception thrown for any one
  // element ends the whole call.
  const auto ufunc = [&](const char* name, auto f, const char* doc, auto... args) {
    m.def(name, py::vectorize(f), args..., doc);
  };
  ufunc("norm_pdf", [](double x) { return QEL_statis::nDistriDensity(x); },
        "Standard normal density at x (array-like, broadcast).", "x"_a);
  ufunc("norm_cdf", [](double x) { return QEL_statis::nDistriIntegral(x); },
        "Standard normal distribution function P(Z <= x) from the incomplete gamma function (1e-8 relative).",
        "x"_a);
  ufunc("norm_ppf", [](double p) {
          // The negated range test rejects 0, 1 and NaN. At 0 and 1 the normal quantile would be
          // infinite.
          if (!(p > 0 && p < 1)) throw py::value_error("norm_ppf: p must lie in (0, 1)");
          return QEL_statis::nDistriQuantile(p);
        },
        "Standard normal quantile: the x with norm_cdf(x) = p, p in (0, 1) (1e-8 relative).", "p"_a);
  ufunc("t_pdf", [](double x, double df) { return QEL_statis::tDistriDensity(x, WholeDf(df, "t_pdf")); },
        "Student's t density with df degrees of freedom (whole numbers).", "x"_a, "df"_a);
  // t_cdf and t_ppf pass df on as a real number. The t and chi-square densities, the chi-square
  // and F functions go through WholeDf and raise for fractional df.
  ufunc("t_cdf", [](double x, double df) { return QEL_statis::tDistriIntegralReal(x, df); },
        "Student's t distribution function P(T <= x) for real df > 0, to about 1e-13 relative.", "x"_a, "df"_a);
  ufunc("t_ppf", [](double p, double df) { return QEL_statis::tDistriQuantileReal(p, df); },
        "Student's t quantile for p in [0, 1] and real df > 0 (p = 0 and 1 give -inf and inf).", "p"_a, "df"_a);
  ufunc("chi2_pdf", [](double x, double df) { return QEL_statis::Chi2DistriDensity(x, WholeDf(df, "chi2_pdf")); },
        "Chi-square density with df degrees of freedom (whole numbers).", "x"_a, "df"_a);
  ufunc("chi2_cdf", [](double x, double df) { return QEL_statis::chi2DistriIntegral(x, WholeDf(df, "chi2_cdf")); },
        "Chi-square distribution function P(X <= x), to about 1e-13 relative.", "x"_a, "df"_a);
  ufunc("chi2_ppf", [](double p, double df) { return QEL_statis::chi2DistriQuantile(p, WholeDf(df, "chi2_ppf")); },
        "Chi-square quantile for p in [0, 1] (p = 1 gives inf).", "p"_a, "df"_a);
  ufunc("f_pdf",
        [](double x, double d1, double d2) {
          // dfn is checked before dfd, and both report the same function name in the error.
          return QEL_statis::FDistriDensity(x, WholeDf(d1, "f_pdf"), WholeDf(d2, "f_pdf"));
        },
        "F density with dfn and dfd degrees of freedom (whole numbers).", "x"_a, "dfn"_a, "dfd"_a);
  ufunc("f_cdf",
        [](double x, double d1, double d2) {
          return QEL_statis::FDistriIntegral(x, WholeDf(d1, "f_cdf"), WholeDf(d2, "f_cdf"));
        },
        "F distribution function P(X <= x), to about 1e-12 relative.", "x"_a, "dfn"_a, "dfd"_a);
  ufunc("f_ppf",
        [](double p, double d1, double d2) {
          return QEL_statis::FDistriQuantile(p, WholeDf(d1, "f_ppf"), WholeDf(d2, "f_ppf"));
        },
        "F quantile for p in [0, 1] (p = 1 gives inf).", "p"_a, "dfn"_a, "dfd"_a);
}

}  // namespace

// Creates the five result record types before defining the functions that return them, then adds
// the tests, the fit and the distribution functions.
void BindStats(py::module_& m) {
  using namespace pybind11::literals;
  ttest_type = MakeRecordType(m, "TTest", {"t", "df", "p", "mean1", "mean2"},
                              "Result of ttest: the t statistic, its degrees of freedom (real for Welch's test), "
                              "the p-value and the two sample means.");
  mannwhitney_type = MakeRecordType(m, "MannWhitney", {"u", "p"},
                                    "Result of mannwhitney: U of the first sample (pairs with a > b, ties counting "
                                    "one half) and the p-value.");
  shapiro_type = MakeRecordType(m, "Shapiro", {"w", "p"}, "Result of shapiro: the W statistic and its p-value.");
  lilliefors_type = MakeRecordType(m, "Lilliefors", {"d", "p"},
                                   "Result of lilliefors: the Kolmogorov-Smirnov distance of the standardised "
                                   "sample from N(0, 1) and its p-value.");
  polyfit_type = MakeRecordType(m, "PolyFit", {"coef", "stderr", "r2"},
                                "Result of polyfit: coef[j] multiplies x**j (lowest power first), stderr their "
                                "standard errors from the residual variance, r2 the coefficient of determination.");
  // py::kw_only makes kind and alternative keyword-only, with 'welch' and 'two-sided' as their
  // defaults.
  m.def("ttest", &TTest, "a"_a, "b"_a, py::kw_only(), "kind"_a = "welch", "alternative"_a = "two-sided",
        "Two-sample t-test of the means of a and b.\n\n"
        "kind: 'welch' (unequal variances, real degrees of freedom), 'pooled' (equal variances) or 'paired'\n"
        "(a and b of equal length). alternative: 'two-sided' or 'greater' (mean of a larger). Exact p-values\n"
        "from Student's t. Returns TTest(t, df, p, mean1, mean2); NaN or infinity raise ValueError.");
  m.def("mannwhitney", &MannWhitney, "a"_a, "b"_a, py::kw_only(), "alternative"_a = "two-sided",
        "Mann-Whitney U test of a against b: exact distribution for small samples (with ties up to 60 values),\n"
        "the normal approximation with tie and continuity corrections beyond. Returns MannWhitney(u, p).");
  m.def("shapiro", &Shapiro, "x"_a,
        "Shapiro-Wilk test of normality (Royston's algorithm, 3 <= n <= 5000). Returns Shapiro(w, p).");
  m.def("lilliefors", &Lilliefors, "x"_a,
        "Lilliefors test of normality (n >= 6): Kolmogorov-Smirnov distance of the standardised sample and\n"
        "Dallal and Wilkinson's p-value approximation (two to three digits). Returns Lilliefors(d, p).");
  m.def("polyfit", &PolyFit, "x"_a, "y"_a, "degree"_a,
        "Least-squares polynomial of the given degree through (x, y) by singular value decomposition.\n\n"
        "Returns PolyFit(coef, stderr, r2) with coef[j] the coefficient of x**j (lowest first; np.polyval\n"
        "wants coef[::-1]).");
  // The distribution functions go into the same stats submodule as the tests.
  BindDistributions(m);
}

}  // namespace qel_python
