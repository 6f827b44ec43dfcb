// CRC-32 beside zlib's crc32 and SHA-1 beside OpenSSL's SHA1, on one 256 MiB
// buffer of random bytes; the summary gives our time over the peer's.
#include <benchmark/benchmark.h>
#include <openssl/sha.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <qel/base/dstruct/checksums.h>
#include "best_times.h"

namespace {

// Built once on first call and shared by every benchmark and by main; a fixed seed fills the 256
// MiB the same way on every run, so timings and result checks always see the same bytes.
const std::vector<uint8_t>& Buffer() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> v(size_t(256) << 20);
    std::mt19937_64 rng(2024);
    // Each 64-bit draw is copied as eight bytes; the size is a multiple of 8, so this loop fills
    // the whole buffer.
    for (size_t i = 0; i + 8 <= v.size(); i += 8) {
      uint64_t r = rng();
      std::memcpy(v.data() + i, &r, 8);
    }
    return v;
  }();
  return data;
}

// Times f over the whole buffer on each iteration; DoNotOptimize keeps the result alive so the
// call cannot be dropped.
template <typename F>
void Run(benchmark::State& state, F f) {
  const auto& data = Buffer();
  for (auto _ : state) benchmark::DoNotOptimize(f(data.data(), data.size()));
  // Reports iterations times buffer size as bytes processed, so throughput is shown beside the
  // time.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

uint32_t ZlibCRC32(const uint8_t* p, size_t n) {
  // A call with a null buffer returns zlib's initial CRC value, which the loop then updates piece
  // by piece.
  uLong c = crc32(0, nullptr, 0);
  // zlib takes 32-bit lengths; feed it in 1 GiB pieces to be safe.
  for (size_t off = 0; off < n; off += size_t(1) << 30)
    c = crc32(c, p + off, uInt(std::min(n - off, size_t(1) << 30)));
  return uint32_t(c);
}

QEL_dstruct::TSHA1Digest OpenSSLSHA1(const uint8_t* p, size_t n) {
  QEL_dstruct::TSHA1Digest d;
  SHA1(p, n, d.data());
  return d;
}

void BM_CRC32_qel(benchmark::State& s) { Run(s, [](auto p, auto n) { return QEL_dstruct::CRC32ofBuffer(p, n); }); }
void BM_CRC32_zlib(benchmark::State& s) { Run(s, ZlibCRC32); }
void BM_SHA1_qel(benchmark::State& s) { Run(s, [](auto p, auto n) { return QEL_dstruct::SHA1FromBuffer(p, n); }); }
void BM_SHA1_openssl(benchmark::State& s) { Run(s, OpenSSLSHA1); }

BENCHMARK(BM_CRC32_qel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CRC32_zlib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SHA1_qel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SHA1_openssl)->Unit(benchmark::kMillisecond);


}  // namespace

int main(int argc, char** argv) {
  const auto& data = Buffer();
  // Both pairs are compared on the full buffer before any timing; the outcomes feed the summary
  // and the exit code.
  bool same_crc = QEL_dstruct::CRC32ofBuffer(data.data(), data.size()) == ZlibCRC32(data.data(), data.size());
  bool same_sha = QEL_dstruct::SHA1FromBuffer(data.data(), data.size()) == OpenSSLSHA1(data.data(), data.size());
  benchmark::Initialize(&argc, argv);
  TBestTimes best;
  benchmark::RunSpecifiedBenchmarks(&best);
  auto ratio = [&](const char* ours, const char* peer) { return best.Ratio(ours, peer); };
  std::printf("\nours / peer processor time on 256 MiB (below 1 = faster):\n");
  std::printf("  CRC-32 vs zlib crc32:   %.2f  (results %s)\n", ratio("BM_CRC32_qel", "BM_CRC32_zlib"),
              same_crc ? "equal" : "DIFFER");
  std::printf("  SHA-1  vs OpenSSL SHA1: %.2f  (results %s)\n", ratio("BM_SHA1_qel", "BM_SHA1_openssl"),
              same_sha ? "equal" : "DIFFER");
  benchmark::Shutdown();
  // Exits with 1 when either result disagrees with its peer, whatever the timings.
  return same_crc && same_sha ? 0 : 1;
}
