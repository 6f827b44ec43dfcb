// The XML form of the integer matrix and the 3-D and 4-D arrays.
#include <qel/math/matrix/mat4d_xml.h>

#include <algorithm>
#include <charconv>
#include <new>

#include <qel/base/streams/streams_io.h>
#include <qel/base/streams/streams_tags.h>
#include <qel/base/streams/streams_textfile.h>
#include <qel/math/matrix/matrix.h>
#include <qel/platform/system/system.h>

namespace QEL_matrix::detail {

namespace {

constexpr const char* kRoot = "matrix";
// Extent tags and cell attributes, by dimension.
constexpr TMatXmlTag kExtentTags[4] = {xmlMatNumCols, xmlMatNumRows, xmlMatNumLayers, xmlMatNumTimeSlots};
constexpr const char* kAttributes[4] = {"col", "row", "plane", "timeslot"};

// For integer kinds the value is cast to int32_t and printed whole, so 7.0 becomes "7"; otherwise
// the shortest text is used.
std::string NumberText(double x, bool integers) {
  if (integers) return std::to_string(static_cast<int32_t>(x));
  return QEL_platform::ShortestStr(x);
}

// A view of only spaces, tabs and line breaks gives an empty view; " 12\n" gives "12", with length
// last minus first plus one.
std::string_view Trimmed(std::string_view s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string_view::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// from_chars rejects a leading '+', so one '+' is stripped first, and "+-3" is still refused. The
// token must be non-empty, in range for T, and used up entirely, so "12x" and "" both fail.
template <typename T>
bool ParseWhole(std::string_view token, T& x) {
  token = Trimmed(token);
  if (!token.empty() && token.front() == '+') {
    token.remove_prefix(1);
    if (!token.empty() && token.front() == '-') return false;
  }
  auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), x);
  return !token.empty() && ec == std::errc() && end == token.data() + token.size();
}

// The names of the extents and of a position, for messages.
std::string CellText(const TXMLKind& Kind, const std::array<int32_t, 4>& At) {
  std::string s = "<cell";
  for (int e = 0; e < Kind.Dims; ++e) s += std::string(" ") + kAttributes[e] + "=" + std::to_string(At[e]);
  return s + ">";
}

std::string ShapeText(const TXMLKind& Kind, const std::array<int32_t, 4>& n) {
  std::string s;
  for (int e = 0; e < Kind.Dims; ++e) s += (e > 0 ? " x " : "") + std::to_string(n[e]);
  return s;
}

// Reads the elements after the root tag; on failure Why says what was wrong.
bool ReadBody(QEL_streams::TByteSource& In, const TXMLKind& Kind, TXMLArray& Out, std::string& Why) {
  // The tag list is built from xmlMatTagNames, so the tag numbers ReadNextTag returns are compared
  // with TMatXmlTag values such as kExtentTags, xmlMatCell and xmlMatEnd.
  const QEL_streams::TTagList tags(xmlMatTagNames.begin(), xmlMatTagNames.end());
  auto fail = [&](std::string Reason) {
    Why = std::move(Reason);
    return false;
  };
  // index is the flat address from TShape4D::Addr; cells are kept in arrival order, so memory
  // grows with the cells read, not with the extents.
  struct TCell {
    int64_t index;
    double value;
  };
  std::vector<TCell> cells;
  // -1 marks an extent not yet read, which both the twice check and known() rely on; extents
  // beyond Kind.Dims are fixed at 1.
  std::array<int32_t, 4> n{-1, -1, -1, -1};
  for (int d = Kind.Dims; d < 4; ++d) n[d] = 1;
  // -1 is below least in both cases, so an extent that was never given always counts as missing.
  const int32_t least = Kind.Integers || Kind.EmptyAllowed ? 0 : 1;
  auto known = [&] { return std::all_of(n.begin(), n.end(), [&](int32_t e) { return e >= least; }); };
  // Elements announced: 0 when an extent is 0, -1 when too many to address.
  auto count = [&] { return std::find(n.begin(), n.end(), 0) != n.end() ? 0 : CheckedCount(n); };
  // The first missing extent, in column, row, plane, time slot order, names the error.
  auto missingExtent = [&] {
    for (int d = 0; d < Kind.Dims; ++d)
      if (n[d] < least) return "no <" + std::string(xmlMatTagNames[kExtentTags[d]]) + ">";
    return std::string();
  };
  for (;;) {
    std::string attributes, contents, name;
    const int tag = QEL_streams::ReadNextTag(In, tags, attributes, contents, &name);
    // d is 4 for a tag that is not an extent. An extent tag the kind lacks, such as <numplanes>
    // for a 2-D matrix, also has d >= Dims and ends in the "unexpected" branch.
    const int d = static_cast<int>(std::find(kExtentTags, kExtentTags + 4, tag) - kExtentTags);
    if (d < Kind.Dims) {
      const std::string what = "<" + name + ">";
      if (n[d] >= 0) return fail(what + " is given twice");
      // ParseWhole writes straight into n[d]; any failure returns at once, so a partly parsed
      // value is never used.
      if (!ParseWhole(contents, n[d]) || n[d] < least)
        return fail(what + " is not a " + (least == 0 ? "count" : "positive count") + ": " + std::string(Trimmed(contents)));
    } else if (tag == xmlMatCell) {
      // Every extent must come before the first cell, because the shape is needed to check and
      // address each cell.
      if (!known()) return fail(missingExtent() + " before the first cell");
      if (count() < 0) return fail("the extents " + ShapeText(Kind, n) + " are too large");
      const TShape4D shape{n};
      // Positions in unused dimensions stay 1, matching their extent of 1.
      std::array<int32_t, 4> at{1, 1, 1, 1};
      for (int e = 0; e < Kind.Dims; ++e) {
        const std::string a = QEL_streams::ScanForXMLAttrib(attributes, kAttributes[e]);
        // A missing attribute fails ParseWhole on the text ScanForXMLAttrib returns, as does a
        // non-number.
        if (!ParseWhole(a, at[e])) return fail("a cell without a valid " + std::string(kAttributes[e]) + ": <cell " + attributes + ">");
      }
      if (!shape.Contains(at[0], at[1], at[2], at[3]))
        return fail(CellText(Kind, at) + " lies outside the " + ShapeText(Kind, n) + " extents");
      double v;
      // Parsing into int32_t first refuses "2.5" and values beyond 32 bits.
      if (Kind.Integers) {
        int32_t i;
        if (!ParseWhole(contents, i)) return fail(CellText(Kind, at) + " is not a 32-bit integer: " + contents);
        v = i;
      } else if (!ParseWhole(contents, v)) {
        return fail(CellText(Kind, at) + " is not a number: " + contents);
      }
      cells.push_back({shape.Addr(at[0], at[1], at[2], at[3]), v});
    } else if (tag == xmlMatEnd) {
      if (!known()) return fail(missingExtent());
      const int64_t total = count();
      // total is checked again here because a form without cells never passed the check at the
      // first cell.
      if (total < 0 || !StorageFits(n, total)) return fail("the extents " + ShapeText(Kind, n) + " are too large");
      // Sorting by index puts any duplicates side by side, so one adjacent_find pass finds them.
      std::sort(cells.begin(), cells.end(), [](const TCell& a, const TCell& b) { return a.index < b.index; });
      const auto twice = std::adjacent_find(cells.begin(), cells.end(),
                                            [](const TCell& a, const TCell& b) { return a.index == b.index; });
      if (twice != cells.end()) return fail("a cell is given twice (element " + std::to_string(twice->index + 1) + ")");
      // All indices are distinct and lie inside the shape, so an equal count means every element
      // is covered exactly once, and cells[k] is element k.
      if (static_cast<int64_t>(cells.size()) != total)
        return fail(std::to_string(cells.size()) + " cells for " + std::to_string(total) + " elements");
      // Out is written only here, so every failure above leaves the caller's array as it was.
      Out.Shape = TShape4D{n};
      Out.Values.resize(static_cast<size_t>(total));
      for (int64_t k = 0; k < total; ++k) Out.Values[k] = cells[k].value;
      return true;
    } else if (name.empty()) {
      return fail("the input ends before </matrix>");
    } else {  // another object's tag or an unknown one
      return fail("unexpected <" + name + "> in a matrix");
    }
  }
}

}  // namespace

