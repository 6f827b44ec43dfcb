// The 4-D array's binary reader on arbitrary file images: it must never
// crash, read past the image or allocate more than the image can fill, and
// whatever it accepts must survive a save, an append and a reload bit for
// bit. Refused images must leave the array as it was.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <qel/math/matrix/mat4d.h>
#include <qel/platform/streams/streams.h>

namespace {

using QEL_matrix::TMat4D;
using QEL_platform::TMemoryStream;

bool SameBits(const TMat4D& a, const TMat4D& b) {
  return a.NrOfColumns() == b.NrOfColumns() && a.NrOfRows() == b.NrOfRows() && a.NrOfLayers() == b.NrOfLayers() &&
         a.NrOfTimeSlots() == b.NrOfTimeSlots() && a.DataID == b.DataID &&
         std::memcmp(a.Data(), b.Data(), static_cast<size_t>(a.NrOfElem()) * sizeof(double)) == 0;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream image;
  image.Write(data, static_cast<int64_t>(size));

  int32_t nc, nr, nl, nt;
  std::string id;
  const bool valid = TMat4D::ReadBinaryHeader(image, nc, nr, nl, nt, id);
  // Whatever the header says, a valid one never announces more values than
  // the image holds.
  if (valid) Check(4096 + (int64_t(nc) * nr * nl * nt) * 8 <= int64_t(size));

  TMat4D m;
  Check(m.Resize(2, 1, 1, 1));
  m.SetVal(2, 1, 1, 1, 3.5);
  m.DataID = "before";
  TMat4D before;
  Check(before.Resize(2, 1, 1, 1));
  before.SetVal(2, 1, 1, 1, 3.5);
  before.DataID = "before";

  // A slot range taken from the image's last byte exercises partial loads.
  const int32_t first = size > 0 ? data[size - 1] % 4 : 0, last = first + (size > 1 ? data[size - 2] % 3 : 0) - 1;
  bool loaded = false;
  try {
    loaded = m.LoadBinary(image, first, last);
  } catch (const QEL_matrix::EQELMatrixError&) {
    Check(valid && first > nt);
  }
  Check(!loaded || valid);
  if (!loaded) {
    Check(SameBits(m, before));
    return 0;
  }
  Check(m.NrOfColumns() == nc && m.NrOfRows() == nr && m.NrOfLayers() == nl && m.DataID == id);

  // Save, append the same slots, reload: both halves equal what was loaded.
  TMemoryStream saved;
  Check(m.SaveBinary(saved, 0, 0));
  Check(saved.Size() % 4096 == 0);
  Check(m.AppendToBinaryFile(saved, 0, 0));
  TMat4D twice;
  Check(twice.LoadBinary(saved, 0, 0));
  Check(twice.NrOfTimeSlots() == 2 * m.NrOfTimeSlots());
  TMat4D second;
  Check(second.LoadBinary(saved, m.NrOfTimeSlots() + 1, 2 * m.NrOfTimeSlots()));
  Check(SameBits(second, m));
  twice.Cut(0, 0, 0, 0, 0, 0, 1, m.NrOfTimeSlots());
  Check(SameBits(twice, m));
  return 0;
}
