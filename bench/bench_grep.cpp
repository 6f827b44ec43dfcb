// Pattern search beside PCRE2 (interpreted, no JIT): every match of a
// literal-prefixed pattern in a 100 MB text of log-like lines, found by
// repeated searches from the end of the previous match. The summary gives
// our time over PCRE2's and checks that both found the same matches.
#include <benchmark/benchmark.h>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdio>
#include <random>
#include <string>

#include <qel/base/stringl/grep.h>
#include "best_times.h"

namespace {

// Ours and PCRE2's spelling of one search: "error", a number, ": ", then
// lower-case words up to "disk" (lazily, so both stop at the first "disk").
const char* const kOurs = "error [0-9]+: [a-z ]*disk";
const char* const kPcre = "error [0-9]+?: [a-z ]*?disk";

const std::string& Text() {
  static const std::string text = [] {
    const char* words[] = {"the", "system", "reported", "an", "error", "while", "reading", "from", "disk",
                           "network", "timeout", "retry", "user", "session", "closed", "opened", "file"};
    std::mt19937 rng(100);
    std::uniform_int_distribution<int> word(0, 16), count(5, 14), kind(0, 99), code(0, 9999);
    std::string t;
    t.reserve(size_t(100) << 20);
    while (t.size() < (size_t(100) << 20)) {
      const int k = kind(rng);
      if (k == 0) t += "error " + std::to_string(code(rng)) + ": ";
      if (k == 1) t += "error " + std::to_string(code(rng)) + " ";
      for (int i = count(rng); i > 0; --i) {
        t += words[word(rng)];
        t += ' ';
      }
      t += '\n';
    }
    return t;
  }();
  return text;
}

long CountQel() {
  static QEL_stringl::TGrep grep;
  grep.SetRegExp(kOurs);
  const std::string& text = Text();
  long n = 0;
  int32_t start = 1, pos = 0;
  for (;;) {
    grep.SetSearchStartPos(start);
    if (!grep.MatchString(text, pos)) break;
    ++n;
    start = grep.MatchEnd() + 1;
  }
  return n;
}

long CountPcre() {
  int err = 0;
  PCRE2_SIZE at = 0;
  pcre2_code* re = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kPcre), PCRE2_ZERO_TERMINATED, 0, &err, &at, nullptr);
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(re, nullptr);
  const std::string& text = Text();
  long n = 0;
  PCRE2_SIZE offset = 0;
  while (pcre2_match(re, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), offset, 0, md, nullptr) >= 0) {
    ++n;
    offset = pcre2_get_ovector_pointer(md)[1];
  }
  pcre2_match_data_free(md);
  pcre2_code_free(re);
  return n;
}

void BM_Grep_qel(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(CountQel());
  s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(Text().size()));
}
void BM_Grep_pcre2(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(CountPcre());
  s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(Text().size()));
}

BENCHMARK(BM_Grep_qel)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Grep_pcre2)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  const long ours = CountQel(), theirs = CountPcre();
  benchmark::Initialize(&argc, argv);
  TBestTimes best;
  benchmark::RunSpecifiedBenchmarks(&best);
  std::printf("\nours / PCRE2 (no JIT) processor time on 100 MB (below 1 = faster):\n");
  std::printf("  \"%s\": %.2f  (matches: %ld vs %ld)\n", kOurs,
              best.Ratio("BM_Grep_qel/iterations:1", "BM_Grep_pcre2/iterations:1"), ours, theirs);
  benchmark::Shutdown();
  return ours == theirs ? 0 : 1;
}
