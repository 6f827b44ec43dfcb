// The symbol repository: a list of named landmark symbol styles with a
// backup copy, stored as an "lmsymbols" document of "symbol" elements.
//
// Entries are 1-based. Reading outside 1..NumEntries gives the default
// symbol and writing there does nothing. What StoreOnFile writes,
// LoadFromFile reads back identically (user-defined symbols included).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <qel/base/streams/streams.h>
#include <qel/geo/geomap/landmarks.h>
#include <qel/platform/classes/classes.h>

namespace QEL_geomap {

struct TSymbol {
  TLandMarkElement Element = lmCross;
  int32_t Size = 8;
  QEL_platform::TColor ColorFg = 0x000000, ColorBg = 0x0000FF;
  bool Transp = false;
  int32_t Dir = 90, Leng = 40;
  std::string Name;  // at most 40 characters
  int32_t Category = 0;
  bool operator==(const TSymbol&) const = default;
};

TSymbol DefaultSymbolRecord();

// Shared by the landmark and symbol readers: the element of a name written
// by either writer ("cross" .. "spade", "user-defined"; any case), lmCross
// for anything else; the search for a list's opening line "<Root ...
// QELKitset ... id="DataID"" (any id when DataID is empty; case and blanks
// around the id ignored); and the tag list of the map documents.
TLandMarkElement LandMarkElementByName(const std::string& Name);
bool FindKitsetListHeader(QEL_platform::TStream& Stream, const std::string& RootName, const std::string& DataID);
const QEL_streams::TTagList& KitsetTags();

class TSymbolRepository : public QEL_platform::TComponent {
 public:
  explicit TSymbolRepository(QEL_platform::TComponent* AOwner = nullptr);
  int32_t NumEntries() const { return static_cast<int32_t>(entries_.size()); }
  void SetNumEntries(int32_t Value);  // new entries zero-filled; negative values ignored
  TSymbol GetValues(int32_t Index) const;
  void SetValues(int32_t Index, const TSymbol& Symbol);
  void Clear();  // every entry back to the default symbol; the count stays
  void Backup();
  void Restore();
  void Assign(const QEL_platform::TPersistent* Source) override;

  void WriteToStream(QEL_platform::TStream& Stream, const std::string& DataID) const;
  void StoreOnFile(const std::string& FileName, const std::string& DataID) const;
  // False when there is no such list (the repository is unchanged).
  bool ReadFromStream(QEL_platform::TStream& Stream, const std::string& DataID);
  bool LoadFromFile(const std::string& FileName, const std::string& DataID);  // false also: cannot open

 private:
  std::vector<TSymbol> entries_, backup_;
};

}  // namespace QEL_geomap
