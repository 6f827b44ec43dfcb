/*
 * Lets the tag reader read a text file as a byte source, and writes or searches envelopes in text
 * files. Next returns a pending byte first, then reads from the file, and ends the text for good
 * at the first NUL byte.
 */
#include <qel/base/streams/streams_textfile.h>

namespace QEL_streams {

int TTextFileBytes::Next() {
  if (pending_ >= 0) {
    last_ = pending_;
    pending_ = -1;
    return last_;
  }
  // nul_ stays set, so every later call also returns -1.
  if (file_.Eof() || nul_) return last_ = -1;
  char c;
  file_.Read(c);
  // Binary input ends the text (see TByteSource); the file cannot give the
  // byte back, so the source remembers it.
  if (c == 0) nul_ = true;
  return last_ = nul_ ? -1 : static_cast<unsigned char>(c);
}

int ReadNextTagInTextFile(QEL_platform::TTextFile& File, const TTagList& TagList, std::string& Attributes,
                          std::string& Contents) {
  TTextFileBytes in(File);
  return ReadNextTag(in, TagList, Attributes, Contents);
}

bool FindEnvelopeRootInTextFile(QEL_platform::TTextFile& File, const std::string& RootName,
                                const std::string& DataID) {
  while (!File.Eof()) {
    std::string line;
    File.Readln(line);
    if (IsEnvelopeRoot(line, RootName, DataID)) return true;
  }
  return false;
}

void WriteEnvelopeOpening(QEL_platform::TTextFile& File, bool CreateHeader, const std::string& Kind,
                          const std::string& RootName, const std::string& RootAttributes,
                          const std::string& DataID, int32_t Indent) {
  for (const std::string& line : EnvelopeOpening(CreateHeader, Kind, RootName, RootAttributes, DataID, Indent))
    File.Writeln(line);
}

}  // namespace QEL_streams
