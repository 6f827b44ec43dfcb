// TIntMatrix: text file, binary dump and sparse text file.
#include <algorithm>
#include <charconv>
#include <new>

#include <qel/base/qelbase/loaderror.h>
#include <qel/base/streams/streams_io.h>
#include <qel/math/matrix/intmatrix.h>
#include <qel/platform/textfile/textfile.h>

namespace QEL_matrix {

using detail::Guarded;

namespace {

// Integers separated by white space (any byte up to the blank).
class TIntegers {
 public:
  // Owns the whole file text; Next and AtEnd move pos_ forward through it, and start_ marks the
  // token that Token and Line describe afterwards.
  explicit TIntegers(std::string Text) : text_(std::move(Text)) {}
  // False at the end of the text (Token() empty) or for a token that is not
  // a 32-bit integer.
  bool Next(int32_t& x) {
    while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) <= ' ') ++pos_;
    // start_ is set before parsing so that on failure Token() shows the rejected token and Line()
    // its line; at the end of the text start_ equals the size and Token() is empty.
    start_ = pos_;
    size_t end = pos_;
    while (end < text_.size() && static_cast<unsigned char>(text_[end]) > ' ') ++end;
    // A leading '+' is stepped over because std::from_chars accepts only '-'; a lone '+' leaves
    // nothing to parse and fails.
    const char* first = text_.data() + pos_ + (end > pos_ && text_[pos_] == '+' ? 1 : 0);
    auto [stop, ec] = std::from_chars(first, text_.data() + end, x);
    // The whole token must be consumed: for "1.5" from_chars stops at the '.', so stop differs
    // from the token end and the answer is false; "4294967296" fails with an out-of-range error
    // code.
    const bool ok = end > pos_ && ec == std::errc() && stop == text_.data() + end;
    // The token is passed even when it was rejected, so further reading starts after it.
    pos_ = end;
    return ok;
  }
  // Skips trailing white space and points start_ at whatever follows, so after a false answer
  // Token() shows the extra text.
  bool AtEnd() {
    while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) <= ' ') ++pos_;
    start_ = pos_;
    return pos_ == text_.size();
  }
  size_t Size() const { return text_.size(); }
  // The last token looked at (at most 40 bytes of it) and its 1-based line.
  std::string Token() const {
    size_t end = start_;
    while (end < text_.size() && static_cast<unsigned char>(text_[end]) > ' ') ++end;
    return text_.substr(start_, std::min<size_t>(end - start_, 40));
  }
  int64_t Line() const { return 1 + std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(start_), '\n'); }

 private:
  std::string text_;
  size_t pos_ = 0, start_ = 0;
};

// Runs Read(In, Line) on the text of the file and fills Error (when given)
// with the file, the line and the cause of a failure. Read answers "" when
// all went well; the line is that of the last token looked at unless Read
// names another one in Line.
template <typename F>
bool ReadIntegerFile(const std::string& FileName, QEL_qelbase::TLoadError* Error, F&& Read) {
  // The stream is opened and read whole inside the body given to RunLoad, and Read works on the
  // complete text. The tests see false and line -1 for a file that does not exist.
  return QEL_qelbase::RunLoad(FileName, Error, [&](int64_t& line) {
    QEL_platform::TFileStream file(FileName, QEL_platform::fmOpenRead);
    TIntegers in(QEL_streams::StreamAsString(file));
    std::string why = Read(in, line);
    // Read leaves line negative unless it names a line of its own, as LoadSparseMat does for a
    // repeated position; otherwise the line of the token last looked at is reported.
    if (!why.empty() && line < 0) line = in.Line();
    return why;
  });
}

