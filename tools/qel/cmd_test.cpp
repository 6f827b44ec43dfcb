// qel test: statistical tests on columns of numbers: two-sample t (Welch,
// pooled or paired), Mann-Whitney U, Shapiro-Wilk, Kolmogorov-Smirnov with
// Lilliefors' p-value, and the Grubbs and Dixon outlier tests. Prints the
// statistic and its p-value, one TAB-separated record per line.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <qel/math/statis/distrib.h>
#include <qel/math/statis/stattests.h>
#include <qel/math/vector/vector.h>
#include "command.h"
#include "options.h"
#include "numcolumns.h"

namespace qel_tool {

namespace {

using namespace QEL_statis;
using QEL_vector::TVector;

// Parses a test name, its options and one or two files, loads the needed columns into TVectors,
// runs the chosen QEL_statis test and prints each result as a name TAB value record through Put.
// Two-sample tests take column --column of two files, or columns 1 and 2 of one file, read row by
// row as pairs when --paired is given. Errors raised while reading or testing end the command with
// their message on standard error and status 1.
void Put(const char* name, double v) { std::printf("%s\t%s\n", name, NumText(v).c_str()); }

// Resizes v to the length of x first, because the copy writes through v.Data() with no bound of
// its own.
void Fill(TVector& v, const std::vector<double>& x) {
  (void)v.Resize(static_cast<int32_t>(x.size()));
  std::copy(x.begin(), x.end(), v.Data());
}

// The values of column col (1-based) of a numeric table, missing cells left
// out and counted on standard error; an error when the table has no such
// column.
std::vector<double> Column(const std::string& file, int col) {
  const QEL_datatable::TNumTable t = QEL_datatable::ReadNumTable(file);
  if (col > t.NumCols) throw EQELStatisError(file + ": no column " + std::to_string(col));
  int leftOut = 0;
  // The cells FiniteColumn leaves out are counted in leftOut, which LeftOutNote turns into the
  // note on standard error.
  std::vector<double> v = FiniteColumn(t, col, &leftOut);
  std::cerr << LeftOutNote("test", file, leftOut, "cell");
  return v;
}

// Columns 1 and 2 of one table as pairs: a row missing either value is left
// out whole, so that the pairs stay pairs.
void PairedColumns(const std::string& file, std::vector<double>& x, std::vector<double>& y) {
  const QEL_datatable::TNumTable t = QEL_datatable::ReadNumTable(file);
  if (t.NumCols < 2) throw EQELStatisError(file + ": no column 2");
  int leftOut = 0;
  // Cell takes the column first, then the row; e.g. a row with a blank second cell adds 1 to
  // leftOut and neither value, so x and y keep equal lengths.
  for (int r = 1; r <= t.NumRows; ++r) {
    const double a = t.Cell(1, r), b = t.Cell(2, r);
    if (std::isfinite(a) && std::isfinite(b)) {
      x.push_back(a);
      y.push_back(b);
    } else {
      ++leftOut;
    }
  }
  std::cerr << LeftOutNote("test", file, leftOut, "row");
}

int Run(const Args& args) {
  std::string test;
  std::vector<std::string> files;
  bool paired = false, pooled = false, oneSided = false;
  double alpha = 0.05;
  int column = 1;
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& a = args[k];
    if (a == "--paired") paired = true;
    else if (a == "--pooled") pooled = true;
    else if (a == "--one-sided") oneSided = true;
    else if (a == "--alpha" || a == "--column") {
      if (k + 1 >= args.size()) return UsageError("test: " + a + " needs a value");
      if (a == "--alpha") {
        alpha = ReadReal(args[++k], 0, 1, a);
        if (alpha <= 0 || alpha >= 1) throw TUsageError("--alpha needs a number between 0 and 1, exclusive");
      } else {
        // Column numbers run from 1 to 2^20; one beyond the table's columns is caught later, when
        // Column reads the file.
        column = static_cast<int>(ReadInt(args[++k], 1, 1 << 20, a));
      }
    } else if (a.size() > 1 && a[0] == '-') {
      return UsageError("test: unknown option '" + a + "'");
    } else if (test.empty()) {
      test = a;
    } else {
      files.push_back(a);
    }
  }
  static const std::vector<std::string> kTests = {"ttest", "mwu", "sw", "ks", "grubbs", "dixon"};
  if (std::find(kTests.begin(), kTests.end(), test) == kTests.end())
    return UsageError("test needs one of ttest, mwu, sw, ks, grubbs, dixon");
  // Only ttest and mwu compare two samples; every other test takes exactly one file.
  const bool twoSample = test == "ttest" || test == "mwu";
  if (files.empty() || files.size() > 2 || (!twoSample && files.size() != 1))
    return UsageError("test " + test + (twoSample ? " needs FILE1 FILE2 (or one FILE with two columns)" : " needs one FILE"));
  try {
    TVector a, b;
    if (twoSample) {
      if (files.size() == 2) {
        Fill(a, Column(files[0], column));
        Fill(b, Column(files[1], column));
      } else if (paired) {
        std::vector<double> x, y;
        PairedColumns(files[0], x, y);
        Fill(a, x);
        Fill(b, y);
      } else {
        // This case uses columns 1 and 2 whatever --column says.
        Fill(a, Column(files[0], 1));
        Fill(b, Column(files[0], 2));
      }
    } else {
      Fill(a, Column(files[0], column));
    }
    if (test == "ttest") {
      double m1, m2, s1, s2, t, df, p;
      int32_t n;
      // --paired outranks --pooled; with neither, the test for unequal variances runs.
      TtTestVersion v = paired ? ttPaired : (pooled ? ttHomoScedastic : ttHeteroScedastic);
      Perform2SampleTTest(&a, &b, v, oneSided, m1, m2, s1, s2, t, df, p, n);
      Put("t", t); Put("df", df); Put("p", p);
      Put("mean1", m1); Put("mean2", m2); Put("sd1", s1); Put("sd2", s2);
    } else if (test == "mwu") {
      double p, U = PerformMannWhitneyUTest(&a, &b, oneSided, p);
      Put("U", U); Put("p", p);
    } else if (test == "sw") {
      double W, p;
      int32_t rc = ShapiroWilkTest(&a, 0, W, p);
      // Return codes 1 and 2 are reported as a sample size outside 3 to 5000; any other code still
      // prints W and p.
      if (rc == 1 || rc == 2) throw EQELStatisError("Shapiro-Wilk needs 3 to 5000 values");
      Put("W", W); Put("p", p);
    } else if (test == "ks") {
      const int32_t n = a.NrOfElem();
      if (n < 2) throw EQELStatisError("the test needs two values or more");
      // The p-value comes separately from n and D through LillieforsPValue.
      double D = PerformLillieforsTest(&a, false);
      Put("D", D);
      Put("p", LillieforsPValue(n, D));
    } else if (test == "grubbs") {
      double G;
      int32_t ix = GrubbsTest(&a, alpha, G);
      const int32_t n = a.NrOfElem();
      // Two-sided p-value from the t statistic behind G (Bonferroni bound).
      double t2 = n * (n - 2.0) * G * G / ((n - 1.0) * (n - 1.0) - n * G * G);
      // t2 turns G back into a squared t value; e.g. n = 10, G = 2 gives 320 / (81 - 40) ≈ 7.80,
      // so t ≈ 2.79 with 8 degrees of freedom, and p is twice n times the t integral at minus that
      // root, capped at 1. A non-positive t2 gives p = 1.
      double p = t2 > 0 ? std::min(1.0, 2.0 * n * tDistriIntegral(-std::sqrt(t2), n - 2)) : 1.0;
      Put("G", G); Put("p", p); Put("critical", GrubbsCriticalValues(n, alpha, true));
      std::printf("outlier\t%d\n", ix);
    } else {
      // The nine tabled levels in ascending order; the bound loop below stops at the first match,
      // so this order makes it the smallest.
      static const TSignifLevelEx levels[9] = {Dot001, Dot002, Dot005, Dot010, Dot020, Dot050, Dot100, Dot200, Dot500};
      TSignifLevelEx level = Dot050;
      // alpha must equal a tabled level within 1e-12; e.g. --alpha 0.05 picks Dot050, while 0.03
      // leaves the Dot050 default in level and the check below rejects it.
      for (TSignifLevelEx l : levels)
        if (std::fabs(NumericSigLevel[l] - alpha) < 1e-12) level = l;
      if (std::fabs(NumericSigLevel[level] - alpha) > 1e-12)
        throw EQELStatisError("the Dixon table has the levels 0.001 0.002 0.005 0.01 0.02 0.05 0.1 0.2 0.5");
      double r;
      int32_t ix = DeanDixonTest(&a, level, r);
      // The table gives the p-value only as a bound: the smallest tabled
      // level whose critical value the ratio exceeds.
      double bound = 1;
      // Scanning from 0.001 upward, the first level whose critical value r exceeds gives the
      // bound; if r exceeds none, bound stays 1.
      for (TSignifLevelEx l : levels)
        if (r > DeanDixonCriticalValues(a.NrOfElem(), l)) { bound = NumericSigLevel[l]; break; }
      Put("r", r); Put("p_below", bound); Put("critical", DeanDixonCriticalValues(a.NrOfElem(), level));
      std::printf("outlier\t%d\n", ix);
    }
  } catch (const std::exception& e) {
    // Errors derived from std::exception, from reading the files or from the tests, end the
    // command here with status 1.
    std::cerr << "qel test: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

const CommandRegistrar test_command(
    {"test", "test ttest|mwu|sw|ks|grubbs|dixon [OPTIONS] FILE [FILE2]",
     "statistic and p-value; options --paired --pooled --one-sided --alpha A --column N", Run});

}  // namespace

}  // namespace qel_tool
