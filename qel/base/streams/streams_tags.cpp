/*
 * Reads and writes the tagged envelope format, byte by byte for tags and line by line for
 * envelopes. On the read side, ReadTagText finds the next "<...>" and skips comments, processing
 * instructions and declarations. ParseTagText then splits the tag into a lower-cased name,
 * attributes and an empty-element flag. LookupTag maps the name to a tag-list index, and
 * ReadTagContents consumes an opening tag's content through its closing tag; ReadNextTag chains
 * all four. Attribute lists are taken apart by a small state machine, and envelope roots are found
 * or listed by text search within single lines rather than by tag parsing.
 */
#include <qel/base/streams/streams_tags.h>

#include <algorithm>

#include <qel/base/streams/streams_io.h>
#include <qel/base/stringl/stringl_case.h>
#include <qel/base/stringl/stringl_search.h>
#include <qel/base/stringl/stringl_trim.h>

namespace QEL_streams {

using QEL_stringl::LowerCase;
using QEL_stringl::StripLTBlanks;

namespace {

// Only the characters of s are lower-cased, so lower_tail must already be lower case; a tail
// longer than s never matches.
bool EndsWithNoCase(const std::string& s, const std::string& lower_tail) {
  if (s.size() < lower_tail.size()) return false;
  size_t off = s.size() - lower_tail.size();
  for (size_t i = 0; i < lower_tail.size(); ++i)
    if (QEL_stringl::LowerCaseChar(s[off + i]) != lower_tail[i]) return false;
  return true;
}

// Reads on until Text ends with Tail, the tail not overlapping the first
// Opener characters; false at end of input.
bool ReadUntilTail(TByteSource& In, std::string& Text, const std::string& Tail, size_t Opener) {
  // The size guard keeps the opener's characters from counting as part of the tail: for "<!-->"
  // Text is "!-->", 4 characters, less than 3 + 3, so reading goes on; "<!---->" gives "!---->", 6
  // characters, which ends the comment.
  while (!(Text.size() >= Opener + Tail.size() && Text.ends_with(Tail))) {
    int c = In.Next();
    if (c < 0) return false;
    Text += static_cast<char>(c);
  }
  return true;
}

}  // namespace

// Text keeps the tag without its "<" but with its final ">", and is cleared on every round so a
// skipped comment leaves nothing behind; bytes before "<" are dropped.
bool ReadTagText(TByteSource& In, std::string& Text) {
  for (;;) {
    Text.clear();
    int c;
    while ((c = In.Next()) >= 0 && c != '<') {
    }
    if (c < 0) return false;
    // The first ">" ends the tag text, whatever quoting comes before it; input that ends before it
    // gives false.
    while ((c = In.Next()) >= 0) {
      Text += static_cast<char>(c);
      if (c == '>') break;
    }
    if (c < 0) return false;
    // Comments, processing instructions and declarations are not elements;
    // a comment may hold ">" and ends only at "-->".
    if (Text.starts_with("!--")) {
      if (!ReadUntilTail(In, Text, "-->", 3)) return false;
      continue;
    }
    if (Text.starts_with("?")) {
      // For "<?>" Text is "?>", two characters, less than 1 + 2, so the instruction runs on to the
      // next "?>".
      if (!ReadUntilTail(In, Text, "?>", 1)) return false;
      continue;
    }
    // Any other "!" tag, such as a DOCTYPE, ends at its first ">" and is skipped without reading
    // further.
    if (Text.starts_with("!")) continue;
    return true;
  }
}

// The split is at the first blank only; the name is lower-cased and the attributes lose their
// surrounding blanks.
TTagText ParseTagText(const std::string& Text) {
  TTagText tag;
  size_t blank = Text.find(' ');
  // Text from ReadTagText holds a single ">", its last character, so a "/>" found there is always
  // the ending.
  if (Text.find("/>") == std::string::npos) {
    // name + ">" or name + " " + attributes + ">"
    size_t end = Text.empty() ? 0 : Text.size() - 1;  // the final ">"
    // Example: "font size=10>" has blank 4 and end 12, giving name "font" and attributes
    // "size=10". With no blank, as for "<>" whose Text ">" has end 0, the name is everything
    // before ">", here "".
    if (blank != std::string::npos && blank < end) {
      tag.Attributes = StripLTBlanks(Text.substr(blank + 1, end - blank - 1));
      tag.Name = LowerCase(Text.substr(0, blank));
    } else {
      tag.Name = LowerCase(Text.substr(0, end));
    }
  } else {
    tag.EmptyElement = true;
    if (blank == std::string::npos) {
      tag.Name = LowerCase(Text);  // "x/>": no blank, so no valid name
    } else {
      // Example: "posxy x=1.5 y=2 />" has size 18, end 16 and blank 5, so attributes are
      // characters 6 to 15, "x=1.5 y=2 ", stripped to "x=1.5 y=2".
      size_t end = Text.size() - 2;  // the final "/>"
      if (end > blank) tag.Attributes = StripLTBlanks(Text.substr(blank + 1, end - blank - 1));
      tag.Name = LowerCase(Text.substr(0, blank));
    }
  }
  return tag;
}

// Exact, case-sensitive comparison, so callers pass a lower-cased name and a lower-case list; the
// first equal entry wins. Because the fallback is the last index, an unknown name and the sentinel
// itself give the same result; an empty list gives -1.
int LookupTag(const std::string& Name, const TTagList& TagList) {
  auto it = std::find(TagList.begin(), TagList.end(), Name);
  if (it != TagList.end()) return static_cast<int>(it - TagList.begin());
  return static_cast<int>(TagList.size()) - 1;
}

// Tests for the closing tag only when a ">" arrives, and the first "</name>" in any case ends the
// content. Example: name "caption" on "a<b>x</b></CAPTION>" gives "a<b>x</b>" and Closing
// "</CAPTION>". At the end of input everything read is returned and Closing stays empty.
std::string ReadTagContents(TByteSource& In, const std::string& Name, std::string* Closing) {
  const std::string closing = "</" + LowerCase(Name) + ">";
  std::string contents;
  if (Closing) Closing->clear();
  for (int c; (c = In.Next()) >= 0;) {
    contents += static_cast<char>(c);
    if (c == '>' && EndsWithNoCase(contents, closing)) {
      // Copied before the resize below removes the same bytes from contents.
      if (Closing) *Closing = contents.substr(contents.size() - closing.size());
      contents.resize(contents.size() - closing.size());
      break;
    }
  }
  return contents;
}

// Outputs are cleared first, so at the end of input the caller sees empty strings along with the
// last index.
int ReadNextTag(TByteSource& In, const TTagList& TagList, std::string& Attributes, std::string& Contents,
                std::string* Name) {
  Attributes.clear();
  Contents.clear();
  if (Name != nullptr) Name->clear();
  std::string text;
  if (!ReadTagText(In, text)) return static_cast<int>(TagList.size()) - 1;
  TTagText tag = ParseTagText(text);
  if (Name != nullptr) *Name = tag.Name;
  Attributes = tag.Attributes;
  // Content is read for every opening tag, known or not, so an unknown element with content is
  // passed over whole; closing tags, empty elements and nameless tags read nothing more.
  if (!tag.EmptyElement && !tag.Name.empty() && tag.Name[0] != '/') Contents = ReadTagContents(In, tag.Name);
  return LookupTag(tag.Name, TagList);
}

int ReadNextTagInStream(QEL_platform::TStream& Stream, const TTagList& TagList, std::string& Attributes,
                        std::string& Contents) {
  TStreamBytes in(Stream);
  int index = ReadNextTag(in, TagList, Attributes, Contents);
  in.Release();
  return index;
}

namespace {

// One attribute from Pos on (0-based): 0 read, 1 quote inside a name, 2 "=="
// 3 "=" inside a bare value, 4 nothing left.
int NextAttribute(const std::string& List, size_t& Pos, std::string& Name, std::string& Value) {
  // Returns 0 only after consuming at least one character, so a loop that goes on while 0 comes
  // back always advances and ends. A name with no "=" before the end of List, or "a=" at the end,
  // returns 0 with an empty value; an unclosed quote returns its text so far.
  Name.clear();
  Value.clear();
  if (Pos >= List.size()) return 4;
  // kName collects the name, kAfterEquals skips blanks before the value, kQuoted reads to the
  // closing quote, and kBare reads to a blank or quote; blanks before a name stay in Name until
  // the strip at done.
  enum { kName, kAfterEquals, kQuoted, kBare } state = kName;
  while (Pos < List.size()) {
    char c = List[Pos++];
    switch (state) {
      case kName:
        if (c == '"') return 1;
        if (c == '=') state = kAfterEquals;
        else Name += c;
        break;
      // Example: "e= 5" skips the blank after "=" and reads the bare value "5".
      case kAfterEquals:
        if (c == '"') state = kQuoted;
        else if (c == '=') return 2;
        else if (c != ' ') {
          Value += c;
          state = kBare;
        }
        break;
      case kQuoted:
        // A quoted value may hold blanks and "=", as in "x=y"; Pos is left just after the closing
        // quote.
        if (c == '"') goto done;
        Value += c;
        break;
      case kBare:
        // A quote right after a bare value also ends it and is consumed with it.
        if (c == ' ' || c == '"') goto done;
        if (c == '=') return 3;
        Value += c;
        break;
    }
  }
done:
  Name = StripLTBlanks(Name);
  return 0;
}

}  // namespace

std::string ScanForXMLAttrib(const std::string& AttribList, const std::string& AttribName) {
  const std::string wanted = LowerCase(AttribName);
  // The first attribute with a matching name wins, so "a=1 ... a=again" gives "1"; any non-zero
  // code ends the scan, whether the list is finished or malformed.
  std::string name, value;
  for (size_t pos = 0; NextAttribute(AttribList, pos, name, value) == 0;)
    if (LowerCase(name) == wanted) return value;
  return "";
}

// TagName is lower-cased to compare with ParseTagText's names; tags that do not match are only
// parsed, never followed into their content, so nested tags are seen one by one.
bool ScanStreamForXMLTag(QEL_platform::TStream& Stream, const std::string& TagName, std::string& Attributes,
                         std::string& Contents) {
  Attributes.clear();
  Contents.clear();
  const std::string wanted = LowerCase(TagName);
  TStreamBytes in(Stream);
  std::string text;
  while (ReadTagText(in, text)) {
    TTagText tag = ParseTagText(text);
    if (tag.Name != wanted) continue;
    Attributes = tag.Attributes;
    if (!tag.EmptyElement && !tag.Name.empty() && tag.Name[0] != '/') Contents = ReadTagContents(in, tag.Name);
    in.Release();
    return true;
  }
  return false;
}

void ReadStreamUntilTagList(QEL_platform::TStream& Stream, const TTagList& TagList, int32_t& Index) {
  // Preset so that Index holds the last index when no listed tag is met before the end.
  Index = static_cast<int32_t>(TagList.size()) - 1;
  TStreamBytes in(Stream);
  std::string text;
  while (ReadTagText(in, text)) {
    // std::find rather than LookupTag, whose fallback to the last index would make every unknown
    // tag look like a hit; here an unknown name keeps the loop going. The matching tag's content
    // is left unread.
    auto it = std::find(TagList.begin(), TagList.end(), ParseTagText(text).Name);
    if (it != TagList.end()) {
      Index = static_cast<int32_t>(it - TagList.begin());
      break;
    }
  }
  in.Release();
}

// Example: 0 gives one blank and 300 gives 255.
std::string IndentPrefix(int32_t Indent) { return std::string(static_cast<size_t>(std::clamp(Indent, 1, 255)), ' '); }

// The empty line has no prefix, and without CreateHeader the list has three lines, the root line
// last; a non-empty RootAttributes gets one blank before it.
std::vector<std::string> EnvelopeOpening(bool CreateHeader, const std::string& Kind, const std::string& RootName,
                                         const std::string& RootAttributes, const std::string& DataID,
                                         int32_t Indent) {
  const std::string prefix = IndentPrefix(Indent);
  std::vector<std::string> lines;
  if (CreateHeader) lines.push_back(prefix + "<?xml version=\"1.0\"?>");
  lines.push_back("");
  lines.push_back(prefix + "<!-- " + Kind + " / QEL Kitset -->");
  lines.push_back(prefix + "<" + RootName + (RootAttributes.empty() ? "" : " " + RootAttributes) +
                  " sig=\"QELKitset\" vers=\"1.0\" id=\"" + DataID + "\">");
  return lines;
}

std::string EnvelopeElementPrefix(int32_t Indent) { return IndentPrefix(Indent) + "  "; }

std::string EnvelopeClosing(const std::string& RootName, int32_t Indent) {
  return IndentPrefix(Indent) + "</" + RootName + ">";
}

namespace {

// The value of the id="..." attribute in Line: from after the opening quote
// to the next quote, blanks around removed; false when there is no complete one.
bool ExtractIdentifier(const std::string& Line, std::string& Id) {
  // The offset found in the lower-cased copy is used in Line, which assumes lower-casing keeps
  // every character in place; 5 is the length of the searched text: a blank, "id", "=" and a
  // quote. The leading blank keeps a name such as "xid" from matching.
  size_t p = LowerCase(Line).find(" id=\"");
  if (p == std::string::npos) return false;
  // An id without a closing quote returns false and leaves Id unchanged.
  size_t close = Line.find('"', p + 5);
  if (close == std::string::npos) return false;
  Id = StripLTBlanks(Line.substr(p + 5, close - p - 5));
  return true;
}

}  // namespace

bool IsEnvelopeRoot(const std::string& Line, const std::string& RootName, const std::string& DataID) {
  const std::string lower = LowerCase(Line);
  // The quick test for "qelkitset" anywhere on the line comes first; the header comment line
  // writes "QEL Kitset" with a blank and does not pass it.
  if (lower.find("qelkitset") == std::string::npos) return false;
  const std::string opener = "<" + LowerCase(RootName);
  bool found = false;
  // Each occurrence of the opener is tried until one is followed by the end of the line, a blank
  // or ">"; for RootName "thin" the line "<thing ..." fails because "g" follows.
  for (size_t at = lower.find(opener); at != std::string::npos && !found; at = lower.find(opener, at + 1)) {
    size_t after = at + opener.size();
    found = after == lower.size() || lower[after] == ' ' || lower[after] == '>';
  }
  if (!found) return false;
  const std::string wanted = LowerCase(StripLTBlanks(DataID));
  // An empty or all-blank DataID accepts any identifier.
  if (wanted.empty()) return true;
  std::string id;
  // The identifier is read from the lower-cased line, so both sides are lower case and stripped;
  // an id without a closing quote fails.
  return ExtractIdentifier(lower, id) && id == wanted;
}

bool FindEnvelopeRootInStream(QEL_platform::TStream& Stream, const std::string& RootName,
                              const std::string& DataID) {
  // The line that sets end is still tested before the loop stops, so a root on the last line is
  // found; on success the stream is left just after the matching line.
  for (bool end = false; !end;)
    if (IsEnvelopeRoot(ReadLnStream(Stream, end, 0), RootName, DataID)) return true;
  return false;
}

void WriteEnvelopeOpening(QEL_platform::TStream& Stream, bool CreateHeader, const std::string& Kind,
                          const std::string& RootName, const std::string& RootAttributes,
                          const std::string& DataID, int32_t Indent) {
  for (const std::string& line : EnvelopeOpening(CreateHeader, Kind, RootName, RootAttributes, DataID, Indent))
    WriteLnStream(Stream, line);
}

// Only lines with the exact signature attribute count, a stricter test than IsEnvelopeRoot's.
// RootName runs from the line's first "<" to the next blank or ">", and both names keep their
// written case.
std::vector<TEnvelopeInfo> ListEnvelopes(QEL_platform::TStream& Stream) {
  std::vector<TEnvelopeInfo> found;
  for (bool end = false; !end;) {
    std::string line = ReadLnStream(Stream, end, 0);
    const std::string lower = LowerCase(line);
    if (lower.find("sig=\"qelkitset\"") == std::string::npos) continue;
    size_t open = line.find('<');
    if (open == std::string::npos) continue;
    size_t name_end = line.find_first_of(" >", open + 1);
    TEnvelopeInfo info;
    info.RootName = line.substr(open + 1, name_end == std::string::npos ? std::string::npos : name_end - open - 1);
    // A line without a complete id still gives an entry, with DataID empty.
    ExtractIdentifier(line, info.DataID);
    found.push_back(info);
  }
  return found;
}

}  // namespace QEL_streams
