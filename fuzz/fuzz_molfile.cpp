// Molfiles and connection-table blocks from arbitrary bytes. An accepted
// structure is written as a molfile and must read back to the same table (slots
// sorted, as the bond list fixes their order).
// Coordinates may move once: when a far outlier caps the factor and rounding
// then flattens the other axis, the next read rescales that axis anew; from
// then on they are fixed.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include <qel/chem/cstruct/ctab_files.h>

using namespace QEL_cstruct;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TCTab t;
  std::istringstream in(text);
  std::string msg;
  if (ReadFromMDLMolFile(t, in, &msg)) {
    SortConnections(t);
    std::ostringstream out;
    WriteToMDLMolFile(t, out);
    TCTab back;
    std::istringstream s(out.str());
    if (!ReadFromMDLMolFile(back, s, &msg) || (back.CompareWith(t) & ~0x0e00) != 0) abort();
    std::ostringstream out2;
    WriteToMDLMolFile(back, out2);
    TCTab again;
    std::istringstream in3(out2.str());
    if (!ReadFromMDLMolFile(again, in3) || again.CompareWith(back) != 0) abort();
  }
  TCTab block;
  std::istringstream in2(text);
  ReadFromMDLCTabFile(block, in2);
  return 0;
}
