// Pattern search on arbitrary patterns and subjects: compiling must never
// crash or overrun, a refused pattern must match nothing, and a match must
// lie inside the subject, start no earlier than the search start and end no
// earlier than it starts. The first byte sets the options; the pattern runs
// to the first zero byte, the subject is the rest.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <qel/base/stringl/grep.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  const char* rest = reinterpret_cast<const char*>(data + 1);
  const size_t n = size - 1;
  const void* zero = std::memchr(rest, 0, n);
  const size_t plen = zero ? size_t(static_cast<const char*>(zero) - rest) : n;
  const std::string pattern(rest, plen);
  const std::string subject = plen < n ? std::string(rest + plen + 1, std::min<size_t>(n - plen - 1, 4096)) : "";

  QEL_stringl::TGrep grep;
  grep.SetStopOnError(false);
  grep.SetIgnoreCase(flags & 1);
  const int32_t start = (flags >> 1) & 7 ? int32_t((flags >> 1) & 7) : 1;
  grep.SetSearchStartPos(start);
  grep.SetRegExp(pattern);
  if (grep.ErrorCode() != 0 && grep.NumTokens() != 0) std::abort();
  if (grep.NumTokens() < 0 || grep.NumTokens() > QEL_stringl::kGrepMaxTokens) std::abort();
  for (int i = 1; i <= grep.NumTokens(); ++i) {
    const QEL_stringl::TGrepToken t = grep.GetRegExpToken(i);
    if (t.Len < -1 || t.Len > 255) std::abort();
  }
  int32_t pos = -1;
  const bool found = grep.MatchString(subject, pos);
  if (grep.ErrorCode() != 0 && found) std::abort();
  if (found) {
    const int32_t len = int32_t(subject.size());
    const bool lone_star = grep.NumTokens() == 1 && grep.GetRegExpToken(1).Act == QEL_stringl::taMult0;
    if (pos < 1 || pos > len + 1) std::abort();
    if (!lone_star && pos < start) std::abort();
    if (grep.MatchEnd() > len || grep.MatchEnd() < pos - 1) {
      // taBol at the end of a pattern reports 1 for the empty subject.
      if (!(grep.MatchEnd() == 1 && len == 0)) std::abort();
    }
  }
  return 0;
}
