// qel: the command-line face of the library.
#include <algorithm>
#include <iostream>

#include <qel/base/qelbase/qelbase.h>
#include "command.h"

namespace qel_tool {

namespace {

std::vector<Command>& Registry() {
  static std::vector<Command> commands;
  return commands;
}

int PrintHelp(const Args& args) {
  const auto& commands = Commands();
  if (!args.empty()) {
    for (const auto& c : commands)
      if (c.name == args[0]) {
        std::cout << "usage: qel " << c.usage << "\n  " << c.summary << "\n";
        return 0;
      }
    return UsageError("no command '" + args[0] + "'");
  }
  std::cout << "qel " << QEL_qelbase::LibraryVersion
            << ": scientific and engineering components from the command line\n\n"
               "usage: qel COMMAND [ARGS...]\n\ncommands:\n";
  size_t width = 0;
  for (const auto& c : commands) width = std::max(width, c.usage.size());
  for (const auto& c : commands)
    std::cout << "  " << c.usage << std::string(width - c.usage.size() + 2, ' ') << c.summary << "\n";
  std::cout << "\n'qel help COMMAND' shows one command; 'qel --version' the version.\n";
  return 0;
}

int PrintVersion(const Args&) {
  std::cout << "qel " << QEL_qelbase::LibraryVersion << "\n";
  return 0;
}

const CommandRegistrar help_command({"help", "help [COMMAND]", "list the commands, or describe one", PrintHelp});
const CommandRegistrar version_command({"--version", "--version", "print the library version", PrintVersion});

}  // namespace

const std::vector<Command>& Commands() {
  auto& commands = Registry();
  std::sort(commands.begin(), commands.end(), [](const Command& a, const Command& b) {
    bool a_opt = a.name.starts_with("-"), b_opt = b.name.starts_with("-");
    return a_opt != b_opt ? b_opt : a.name < b.name;
  });
  return commands;
}

CommandRegistrar::CommandRegistrar(Command command) { Registry().push_back(std::move(command)); }

int UsageError(const std::string& message) {
  std::cerr << "qel: " << message << "\n";
  return 2;
}

}  // namespace qel_tool

int main(int argc, char** argv) {
  using namespace qel_tool;
  Args args(argv + 1, argv + argc);
  if (args.empty()) return PrintHelp({});
  std::string name = args[0];
  if (name == "-h" || name == "--help") name = "help";
  args.erase(args.begin());
  for (const auto& c : Commands()) {
    if (c.name != name) continue;
    try {
      return c.run(args);
    } catch (const std::exception& e) {
      std::cerr << "qel " << name << ": " << e.what() << "\n";
      return 1;
    }
  }
  return UsageError("unknown command '" + name + "' (try 'qel help')");
}
