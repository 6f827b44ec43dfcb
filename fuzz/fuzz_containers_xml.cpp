// Drives the XML readers of TStringArray and TAssocArray over arbitrary
// bytes (the first byte picks the class and whether an identifier is asked
// for). A failed read must leave the container exactly as it was and the
// stream where it started; a successful one must write a form that reads
// back to the same form.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <qel/base/dstruct/assocarray.h>
#include <qel/base/dstruct/strarray.h>
#include <qel/platform/streams/streams.h>

using namespace QEL_dstruct;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string Lines(const TStringArray& a) {
  std::string s;
  for (const std::string& line : a.XMLLines(false, "x")) s += line + "\r\n";
  return s;
}

std::string Form(const TAssocArray& a) {
  QEL_platform::TStringStream s;
  a.WriteToXMLStream(s, false, "x");
  return s.DataString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const std::string text(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  const std::string id = Data[0] & 2 ? "x" : "";
  QEL_platform::TStringStream in(text);
  if (Data[0] & 1) {
    TStringArray a;
    a.SetString(1, 1, "before");
    const std::string before = Lines(a);
    if (!a.ReadFromXMLStream(in, id)) {
      Check(Lines(a) == before && in.Position() == 0);
      return 0;
    }
    const std::string first = Lines(a);
    QEL_platform::TStringStream again(first);
    TStringArray b;
    Check(b.ReadFromXMLStream(again, "x") && Lines(b) == first);
  } else {
    TAssocArray a;
    a.Add("before", QEL_platform::Variant(1.5));
    const std::string before = Form(a);
    if (!a.ReadFromXMLStream(in, id)) {
      Check(Form(a) == before && in.Position() == 0);
      return 0;
    }
    const std::string first = Form(a);
    QEL_platform::TStringStream again(first);
    TAssocArray b;
    Check(b.ReadFromXMLStream(again, "x") && Form(b) == first);
  }
  return 0;
}
