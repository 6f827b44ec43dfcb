// The tag reader on arbitrary bytes: it must end, stay inside the input,
// always advance and return an index of its list.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/streams/streams_tags.h"

using namespace QEL_streams;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QEL_platform::TStringStream s(std::string(reinterpret_cast<const char*>(data), size));
  const TTagList tags = {"posxy", "caption", "font", "/obj", "dummy"};
  std::string attrs, contents;
  for (int64_t before = -1; s.Position() < s.Size();) {
    if (s.Position() == before) abort();  // no progress
    before = s.Position();
    int index = ReadNextTagInStream(s, tags, attrs, contents);
    if (index < 0 || index >= static_cast<int>(tags.size())) abort();
    if (s.Position() > s.Size()) abort();
    if (attrs.size() > size || contents.size() > size) abort();
    for (const char* name : {"x", "y", "name"}) {
      if (ScanForXMLAttrib(attrs, name).size() > attrs.size()) abort();
    }
  }
  s.SetPosition(0);
  std::string a, c;
  ScanStreamForXMLTag(s, "font", a, c);
  s.SetPosition(0);
  int32_t index;
  ReadStreamUntilTagList(s, tags, index);
  if (index < 0 || index >= static_cast<int>(tags.size())) abort();
  return 0;
}
