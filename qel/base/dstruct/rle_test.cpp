/*
 * Checks the exact code for short runs, lead-ins and splits at 255, and chunked hand-out by
 * Finish. Also checks round trips of adversarial and random data under many chunk and feed sizes,
 * the decoder's states, and changing BufLeng with bytes pending.
 */
#include <qel/base/dstruct/rle.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace QEL_dstruct;
using Bytes = std::vector<uint8_t>;

namespace {

// Feeds Data in chunks of Chunk bytes, draining whenever asked, then drains
// Finish until it hands out less than a full chunk.
Bytes EncodeAll(const Bytes& data, int32_t buf_leng, size_t chunk) {
  TRLEncoder rle;
  rle.SetBufLeng(buf_leng);
  Bytes out, dest(static_cast<size_t>(buf_leng), 0);
  for (size_t i = 0; i < data.size(); i += chunk) {
    rle.Encode(data.data() + i, int32_t(std::min(chunk, data.size() - i)));
    // Encode's result is ignored. Draining while a full chunk is ready leaves less than one chunk
    // behind, however large the fed chunk was.
    while (rle.ReadyBytes() >= buf_leng) {
      rle.GetResult(dest.data());
      out.insert(out.end(), dest.begin(), dest.end());
    }
  }
  // Finish is repeated until it returns a short chunk; a return of 0 also ends the loop.
  for (int32_t n; (n = rle.Finish(dest.data())) > 0;) {
    out.insert(out.end(), dest.begin(), dest.begin() + n);
    if (n < buf_leng) break;
  }
  EXPECT_EQ(rle.ReadyBytes(), 0);
  return out;
}

Bytes DecodeAll(const Bytes& code, int32_t buf_leng) {
  TRLEncoder rle;
  rle.SetBufLeng(buf_leng);
  Bytes out, dest(static_cast<size_t>(buf_leng), 0);
  for (uint8_t b : code)
    if (rle.Decode(b))
      while (rle.ReadyBytes() >= buf_leng) {
        rle.GetResult(dest.data());
        out.insert(out.end(), dest.begin(), dest.end());
      }
  // A well-formed code ends between triples. Finish after decoding appends nothing, so it is
  // called until it returns 0.
  EXPECT_EQ(rle.DecodeState(), rlData);
  for (int32_t n; (n = rle.Finish(dest.data())) > 0;) out.insert(out.end(), dest.begin(), dest.begin() + n);
  return out;
}

}  // namespace

TEST(RLEncoder, EncodesRunsAsTriplesAndShortRunsAsLiterals) {
  struct Case {
    Bytes in, out;
  } cases[] = {
      {{1, 1, 1, 1, 2}, {165, 4, 1, 165, 1, 2}},
      {{165}, {165, 1, 165}},
      {{165, 3}, {165, 1, 165, 165, 1, 3}},
      {{5, 5, 6}, {5, 5, 165, 1, 6}},
      {{5, 6, 6, 7}, {5, 6, 6, 165, 1, 7}},
      {{165, 165, 9}, {165, 2, 165, 165, 1, 9}},
      {Bytes(300, 7), {165, 255, 7, 165, 45, 7}},
      {Bytes(255, 7), {165, 255, 7, 165, 0, 7}},
  };
  // In the 255-sevens case the full run is written at once, and the empty pending run still yields
  // (165, 0, 7) at Finish. Each case must come out the same with BufLeng 1 and one-byte feeds.
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeAll(c.in, 256, 1000), c.out);
    EXPECT_EQ(EncodeAll(c.in, 1, 1), c.out);
  }
}

