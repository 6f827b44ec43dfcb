/*
 * Checks TAssocArray through its public methods with gtest: case folding and switching it, removal
 * that moves the last entry, lookups after many removals, ResolveAsNumber across variant kinds,
 * the XML round trip and its refusals, and both nearest-value searches. Several cases trace
 * duplicate folded keys, where the first entry must win and Remove must rebuild the index.
 */
#include <qel/base/dstruct/assocarray.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <qel/platform/streams/streams.h>

namespace QEL_dstruct {
namespace {

using QEL_platform::Variant;

TEST(AssocArray, KeysIgnoreCaseAndAreStoredLowerCased) {
  TAssocArray a;
  a.Add("Key", Variant(int32_t{1}));
  EXPECT_EQ(a.Resolve("KEY").AsNumber(), 1);
  EXPECT_EQ(a.GetKeys(1), "key");
  a.Add("kEY", Variant(2.5));
  EXPECT_EQ(a.NumEntries(), 1);
  EXPECT_EQ(a.ResolveAsNumber("key"), 2.5);
  EXPECT_TRUE(a.Resolve("nothing").IsNull());
  EXPECT_EQ(a.ResolveAsString("nothing"), "");
  EXPECT_EQ(a.GetKeys(2), "");
  EXPECT_EQ(a.GetValues(0).VarType(), QEL_platform::varString);
  EXPECT_EQ(a.GetValues(0).AsString(), "");

  // Case now matters: "KEY" is stored as given and becomes a second entry beside "key".
  a.SetIgnoreCase(false);
  a.Add("KEY", Variant("upper"));
  EXPECT_EQ(a.NumEntries(), 2);
  EXPECT_EQ(a.GetKeys(2), "KEY");
  EXPECT_EQ(a.ResolveAsString("KEY"), "upper");
  EXPECT_EQ(a.ResolveAsNumber("key"), 2.5);
  a.SetIgnoreCase(true);  // now both fold to "key": the first entry wins
  EXPECT_EQ(a.ResolveAsNumber("Key"), 2.5);
  // Trace: "KEY" folds to "key", which is found at entry 1, and that entry is removed. Entry 2
  // ("KEY", "upper") moves into its place and the index is rebuilt, so "key" now finds "upper".
  EXPECT_TRUE(a.Remove("KEY"));
  EXPECT_EQ(a.ResolveAsString("key"), "upper");
}

TEST(AssocArray, RemoveMovesTheLastEntryAndKeepsLookupsRight) {
  TAssocArray a;
  for (const char* k : {"one", "two", "three"}) a.Add(k, Variant(std::string(k)));
  // Keys become ["three", "two"] because the last entry fills the gap.
  EXPECT_TRUE(a.Remove("one"));
  EXPECT_FALSE(a.Remove("one"));
  EXPECT_EQ(a.GetKeys(1), "three");
  EXPECT_EQ(a.GetKeys(2), "two");
  EXPECT_EQ(a.ResolveAsString("three"), "three");
  EXPECT_EQ(a.ResolveAsString("two"), "two");
  a.SetKeys(1, "Renamed");  // stored as given, found without regard to case
  EXPECT_EQ(a.GetKeys(1), "Renamed");
  EXPECT_EQ(a.ResolveAsString("renamed"), "three");
  EXPECT_TRUE(a.Resolve("three").IsNull());
  a.SetKeys(2, "renamed");  // two entries share a key: the first is taken
  EXPECT_EQ(a.ResolveAsString("RENAMED"), "three");
  // Removes entry 1 ("Renamed"); entry 2 ("renamed", "two") moves up and is the one found next.
  EXPECT_TRUE(a.Remove("renamed"));
  EXPECT_EQ(a.ResolveAsString("renamed"), "two");
  a.Clear();
  EXPECT_EQ(a.NumEntries(), 0);
  EXPECT_TRUE(a.Resolve("renamed").IsNull());
}

TEST(AssocArray, ManyKeysStayFast) {
  // A linear search would need about 10^9 comparisons here.
  TAssocArray a;
  const int n = 100000;
  for (int i = 0; i < n; ++i) a.Add("K" + std::to_string(i), Variant(int32_t{i}));
  // Keys were stored lower-cased, so lower-case lookups find them. Each even key is removed, so it
  // resolves to Null and reads as 0.
  for (int i = 0; i < n; i += 2) ASSERT_TRUE(a.Remove("k" + std::to_string(i)));
  EXPECT_EQ(a.NumEntries(), n / 2);
  for (int i = 0; i < n; ++i) {
    const double v = a.ResolveAsNumber("k" + std::to_string(i));
    ASSERT_EQ(v, i % 2 ? i : 0) << i;
  }
}

TEST(AssocArray, ResolveAsNumberByKind) {
  TAssocArray a;
  a.Add("i8", Variant::OfInteger(QEL_platform::varShortInt, -5));
  a.Add("u64", Variant(uint64_t{1} << 63));
  // The test expects the currency integer 12345 to read as 1.2345 and to print as "1.2345".
  a.Add("cur", Variant::OfInteger(QEL_platform::varCurrency, 12345));
  // The string scan accepts both a comma decimal separator and an exponent.
  a.Add("text", Variant("1,5"));
  a.Add("exp", Variant("2.5e2"));
  a.Add("bool", Variant(true));
  a.Add("date", Variant::OfReal(QEL_platform::varDate, 45000.5));
  a.Add("null", Variant::Null());
  // varOleStr text is not scanned, so "3" yields 0.
  a.Add("wide", Variant::OfText(QEL_platform::varOleStr, "3"));
  EXPECT_EQ(a.ResolveAsNumber("i8"), -5);
  EXPECT_EQ(a.ResolveAsNumber("u64"), 9223372036854775808.0);
  EXPECT_EQ(a.ResolveAsNumber("cur"), 1.2345);
  EXPECT_EQ(a.ResolveAsNumber("text"), 1.5);
  EXPECT_EQ(a.ResolveAsNumber("exp"), 250);
  for (const char* k : {"bool", "date", "null", "wide", "absent"}) EXPECT_EQ(a.ResolveAsNumber(k), 0) << k;
  EXPECT_EQ(a.ResolveAsString("cur"), "1.2345");
  EXPECT_EQ(a.ResolveAsString("bool"), "True");
  EXPECT_EQ(a.ResolveAsString("null"), "");
}

TEST(AssocArray, XMLRoundTripOfEveryKindAndRefusals) {
  TAssocArray a;
  a.AddXMLAttributes("origin=\"unit test\"");
  a.SetIgnoreCase(false);
  // The key and the value hold quotes, angle brackets, ampersands, CR LF and a high byte, and all
  // of them must survive escaping.
  a.Add("a \"quoted\" <key> & more", Variant("line\r\nbreak <tag> & \xE4"));
  // The following entries cover INT32_MIN, the largest uint64, a denormal, a single, NaN, null, an
  // empty variant and an empty key.
  a.Add("neg", Variant::OfInteger(QEL_platform::varInteger, INT32_MIN));
  a.Add("big", Variant(uint64_t{18446744073709551615ull}));
  a.Add("tiny", Variant(5e-324));
  a.Add("single", Variant::OfReal(QEL_platform::varSingle, 0.1));
  a.Add("nan", Variant(std::numeric_limits<double>::quiet_NaN()));
  a.Add("cur", Variant::OfInteger(QEL_platform::varCurrency, -7));
  a.Add("flag", Variant(false));
  a.Add("null", Variant::Null());
  a.Add("empty", Variant());
  a.Add("", Variant(""));
  QEL_platform::TStringStream s;
  a.WriteToXMLStream(s, true, "set1");
  s.SetPosition(0);
  TAssocArray b;
  b.SetIgnoreCase(false);
  ASSERT_TRUE(b.ReadFromXMLStream(s, "set1"));
  // The reader stops after the closing tag, so at most a line break is left unread.
  EXPECT_GE(s.Position(), s.Size() - 2);  // after the closing tag
  ASSERT_EQ(b.NumEntries(), a.NumEntries());
  for (int32_t i = 1; i <= a.NumEntries(); ++i) {
    EXPECT_EQ(b.GetKeys(i), a.GetKeys(i));
    EXPECT_TRUE(b.GetValues(i) == a.GetValues(i)) << a.GetKeys(i);
  }
  EXPECT_EQ(b.Resolve("a \"quoted\" <key> & more").AsString(), "line\r\nbreak <tag> & \xE4");

  // The prefix "x\n" is skipped by starting at position 2, so a failed read must restore position
  // 2, not 0.
  const std::string head = "x\n<assocarray sig=\"QELKitset\" vers=\"1.0\" id=\"b\">\n";
  // Each body breaks one rule of the reader in turn: a count above the entries given, a value
  // FromText refuses, an unknown kind, trailing text in a value, a bad escape, an entry before the
  // count, no closing tag, and a negative count.
  for (const std::string body : {
           "<numentries>2</numentries><assoc key=\"k\" type=3>1</assoc></assocarray>",
           "<numentries>1</numentries><assoc key=\"k\" type=3>99999999999</assoc></assocarray>",
           "<numentries>1</numentries><assoc key=\"k\" type=999>1</assoc></assocarray>",
           "<numentries>1</numentries><assoc key=\"k\" type=5>1.5x</assoc></assocarray>",
           "<numentries>1</numentries><assoc key=\"&bad\" type=1></assoc></assocarray>",
           "<assoc key=\"k\" type=3>1</assoc><numentries>1</numentries></assocarray>",
           "<numentries>1</numentries><assoc key=\"k\" type=3>1</assoc>",
           "<numentries>-1</numentries></assocarray>",
       }) {
    QEL_platform::TStringStream bad(head + body);
    bad.SetPosition(2);
    EXPECT_FALSE(b.ReadFromXMLStream(bad, "b")) << body;
    EXPECT_EQ(bad.Position(), 2);
    // b still holds the entries read earlier: a refused read replaces nothing.
    EXPECT_EQ(b.NumEntries(), a.NumEntries());
  }
}

TEST(IndexOfNearestArrayValue, RealsAndIntegersWithoutOverflow) {
  // The distances are 1.5, 0.5 and 0.5, so the tie goes to the lower index, 1.
  EXPECT_EQ(IndexOfNearestArrayValue(2.5, {1, 2, 3}), 1);
  EXPECT_EQ(IndexOfNearestArrayValue(2.5, {}), -1);
  // The distances are infinity and 1.7e308, and both reach uc_MaxDouble, so no index is chosen.
  EXPECT_EQ(IndexOfNearestArrayValue(0.0, {std::numeric_limits<double>::infinity(), 1.7e308}), -1);
  // The distances are 4, 2 and 2, so the tie again goes to index 1.
  EXPECT_EQ(IndexOfNearestArrayValue(-1.0, {3, 1, -3}), 1);
  // Both distances are 1, so the tie picks index 0.
  EXPECT_EQ(IndexOfNearestArrayValue(int32_t{2}, std::vector<int32_t>{1, 3}), 0);
  EXPECT_EQ(IndexOfNearestArrayValue(int32_t{5}, std::vector<int32_t>{}), -1);
  // |a - b| up to 2^32 - 1: a 32-bit difference would wrap and pick wrongly.
  EXPECT_EQ(IndexOfNearestArrayValue(INT32_MIN, std::vector<int32_t>{INT32_MAX, INT32_MIN + 1}), 1);
  // The distances are 2^32 - 1 and 2^31 - 1, so index 1 wins.
  EXPECT_EQ(IndexOfNearestArrayValue(INT32_MAX, std::vector<int32_t>{INT32_MIN, 0}), 1);
  // A lone element is chosen even at the largest possible distance.
  EXPECT_EQ(IndexOfNearestArrayValue(INT32_MIN, std::vector<int32_t>{INT32_MAX}), 0);
}

}  // namespace
}  // namespace QEL_dstruct
