// The text-label reader on arbitrary files: it must end, never read outside
// its input, and whatever label it accepts must write and read back to the
// same label (the writer and the reader agree on every property).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <qel/base/drawing/labels.h>

using namespace QEL_qelbase;
using QEL_platform::TTextFile;

namespace {

std::string TempName(const char* what) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/fuzz_label_" + std::to_string(getpid()) + what;
}

bool Same(const TCustomTextLabel& a, const TCustomTextLabel& b) {
  return a.PosX() == b.PosX() && a.PosY() == b.PosY() && a.Layer() == b.Layer() && a.ShadowDx() == b.ShadowDx() &&
         a.ShadowDy() == b.ShadowDy() && a.ColorShadow() == b.ColorShadow() && a.Alignment() == b.Alignment() &&
         a.VertAlignment() == b.VertAlignment() && a.AttachMode() == b.AttachMode() && a.ColorBkg() == b.ColorBkg() &&
         a.ColorBrd() == b.ColorBrd() && a.Transparent() == b.Transparent() && a.Font().Name() == b.Font().Name() &&
         a.Font().Size() == b.Font().Size() && a.Font().Color() == b.Font().Color() &&
         a.Font().Style() == b.Font().Style() && a.Caption() == b.Caption() && a.Mode() == b.Mode() &&
         a.Visible() == b.Visible();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string in_name = TempName(".in"), out_name = TempName(".out");
  {
    std::ofstream out(in_name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  TCustomTextLabel label;
  bool read;
  {
    TTextFile f(in_name);
    f.Reset();
    read = label.ReadFromOpenXMLFile(f, "");
    if (read) label.ReadFromOpenXMLFile(f, "next");  // a second search from where the first stopped
  }
  if (label.Layer() < 1 || label.Layer() > 16) abort();
  for (char c : label.Caption())
    if (static_cast<unsigned char>(c) < ' ' && c != '\n') abort();
  if (!read) return 0;

  {
    TTextFile f(out_name);
    f.Rewrite();
    label.WriteToOpenXMLFile(f, true, "again", 2);
    f.Close();
  }
  TCustomTextLabel back;
  TTextFile f(out_name);
  f.Reset();
  if (!back.ReadFromOpenXMLFile(f, "again")) abort();
  if (!Same(label, back)) abort();
  return 0;
}
