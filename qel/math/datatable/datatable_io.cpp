// Import and export of TDataTable: CSV (RFC 4180) and the ASC layout.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

#include <qel/base/filesys/filesys_text.h>
#include <qel/base/streams/streams_io.h>
#include <qel/math/datatable/datatable.h>
#include <qel/math/datatable/records.h>
#include <qel/platform/controls/clipboard.h>
#include <qel/platform/streams/atomicfile.h>
#include <qel/platform/textfile/textfile_numbers.h>

namespace QEL_datatable {

namespace {

// With a negative Precision, std::to_chars writes the shortest text that reads back to the same
// double, which makes CSV and ASC round trips exact. Otherwise printf fixed notation is used with
// Precision decimals, capped at 30. The 400-byte buffer holds the widest fixed case: the 309
// integer digits of the largest double, plus sign, point, 30 decimals and the terminator.
std::string NumberText(double x, int32_t Precision) {
  char buffer[400];
  if (Precision < 0) {
    auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
    return std::string(buffer, result.ptr);
  }
  std::snprintf(buffer, sizeof buffer, "%.*f", std::min(Precision, 30), x);
  return buffer;
}

// A CSV field, quoted when the reader would otherwise take it apart or trim it.
std::string Field(const std::string& s, char Delimiter, bool Quote) {
  // Quoting is forced when the text holds a double quote, CR, LF or the delimiter, or starts or
  // ends with a space or tab; " padded " is written quoted so a reader that trims fields keeps its
  // blanks.
  Quote = Quote || s.find_first_of(std::string("\"\r\n") + Delimiter) != std::string::npos ||
          (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.back() == ' ' || s.back() == '\t'));
  if (!Quote) return s;
  // Each double quote inside the field is doubled, so say "hi" is written as "say ""hi""".
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// A table being read: values row-major, states, the texts of cells that are
// not numbers (per column, text -> rows), names and attributes.
struct TParsed {
  // cols excludes the leading name and attribute fields. values and states hold rows*cols entries
  // in row-major order, so zero-based row r, column c sits at r*cols+c.
  int32_t cols = 0, rows = 0;
  std::vector<std::string> colNames, rowNames;
  std::vector<uint8_t> rowAttr;
  std::vector<double> values;
  std::vector<uint8_t> states;
  // Each vector lists its cells in the order they were read, as row-major indices into values.
  std::vector<std::map<std::string, std::vector<int64_t>>> texts;  // per column: text -> cell indices
};

}  // namespace

// ---- CSV -------------------------------------------------------------------

std::string TDataTable::CSVText(int32_t Precision, TCSVDelimiters Delimiter, bool ColNames, bool RowNames,
                                bool RowAttribs, bool QuoteAll) const {
  // csvUnknown has no character to write with, so export falls back to a comma.
  const char d = Delimiter == csvUnknown ? ',' : CSVDelimiters[Delimiter];
  std::string out;
  auto record = [&](std::vector<std::string>& fields) {
    if (fields.size() == 1 && fields[0].empty()) fields[0] = "\"\"";  // a record, not a blank line
    for (size_t k = 0; k < fields.size(); ++k) {
      if (k > 0) out += d;
      out += fields[k];
    }
    out += "\r\n";
  };
  std::vector<std::string> fields;
  if (ColNames) {
    // The header gets an empty corner field above the row-name column and the literal (attribute)
    // above the attribute column, so it has the same field count that ParseCSV demands of every
    // record.
    if (RowNames) fields.push_back(Field("", d, QuoteAll));
    if (RowAttribs) fields.push_back(Field("(attribute)", d, QuoteAll));
    for (const std::string& n : col_names_) fields.push_back(Field(n, d, QuoteAll));
    record(fields);
  }
  for (int32_t r = 1; r <= nrows_; ++r) {
    fields.clear();
    if (RowNames) fields.push_back(Field(row_names_[static_cast<size_t>(r - 1)], d, QuoteAll));
    if (RowAttribs) fields.push_back(Field(std::to_string(row_attr_[static_cast<size_t>(r - 1)]), d, QuoteAll));
    for (int32_t c = 1; c <= ncols_; ++c) {
      std::string text;
      // Cells with either of the two low state bits set are written as an empty field. Valid cells
      // of categorial columns are written as their identifier text, all others through NumberText.
      if ((State(c, r) & 3) == 0) text = IsCategorial(c) ? GetElemNominal(c, r) : NumberText(Value(c, r), Precision);
      fields.push_back(Field(text, d, QuoteAll));
    }
    record(fields);
  }
  return out;
}

void TDataTable::ExportAsCSV(const std::string& FileName, int32_t Precision, TCSVDelimiters Delimiter, bool ColNames,
                             bool RowNames, bool RowAttribs, bool QuoteAll) const {
  // The whole text is built before the file is touched, so a failure while formatting leaves any
  // existing file as it was.
  const std::string text = CSVText(Precision, Delimiter, ColNames, RowNames, RowAttribs, QuoteAll);
  QEL_platform::WriteFileAtomically(FileName, text);
}

void TDataTable::ExportAsCSV(const std::string& FileName, int32_t Precision, TCSVDelimiters Delimiter, bool ColNames,
                             bool RowNames) const {
  // Both shorter overloads forward to the full one with the missing flags false: no attribute
  // column, and quotes only where Field needs them.
  ExportAsCSV(FileName, Precision, Delimiter, ColNames, RowNames, false, false);
}

void TDataTable::ExportAsCSV(const std::string& FileName, int32_t Precision, TCSVDelimiters Delimiter, bool ColNames,
                             bool RowNames, bool RowAttribs) const {
  ExportAsCSV(FileName, Precision, Delimiter, ColNames, RowNames, RowAttribs, false);
}

namespace {

// Reads records until the reader has no more; the first record read fixes the field count that
// every later record must match. lead counts the name and attribute fields in front of the data.
// Failures go through reader.Fail, which the tests show ends the import with an EQELDataTableError
// naming the source, line and column.
TParsed ParseCSV(TRecordReader& reader, bool ColNames, bool RowNames, bool RowAttribs) {
  TParsed t;
  const int lead = (RowNames ? 1 : 0) + (RowAttribs ? 1 : 0);
  int fields = -1;
  auto width = [&](int count) {
    if (fields < 0) {
      fields = count;
      // A first record with no field beyond the leading ones leaves no data column; column count+1
      // points just past its last field.
      if (fields <= lead) reader.Fail(reader.Line(), count + 1, "no column of data in the first row");
      t.cols = fields - lead;
      t.texts.resize(static_cast<size_t>(t.cols));
    } else if (count != fields) {
      // The column reported is one past the shorter record: with a first row of 2 fields, a row of
      // 3 gives column 3 and a row of 1 gives column 2.
      reader.Fail(reader.Line(), std::min(count, fields) + 1,
                  "the row has " + std::to_string(count) + " fields, the first row has " + std::to_string(fields));
    }
  };
  // With ColNames the first record is the header; its width fixes the table width, and names are
  // cut to kNameLength.
  if (ColNames && reader.Next()) {
    width(reader.Count());
    for (int k = lead; k < fields; ++k) t.colNames.push_back(reader.Cell(k).substr(0, kNameLength));
  }
  while (reader.Next()) {
    width(reader.Count());
    // The rows == INT32_MAX test comes first so that rows + 1 cannot overflow in 32 bits. The
    // second test stops before the cell count passes INT32_MAX: with 2 columns, it fails once rows
    // reaches 1073741823.
    if (t.rows == INT32_MAX || static_cast<int64_t>(t.rows + 1) * t.cols > INT32_MAX)
      reader.Fail(reader.Line(), 1, "more cells than a table holds");
    int k = 0;
    if (RowNames) t.rowNames.push_back(reader.Cell(k++).substr(0, kNameLength));
    if (RowAttribs) {
      int32_t a = -1;
      const std::string& s = reader.Cell(k);
      // from_chars must consume the whole field and give 0 to 255: "256" and "-1" parse but fail
      // the range, and "7x" leaves text unconsumed.
      auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), a);
      if (ec != std::errc() || end != s.data() + s.size() || a < 0 || a > 255)
        reader.Fail(reader.Line(), k + 1, "'" + s.substr(0, 20) + "' is not a row attribute (0 to 255)");
      t.rowAttr.push_back(static_cast<uint8_t>(a));
      ++k;
    }
    for (int32_t c = 0; c < t.cols; ++c, ++k) {
      const std::string& s = reader.Cell(k);
      double x = 0;
      uint8_t state = 0;
      // A missing mark becomes an empty cell holding 0.
      if (IsMissingMark(s)) {
        state = csEmpty;
      } else if (!QEL_platform::ParseRealToken(s, x)) {
        state = csNoNumber;  // decided per column at the end
        t.texts[static_cast<size_t>(c)][s].push_back(static_cast<int64_t>(t.values.size()));
        x = 0;
      }
      t.values.push_back(x);
      t.states.push_back(state);
    }
    ++t.rows;
  }
  if (t.rows == 0) reader.Fail(reader.Line() > 0 ? reader.Line() : 1, 1, "no rows of data");
  return t;
}

}  // namespace

