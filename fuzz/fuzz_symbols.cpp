// The symbol repository reader on arbitrary documents: it must end, never
// read outside its input, leave the repository as it was when it finds no
// list, and whatever it accepts must write and read back to the same document.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <qel/geo/geomap/symbols.h>
#include <qel/platform/streams/streams.h>

using namespace QEL_geomap;
using QEL_platform::TStringStream;

namespace {

std::string Write(const TSymbolRepository& r) {
  TStringStream s;
  r.WriteToStream(s, "f");
  return s.DataString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TSymbolRepository r;
  r.SetNumEntries(1);
  TSymbol mark = DefaultSymbolRecord();
  mark.Name = "before";
  r.SetValues(1, mark);
  TStringStream s(std::string(reinterpret_cast<const char*>(data), size));
  if (!r.ReadFromStream(s, "")) {
    if (r.NumEntries() != 1 || !(r.GetValues(1) == mark)) abort();
    return 0;
  }
  const std::string first = Write(r);
  TSymbolRepository again;
  TStringStream s2(first);
  if (!again.ReadFromStream(s2, "f") || again.NumEntries() != r.NumEntries()) abort();
  if (Write(again) != first) abort();
  return 0;
}
