// TMatrix: the XML form, the text file, the binary dump on streams and the
// binary file.
//
// Every reader reads and checks all of its input before it touches the
// matrix, so bad input leaves the matrix as it was; sizes announced by a
// header are checked against the input really present before anything is
// allocated for them.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <new>

#include <qel/platform/system/system.h>
#include <qel/base/streams/streams_io.h>
#include <qel/base/streams/streams_scan.h>
#include <qel/base/streams/streams_tags.h>
#include <qel/base/streams/streams_textfile.h>
#include <qel/math/matrix/mat4d.h>
#include <qel/math/matrix/mat4d_xml.h>
#include <qel/math/matrix/matrix.h>
#include <qel/platform/textfile/extended.h>
#include <qel/platform/textfile/textfile.h>

namespace QEL_matrix {

namespace {

using QEL_platform::TStream;
using detail::Guarded;

constexpr const char* kKind = "TMatrix";

using QEL_platform::ShortestStr;

// The whole token as a double, in the form NumberText writes (any
// standard decimal or exponent notation).
bool ParseNumber(std::string_view token, double& x) {
  if (!token.empty() && token.front() == '+') {
    token.remove_prefix(1);
    if (!token.empty() && token.front() == '-') return false;
  }
  auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), x);
  return ec == std::errc() && end == token.data() + token.size() && !token.empty();
}

// The whole token as a size: decimal digits, 0..2^31 - 1.
bool ParseCount(std::string_view token, int32_t& n) {
  auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), n);
  return ec == std::errc() && end == token.data() + token.size() && !token.empty() && n >= 0;
}

// Splits text at blanks, TABs, line ends and other control bytes.
class TTokens {
 public:
  explicit TTokens(const std::string& text) : text_(text) {}
  bool Next(std::string_view& token) {
    while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) <= ' ') ++pos_;
    if (pos_ == text_.size()) return false;
    start_ = pos_;
    while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) > ' ') ++pos_;
    token = std::string_view(text_).substr(start_, pos_ - start_);
    return true;
  }
  // The 1-based line of the last token found (counted only when a load
  // fails).
  int64_t Line() const { return 1 + std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(start_), '\n'); }

 private:
  const std::string& text_;
  size_t pos_ = 0, start_ = 0;
};

bool StorageFits(int32_t cols, int32_t rows, int64_t values) { return detail::StorageFits({cols, rows, 1, 1}, values); }

// The XML form is the one of the integer matrix and the arrays, with real
// values and empty extents allowed.
constexpr detail::TXMLKind kXMLKind{kKind, 2, false, true};

}  // namespace

void TMatrix::TakeLoaded(int32_t Cols, int32_t Rows, std::vector<double>& Values) {
  Resize(Cols, Rows);
  if (!Addressable()) {
  } else if (!OnChange) {
    std::copy(Values.begin(), Values.end(), data_.begin());
  } else {  // one notification per element, as SetVal gives
    for (int32_t r = 1; r <= nrows_; ++r)
      for (int32_t c = 1; c <= ncols_; ++c) SetVal(c, r, Values[Index(c, r)]);
  }
  Changed();
}

// ---------------------------------------------------------------------------
// XML form

std::vector<std::string> TMatrix::XMLLines(bool CreateHeader, int32_t Indent) const {
  return detail::ArrayXMLLines(kXMLKind, CreateHeader, Indent, DataID, detail::TShape4D{{ncols_, nrows_, 1, 1}},
                               [this](int64_t k) { return data_[static_cast<size_t>(k)]; });
}

void TMatrix::WriteToXMLStream(QEL_platform::TStream& Stream, bool CreateHeader, int32_t Indent) const {
  detail::WriteXMLLines(Stream, XMLLines(CreateHeader, Indent));
}

void TMatrix::WriteToOpenXMLFile(QEL_platform::TTextFile& File, bool CreateHeader, int32_t Indent) const {
  detail::WriteXMLLines(File, XMLLines(CreateHeader, Indent));
}

bool TMatrix::SaveAsXMLFile(const std::string& FileName) const {
  return detail::SaveLines(FileName, XMLLines(true, 0));
}

bool TMatrix::ReadFromXMLStream(QEL_platform::TStream& Stream, const std::string& ID) {
  detail::TXMLArray a;
  if (!detail::ReadArrayXML(Stream, ID, kXMLKind, a)) return false;
  TakeLoaded(a.Shape.n[0], a.Shape.n[1], a.Values);
  return true;
}