// Wraps the stream in the read callback that ImportCSV hands to TRecordReader.
void TDataTable::ImportFromCSVStream(QEL_platform::TStream& Stream, const std::string& SourceName,
                                     TCSVDelimiters Delimiter, bool ColNames, bool RowNames, bool RowAttribs) {
  ImportCSV(
      [&Stream](char* Buffer, size_t Size) { return static_cast<size_t>(Stream.Read(Buffer, static_cast<int64_t>(Size))); },
      SourceName, Delimiter, ColNames, RowNames, RowAttribs);
}

// Everything is parsed and assembled in a separate table first; only TakeTable at the end touches
// this one. Any failure therefore leaves this table as it was and fires no change event, as the
// malformed-input test checks.
void TDataTable::ImportCSV(const std::function<size_t(char*, size_t)>& Read, const std::string& SourceName,
                           TCSVDelimiters Delimiter, bool ColNames, bool RowNames, bool RowAttribs) {
  TRecordReader reader(Read, SourceName);
  // With comments off, every line of a CSV is data.
  reader.Comments = false;
  // With csvUnknown the separator is left to the reader, which the tests show finds comma and
  // semicolon files.
  if (Delimiter != csvUnknown) reader.SetSeparator(CSVDelimiters[Delimiter]);
  TParsed t = ParseCSV(reader, ColNames, RowNames, RowAttribs);

  TDataTable fresh;
  fresh.Resize(t.cols, t.rows);
  for (int32_t c = 1; c <= t.cols; ++c) {
    if (ColNames) fresh.col_names_[static_cast<size_t>(c - 1)] = t.colNames[static_cast<size_t>(c - 1)];
    auto& texts = t.texts[static_cast<size_t>(c - 1)];
    if (texts.empty()) continue;
    // Texts in a column: identifiers when they fit (numbers of the column
    // become identifiers too), else cells without a number.
    bool fits = true;
    // all starts with the column's texts and adds each valid number under its shortest text. The
    // loop stops early once the candidate set passes kMaxNominalIDs, since that already rules the
    // column out.
    std::map<std::string, std::vector<int64_t>> all = texts;
    for (int32_t r = 1; r <= t.rows && all.size() <= static_cast<size_t>(kMaxNominalIDs); ++r) {
      const int64_t at = static_cast<int64_t>(r - 1) * t.cols + (c - 1);
      if (t.states[static_cast<size_t>(at)] == 0) all[NumberText(t.values[static_cast<size_t>(at)], -1)].push_back(at);
    }
    size_t textCells = 0, allCells = 0;
    for (const auto& [text, cells] : texts) textCells += cells.size();
    for (const auto& [text, cells] : all) allCells += cells.size();
    // numberCells is only complete when the loop ran to the end; when it stopped early, the size
    // test below rejects the column anyway.
    const size_t numberCells = allCells - textCells;
    // A column of numbers with a few stray texts stays numeric.
    if (all.size() > static_cast<size_t>(kMaxNominalIDs) || textCells < numberCells) fits = false;
    // Every identifier, numbers included, must fit kNominalIDLength; one long text keeps the whole
    // column numeric, with its texts as csNoNumber cells.
    for (const auto& [text, cells] : all) fits = fits && text.size() <= kNominalIDLength;
    if (!fits) continue;
    // Identifiers in the order of their first appearance.
    std::vector<std::pair<int64_t, std::string>> firsts;
    // Each identifier is keyed by the first cell recorded for it, and sorting by that index gives
    // the order of first appearance: a, 1, b, 2 in the tie example.
    for (const auto& [text, cells] : all) firsts.emplace_back(cells.front(), text);
    std::sort(firsts.begin(), firsts.end());
    TColumnDescriptor& d = fresh.descriptors_[static_cast<size_t>(c - 1)];
    d.Scale = stNominal;
    for (size_t k = 0; k < firsts.size(); ++k) {
      d.IDs[k] = firsts[k].second;
      for (int64_t at : all[firsts[k].second]) {
        // Each cell stores the 1-based position of its identifier and is marked valid, text cells
        // included.
        t.values[static_cast<size_t>(at)] = static_cast<double>(k + 1);
        t.states[static_cast<size_t>(at)] = 0;
      }
    }
  }
  // Names and attributes are copied only when they were read; otherwise fresh keeps whatever
  // Resize set.
  for (int32_t r = 1; r <= t.rows; ++r) {
    if (RowNames) fresh.row_names_[static_cast<size_t>(r - 1)] = t.rowNames[static_cast<size_t>(r - 1)];
    if (RowAttribs) fresh.row_attr_[static_cast<size_t>(r - 1)] = t.rowAttr[static_cast<size_t>(r - 1)];
    for (int32_t c = 1; c <= t.cols; ++c) {
      const size_t at = static_cast<size_t>(r - 1) * static_cast<size_t>(t.cols) + static_cast<size_t>(c - 1);
      fresh.ValueRef(c, r) = t.values[at];
      fresh.State(c, r) = t.states[at];
    }
  }
  // The finished table replaces this one in one step.
  TakeTable(fresh);
}

