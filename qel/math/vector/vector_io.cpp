// TVectorOf<T>: the checksum, the binary dump on streams and the text file
// forms of TVector and TIntVector.
//
// Both loaders read and check the whole dump before they touch the vector,
// so a truncated or corrupt one leaves it exactly as it was; header values
// are checked against the bytes really present before anything is
// allocated for them.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

#include <qel/base/dstruct/checksums.h>
#include <qel/math/math1/math1_format.h>
#include <qel/math/vector/vector.h>
#include <qel/math/vector/vector_kernels.h>
#include <qel/platform/system/system.h>
#include <qel/platform/textfile/extended.h>
#include <qel/platform/textfile/textfile.h>
#include <qel/platform/textfile/textfile_numbers.h>

namespace QEL_vector {

namespace {

// Positions before LoIx that a dump does not carry become zeros when
// AdjustSize grows the vector; this many at most, so that a corrupt header
// cannot demand gigabytes of zeros.
constexpr int64_t kMaxLeadingGap = int64_t{1} << 20;

// The items of the binary dump: 10-byte extended floats for doubles (the
// indices too), 32-bit little-endian integers for integers.
template <typename T>
constexpr size_t kItemSize = std::is_integral_v<T> ? 4 : QEL_platform::kExtendedSize;

void PutItem(int32_t v, uint8_t* p) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(u >> (8 * k));
}
void PutItem(double v, uint8_t* p) { QEL_platform::ExtendedToBytes(v, p); }

template <typename T>
T GetItem(const uint8_t* p) {
  if constexpr (std::is_integral_v<T>) {
    uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= uint32_t{p[k]} << (8 * k);
    return static_cast<int32_t>(u);
  } else {
    return static_cast<double>(QEL_platform::BytesToExtended(p));
  }
}

// An index of the dump header as an element index; 0 when it is none (not
// finite, not positive after rounding, beyond 32 bits).
template <typename T>
int32_t GetIndex(const uint8_t* p) {
  if constexpr (std::is_integral_v<T>) {
    int32_t ix = GetItem<int32_t>(p);
    return ix > 0 ? ix : 0;
  } else {
    long double x = QEL_platform::BytesToExtended(p);
    if (!(x > 0 && x < 4294967296.0L)) return 0;
    int64_t ix = QEL_platform::Round(x);
    return ix >= 1 && ix <= INT32_MAX ? static_cast<int32_t>(ix) : 0;
  }
}

// One number token of the text file. Reals take what the writer produces
// for infinities and NaNs too; integers are read as numbers and rounded,
// halves to even, and must fit in 32 bits.
bool ParseValue(const std::string& token, double& value) {
  if (QEL_platform::ParseRealToken(token, value)) return true;
  if (token == "Nan") {
    value = std::numeric_limits<double>::quiet_NaN();
  } else if (token == "+Inf" || token == "-Inf") {
    value = token[0] == '-' ? -HUGE_VAL : HUGE_VAL;
  } else {
    return false;
  }
  return true;
}
bool ParseValue(const std::string& token, int32_t& value) {
  long double x;
  if (!QEL_platform::ParseRealToken(token, x) || !(std::fabs(x) < 2147483649.0L)) return false;
  int64_t r = QEL_platform::Round(x);
  if (r < INT32_MIN || r > INT32_MAX) return false;
  value = static_cast<int32_t>(r);
  return true;
}

// Splits a stream into tokens separated by blanks, TABs, line ends and
// other control bytes, as the text file reader of the platform does. Reads
// in blocks; a token longer than any number is cut (and so refused by the
// number parsers) to keep garbage cheap.
class TTokens {
 public:
  explicit TTokens(QEL_platform::TStream& stream) : stream_(stream), buffer_(1 << 16) {}
  bool Next(std::string& token) {
    token.clear();
    int c;
    while ((c = Get()) >= 0 && c <= ' ') {
    }
    if (c > ' ') line_ = newlines_ + 1;
    for (; c > ' '; c = Get())
      if (token.size() <= QEL_platform::kMaxNumberToken) token += static_cast<char>(c);
    return !token.empty();
  }
  // The 1-based line of the last token found.
  int64_t Line() const { return line_; }

