/*
 * Implements element extraction and search-and-replace over streams. ExtractFromStream reads tags
 * one by one from a text-mode TStreamBytes. It copies each wanted element, with its contents and
 * closing tag when it has them, into a new memory stream, one CR LF line each. SearchAndReplace
 * searches an optionally lower-cased copy of the source and copies the original bytes around each
 * match. It then writes the assembled result into Dest in one go.
 */
#include <qel/base/streams/streams_replace.h>

#include <qel/base/streams/streams_io.h>
#include <qel/base/streams/streams_tags.h>
#include <qel/base/stringl/stringl_case.h>

namespace QEL_streams {

int32_t ExtractFromStream(QEL_platform::TStream& Stream, std::unique_ptr<QEL_platform::TMemoryStream>& Dest,
                          const QEL_platform::TStringList& TagNames) {
  Dest = std::make_unique<QEL_platform::TMemoryStream>();
  TTagList wanted;
  // Wanted names are lower-cased once here and compared with tag.Name for every tag read.
  for (const std::string& name : TagNames.Items()) wanted.push_back(QEL_stringl::LowerCase(name));
  int32_t copied = 0;
  TStreamBytes in(Stream);
  std::string text;
  while (ReadTagText(in, text)) {
    TTagText tag = ParseTagText(text);
    bool match = false;
    for (const std::string& w : wanted) match = match || w == tag.Name;
    if (!match) continue;
    // The leading "<" is put back in front of the tag text read.
    std::string element = "<" + text;
    // Only an opening, non-self-closing tag has contents; ReadTagContents consumes them from the
    // same source, so elements nested in a copied one are not matched again on their own.
    if (!tag.EmptyElement && !tag.Name.empty() && tag.Name[0] != '/') {
      std::string closing;
      element += ReadTagContents(in, tag.Name, &closing);
      element += closing;
    }
    WriteLnStream(*Dest, element);
    ++copied;
  }
  Dest->SetPosition(0);
  return copied;
}

int32_t SearchAndReplace(QEL_platform::TMemoryStream& Source, QEL_platform::TMemoryStream& Dest,
                         const std::string& SearchText, const std::string& ReplaceText, bool IgnoreCase,
                         int32_t StartPos, int32_t MaxCount, const std::string& EndText,
                         const TReplaceCallback& OnReplace) {
  // The whole source is copied into a string before Dest is cleared, which is what lets Source and
  // Dest be the same stream.
  const std::string src(reinterpret_cast<const char*>(Source.Memory()), static_cast<size_t>(Source.Size()));
  // Offsets found in hay are used on src, which relies on lower-casing keeping every byte in its
  // place.
  const std::string hay = IgnoreCase ? QEL_stringl::LowerCase(src) : src;
  const std::string search = IgnoreCase ? QEL_stringl::LowerCase(SearchText) : SearchText;
  const std::string end_text = IgnoreCase ? QEL_stringl::LowerCase(EndText) : EndText;
  std::string out;
  out.reserve(src.size());
  int32_t count = 0;
  size_t copied = 0;
  // StartPos is 1-based; bytes before it are never searched but are still copied by the appends
  // below, since copied starts at 0.
  size_t from = StartPos < 1 ? 0 : static_cast<size_t>(StartPos) - 1;
  while (!search.empty() && from < hay.size() && (MaxCount <= 0 || count < MaxCount)) {
    size_t at = hay.find(search, from);
    if (at == std::string::npos) break;
    size_t stop = at + search.size();
    if (!end_text.empty()) {
      size_t end_at = hay.find(end_text, stop);
      if (end_at == std::string::npos) break;
      // E.g. in "a{{x}}b{{y" with "{{" and "}}", the first occurrence spans offsets 1 to 6; the
      // second has no "}}" after it and ends the loop.
      stop = end_at + end_text.size();
    }
    std::string replacement = ReplaceText;
    // The callback sees the found text in its original case.
    if (OnReplace) OnReplace(src.substr(at, stop - at), replacement);
    out.append(src, copied, at - copied);
    out += replacement;
    // Searching resumes in the source after the replaced text, so replacement text is never
    // searched.
    copied = from = stop;
    ++count;
  }
  out.append(src, copied, std::string::npos);
  Dest.Clear();
  WriteStringStream(Dest, out);
  Dest.SetPosition(0);
  return count;
}

}  // namespace QEL_streams
