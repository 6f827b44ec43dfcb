// qel mat4d: the binary file of 4-D arrays (columns, rows, layers, time
// slots) made, extended and inspected from the command line.
//
//   make FILE NCOLS NROWS NLAYERS NSLOTS [ID]
//       writes an array whose element (c, r, l, t) holds c + 10 r + 100 l +
//       1000 t, so every value tells where it sits;
//   append FILE SOURCE [FIRST LAST]
//       appends time slots FIRST..LAST (all without them) of SOURCE to FILE;
//   info FILE [FIRST LAST]
//       prints the header, then checksum and statistics of the time slots
//       FIRST..LAST (all without them).
#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>

#include <qel/math/matrix/mat4d.h>
#include <qel/platform/sysutils/sysutils.h>
#include <qel/platform/system/system.h>
#include "command.h"

namespace qel_tool {

namespace {

using QEL_matrix::TMat4D;

bool ParseInt(const std::string& text, int32_t& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The optional FIRST LAST pair at args[from]; (0, 0) when absent.
bool SlotBounds(const Args& args, size_t from, int32_t& first, int32_t& last) {
  first = last = 0;
  if (args.size() == from) return true;
  return args.size() == from + 2 && ParseInt(args[from], first) && ParseInt(args[from + 1], last);
}

int Make(const Args& args) {
  int32_t n[4];
  if (args.size() < 6 || args.size() > 7) return UsageError("mat4d make FILE NCOLS NROWS NLAYERS NSLOTS [ID]");
  for (int d = 0; d < 4; ++d)
    if (!ParseInt(args[2 + d], n[d]) || n[d] < 1) return UsageError("'" + args[2 + d] + "' is no positive count");
  TMat4D m;
  if (!m.Resize(n[0], n[1], n[2], n[3])) return UsageError("mat4d make FILE NCOLS NROWS NLAYERS NSLOTS [ID]");
  for (int32_t t = 1; t <= n[3]; ++t)
    for (int32_t l = 1; l <= n[2]; ++l)
      for (int32_t r = 1; r <= n[1]; ++r)
        for (int32_t c = 1; c <= n[0]; ++c) m.Data()[m.Addr4D(c, r, l, t)] = c + 10.0 * r + 100.0 * l + 1000.0 * t;
  if (args.size() == 7) m.DataID = args[6];
  if (!m.SaveBinary(args[1], 0, 0)) {
    std::cerr << "qel mat4d: " << args[1] << ": cannot be written\n";
    return 1;
  }
  std::cout << args[1] << ": " << n[0] << " x " << n[1] << " x " << n[2] << " x " << n[3] << " written\n";
  return 0;
}

int Append(const Args& args) {
  int32_t first, last;
  if (args.size() < 3 || !SlotBounds(args, 3, first, last)) return UsageError("mat4d append FILE SOURCE [FIRST LAST]");
  TMat4D source;
  QEL_qelbase::TLoadError error;
  if (!source.LoadBinary(args[2], 0, 0, &error)) {
    std::cerr << "qel mat4d: " << error.Message() << "\n";
    return 1;
  }
  if (!source.AppendToBinaryFile(args[1], first, last)) {
    std::cerr << "qel mat4d: " << args[1] << ": not a 4-D array file, or no time slot chosen\n";
    return 1;
  }
  int32_t nc, nr, nl, nt;
  std::string id;
  if (!TMat4D::ReadBinaryHeader(args[1], nc, nr, nl, nt, id)) {
    std::cerr << "qel mat4d: " << args[1] << ": cannot be read back\n";
    return 1;
  }
  std::cout << args[1] << ": now " << nt << " time slots\n";
  return 0;
}

int Info(const Args& all_args) {
  // --tsv anywhere: "name TAB value" records, numbers as the shortest text.
  Args args;
  bool tsv = false;
  for (const std::string& a : all_args) {
    if (a == "--tsv")
      tsv = true;
    else
      args.push_back(a);
  }
  int32_t first, last;
  if (args.size() < 2 || !SlotBounds(args, 2, first, last)) return UsageError("mat4d info FILE [FIRST LAST]");
  int32_t nc, nr, nl, nt;
  std::string id;
  if (!TMat4D::ReadBinaryHeader(args[1], nc, nr, nl, nt, id)) {
    std::cerr << "qel mat4d: " << args[1] << ": not a 4-D array file\n";
    return 1;
  }
  if (!tsv)
    std::cout << "columns " << nc << ", rows " << nr << ", layers " << nl << ", time slots " << nt << ", id \"" << id
              << "\"\n";
  TMat4D m;
  QEL_qelbase::TLoadError error;
  if (!m.LoadBinary(args[1], first, last, &error)) {
    std::cerr << "qel mat4d: " << error.Message() << "\n";
    return 1;
  }
  double mn, mx, mean, var;
  m.MinMax(0, 0, 0, 0, 0, 0, 0, 0, mn, mx);
  m.MeanVar(0, 0, 0, 0, 0, 0, 0, 0, mean, var);
  if (tsv) {
    using QEL_platform::ShortestStr;
    std::cout << "columns\t" << nc << "\nrows\t" << nr << "\nlayers\t" << nl << "\ntimeslots\t" << nt << "\nid\t" << id
              << "\nloaded\t" << m.NrOfTimeSlots() << "\nvalues\t" << m.NrOfElem() << "\nchecksum\t"
              << m.CRCofData() << "\nmin\t" << ShortestStr(mn) << "\nmax\t" << ShortestStr(mx) << "\nmean\t"
              << ShortestStr(mean) << "\nvariance\t" << ShortestStr(var) << "\n";
    return 0;
  }
  std::cout << "loaded " << m.NrOfTimeSlots() << " time slot(s), " << m.NrOfElem() << " values\n"
            << "checksum " << m.CRCofData() << "\n"
            << "min " << mn << ", max " << mx << ", mean " << mean << ", variance " << var << "\n";
  return 0;
}

int RunMat4D(const Args& args) {
  try {
    if (!args.empty() && args[0] == "make") return Make(args);
    if (!args.empty() && args[0] == "append") return Append(args);
    if (!args.empty() && args[0] == "info") return Info(args);
  } catch (const QEL_platform::Exception& e) {
    std::cerr << "qel mat4d: " << e.Message() << "\n";
    return 1;
  }
  return UsageError("mat4d make|append|info ...");
}

const CommandRegistrar mat4d_command(
    {"mat4d", "mat4d make|append|info FILE ...",
     "make (FILE NCOLS NROWS NLAYERS NSLOTS [ID]), extend (FILE SOURCE [FIRST LAST]) and inspect ([--tsv] FILE "
     "[FIRST LAST]) binary files of 4-D arrays",
     RunMat4D});

}  // namespace

}  // namespace qel_tool