void TDataTable::ImportFromCSV(const std::string& FileName, TCSVDelimiters Delimiter, bool ColNames, bool RowNames) {
  // File import never reads row attributes; ImportFromCSVStream can.
  ImportCSV(OpenReadBlock(FileName), SourceNameOf(FileName), Delimiter, ColNames, RowNames, false);
}

// ---- ASC ---------------------------------------------------------------------

void TDataTable::ExportAsASC(QEL_platform::TStream& Stream, int32_t Precision) const {
  using QEL_streams::WriteLnStream;
  // The header holds the comment, or a fixed text when there is none, then the column and row
  // counts and a flag line. All three flags are TRUE because every row below writes its attribute
  // and name.
  WriteLnStream(Stream, comment_.empty() ? "Exported by QEL TDataTable component" : comment_);
  WriteLnStream(Stream, std::to_string(ncols_) + "\t;nr. of columns");
  WriteLnStream(Stream, std::to_string(nrows_) + "\t;nr. of rows");
  WriteLnStream(Stream, "TRUE TRUE TRUE\t;row attributes, column names, row names");
  std::string line;
  // Column names are always quoted and tab-separated, so a name with blanks reads back as one
  // field.
  for (int32_t c = 1; c <= ncols_; ++c) line += (c > 1 ? "\t" : "") + Field(col_names_[static_cast<size_t>(c - 1)], '\t', true);
  WriteLnStream(Stream, line);
  for (int32_t r = 1; r <= nrows_; ++r) {
    line = std::to_string(row_attr_[static_cast<size_t>(r - 1)]) + "\t" +
           Field(row_names_[static_cast<size_t>(r - 1)], '\t', true);
    for (int32_t c = 1; c <= ncols_; ++c)
      line += "\t" + ((State(c, r) & 3) == 0 ? NumberText(Value(c, r), Precision) : std::string("NA"));
    WriteLnStream(Stream, line);
  }
}

