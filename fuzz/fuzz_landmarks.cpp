// The landmark reader on arbitrary documents: it must end, never read outside
// its input, leave the list as it was when it finds no list, and whatever it
// accepts must write and read back to the same document.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <qel/geo/geomap/geomap.h>
#include <qel/platform/streams/streams.h>

using namespace QEL_geomap;
using QEL_platform::TStringStream;

namespace {

std::string Write(const TGeoMap& m) {
  TStringStream s;
  m.WriteLandMarksToStream(s, true, "f");
  return s.DataString();
}

// One map for the reading and one for the reading back, kept for the whole
// run: a control is costly to make (its surface), and the list is put back
// to its starting state before every input anyway.
TGeoMap& Map(int Which) {
  static TGeoMap maps[2];
  TGeoMap& m = maps[Which];
  m.SetSuppressPaint(true);
  m.RemoveAllLandMarks();
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  TGeoMap& m = Map(0);
  m.AddLandMark(1, 2, 3);
  const TLandMark before = m.LandMarkData(1);
  TStringStream s(input);
  if (!m.ReadLandMarksFromStream(s, "")) {
    if (m.NumLandMarks() != 1 || !(m.LandMarkData(1) == before)) abort();
    return 0;
  }
  const std::string first = Write(m);
  TGeoMap& again = Map(1);
  TStringStream s2(first);
  if (!again.ReadLandMarksFromStream(s2, "f") || again.NumLandMarks() != m.NumLandMarks()) abort();
  if (Write(again) != first) abort();
  return 0;
}
