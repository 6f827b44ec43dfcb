/*
 * Runs one value of each kind, including the extremes of every integer width, through ToText and
 * FromText. It checks that each result equals the original under Variant's bitwise comparison. It
 * then checks AsString and AsNumber on currency, floats and booleans, and a set of texts FromText
 * must refuse.
 */
#include <qel/platform/variants/variants.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace QEL_platform {
namespace {

TEST(Variant, KindsConvertAndStoreExactly) {
  const std::vector<Variant> values = {
      Variant(), Variant::Null(), Variant::OfInteger(varShortInt, -128), Variant::OfInteger(varByte, 255),
      Variant::OfInteger(varSmallint, -32768), Variant::OfInteger(varWord, 65535), Variant(int32_t{-7}),
      Variant::OfInteger(varLongWord, 4294967295), Variant(int64_t{-9223372036854775807 - 1}),
      Variant(uint64_t{18446744073709551615ull}), Variant::OfReal(varSingle, 0.1), Variant(0.1),
      Variant::OfInteger(varCurrency, -123456789), Variant::OfReal(varDate, 45123.25), Variant(true),
      Variant("text"), Variant::OfText(varOleStr, "wide")};
  for (const Variant& v : values) {
    Variant back;
    ASSERT_TRUE(Variant::FromText(v.VarType(), v.ToText(), back)) << v.VarType();
    EXPECT_TRUE(back == v) << v.VarType() << " " << v.ToText();
  }
  // -123456789 ten-thousandths is 12345.6789, while 50000 has no fraction, so no decimal point
  // shows.
  EXPECT_EQ(Variant::OfInteger(varCurrency, -123456789).AsString(), "-12345.6789");
  EXPECT_EQ(Variant::OfInteger(varCurrency, 50000).AsString(), "5");
  EXPECT_EQ(Variant::OfInteger(varByte, 300).AsNumber(), 44);  // cut to the kind's width
  EXPECT_EQ(Variant(0.1).AsString(), "0.1");
  EXPECT_EQ(Variant(false).AsString(), "False");
  Variant out;
  // 256 does not fit a byte, 1.0 is no whole number, 0x4242 is no kind, and null takes only the
  // empty text.
  EXPECT_FALSE(Variant::FromText(varByte, "256", out));
  EXPECT_FALSE(Variant::FromText(varInteger, "1.0", out));
  EXPECT_FALSE(Variant::FromText(0x4242, "1", out));
  EXPECT_FALSE(Variant::FromText(varNull, "x", out));
  EXPECT_TRUE(Variant::FromText(varDouble, "NaN", out) && std::isnan(out.AsNumber()));
}

}  // namespace
}  // namespace QEL_platform
