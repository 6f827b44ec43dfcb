// qel grep: the lines of files that match a pattern of the library's own
// pattern language (TGrep), printed as "FILE:LINE:TEXT" like grep -Hn.
// A line ends at LF; a CR before it is not part of the line. Exit status as
// grep's: 0 when a line matched, 1 when none did (or a file could not be
// read), 2 for a bad pattern or usage.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <qel/base/stringl/grep.h>
#include <qel/platform/textfile/linereader.h>
#include "command.h"

namespace qel_tool {

namespace {

// Prints the matching lines of one input; returns the number printed.
long GrepStream(QEL_stringl::TGrep& grep, QEL_platform::TLineReader& in) {
  long matches = 0;
  std::string line;
  int32_t pos = 0;
  while (in.Next(line)) {
    if (grep.MatchString(line, pos)) {
      std::cout << in.Name() << ':' << in.LineNumber() << ':' << line << '\n';
      ++matches;
    }
  }
  return matches;
}

int Run(const Args& args) {
  bool ignore_case = false, options_done = false;
  std::vector<std::string> operands;
  for (const auto& a : args) {
    if (!options_done && a == "--") {
      options_done = true;
    } else if (!options_done && a == "-i") {
      ignore_case = true;
    } else if (!options_done && a.size() > 1 && a[0] == '-' && operands.empty()) {
      return UsageError("grep: unknown option '" + a + "'");
    } else {
      operands.push_back(a);
    }
  }
  if (operands.empty()) return UsageError("grep: a PATTERN is needed");
  QEL_stringl::TGrep grep;
  grep.SetStopOnError(false);
  grep.SetIgnoreCase(ignore_case);
  grep.SetRegExp(operands[0]);
  if (grep.ErrorCode() != 0) {
    std::cerr << "qel grep: error in regular expression - " << QEL_stringl::GrepErrorText(grep.ErrorCode()) << "\n";
    return 2;
  }
  std::vector<std::string> files(operands.begin() + 1, operands.end());
  if (files.empty()) files.push_back("-");
  long matches = 0;
  bool trouble = false;
  for (const auto& name : files) {
    try {
      QEL_platform::TLineReader in(name);
      matches += GrepStream(grep, in);
    } catch (const QEL_platform::Exception& e) {
      std::cout.flush();
      std::cerr << "qel grep: " << e.what() << "\n";
      trouble = true;
    }
  }
  return matches > 0 && !trouble ? 0 : 1;
}

const CommandRegistrar grep_command(
    {"grep", "grep [-i] PATTERN [FILE...]",
     "lines matching PATTERN (. [set] (group) * + ? ^ $) as FILE:LINE:TEXT; -i ignores case", Run});

}  // namespace

}  // namespace qel_tool