 private:
  int Get() {
    if (pos_ == end_) {
      pos_ = 0;
      const int64_t n = stream_.Read(buffer_.data(), static_cast<int64_t>(buffer_.size()));
      end_ = n > 0 ? static_cast<size_t>(n) : 0;
      if (end_ == 0) return -1;
    }
    const char c = buffer_[pos_++];
    if (c == '\n') ++newlines_;
    return static_cast<unsigned char>(c);
  }
  QEL_platform::TStream& stream_;
  std::vector<char> buffer_;
  size_t pos_ = 0, end_ = 0;
  int64_t newlines_ = 0, line_ = 1;
};

}  // namespace

// ---------------------------------------------------------------------------
// Checksum

std::string detail::ByteLaneCRC(const void* Data, int64_t Count, int Width) {
  // Register j sees byte j of every value: the bytes are gathered lane by
  // lane a block at a time, so each lane runs through the fast bulk CRC
  // instead of one table step per byte.
  constexpr int64_t kBlock = 4096;
  uint32_t crc[8];
  uint8_t lane[8][kBlock];
  for (int j = 0; j < Width; ++j) crc[j] = 0xFFFFFFFFu;
  const auto* p = static_cast<const uint8_t*>(Data);
  for (int64_t done = 0; done < Count;) {
    const int64_t m = std::min(kBlock, Count - done);
    for (int64_t k = 0; k < m; ++k, p += Width)
      for (int j = 0; j < Width; ++j) lane[j][k] = p[std::endian::native == std::endian::little ? j : Width - 1 - j];
    for (int j = 0; j < Width; ++j) crc[j] = QEL_dstruct::UpdateCRC32(crc[j], lane[j], static_cast<size_t>(m));
    done += m;
  }
  std::string text;
  for (int j = 0; j < Width; ++j) text += QEL_math1::Hex(static_cast<int32_t>(crc[j] ^ 0xFFFFFFFFu), 8);
  return text;
}

template <typename T>
std::string TVectorOf<T>::CRCofData() const {
  return detail::ByteLaneCRC(data_.data(), NrOfElem(), sizeof(T));
}

// ---------------------------------------------------------------------------
// Binary dump

template <typename T>
bool TVectorOf<T>::SaveToStream(QEL_platform::TMemoryStream*& Stream, int32_t LoIx, int32_t HiIx) const {
  if (Stream == nullptr) Stream = new QEL_platform::TMemoryStream;
  return SaveToStream(*Stream, LoIx, HiIx);
}

template <typename T>
bool TVectorOf<T>::SaveToStream(QEL_platform::TStream& Stream, int32_t LoIx, int32_t HiIx) const {
  detail::WholeRange(LoIx, HiIx, NrOfElem());
  constexpr size_t kSize = kItemSize<T>;
  constexpr size_t kPerBlock = 4096;
  std::vector<uint8_t> block(kSize * kPerBlock);
  try {
    if constexpr (std::is_integral_v<T>) {
      PutItem(LoIx, block.data());
      PutItem(HiIx, block.data() + kSize);
    } else {
      PutItem(static_cast<double>(LoIx), block.data());
      PutItem(static_cast<double>(HiIx), block.data() + kSize);
    }
    Stream.WriteBuffer(block.data(), 2 * kSize);
    for (int64_t first = LoIx; first <= HiIx; first += kPerBlock) {
      const int64_t m = std::min<int64_t>(kPerBlock, HiIx - first + 1);
      for (int64_t k = 0; k < m; ++k) PutItem(data_[first - 1 + k], block.data() + k * kSize);
      Stream.WriteBuffer(block.data(), m * static_cast<int64_t>(kSize));
    }
  } catch (const QEL_platform::Exception&) {
    return false;
  }
  return true;
}

template <typename T>
bool TVectorOf<T>::StoreLoaded(int32_t LoIx, const std::vector<T>& Values, int32_t NewSize) {
  try {
    if (!Resize(NewSize)) return false;
  } catch (const EQELVectorError&) {  // no room: the vector is as it was
    return false;
  }
  if (!OnChange)
    std::copy(Values.begin(), Values.end(), data_.begin() + (LoIx - 1));
  else  // one notification per element, as SetVal gives
    for (size_t k = 0; k < Values.size(); ++k) SetVal(LoIx + static_cast<int32_t>(k), Values[k]);
  Changed();
  return true;
}

