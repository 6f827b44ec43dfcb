/*
 * Exercises the repository through its public methods: 1-based bounds checks, zero-filled growth,
 * Clear keeping the count, Backup/Restore bringing back a changed count, and Assign giving an
 * independent copy. The second test writes all nine elements, with names holding quotes,
 * ampersands and angle brackets, to a string stream. It reads them back into a repository of a
 * different size, and the id matches regardless of case.
 */
#include <qel/geo/geomap/symbols.h>

#include <gtest/gtest.h>

#include <qel/platform/streams/streams.h>

using namespace QEL_geomap;
using QEL_platform::TStringStream;

TEST(SymbolRepository, EntriesOutsideTheRangeAndCounts) {
  TSymbolRepository r;
  EXPECT_EQ(r.NumEntries(), 0);
  r.SetNumEntries(3);
  r.SetNumEntries(-1);  // ignored
  EXPECT_EQ(r.NumEntries(), 3);
  EXPECT_EQ(r.GetValues(1).Size, 0);  // zero-filled
  // Index 4 is past the three entries, and 0 is below the 1-based range.
  EXPECT_EQ(r.GetValues(4), DefaultSymbolRecord());
  EXPECT_EQ(r.GetValues(0), DefaultSymbolRecord());
  TSymbol s = DefaultSymbolRecord();
  s.Name = "peak";
  // Both out-of-range writes are dropped without error.
  r.SetValues(0, s);
  r.SetValues(4, s);
  r.SetValues(2, s);
  EXPECT_EQ(r.GetValues(2).Name, "peak");
  r.Backup();
  r.Clear();
  EXPECT_EQ(r.NumEntries(), 3);
  EXPECT_EQ(r.GetValues(2), DefaultSymbolRecord());
  // Restore must undo this shrink as well as the Clear.
  r.SetNumEntries(1);
  r.Restore();
  EXPECT_EQ(r.NumEntries(), 3);
  EXPECT_EQ(r.GetValues(2).Name, "peak");
  TSymbolRepository copy;
  copy.Assign(&r);
  r.SetValues(2, DefaultSymbolRecord());
  EXPECT_EQ(copy.GetValues(2).Name, "peak");
}

TEST(SymbolRepository, StoreAndLoadRoundTripIncludingUserDefined) {
  TSymbolRepository r;
  r.SetNumEntries(9);
  for (int i = 1; i <= 9; ++i) {
    TSymbol s;
    // Elements 0..8 cover every name up to user-defined.
    s.Element = static_cast<TLandMarkElement>(i - 1);
    s.Size = i, s.Dir = -i * 10, s.Leng = i * 7, s.Category = 100 - i, s.Transp = i % 2;
    s.ColorFg = 0x00ABCDEF + i, s.ColorBg = static_cast<QEL_platform::TColor>(i);
    s.Name = "sym \"" + std::to_string(i) + "\" & <more>";
    r.SetValues(i, s);
  }
  TStringStream out;
  r.WriteToStream(out, "Set1");
  TSymbolRepository other;
  other.SetNumEntries(2);
  // A symbol after the list's closing tag is not part of it.
  TStringStream in(out.DataString() + "<symbol element=\"Square\" />\r\n");
  ASSERT_TRUE(other.ReadFromStream(in, "set1"));
  ASSERT_EQ(other.NumEntries(), 9);
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(other.GetValues(i), r.GetValues(i)) << i;
  TStringStream in2(out.DataString());
  // No list has the id nope, so false is returned and the nine entries stay.
  EXPECT_FALSE(other.ReadFromStream(in2, "nope"));
  EXPECT_EQ(other.NumEntries(), 9);
  EXPECT_FALSE(other.LoadFromFile("/nonexistent/dir/sym.xml", ""));
}
