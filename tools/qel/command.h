// The registry of qel subcommands. Each cmd_*.cpp file defines its commands
// and registers them with a static CommandRegistrar, so main.cpp never needs
// to know them by name.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace qel_tool {

using Args = std::vector<std::string>;
struct TOptionSpec;  // options.h
using TOptionTable = std::vector<TOptionSpec>;

struct Command {
  std::string name;     // the word after "qel"
  std::string usage;    // e.g. "checksum [--crc16|--crc32|--sha1] FILE..."
  std::string summary;  // one line for "qel help"
  // Returns the process exit code; prints its own output and errors.
  std::function<int(const Args& args)> run;
  // The full help, when the usage line cannot say it all: 'qel help NAME'
  // prints it after the usage and summary.
  std::string help = {};
  // The options, for help and completion (options.h); commands not yet
  // converted to the table have none.
  const TOptionTable* options = nullptr;
};

const std::vector<Command>& Commands();

struct CommandRegistrar {
  explicit CommandRegistrar(Command command);
};

// Prints "qel COMMAND: " + message to stderr and returns 2, the exit code of
// a misuse (a message that starts with "COMMAND: " is not prefixed twice).
int UsageError(const std::string& message);
// Prints "qel COMMAND: " + message to stderr and returns 1, the exit code of
// a failure.
int Fail(const std::string& message);

}  // namespace qel_tool
