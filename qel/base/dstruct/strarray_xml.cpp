// The XML form of TStringArray.
#include <qel/base/dstruct/containers_xml_internal.h>
#include <qel/base/dstruct/strarray.h>
#include <qel/base/streams/streams_escape.h>
#include <qel/base/streams/streams_io.h>
#include <qel/base/streams/streams_tags.h>
#include <qel/base/streams/streams_textfile.h>

namespace QEL_dstruct {

using detail::Guarded;
using detail::ParseWhole;

namespace {

constexpr const char* kRoot = "strarray";
// The enum values index kTags, so both lists must keep the same order for ReadNextTag's result to
// match them.
enum { kNumCols, kNumRows, kCell, kEnd, kSentinel };
const QEL_streams::TTagList kTags = {"numcols", "numrows", "cell", "/strarray", "dummy"};
// The largest array the reader builds: the handles of (columns + 1) x rows
// cells must stay a modest allocation whatever a file announces.
constexpr int64_t kMaxXMLCells = int64_t{1} << 26;

// A cell as read, held until the whole body has been checked, so a faulty file builds nothing.
struct TXMLCell {
  int32_t col, row;
  std::string text;
};

// Reads the body after the root line; false on any fault.
bool ReadBody(QEL_streams::TByteSource& In, int32_t& Cols, int32_t& Rows, std::vector<TXMLCell>& Cells) {
  // -1 marks a size not yet seen, so a repeated numcols or numrows is refused.
  Cols = Rows = -1;
  for (;;) {
    std::string attributes, contents;
    switch (QEL_streams::ReadNextTag(In, kTags, attributes, contents)) {
      case kNumCols:
        if (Cols >= 0 || !ParseWhole(contents, Cols) || Cols < 1) return false;
        break;
      case kNumRows:
        if (Rows >= 0 || !ParseWhole(contents, Rows) || Rows < 1) return false;
        break;
      case kCell: {
        TXMLCell cell;
        std::string text;
        // A cell is accepted only after both sizes, with col in 0..Cols (column 0 included), row
        // in 1..Rows, and text that unescapes to at most 255 characters.
        if (Cols < 1 || Rows < 1 || !ParseWhole(QEL_streams::ScanForXMLAttrib(attributes, "col"), cell.col) ||
            !ParseWhole(QEL_streams::ScanForXMLAttrib(attributes, "row"), cell.row) || cell.col < 0 ||
            cell.col > Cols || cell.row < 1 || cell.row > Rows || !QEL_streams::UnescapeXMLText(contents, text) ||
            text.size() > 255)
          return false;
        cell.text = std::move(text);
        Cells.push_back(std::move(cell));
        break;
      }
      case kEnd:
        // Accepts only when both sizes came and (Cols+1)*Rows, computed in 64 bits, stays within
        // 2^26; 100000 by 100000 gives about 10^10 and is refused.
        return Cols >= 1 && Rows >= 1 && (static_cast<int64_t>(Cols) + 1) * Rows <= kMaxXMLCells;
      // Any other result from ReadNextTag ends the read as a fault.
      default:
        return false;
    }
  }
}

}  // namespace

std::vector<std::string> TStringArray::XMLLines(bool CreateHeader, const std::string& DataID) const {
  std::vector<std::string> lines = QEL_streams::EnvelopeOpening(CreateHeader, "TStringArray", kRoot, "", DataID, 1);
  const std::string p = QEL_streams::EnvelopeElementPrefix(1);
  lines.push_back(p + "<numcols>" + std::to_string(ncols_) + "</numcols>");
  lines.push_back(p + "<numrows>" + std::to_string(nrows_) + "</numrows>");
  for (int32_t r = 1; r <= nrows_; ++r)
    for (int32_t c = 0; c <= ncols_; ++c) {
      // Logical row r is mapped through order_ to its stored row, so a sorted array is saved in
      // sorted order; cells with handle 0 are not written.
      const uint32_t handle = cells_[CellIndex(c, order_[static_cast<size_t>(r - 1)])];
      if (handle == 0) continue;
      lines.push_back(p + "<cell col=" + std::to_string(c) + " row=" + std::to_string(r) + ">" +
                      QEL_streams::EscapeXMLText(TextOf(handle)) + "</cell>");
    }
  lines.push_back(QEL_streams::EnvelopeClosing(kRoot, 1));
  return lines;
}

void TStringArray::WriteToOpenXMLFile(QEL_platform::TTextFile& File, bool CreateHeader,
                                      const std::string& DataID) const {
  for (const std::string& line : XMLLines(CreateHeader, DataID)) File.Writeln(line);
}

bool TStringArray::SaveAsXMLFile(const std::string& FileName, const std::string& DataID) const {
  return Guarded([&] {
    QEL_platform::TTextFile f(FileName);
    f.Rewrite();
    WriteToOpenXMLFile(f, true, DataID);
    f.Close();
    return true;
  });
}

namespace {

// A fresh array holding a checked body.
bool BuildFromBody(TStringArray& Fresh, int32_t Cols, int32_t Rows, const std::vector<TXMLCell>& Cells) {
  if (!Fresh.Resize(Cols, Rows)) return false;
  for (const TXMLCell& cell : Cells) Fresh.SetString(cell.col, cell.row, cell.text);
  return true;
}

}  // namespace

// The body is parsed into a separate array, and this array is replaced only once that array is
// built.
bool TStringArray::ReadFromOpenXMLFile(QEL_platform::TTextFile& File, const std::string& DataID) {
  int32_t cols, rows;
  std::vector<TXMLCell> cells;
  return Guarded([&] {
    if (!QEL_streams::FindEnvelopeRootInTextFile(File, kRoot, DataID)) return false;
    QEL_streams::TTextFileBytes in(File);
    TStringArray fresh;
    fresh.SetAllocRowsBy(alloc_rows_by_);
    if (!ReadBody(in, cols, rows, cells) || !BuildFromBody(fresh, cols, rows, cells)) return false;
    Adopt(fresh);
    return true;
  });
}

bool TStringArray::ReadFromXMLStream(QEL_platform::TStream& Stream, const std::string& DataID) {
  // The position is saved first so that a failure in finding the root, reading the body or
  // building the array rewinds the stream to it.
  const int64_t start = Stream.Position();
  int32_t cols, rows;
  std::vector<TXMLCell> cells;
  const bool ok = Guarded([&] {
    if (!QEL_streams::FindEnvelopeRootInStream(Stream, kRoot, DataID)) return false;
    QEL_streams::TStreamBytes in(Stream);
    return ReadBody(in, cols, rows, cells);
  });
  TStringArray fresh;
  // The fresh array takes this array's row-allocation step before it is adopted.
  fresh.SetAllocRowsBy(alloc_rows_by_);
  if (!ok || !Guarded([&] { return BuildFromBody(fresh, cols, rows, cells); })) {
    Stream.SetPosition(start);
    return false;
  }
  Adopt(fresh);
  return true;
}

bool TStringArray::LoadFromXMLFile(const std::string& FileName, const std::string& DataID) {
  return Guarded([&] {
    QEL_platform::TFileStream file(FileName, QEL_platform::fmOpenRead);
    return ReadFromXMLStream(file, DataID);
  });
}

}  // namespace QEL_dstruct
