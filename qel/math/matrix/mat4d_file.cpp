// TMat4D: the binary file of 4096-byte blocks (header block, then the
// values in the order of the flat block).
#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <vector>

#include <qel/math/matrix/mat4d.h>
#include <qel/platform/streams/atomicfile.h>
#include <qel/platform/system/system.h>

namespace QEL_matrix {

using QEL_platform::TStream;
using QEL_qelbase::ComponentMessage;

namespace {

// The header fills the first block; value i is stored at byte 4096 + 8 i, and the file is padded
// with zeros to a whole number of blocks.
constexpr int64_t kBlockSize = 4096;
// Columns, rows, layers, time slots, each a little-endian 32-bit count at bytes 0, 4, 8 and 12.
constexpr int64_t kCountsOffset = 0;   // four 32-bit counts
// The slot count is the only header field AppendToBinaryFile rewrites.
constexpr int64_t kSlotsOffset = 12;   // the fourth of them
constexpr int64_t kIDOffset = 16;      // length byte, then up to 255 bytes
// 16 bytes of counts plus 256 of identifier: 272, the least a file must hold to be read at all.
constexpr int64_t kHeaderBytes = kIDOffset + 256;
constexpr int64_t kValueBytes = sizeof(double);
// Values moved per piece when nobody listens to the progress.
constexpr int64_t kPieceValues = int64_t(1) << 20;

// Values are stored little-endian; on a big-endian host every value is byte-swapped on its way in
// and out.
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// Assembled byte by byte, so the result does not depend on host byte order; 0xFFFFFFFF comes out
// as -1, which CheckedCount rejects.
int32_t GetLE32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void PutLE32(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

// Called only inside the big-endian branches, which the compiler discards on little-endian hosts;
// hence [[maybe_unused]].
[[maybe_unused]] void SwapBytes(double* p, int64_t n) {
  for (int64_t i = 0; i < n; ++i) p[i] = std::bit_cast<double>(__builtin_bswap64(std::bit_cast<uint64_t>(p[i])));
}

struct THeader {
  std::array<int32_t, 4> n{};
  std::string id;
  int64_t count = 0;  // values announced
};

// Reads and checks the header: all four counts positive and every value
// they announce present in the stream. Nothing is allocated before the
// counts are known to fit the stream's size.
bool ReadHeader(TStream& s, THeader& h, QEL_qelbase::TLoadError* Error = nullptr) {
  // Every failure is reported with an empty file name and line -1; the file-name forms of the
  // callers fill the name in later.
  auto fail = [&](int64_t Offset, const std::string& Reason) {
    return QEL_qelbase::LoadFailed(Error, "", -1, Offset, Reason);
  };
  // A stream shorter than 272 bytes fails at offset max(size, 0), which is 0 for an empty file.
  const int64_t size = s.Size();
  if (size < kHeaderBytes)
    return fail(std::max<int64_t>(size, 0), "the file ends within the header of " + std::to_string(kHeaderBytes) + " bytes");
  uint8_t buf[kHeaderBytes];
  s.SetPosition(0);
  if (s.Read(buf, kHeaderBytes) != kHeaderBytes) return fail(0, "the header cannot be read");
  for (int d = 0; d < 4; ++d) h.n[d] = GetLE32(buf + kCountsOffset + 4 * d);
  // Rejects non-positive counts and products above 2^60 before they are multiplied by 8 below.
  h.count = detail::CheckedCount(h.n);
  if (h.count < 0) return fail(kCountsOffset, "the extents are not four positive counts of addressable size");
  // Division keeps count * 8 from overflowing. For 2 x 3 x 4 x 5 = 120 values the stream needs
  // 4096 + 960 = 5056 bytes; at 5055 bytes (5055 - 4096) / 8 = 119, so the message names value 120
  // of 120. The padding after the values is not required.
  if (h.count > (size - kBlockSize) / kValueBytes)
    return fail(size, "the file ends before value " + std::to_string((size - kBlockSize) / kValueBytes + 1) + " of " +
                          std::to_string(h.count));
  // The length byte is at most 255 and 17 + 255 = 272, so the identifier never reaches past the
  // buffer read.
  h.id.assign(reinterpret_cast<const char*>(buf + kIDOffset + 1), buf[kIDOffset]);
  return true;
}

// The whole 4096-byte block is written with zeros after the identifier; an identifier longer than
// 255 bytes is cut.
void WriteHeader(TStream& s, const std::array<int32_t, 4>& n, const std::string& id) {
  std::vector<uint8_t> block(kBlockSize, 0);
  for (int d = 0; d < 4; ++d) PutLE32(block.data() + kCountsOffset + 4 * d, n[d]);
  const size_t len = std::min<size_t>(id.size(), 255);
  block[kIDOffset] = static_cast<uint8_t>(len);
  std::memcpy(block.data() + kIDOffset + 1, id.data(), len);
  s.SetPosition(0);
  s.WriteBuffer(block.data(), kBlockSize);
}

// Fills the last block up with zeros.
void PadToBlock(TStream& s) {
  // Works from the current position, so it pads correctly both after a full save and after an
  // append that started inside a block.
  const int64_t rest = s.Position() % kBlockSize;
  if (rest == 0) return;
  std::vector<uint8_t> zeros(static_cast<size_t>(kBlockSize - rest), 0);
  s.WriteBuffer(zeros.data(), static_cast<int64_t>(zeros.size()));
}

// Position of a 0-based value index, used both to seek to the first chosen slot and to find the
// end of the announced values.
int64_t DataPosition(int64_t ValueIndex) { return kBlockSize + ValueIndex * kValueBytes; }

}  // namespace

// Without a listener the values go in pieces of 2^20. With one the step is Count / 100 (at least
// 1) and a percentage is reported whenever k reaches a multiple of the step: 250 values give a
// step of 2 and 125 reports, the first round(100 * 2 / 250) = 1. A false from io stops the
// transfer at once.
template <typename IO>
bool TMat4D::Transfer(int64_t Count, IO&& io) const {
  if (!OnPercentDone) {
    for (int64_t k = 0; k < Count; k += kPieceValues)
      if (!io(k, std::min(kPieceValues, Count - k))) return false;
    return true;
  }
  const int64_t step = std::max<int64_t>(1, Count / 100);
  for (int64_t k = 0; k < Count;) {
    const int64_t n = std::min(step, Count - k);
    if (!io(k, n)) return false;
    k += n;
    if (k % step == 0)
      PercDone(const_cast<TMat4D*>(this), static_cast<int32_t>(QEL_platform::Round(100.0L * k / Count)));
  }
  return true;
}

// On a big-endian host each piece is copied into a scratch buffer before swapping, so the array's
// own values are never altered by a save.
void TMat4D::WriteValues(TStream& Stream, int64_t First, int64_t Count) const {
  const double* src = data_.get() + First;
  std::vector<double> swapped;
  Transfer(Count, [&](int64_t k, int64_t n) {
    const double* p = src + k;
    if constexpr (!kLittleEndian) {
      swapped.assign(p, p + n);
      SwapBytes(swapped.data(), n);
      p = swapped.data();
    }
    Stream.WriteBuffer(p, n * kValueBytes);
    return true;
  });
}

// A short read returns false; the values read before it stay in Dest.
bool TMat4D::ReadValues(TStream& Stream, double* Dest, int64_t Count) const {
  return Transfer(Count, [&](int64_t k, int64_t n) {
    if (Stream.Read(Dest + k, n * kValueBytes) != n * kValueBytes) return false;
    if constexpr (!kLittleEndian) SwapBytes(Dest + k, n);
    return true;
  });
}

// A FirstSlot beyond the stored slots throws before anything else. LastSlot is lowered to
// Available, and a bound of 0 or below on either side selects every slot. (3, 9) with 4 slots
// gives 3..4; (5, 0) with 6 gives 1..6; (3, 2) returns false.
bool TMat4D::SlotRange(int32_t& FirstSlot, int32_t& LastSlot, int32_t Available) const {
  if (FirstSlot > Available)
    throw EQELMatrixError(ComponentMessage(this, "specified time slot beyond data range"));
  LastSlot = std::min(LastSlot, Available);
  if (FirstSlot <= 0 || LastSlot <= 0) {
    FirstSlot = 1;
    LastSlot = Available;
  }
  return FirstSlot <= LastSlot;
}

// ---------------------------------------------------------------------------
// Saving

bool TMat4D::SaveBinary(const std::string& FileName, int32_t FirstSlot, int32_t LastSlot) const {
  // An empty range must not even create the file.
  if (!SlotRange(FirstSlot, LastSlot, NrOfTimeSlots())) return false;
  QEL_platform::TAtomicFileStream file(FileName);
  if (!SaveBinary(file, FirstSlot, LastSlot)) return false;
  // Commit is reached only when the stream form has returned true.
  file.Commit();
  return true;
}

// The range is checked again here because this form can be called on its own. SetSize(0) drops the
// old contents, so a smaller array leaves no old values behind the new ones.
bool TMat4D::SaveBinary(TStream& Stream, int32_t FirstSlot, int32_t LastSlot) const {
  if (!SlotRange(FirstSlot, LastSlot, NrOfTimeSlots())) return false;
  const int64_t plane = int64_t(NrOfColumns()) * NrOfRows() * NrOfLayers();
  const int32_t slots = LastSlot - FirstSlot + 1;
  Stream.SetSize(0);
  WriteHeader(Stream, {NrOfColumns(), NrOfRows(), NrOfLayers(), slots}, DataID);
  // Time slots are the outermost dimension, so slot FirstSlot begins plane * (FirstSlot - 1)
  // values into the flat block and the chosen slots are contiguous.
  WriteValues(Stream, plane * (FirstSlot - 1), plane * slots);
  PadToBlock(Stream);
  return true;
}

bool TMat4D::AppendToBinaryFile(const std::string& FileName, int32_t FirstSlot, int32_t LastSlot) const {
  // Opens an existing file for reading and writing.
  QEL_platform::TFileStream file(FileName, QEL_platform::fmOpenReadWrite);
  return AppendToBinaryFile(file, FirstSlot, LastSlot);
}

// All checks come before the first write: an invalid header returns false, differing columns, rows
// or layers throw, and an empty slot range or a slot count or element count that would overflow
// returns false, leaving the stream unchanged.
bool TMat4D::AppendToBinaryFile(TStream& Stream, int32_t FirstSlot, int32_t LastSlot) const {
  THeader h;
  if (!ReadHeader(Stream, h)) return false;
  if (h.n[0] != NrOfColumns() || h.n[1] != NrOfRows() || h.n[2] != NrOfLayers())
    throw EQELMatrixError(ComponentMessage(this, "X,Y,Z of matrices do not match"));
  if (!SlotRange(FirstSlot, LastSlot, NrOfTimeSlots())) return false;
  const int32_t added = LastSlot - FirstSlot + 1;
  if (added > INT32_MAX - h.n[3]) return false;
  std::array<int32_t, 4> total = h.n;
  total[3] += added;
  if (detail::CheckedCount(total) < 0) return false;
  const int64_t plane = int64_t(NrOfColumns()) * NrOfRows() * NrOfLayers();
  // Values first, the new count last: until the count is rewritten the
  // file still reads as it was.
  Stream.SetPosition(DataPosition(h.count));
  // Writing resumes after the last announced value, not at the end of the stream, so the zero
  // padding of a partly filled block is overwritten. With 105 values per slot the data of one slot
  // end at 4096 + 840 = 4936, inside the block padded to 8192, and the appended values start
  // there.
  WriteValues(Stream, plane * (FirstSlot - 1), plane * added);
  PadToBlock(Stream);
  uint8_t count[4];
  PutLE32(count, total[3]);
  // Only the four bytes of the slot count change; the other counts and the identifier stay as they
  // are.
  Stream.SetPosition(kSlotsOffset);
  Stream.WriteBuffer(count, 4);
  return true;
}

// ---------------------------------------------------------------------------
// Loading

bool TMat4D::ReadBinaryHeader(const std::string& FileName, int32_t& NCols, int32_t& NRows, int32_t& NLayers,
                              int32_t& NTSlots, std::string& DataID) {
  // Stream errors from opening or reading become false here; the outputs are written only after
  // the header has passed every check.
  try {
    QEL_platform::TFileStream file(FileName, QEL_platform::fmOpenRead);
    return ReadBinaryHeader(file, NCols, NRows, NLayers, NTSlots, DataID);
  } catch (const QEL_platform::EStreamError&) {
    return false;
  }
}

bool TMat4D::ReadBinaryHeader(TStream& Stream, int32_t& NCols, int32_t& NRows, int32_t& NLayers, int32_t& NTSlots,
                              std::string& DataID) {
  THeader h;
  if (!ReadHeader(Stream, h)) return false;
  NCols = h.n[0];
  NRows = h.n[1];
  NLayers = h.n[2];
  NTSlots = h.n[3];
  DataID = h.id;
  return true;
}

// Errors from opening the file are not caught here. The file name goes into Error only on failure,
// since the stream form knows no name.
bool TMat4D::LoadBinary(const std::string& FileName, int32_t FirstSlot, int32_t LastSlot,
                        QEL_qelbase::TLoadError* Error) {
  QEL_platform::TFileStream file(FileName, QEL_platform::fmOpenRead);
  const bool ok = LoadBinary(file, FirstSlot, LastSlot, Error);
  if (Error != nullptr && !ok) Error->FileName = FileName;
  return ok;
}

// ThrowIfLoadFailed turns the filled record into an EQELMatrixError whose message holds the file,
// the offset and the reason.
void TMat4D::LoadBinaryOrThrow(const std::string& FileName, int32_t FirstSlot, int32_t LastSlot) {
  QEL_qelbase::TLoadError error;
  QEL_qelbase::ThrowIfLoadFailed<EQELMatrixError>(LoadBinary(FileName, FirstSlot, LastSlot, &error), error);
}

bool TMat4D::LoadBinary(TStream& Stream, int32_t FirstSlot, int32_t LastSlot, QEL_qelbase::TLoadError* Error) {
  // Cleared first so that a successful load leaves no earlier failure in the record.
  if (Error != nullptr) Error->Clear();
  THeader h;
  if (!ReadHeader(Stream, h, Error)) return false;
  // SlotRange throws when FirstSlot lies beyond the stored slots; an empty range is reported at
  // the slot count's offset, 12.
  if (!SlotRange(FirstSlot, LastSlot, h.n[3]))
    return QEL_qelbase::LoadFailed(Error, "", -1, kSlotsOffset, "no time slot in the range chosen");
  const detail::TShape4D to{{h.n[0], h.n[1], h.n[2], LastSlot - FirstSlot + 1}};
  const int64_t plane = int64_t(to.n[0]) * to.n[1] * to.n[2];
  Stream.SetPosition(DataPosition(plane * (FirstSlot - 1)));
  // Only the element count has to match, not the shape: an array of 1000 x 1 x 1 x 1 takes a 10 x
  // 10 x 10 x 1 slot in place and then adopts that shape.
  if (to.Count() == NrOfElem()) {
    // The header has shown that every value is there, so the block in use
    // can take them directly: a fresh block of this size would cost more in
    // page faults than the read itself.
    if (!ReadValues(Stream, data_.get(), to.Count()))
      return QEL_qelbase::LoadFailed(Error, "", -1, Stream.Position(), "the file ends within the values");
  } else {
    // The new block replaces data_ only after every value has been read into it, so a failed read
    // leaves the array as it was.
    detail::TBlock block = detail::AllocateBlock(this, to.Count());
    if (!ReadValues(Stream, block.get(), to.Count()))
      return QEL_qelbase::LoadFailed(Error, "", -1, Stream.Position(), "the file ends within the values");
    data_ = std::move(block);
  }
  // Shape, identifier and change notification follow only a successful read.
  shape_ = to;
  DataID = h.id;
  Changed();
  return true;
}

}  // namespace QEL_matrix
