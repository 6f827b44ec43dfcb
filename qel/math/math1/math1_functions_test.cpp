/*
 * Checks the elementary functions of math1 against a reference table and hand-picked cases.
 * LoadReferences reads QEL_DATA_DIR/math1/reference.txt, and UlpError turns each result's distance
 * from the reference value into units of the last place. The first test compares that error with a
 * per-function limit and prints the worst error seen for each name. The other tests check the
 * exact messages of EMathError and EQELMath1Error on bad arguments, the range of Factorial, the
 * small helpers, Polynomial orders and DistFromRect.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <qel/math/math1/math1.h>
#include <qel/platform/sysutils/sysutils.h>

namespace {

using namespace QEL_math1;
using QEL_platform::EMathError;

// One line of the mpmath reference table: function, arguments, value.
struct Reference {
  std::string name;
  std::vector<double> args;
  // Kept as long double so the reference keeps more digits than a double; Factorial results are
  // measured at long double precision.
  long double value;
};

std::vector<Reference> LoadReferences() {
  // A file that cannot be opened gives an empty table rather than an error; the size assertion in
  // the test catches that.
  std::ifstream in(std::string(QEL_DATA_DIR) + "/math1/reference.txt");
  std::vector<Reference> table;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Reference r;
    fields >> r.name;
    std::vector<std::string> words;
    for (std::string w; fields >> w;) words.push_back(w);
    // Every word after the name except the last is an argument; the last word is the expected
    // value.
    for (size_t i = 0; i + 1 < words.size(); ++i) r.args.push_back(std::strtod(words[i].c_str(), nullptr));
    // strtold, not strtod, so the value keeps long double precision.
    r.value = std::strtold(words.back().c_str(), nullptr);
    table.push_back(r);
  }
  return table;
}

// |got - want| in units of the last place of T at want. The reference has
// 30 digits, so for doubles its own rounding to long double is negligible;
// for long double results it adds at most half a unit.
template <typename T>
long double UlpError(T got, long double want) {
  // A zero reference has no last place to scale by, so only an exact zero passes.
  if (want == 0) return got == 0 ? 0 : INFINITY;
  T w = static_cast<T>(want);
  // The gap from |w| up to the next representable T; for w = 1.0 as a double that gap is 2^-52.
  T ulp = std::nextafter(std::fabs(w), std::numeric_limits<T>::infinity()) - std::fabs(w);
  // Below the smallest normal value the spacing of T is the fixed denorm_min.
  if (std::fabs(w) > 0 && std::fabs(w) < std::numeric_limits<T>::min()) ulp = std::numeric_limits<T>::denorm_min();
  // The difference is taken in long double, so for double results it is not rounded again at
  // double precision.
  return std::fabs(static_cast<long double>(got) - want) / ulp;
}

TEST(ElementaryFunctions, AgreeWithTheMpmathReference) {
  const std::vector<Reference> table = LoadReferences();
  ASSERT_GT(table.size(), 2000u) << "data/math1/reference.txt is missing or short";
  using Fn = std::function<double(const std::vector<double>&)>;
  // Maps each function name in the table to a callable and its error limit in ulp. Factorial is
  // handled on its own because it takes an integer and returns long double.
  const std::map<std::string, std::pair<Fn, double>> functions = {
      // name -> (our function, the largest error in units of the last place)
      {"lg", {[](auto& a) { return lg(a[0]); }, 1}},
      {"ld", {[](auto& a) { return ld(a[0]); }, 1}},
      {"sinh", {[](auto& a) { return QEL_math1::sinh(a[0]); }, 2}},
      {"cosh", {[](auto& a) { return QEL_math1::cosh(a[0]); }, 2}},
      {"tgh", {[](auto& a) { return tgh(a[0]); }, 2}},
      {"tg", {[](auto& a) { return tg(a[0]); }, 2.5}},
      {"cot", {[](auto& a) { return cot(a[0]); }, 2.5}},
      {"EuclideanDistance", {[](auto& a) { return EuclideanDistance(a[0], a[1], a[2], a[3]); }, 1}},
  };
  std::map<std::string, long double> worst;
  for (const Reference& r : table) {
    long double err;
    double limit;
    if (r.name == "Factorial") {
      err = UlpError(Factorial(static_cast<int32_t>(r.args[0])), r.value);
      // The running product rounds n - 1 times; the errors partly cancel.
      limit = 32;
    } else {
      auto f = functions.find(r.name);
      // A name in the table without an entry here stops the test, so new reference rows cannot be
      // skipped silently.
      ASSERT_NE(f, functions.end()) << r.name;
      err = UlpError(f->second.first(r.args), r.value);
      limit = f->second.second;
    }
    EXPECT_LE(err, limit) << r.name << "(" << r.args[0] << ") want " << r.value;
    // worst[r.name] starts at 0 the first time a name is seen.
    worst[r.name] = std::max(worst[r.name], err);
  }
  for (const auto& [name, err] : worst) std::printf("worst error of %-18s %6.2Lf ulp\n", name.c_str(), err);
  // Each mapped function and Factorial must occur in the table at least once.
  EXPECT_EQ(worst.size(), functions.size() + 1);
}

TEST(ElementaryFunctions, DomainErrors) {
  struct Case {
    std::function<double()> call;
    const char* message;
  };
  const Case cases[] = {
      {[] { return lg(0); }, "logarithm: invalid argument"},
      {[] { return lg(-1); }, "logarithm: invalid argument"},
      {[] { return ld(-0.0); }, "logarithm: invalid argument"},
      {[] { return ld(-INFINITY); }, "logarithm: invalid argument"},
      {[] { return cot(0); }, "cotangens overflow"},
      {[] { return cot(-0.0); }, "cotangens overflow"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const EMathError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // Exact powers give exact logarithms.
  EXPECT_EQ(lg(1000), 3);
  // 1e-300 is only the nearest double to 10^-300, yet lg must still give -300 exactly. 0x1p-1074
  // is the smallest subnormal.
  EXPECT_EQ(lg(1e-300), -300);
  EXPECT_EQ(ld(1024), 10);
  EXPECT_EQ(ld(0x1p-1074), -1074);
  // The hyperbolic functions keep their digits near 0 and their range far out.
  EXPECT_EQ(QEL_math1::sinh(1e-300), 1e-300);
  EXPECT_EQ(tgh(-1e-300), -1e-300);
  EXPECT_EQ(tgh(800), 1);
  // exp(710) overflows a double, but cosh(710), about e^710 / 2, still lies below DBL_MAX.
  EXPECT_TRUE(std::isfinite(QEL_math1::cosh(710)));
  // NaN passes through tg without raising an error.
  EXPECT_TRUE(std::isnan(tg(NAN)));
}

TEST(ElementaryFunctions, FactorialRangeAndErrors) {
  EXPECT_EQ(Factorial(0), 1);
  EXPECT_EQ(Factorial(1), 1);
  // 20! is below 2^64, so the product is exact.
  EXPECT_EQ(Factorial(20), 2432902008176640000.0L);  // exact: fits the 64-bit mantissa
  const long double f1000 = Factorial(1000);
  EXPECT_TRUE(std::isfinite(f1000));
  EXPECT_GT(f1000, static_cast<long double>(DBL_MAX));
  // 1000! exceeds DBL_MAX and is representable only in long double; its decimal logarithm is about
  // 2567.6.
  EXPECT_NEAR(static_cast<double>(std::log10(f1000)), 2567.6046442221327, 1e-12);
  // 1001 is the first argument rejected as too big, and any negative argument, INT32_MIN included,
  // is rejected as negative.
  for (auto [n, message] : {std::pair{-1, "Factorial: negative argument"},
                            std::pair{INT32_MIN, "Factorial: negative argument"},
                            std::pair{1001, "Factorial: argument too big"}}) {
    try {
      Factorial(n);
      ADD_FAILURE() << n;
    } catch (const EQELMath1Error& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
}

TEST(ElementaryFunctions, SmallHelpers) {
  EXPECT_EQ(Min(1, -2), -2);
  EXPECT_EQ(Max(1, -2), 1);
  // Signum(0) is 1, not 0.
  EXPECT_EQ(Signum(0), 1);
  EXPECT_EQ(Signum(-0.5), -1);
  struct Bounds {
    double x, b1, b2;
    bool within;
  };
  // The bounds may come in either order and are inclusive (2 within 2..0); NaN is never within.
  for (const Bounds& b : {Bounds{1, 0, 2, true}, Bounds{1, 2, 0, true}, Bounds{2, 2, 0, true},
                          Bounds{-0.1, 2, 0, false}, Bounds{3, 0, 2, false}, Bounds{NAN, 0, 2, false}})
    EXPECT_EQ(WithinBounds(b.x, b.b1, b.b2), b.within) << b.x << " " << b.b1 << " " << b.b2;
  // Bilinear interpolation hits the corners and is linear along the edges.
  EXPECT_EQ(InterpolZofXYRect(1, 2, 3, 4, 0, 0), 1);
  EXPECT_EQ(InterpolZofXYRect(1, 2, 3, 4, 0, 1), 2);
  EXPECT_EQ(InterpolZofXYRect(1, 2, 3, 4, 1, 0), 3);
  EXPECT_EQ(InterpolZofXYRect(1, 2, 3, 4, 1, 1), 4);
  EXPECT_EQ(InterpolZofXYRect(1, 2, 3, 4, 0.5, 0.5), 2.5);
  EXPECT_EQ(EuclideanDistance(1e300, 0, -1e300, 0), 2e300);  // the squares would overflow
  EXPECT_EQ(EuclideanDistance(1, 2, 4, 6), 5);
}

TEST(ElementaryFunctions, PolynomialOrdersAndErrors) {
  // Coefficients run from the constant term upwards.
  const std::vector<double> c = {1, -3, 0, 2};  // 1 - 3x + 2x^3
  // 1 - 3*2 + 2*8 = 11. Order 1 uses only 1 - 3x, giving 1 - 6 = -5.
  EXPECT_EQ(Polynomial(c, 3, 2), 11);
  EXPECT_EQ(Polynomial(c, 1, 2), -5);  // only the first two coefficients
  EXPECT_EQ(Polynomial(c, 0, 1e300), 1);
  EXPECT_EQ(Polynomial(c, 3, 0), 1);
  // The order must lie in 0..size-1; order 4 with four coefficients is already rejected.
  for (int32_t order : {-1, 4, INT32_MAX}) {
    try {
      Polynomial(c, order, 1);
      ADD_FAILURE() << order;
    } catch (const EQELMath1Error& e) {
      EXPECT_EQ(e.Message(), "Polynomial: invalid order of polynomial");
    }
  }
  // An empty coefficient list is rejected even at order 0.
  EXPECT_THROW(Polynomial(std::span<const double>(), 0, 1), EQELMath1Error);
}

TEST(ElementaryFunctions, DistFromRect) {
  const QEL_platform::TRect r{10, 20, 30, 40};  // Left, Top, Right, Bottom
  struct Case {
    int32_t x, y, distance;
  };
  // The distance is measured to the nearest point of the rectangle and is 0 inside and on the
  // edges. At a corner: dx 3, dy 4 gives 5, and dx 10, dy 20 gives the square root of 500,
  // reported as 22. Distances beyond the int32_t range are clamped to INT32_MAX.
  const Case cases[] = {
      {20, 30, 0},  {20, 5, 15},  {20, 50, 10}, {20, 20, 0},  {10, 30, 0},  // inside, above, below, edges
      {0, 30, 10},  {45, 30, 15}, {30, 30, 0},                              // left, right, right edge
      {7, 16, 5},   {34, 43, 5},  {11, 0, 20},  {0, 0, 22},                 // corners: 3-4-5, sqrt 500
      {INT32_MIN, INT32_MIN, INT32_MAX},                                    // far away: clamped
  };
  for (const Case& c : cases) EXPECT_EQ(DistFromRect({c.x, c.y}, r), c.distance) << c.x << " " << c.y;
}

}  // namespace
