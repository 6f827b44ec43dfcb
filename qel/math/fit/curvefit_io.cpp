// TCurveFit: the points as ASC files (the library's tabular text layout).
#include <qel/math/fit/curvefit.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include <qel/base/filesys/filesys_text.h>
#include <qel/base/stringl/stringl_format.h>
#include <qel/platform/streams/atomicfile.h>

namespace QEL_math2 {

std::string TCurveFit::ExportAsASC(const std::string& FileName, const std::string& Comment,
                                   int32_t Precision) const {
  // An empty comment is replaced by a default naming the file.
  std::string comment = Comment.empty() ? "Exported by QEL TCurveFit component: " + FileName : Comment;
  // Line breaks become blanks so the comment stays on the header's first line.
  for (char& c : comment)
    if (c == '\n' || c == '\r') c = ' ';
  // The header holds the comment, the column count, the row count, the three flags (no row
  // attributes, column names, no row names) and then the line of column names.
  std::string text = comment + "\r\n2\t;nr. of columns\r\n" + std::to_string(n_) +
                     "\t;nr. of rows\r\nFALSE TRUE FALSE\t;row attributes, column names, row names\r\nx   y\r\n";
  for (int32_t i = 1; i <= n_; ++i)
    text += QEL_stringl::strff(GetDataX(i), 1, Precision) + "\t" + QEL_stringl::strff(GetDataY(i), 1, Precision) +
            "\r\n";
  try {
    // The whole text is built first and handed over in one call; an exception from the writer
    // becomes the returned message.
    QEL_platform::WriteFileAtomically(FileName, text);
  } catch (const QEL_platform::Exception& e) {
    return e.Message();
  }
  return "";
}

namespace {

// Cursor over the blank- or TAB-separated fields of one line.
struct Fields {
  const std::string& s;
  size_t pos = 0;
  void SkipBlanks() {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
  }
  bool Number(double& v) {
    SkipBlanks();
    if (pos >= s.size()) return false;
    const char* begin = s.c_str() + pos;
    char* end = nullptr;
    v = std::strtod(begin, &end);
    // No characters consumed, or an infinite or NaN value, counts as unreadable.
    if (end == begin || !std::isfinite(v)) return false;
    size_t next = pos + static_cast<size_t>(end - begin);
    // The number must end at a blank, a TAB or the line end, so "1.5x" is rejected rather than
    // read as 1.5.
    if (next < s.size() && s[next] != ' ' && s[next] != '\t') return false;
    pos = next;
    return true;
  }
  // A name in double quotes ("" inside stands for one quote), or else one field.
  bool Name() {
    SkipBlanks();
    if (pos >= s.size()) return false;
    if (s[pos] != '"') {
      while (pos < s.size() && s[pos] != ' ' && s[pos] != '\t') ++pos;
      return true;
    }
    for (++pos; pos < s.size(); ++pos)
      if (s[pos] == '"') {
        // A doubled quote is skipped as one literal quote; a single quote closes the name.
        if (pos + 1 < s.size() && s[pos + 1] == '"') { ++pos; continue; }
        ++pos;
        return true;
      }
    // A name whose quote is never closed fails.
    return false;
  }
};

}  // namespace

int32_t TCurveFit::ImportASC(const std::string& FileName) {
  std::string comment;
  int32_t ncols = 0, nrows = 0;
  bool rowAttribs = false, colNames = false, rowNames = false, fourth = false;
  int32_t rc = QEL_filesys::ReadHeaderOfASC(FileName, comment, ncols, nrows, rowAttribs, colNames, rowNames, fourth);
  if (rc != 0) return rc;
  if (fourth) return -7;
  // A column count other than two raises an error instead of returning a code.
  if (ncols != 2)
    throw EQELMath2Error("TCurveFit.ImportASC: number of columns must be 2 (is actually " + std::to_string(ncols) +
                         ").");
  std::ifstream in(FileName, std::ios::binary);
  if (!in) return 250;
  std::string line;
  auto next = [&]() {
    if (!std::getline(in, line)) return false;
    // Strips the CR that ends each line of a CRLF file such as ExportAsASC writes.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  };
  // The four header lines are skipped, plus the line of column names when there is one.
  for (int i = 0; i < 4; ++i)
    if (!next()) return 250;
  if (colNames && !next()) return 250;
  if (nrows < 0) return 250;
  // Read everything first: a file that breaks off leaves the fit untouched.
  std::vector<double> xs, ys;
  for (int32_t r = 0; r < nrows; ++r) {
    if (!next()) return 250;
    Fields f{line};
    double attr, x, y;
    // Fields are taken in order: row attribute, row name, then x and y; anything after y is
    // ignored.
    if (rowAttribs && !f.Number(attr)) return 251;
    if (rowNames && !f.Name()) return 250;
    if (!f.Number(x) || !f.Number(y)) return 250;
    xs.push_back(x);
    ys.push_back(y);
  }
  // Init runs only after every row has parsed. Number has already rejected non-finite values, so
  // EnterStatValue meets only finite ones here.
  Init();
  for (size_t i = 0; i < xs.size(); ++i) EnterStatValue(xs[i], ys[i]);
  return 0;
}

}  // namespace QEL_math2
