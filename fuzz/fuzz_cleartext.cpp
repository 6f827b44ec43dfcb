// Both clear-text layouts from arbitrary bytes. An accepted table is
// written in its layout and must read back to the same table.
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
  if (ReadFromClearTextFile(t, in)) {
    std::ostringstream out;
    WriteToClearTextFile(t, out);
    TCTab back;
    std::istringstream in2(out.str());
    if (!ReadFromClearTextFile(back, in2) || back.CompareWith(t) != 0) abort();
  }
  TCTab g;
  std::istringstream in3(text);
  if (ReadFromClearTextFileCTABG(g, in3)) {
    std::ostringstream out;
    if (!WriteToClearTextFileCTABG(g, out)) abort();
    TCTab back;
    std::istringstream in2(out.str());
    if (!ReadFromClearTextFileCTABG(back, in2) || back.CompareWith(g) != 0) abort();
  }
  return 0;
}
