// qel stats: the summary statistics of a column of numbers in a text file,
// computed by TVector: count, extremes, mean, standard deviation, quartiles,
// skewness, kurtosis and a text histogram on nice 1-2-5 bin edges.
//
// Fields are separated by commas, semicolons, or blanks and TABs; lines that
// are empty or start with '#' are comments. Lines whose chosen field is not a
// number (a heading, say) are skipped and counted.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <qel/math/math1/math1_format.h>
#include <qel/math/math1/math1_round.h>
#include <qel/math/math1/math1_scan.h>
#include <qel/math/vector/vector.h>
#include <qel/base/stringl/stringl_words.h>
#include <qel/platform/textfile/textfile.h>
#include <qel/platform/textfile/textfile_numbers.h>
#include "command.h"

namespace qel_tool {

namespace {

struct Column {
  std::vector<double> values;
  int64_t skipped = 0;  // lines without a number in the field
};

// Field Index (1-based) of a line, or "" when the line has fewer fields.
// A line with commas (or else semicolons) is split at each of them, so an
// empty field keeps its place; otherwise runs of blanks and TABs separate.
std::string Field(const std::string& line, int32_t Index) {
  for (const char* delim : {",", ";"})
    if (line.find(delim) != std::string::npos) {
      std::string f = QEL_stringl::ExtractSubString(line, Index - 1, delim);
      size_t a = f.find_first_not_of(" \t"), b = f.find_last_not_of(" \t");
      return a == std::string::npos ? "" : f.substr(a, b - a + 1);
    }
  size_t pos = 0;
  for (int32_t k = 1;; ++k) {
    pos = line.find_first_not_of(" \t", pos);
    if (pos == std::string::npos) return "";
    size_t end = std::min(line.find_first_of(" \t", pos), line.size());
    if (k == Index) return line.substr(pos, end - pos);
    pos = end;
  }
}

Column ReadColumn(const std::string& FileName, int32_t Index) {
  QEL_platform::TTextFile f(FileName == "-" ? "" : FileName);  // "" is standard input
  f.Reset();
  Column c;
  std::string line;
  while (!f.Eof()) {
    f.Readln(line);
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    double x;
    if (QEL_platform::ParseRealToken(Field(line, Index), x) && std::isfinite(x))
      c.values.push_back(x);
    else
      ++c.skipped;
  }
  f.Close();
  return c;
}

std::string Num(double x) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.10g", x);
  return buffer;
}

void Line(const std::string& label, const std::string& value) {
  std::printf("%-10s %s\n", (label + ":").c_str(), value.c_str());
}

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
    std::printf("histogram: not drawn (%d bins)\n", bins);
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
  int32_t column = 1, bins = 0;
  std::string file;
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& a = args[k];
    auto number = [&](int32_t& target, int32_t lo, int32_t hi) {
      if (k + 1 >= args.size() || !QEL_math1::IsValidDecInt(args[k + 1])) return false;
      target = QEL_math1::StrToIntDefault(args[++k], 0);
      return target >= lo && target <= hi;
    };
    if (a == "--column") {
      if (!number(column, 1, 1000000)) return UsageError("stats: --column needs a number from 1");
    } else if (a == "--bins") {
      if (!number(bins, 1, 500)) return UsageError("stats: --bins needs a number from 1 to 500");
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
    c = ReadColumn(file, column);
  } catch (const QEL_platform::Exception& e) {
    std::cerr << "qel stats: " << file << ": " << e.what() << "\n";
    return 1;
  }
  if (c.values.empty()) {
    std::cerr << "qel stats: " << file << ": no numbers in column " << column << "\n";
    return 1;
  }
  QEL_vector::TVector v;
  const int32_t n = static_cast<int32_t>(c.values.size());
  if (!v.Resize(n)) return 1;  // never: the column holds numbers
  std::copy(c.values.begin(), c.values.end(), v.Data());

  double lo, hi, mean, var, q1, q2, q3, skew, kurt;
  v.MinMax(1, n, lo, hi);
  v.MeanVar(1, n, mean, var);
  v.Quartiles(1, n, q1, q2, q3);
  v.SkewKurt(1, n, skew, kurt);
  std::string skipped = c.skipped == 0 ? ""
                        : " (" + std::to_string(c.skipped) + (c.skipped == 1 ? " line" : " lines") +
                              " without a number skipped)";
  Line("count", std::to_string(n) + skipped);
  Line("minimum", Num(lo));
  Line("maximum", Num(hi));
  Line("mean", Num(mean));
  Line("sd", Num(std::sqrt(var)));
  Line("Q1", Num(q1));
  Line("median", Num(q2));
  Line("Q3", Num(q3));
  Line("skewness", n < 4 ? "- (fewer than 4 values)" : Num(skew));
  Line("kurtosis", n < 4 ? "- (fewer than 4 values)" : Num(kurt) + " (excess)");
  if (bins == 0) bins = std::clamp(static_cast<int32_t>(std::ceil(std::log2(double(n)))) + 1, 1, 20);
  PrintHistogram(v, lo, hi, bins);
  return 0;
}

const CommandRegistrar stats_command(
    {"stats", "stats [--column N] [--bins N] FILE",
     "summary statistics of a column of numbers: mean, sd, quartiles, skewness, kurtosis and a histogram", Run});

}  // namespace

}  // namespace qel_tool
