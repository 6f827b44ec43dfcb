/*
 * Unit tests of TBitFld that pin down its contract: indices run 0..Size inclusive, out-of-range
 * indices are silently rejected, the spare bits past Size in the last byte stay zero, size changes
 * keep surviving bits, combination works bytewise and random fills set exactly the asked number.
 * Each test builds its fields through Field, which hands ownership to a unique_ptr so the field is
 * freed at the end of the test, then checks counts, first set bits and index lists after runs of
 * operations.
 */
#include <qel/base/dstruct/bitfld.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include <qel/platform/system/system.h>

using namespace QEL_dstruct;

namespace {

// Replaces whatever holder owned with a fresh field; the returned pointer lives only as long as
// holder keeps the object. SetSize ignores sizes below 1, so such a size here leaves the default
// 1000.
TBitFld* Field(std::unique_ptr<TBitFld>& holder, int32_t size) {
  holder = std::make_unique<TBitFld>();
  holder->SetSize(size);
  return holder.get();
}

}  // namespace

TEST(BitFld, IndicesRunFromZeroToSizeInclusive) {
  std::unique_ptr<TBitFld> h;
  TBitFld* f = Field(h, 10);
  EXPECT_EQ(f->CountTrueBits(), 0);
  EXPECT_EQ(f->FirstTrueBit(), -1);
  // Index 10 equals Size and is the last valid bit; 11 and -1 lie outside, so neither the sets nor
  // the toggle change anything.
  f->SetBit(10, true);
  f->SetBit(11, true);
  f->SetBit(-1, true);
  f->ToggleBit(11);
  EXPECT_TRUE(f->GetBit(10));
  EXPECT_FALSE(f->GetBit(11));
  EXPECT_FALSE(f->GetBit(-1));
  EXPECT_EQ(f->CountTrueBits(), 1);
  f->SetBit(9, true);
  EXPECT_EQ(f->FirstTrueBit(), 9);
  f->ToggleBit(9);
  EXPECT_EQ(f->FirstTrueBit(), 10);
  // Clear then Invert sets all Size + 1 = 11 bits and clears the five spare bits of the second
  // byte again, so the count is 11, not 16.
  f->Clear();
  f->Invert();
  EXPECT_EQ(f->CountTrueBits(), 11);
  EXPECT_EQ(TBitFld().Size(), 1000);
}

TEST(BitFld, MakeListOfBits) {
  std::unique_ptr<TBitFld> h;
  TBitFld* f = Field(h, 3);
  f->SetBit(1, true);
  // The list starts non-empty to show that MakeListOfBits empties it before filling.
  QEL_qelbase::TIntArray list{99};
  f->MakeListOfBits(list, false);
  EXPECT_EQ(list, (QEL_qelbase::TIntArray{0, 2, 3}));
  f->MakeListOfBits(list, true);
  EXPECT_EQ(list, (QEL_qelbase::TIntArray{1}));
  // Growing to 100 keeps bit 1 and adds cleared bits 4..100; inverting then sets 100 of the 101
  // bits, every one but bit 1, up to index 100.
  f->SetSize(100);
  f->Invert();
  f->MakeListOfBits(list, true);
  EXPECT_EQ(list.size(), 100u);  // all but bit 1
  EXPECT_EQ(list.back(), 100);
}

// The bits past Size in the last byte must never leak into results, whatever
// Invert, CombineWith or a shrink left in them.
TEST(BitFld, BitsBeyondSizeNeverShow) {
  std::unique_ptr<TBitFld> ha, hb;
  TBitFld* a = Field(ha, 10);
  TBitFld* b = Field(hb, 10);
  // Against the all-clear b both ops turn on every bit of the bytes, spare bits included, so a
  // count of 11 shows that CombineWith clears the bits past Size.
  for (TLogicOp op : {loORNot, loXORNot}) {
    a->Clear();
    a->CombineWith(b, op);  // every bit set
    EXPECT_EQ(a->CountTrueBits(), 11) << op;
    a->Invert();
    EXPECT_EQ(a->FirstTrueBit(), -1) << op;
    EXPECT_EQ(a->CountTrueBits(), 0) << op;
  }
  // Inverting again sets bits 0..10; after growing to 40 no stray bit may show at 11..15, which
  // shared the last byte.
  a->Invert();
  a->SetSize(40);
  EXPECT_EQ(a->CountTrueBits(), 11);
  EXPECT_FALSE(a->GetBit(11));
  EXPECT_FALSE(a->GetBit(15));

  a->Clear();
  a->SetBit(7, true);
  a->SetBit(3, true);
  a->SetSize(5);  // bit 7 now lies past Size in the kept byte
  // Only bit 3 counts: the shrink kept byte 0, and ClearJunk zeroed its bits 6 and 7.
  EXPECT_EQ(a->CountTrueBits(), 1);
  a->SetSize(40);
  // Growing back does not revive bit 7.
  EXPECT_FALSE(a->GetBit(7));
  EXPECT_TRUE(a->GetBit(3));
}

