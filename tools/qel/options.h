// The one argument layer of the qel commands: a table of options per
// command, read strictly.
//
// Each option has a name ("--scale"), a kind of value and, for numbers, a
// range. TOptions reads the arguments against the table: options may stand
// anywhere before "--", their value in the next argument or after "=";
// everything else is an operand ("-" alone is an operand: standard input).
// Every number is read whole by the platform's strict scanners ("3x",
// "0.05junk" and "" are refused) and checked against its range; a size is
// "WxH" with both numbers whole. An unknown option, a missing value, a bad
// number and a text holding a TAB or a line break (which would break the
// TAB-separated output) raise TUsageError naming the option, which the tool
// reports as a misuse (exit 2).
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "command.h"

namespace qel_tool {

// A misuse of a command: the message is printed as "qel CMD: ..." and the
// exit code is 2.
class TUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TValueKind { Flag, Int, Real, Text, Size };

struct TOptionSpec {
  std::string Name;  // with its dashes
  TValueKind Kind = TValueKind::Flag;
  double Lo = -std::numeric_limits<double>::infinity(), Hi = std::numeric_limits<double>::infinity();
  std::string Help;
};
using TOptionTable = std::vector<TOptionSpec>;

// Strict readers of single values; TUsageError names What on failure.
int64_t ReadInt(const std::string& Text, int64_t Lo, int64_t Hi, const std::string& What);
double ReadReal(const std::string& Text, double Lo, double Hi, const std::string& What);
void ReadSize(const std::string& Text, int32_t Lo, int32_t Hi, int32_t& Width, int32_t& Height,
              const std::string& What);
// Refuses text that would break a TAB-separated record.
std::string ReadField(const std::string& Text, const std::string& What);

class TOptions {
 public:
  TOptions(const TOptionTable& Table, const Args& Arguments);

  bool Has(const std::string& Name) const { return values_.count(Name) != 0; }
  int64_t Int(const std::string& Name, int64_t Default) const;
  double Real(const std::string& Name, double Default) const;
  std::string Text(const std::string& Name, const std::string& Default = "") const;
  // Width and height; false (both untouched) when the option is absent.
  bool Size(const std::string& Name, int32_t& Width, int32_t& Height) const;
  const Args& Operands() const { return operands_; }

 private:
  const TOptionSpec& Entry(const std::string& Name) const;
  TOptionTable table_;
  std::map<std::string, std::string> values_;
  Args operands_;
};

// The help lines of a table, one option a line.
std::string OptionHelp(const TOptionTable& Table);

}  // namespace qel_tool
