// The tag reader of the tagged text format on strings.
//
// The same grammar and results as ReadNextTagInStream (base/streams): comments
// and processing instructions are skipped, names are lower-cased and looked
// up in a tag list whose last entry is the sentinel, content is read raw up to
// the matching closing tag. Pos is 1-based and is left after what was
// consumed (length + 1 at the end of S).
//
// The functions belong to the string helpers (QEL_stringl) by name but live
// here, beside the tag reader they run on, so that the string helpers stay
// below the streams that build on them.
#pragma once

#include <string>
#include <vector>

namespace QEL_stringl {

// Reads the next element from Pos: its index in TagList (the last index for
// an unknown name and at the end of S), Attributes and Contents.
int ReadNextTagInString(const std::string& S, int& Pos, const std::vector<std::string>& TagList,
                        std::string& Attributes, std::string& Contents);

// Finds the next tag from Pos without reading any content: TagPos is the
// position of its "<" (0 when there is none; the result is then the last
// index), Attributes its attributes, EmptyElement whether it was written
// "<name ... />". A closing tag is looked up with its slash ("/name"). Pos is
// left just after the tag's ">", so the element's content starts there.
int DetectNextTagInString(const std::string& S, int& Pos, int& TagPos, const std::vector<std::string>& TagList,
                          std::string& Attributes, bool& EmptyElement);

}  // namespace QEL_stringl
