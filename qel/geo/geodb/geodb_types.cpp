/*
 * Implements the helpers for the stored database records. TMetaInfo reads and writes its five
 * fixed-capacity strings selected by TMetaItem. TgdbData sizes its data block from its kind and
 * DataSize. Reset functions restore stored defaults with a fresh local timestamp, and coordinates
 * are formatted as text with a hemisphere letter.
 */
#include <cmath>
#include <ctime>

#include <qel/geo/geodb/geodb_types.h>
#include <qel/math/math1/math1_degrees.h>

namespace QEL_GeoDB {

// The order must match TgdbItem, because the enumerators index this table.
const char* const GDB_ITEMNAMES[9] = {"Border", "Town", "City", "Lake", "River", "Road", "Route", "BLOB", "Undefined"};

std::string TMetaInfo::Get(TMetaItem Item) const {
  switch (Item) {
    case miKwd: return Kwd.Str();
    case miCaption: return Caption.Str();
    case miFilePath: return FilePath.Str();
    case miDescriptor: return Descriptor.Str();
    case miComment: return Comment.Str();
  }
  // Reached only for a value outside the five enumerators, which yields an empty string; Set
  // ignores such values.
  return {};
}

void TMetaInfo::Set(TMetaItem Item, const std::string& Text) {
  switch (Item) {
    case miKwd: Kwd.Set(Text); break;
    case miCaption: Caption.Set(Text); break;
    case miFilePath: FilePath.Set(Text); break;
    case miDescriptor: Descriptor.Set(Text); break;
    case miComment: Comment.Set(Text); break;
  }
}

int64_t TgdbData::DataBlockBytes() const {
  const auto kind = static_cast<TgdbItem>(ItemType);
  // Each pair is 8 bytes, so 100 pairs give 800; widening before multiplying keeps a large count
  // from overflowing 32 bits.
  if (IsPolygonKind(kind)) return int64_t(DataSize) * int64_t(sizeof(TSCoords));
  // The 1024-byte meta block precedes the raw bytes, so 10 data bytes give 1034.
  if (kind == gitBLOB) return int64_t(sizeof(TMetaInfo)) + DataSize;
  return 0;
}

double NowAsDateTime() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  // Unix day 0 is day 25569 of the 1899-12-30 epoch; the offset makes it local time.
  return (double(t) + double(local.tm_gmtoff)) / 86400.0 + 25569.0;
}

void ClearGdbData(TgdbData& Data) {
  // DataSize survives the memset, so a record keeps the block size it already announced.
  const int32_t size = Data.DataSize;
  std::memset(&Data, 0, sizeof Data);
  Data.Name.Set("", ' ');
  Data.DataPos = -1;
  Data.DateTime = NowAsDateTime();
  Data.ItemType = gitUndefined;
  Data.DataSize = size;
}

void ClearMetaInfo(TMetaInfo& MetaInfo) { std::memset(&MetaInfo, 0, sizeof MetaInfo); }

TSCoords ExtractLocation(const TgdbData& Data) { return {Data.LatLow, Data.LongLow}; }

namespace {

std::string Hemisphere(double Angle, double Limit, TDegreeFormat Format, int32_t Decimals, const char* Positive,
                       const char* Negative) {
  // NaN skips the clamp and, because NaN >= 0 is false, takes the Negative suffix; 95 clamps to 90
  // and ends in " N".
  if (!std::isnan(Angle)) Angle = std::clamp(Angle, -Limit, Limit);
  return QEL_math1::DegreeToStr(std::fabs(Angle), Format, Decimals) + (Angle >= 0 ? Positive : Negative);
}

}  // namespace

std::string GeoLatitude(double Lat, TDegreeFormat Format, int32_t Decimals) {
  return Hemisphere(Lat, 90, Format, Decimals, " N", " S");
}

std::string GeoLongitude(double Long, TDegreeFormat Format, int32_t Decimals) {
  return Hemisphere(Long, 180, Format, Decimals, " E", " W");
}

}  // namespace QEL_GeoDB