// "" when the next token is an integer of at least Least, else why not.
std::string ReadInteger(TIntegers& In, int32_t& x, const std::string& What, int32_t Least = INT32_MIN) {
  // Least 0 is used for counts, 1 for indices, and the default INT32_MIN accepts any 32-bit value;
  // a value below Least is reported like a malformed token.
  if (In.Next(x) && x >= Least) return "";
  // An empty token means Next found no more text, so the cause is the end of the text rather than
  // a bad value.
  if (In.Token().empty()) return "the text ends before " + What;
  return What + " is not " + (Least == 0 ? "a count" : Least == 1 ? "an index" : "a 32-bit integer") + ": " +
         In.Token();
}

}  // namespace

// Replaces the contents with NCols x NRows values given row by row; RowMajor must hold at least
// NCols * NRows of them. A sparse matrix is turned dense first so that Resize and the copy act on
// dense_. Each row is copied as one run starting at Index(1, r), so the columns of a row lie next
// to each other in dense_. Changed runs once, after all rows are in.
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
  // The header holds the column count, then the row count, the order in which LoadFromFile reads
  // them.
  std::vector<std::string> lines{std::to_string(ncols_) + " " + std::to_string(nrows_)};
  for (int32_t r = 1; r <= nrows_; ++r) {
    std::string line;
    // The values of a row are separated by single blanks, with none before the first.
    for (int32_t c = 1; c <= ncols_; ++c) line += (c > 1 ? " " : "") + std::to_string(GetVal(c, r));
    lines.push_back(line);
  }
  return detail::SaveLines(FileName, lines);
}

// Parses into locals and calls TakeDense only when the whole file has parsed, so any failure
// leaves the matrix as it was.
bool TIntMatrix::LoadFromFile(const std::string& FileName, QEL_qelbase::TLoadError* Error) {
  int32_t nc = 0, nr = 0;
  std::vector<int32_t> values;
  const bool ok = ReadIntegerFile(FileName, Error, [&](TIntegers& in, int64_t&) {
    std::string why = ReadInteger(in, nc, "the number of columns", 0);
    if (why.empty()) why = ReadInteger(in, nr, "the number of rows", 0);
    if (!why.empty()) return why;
    // Every value takes two bytes at least (a digit and a separator).
    const int64_t count = int64_t(nc) * nr;
    // Rejects counts the text cannot hold before anything is resized: "2147483647 2147483647\n1\n"
    // has 24 bytes, room for at most 13 values, so the load fails at once.
    if (count > static_cast<int64_t>(in.Size()) / 2 + 1)
      return "the text is too short for " + std::to_string(nc) + " x " + std::to_string(nr) + " values";
    values.resize(static_cast<size_t>(count));
    for (size_t k = 0; k < values.size(); ++k) {
      // k runs through the values row by row, so k % nc + 1 is the column and k / nc + 1 the row.
      // nc is never 0 inside the loop, because a count of 0 leaves the loop empty.
      why = ReadInteger(in, values[k], "column " + std::to_string(k % nc + 1) + " of row " + std::to_string(k / nc + 1));
      if (!why.empty()) return why;
    }
    // Anything after the last value is an error, named by its first token.
    return in.AtEnd() ? std::string() : "text follows the last value: " + in.Token();
  });
  if (ok) TakeDense(nc, nr, values);
  return ok;
}

void TIntMatrix::LoadFromFileOrThrow(const std::string& FileName) {
  QEL_qelbase::TLoadError error;
  // The cause is recorded in error, and ThrowIfLoadFailed turns a false result into an
  // EQELMatrixError; the tests expect its message as file:line: reason.
  QEL_qelbase::ThrowIfLoadFailed<EQELMatrixError>(LoadFromFile(FileName, &error), error);
}

// ---------------------------------------------------------------------------
// Binary dump

bool TIntMatrix::SaveToStream(QEL_platform::TMemoryStream*& Stream) const {
  // A null Stream is replaced by a new TMemoryStream that the caller then holds and must free, as
  // the tests do with a unique_ptr.
  if (Stream == nullptr) Stream = new QEL_platform::TMemoryStream;
  return SaveToStream(*Stream);
}

