// qel cas: checks CAS registry numbers and writes them hyphenated. A number
// may be given hyphenated ("7732-18-5") or as plain digits ("7732185").
#include <iostream>
#include <string>
#include <vector>

#include <qel/chem/cdata/cdata.h>
#include <qel/platform/textfile/linereader.h>
#include "command.h"

namespace qel_tool {

namespace {

// Plain digits as a number; false when it is none or too large.
bool ParseDigits(const std::string& text, int32_t& number) {
  // Ten digits is the most an int32_t can have (INT32_MAX is 2147483647), and no ten-digit value
  // can overflow the int64_t accumulator. Empty text fails here.
  if (text.empty() || text.size() > 10) return false;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  // A ten-digit value such as "9999999999" parses into the int64_t but is rejected here.
  if (value > INT32_MAX) return false;
  number = int32_t(value);
  return true;
}

int Check(const std::string& text) {
  // The value -1 marks "no number". Only a parser that stores a value can make it non-negative,
  // and a negative value below makes this an error.
  int32_t number = -1;
  std::string trimmed = text;
  while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\r')) trimmed.pop_back();
  while (!trimmed.empty() && trimmed.front() == ' ') trimmed.erase(0, 1);
  const bool plain = ParseDigits(trimmed, number);
  // The return value is ignored; whether the hyphenated form was accepted is judged only by the
  // value left in number.
  if (!plain) (void)QEL_CData::ConvertStrToCASNr(trimmed, number);
  if (number < 0) {
    // Flushing standard output first keeps earlier result lines ahead of this message when both
    // streams go to the same place.
    std::cout.flush();
    std::cerr << "qel cas: " << text << ": not a CAS number (digits, or digits-dd-d)\n";
    return 1;
  }
  const bool valid = QEL_CData::CheckCASNr(number);
  std::cout << QEL_CData::FormatCASNr(number) << "\t" << (valid ? "valid" : "invalid") << "\n";
  // An invalid number is still printed in hyphenated form, but its exit code is 1.
  return valid ? 0 : 1;
}

int Run(const Args& args) {
  if (args.empty()) return UsageError("cas: no number given");
  // Results are OR-ed, so one bad number makes the exit status 1 while the remaining numbers are
  // still checked.
  int status = 0;
  for (const auto& a : args) {
    // A lone "-" reads numbers from standard input, one per line, and skips lines that hold only
    // spaces or tabs.
    if (a == "-") {
      QEL_platform::TLineReader in("-");
      for (std::string line; in.Next(line);)
        if (line.find_first_not_of(" \t") != std::string::npos) status |= Check(line);
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      // Only words starting with two dashes are treated as options. A single-dash word other than
      // "-" is passed to Check and judged there as a number.
      return UsageError("cas: unknown option '" + a + "'");
    } else {
      status |= Check(a);
    }
  }
  return status;
}

const CommandRegistrar cas_command({"cas", "cas NUMBER...", "check, format CAS numbers", Run});

}  // namespace

}  // namespace qel_tool