template <typename T>
bool TVectorOf<T>::CanTake(int32_t LoIx, int32_t HiIx, bool AdjustSize) const {
  if (!AdjustSize) return HiIx <= NrOfElem();
  return HiIx <= NrOfElem() || LoIx - 1 <= kMaxLeadingGap;
}

template <typename T>
bool TVectorOf<T>::LoadFromStream(QEL_platform::TStream* Stream, bool AdjustSize) {
  if (Stream == nullptr) return false;
  constexpr size_t kSize = kItemSize<T>;
  std::vector<T> values;
  int32_t lo = 0, hi = 0;
  auto read = [&] {
    uint8_t header[2 * kSize];
    if (Stream->Read(header, sizeof header) != static_cast<int64_t>(sizeof header)) return false;
    lo = GetIndex<T>(header);
    hi = GetIndex<T>(header + kSize);
    if (lo == 0 || hi < lo || !CanTake(lo, hi, AdjustSize)) return false;
    // The elements must be there before any room is made for them.
    const int64_t count = int64_t{hi} - lo + 1;
    if (Stream->Size() - Stream->Position() < count * static_cast<int64_t>(kSize)) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * kSize);
    Stream->ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    values.resize(static_cast<size_t>(count));
    for (size_t k = 0; k < values.size(); ++k) values[k] = GetItem<T>(bytes.data() + k * kSize);
    return true;
  };
  int64_t start = -1;
  bool ok;
  try {
    start = Stream->Position();
    ok = read();
  } catch (const QEL_platform::Exception&) {
    ok = false;
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (ok) ok = StoreLoaded(lo, values, AdjustSize ? hi : NrOfElem());
  if (!ok && start >= 0) {
    try {
      Stream->SetPosition(start);  // as if nothing had been read
    } catch (const QEL_platform::Exception&) {
      // The stream has failed already; the result says so.
    }
  }
  return ok;
}

// ---------------------------------------------------------------------------
// Text file

template <typename T>
bool TVectorOf<T>::StoreLines(int32_t LoIx, int32_t HiIx, const std::string& FileName,
                              std::string (*Format)(T Value, int32_t Precision), int32_t Precision) const {
  if (LoIx > HiIx) std::swap(LoIx, HiIx);
  LoIx = std::max(LoIx, 1);
  HiIx = std::min(HiIx, NrOfElem());
  try {
    QEL_platform::TTextFile f(FileName);
    f.Rewrite();
    f.Write(LoIx);
    f.Write(' ');
    f.Writeln(HiIx);
    for (int32_t i = LoIx; i <= HiIx; ++i) f.Writeln(Format(data_[i - 1], Precision));
    f.Close();  // reports a failed final write
  } catch (const QEL_platform::Exception&) {
    return false;
  }
  return true;
}

template <typename T>
bool TVectorOf<T>::LoadFromFile(const std::string& FileName, bool AdjustSize, QEL_qelbase::TLoadError* Error) {
  std::vector<T> values;
  int32_t lo = 0, hi = 0;
  int64_t line = -1;
  auto fail = [&](const std::string& Reason) { return QEL_qelbase::LoadFailed(Error, FileName, line, -1, Reason); };
  try {
    QEL_platform::TFileStream file(FileName, QEL_platform::fmOpenRead);
    // Devices report no size: they would feed the reader forever.
    const int64_t file_size = file.Size();
    if (file_size <= 0) return fail("the file is empty or not a regular file");
    TTokens tokens(file);
    std::string token;
    int64_t v;
    auto index = [&](const char* What, int32_t& Ix) {
      const bool ok = tokens.Next(token) && QEL_platform::ParseIntegerToken(token, 32, v);
      line = tokens.Line();
      if (!ok) return fail(std::string(token.empty() ? "the file ends before " : "no integer for ") + What);
      Ix = static_cast<int32_t>(v);
      return true;
    };
    if (!index("the first index", lo) || !index("the last index", hi)) return false;
    if (lo < 1) return fail("the first index " + std::to_string(lo) + " is below 1");
    // A range the writer found empty (beyond the vector) loads nothing.
    if (hi >= lo) {
      if (!CanTake(lo, hi, AdjustSize))
        return fail(AdjustSize ? "the first index leaves too large a gap"
                               : "element " + std::to_string(hi) + " is beyond the vector of " +
                                     std::to_string(NrOfElem()));
      // Every value needs two bytes at least: a header that asks for more
      // than the file holds is refused before anything is reserved.
      const int64_t count = int64_t{hi} - lo + 1;
      if (count > file_size / 2 + 1) return fail("the file is too short for " + std::to_string(count) + " values");
      values.reserve(static_cast<size_t>(count));
      for (int64_t k = 0; k < count; ++k) {
        T x;
        const bool read = tokens.Next(token);
        line = tokens.Line();
        if (!read) return fail("the file ends before element " + std::to_string(lo + k));
        if (!ParseValue(token, x)) return fail("element " + std::to_string(lo + k) + " is not a number: " + token);
        values.push_back(x);
      }
    }
  } catch (const QEL_platform::Exception& e) {
    return fail(e.Message());
  } catch (const std::bad_alloc&) {
    return fail(QEL_qelbase::kNotEnoughMemory);
  }
  line = -1;
  if (!values.empty() && !StoreLoaded(lo, values, AdjustSize ? hi : NrOfElem()))
    return fail("there is no room for the values");
  if (Error != nullptr) Error->Clear();
  if (values.empty()) Changed();
  return true;
}

