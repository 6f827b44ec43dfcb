// Small calculator commands on the scalar toolbox: Roman numerals, angles in
// degree/minute/second text, nice 1-2-5 numbers, chart axis ticks and
// engineering notation. Numbers are read with the library's own scanners,
// so the command line accepts what the library accepts.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include <qel/platform/system/system.h>
#include <qel/base/stringl/stringl_case.h>
#include <qel/math/math1/math1.h>
#include "command.h"

namespace qel_tool {

namespace {

using namespace QEL_math1;

using QEL_platform::ShortestStr;

using QEL_stringl::Latin1ToUtf8;

// The whole string is checked before it is scanned, so trailing text such as "1.5x" is refused
// rather than read as 1.5; the scan starts at position 1 because the library's scanners count from
// one, as RunDeg's end check also assumes.
bool ParseNumber(const std::string& s, double& x) {
  if (!IsValidFPNum(s, QEL_qelbase::dsDot)) return false;
  int32_t pos = 1;
  x = ScanFPNum(s, true, 1, pos);
  return true;
}

// The form is checked first, so the default of 0 passed to StrToIntDefault never turns bad input
// into a real zero.
bool ParseInt(const std::string& s, int32_t& n) {
  if (!IsValidDecInt(s)) return false;
  n = StrToIntDefault(s, 0);
  return true;
}

// Splits the arguments into values and "--name [value]" options; values may
// start with a single "-" (negative numbers). `with_value` lists the options
// that take a value. False (after reporting) on an unknown option.
struct Parsed {
  // Positional arguments in command-line order, including anything after "--" and single-dash
  // values such as "-5".
  std::vector<std::string> values;
  // Name and value pairs in command-line order; flags carry an empty value, and a repeated option
  // appears twice, so loops over it keep the last one.
  std::vector<std::pair<std::string, std::string>> options;
};

// Only arguments starting with "--" count as options. For example, {"--tsv", "-5", "--", "--x"}
// gives the option ("--tsv", "") and the values "-5" and "--x". On failure, status receives
// UsageError's result for the caller to return.
bool SplitArgs(const std::string& command, const Args& args, const std::vector<std::string>& flags,
               const std::vector<std::string>& with_value, Parsed& parsed, int& status) {
  bool options_done = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options_done || !a.starts_with("--")) {
      parsed.values.push_back(a);
    } else if (a == "--") {
      options_done = true;
    } else if (std::find(flags.begin(), flags.end(), a) != flags.end()) {
      parsed.options.push_back({a, ""});
    } else if (std::find(with_value.begin(), with_value.end(), a) != with_value.end()) {
      // A value option as the last argument is an error rather than an option with an empty value.
      if (i + 1 == args.size()) {
        status = UsageError(command + ": option '" + a + "' needs a value");
        return false;
      }
      parsed.options.push_back({a, args[++i]});
    } else {
      status = UsageError(command + ": unknown option '" + a + "'");
      return false;
    }
  }
  // Options alone are refused too, so every command has at least one value to work on.
  if (parsed.values.empty()) {
    status = UsageError(command + ": nothing to do (see 'qel help " + command + "')");
    return false;
  }
  return true;
}

bool HasFlag(const Parsed& p, const std::string& flag) {
  for (const auto& o : p.options)
    if (o.first == flag) return true;
  return false;
}

int RunRoman(const Args& args) {
  Parsed p;
  int status = 0;
  if (!SplitArgs("roman", args, {"--tsv"}, {}, p, status)) return status;
  const bool tsv = HasFlag(p, "--tsv");
  for (const auto& v : p.values) {
    int32_t n = 0;
    // A bad value is reported and skipped while the others still print; the exit status stays 1
    // once any value fails.
    if (!ParseInt(v, n) || n < 1 || n > 29999) {
      std::cerr << "qel roman: " << v << ": not a whole number in 1..29999\n";
      status = 1;
      continue;
    }
    std::cout << n << (tsv ? "\t" : " = ") << Roman(n) << "\n";
  }
  return status;
}