// k advances in the innermost column loop, so Value(k) is asked for elements in flat order,
// columns fastest; each cell carries only the first Dims attributes.
std::vector<std::string> ArrayXMLLines(const TXMLKind& Kind, bool CreateHeader, int32_t Indent,
                                       const std::string& DataID, const TShape4D& Shape,
                                       const std::function<double(int64_t)>& Value) {
  std::vector<std::string> lines = QEL_streams::EnvelopeOpening(CreateHeader, Kind.ClassName, kRoot, "", DataID, Indent);
  const std::string prefix = QEL_streams::EnvelopeElementPrefix(Indent);
  for (int d = 0; d < Kind.Dims; ++d) {
    const std::string name = xmlMatTagNames[kExtentTags[d]];
    lines.push_back(prefix + "<" + name + ">" + std::to_string(Shape.n[d]) + "</" + name + ">");
  }
  int64_t k = 0;
  // The loops run over all four extents, so the count of cells written is the product of all four.
  for (int32_t t = 1; t <= Shape.n[3]; ++t)
    for (int32_t l = 1; l <= Shape.n[2]; ++l)
      for (int32_t r = 1; r <= Shape.n[1]; ++r)
        for (int32_t c = 1; c <= Shape.n[0]; ++c, ++k) {
          const int32_t at[4] = {c, r, l, t};
          std::string line = prefix + "<cell";
          for (int d = 0; d < Kind.Dims; ++d) line += std::string(" ") + kAttributes[d] + "=" + std::to_string(at[d]);
          lines.push_back(line + ">" + NumberText(Value(k), Kind.Integers) + "</cell>");
        }
  lines.push_back(QEL_streams::EnvelopeClosing(kRoot, Indent));
  return lines;
}

