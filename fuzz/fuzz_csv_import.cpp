// Drives the readers of delimited text over arbitrary bytes: the first byte
// chooses the CSV delimiter (or detection), the header row, row names and
// row attributes; the rest is the file. The data table's CSV import must
// either raise its error and leave the table exactly as it was, or succeed,
// and then its export must read back to the same export. The same bytes go
// through the ASC import (unchanged table on any result code but 0) and
// through the record reader with blanks as the separator.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <qel/math/datatable/datatable.h>
#include <qel/math/datatable/records.h>
#include <qel/platform/streams/streams.h>

using namespace QEL_datatable;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string Snapshot(const TDataTable& t) {
  std::string s = t.CSVText(-1, csvComma, true, true, true) + t.CRCofNamesAndAttributes() + t.CRCofCellStates();
  return s;
}

void Prepare(TDataTable& t) {
  t.Resize(2, 2);
  t.SetColName(1, "before");
  t.SetElem(2, 2, 1.25);
  t.SetRowAttrib(1, 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const uint8_t mode = Data[0];
  const std::string text(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  const auto delimiter = static_cast<TCSVDelimiters>(mode % 5);
  const bool colNames = mode & 8, rowNames = mode & 16, rowAttribs = mode & 32;

  TDataTable t;
  Prepare(t);
  const std::string before = Snapshot(t);
  QEL_platform::TStringStream in(text);
  bool imported = true;
  try {
    t.ImportFromCSVStream(in, "fuzz", delimiter, colNames, rowNames, rowAttribs);
  } catch (const EQELDataTableError&) {
    imported = false;
  }
  if (!imported) {
    Check(Snapshot(t) == before);
  } else {
    const TCSVDelimiters out = delimiter == csvUnknown ? csvComma : delimiter;
    const std::string first = t.CSVText(-1, out, true, true, true);
    QEL_platform::TStringStream again(first);
    TDataTable back;
    back.ImportFromCSVStream(again, "again", out, true, true, true);
    Check(back.CSVText(-1, out, true, true, true) == first);
  }

  TDataTable a;
  Prepare(a);
  QEL_platform::TStringStream asc(text);
  if (a.ImportASC(asc) != 0) Check(Snapshot(a) == before && asc.Position() == 0);

  size_t at = 0;
  TRecordReader reader(
      [&](char* Buffer, size_t Want) {
        const size_t n = std::min(Want, text.size() - at);
        std::copy_n(text.data() + at, n, Buffer);
        at += n;
        return n;
      },
      "fuzz");
  reader.SetSeparator(mode & 64 ? TRecordReader::kBlanks : 0);
  try {
    while (reader.Next()) Check(reader.Count() >= 1 && reader.Line() >= 1);
  } catch (const EQELDataTableError&) {
  }
  return 0;
}