int RunDeg(const Args& args) {
  Parsed p;
  int status = 0;
  if (!SplitArgs("deg", args, {"--deg", "--dm", "--dms", "--tsv"}, {"--decimals"}, p, status)) return status;
  const bool tsv = HasFlag(p, "--tsv");
  TDegreeFormat format = dfDegMinSec;
  int32_t decimals = -1;
  // The format flags are applied in order, so "--deg --dms" ends in degrees/minutes/seconds.
  for (const auto& [name, value] : p.options) {
    if (name == "--deg") format = dfDeg;
    if (name == "--dm") format = dfDegMin;
    if (name == "--dms") format = dfDegMinSec;
    if (name == "--decimals" && (!ParseInt(value, decimals) || decimals < 0 || decimals > 8))
      return UsageError("deg: --decimals takes 0..8, not '" + value + "'");
  }
  // Without --decimals, plain degrees get 6 decimals and the last field of the other formats gets
  // 2: for example, the seconds under --dms.
  if (decimals < 0) decimals = format == dfDeg ? 6 : 2;
  for (const auto& v : p.values) {
    // pos is one-based. After a full scan it points one past the last character, which is what the
    // check below requires.
    int32_t pos = 1, scan_status = 0;
    double angle = ScanDegrees(v, pos, true, scan_status);
    // Trailing spaces after the angle are skipped, so "12 30 15 " passes; any other leftover text
    // leaves pos short of the end, and the value is reported as not an angle.
    while (scan_status == sdOK && pos <= static_cast<int32_t>(v.size()) && v[static_cast<size_t>(pos) - 1] == ' ')
      ++pos;
    if (scan_status != sdOK || pos != static_cast<int32_t>(v.size()) + 1) {
      std::cerr << "qel deg: " << v << ": not an angle\n";
      status = 1;
      continue;
    }
    if (tsv) std::cout << ShortestStr(angle) << "\t";
    // DegreeToStr returns Latin-1 text, which is converted to UTF-8 before printing.
    std::cout << Latin1ToUtf8(DegreeToStr(angle, format, decimals)) << "\n";
  }
  return status;
}

int RunNice(const Args& args) {
  Parsed p;
  int status = 0;
  if (!SplitArgs("nice", args, {"--tsv"}, {}, p, status)) return status;
  const bool tsv = HasFlag(p, "--tsv");
  for (const auto& v : p.values) {
    double x = 0;
    if (!ParseNumber(v, x)) {
      std::cerr << "qel nice: " << v << ": not a number\n";
      status = 1;
      continue;
    }
    if (tsv)
      std::cout << ShortestStr(x) << "\t" << ShortestStr(Round125(x)) << "\t" << ShortestStr(RoundPos125(x)) << "\t"
                << ShortestStr(RoundNeg125(x)) << "\n";
    else
      std::cout << ShortestStr(x) << ": nearest " << ShortestStr(Round125(x)) << ", up "
                << ShortestStr(RoundPos125(x)) << ", down " << ShortestStr(RoundNeg125(x)) << "\n";
  }
  return status;
}

