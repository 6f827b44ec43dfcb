// The number scanners on arbitrary text: positions stay within 1..length+1
// (or the stream), values are finite and within +-1.7E308, and scanning a
// text number by number always ends.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <qel/base/streams/streams_scan.h>

using namespace QEL_streams;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool allow_exp = data[0] & 1;
  const int mode = (data[0] >> 1) & 7;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const int end = static_cast<int>(text.size()) + 1;
  // Number after number through the text, stepping over what stops a scan.
  for (int start = 1; start <= end;) {
    int pos = start;
    double v = ScanFPNum(text, allow_exp, mode, pos);
    if (!std::isfinite(v) || std::fabs(v) > 1.7e308 || pos < start || pos > end) abort();
    int p2 = start;
    ScanDecimal(text, p2);
    if (p2 < 1 || p2 > end) abort();
    int p3 = start;
    ScanHex(text, p3);
    if (p3 < 1 || p3 > end) abort();
    start = pos > start ? pos : start + 1;
  }
  QEL_platform::TStringStream s(text);
  while (s.Position() < s.Size()) {
    int64_t before = s.Position();
    double v = ScanStreamFPNum(s, allow_exp, mode);
    if (!std::isfinite(v) || std::fabs(v) > 1.7e308 || s.Position() < before || s.Position() > s.Size()) abort();
    if (s.Position() == before) s.SetPosition(before + 1);  // a stopping byte is left for the caller
  }
  s.SetPosition(0);
  while (s.Position() < s.Size()) {
    int64_t before = s.Position();
    ScanStreamDecimal(s);
    if (s.Position() < before || s.Position() > s.Size()) abort();
    if (s.Position() == before) s.SetPosition(before + 1);
  }
  return 0;
}