TEST(BitFld, SizeChangesKeepSurvivingBits) {
  std::unique_ptr<TBitFld> h;
  TBitFld* f = Field(h, 100);
  f->SetBit(0, true);
  f->SetBit(50, true);
  f->SetBit(100, true);
  // A size of 0 or a negative size is ignored.
  f->SetSize(0);
  f->SetSize(-4);
  EXPECT_EQ(f->Size(), 100);
  // Shrinking to 60 drops bit 100 and keeps bits 0 and 50.
  f->SetSize(60);
  EXPECT_EQ(f->CountTrueBits(), 2);
  // The dropped byte comes back zeroed, so bit 100 reads false after growing to 200.
  f->SetSize(200);
  EXPECT_EQ(f->CountTrueBits(), 2);
  EXPECT_FALSE(f->GetBit(100));

  // copy starts at the default size 1000; Clone takes over both Source's size of 200 and its bits.
  TBitFld copy;
  copy.Clone(f);
  EXPECT_EQ(copy.Size(), 200);
  EXPECT_TRUE(copy.GetBit(50));
  copy.Clone(nullptr);
  EXPECT_EQ(copy.Size(), 200);
}

TEST(BitFld, CombineWith) {
  std::unique_ptr<TBitFld> ha, hb, hc;
  TBitFld* a = Field(ha, 3);
  TBitFld* b = Field(hb, 3);
  // a = 0011 (bits 0, 1), b = 0101 (bits 0, 2); results as bits 0..3.
  struct Case {
    TLogicOp op;
    bool bits[4];
  } cases[] = {
      {loAND, {1, 0, 0, 0}},    {loOR, {1, 1, 1, 0}},    {loXOR, {0, 1, 1, 0}},
      {loANDNot, {0, 1, 0, 0}}, {loORNot, {1, 1, 0, 1}}, {loXORNot, {1, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    a->Clear();
    a->SetBit(0, true);
    a->SetBit(1, true);
    b->Clear();
    b->SetBit(0, true);
    b->SetBit(2, true);
    a->CombineWith(b, c.op);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a->GetBit(i), c.bits[i]) << "op " << c.op << " bit " << i;
  }
  // A field of size 4 differs from a's size 3, so combining with it is ignored even though both
  // fit in one byte.
  TBitFld* other = Field(hc, 4);
  other->Invert();
  a->Clear();
  a->CombineWith(other, loOR);
  a->CombineWith(nullptr, loOR);
  EXPECT_EQ(a->CountTrueBits(), 0);
}

TEST(BitFld, RandomFillSetsExactlyTheAskedNumber) {
  // A fixed seed makes the random draws repeatable.
  QEL_platform::RandSeed = 12345;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int32_t size : {1, 2, 10, 999, 1000}) {
    const int32_t total = size + 1;
    // Counts straddle FillWith's switch: total / 2 starts from clear and draws n bits, while total
    // / 2 + 1 starts from set and clears the rest; -5 and total + 100 check the clamp to 0..total.
    struct Count {
      int32_t n, expect;
    } counts[] = {{-5, 0}, {0, 0}, {1, 1}, {total / 2, total / 2}, {total / 2 + 1, total / 2 + 1},
                  {size, size}, {total, total}, {total + 100, total}};
    // Percents below 0, NaN and above 100 are clamped. For size 10 (11 bits), 25 % gives 2.75,
    // which rounds to 3.
    struct Percent {
      double p;
      int32_t expect;
    } percents[] = {{0, 0}, {-3, 0}, {nan, 0}, {100, total}, {150, total},
                    {50, int32_t(QEL_platform::Round(total / 2.0L))},
                    {25, int32_t(QEL_platform::Round(total / 4.0L))}};
    std::unique_ptr<TBitFld> h;
    TBitFld* f = Field(h, size);
    for (const auto& c : counts) {
      f->Invert();  // start from something other than clear
      f->RandomFill(c.n);
      EXPECT_EQ(f->CountTrueBits(), c.expect) << "size " << size << " count " << c.n;
    }
    for (const auto& c : percents) {
      f->RandomFill(c.p);
      EXPECT_EQ(f->CountTrueBits(), c.expect) << "size " << size << " percent " << c.p;
    }
    f->SetSize(size + 50);  // no stray bit may appear past the old Size
    // The last percent fill was 25 %, so the count after growing must still be that share.
    EXPECT_EQ(f->CountTrueBits(), QEL_platform::Round(total / 4.0L));
  }
}

// With one of 8 bits set, FirstTrueBit gives its index; after setting 7 and inverting, it gives
// the one clear bit. Over 400 rounds every one of the 8 indices must appear both ways, so neither
// starting branch of FillWith misses an index.
TEST(BitFld, RandomFillReachesEveryIndex) {
  QEL_platform::RandSeed = 7;
  std::unique_ptr<TBitFld> h;
  TBitFld* f = Field(h, 7);
  std::set<int32_t> seen_set, seen_clear;
  for (int i = 0; i < 400; ++i) {
    f->RandomFill(1);
    seen_set.insert(f->FirstTrueBit());
    f->RandomFill(7);
    f->Invert();
    seen_clear.insert(f->FirstTrueBit());
  }
  EXPECT_EQ(seen_set.size(), 8u);
  EXPECT_EQ(seen_clear.size(), 8u);
}
