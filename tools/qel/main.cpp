// qel: the command-line face of the library.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include <qel/base/qelbase/qelbase.h>
#include "command.h"

namespace qel_tool {

namespace {

std::vector<Command>& Registry() {
  static std::vector<Command> commands;
  return commands;
}

// The command being run, so that every message can start "qel COMMAND:".
std::string& CurrentCommand() {
  static std::string name;
  return name;
}

constexpr size_t kColumns = 100;

// Text broken at blanks into lines of at most Width - Indent characters,
// each line after the first indented by Indent blanks.
std::string Wrapped(const std::string& Text, size_t Indent, size_t Width) {
  std::string out, line;
  size_t start = 0;
  while (start < Text.size()) {
    size_t end = Text.find(' ', start);
    if (end == std::string::npos) end = Text.size();
    const std::string word = Text.substr(start, end - start);
    if (!line.empty() && Indent + line.size() + 1 + word.size() > Width) {
      out += line + "\n" + std::string(Indent, ' ');
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  return out + line;
}

// The short usage a misuse prints.
void PrintUsage(std::ostream& Out) {
  Out << "usage: qel COMMAND [ARGS...]   ('qel help' lists the commands)\n";
}

int PrintHelp(const Args& args) {
  const auto& commands = Commands();
  if (!args.empty()) {
    for (const auto& c : commands)
      if (c.name == args[0]) {
        std::cout << Wrapped("usage: qel " + c.usage, 4, kColumns) << "\n  " << Wrapped(c.summary, 2, kColumns)
                  << "\n";
        if (!c.help.empty()) std::cout << "\n" << c.help;
        return 0;
      }
    return UsageError("no command '" + args[0] + "'");
  }
  std::cout << "qel " << QEL_qelbase::LibraryVersion
            << ": scientific and engineering components from the command line\n\n"
               "usage: qel COMMAND [ARGS...]\n\ncommands:\n";
  // The name, then its summary wrapped beside it; the full usage of each is
  // in 'qel help COMMAND'.
  size_t width = 0;
  for (const auto& c : commands) width = std::max(width, c.name.size());
  for (const auto& c : commands)
    std::cout << "  " << c.name << std::string(width - c.name.size() + 2, ' ')
              << Wrapped(c.summary, width + 4, kColumns) << "\n";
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

namespace {

// The one shape of every message: "qel CMD: text". A text that already
// starts with the command's name ("CMD: ..." or "CMD SUB: ...") keeps only
// what follows the name, so no message names the command twice.
void PrintMessage(const std::string& message) {
  const std::string& name = CurrentCommand();
  if (name.empty()) {
    std::cerr << "qel: " << message << "\n";
    return;
  }
  std::string text = message;
  if (text.starts_with(name + ": ")) text = text.substr(name.size() + 2);
  else if (text.starts_with(name + " ") && text.find(": ") != std::string::npos &&
           text.find(' ', name.size() + 1) > text.find(": "))
    text = text.substr(name.size() + 1);
  std::cerr << "qel " << name << ": " << text << "\n";
}

}  // namespace

int UsageError(const std::string& message) {
  PrintMessage(message);
  return 2;
}

int Fail(const std::string& message) {
  PrintMessage(message);
  return 1;
}

// Results that never reached their reader are a failure, whatever the
// command thought: the last buffered bytes are written here, so this is the
// one place that can tell.
int FinishOutput(int Status) {
  std::cout.flush();
  errno = 0;
  const bool failed = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout);
  if (!failed) return Status;
  const int err = errno != 0 ? errno : EIO;
  std::cerr << "qel " << CurrentCommand() << ": cannot write standard output: " << std::strerror(err) << "\n";
  return Status == 0 ? 1 : Status;
}

}  // namespace qel_tool

int main(int argc, char** argv) {
  using namespace qel_tool;
  Args args(argv + 1, argv + argc);
  if (args.empty()) {
    PrintUsage(std::cerr);
    return 2;
  }
  std::string name = args[0];
  if (name == "-h" || name == "--help") name = "help";
  args.erase(args.begin());
  for (const auto& c : Commands()) {
    if (c.name != name) continue;
    CurrentCommand() = name;
    int status;
    try {
      status = c.run(args);
    } catch (const std::exception& e) {
      status = Fail(e.what());
    }
    return FinishOutput(status);
  }
  return UsageError("unknown command '" + name + "' (try 'qel help')");
}