// Renders the table into memory first. Without a comment, the first line, up to its first carriage
// return, is replaced by the fixed text plus the file name. Platform errors come back as their
// message, and an empty string means success.
std::string TDataTable::ExportAsASC(const std::string& FileName, int32_t Precision) const {
  try {
    QEL_platform::TMemoryStream m;
    ExportAsASC(m, Precision);
    std::string text(static_cast<size_t>(m.Size()), '\0');
    m.SetPosition(0);
    m.ReadBuffer(text.data(), m.Size());
    if (comment_.empty()) text.replace(0, text.find('\r'), "Exported by QEL TDataTable component: " + FileName);
    QEL_platform::WriteFileAtomically(FileName, text);
  } catch (const QEL_platform::Exception& e) {
    return e.Message();
  }
  return {};
}

namespace {

// Result codes of ParseASC, in addition to those passed on from ReadHeaderOfASC: a bad row
// attribute, an unreadable number or missing row, and a wrong field count or shape.
enum : int32_t { kBadAttrib = 251, kBadNumber = 250, kBadShape = 249 };

// Reads an ASC object from the stream's position into a fresh table.
int32_t ParseASC(QEL_platform::TStream& Stream, TDataTable& Out, bool& HadNames) {
  std::string comment;
  int32_t cols = 0, rows = 0;
  bool rowAttribs, colNames, rowNames, fourth;
  const int32_t code = QEL_filesys::ReadHeaderOfASC(Stream, comment, cols, rows, rowAttribs, colNames, rowNames, fourth);
  // Header failures pass their own code through unchanged.
  if (code != 0) return code;
  if (cols < 1 || rows < 1) return kBadShape;
  HadNames = colNames;
  TRecordReader reader(
      [&Stream](char* Buffer, size_t Size) { return static_cast<size_t>(Stream.Read(Buffer, static_cast<int64_t>(Size))); },
      "ASC data");
  reader.Comments = false;
  // Fields are separated by blanks, so only quoting lets a name hold spaces.
  reader.SetSeparator(TRecordReader::kBlanks);
  try {
    std::vector<std::string> names;
    if (colNames) {
      // The names row must hold exactly cols fields. The test declaring 2000000000 columns fails
      // here with kBadShape, before any table is sized.
      if (!reader.Next() || reader.Count() != cols) return kBadShape;
      for (int k = 0; k < cols; ++k) names.push_back(reader.Cell(k));
    }
    std::vector<double> values;
    std::vector<uint8_t> states, attribs;
    std::vector<std::string> rowNamesRead;
    const int lead = (rowAttribs ? 1 : 0) + (rowNames ? 1 : 0);
    for (int32_t r = 0; r < rows; ++r) {
      // Input that ends before all rows are read is reported as kBadNumber, as the one-row test
      // expects.
      if (!reader.Next()) return kBadNumber;
      // Each row must hold its attribute and name fields plus cols values.
      if (reader.Count() != lead + cols) return kBadShape;
      int k = 0;
      if (rowAttribs) {
        int32_t a;
        const std::string& s = reader.Cell(k++);
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), a);
        if (ec != std::errc() || end != s.data() + s.size() || a < 0 || a > 255) return kBadAttrib;
        attribs.push_back(static_cast<uint8_t>(a));
      }
      if (rowNames) rowNamesRead.push_back(reader.Cell(k++));
      for (int32_t c = 0; c < cols; ++c, ++k) {
        double x = 0;
        // NA marks an empty cell holding 0; any other text that does not parse stops the import.
        if (reader.Cell(k) == "NA") {
          states.push_back(csEmpty);
        } else if (QEL_platform::ParseRealToken(reader.Cell(k), x)) {
          states.push_back(0);
        } else {
          return kBadNumber;
        }
        values.push_back(x);
      }
    }
    // Out is only touched once every row has been validated, so an early return leaves it as it
    // was.
    Out.Resize(cols, rows);
    Out.SetFComment(comment);
    for (int32_t c = 1; c <= cols; ++c)
      if (colNames) Out.SetColName(c, names[static_cast<size_t>(c - 1)]);
    for (int32_t r = 1; r <= rows; ++r) {
      if (rowAttribs) Out.SetRowAttrib(r, attribs[static_cast<size_t>(r - 1)]);
      if (rowNames) Out.SetRowName(r, rowNamesRead[static_cast<size_t>(r - 1)]);
      for (int32_t c = 1; c <= cols; ++c) {
        const size_t at = static_cast<size_t>(r - 1) * static_cast<size_t>(cols) + static_cast<size_t>(c - 1);
        Out.DataMatrix()->Data()[at] = values[at];
        Out.SetCellState(c, r, states[at]);
      }
    }
  } catch (const EQELDataTableError&) {
    return kBadShape;  // binary bytes, an overlong cell or an open quote
  }
  return 0;
}

}  // namespace