int RunScale(const Args& args) {
  Parsed p;
  int status = 0;
  if (!SplitArgs("scale", args, {"--tsv"}, {}, p, status)) return status;
  const bool tsv = HasFlag(p, "--tsv");
  double low = 0, high = 0;
  int32_t ticks = 5;
  // NTICKS is optional and stays 5 when omitted; two or three values are accepted, no more.
  if (p.values.size() < 2 || p.values.size() > 3 || !ParseNumber(p.values[0], low) ||
      !ParseNumber(p.values[1], high) || (p.values.size() == 3 && !ParseInt(p.values[2], ticks)))
    return UsageError("scale: expects LOW HIGH [NTICKS] (numbers, NTICKS whole)");
  long double start = 0, distance = 0;
  uint16_t minor = 0;
  CalcScalePars(ticks, low, high, start, distance, minor);
  if (tsv)
    std::cout << "start\t" << ShortestStr(static_cast<double>(start)) << "\ndistance\t"
              << ShortestStr(static_cast<double>(distance)) << "\nminor\t" << minor << "\nticks";
  else
    std::cout << "start " << ShortestStr(static_cast<double>(start)) << ", distance "
              << ShortestStr(static_cast<double>(distance)) << ", minor intervals " << minor << "\nticks";
  // The ticks within the axis; a zero distance (Low = High) has one.
  const long double dir = low <= high ? 1 : -1;
  // The loop is capped at 1000 ticks and stops past HIGH in the axis direction (dir is -1 when LOW
  // > HIGH). The 0.001 distance allowance keeps a tick at HIGH that rounding pushed slightly over:
  // with start 0 and distance 2 on 0..10, tick 10 gives 0 and prints, and tick 12 gives 2 and
  // stops.
  for (int k = 0; k < 1000; ++k) {
    long double tick = start + k * distance;
    if (dir * (tick - high) > 0.001L * std::fabs(distance) || (distance == 0 && k > 0)) break;
    std::cout << (tsv ? "\t" : " ") << ShortestStr(static_cast<double>(tick));
  }
  std::cout << "\n";
  // Always 0, since the arguments were already checked above.
  return 0;
}

int RunEng(const Args& args) {
  Parsed p;
  int status = 0;
  if (!SplitArgs("eng", args, {"--tsv"}, {"--prec"}, p, status)) return status;
  const bool tsv = HasFlag(p, "--tsv");
  int32_t prec = 3;
  // A repeated --prec keeps the last value, but any value outside -9..9 ends the command at once.
  for (const auto& [name, value] : p.options)
    if (name == "--prec" && (!ParseInt(value, prec) || prec < -9 || prec > 9))
      return UsageError("eng: --prec takes -9..9, not '" + value + "'");
  for (const auto& v : p.values) {
    double x = 0;
    if (!ParseNumber(v, x)) {
      std::cerr << "qel eng: " << v << ": not a number\n";
      status = 1;
      continue;
    }
    if (tsv) std::cout << ShortestStr(x) << "\t";
    std::cout << Latin1ToUtf8(EEngStr(x, prec)) << "\n";
  }
  return status;
}

// Each registrar runs during static initialisation, which puts its command in the tool's table
// before main dispatches.
const CommandRegistrar roman_command({"roman", "roman [--tsv] N...", "Roman numerals of whole numbers 1..29999", RunRoman});
const CommandRegistrar deg_command(
    {"deg", "deg [--deg|--dm|--dms] [--decimals N] [--tsv] ANGLE...",
     "angles (12.3456, -10.5, \"12 30 15\", 12d30mS) as degrees, degrees/minutes or "
     "degrees/minutes/seconds (default), N decimals in the last field (--tsv: decimal degrees, text)",
     RunDeg});
const CommandRegistrar nice_command(
    {"nice", "nice [--tsv] X...",
     "the nearest 1-2-5 number (1, 2, 5 times a power of ten) and the next ones up and down (--tsv: X, nearest, "
     "up, down)",
     RunNice});
const CommandRegistrar scale_command({"scale", "scale [--tsv] LOW HIGH [NTICKS]",
                                      "tick start, distance and minor intervals of a chart axis with about "
                                      "NTICKS (default 5) intervals, and its ticks",
                                      RunScale});
const CommandRegistrar eng_command({"eng", "eng [--prec P] [--tsv] X...",
                                    "engineering notation with an SI prefix; P digits (default 3), a negative P "
                                    "puts the prefix in place of the point (4k70) (--tsv: X, text)",
                                    RunEng});

}  // namespace

}  // namespace qel_tool
