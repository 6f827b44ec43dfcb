/*
 * Keeps the strings in a vector behind bounds-checked access, with case-insensitive lookup and
 * sorting. Text joins the items with CR LF, and SetText splits at any line end. The stream and
 * file methods go through these two, so every load or save uses the same line format. Saving to a
 * file writes through TAtomicFileStream and calls Commit only after the whole text is written.
 */
#include <qel/platform/strlist/strlist.h>

#include <algorithm>
#include <cctype>

#include <qel/platform/streams/atomicfile.h>
#include <qel/platform/streams/streams.h>

namespace QEL_platform {

namespace {

// Compares byte by byte after tolower; if one string is a prefix of the other, the shorter one
// sorts first. For example "ab" vs "AB" gives 0 and "ab" vs "ABC" gives -1. The cast to unsigned
// char keeps bytes above 127 valid for tolower.
int CompareNoCase(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int ca = std::tolower(static_cast<unsigned char>(a[i]));
    int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

size_t TStringList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return static_cast<size_t>(Index);
}

int TStringList::Add(const std::string& S) {
  items_.push_back(S);
  return Count() - 1;
}

void TStringList::Insert(int Index, const std::string& S) {
  // Index may equal Count, which appends, so this check cannot use CheckIndex.
  if (Index < 0 || Index > Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  items_.insert(items_.begin() + Index, S);
}

void TStringList::Delete(int Index) { items_.erase(items_.begin() + static_cast<long>(CheckIndex(Index))); }

// Both indices are checked before the swap, so a bad index raises and leaves the list unchanged.
void TStringList::Exchange(int Index1, int Index2) { std::swap(items_[CheckIndex(Index1)], items_[CheckIndex(Index2)]); }

int TStringList::IndexOf(const std::string& S) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareNoCase(items_[static_cast<size_t>(i)], S) == 0) return i;
  return -1;
}

void TStringList::Sort() {
  // A stable sort keeps strings that differ only in case in their current order.
  std::stable_sort(items_.begin(), items_.end(),
                   [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; });
}

// Every item, the last included, gets a terminator, so an empty list gives "".
std::string TStringList::Text() const {
  std::string text;
  for (const auto& s : items_) {
    text += s;
    text += "\r\n";
  }
  return text;
}

void TStringList::SetText(const std::string& Value) {
  items_.clear();
  size_t start = 0;
  size_t i = 0;
  while (i < Value.size()) {
    char c = Value[i];
    if (c == '\r' || c == '\n') {
      items_.push_back(Value.substr(start, i - start));
      if (c == '\r' && i + 1 < Value.size() && Value[i + 1] == '\n') ++i;
      start = i + 1;
    }
    ++i;
  }
  // Adds a last line that has no terminator. A trailing terminator adds no empty item, so "\n"
  // gives one empty line.
  if (start < Value.size()) items_.push_back(Value.substr(start));
}

void TStringList::AddStrings(const TStringList& Other) {
  items_.insert(items_.end(), Other.items_.begin(), Other.items_.end());
}

void TStringList::LoadFromStream(TStream& Stream) {
  // Reads only from the current position to the end. A position past the end gives a size of 0.
  int64_t size = Stream.Size() - Stream.Position();
  std::string text(static_cast<size_t>(std::max<int64_t>(size, 0)), '\0');
  // Shrinks to the count Read actually returned, so a short read leaves no trailing zero bytes.
  text.resize(static_cast<size_t>(Stream.Read(text.data(), static_cast<int64_t>(text.size()))));
  SetText(text);
}

void TStringList::SaveToStream(TStream& Stream) const {
  std::string text = Text();
  Stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void TStringList::LoadFromFile(const std::string& FileName) {
  TFileStream file(FileName, fmOpenRead);
  LoadFromStream(file);
}

void TStringList::SaveToFile(const std::string& FileName) const {
  TAtomicFileStream file(FileName);
  SaveToStream(file);
  file.Commit();
}

void TStringList::Assign(const TPersistent* Source) {
  if (auto* list = dynamic_cast<const TStringList*>(Source)) {
    // Assigning a list to itself copies nothing. Sources that are not lists go to
    // TPersistent::Assign.
    if (list != this) items_ = list->items_;
    return;
  }
  TPersistent::Assign(Source);
}

}  // namespace QEL_platform