TEST(RLEncoder, FinishHandsOutTheTailInChunks) {
  TRLEncoder rle;
  rle.SetBufLeng(4);
  Bytes data{1, 2, 3, 4, 5, 6};  // 6 literals + a triple = 9 bytes
  uint8_t dest[4];
  EXPECT_TRUE(rle.Encode(data.data(), 6));
  rle.GetResult(dest);
  EXPECT_EQ(Bytes(dest, dest + 4), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(rle.Finish(dest), 4);
  EXPECT_EQ(Bytes(dest, dest + 4), (Bytes{5, 165, 1, 6}));
  rle.GetResult(dest);  // fewer than BufLeng ready: nothing
  EXPECT_EQ(rle.ReadyBytes(), 0);
  EXPECT_EQ(rle.Finish(dest), 0);

  Bytes eight{1, 2, 3, 4, 5, 6, 7, 8};  // 10 bytes out: 4 + 4 + 2
  rle.Encode(eight.data(), 8);
  EXPECT_EQ(rle.Finish(dest), 4);
  EXPECT_EQ(rle.Finish(dest), 4);
  EXPECT_EQ(rle.Finish(dest), 2);
  // The ten bytes are 1..7 as literals and then the triple 165, 1, 8, so the third chunk holds the
  // last two bytes.
  EXPECT_EQ(Bytes(dest, dest + 2), (Bytes{1, 8}));
  EXPECT_EQ(rle.Finish(dest), 0);
}

// A lone 165 costs three bytes; a caller that feeds whole chunks between
// drains must neither overrun the buffer nor lose anything.
TEST(RLEncoder, AdversarialInputNeverOverrunsAndRoundTrips) {
  Bytes alternating, lone_leadins, runs;
  // Odd positions hold 165, and even positions hold their index mod 256, which is even and so
  // never 165; every 165 therefore stands alone.
  for (int i = 0; i < 5000; ++i) alternating.push_back(i % 2 ? 165 : uint8_t(i));
  for (int i = 0; i < 5000; ++i) lone_leadins.push_back(i % 3 == 0 ? 165 : uint8_t(i % 3));
  for (int len : {1, 2, 3, 254, 255, 256, 509, 510, 511, 1000}) {
    // Runs of 165 and of the byte len cross the splits at 255 and 510; uint8_t(len) wraps for
    // lengths above 255.
    runs.insert(runs.end(), size_t(len), 165);
    runs.insert(runs.end(), size_t(len), uint8_t(len));
  }
  for (const Bytes* data : {&alternating, &lone_leadins, &runs}) {
    for (int32_t buf_leng : {1, 2, 3, 85, 256}) {
      for (size_t chunk : {size_t(1), size_t(buf_leng), size_t(4 * buf_leng + 7), data->size()}) {
        Bytes code = EncodeAll(*data, buf_leng, chunk);
        EXPECT_EQ(DecodeAll(code, buf_leng), *data) << "buf " << buf_leng << " chunk " << chunk;
      }
    }
  }
  // Three output bytes per 165 between others: the code is half again as long.
  EXPECT_EQ(EncodeAll(alternating, 256, 256).size(), 2500u * 3 + 2500u);
}

TEST(RLEncoder, RandomDataRoundTrips) {
  std::mt19937 rng(42);
  for (int trial = 0; trial < 200; ++trial) {
    // Skewed alphabets make runs and lead-ins frequent.
    int alphabet = 1 + trial % 5;
    Bytes data(size_t(rng() % 3000));
    for (auto& b : data) {
      uint32_t r = rng() % uint32_t(alphabet);
      // A byte is 165 with chance 1 / alphabet, so every byte is 165 for alphabet 1. Other bytes
      // come from 256 values on odd trials and from 0, 1 or 2 on even ones.
      b = r == 0 ? 165 : uint8_t(rng() % (trial % 2 ? 256 : 3));
    }
    int32_t buf_leng = 1 + int32_t(rng() % 300);
    size_t chunk = 1 + rng() % 700;
    Bytes code = EncodeAll(data, buf_leng, chunk);
    ASSERT_EQ(DecodeAll(code, int32_t(1 + rng() % 300)), data) << "trial " << trial;
  }
}

TEST(RLEncoder, DecoderStateAndZeroRuns) {
  TRLEncoder rle;
  rle.SetBufLeng(16);
  // 9 is a literal and (165, 0, 4) adds nothing. Then 165, 3 leaves the decoder waiting for the
  // value.
  for (uint8_t b : {9, 165, 0, 4, 165, 3})  // a zero run decodes to nothing
    rle.Decode(b);
  EXPECT_EQ(rle.DecodeState(), rlCnt);
  EXPECT_FALSE(rle.Decode(8));
  EXPECT_EQ(rle.DecodeState(), rlData);
  uint8_t dest[16];
  // Finish after decoding hands out the bytes and appends no triple.
  EXPECT_EQ(rle.Finish(dest), 4);
  EXPECT_EQ(Bytes(dest, dest + 4), (Bytes{9, 8, 8, 8}));
  rle.Decode(165);
  EXPECT_EQ(rle.DecodeState(), rlLeadin);
  rle.Reset();
  EXPECT_EQ(rle.DecodeState(), rlData);
  EXPECT_EQ(rle.ReadyBytes(), 0);
}

TEST(RLEncoder, ChangingBufLengKeepsReadyBytes) {
  TRLEncoder rle;
  EXPECT_EQ(rle.BufLeng(), 256);
  Bytes data{1, 2, 3, 4, 5};
  rle.Encode(data.data(), 5);
  rle.SetBufLeng(0);
  EXPECT_EQ(rle.BufLeng(), 1);
  rle.SetBufLeng(2);
  uint8_t dest[8];
  // 1..4 were written as literals when 5 arrived, and 5 is still the pending run.
  EXPECT_EQ(rle.ReadyBytes(), 4);
  rle.GetResult(dest);
  EXPECT_EQ(Bytes(dest, dest + 2), (Bytes{1, 2}));
  rle.SetBufLeng(8);
  // Finish appends the triple for the pending 5 to the two bytes left, giving 3, 4, 165, 1, 5.
  EXPECT_EQ(rle.Finish(dest), 5);
  EXPECT_EQ(Bytes(dest, dest + 5), (Bytes{3, 4, 165, 1, 5}));
}
