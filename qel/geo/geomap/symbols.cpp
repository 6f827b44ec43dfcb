/*
 * Keeps an ordered vector of symbol styles addressed from 1, plus a second vector that Backup and
 * Restore copy whole, count included. WriteToStream and ReadFromStream write and read the same
 * "lmsymbols" document. Reading reuses FindKitsetListHeader to find a list by id, KitsetTags to
 * walk its tags and LandMarkElementByName to turn element names back into values. StoreOnFile and
 * LoadFromFile wrap the stream methods: StoreOnFile commits only after the writing completes, and
 * LoadFromFile returns false when the file cannot be opened. Reading replaces the entries outright
 * and leaves the backup untouched.
 */
#include <qel/geo/geomap/symbols.h>

#include <cstdio>
#include <memory>

#include <qel/base/streams/streams_escape.h>
#include <qel/base/stringl/stringl_case.h>
#include <qel/platform/streams/atomicfile.h>

namespace QEL_geomap {

using namespace QEL_platform;
using namespace QEL_streams;

TSymbol DefaultSymbolRecord() { return TSymbol{}; }

TSymbolRepository::TSymbolRepository(TComponent* AOwner) : TComponent(AOwner) {}

// Growing fills with a record whose Size, ColorBg, Dir and Leng are 0 while the other fields keep
// their TSymbol defaults; shrinking drops entries from the end. For example, going from 0 to 3
// entries makes GetValues(1).Size 0, not the default 8.
void TSymbolRepository::SetNumEntries(int32_t Value) {
  if (Value < 0) return;
  TSymbol zero;
  zero.Size = 0, zero.ColorBg = 0, zero.Dir = 0, zero.Leng = 0;
  entries_.resize(static_cast<size_t>(Value), zero);
}

TSymbol TSymbolRepository::GetValues(int32_t Index) const {
  if (Index < 1 || Index > NumEntries()) return DefaultSymbolRecord();
  return entries_[static_cast<size_t>(Index - 1)];
}

// The stored name is cut to 40 characters, the same limit ReadFromStream applies.
void TSymbolRepository::SetValues(int32_t Index, const TSymbol& Symbol) {
  if (Index < 1 || Index > NumEntries()) return;
  entries_[static_cast<size_t>(Index - 1)] = Symbol;
  if (entries_[static_cast<size_t>(Index - 1)].Name.size() > 40) entries_[static_cast<size_t>(Index - 1)].Name.resize(40);
}

void TSymbolRepository::Clear() {
  for (TSymbol& s : entries_) s = DefaultSymbolRecord();
}

// Both copy the whole vector, so Restore also brings back the count; Restore before any Backup
// empties the repository.
void TSymbolRepository::Backup() { backup_ = entries_; }
void TSymbolRepository::Restore() { entries_ = backup_; }

// Only another TSymbolRepository is copied here; any other source is passed on to
// TComponent::Assign.
void TSymbolRepository::Assign(const TPersistent* Source) {
  if (const auto* r = dynamic_cast<const TSymbolRepository*>(Source)) {
    entries_ = r->entries_;  // copies: the two repositories stay independent
    backup_ = r->backup_;
    return;
  }
  TComponent::Assign(Source);
}

// Unlike the landmark writer, this always writes the XML declaration. Elements past lmUserDef are
// written with the first type name. Only DataID and the name are escaped, since the other values
// are numbers or TRUE/FALSE.
void TSymbolRepository::WriteToStream(TStream& Stream, const std::string& DataID) const {
  auto hex8 = [](TColor c) {
    char b[16];
    std::snprintf(b, sizeof b, "%08X", static_cast<unsigned>(c));
    return std::string(b);
  };
  WriteLnStream(Stream, "<?xml version=\"1.0\"?>");
  WriteLnStream(Stream, "");
  WriteLnStream(Stream, "<!-- TGeoMap Landmark Repository / QEL Kitset -->");
  WriteLnStream(Stream, "<lmsymbols sig=\"QELKitset\" vers=\"1.0\" id=\"" + EscapeXMLText(DataID) + "\">");
  for (const TSymbol& s : entries_)
    WriteLnStream(Stream, std::string("<symbol element=\"") + LMTypeNames[s.Element <= lmUserDef ? s.Element : 0] +
                              "\" name=\"" + EscapeXMLText(s.Name) + "\" category=\"" + std::to_string(s.Category) +
                              "\" colorfg=\"" + hex8(s.ColorFg) + "\" colorbg=\"" + hex8(s.ColorBg) + "\" size=\"" +
                              std::to_string(s.Size) + "\" transp=\"" + (s.Transp ? "TRUE" : "FALSE") +
                              "\" dir=\"" + std::to_string(s.Dir) + "\" leng=\"" + std::to_string(s.Leng) + "\" />");
  WriteLnStream(Stream, "</lmsymbols>");
}

void TSymbolRepository::StoreOnFile(const std::string& FileName, const std::string& DataID) const {
  TAtomicFileStream f(FileName);
  WriteToStream(f, DataID);
  f.Commit();
}

// The loop stops at /geomap, /lmsymbols or the last tag and keeps only symbol tags (11). All nine
// fields are read from attributes by name, and the count becomes the number of symbols read.
bool TSymbolRepository::ReadFromStream(TStream& Stream, const std::string& DataID) {
  if (!FindKitsetListHeader(Stream, "lmsymbols", DataID)) return false;
  std::vector<TSymbol> read;
  const TTagList& tags = KitsetTags();
  const int sentinel = static_cast<int>(tags.size()) - 1;
  std::string a, content;
  auto dec = [&](const char* n) {
    int pos = 1;
    return ScanDecimal(ScanForXMLAttrib(a, n), pos);
  };
  auto hex = [&](const char* n) {
    int pos = 1;
    return static_cast<TColor>(ScanHex(ScanForXMLAttrib(a, n), pos));
  };
  // The list ends at its closing tag.
  for (int tag = ReadNextTagInStream(Stream, tags, a, content); tag != 1 && tag != 10 && tag != sentinel;
       tag = ReadNextTagInStream(Stream, tags, a, content)) {
    if (tag != 11) continue;
    TSymbol s = DefaultSymbolRecord();
    s.Category = dec("category");
    s.Size = dec("size");
    s.Dir = dec("dir");
    s.Leng = dec("leng");
    const std::string raw = ScanForXMLAttrib(a, "name");
    if (!UnescapeXMLText(raw, s.Name)) s.Name = raw;
    if (s.Name.size() > 40) s.Name.resize(40);
    s.ColorFg = hex("colorfg");
    s.ColorBg = hex("colorbg");
    s.Transp = QEL_stringl::LowerCase(ScanForXMLAttrib(a, "transp")).find("true") != std::string::npos;
    s.Element = LandMarkElementByName(ScanForXMLAttrib(a, "element"));
    read.push_back(std::move(s));
  }
  // This is reached only after the whole list is read; a false return for a missing header leaves
  // entries_ as it was.
  entries_ = std::move(read);
  return true;
}

bool TSymbolRepository::LoadFromFile(const std::string& FileName, const std::string& DataID) {
  std::unique_ptr<TFileStream> f;
  try {
    f = std::make_unique<TFileStream>(FileName, fmOpenRead);
  } catch (const Exception&) {
    return false;
  }
  return ReadFromStream(*f, DataID);
}

}  // namespace QEL_geomap
