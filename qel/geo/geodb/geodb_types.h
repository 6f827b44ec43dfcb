// The records of the geographic database and the free helpers around them.
//
// Every record here is stored byte for byte in the database files, so the
// structs have exactly the stored size and field offsets (checked by
// static_assert below); all numbers are little-endian, which is the byte
// order of the machines this library is built for (also checked).
//
// Item kinds: polygon kinds (border, city, lake, river, road, route) carry a
// list of single-precision (lat, long) pairs; a town is a point whose box is
// the point itself; a BLOB carries a 1024-byte meta-information block and
// raw bytes; an undefined item carries nothing.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <qel/base/qelbase/qelbase.h>

namespace QEL_GeoDB {

static_assert(std::endian::native == std::endian::little, "the database files are little-endian");

using QEL_qelbase::EQELGeoDBError;
using QEL_qelbase::TDegreeFormat;

enum TgdbItem : uint8_t {
  gitBorder,
  gitTown,
  gitCity,
  gitLake,
  gitRiver,
  gitRoad,
  gitRoute,
  gitBLOB,
  gitUndefined
};

// Display names of the kinds, indexed by TgdbItem.
extern const char* const GDB_ITEMNAMES[9];

// True for the kinds that carry coordinates (0 and 2 to 6).
inline bool IsPolygonKind(TgdbItem Kind) { return Kind == gitBorder || (Kind >= gitCity && Kind <= gitRoute); }

// The name of an item as the caller passes it; stored cut to 59 bytes.
using TgdbName = std::string;
inline constexpr int kMaxNameLength = 59;

// A length-prefixed byte string of fixed capacity as it lies in a file: one
// length byte, then Capacity characters. Str() never reads beyond the field,
// even when a damaged file holds a length byte larger than the capacity.
template <int Capacity>
struct TShortString {
  uint8_t Length;
  char Chars[Capacity];

  std::string Str() const { return std::string(Chars, std::min<int>(Length, Capacity)); }
  // Stores the first Capacity bytes of S; the rest of the field is filled
  // with Fill.
  void Set(const std::string& S, char Fill = '\0') {
    const size_t n = std::min<size_t>(S.size(), Capacity);
    std::memcpy(Chars, S.data(), n);
    std::memset(Chars + n, Fill, Capacity - n);
    Length = static_cast<uint8_t>(n);
  }
  bool Valid() const { return Length <= Capacity; }
};

// A coordinate pair of two binary32 floats, latitude first.
struct TSCoords {
  float Lat;
  float Long;
};
static_assert(sizeof(TSCoords) == 8);

using TgdbPolygon = std::vector<TSCoords>;

enum TMetaItem : uint8_t { miKwd, miCaption, miFilePath, miDescriptor, miComment };

// The meta information of a BLOB: five length-prefixed strings, 1024 bytes.
struct TMetaInfo {
  TShortString<255> Kwd;
  TShortString<127> Caption;
  TShortString<127> FilePath;
  TShortString<255> Descriptor;
  TShortString<255> Comment;

  // The text of one field, and its setter (cut to the field's capacity).
  std::string Get(TMetaItem Item) const;
  void Set(TMetaItem Item, const std::string& Text);
};
static_assert(sizeof(TMetaInfo) == 1024);

// The summary record of one item, 120 bytes. DataPos is kept as the stored
// 32-bit field; DataOffset() reads it as the unsigned offset it is (blocks
// may start anywhere below 4 GiB), with all bits set (-1) meaning "no data".
struct TgdbData {
  int32_t ItemID;
  TShortString<kMaxNameLength> Name;  // unused characters are spaces
  float FloatAttrib;
  uint8_t Category;
  uint8_t Gap1[3];
  int32_t IntAttrib2;
  int32_t DataPos;
  double DateTime;  // days since 30 December 1899
  int32_t IntAttrib1;
  float LatLow;
  float LatHigh;
  float LongLow;
  float LongHigh;
  uint8_t ItemType;  // TgdbItem
  uint8_t Gap2[3];
  int32_t DataSize;  // polygon kinds: pairs; BLOB: data bytes
  uint8_t Closed;
  uint8_t Gap3[3];

  // -1 when the item has no data block, else its byte offset.
  int64_t DataOffset() const { return DataPos == -1 ? -1 : static_cast<int64_t>(static_cast<uint32_t>(DataPos)); }
  // Bytes of the data block the record announces (0 for kinds without one).
  int64_t DataBlockBytes() const;
};
static_assert(sizeof(TgdbData) == 120 && offsetof(TgdbData, FloatAttrib) == 64 && offsetof(TgdbData, DataPos) == 76 &&
              offsetof(TgdbData, DateTime) == 80 && offsetof(TgdbData, LatLow) == 92 &&
              offsetof(TgdbData, ItemType) == 108 && offsetof(TgdbData, DataSize) == 112 &&
              offsetof(TgdbData, Closed) == 116);

// Index records: sorted ascending by their first field; Entry is the 0-based
// position of the item in the summary table (the accessors of TGeoDB hand
// them out with Entry made 1-based).
struct TIxItemIDRec {
  int32_t ItemID;
  int32_t Entry;
};
struct TIxLLRec {
  float Value;
  int32_t Entry;
};
static_assert(sizeof(TIxItemIDRec) == 8 && sizeof(TIxLLRec) == 8);
using TIxItemIDRecArray = std::vector<TIxItemIDRec>;
using TIxLLRecArray = std::vector<TIxLLRec>;

// The 260-byte header at the start of the data file.
struct TgdbHeader {
  int32_t Count;      // last ItemID handed out
  int32_t DBVersion;  // 4 for a new database
  TShortString<63> Description;
  int32_t Revision;
  uint8_t Reserved[184];
};
static_assert(sizeof(TgdbHeader) == 260 && offsetof(TgdbHeader, Revision) == 72);

inline constexpr int32_t kDBVersion = 4;
inline constexpr int kMaxDescriptionLength = 60;

// Initialises a record: name of 59 spaces with length 0, ItemID, Category,
// IntAttrib1/2, the box and FloatAttrib 0, DataPos -1, DateTime now (local
// time), ItemType gitUndefined, Closed false, the gaps zero; DataSize is left
// as it was.
void ClearGdbData(TgdbData& Data);
// Sets the five lengths to 0 (and the characters to 0, so stored blocks are
// reproducible).
void ClearMetaInfo(TMetaInfo& MetaInfo);
// (LatLow, LongLow): the position of a town.
TSCoords ExtractLocation(const TgdbData& Data);

// The current local date and time as days since 30 December 1899.
double NowAsDateTime();

// Latitude text: Lat clamped to [-90, 90], its magnitude formatted by
// QEL_math1::DegreeToStr, then " N" (Lat >= 0) or " S". GeoLongitude clamps
// to [-180, 180] and appends " E" or " W". NaN prints as DegreeToStr prints it.
std::string GeoLatitude(double Lat, TDegreeFormat Format, int32_t Decimals);
std::string GeoLongitude(double Long, TDegreeFormat Format, int32_t Decimals);

}  // namespace QEL_GeoDB
