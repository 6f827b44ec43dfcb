// qel stats: the summary statistics of a column of numbers in a text file,
// computed by TVector: count, extremes, mean, standard deviation, quartiles,
// skewness, kurtosis and a text histogram on nice 1-2-5 bin edges.
//
// The file is a numeric table as ReadNumTable reads it: cells apart by commas,
// semicolons, or blanks and TABs, "#" comments, an optional row of column
// names. Missing cells of the chosen column are skipped and counted.
//
// With --tsv the output is for machines: one "name TAB value" record per
// line, numbers as the shortest text that reads back, then one
// "bin TAB low TAB high TAB count" record per histogram bin.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <qel/math/datatable/numtable.h>
#include <qel/math/datatable/records.h>
#include <qel/math/math1/math1_format.h>
#include <qel/math/math1/math1_round.h>
#include <qel/math/math1/math1_scan.h>
#include <qel/math/vector/vector.h>
#include <qel/platform/system/system.h>
#include "command.h"

namespace qel_tool {

namespace {

struct Column {
  std::vector<double> values;
  int64_t missing = 0;  // cells without a value
};

// The column called (or numbered) Wanted of the table in FileName.
Column ReadColumn(const std::string& FileName, const std::string& Wanted, char Separator) {
  QEL_datatable::TNumTableOptions options;
  options.Separator = Separator;
  const QEL_datatable::TNumTable table = QEL_datatable::ReadNumTable(FileName, options);
  const int index = QEL_datatable::FindNumTableColumn(table, Wanted);
  if (index == 0)
    throw QEL_datatable::EQELDataTableError(QEL_datatable::SourceNameOf(FileName) + ": no column '" + Wanted +
                                            "' (the table has " + std::to_string(table.NumCols) + ")");
  Column c;
  for (double x : table.Column(index))
    if (std::isnan(x))
      ++c.missing;
    else
      c.values.push_back(x);
  return c;
}

std::string Num(double x) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.10g", x);
  return buffer;
}

bool g_tsv = false;

void Line(const std::string& label, const std::string& value) {
  if (g_tsv)
    std::printf("%s\t%s\n", label.c_str(), value.c_str());
  else
    std::printf("%-10s %s\n", (label + ":").c_str(), value.c_str());
}

// Numbers for the reader: ten digits, or with --tsv the exact shortest text.
std::string Value(double x) { return g_tsv ? QEL_platform::ShortestStr(x) : Num(x); }

// Bins of a nice width (1, 2 or 5 times a power of ten) giving about
// `wanted` bins over [lo, hi]; the last bin holds hi. Constant data get
// one bin of width 1 around the value.
void PrintHistogram(const QEL_vector::TVector& v, double lo, double hi, int32_t wanted) {
  long double start, width;
  uint16_t minor;
  QEL_math1::CalcScalePars(wanted, lo, hi, start, width, minor);
  double first, step;
  int32_t bins;
  if (!(width > 0)) {
    first = lo - 0.5;
    step = 1;
    bins = 1;
  } else {
    step = static_cast<double>(width);
    first = static_cast<double>(std::floor(lo / width) * width);
    bins = static_cast<int32_t>(std::floor((hi - first) / step)) + 1;
  }
  QEL_vector::TIntVector histo;
  int32_t under, over, most;
  if (!v.Histogram(1, v.NrOfElem(), first, first + bins * step, step, &histo, under, over, most)) {
    if (!g_tsv) std::printf("histogram: not drawn (%d bins)\n", bins);
    return;
  }
  if (g_tsv) {
    for (int32_t k = 1; k <= bins; ++k)
      std::printf("bin\t%s\t%s\t%d\n", Value(first + (k - 1) * step).c_str(), Value(first + k * step).c_str(),
                  histo.GetVal(k));
    return;
  }
  std::printf("histogram:\n");
  std::vector<std::string> lows, highs;
  size_t wide = 0;
  for (int32_t k = 0; k < bins; ++k) {
    lows.push_back(Num(first + k * step));
    highs.push_back(Num(first + (k + 1) * step));
    wide = std::max({wide, lows.back().size(), highs.back().size()});
  }
  const int32_t kBar = 50;
  for (int32_t k = 1; k <= bins; ++k) {
    int32_t count = histo.GetVal(k);
    int32_t bar = most > 0 ? static_cast<int32_t>(std::lround(double(count) * kBar / most)) : 0;
    if (count > 0 && bar == 0) bar = 1;
    std::printf("  [%*s, %*s) %6d %s\n", int(wide), lows[k - 1].c_str(), int(wide), highs[k - 1].c_str(), count,
                std::string(static_cast<size_t>(bar), '#').c_str());
  }
  if (under + over > 0) std::printf("  outside the bins: %d\n", under + over);  // rounding at the edges only
}

int Run(const Args& args) {
  std::string column = "1";
  int32_t bins = 0;
  char separator = 0;
  std::string file;
  g_tsv = false;
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& a = args[k];
    auto number = [&](int32_t& target, int32_t lo, int32_t hi) {
      if (k + 1 >= args.size() || !QEL_math1::IsValidDecInt(args[k + 1])) return false;
      target = QEL_math1::StrToIntDefault(args[++k], 0);
      return target >= lo && target <= hi;
    };
    if (a == "--column") {
      if (k + 1 >= args.size() || args[k + 1].empty()) return UsageError("stats: --column needs a number from 1 or a name");
      column = args[++k];
    } else if (a == "--bins") {
      if (!number(bins, 1, 500)) return UsageError("stats: --bins needs a number from 1 to 500");
    } else if (a == "--tsv") {
      g_tsv = true;
    } else if (a == "--sep") {
      if (k + 1 >= args.size()) return UsageError("stats: --sep needs a character (or 'tab')");
      const std::string& sep = args[++k];
      if (sep == "tab" || sep == "\\t")
        separator = '\t';
      else if (sep.size() == 1 && sep != "\"" && sep != "#")
        separator = sep[0];
      else
        return UsageError("stats: --sep takes one character or 'tab', not '" + sep + "'");
    } else if (a.size() > 1 && a[0] == '-') {
      return UsageError("stats: unknown option '" + a + "'");
    } else if (!file.empty()) {
      return UsageError("stats takes one FILE");
    } else {
      file = a;
    }
  }
  if (file.empty()) return UsageError("stats needs a FILE ('-' for standard input)");

