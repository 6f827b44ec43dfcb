/*
 * Runs the stream tag reader over a string by wrapping the string in a TStringBytes source at the
 * 1-based Pos and writing the source's position back afterwards. String callers therefore get
 * exactly the grammar and results of the stream form.
 */
#include <qel/base/streams/string_tags.h>

#include <qel/base/streams/streams_reader.h>
#include <qel/base/streams/streams_tags.h>

namespace QEL_stringl {

int ReadNextTagInString(const std::string& S, int& Pos, const std::vector<std::string>& TagList,
                        std::string& Attributes, std::string& Contents) {
  QEL_streams::TStringBytes in(S, Pos);
  int index = QEL_streams::ReadNextTag(in, TagList, Attributes, Contents);
  // Pos is written back even when nothing was found, so a read that hits the end leaves Pos at
  // length + 1.
  Pos = in.Pos();
  return index;
}

int DetectNextTagInString(const std::string& S, int& Pos, int& TagPos, const std::vector<std::string>& TagList,
                          std::string& Attributes, bool& EmptyElement) {
  Attributes.clear();
  EmptyElement = false;
  TagPos = 0;
  QEL_streams::TStringBytes in(S, Pos);
  std::string text;
  bool found = QEL_streams::ReadTagText(in, text);
  Pos = in.Pos();
  // When no tag is found, TagPos stays 0 and the sentinel (last) index is returned.
  if (!found) return static_cast<int>(TagList.size()) - 1;
  // ReadTagText skips comments before the tag; the tag's "<" is the last
  // one before its text.
  TagPos = Pos - static_cast<int>(text.size()) - 1;
  QEL_streams::TTagText tag = QEL_streams::ParseTagText(text);
  Attributes = tag.Attributes;
  EmptyElement = tag.EmptyElement;
  // A closing tag's name keeps its slash, so it is looked up as "/name".
  return QEL_streams::LookupTag(tag.Name, TagList);
}

}  // namespace QEL_stringl
