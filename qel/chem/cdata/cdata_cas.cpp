// CAS registry numbers: check digit, hyphenated text and its parsing.
#include <qel/chem/cdata/cdata.h>

#include <qel/base/stringl/stringl_trim.h>

namespace QEL_CData {

// The last digit is the check digit, and the digits before it are weighted 1, 2, 3, … from the
// right. The weighted sum mod 10 must equal the check digit. For 7732185 the check is 5, and
// 773218 gives 8·1+1·2+2·3+3·4+7·5+7·6 = 105, which is 5 mod 10. A single digit has no rest, so
// only 0 passes.
bool CheckCASNr(int32_t Number) {
  if (Number < 0) return false;
  const int32_t check = Number % 10;
  int32_t rest = Number / 10;
  if (rest == 0) return check == 0;
  int32_t sum = 0;
  for (int32_t weight = 1; rest > 0; ++weight, rest /= 10) sum += weight * (rest % 10);
  return sum % 10 == check;
}

// Pads to at least four digits, then puts a hyphen before the last three and before the last one:
// 58 → "0058" → "0-058" → "0-05-8".
std::string FormatCASNr(int32_t Number) {
  if (Number < 0) return "";
  std::string digits = std::to_string(Number);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  digits.insert(digits.size() - 3, "-");
  digits.insert(digits.size() - 1, "-");
  return digits;
}

bool ConvertStrToCASNr(const std::string& Text, int32_t& Number) {
  const std::string s = QEL_stringl::StripLTBlanks(Text);
  const size_t first = s.find('-');
  if (first == std::string::npos || first == 0) return false;
  const size_t second = s.find('-', first + 1);
  // The second hyphen must be exactly two digits after the first and one character before the end.
  // The size test keeps size() - 2 from wrapping around.
  if (second != first + 3 || s.size() < 2 || second != s.size() - 2) return false;
  int64_t value = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (i == first || i == second) continue;
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
    // Checked after each digit; the previous value is at most INT32_MAX, so value * 10 + 9 still
    // fits in int64_t.
    if (value > INT32_MAX) return false;
  }
  // Number is written even when the check digit fails. Only a format error leaves it as it was.
  Number = int32_t(value);
  return CheckCASNr(Number);
}

}  // namespace QEL_CData
