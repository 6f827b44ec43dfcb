// SD files from arbitrary bytes, record by record. Every accepted record is
// written back (with its data items) and must read back to the same table (slots
// sorted, as the bond list fixes their order)
// and items (coordinates may move once, see fuzz_molfile, and are then fixed);
// the reader must reach the end of the input.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include <qel/chem/cstruct/ctab_files.h>
#include <qel/chem/cstruct/ctab_testing.h>

using namespace QEL_cstruct;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  TCTabLineSource src(in);
  TCTab t;
  TSDRecord r;
  for (size_t guard = 0;; ++guard) {
    if (guard > size + 1) abort();  // every call consumes at least one line
    const TSDStatus s = ReadSDRecord(t, src, r);
    if (s == TSDStatus::EndOfFile) break;
    if (s != TSDStatus::Read) continue;
    SortConnections(t);
    TCTab back, again;
    TSDRecord r2, r3;
    if (ctabtest::SdRoundTrip(t, r.Items, back, r2) != TSDStatus::Read || (back.CompareWith(t) & ~0x0e00) != 0) abort();
    if (ctabtest::SdRoundTrip(back, r2.Items, again, r3) != TSDStatus::Read || again.CompareWith(back) != 0) abort();
    if (r2.Items.size() < r.Items.size()) abort();
    for (size_t k = 0; k < r.Items.size(); ++k)
      if (r2.Items[k].Name != r.Items[k].Name) abort();
  }
  return 0;
}