// Parses into a separate table. On any failure the stream goes back to where it started and this
// table stays unchanged, so the same bytes can be read again.
int32_t TDataTable::ImportASC(QEL_platform::TStream& Stream) {
  const int64_t start = Stream.Position();
  TDataTable fresh;
  bool names = false;
  const int32_t code = ParseASC(Stream, fresh, names);
  if (code != 0) {
    Stream.SetPosition(start);
    return code;
  }
  TakeTable(fresh);
  return 0;
}

int32_t TDataTable::ImportASC(const std::string& FileName) {
  // Opens the file read-only and imports from its start.
  QEL_platform::TFileStream f(FileName, QEL_platform::fmOpenRead);
  return ImportASC(f);
}

int32_t TDataTable::ImportASCFromClipboard() {
  // Clipboard text is imported through a string stream, the same way as a file.
  QEL_platform::TStringStream s(QEL_platform::Clipboard().AsText());
  return ImportASC(s);
}

// Pastes an ASC table into this one with its top-left corner at (LowCol, LowRow), each clamped to
// at least 1, and grows the table as needed: the test's 2x2 block at (2, 3) gives 3 columns and 4
// rows.
int32_t TDataTable::ReadFromASC(QEL_platform::TStream& Stream, int32_t LowCol, int32_t LowRow, bool WithNames) {
  const int64_t start = Stream.Position();
  TDataTable part;
  bool names = false;
  const int32_t code = ParseASC(Stream, part, names);
  if (code != 0) {
    Stream.SetPosition(start);
    return code;
  }
  LowCol = std::max(LowCol, 1);
  LowRow = std::max(LowRow, 1);
  const int64_t needCols = static_cast<int64_t>(LowCol) + part.ncols_ - 1, needRows = static_cast<int64_t>(LowRow) + part.nrows_ - 1;
  // A placement past INT32_MAX is refused before the table is resized.
  if (needCols > INT32_MAX || needRows > INT32_MAX) return kBadShape;
  // std::max keeps any dimension that is already large enough.
  Resize(std::max(ncols_, static_cast<int32_t>(needCols)), std::max(nrows_, static_cast<int32_t>(needRows)));
  for (int32_t c = 1; c <= part.ncols_; ++c) {
    const int32_t tc = LowCol + c - 1;
    // Column names are copied only when asked for and the ASC text had them.
    if (WithNames && names) col_names_[static_cast<size_t>(tc - 1)] = part.col_names_[static_cast<size_t>(c - 1)];
    for (int32_t r = 1; r <= part.nrows_; ++r) {
      ValueRef(tc, LowRow + r - 1) = part.Value(c, r);
      State(tc, LowRow + r - 1) = part.State(c, r);
    }
  }
  // Row names and attributes come from part whenever WithNames is set. LowRow + r - 2 is the
  // zero-based target row.
  if (WithNames)
    for (int32_t r = 1; r <= part.nrows_; ++r) {
      row_names_[static_cast<size_t>(LowRow + r - 2)] = part.row_names_[static_cast<size_t>(r - 1)];
      row_attr_[static_cast<size_t>(LowRow + r - 2)] = part.row_attr_[static_cast<size_t>(r - 1)];
    }
  // Notifications follow the copy: data and cell states always, names and attributes only when
  // they were written.
  DataChanged();
  CellStateChanged();
  if (WithNames) {
    NamesChanged();
    AttribChanged();
  }
  return 0;
}

int32_t TDataTable::ReadFromASC(const std::string& FileName, int32_t LowCol, int32_t LowRow, bool WithNames) {
  QEL_platform::TFileStream f(FileName, QEL_platform::fmOpenRead);
  return ReadFromASC(f, LowCol, LowRow, WithNames);
}

int32_t TDataTable::ReadFromASCClipboard(int32_t LowCol, int32_t LowRow, bool WithNames) {
  QEL_platform::TStringStream s(QEL_platform::Clipboard().AsText());
  return ReadFromASC(s, LowCol, LowRow, WithNames);
}

}  // namespace QEL_datatable
