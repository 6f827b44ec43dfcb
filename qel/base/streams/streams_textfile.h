// The tag reader and the envelope on open text files.
//
// The same grammar and results as the stream forms in streams_tags.h. The
// file must be open for input; it is left after what was consumed. Errors of
// the file layer (a file not open for input, a failing read) propagate.
#pragma once

#include <string>

#include <qel/base/streams/streams_tags.h>
#include <qel/platform/textfile/textfile.h>

namespace QEL_streams {

int ReadNextTagInTextFile(QEL_platform::TTextFile& File, const TTagList& TagList, std::string& Attributes,
                          std::string& Contents);

// Reads whole lines until a root line of the object (see IsEnvelopeRoot);
// true with the file at the line after it, false at the end of the file.
[[nodiscard]] bool FindEnvelopeRootInTextFile(QEL_platform::TTextFile& File, const std::string& RootName,
                                const std::string& DataID);

// Writes EnvelopeOpening, one line each.
void WriteEnvelopeOpening(QEL_platform::TTextFile& File, bool CreateHeader, const std::string& Kind,
                          const std::string& RootName, const std::string& RootAttributes,
                          const std::string& DataID, int32_t Indent);

// Bytes of an open text file, line ends included.
class TTextFileBytes : public TByteSource {
 public:
  explicit TTextFileBytes(QEL_platform::TTextFile& File) : file_(File) {}
  int Next() override;
  // The byte given back is kept here, not in the file: use one source for
  // the whole read.
  void Unget() override { pending_ = last_; }

 private:
  QEL_platform::TTextFile& file_;
  int last_ = -1, pending_ = -1;
  bool nul_ = false;
};

}  // namespace QEL_streams
