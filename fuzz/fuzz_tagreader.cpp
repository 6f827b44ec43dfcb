// The tag reader on arbitrary bytes: it must end, stay inside the input,
// always advance and return an index of its list.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <qel/base/streams/streams_tags.h>
#include <qel/base/streams/string_tags.h>

using namespace QEL_streams;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Text up to the first NUL byte, which ends every reader (see
  // fuzz_tags_binary for what follows it).
  std::string bytes(reinterpret_cast<const char*>(data), size);
  bytes.resize(std::min(bytes.find('\0'), bytes.size()));
  size = bytes.size();
  QEL_platform::TStringStream s(bytes);
  const TTagList tags = {"posxy", "caption", "font", "/obj", "dummy"};
  std::string attrs, contents, sattrs, scontents;
  int spos = 1;
  for (int64_t before = -1; s.Position() < s.Size();) {
    if (s.Position() == before) abort();  // no progress
    before = s.Position();
    int index = ReadNextTagInStream(s, tags, attrs, contents);
    if (index < 0 || index >= static_cast<int>(tags.size())) abort();
    // The string form reads the same elements and stops at the same place.
    int sindex = QEL_stringl::ReadNextTagInString(bytes, spos, tags, sattrs, scontents);
    if (sindex != index || sattrs != attrs || scontents != contents || spos != s.Position() + 1) abort();
    if (s.Position() > s.Size()) abort();
    if (attrs.size() > size || contents.size() > size) abort();
    for (const char* name : {"x", "y", "name"}) {
      if (ScanForXMLAttrib(attrs, name).size() > attrs.size()) abort();
    }
  }
  int pos = 1, tag_pos;
  bool empty;
  while (pos <= static_cast<int>(size)) {
    const int before = pos;
    QEL_stringl::DetectNextTagInString(bytes, pos, tag_pos, tags, attrs, empty);
    if (pos <= before || tag_pos < 0 || tag_pos >= pos || pos > static_cast<int>(size) + 1) abort();
    if (tag_pos > 0 && bytes[tag_pos - 1] != '<') abort();
  }
  s.SetPosition(0);
  std::string a, c;
  (void)ScanStreamForXMLTag(s, "font", a, c);
  s.SetPosition(0);
  int32_t index;
  ReadStreamUntilTagList(s, tags, index);
  if (index < 0 || index >= static_cast<int>(tags.size())) abort();
  return 0;
}