bool TIntMatrix::SaveToStream(QEL_platform::TStream& Stream) const {
  // Writes the column count, the row count, then every value row by row, each through
  // WriteLongintToStream; the tests measure four bytes per number.
  return Guarded([&] {
    QEL_streams::WriteLongintToStream(Stream, ncols_);
    QEL_streams::WriteLongintToStream(Stream, nrows_);
    for (int32_t r = 1; r <= nrows_; ++r)
      for (int32_t c = 1; c <= ncols_; ++c) QEL_streams::WriteLongintToStream(Stream, GetVal(c, r));
    return true;
  });
}

// Reads the layout that SaveToStream writes. Values are gathered into a local vector and handed to
// TakeDense only on success. On any failure the stream returns to the position it had on entry and
// the matrix is unchanged.
bool TIntMatrix::LoadFromStream(QEL_platform::TStream* Stream) {
  if (Stream == nullptr) return false;
  const int64_t start = Stream->Position();
  int32_t nc = 0, nr = 0;
  std::vector<int32_t> values;
  const bool ok = Guarded([&] {
    bool error = false;
    nc = QEL_streams::ReadLongintFromStream(*Stream, error);
    if (!error) nr = QEL_streams::ReadLongintFromStream(*Stream, error);
    // Negative sizes are refused here, before they can feed the count.
    if (error || nc < 0 || nr < 0) return false;
    // The elements must be there before any room is made for them.
    const int64_t count = int64_t(nc) * nr;
    // Each value takes four bytes, so the count may not exceed the remaining bytes divided by 4; a
    // header of INT32_MAX x INT32_MAX with nothing after it fails here.
    if (count > (Stream->Size() - Stream->Position()) / 4) return false;
    values.resize(static_cast<size_t>(count));
    for (int32_t& v : values) {
      v = QEL_streams::ReadLongintFromStream(*Stream, error);
      // A short read stops at once, and the values read so far are dropped with the local vector.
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
  // lines[0] is a placeholder, because the header needs the entry count, which is known only after
  // the entries are written.
  std::vector<std::string> lines{""};
  auto entry = [&](int32_t c, int32_t r, int32_t v) {
    lines.push_back(std::to_string(c) + " " + std::to_string(r) + " " + std::to_string(v));
  };
  // Sparse entries are written as stored, zeros included. A dense matrix gives only its nonzero
  // elements, scanned column by column, so the order matches the sorted order LoadSparseMat
  // produces.
  if (sparse_)
    for (const TSparseEntry& e : entries_) entry(e.Col, e.Row, e.Value);
  else
    for (int32_t c = 1; c <= ncols_; ++c)
      for (int32_t r = 1; r <= nrows_; ++r)
        if (dense_[Index(c, r)] != 0) entry(c, r, dense_[Index(c, r)]);
  // Header: columns, rows, entry count and growth step, the four numbers LoadSparseMat reads
  // first.
  lines[0] = std::to_string(ncols_) + " " + std::to_string(nrows_) + " " + std::to_string(lines.size() - 1) + " " +
             std::to_string(growth_);
  return detail::SaveLines(FileName, lines);
}

// Parses the header and entries into locals, rejects repeated positions and sorts the entries by
// column, then row. Only after all of that does it switch the matrix to sparse mode, so a failed
// load leaves the matrix unchanged.
bool TIntMatrix::LoadSparseMat(const std::string& FileName, QEL_qelbase::TLoadError* Error) {
  int32_t nc = 0, nr = 0, count = 0, step = 1;
  std::vector<TSparseEntry> list;
  const bool ok = ReadIntegerFile(FileName, Error, [&](TIntegers& in, int64_t& line) {
    std::string why = ReadInteger(in, nc, "the number of columns", 0);
    if (why.empty()) why = ReadInteger(in, nr, "the number of rows", 0);
    if (why.empty()) why = ReadInteger(in, count, "the number of entries", 0);
    // No lower bound is given for the step; a value below 1 becomes 1 when the matrix is filled
    // in.
    if (why.empty()) why = ReadInteger(in, step, "the growth step");
    if (!why.empty()) return why;
    // Every entry takes six bytes at least.
    if (count > static_cast<int64_t>(in.Size()) / 6 + 1)
      return "the text is too short for " + std::to_string(count) + " entries";
    // Reached only with a count the text could hold: "3 3 99999999 1\n1 1 5\n" has 21 bytes, room
    // for at most 4 entries, so that file stops before this resize.
    list.resize(static_cast<size_t>(count));
    // Where each entry stands, so that a position given twice can be named.
    std::vector<int64_t> lines(list.size());
    for (size_t k = 0; k < list.size(); ++k) {
      const std::string entry = "entry " + std::to_string(k + 1);
      TSparseEntry& e = list[k];
      why = ReadInteger(in, e.Col, "the column of " + entry, 1);
      if (why.empty()) why = ReadInteger(in, e.Row, "the row of " + entry, 1);
      if (why.empty()) why = ReadInteger(in, e.Value, "the value of " + entry);
      if (!why.empty()) return why;
      // The line of the entry's value token, kept so that both places of a repeated position can
      // be named.
      lines[k] = in.Line();
    }
    if (!in.AtEnd()) return "text follows the last entry: " + in.Token();
    // Indices are sorted rather than entries, so each entry's recorded line stays reachable
    // through its original index.
    std::vector<size_t> order(list.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    auto before = [&](size_t a, size_t b) {
      return list[a].Col < list[b].Col || (list[a].Col == list[b].Col && list[a].Row < list[b].Row);
    };
    std::sort(order.begin(), order.end(), before);
    // After sorting, a repeated position sits next to its twin, and before() is false for that
    // pair.
    for (size_t k = 1; k < order.size(); ++k)
      if (!before(order[k - 1], order[k])) {
        const int64_t first = std::min(lines[order[k - 1]], lines[order[k]]);
        line = std::max(lines[order[k - 1]], lines[order[k]]);
        return "column " + std::to_string(list[order[k]].Col) + ", row " + std::to_string(list[order[k]].Row) +
               " is given twice (first on line " + std::to_string(first) + ")";
      }
    std::vector<TSparseEntry> sorted(list.size());
    for (size_t k = 0; k < order.size(); ++k) sorted[k] = list[order[k]];
    // The entries are now in column-then-row order, the order entries_ keeps.
    list = std::move(sorted);
    return std::string();
  });
  if (!ok) return false;
  sparse_ = true;
  // Swapping with an empty vector releases the storage of dense_, not just its contents.
  std::vector<int32_t>().swap(dense_);
  growth_ = std::max(step, 1);
  entries_ = std::move(list);
  // The capacity covers all entries and at least one growth step; with 3 entries and step 5 it is
  // 5.
  capacity_ = static_cast<int32_t>(std::max<size_t>(entries_.size(), static_cast<size_t>(growth_)));
  RecomputeBounds();
  // The stated size is widened to cover every entry: a 1 x 1 header with an entry at column 4, row
  // 3 gives a 4 x 3 matrix. With no entries, max_col_ and max_row_ are not consulted.
  ncols_ = std::max(nc, entries_.empty() ? 0 : max_col_);
  nrows_ = std::max(nr, entries_.empty() ? 0 : max_row_);
  Changed();
  return true;
}

void TIntMatrix::LoadSparseMatOrThrow(const std::string& FileName) {
  QEL_qelbase::TLoadError error;
  // The same conversion as LoadFromFileOrThrow, applied to the sparse format.
  QEL_qelbase::ThrowIfLoadFailed<EQELMatrixError>(LoadSparseMat(FileName, &error), error);
}

}  // namespace QEL_matrix
