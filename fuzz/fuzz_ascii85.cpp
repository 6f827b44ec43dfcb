// ASCII85 decoder on arbitrary text: it must never crash, and whatever it
// decodes must survive an encode and decode unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <qel/base/dstruct/ascii85.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using QEL_platform::TStringStream;
  TStringStream text(std::string(reinterpret_cast<const char*>(data), size)), decoded;
  int32_t code = QEL_dstruct::DecodeASCII85(text, decoded);
  if (code > 0 || code < -3) std::abort();
  if (text.Position() > int64_t(size)) std::abort();

  TStringStream source(decoded.DataString()), encoded, again;
  QEL_dstruct::EncodeASCII85(source, encoded);
  encoded.SetPosition(0);
  if (QEL_dstruct::DecodeASCII85(encoded, again) != 0) std::abort();
  if (again.DataString() != decoded.DataString()) std::abort();
  return 0;
}
