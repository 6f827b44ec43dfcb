// The scalar toolbox's text functions on arbitrary input: the octal,
// binary, angle and date scanners keep their positions inside the text and
// leave them alone on failure, the validators agree with the integer
// reader, and the number formatters take any double with any width.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <qel/math/math1/math1.h>

using namespace QEL_math1;

namespace {

void CheckPos(int32_t pos, int32_t start, const std::string& text) {
  if (pos < start || pos > static_cast<int32_t>(text.size()) + 1) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 10) return 0;
  const uint8_t flags = data[0];
  double x;
  std::memcpy(&x, data + 1, sizeof x);
  const int32_t width = static_cast<int8_t>(data[9]);
  const std::string input(reinterpret_cast<const char*>(data) + 10, size - 10);
  // The text before the first newline is also the date format.
  const size_t nl = input.find('\n');
  const std::string format = input.substr(0, nl);
  const std::string text = nl == std::string::npos ? input : input.substr(nl + 1);
  const int32_t end = static_cast<int32_t>(text.size()) + 1;

  for (int32_t start = 1; start <= end && start <= 512; ++start) {
    int32_t pos = start;
    ScanOctal(text, pos);
    CheckPos(pos, start, text);
    pos = start;
    ScanBin(text, pos);
    CheckPos(pos, start, text);
    pos = start;
    int32_t status = -1;
    double angle = ScanDegrees(text, pos, flags & 1, status);
    if (status == sdOK) {
      if (!std::isfinite(angle)) abort();
      CheckPos(pos, start, text);
    } else if (pos != start || angle != 0) {
      abort();
    }
    pos = start;
    double when = ScanDateTime(text, format, static_cast<QEL_qelbase::TLanguage>(flags % 5), pos);
    if (pos == start && when != 0) abort();  // 0 is also 00:00 of a time-only format
    CheckPos(pos, start, text);
  }
  const bool dec = IsValidDecInt(text);
  if (dec != (StrToIntDefault(text, 1) == StrToIntDefault(text, 2))) abort();
  IsValidDouble(text, flags & 2, static_cast<QEL_qelbase::TDecPSep>(flags >> 2 & 3));
  IsValidHex(text);
  IsValidOct(text);
  IsValidBin(text);

  strf(x, width, (flags >> 4) - 4);
  MakeEFormat(x, width, (flags >> 4) - 2);
  EEngStr(x, width % 12);
  DegreeToStr(x, static_cast<QEL_qelbase::TDegreeFormat>(flags % 4), width % 10);
  if (std::isfinite(x) && std::fabs(x) < 1e15) {
    double d = x, m = std::fabs(std::fmod(x, 60)), s = std::fabs(std::fmod(x * 7, 60));
    ConvertDegrees(d, m, s, static_cast<QEL_qelbase::TDegreeFormat>(flags % 4),
                   static_cast<QEL_qelbase::TDegreeFormat>(flags / 4 % 4));
  }
  Round125(x);
  RoundPos125(x);
  RoundNeg125(x);
  return 0;
}
