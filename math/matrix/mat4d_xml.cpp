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

// Root element name of the envelope, used both when writing and when finding the object to read.
constexpr const char* kRoot = "matrix";
// Extent tags and cell attributes, by dimension.
constexpr TMatXmlTag kExtentTags[4] = {xmlMatNumCols, xmlMatNumRows, xmlMatNumLayers, xmlMatNumTimeSlots};
// Index d names dimension d in both tables: columns, rows, layers, time slots.
constexpr const char* kAttributes[4] = {"col", "row", "plane", "timeslot"};

// The integer form truncates toward zero through the cast, so 2.9 is written as 2.
std::string NumberText(double x, bool integers) {
  if (integers) return std::to_string(static_cast<int32_t>(x));
  return QEL_platform::ShortestStr(x);
}

// Empty or all-whitespace input gives an empty view, which ParseWhole then rejects.
std::string_view Trimmed(std::string_view s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string_view::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// from_chars takes no leading '+', so one is dropped here; '+-5' stays refused, and the whole
// trimmed token must be consumed, so '12x' and '' fail.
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

bool ReadBody(QEL_streams::TByteSource& In, const TXMLKind& Kind, TXMLArray& Out) {
  const QEL_streams::TTagList tags(xmlMatTagNames.begin(), xmlMatTagNames.end());
  struct TCell {
    int64_t index;
    double value;
  };
  std::vector<TCell> cells;
  std::array<int32_t, 4> n{-1, -1, -1, -1};
  for (int d = Kind.Dims; d < 4; ++d) n[d] = 1;
  // Extents of 0 are allowed only for integer kinds or kinds with EmptyAllowed.
  const int32_t least = Kind.Integers || Kind.EmptyAllowed ? 0 : 1;
  auto known = [&] { return std::all_of(n.begin(), n.end(), [&](int32_t e) { return e >= least; }); };
  // Elements announced: 0 when an extent is 0, -1 when too many to address.
  auto count = [&] { return std::find(n.begin(), n.end(), 0) != n.end() ? 0 : CheckedCount(n); };
  for (;;) {
    std::string attributes, contents;
    const int tag = QEL_streams::ReadNextTag(In, tags, attributes, contents);
    // d becomes 4 for any tag that is not an extent tag; an extent tag of a dimension at or beyond
    // Kind.Dims also fails the next test and ends up refused in the last branch.
    const int d = static_cast<int>(std::find(kExtentTags, kExtentTags + 4, tag) - kExtentTags);
    if (d < Kind.Dims) {
      // A non-negative n[d] means this extent was already read, so a repeated tag is refused.
      if (n[d] >= 0 || !ParseWhole(contents, n[d]) || n[d] < least) return false;
    } else if (tag == xmlMatCell) {
      if (!known() || count() < 0) return false;
      const TShape4D shape{n};
      // Unused coordinates stay 1, the only valid index of the fixed extents.
      std::array<int32_t, 4> at{1, 1, 1, 1};
      for (int e = 0; e < Kind.Dims; ++e)
        if (!ParseWhole(QEL_streams::ScanForXMLAttrib(attributes, kAttributes[e]), at[e])) return false;
      if (!shape.Contains(at[0], at[1], at[2], at[3])) return false;
      double v;
      // Integer kinds parse the text as int32, so '2.5' is refused rather than rounded.
      if (Kind.Integers) {
        int32_t i;
        if (!ParseWhole(contents, i)) return false;
        v = i;
      } else if (!ParseWhole(contents, v)) {
        return false;
      }
      cells.push_back({shape.Addr(at[0], at[1], at[2], at[3]), v});
    } else if (tag == xmlMatEnd) {
      if (!known()) return false;
      const int64_t total = count();
      if (total < 0 || static_cast<int64_t>(cells.size()) != total || !StorageFits(n, total)) return false;
      std::sort(cells.begin(), cells.end(), [](const TCell& a, const TCell& b) { return a.index < b.index; });
      // With the counts equal, the sorted addresses must read 0, 1, 2 and so on: for 3 cells,
      // addresses 0, 1, 1 fail at k = 2.
      for (int64_t k = 0; k < total; ++k)
        if (cells[k].index != k) return false;  // a duplicate, so another one is missing
      Out.Shape = TShape4D{n};
      Out.Values.resize(static_cast<size_t>(total));
      for (int64_t k = 0; k < total; ++k) Out.Values[k] = cells[k].value;
      return true;
    } else {  // another object's tag, an unknown one, or the end of the input
      return false;
    }
  }
}

}  // namespace

// Cells go out in storage order, columns fastest, then rows, layers and time slots, and k is the
// linear index handed to Value: for 2 columns and 2 rows, k = 0, 1, 2, 3 are (1,1), (2,1), (1,2),
// (2,2).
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
  for (int32_t t = 1; t <= Shape.n[3]; ++t)
    for (int32_t l = 1; l <= Shape.n[2]; ++l)
      for (int32_t r = 1; r <= Shape.n[1]; ++r)
        for (int32_t c = 1; c <= Shape.n[0]; ++c, ++k) {
          const int32_t at[4] = {c, r, l, t};
          std::string line = prefix + "<cell";
          // Only the attributes of the first Kind.Dims dimensions are written, matching what
          // ReadBody asks for.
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

// Rewrite starts the file afresh; the lambda yields true only after Close has returned.
bool SaveLines(const std::string& FileName, const std::vector<std::string>& Lines) {
  return Guarded([&] {
    QEL_platform::TTextFile f(FileName);
    f.Rewrite();
    WriteXMLLines(f, Lines);
    f.Close();  // reports a failed final write
    return true;
  });
}

// On failure the stream is put back at its starting position, so the caller can try another reader
// from the same place; the text-file overload does no such rewind.
bool ReadArrayXML(QEL_platform::TStream& Stream, const std::string& ID, const TXMLKind& Kind, TXMLArray& Out) {
  const int64_t start = Stream.Position();
  const bool ok = Guarded([&] {
    if (!QEL_streams::FindEnvelopeRootInStream(Stream, kRoot, ID)) return false;
    QEL_streams::TStreamBytes in(Stream);
    return ReadBody(in, Kind, Out);
  });
  if (!ok) Stream.SetPosition(start);
  return ok;
}

bool ReadArrayXML(QEL_platform::TTextFile& File, const std::string& ID, const TXMLKind& Kind, TXMLArray& Out) {
  return Guarded([&] {
    if (!QEL_streams::FindEnvelopeRootInTextFile(File, kRoot, ID)) return false;
    QEL_streams::TTextFileBytes in(File);
    return ReadBody(in, Kind, Out);
  });
}

// The file stream is opened read-only and closes when the lambda returns.
bool LoadArrayXML(const std::string& FileName, const std::string& ID, const TXMLKind& Kind, TXMLArray& Out) {
  return Guarded([&] {
    QEL_platform::TFileStream file(FileName, QEL_platform::fmOpenRead);
    return ReadArrayXML(file, ID, Kind, Out);
  });
}

}  // namespace QEL_matrix::detail
