/*
 * Exercises TFifo's capacity of Size - 1, dropping through ForceByte, counting and peeking across
 * the wrap, LoadBack at the front, and resizing that keeps order.
 */
#include <qel/base/dstruct/fifo.h>

#include <gtest/gtest.h>

#include <vector>

using namespace QEL_dstruct;

namespace {

std::vector<int> Drain(TFifo& f) {
  std::vector<int> out;
  uint8_t b;
  while (f.GetByte(b)) out.push_back(b);
  return out;
}

}  // namespace

TEST(Fifo, HoldsOneLessThanSize) {
  TFifo f;
  EXPECT_EQ(f.Size(), 256);
  f.SetSize(4);
  EXPECT_TRUE(f.PutByte(1));
  EXPECT_TRUE(f.PutByte(2));
  EXPECT_TRUE(f.PutByte(3));
  EXPECT_FALSE(f.PutByte(4));
  EXPECT_EQ(f.CountBytes(), 3);
  // The FIFO is full with 1, 2, 3, so the oldest byte, 1, is dropped and the call returns true.
  EXPECT_TRUE(f.ForceByte(5));
  EXPECT_EQ(Drain(f), (std::vector<int>{2, 3, 5}));
  EXPECT_FALSE(f.ForceByte(6));
  EXPECT_EQ(f.CountBytes(), 1);
}

// After the write position wraps below the read position the count must
// still be the number of stored bytes.
TEST(Fifo, CountAndSenseAcrossTheWrap) {
  TFifo f;
  f.SetSize(5);
  uint8_t b;
  // Each round writes and reads three bytes, moving both positions on by 3 modulo 5, so over the
  // rounds the write position repeatedly lands below the read position.
  for (int round = 0; round < 12; ++round) {
    ASSERT_TRUE(f.PutByte(uint8_t(round)));
    ASSERT_TRUE(f.PutByte(uint8_t(round + 100)));
    ASSERT_TRUE(f.PutByte(uint8_t(round + 200)));
    EXPECT_EQ(f.CountBytes(), 3);
    ASSERT_TRUE(f.SenseByte(2, b));
    EXPECT_EQ(b, round + 200);
    EXPECT_FALSE(f.SenseByte(3, b));
    EXPECT_FALSE(f.SenseByte(-1, b));
    ASSERT_TRUE(f.SenseByte(0, b));
    uint8_t got;
    ASSERT_TRUE(f.GetByte(got));
    EXPECT_EQ(got, b);
    ASSERT_TRUE(f.GetByte(got));
    EXPECT_EQ(f.CountBytes(), 1);
    ASSERT_TRUE(f.GetByte(got));
    EXPECT_EQ(f.CountBytes(), 0);
    EXPECT_FALSE(f.GetByte(got));
  }
}

TEST(Fifo, LoadBackPutsInFrontAndRefusesWhenFull) {
  TFifo f;
  f.SetSize(4);
  // From read = write = 0, LoadBack(9) puts 9 at slot 3, PutByte(1) fills slot 0 and LoadBack(8)
  // fills slot 2. The next LoadBack would reach the write position at slot 1.
  EXPECT_TRUE(f.LoadBack(9));  // read position wraps from 0 to the end
  EXPECT_TRUE(f.PutByte(1));
  EXPECT_TRUE(f.LoadBack(8));
  EXPECT_EQ(f.CountBytes(), 3);
  EXPECT_FALSE(f.LoadBack(7));
  EXPECT_EQ(f.CountBytes(), 3);
  EXPECT_EQ(Drain(f), (std::vector<int>{8, 9, 1}));
  EXPECT_TRUE(f.PutByte(3));
  f.Clear();
  EXPECT_EQ(f.CountBytes(), 0);
}

TEST(Fifo, ResizeKeepsStoredBytesInOrder) {
  TFifo f;
  f.SetSize(6);
  uint8_t b;
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(f.PutByte(uint8_t(i)));
  EXPECT_TRUE(f.GetByte(b));
  EXPECT_TRUE(f.GetByte(b));
  for (int i = 5; i <= 7; ++i) EXPECT_TRUE(f.PutByte(uint8_t(i)));  // wrapped: 3 4 5 6 7
  f.SetSize(0);
  EXPECT_EQ(f.Size(), 6);
  // All five bytes fit into 10 slots and restart at slot 0.
  f.SetSize(10);
  EXPECT_EQ(f.CountBytes(), 5);
  EXPECT_TRUE(f.SenseByte(4, b));
  EXPECT_EQ(b, 7);
  f.SetSize(4);  // keeps the newest three, as ForceByte would
  EXPECT_EQ(Drain(f), (std::vector<int>{5, 6, 7}));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(f.PutByte(uint8_t(i)));
  EXPECT_FALSE(f.PutByte(3));
}
