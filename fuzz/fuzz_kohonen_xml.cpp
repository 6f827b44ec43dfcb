// The reader of stored Kohonen maps on arbitrary input: it must end, never
// read outside its input, leave the map exactly as it was when it refuses,
// and whatever map it accepts must write and read back to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <qel/math/kohonen/kohonen.h>
#include <qel/platform/streams/streams.h>

namespace {

std::string Stored(const QEL_kohonen::TKohonen& k) {
  QEL_platform::TMemoryStream s;
  k.WriteToXMLStream(s, false, "x");
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QEL_kohonen::TKohonen map;
  map.SetSizeX(2);
  map.Comment = "before";
  const std::string before = Stored(map);
  QEL_platform::TMemoryStream in;
  in.WriteBuffer(data, static_cast<int64_t>(size));
  in.SetPosition(0);
  if (!map.ReadFromXMLStream(in, "")) {
    if (in.Position() != 0 || Stored(map) != before) abort();
    return 0;
  }
  const std::string text = Stored(map);
  QEL_platform::TMemoryStream again;
  again.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  again.SetPosition(0);
  QEL_kohonen::TKohonen copy;
  if (!copy.ReadFromXMLStream(again, "x") || Stored(copy) != text) abort();
  return 0;
}