void WriteXMLLines(QEL_platform::TStream& Stream, const std::vector<std::string>& Lines) {
  for (const std::string& line : Lines) QEL_streams::WriteLnStream(Stream, line);
}

void WriteXMLLines(QEL_platform::TTextFile& File, const std::vector<std::string>& Lines) {
  for (const std::string& line : Lines) File.Writeln(line);
}

bool SaveLines(const std::string& FileName, const std::vector<std::string>& Lines) {
  // Guarded turns the platform's errors from opening, writing or closing into a false result.
  return Guarded([&] {
    QEL_platform::TTextFile f(FileName);
    f.Rewrite();
    WriteXMLLines(f, Lines);
    f.Close();  // reports a failed final write
    return true;
  });
}

// The start position is restored on any failure, including a body fault found after the root. The
// reason in why is dropped.
bool ReadArrayXML(QEL_platform::TStream& Stream, const std::string& ID, const TXMLKind& Kind, TXMLArray& Out) {
  const int64_t start = Stream.Position();
  const bool ok = Guarded([&] {
    if (!QEL_streams::FindEnvelopeRootInStream(Stream, kRoot, ID)) return false;
    QEL_streams::TStreamBytes in(Stream);
    std::string why;
    return ReadBody(in, Kind, Out, why);
  });
  if (!ok) Stream.SetPosition(start);
  return ok;
}

// Unlike the stream form, a failure leaves the text file wherever reading stopped.
bool ReadArrayXML(QEL_platform::TTextFile& File, const std::string& ID, const TXMLKind& Kind, TXMLArray& Out) {
  return Guarded([&] {
    if (!QEL_streams::FindEnvelopeRootInTextFile(File, kRoot, ID)) return false;
    QEL_streams::TTextFileBytes in(File);
    std::string why;
    return ReadBody(in, Kind, Out, why);
  });
}

bool LoadArrayXML(const std::string& FileName, const std::string& ID, const TXMLKind& Kind, TXMLArray& Out,
                  QEL_qelbase::TLoadError* Error) {
  // The lambda returns an empty string on success and the cause otherwise. line is set only for
  // faults in the body, not when the root is missing.
  return QEL_qelbase::RunLoad(FileName, Error, [&](int64_t& line) {
    QEL_platform::TFileStream file(FileName, QEL_platform::fmOpenRead);
    if (!QEL_streams::FindEnvelopeRootInStream(file, kRoot, ID))
      return "no " + std::string(Kind.ClassName) + (ID.empty() ? "" : " with id \"" + ID + "\"");
    std::string why;
    {
      QEL_streams::TStreamBytes in(file);
      if (ReadBody(in, Kind, Out, why)) return std::string();
    }  // the stream now stands after the last byte read, where the fault shows
    line = QEL_streams::LineAtOffset(file, file.Position());
    return why;
  });
}

}  // namespace QEL_matrix::detail
