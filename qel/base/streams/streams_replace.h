// Copying parts of streams: elements by name, and search and replace.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <qel/platform/streams/streams.h>
#include <qel/platform/strlist/strlist.h>

namespace QEL_streams {

// Copies every element of the tagged text format whose name is in TagNames
// (compared without regard to case) from the stream's position on into a
// new memory stream (created here, owned by the caller, positioned at 0),
// each as written from its "<" to the end of its closing tag or "/>", one
// per CR LF line. Elements inside copied elements come along with them.
// Returns the number of elements copied.
int32_t ExtractFromStream(QEL_platform::TStream& Stream, std::unique_ptr<QEL_platform::TMemoryStream>& Dest,
                          const QEL_platform::TStringList& TagNames);

// Called for every replacement with the text found; may change Replacement.
using TReplaceCallback = std::function<void(const std::string& Found, std::string& Replacement)>;

// Copies Source into Dest (cleared first, left at position 0), replacing
// occurrences of SearchText found from the 1-based byte position StartPos on
// by ReplaceText, at most MaxCount of them (MaxCount <= 0: all). IgnoreCase
// compares ASCII-lower-cased. With an EndText an occurrence reaches from
// SearchText to the end of the next EndText after it (a field such as
// "{{name}}"), and one without an EndText after it is left alone. OnReplace,
// when set, sees each found text and may change its replacement; the
// replacements are never searched again. An empty SearchText finds nothing.
// Source may be Dest. Returns the number of replacements.
int32_t SearchAndReplace(QEL_platform::TMemoryStream& Source, QEL_platform::TMemoryStream& Dest,
                         const std::string& SearchText, const std::string& ReplaceText, bool IgnoreCase,
                         int32_t StartPos, int32_t MaxCount, const std::string& EndText,
                         const TReplaceCallback& OnReplace);

}  // namespace QEL_streams