bool TMatrix::ReadFromOpenXMLFile(QEL_platform::TTextFile& File, const std::string& ID) {
  detail::TXMLArray a;
  if (!detail::ReadArrayXML(File, ID, kXMLKind, a)) return false;
  TakeLoaded(a.Shape.n[0], a.Shape.n[1], a.Values);
  return true;
}

bool TMatrix::LoadFromXMLFile(const std::string& FileName, const std::string& ID, QEL_qelbase::TLoadError* Error) {
  detail::TXMLArray a;
  if (!detail::LoadArrayXML(FileName, ID, kXMLKind, a, Error)) return false;
  TakeLoaded(a.Shape.n[0], a.Shape.n[1], a.Values);
  return true;
}

void TMatrix::LoadFromXMLFileOrThrow(const std::string& FileName, const std::string& ID) {
  QEL_qelbase::TLoadError error;
  QEL_qelbase::ThrowIfLoadFailed<EQELMatrixError>(LoadFromXMLFile(FileName, ID, &error), error);
}

// ---------------------------------------------------------------------------
// Text file

bool TMatrix::StoreOnFile(const std::string& FileName) const {
  return Guarded([&] {
    QEL_platform::TTextFile f(FileName);
    f.Rewrite();
    f.Writeln(std::to_string(ncols_) + " " + std::to_string(nrows_));
    std::string line;
    for (int32_t r = 1; r <= nrows_; ++r) {
      line.clear();
      for (int32_t c = 1; c <= ncols_; ++c) {
        if (c > 1) line += ' ';
        line += ShortestStr(data_[Index(c, r)]);
      }
      f.Writeln(line);
    }
    f.Close();  // reports a failed final write
    return true;
  });
}

bool TMatrix::ReadText(const std::string& Text, int32_t& Cols, int32_t& Rows, std::vector<double>& Values,
                       QEL_qelbase::TLoadError* Error) {
  TTokens tokens(Text);
  std::string_view token;
  auto fail = [&](const std::string& Reason) { return QEL_qelbase::LoadFailed(Error, "", tokens.Line(), -1, Reason); };
  auto size = [&](const char* What, int32_t& n) {
    if (!tokens.Next(token)) return fail(std::string("the text ends before ") + What);
    return ParseCount(token, n) || fail(std::string("no count for ") + What + ": " + std::string(token));
  };
  if (!size("the number of columns", Cols) || !size("the number of rows", Rows)) return false;
  // Every value takes two bytes at least (one character and a separator).
  const int64_t count = static_cast<int64_t>(Cols) * Rows;
  if (count > static_cast<int64_t>(Text.size()) / 2 + 1 || !StorageFits(Cols, Rows, count))
    return fail("the text is too short for " + std::to_string(Cols) + " x " + std::to_string(Rows) + " values");
  Values.resize(static_cast<size_t>(count));
  for (size_t k = 0; k < Values.size(); ++k) {
    const std::string where = "column " + std::to_string(k % std::max(Cols, 1) + 1) + " of row " +
                              std::to_string(k / std::max(Cols, 1) + 1);
    if (!tokens.Next(token)) return fail("the text ends before " + where);
    if (!ParseNumber(token, Values[k])) return fail(where + " is not a number: " + std::string(token));
  }
  if (tokens.Next(token)) return fail("text follows the last value: " + std::string(token));
  return true;
}

bool TMatrix::LoadFromFile(const std::string& FileName, QEL_qelbase::TLoadError* Error) {
  int32_t cols = 0, rows = 0;
  std::vector<double> values;
  QEL_qelbase::TLoadError error;
  bool ok;
  try {
    QEL_platform::TFileStream file(FileName, QEL_platform::fmOpenRead);
    ok = ReadText(QEL_streams::StreamAsString(file), cols, rows, values, &error);
  } catch (const QEL_platform::Exception& e) {
    ok = QEL_qelbase::LoadFailed(&error, "", -1, -1, e.Message());
  } catch (const std::bad_alloc&) {
    ok = QEL_qelbase::LoadFailed(&error, "", -1, -1, QEL_qelbase::kNotEnoughMemory);
  }
  error.FileName = FileName;
  if (Error != nullptr) *Error = ok ? QEL_qelbase::TLoadError{} : error;
  if (ok) TakeLoaded(cols, rows, values);
  return ok;
}

void TMatrix::LoadFromFileOrThrow(const std::string& FileName) {
  QEL_qelbase::TLoadError error;
  QEL_qelbase::ThrowIfLoadFailed<EQELMatrixError>(LoadFromFile(FileName, &error), error);
}