template <typename T>
void TVectorOf<T>::LoadFromFileOrThrow(const std::string& FileName, bool AdjustSize) {
  QEL_qelbase::TLoadError error;
  QEL_qelbase::ThrowIfLoadFailed<QEL_qelbase::EQELVectorError>(LoadFromFile(FileName, AdjustSize, &error), error);
}

namespace {

std::string FormatReal(double x, int32_t Precision) {
  // Fixed point without padding, or the exponent form in 13 or 26
  // characters (4 or 17 decimals; the latter reads back exactly).
  std::string text = Precision >= 0 ? QEL_platform::Str(x, 0, Precision)
                                    : QEL_platform::Str(x, Precision == -1 ? 13 : 26, -1);
  // The number text drops the sign of a negative zero; keep it, so that
  // the file reads back bit for bit.
  if (x == 0 && std::signbit(x)) text = Precision >= 0 ? "-" + text : "-" + text.substr(1);
  return text;
}

std::string FormatInt(int32_t x, int32_t) { return std::to_string(x); }

}  // namespace

bool TVector::StoreOnFile(int32_t LoIx, int32_t HiIx, int32_t Precision, const std::string& FileName) const {
  if (Precision < -2) Precision = 2;
  if (Precision > 20) Precision = 20;
  return StoreLines(LoIx, HiIx, FileName, FormatReal, Precision);
}

bool TIntVector::StoreOnFile(int32_t LoIx, int32_t HiIx, const std::string& FileName) const {
  return StoreLines(LoIx, HiIx, FileName, FormatInt, 0);
}

#define QEL_VECTOR_IO_INSTANCES(T)                                                                        \
  template std::string TVectorOf<T>::CRCofData() const;                                                  \
  template bool TVectorOf<T>::SaveToStream(QEL_platform::TMemoryStream*&, int32_t, int32_t) const;       \
  template bool TVectorOf<T>::SaveToStream(QEL_platform::TStream&, int32_t, int32_t) const;              \
  template bool TVectorOf<T>::LoadFromStream(QEL_platform::TStream*, bool);                              \
  template bool TVectorOf<T>::LoadFromFile(const std::string&, bool, QEL_qelbase::TLoadError*);         \
  template void TVectorOf<T>::LoadFromFileOrThrow(const std::string&, bool);                             \
  template bool TVectorOf<T>::StoreLines(int32_t, int32_t, const std::string&, std::string (*)(T, int32_t), \
                                         int32_t) const;                                                  \
  template bool TVectorOf<T>::StoreLoaded(int32_t, const std::vector<T>&, int32_t);                       \
  template bool TVectorOf<T>::CanTake(int32_t, int32_t, bool) const;
QEL_VECTOR_IO_INSTANCES(double)
QEL_VECTOR_IO_INSTANCES(int32_t)
#undef QEL_VECTOR_IO_INSTANCES

}  // namespace QEL_vector
