// TIntMatrix: text file, binary dump and sparse text file.
#include <algorithm>
#include <charconv>
#include <new>

#include <qel/base/streams/streams_io.h>
#include <qel/math/matrix/intmatrix.h>
#include <qel/platform/textfile/textfile.h>

namespace QEL_matrix {

using detail::Guarded;

namespace {

// Integers separated by white space (any byte up to the blank).
class TIntegers {
 public:
  explicit TIntegers(std::string Text) : text_(std::move(Text)) {}
  // Parses the next token as int32. It returns false for a missing token, a value out of range or
  // trailing bytes, e.g. "12a" or "3000000000", and the position moves past the token even on
  // failure.
  bool Next(int32_t& x) {
    while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) <= ' ') ++pos_;
    size_t end = pos_;
    while (end < text_.size() && static_cast<unsigned char>(text_[end]) > ' ') ++end;
    // std::from_chars rejects a leading '+', so it is skipped: "+12" reads as 12.
    const char* first = text_.data() + pos_ + (end > pos_ && text_[pos_] == '+' ? 1 : 0);
    auto [stop, ec] = std::from_chars(first, text_.data() + end, x);
    const bool ok = end > pos_ && ec == std::errc() && stop == text_.data() + end;
    pos_ = end;
    return ok;
  }
  // True when only separators remain; the loaders use it to reject tokens after the declared
  // values.
  bool AtEnd() {
    while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) <= ' ') ++pos_;
    return pos_ == text_.size();
  }
  size_t Size() const { return text_.size(); }

 private:
  std::string text_;
  size_t pos_ = 0;
};

std::string FileText(const std::string& FileName) {
  QEL_platform::TFileStream file(FileName, QEL_platform::fmOpenRead);
  return QEL_streams::StreamAsString(file);
}

}  // namespace

// RowMajor must hold NCols * NRows values. Each row is copied to Index(1, r), so the internal
// layout may differ from row-major.
void TIntMatrix::TakeDense(int32_t NCols, int32_t NRows, const std::vector<int32_t>& RowMajor) {
  if (sparse_) SparseToArray();
  Resize(NCols, NRows);
  for (int32_t r = 1; r <= NRows; ++r)
    std::copy_n(RowMajor.begin() + static_cast<std::ptrdiff_t>(r - 1) * NCols, NCols,
                dense_.begin() + static_cast<std::ptrdiff_t>(Index(1, r)));
  Changed();
}

// ---------------------------------------------------------------------------
// Text file

bool TIntMatrix::StoreOnFile(const std::string& FileName) const {
  // The format is a header line "ncols nrows", then one line per row of blank-separated values
  // read through GetVal, so sparse storage is written densely too.
  std::vector<std::string> lines{std::to_string(ncols_) + " " + std::to_string(nrows_)};
  for (int32_t r = 1; r <= nrows_; ++r) {
    std::string line;
    for (int32_t c = 1; c <= ncols_; ++c) line += (c > 1 ? " " : "") + std::to_string(GetVal(c, r));
    lines.push_back(line);
  }
  return detail::SaveLines(FileName, lines);
}

bool TIntMatrix::LoadFromFile(const std::string& FileName) {
  int32_t nc = 0, nr = 0;
  std::vector<int32_t> values;
  // Dimensions and values go into locals, so the matrix changes only after the whole file has been
  // accepted.
  const bool ok = Guarded([&] {
    TIntegers in(FileText(FileName));
    if (!in.Next(nc) || !in.Next(nr) || nc < 0 || nr < 0) return false;
    // Every value takes two bytes at least (a digit and a separator).
    const int64_t count = int64_t(nc) * nr;
    // Example: a 20-byte file admits at most 11 values, so a header of "1000 1000" is refused
    // before any resize. The +1 allows a last value with no separator after it.
    if (count > static_cast<int64_t>(in.Size()) / 2 + 1) return false;
    values.resize(static_cast<size_t>(count));
    for (int32_t& v : values)
      if (!in.Next(v)) return false;
    return in.AtEnd();
  });
  if (ok) TakeDense(nc, nr, values);
  return ok;
}

// ---------------------------------------------------------------------------
// Binary dump

bool TIntMatrix::SaveToStream(QEL_platform::TMemoryStream*& Stream) const {
  // A null Stream gets a new memory stream, handed back through the reference.
  if (Stream == nullptr) Stream = new QEL_platform::TMemoryStream;
  return SaveToStream(*Stream);
}

bool TIntMatrix::SaveToStream(QEL_platform::TStream& Stream) const {
  return Guarded([&] {
    // The layout is ncols, nrows, then the values row by row; LoadFromStream reads them in the
    // same order.
    QEL_streams::WriteLongintToStream(Stream, ncols_);
    QEL_streams::WriteLongintToStream(Stream, nrows_);
    for (int32_t r = 1; r <= nrows_; ++r)
      for (int32_t c = 1; c <= ncols_; ++c) QEL_streams::WriteLongintToStream(Stream, GetVal(c, r));
    return true;
  });
}