// ---------------------------------------------------------------------------
// Binary dump on streams: NrOfColumns, NrOfRows and the elements row by row,
// each item a 10-byte extended float.

bool TMatrix::SaveToStream(QEL_platform::TMemoryStream*& Stream) const {
  if (Stream == nullptr) Stream = new QEL_platform::TMemoryStream;
  return SaveToStream(*Stream);
}

bool TMatrix::SaveToStream(QEL_platform::TStream& Stream) const {
  constexpr size_t kSize = QEL_platform::kExtendedSize;
  return Guarded([&] {
    std::vector<uint8_t> bytes(kSize * 2);
    QEL_platform::ExtendedToBytes(ncols_, bytes.data());
    QEL_platform::ExtendedToBytes(nrows_, bytes.data() + kSize);
    Stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    bytes.resize(kSize * static_cast<size_t>(std::max(ncols_, 0)));
    for (int32_t r = 1; r <= nrows_ && ncols_ > 0; ++r) {
      for (int32_t c = 1; c <= ncols_; ++c) QEL_platform::ExtendedToBytes(data_[Index(c, r)], &bytes[(c - 1) * kSize]);
      Stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
    return true;
  });
}

bool TMatrix::ReadDump(QEL_platform::TStream& Stream, int32_t& Cols, int32_t& Rows, std::vector<double>& Values) {
  constexpr size_t kSize = QEL_platform::kExtendedSize;
  uint8_t header[2 * kSize];
  if (Stream.Read(header, sizeof header) != static_cast<int64_t>(sizeof header)) return false;
  auto count = [](const uint8_t* p, int32_t& n) {
    const long double x = QEL_platform::BytesToExtended(p);
    if (!(x >= 0 && x <= std::numeric_limits<int32_t>::max()) || x != std::floor(x)) return false;
    n = static_cast<int32_t>(x);
    return true;
  };
  if (!count(header, Cols) || !count(header + kSize, Rows)) return false;
  // The elements must be there before any room is made for them.
  const int64_t n = static_cast<int64_t>(Cols) * Rows;
  if (n > (Stream.Size() - Stream.Position()) / static_cast<int64_t>(kSize) || !StorageFits(Cols, Rows, n))
    return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(n) * kSize);
  Stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  Values.resize(static_cast<size_t>(n));
  for (int64_t k = 0; k < n; ++k) Values[k] = static_cast<double>(QEL_platform::BytesToExtended(&bytes[k * kSize]));
  return true;
}

bool TMatrix::LoadFromStream(QEL_platform::TStream* Stream) {
  if (Stream == nullptr) return false;
  int32_t cols = 0, rows = 0;
  std::vector<double> values;
  const int64_t start = Stream->Position();
  if (!Guarded([&] { return ReadDump(*Stream, cols, rows, values); })) {
    Stream->SetPosition(start);  // as if nothing had been read
    return false;
  }
  TakeLoaded(cols, rows, values);
  return true;
}

// ---------------------------------------------------------------------------
// Binary file: the file of a 4-D array of one layer and one time slot, whose
// flat order (columns fastest, then rows) is this matrix's storage order.

bool TMatrix::SaveBinary(const std::string& FileName) const {
  if (!Addressable()) return false;  // the file has no room for an empty dimension
  TMat4D block;
  if (!block.Resize(ncols_, nrows_, 1, 1)) return false;
  std::copy(data_.begin(), data_.end(), block.Data());
  block.DataID = DataID;
  return block.SaveBinary(FileName, 0, 0);
}

bool TMatrix::ReadBinaryHeader(const std::string& FileName, int32_t& NCols, int32_t& NRows, std::string& ID) {
  int32_t c, r, layers, slots;
  std::string id;
  if (!Guarded([&] { return TMat4D::ReadBinaryHeader(FileName, c, r, layers, slots, id); })) return false;
  if (layers != 1 || slots != 1) return false;
  NCols = c;
  NRows = r;
  ID = id;
  return true;
}

bool TMatrix::LoadBinary(const std::string& FileName) {
  int32_t c, r;
  std::string id;
  if (!ReadBinaryHeader(FileName, c, r, id)) return false;
  TMat4D block;
  if (!Guarded([&] { return block.LoadBinary(FileName, 1, 1); })) return false;
  if (block.NrOfLayers() != 1 || block.NrOfTimeSlots() != 1) return false;
  std::vector<double> values(block.Data(), block.Data() + block.NrOfElem());
  DataID = block.DataID;
  TakeLoaded(block.NrOfColumns(), block.NrOfRows(), values);
  return true;
}

}  // namespace QEL_matrix
