/*
 * Tests of TByteMatrix: resizing keeps the overlapping bytes, out-of-range reads give 0 and
 * out-of-range writes are dropped, bit access is limited to bits 0..7, and the OnChange counts
 * show exactly which calls fire the event.
 */
#include <qel/base/dstruct/bytematrix.h>

#include <gtest/gtest.h>

using namespace QEL_dstruct;

TEST(ByteMatrix, ResizeKeepsOverlapAndReportsChanges) {
  TByteMatrix m;
  int changes = 0;
  // Each call of the handler counts one change and checks that the sender is the matrix itself.
  m.OnChange = [&](QEL_platform::TObject* sender) {
    EXPECT_EQ(sender, &m);
    ++changes;
  };
  EXPECT_EQ(m.NrOfColumns(), 1);
  EXPECT_EQ(m.NrOfRows(), 1);
  EXPECT_EQ(m.GetByte(1, 1), 0);
  EXPECT_FALSE(m.Resize(1, 1));
  EXPECT_FALSE(m.Resize(0, 3));
  EXPECT_FALSE(m.Resize(3, -1));
  EXPECT_EQ(changes, 0);
  ASSERT_TRUE(m.Resize(3, 2));
  EXPECT_EQ(changes, 1);
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 2; ++r) m.SetByte(c, r, uint8_t(10 * c + r));
  // One change from the resize plus six SetByte calls make 7.
  EXPECT_EQ(changes, 7);
  m.SetByte(4, 1, 99);
  m.SetByte(1, 0, 99);
  EXPECT_EQ(changes, 7);
  EXPECT_EQ(m.GetByte(4, 1), 0);
  EXPECT_EQ(m.GetByte(0, 1), 0);

  // Going to 2 x 4 keeps columns 1..2 of rows 1..2, so 11 and 22 survive, while column 3 is gone
  // and rows 3..4 read 0.
  ASSERT_TRUE(m.Resize(2, 4));
  EXPECT_EQ(m.GetByte(1, 1), 11);
  EXPECT_EQ(m.GetByte(2, 2), 22);
  EXPECT_EQ(m.GetByte(3, 1), 0);
  EXPECT_EQ(m.GetByte(1, 3), 0);
  // A column count of 0 is taken as 1, which leaves column 1, so byte (1, 2) is still 12.
  m.SetNrOfColumns(0);
  EXPECT_EQ(m.NrOfColumns(), 1);
  EXPECT_EQ(m.GetByte(1, 2), 12);
  m.SetNrOfRows(-7);
  EXPECT_EQ(m.NrOfRows(), 1);
  EXPECT_EQ(m.GetByte(1, 1), 11);
}

TEST(ByteMatrix, BitsAndFill) {
  TByteMatrix m;
  m.Resize(2, 2);
  int changes = 0;
  m.OnChange = [&](QEL_platform::TObject*) { ++changes; };
  m.SetBit(2, 1, 7, true);
  m.SetBit(2, 1, 0, true);
  EXPECT_EQ(m.GetByte(2, 1), 0x81);
  m.ToggleBit(2, 1, 7);
  EXPECT_EQ(m.GetByte(2, 1), 0x01);
  EXPECT_EQ(changes, 3);
  m.SetBit(2, 1, 8, true);
  m.SetBit(2, 1, -1, true);
  m.ToggleBit(3, 1, 0);
  EXPECT_EQ(changes, 3);
  EXPECT_TRUE(m.GetBit(2, 1, 0));
  EXPECT_FALSE(m.GetBit(2, 1, 8));
  EXPECT_FALSE(m.GetBit(3, 1, 0));
  m.Fill(0xF0);
  EXPECT_EQ(changes, 4);
  EXPECT_TRUE(m.GetBit(1, 2, 4));
  EXPECT_FALSE(m.GetBit(1, 2, 3));
}

TEST(ByteMatrix, CombineWithNeedsEqualSizesAndFiresNothing) {
  TByteMatrix a, b, c;
  a.Resize(2, 3);
  b.Resize(2, 3);
  c.Resize(3, 2);
  a.Fill(0x0F);
  b.Fill(0x3C);
  c.Fill(0xFF);
  int changes = 0;
  a.OnChange = [&](QEL_platform::TObject*) { ++changes; };
  // c is 3 x 2 against a's 2 x 3: the byte count is the same but the shape differs, so nothing
  // changes.
  a.CombineWith(&c, loOR);
  EXPECT_EQ(a.GetByte(2, 3), 0x0F);
  // 0x0F XOR 0x3C gives 0x33 in every byte.
  a.CombineWith(&b, loXOR);
  EXPECT_EQ(a.GetByte(1, 1), 0x33);
  EXPECT_EQ(a.GetByte(2, 3), 0x33);
  // 0x33 AND NOT 0x3C gives 0x03.
  a.CombineWith(&b, loANDNot);
  EXPECT_EQ(a.GetByte(1, 2), 0x03);
  EXPECT_EQ(changes, 0);
}