  Column c;
  try {
    c = ReadColumn(file, column, separator);
  } catch (const QEL_platform::Exception& e) {
    std::cerr << "qel stats: " << e.what() << "\n";
    return 1;
  }
  if (c.values.empty()) {
    std::cerr << "qel stats: " << QEL_datatable::SourceNameOf(file) << ": no numbers in column " << column << "\n";
    return 1;
  }
  QEL_vector::TVector v;
  const int32_t n = static_cast<int32_t>(c.values.size());
  if (!v.Resize(n)) return 1;
  std::copy(c.values.begin(), c.values.end(), v.Data());

  double lo, hi, mean, var, q1, q2, q3, skew, kurt;
  v.MinMax(1, n, lo, hi);
  v.MeanVar(1, n, mean, var);
  if (!v.Quartiles(1, n, q1, q2, q3)) return 1;  // never: the column holds numbers
  v.SkewKurt(1, n, skew, kurt);
  if (g_tsv) {
    Line("count", std::to_string(n));
    Line("missing", std::to_string(c.missing));
  } else {
    std::string skipped = c.missing == 0 ? ""
                          : " (" + std::to_string(c.missing) + (c.missing == 1 ? " missing cell" : " missing cells") +
                                " skipped)";
    Line("count", std::to_string(n) + skipped);
  }
  Line("minimum", Value(lo));
  Line("maximum", Value(hi));
  Line("mean", Value(mean));
  Line("sd", Value(std::sqrt(var)));
  Line("Q1", Value(q1));
  Line("median", Value(q2));
  Line("Q3", Value(q3));
  // Skewness and kurtosis need four values; --tsv then leaves them empty.
  Line("skewness", n < 4 ? (g_tsv ? "" : "- (fewer than 4 values)") : Value(skew));
  Line("kurtosis", n < 4 ? (g_tsv ? "" : "- (fewer than 4 values)") : Value(kurt) + (g_tsv ? "" : " (excess)"));
  if (bins == 0) bins = std::clamp(static_cast<int32_t>(std::ceil(std::log2(double(n)))) + 1, 1, 20);
  PrintHistogram(v, lo, hi, bins);
  return 0;
}

const CommandRegistrar stats_command(
    {"stats", "stats [--column N|NAME] [--bins N] [--sep C|tab] [--tsv] FILE",
     "summary statistics of a column of numbers: mean, sd, quartiles, skewness, kurtosis and a histogram", Run});

}  // namespace

}  // namespace qel_tool
