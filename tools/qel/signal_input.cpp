/*
 * Reads a signal, the first number on each line, from a text file or from standard input into
 * Values. On failure it reports the file name and, for a bad field, the line number.
 */
#include "signal_input.h"

#include <qel/platform/sysutils/sysutils.h>
#include <qel/platform/textfile/textfile.h>
#include <qel/platform/textfile/textfile_numbers.h>

namespace qel_tool {

bool ReadSignal(const std::string& FileName, std::vector<double>& Values, std::string& Error) {
  Values.clear();
  // The name "-" is passed as "", which the text file takes as standard input.
  QEL_platform::TTextFile file(FileName == "-" ? "" : FileName);  // "" is standard input
  try {
    file.Reset();
    for (int line = 1; !file.Eof(); ++line) {
      std::string text;
      file.Readln(text);
      const size_t a = text.find_first_not_of(" \t\r");
      // Blank lines and '#' lines are skipped, but they still count toward the line number in
      // messages.
      if (a == std::string::npos || text[a] == '#') continue;
      const size_t b = text.find_first_of(" \t\r,;", a);
      // Only the first field is used, so "1.5, 2" gives 1.5.
      const std::string field = text.substr(a, b == std::string::npos ? std::string::npos : b - a);
      double x;
      if (!QEL_platform::ParseRealToken(field, x)) {
        Error = FileName + ", line " + std::to_string(line) + ": '" + field + "' is not a number";
        file.Close();
        return false;
      }
      Values.push_back(x);
    }
    file.Close();
  } catch (const QEL_platform::Exception& e) {
    Error = FileName + ": " + e.what();
    return false;
  }
  if (Values.empty()) {
    Error = FileName + ": no numbers";
    return false;
  }
  return true;
}

}  // namespace qel_tool
