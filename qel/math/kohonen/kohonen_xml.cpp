// The stored form of the self-organising map.
#include <qel/math/kohonen/kohonen.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include <qel/base/streams/streams_io.h>
#include <qel/base/streams/streams_tags.h>
#include <qel/base/streams/streams_textfile.h>
#include <qel/base/stringl/stringl_case.h>
#include <qel/math/matrix/mat4d_xml.h>
#include <qel/platform/textfile/textfile_numbers.h>

namespace QEL_kohonen {

// Everything a stored map holds, read completely before the map takes it.
struct TKohonen::TStoredMap {
  // Sizes start at 0, so a cell or scale met before its size is rejected. The check after the body
  // also fails when any of the three sizes is absent.
  int32_t sizeX = 0, sizeY = 0, nIn = 0;
  std::string comment;
  // These defaults equal the constructor's, so a stored map lacking one of these elements reads as
  // a fresh map would hold it.
  int32_t neighbors = 2, steps = 200, step = 1;
  double alpha = 1.0;
  bool cyclic = false;
  // Weights are laid out as At lays out weights_, so Take can swap the whole vector in.
  std::vector<double> weights;             // in the map's order
  std::vector<double> means, sds;          // empty when not stored
};

namespace {

using QEL_matrix::detail::Guarded;
constexpr const char* kRoot = "kohonen";

// std::to_chars without a precision writes the shortest text that reads back to the same double,
// e.g. 0.30000000000000004 for 0.1 + 0.2. 32 bytes hold the longest such form. Non-finite values
// come out as nan, -nan, inf or -inf, which ParseReal accepts.
std::string NumberText(double x) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, end);
}

// Cuts blanks, tabs and line ends at both ends; a text made only of these becomes empty.
std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// Element text may carry blanks around the number, so it is trimmed before the token parser sees
// it.
bool ParseInt(const std::string& text, int32_t& v) {
  int64_t x;
  if (!QEL_platform::ParseIntegerToken(Trim(text), 32, x)) return false;
  v = static_cast<int32_t>(x);
  return true;
}

