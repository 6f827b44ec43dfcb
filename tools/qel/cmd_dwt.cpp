// qel dwt: the Daubechies wavelet transform of a series of 2^m samples,
// computed by TWavelet1D. Prints one coefficient per line,
// "band<TAB>level<TAB>index<TAB>value": the smooth part of the coarsest level
// first ("smooth"), then the details ("detail") from the coarsest level down
// to level 1 (the finest); index counts from 1 within each band.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <qel/math/math1/math1_format.h>
#include <qel/math/math1/math1_scan.h>
#include <qel/math/wavelet/wavelet.h>
#include <qel/platform/system/system.h>
#include "command.h"
#include "signal_input.h"

namespace qel_tool {

namespace {

using QEL_wavelet::TWavelet1D;

int Run(const Args& args) {
  std::string file;
  int32_t order = 2, levels = 0;
  QEL_wavelet::TWLSigExtMode mode = QEL_wavelet::wseWrap;
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& a = args[k];
    // Needs a following decimal integer and consumes it even when it is out of range. An
    // out-of-range value returns false, which leads to the usage error.
    auto number = [&](int32_t& target, int32_t lo, int32_t hi) {
      if (k + 1 >= args.size() || !QEL_math1::IsValidDecInt(args[k + 1])) return false;
      target = QEL_math1::StrToIntDefault(args[++k], 0);
      return target >= lo && target <= hi;
    };
    if (a == "--order") {
      if (!number(order, 1, 3)) return UsageError("dwt: --order needs 1, 2 or 3");
    } else if (a == "--levels") {
      // Zero, the default, means as many levels as the length allows; it is settled after reading.
      if (!number(levels, 1, 30)) return UsageError("dwt: --levels needs a number from 1");
    } else if (a == "--mode" && k + 1 < args.size()) {
      const std::string m = args[++k];
      if (m == "wrap")
        mode = QEL_wavelet::wseWrap;
      else if (m == "zero")
        mode = QEL_wavelet::wseZeroPad;
      else if (m == "symmetric")
        mode = QEL_wavelet::wseSymmetric;
      else
        return UsageError("dwt: --mode is wrap, zero or symmetric");
    } else if (a.size() > 1 && a[0] == '-') {
      return UsageError("dwt: unknown option '" + a + "'");
    } else if (!file.empty()) {
      return UsageError("dwt takes one FILE");
    } else {
      file = a;
    }
  }
  if (file.empty()) return UsageError("dwt needs a FILE ('-' for standard input)");

  std::vector<double> x;
  std::string error;
  if (!ReadSignal(file, x, error)) {
    std::cerr << "qel dwt: " << error << "\n";
    return 1;
  }
  const int64_t n = int64_t(x.size());
  // A power of two has one bit set, so n & (n - 1) is zero. For example, 8 & 7 = 0 passes and 12 &
  // 11 = 8 fails.
  if ((n & (n - 1)) != 0 || n > TWavelet1D::MaxSize) {
    std::cerr << "qel dwt: " << n << " values; the transform needs a power of two up to " << TWavelet1D::MaxSize
              << "\n";
    return 1;
  }
  // most becomes log2 n; for 16 samples it is 4. Levels above that are lowered to it.
  int32_t most = 0;
  while ((int64_t(1) << most) < n) ++most;
  if (levels == 0 || levels > most) levels = most;

  // The listing is built in memory and written only after the transform succeeds, so an exception
  // leaves no partial output.
  std::string text;
  try {
    TWavelet1D w;
    w.SetOrder(order);
    w.SetSigExtMode(mode);
    w.SetNumData(int32_t(n));
    // Data() holds long double, and each sample is widened on copy.
    for (int64_t i = 0; i < n; ++i) w.Data()[i] = x[size_t(i)];
    // For a single sample, most and levels are both 0, so there is no transform and the output is
    // one smooth line at level 0.
    if (levels > 0) w.Transform(levels);
    const long double* c = w.Data();
    // Data() holds the coefficients in order: first the smooth part (n >> levels values), then the
    // details of level L at [n >> L, 2n >> L). For n = 8 and levels = 2, the smooth part is
    // c[0..1], level 2 is c[2..3] and level 1 is c[4..7].
    const int64_t smooth = n >> levels;
    for (int64_t i = 0; i < smooth; ++i)
      text += "smooth\t" + std::to_string(levels) + "\t" + std::to_string(i + 1) + "\t" +
              QEL_platform::ShortestStr(double(c[i])) + "\n";
    for (int32_t level = levels; level >= 1; --level) {
      const int64_t start = n >> level, count = n >> level;
      for (int64_t i = 0; i < count; ++i)
        text += "detail\t" + std::to_string(level) + "\t" + std::to_string(i + 1) + "\t" +
                QEL_platform::ShortestStr(double(c[start + i])) + "\n";
    }
  } catch (const QEL_platform::Exception& e) {
    std::cerr << "qel dwt: " << e.what() << "\n";
    return 1;
  }
  std::fputs(text.c_str(), stdout);
  return 0;
}

const CommandRegistrar dwt_command({"dwt", "dwt [--order 1|2|3] [--levels K] [--mode wrap|zero|symmetric] FILE",
                                    "Daubechies wavelet coefficients of 2^m samples, by level", Run});

}  // namespace

}  // namespace qel_tool