bool TIntMatrix::LoadFromStream(QEL_platform::TStream* Stream) {
  if (Stream == nullptr) return false;
  // Kept so that a failed load restores the stream position as well as leaving the matrix
  // unchanged.
  const int64_t start = Stream->Position();
  int32_t nc = 0, nr = 0;
  std::vector<int32_t> values;
  const bool ok = Guarded([&] {
    bool error = false;
    nc = QEL_streams::ReadLongintFromStream(*Stream, error);
    if (!error) nr = QEL_streams::ReadLongintFromStream(*Stream, error);
    if (error || nc < 0 || nr < 0) return false;
    // The elements must be there before any room is made for them.
    const int64_t count = int64_t(nc) * nr;
    // At four bytes per element, 40 bytes left after the header allow at most 10 declared
    // elements.
    if (count > (Stream->Size() - Stream->Position()) / 4) return false;
    values.resize(static_cast<size_t>(count));
    for (int32_t& v : values) {
      v = QEL_streams::ReadLongintFromStream(*Stream, error);
      if (error) return false;
    }
    return true;
  });
  if (!ok) {
    Stream->SetPosition(start);
    return false;
  }
  TakeDense(nc, nr, values);
  return true;
}

// ---------------------------------------------------------------------------
// Sparse text file

bool TIntMatrix::StoreSparseMat(const std::string& FileName) const {
  // Placeholder for the header, whose entry count is known only after the entries are collected.
  std::vector<std::string> lines{""};
  auto entry = [&](int32_t c, int32_t r, int32_t v) {
    lines.push_back(std::to_string(c) + " " + std::to_string(r) + " " + std::to_string(v));
  };
  // Sparse storage writes entries_ in stored order, while dense storage writes only the non-zero
  // elements, column by column.
  if (sparse_)
    for (const TSparseEntry& e : entries_) entry(e.Col, e.Row, e.Value);
  else
    for (int32_t c = 1; c <= ncols_; ++c)
      for (int32_t r = 1; r <= nrows_; ++r)
        if (dense_[Index(c, r)] != 0) entry(c, r, dense_[Index(c, r)]);
  lines[0] = std::to_string(ncols_) + " " + std::to_string(nrows_) + " " + std::to_string(lines.size() - 1) + " " +
             std::to_string(growth_);
  return detail::SaveLines(FileName, lines);
}

bool TIntMatrix::LoadSparseMat(const std::string& FileName) {
  int32_t nc = 0, nr = 0, count = 0, step = 1;
  std::vector<TSparseEntry> list;
  const bool ok = Guarded([&] {
    TIntegers in(FileText(FileName));
    // The header is ncols, nrows, count and growth, in the order StoreSparseMat writes them.
    if (!in.Next(nc) || !in.Next(nr) || !in.Next(count) || !in.Next(step)) return false;
    // Every entry takes six bytes at least.
    if (nc < 0 || nr < 0 || count < 0 || count > static_cast<int64_t>(in.Size()) / 6 + 1) return false;
    list.resize(static_cast<size_t>(count));
    // Each entry is "col row value" with 1-based col and row; a malformed or missing entry fails
    // the whole load.
    for (TSparseEntry& e : list)
      if (!in.Next(e.Col) || !in.Next(e.Row) || !in.Next(e.Value) || e.Col < 1 || e.Row < 1) return false;
    if (!in.AtEnd()) return false;
    // Sorting by column and then row puts equal positions next to each other, so a single
    // adjacent_find detects duplicates, which make the file invalid.
    std::sort(list.begin(), list.end(), [](const TSparseEntry& a, const TSparseEntry& b) {
      return a.Col < b.Col || (a.Col == b.Col && a.Row < b.Row);
    });
    return std::adjacent_find(list.begin(), list.end(), [](const TSparseEntry& a, const TSparseEntry& b) {
             return a.Col == b.Col && a.Row == b.Row;
           }) == list.end();
  });
  if (!ok) return false;
  sparse_ = true;
  // Swapping with an empty vector releases the dense storage's memory, which clear() would keep.
  std::vector<int32_t>().swap(dense_);
  // A growth step below 1 becomes 1.
  growth_ = std::max(step, 1);
  entries_ = std::move(list);
  capacity_ = static_cast<int32_t>(std::max<size_t>(entries_.size(), static_cast<size_t>(growth_)));
  RecomputeBounds();
  // Each header dimension grows to max_col_ or max_row_ when that is larger: a header of 3 columns
  // with max_col_ = 5 gives 5 columns. With no entries, the header alone decides.
  ncols_ = std::max(nc, entries_.empty() ? 0 : max_col_);
  nrows_ = std::max(nr, entries_.empty() ? 0 : max_row_);
  Changed();
  return true;
}

}  // namespace QEL_matrix