// A number as NumberText writes it: the decimal forms and the words of the
// values that are not finite.
bool ParseReal(const std::string& token, double& v) {
  // The sign is kept: a NaN with its sign bit set is written as -nan, and reading the sign back
  // lets the rewritten text match byte for byte.
  if (token == "nan" || token == "-nan") {
    v = token[0] == '-' ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (token == "inf" || token == "-inf") {
    v = token[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  return QEL_platform::ParseRealToken(token, v);
}

// Exactly Count numbers separated by blanks.
bool ParseReals(const std::string& text, size_t Count, std::vector<double>& out) {
  // Fails on the first token beyond Count, so a long line never yields more than Count values. out
  // is cleared first, so a reused vector holds only this line's values.
  std::istringstream in(text);
  std::string token;
  out.clear();
  while (in >> token) {
    double v;
    if (out.size() == Count || !ParseReal(token, v)) return false;
    out.push_back(v);
  }
  return out.size() == Count;
}

// Comments travel as text between tags: the bytes the tag reader or the
// lines would take apart are written as "\#hh" and the backslash doubled,
// which ProcessHexChars undoes.
std::string EscapeComment(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Bytes of 0x80 and above pass unchanged. Backslashes are doubled, so comment text already
  // shaped like an escape is stored with a doubled backslash and is not turned into a byte when
  // read back.
  for (unsigned char c : s) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7F || c == '<' || c == '>' || c == '&') {
      out += "\\#";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Accepts TRUE or FALSE in any letter case, with blanks around; any other text fails instead of
// being taken as either value.
bool ParseBool(const std::string& text, bool& v) {
  std::string t = Trim(text);
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::toupper(c); });
  if (t == "TRUE") {
    v = true;
  } else if (t == "FALSE") {
    v = false;
  } else {
    return false;
  }
  return true;
}

// Reads elements until /kohonen, keeping cells and scales in lists first. The weight block is
// allocated only after the number of cells read equals sizeX * sizeY, so memory follows the input,
// not the announced sizes. m may be left partly set on failure, which is harmless because callers
// take it only on success.
bool ReadBody(QEL_streams::TByteSource& In, TKohonen::TStoredMap& m) {
  const QEL_streams::TTagList tags(xmlKohonenTags.begin(), xmlKohonenTags.end());
  // One flag per single element, xmlSizeX up to xmlCyclic. Cells and scales may repeat and are
  // checked by position after the loop.
  bool seen[xmlEndKohonen] = {};
  struct TCell {
    int32_t x, y;
    std::vector<double> w;
  };
  std::vector<TCell> cells;
  struct TScale {
    int32_t sensor;
    double mean, sd;
  };
  std::vector<TScale> scales;
  std::vector<double> values;
  for (;;) {
    std::string attributes, contents;
    const int tag = QEL_streams::ReadNextTag(In, tags, attributes, contents);
    if (tag == xmlEndKohonen) break;
    if (tag < 0 || tag >= xmlEndKohonen) return false;  // unknown, another object's, or the end
    if (tag != xmlCell && tag != xmlMeanStdDev) {
      if (seen[tag]) return false;
      seen[tag] = true;
    }
    switch (tag) {
      case xmlSizeX:
        if (!ParseInt(contents, m.sizeX) || m.sizeX < 1) return false;
        break;
      case xmlSizeY:
        if (!ParseInt(contents, m.sizeY) || m.sizeY < 1) return false;
        break;
      case xmlNrInsens:
        if (!ParseInt(contents, m.nIn) || m.nIn < 1) return false;
        break;
      case xmlComment:
        m.comment = QEL_stringl::ProcessHexChars(contents);
        break;
      case xmlMaxNeighb:
        if (!ParseInt(contents, m.neighbors)) return false;
        break;
      case xmlMaxSteps:
        if (!ParseInt(contents, m.steps)) return false;
        break;
      case xmlCurStep:
        if (!ParseInt(contents, m.step)) return false;
        break;
      case xmlMaxAlpha:
        if (!ParseReal(Trim(contents), m.alpha)) return false;
        break;
      case xmlCyclic:
        if (!ParseBool(contents, m.cyclic)) return false;
        break;
      case xmlCell: {
        // The sizes come first, so a cell is checked (and its memory
        // justified) as it is read.
        TCell c;
        // Each size element may occur only once, so the bounds a cell was checked against cannot
        // change after it is accepted.
        if (m.sizeX < 1 || m.sizeY < 1 || m.nIn < 1) return false;
        if (!ParseInt(QEL_streams::ScanForXMLAttrib(attributes, "x"), c.x) ||
            !ParseInt(QEL_streams::ScanForXMLAttrib(attributes, "y"), c.y))
          return false;
        if (c.x < 1 || c.x > m.sizeX || c.y < 1 || c.y > m.sizeY) return false;
        if (!ParseReals(contents, static_cast<size_t>(m.nIn), c.w)) return false;
        cells.push_back(std::move(c));
        break;
      }
      case xmlMeanStdDev: {
        TScale s;
        // A scale needs nIn already read, for the same reason as a cell.
        if (m.nIn < 1 || !ParseInt(QEL_streams::ScanForXMLAttrib(attributes, "sensor"), s.sensor)) return false;
        if (s.sensor < 1 || s.sensor > m.nIn || !ParseReals(contents, 2, values)) return false;
        s.mean = values[0];
        s.sd = values[1];
        scales.push_back(s);
        break;
      }
    }
  }
  if (!seen[xmlSizeX] || !seen[xmlSizeY] || !seen[xmlNrInsens]) return false;
  // Computed in 64 bits, since 65536 x 65536 neurons would overflow int32_t.
  const int64_t neurons = static_cast<int64_t>(m.sizeX) * m.sizeY;
  // Equal counts plus the duplicate test below mean every neuron appears exactly once.
  if (static_cast<int64_t>(cells.size()) != neurons) return false;
  std::vector<char> filled(static_cast<size_t>(neurons), 0);
  m.weights.assign(static_cast<size_t>(neurons) * m.nIn, 0.0);
  for (const TCell& c : cells) {
    // For sizeX 3, cell (2, 2) is neuron 1 * 3 + 1 = 4, and its weights start at 4 * nIn, which is
    // 8 for two inputs.
    const size_t k = static_cast<size_t>(c.y - 1) * m.sizeX + (c.x - 1);
    if (filled[k]) return false;
    filled[k] = 1;
    std::copy(c.w.begin(), c.w.end(), m.weights.begin() + k * m.nIn);
  }
  // Scales are all or nothing: with none, means and sds stay empty; otherwise there must be
  // exactly nIn distinct sensors.
  if (!scales.empty()) {
    if (static_cast<int64_t>(scales.size()) != m.nIn) return false;
    m.means.assign(m.nIn, 0.0);
    m.sds.assign(m.nIn, 0.0);
    std::vector<char> got(m.nIn, 0);
    for (const TScale& s : scales) {
      if (got[s.sensor - 1]) return false;
      got[s.sensor - 1] = 1;
      m.means[s.sensor - 1] = s.mean;
      m.sds[s.sensor - 1] = s.sd;
    }
  }
  return true;
}

bool ReadMap(QEL_platform::TStream& Stream, const std::string& ID, TKohonen::TStoredMap& m) {
  // Keeping the start lets a failed search or body put the stream back where it was; on success
  // the stream stays after /kohonen.
  const int64_t start = Stream.Position();
  const bool ok = Guarded([&] {
    if (!QEL_streams::FindEnvelopeRootInStream(Stream, kRoot, ID)) return false;
    QEL_streams::TStreamBytes in(Stream);
    return ReadBody(in, m);
  });
  if (!ok) Stream.SetPosition(start);
  return ok;
}

}  // namespace

// Sizes and nIn come before the cells, as ReadBody needs. Cells go row by row with x fastest, the
// order of At, e.g. (1,1), (2,1), (3,1), (1,2) on a 3 x 2 grid.
std::vector<std::string> TKohonen::XMLLines(bool CreateHeader, const std::string& DataID) const {
  std::vector<std::string> lines = QEL_streams::EnvelopeOpening(CreateHeader, "TKohonen", kRoot, "", DataID, 0);
  const std::string p = QEL_streams::EnvelopeElementPrefix(0);
  auto element = [&](TKohonenXMLTag tag, const std::string& value) {
    const std::string name = xmlKohonenTags[tag];
    lines.push_back(p + "<" + name + ">" + value + "</" + name + ">");
  };
  element(xmlSizeX, std::to_string(sizeX_));
  element(xmlSizeY, std::to_string(sizeY_));
  element(xmlNrInsens, std::to_string(nIn_));
  element(xmlComment, EscapeComment(Comment));
  element(xmlMaxNeighb, std::to_string(InitialNeighbors));
  element(xmlMaxSteps, std::to_string(NrOfTrnSteps));
  element(xmlMaxAlpha, NumberText(InitialAlpha));
  element(xmlCurStep, std::to_string(step_));
  element(xmlCyclic, Cyclic ? "TRUE" : "FALSE");
  for (int32_t y = 1; y <= sizeY_; ++y)
    for (int32_t x = 1; x <= sizeX_; ++x) {
      std::string line = p + "<cell x=" + std::to_string(x) + " y=" + std::to_string(y) + ">";
      const double* w = weights_.data() + At(x, y);
      for (int32_t i = 0; i < nIn_; ++i) line += (i ? " " : "") + NumberText(w[i]);
      lines.push_back(line + "</cell>");
    }
  // Scales are always written; they are 0 until StandardizeData has run.
  for (int32_t i = 1; i <= nIn_; ++i)
    lines.push_back(p + "<meanstddev sensor=" + std::to_string(i) + ">" + NumberText(means_->GetVal(i)) + " " +
                    NumberText(sds_->GetVal(i)) + "</meanstddev>");
  lines.push_back(QEL_streams::EnvelopeClosing(kRoot, 0));
  return lines;
}

// Sizes are set directly, not through SetSizeX. SetNumInsens runs only when the input count
// changes, since it reshapes the training data's columns and resets the scales. The stored weights
// then replace whatever it built, and the training data are otherwise kept.
void TKohonen::Take(TStoredMap& m) {
  sizeX_ = m.sizeX;
  sizeY_ = m.sizeY;
  if (m.nIn != nIn_) SetNumInsens(m.nIn);
  weights_.swap(m.weights);
  // Stored scales, when present, are copied over the values ResetScales leaves.
  ResetScales();
  for (size_t i = 0; i < m.means.size(); ++i) {
    means_->SetVal(static_cast<int32_t>(i + 1), m.means[i]);
    sds_->SetVal(static_cast<int32_t>(i + 1), m.sds[i]);
  }
  Comment = m.comment;
  InitialNeighbors = m.neighbors;
  NrOfTrnSteps = m.steps;
  InitialAlpha = m.alpha;
  step_ = m.step;
  Cyclic = m.cyclic;
}

void TKohonen::WriteToXMLStream(QEL_platform::TStream& Stream, bool CreateHeader, const std::string& DataID) const {
  QEL_matrix::detail::WriteXMLLines(Stream, XMLLines(CreateHeader, DataID));
}

void TKohonen::WriteToOpenXMLFile(QEL_platform::TTextFile& File, bool CreateHeader,
                                  const std::string& DataID) const {
  QEL_matrix::detail::WriteXMLLines(File, XMLLines(CreateHeader, DataID));
}

// Always writes the header line; SaveLines reports file-layer errors as false.
bool TKohonen::SaveAsXMLFile(const std::string& FileName, const std::string& DataID) const {
  return QEL_matrix::detail::SaveLines(FileName, XMLLines(true, DataID));
}

// The map changes only after ReadMap has read and checked the whole stored map.
bool TKohonen::ReadFromXMLStream(QEL_platform::TStream& Stream, const std::string& DataID) {
  TStoredMap m;
  if (!ReadMap(Stream, DataID, m)) return false;
  Take(m);
  return true;
}

bool TKohonen::ReadFromOpenXMLFile(QEL_platform::TTextFile& File, const std::string& DataID) {
  TStoredMap m;
  const bool ok = Guarded([&] {
    if (!QEL_streams::FindEnvelopeRootInTextFile(File, kRoot, DataID)) return false;
    QEL_streams::TTextFileBytes in(File);
    return ReadBody(in, m);
  });
  // Take runs only when the whole map was found and checked; otherwise the map keeps its state.
  if (ok) Take(m);
  return ok;
}

bool TKohonen::LoadFromXMLFile(const std::string& FileName, const std::string& DataID) {
  TStoredMap m;
  const bool ok = Guarded([&] {
    // The file is opened inside Guarded, so a file that cannot be opened gives false like any
    // other failed read.
    QEL_platform::TFileStream file(FileName, QEL_platform::fmOpenRead);
    return ReadMap(file, DataID, m);
  });
  if (ok) Take(m);
  return ok;
}

}  // namespace QEL_kohonen
