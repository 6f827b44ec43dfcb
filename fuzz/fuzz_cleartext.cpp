// The clear-text layouts (CONTAB, CTABG, MOLCONNX) from arbitrary bytes. An accepted table is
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
  TCTab m;
  std::istringstream in4(text);
  int32_t id = 0;
  if (ReadFromMolConnXFile(m, in4, &id)) {
    std::ostringstream out;
    WriteToMolConnXFile(m, id, out);
    TCTab back;
    int32_t id2 = 0;
    std::istringstream in2(out.str());
    if (!ReadFromMolConnXFile(back, in2, &id2) || id2 != id || back.CompareWith(m) != 0) abort();
  }
  return 0;
}
