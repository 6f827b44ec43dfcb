// The tagged text format in which objects store themselves, and its readers.
//
// The format is small and is not general XML: no entities, no nesting rules
// beyond reading an element's content up to its closing tag, attribute
// values quoted or bare. A stored object is an envelope:
//
//     <?xml version="1.0"?>                     (only when a header is asked)
//                                               (an empty line)
//     <!-- TKind / QEL Kitset -->
//     <root sig="QELKitset" vers="1.0" id="identifier">
//       <name attr=value ... />                 (empty element: blank before "/>")
//       <name>content</name>
//     </root>
//
// every line but the empty one prefixed with the indentation (1..255 blanks),
// elements with two more. Several objects may follow one another in a file;
// readers find theirs by root name and identifier.
//
// Tag lists: readers pass their tag names in lower case; the last entry is a
// sentinel that cannot occur (such as "dummy"). The tag reader returns the
// index of the entry equal to the lower-cased name, and the sentinel's index
// for an unknown name and at the end of the input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <qel/base/streams/streams_reader.h>
#include <qel/platform/streams/streams.h>

namespace QEL_streams {

using TTagList = std::vector<std::string>;

// ---- The tag reader -----------------------------------------------------
//
// Skips to the next "<", reads the tag to its ">" and splits it at the first
// blank into name and Attributes (blanks around them removed). Comments
// ("<!-- ... -->"), processing instructions ("<?...?>") and declarations
// ("<!...>") are skipped. Of an opening tag the content is read too, raw (line
// breaks and indentation included) up to the matching closing tag (compared
// without regard to case), which is consumed; a closing tag ("</name>") is
// returned with its slash ("/name") and no content. An empty element needs a
// blank before "/>" ("<x/>" gives the sentinel). Input that ends inside a tag
// gives the sentinel; input that ends inside content gives the tag with the
// content read so far. Never raises for malformed input.
int ReadNextTagInStream(QEL_platform::TStream& Stream, const TTagList& TagList, std::string& Attributes,
                        std::string& Contents);

// The building blocks, for readers with their own rules (and other sources).
struct TTagText {
  std::string Name;        // lower case; "/name" for a closing tag; "" at end of input
  std::string Attributes;  // blanks around removed
  bool EmptyElement = false;  // written "<name ... />"
};
// Reads the next tag, skipping comments and the like; false at end of input
// (also when the input ends inside a tag). Text is the tag without its "<".
[[nodiscard]] bool ReadTagText(TByteSource& In, std::string& Text);
TTagText ParseTagText(const std::string& Text);
// The index of Name in TagList, or of its last entry when it is not there.
int LookupTag(const std::string& Name, const TTagList& TagList);
// The content of element Name up to its closing tag, which is consumed (and
// stored as written in Closing, "" when the input ended first).
std::string ReadTagContents(TByteSource& In, const std::string& Name, std::string* Closing = nullptr);
// ReadTagText, ParseTagText, LookupTag and ReadTagContents together. Name,
// when given, receives the tag's name ("" at the end of the input), so a
// reader can tell an unknown tag from the end in its messages.
int ReadNextTag(TByteSource& In, const TTagList& TagList, std::string& Attributes, std::string& Contents,
                std::string* Name = nullptr);

// The value of the first attribute named AttribName (without regard to
// case) in an attribute list such as `a=1 b="two words"`; quotes removed,
// nothing else changed. "" when it is absent or the list is malformed before
// it (a quote inside a name, "==", "=" inside a bare value).
std::string ScanForXMLAttrib(const std::string& AttribList, const std::string& AttribName);

// Reads tags until one named TagName (lower case; "/x" for a closing tag) and
// returns its attributes and content; skipped elements are not entered, so
// the tag is found also inside other elements. False (both strings empty)
// when the stream ends first.
[[nodiscard]] bool ScanStreamForXMLTag(QEL_platform::TStream& Stream, const std::string& TagName, std::string& Attributes,
                         std::string& Contents);
// Reads tags until one whose name is in TagList and leaves the stream just
// after that tag (its content unread); Index is its index, or the last index
// when the stream ends first.
void ReadStreamUntilTagList(QEL_platform::TStream& Stream, const TTagList& TagList, int32_t& Index);

// ---- The envelope -------------------------------------------------------

// Indent blanks, at least 1 and at most 255.
std::string IndentPrefix(int32_t Indent);
// The lines up to and including the root tag, each but the empty one with
// its prefix. RootAttributes (without leading blank; may be empty) go
// between the root name and the signature.
std::vector<std::string> EnvelopeOpening(bool CreateHeader, const std::string& Kind, const std::string& RootName,
                                         const std::string& RootAttributes, const std::string& DataID,
                                         int32_t Indent);
// The prefix of element lines: the indentation and two blanks.
std::string EnvelopeElementPrefix(int32_t Indent);
std::string EnvelopeClosing(const std::string& RootName, int32_t Indent);

// Whether Line opens the object RootName with identifier DataID: it holds
// "<" + RootName (followed by a blank or ">") and "qelkitset", and, unless
// DataID is empty, its id="..." value equals DataID (blanks around either
// removed).
// All compared without regard to case.
bool IsEnvelopeRoot(const std::string& Line, const std::string& RootName, const std::string& DataID);
// Reads lines (LF-terminated, CR dropped) until a root line of the object;
// true with the stream after that line, false at the end of the stream.
[[nodiscard]] bool FindEnvelopeRootInStream(QEL_platform::TStream& Stream, const std::string& RootName,
                              const std::string& DataID);
// Writes EnvelopeOpening, one CR LF line each.
void WriteEnvelopeOpening(QEL_platform::TStream& Stream, bool CreateHeader, const std::string& Kind,
                          const std::string& RootName, const std::string& RootAttributes,
                          const std::string& DataID, int32_t Indent);

// The objects of a file: root name and identifier of every envelope found
// (lines holding a tag with sig="QELKitset"), in file order.
struct TEnvelopeInfo {
  std::string RootName;
  std::string DataID;
};
std::vector<TEnvelopeInfo> ListEnvelopes(QEL_platform::TStream& Stream);

}  // namespace QEL_streams
