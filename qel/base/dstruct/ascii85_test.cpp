#include <qel/base/dstruct/ascii85.h>

#include <gtest/gtest.h>

#include <random>

using namespace QEL_dstruct;
using QEL_platform::TStringStream;

namespace {

std::string Encode(const std::string& data) {
  TStringStream in(data), out;
  EncodeASCII85(in, out);
  return out.DataString();
}

std::string Decode(const std::string& text, int32_t& result) {
  TStringStream in(text), out;
  result = DecodeASCII85(in, out);
  return out.DataString();
}

}  // namespace

TEST(ASCII85, EncodesGroupsAndShortTail) {
  struct Case {
    std::string data, text;
  } cases[] = {
      {"", "~>"},
      {std::string(4, '\0'), "z~>"},
      {"A", "!b~>"},
      {std::string(8, '\0') + "A", "zz!b~>"},
      {"\xFF\xFF\xFF\xFF", "s8W-!~>"},
      {std::string(3, '\0'), "!!!!~>"},  // zeros in a short tail are digits, not "z"
      {"Man ", "9jqo^~>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Encode(c.data), c.text);
    int32_t result;
    EXPECT_EQ(Decode(c.text, result), c.data) << c.text;
    EXPECT_EQ(result, a85Ok);
  }
}

TEST(ASCII85, RoundTripsEveryLengthUpTo64) {
  std::mt19937 rng(85);
  for (size_t n = 0; n <= 64; ++n) {
    for (int trial = 0; trial < 20; ++trial) {
      std::string data(n, '\0');
      for (auto& c : data) c = char(trial % 4 == 0 ? (rng() % 3 == 0 ? 0 : rng()) : rng());
      std::string text = Encode(data);
      int32_t result;
      ASSERT_EQ(Decode(text, result), data) << "length " << n;
      ASSERT_EQ(result, a85Ok);
    }
  }
}

TEST(ASCII85, DecodingRules) {
  struct Case {
    std::string text, data;
    int32_t result;
  } cases[] = {
      {"9j\r\nqo^", "Man ", a85Ok},          // CR and LF are skipped anywhere
      {"9jqo^!b", "Man A", a85Ok},          // no end marker
      {"9jqo^!b~>zzz", "Man A", a85Ok},     // nothing after "~" counts
      {"9jqo^~9jqo^", "Man ", a85Ok},       // a group that starts with "~"
      {"!", "", a85Ok},                     // one lone character gives no byte
      {"s8W-\"", std::string(4, '\0'), a85GroupTooLarge},  // 2^32 does not fit in four bytes
      {"uuuuu", "\x08\x78\x0E\xC4", a85GroupTooLarge},  // low bytes of 85^5 - 1
      {"uu~>", "\x38", a85GroupTooLarge},   // 84 * 85 + 84 does not fit in one byte
      {"9j o^", "", a85BadChar},
      {"9jzo^", "", a85ZInGroup},
      {"9jzo^9j o^", "", a85BadChar},       // the last fault met is reported
  };
  for (const auto& c : cases) {
    int32_t result;
    std::string data = Decode(c.text, result);
    EXPECT_EQ(result, c.result) << c.text;
    if (c.result == a85Ok || c.result == a85GroupTooLarge) {
      EXPECT_EQ(data, c.data) << c.text;
    }
    if (c.result != a85Ok) {
      EXPECT_FALSE(data.empty()) << c.text;  // faulty groups still give bytes
    }
  }
}

TEST(ASCII85, SourceIsLeftAfterTheEndMarker) {
  TStringStream in(std::string("9jqo^~>rest") + std::string(100000, 'x')), out;
  EXPECT_EQ(DecodeASCII85(in, out), a85Ok);
  EXPECT_EQ(in.Position(), 6);
  EXPECT_EQ(out.DataString(), "Man ");

  TStringStream src("\x01\x02\x03\x04\x05"), text;
  src.SetPosition(1);
  EncodeASCII85(src, text);
  int32_t result;
  EXPECT_EQ(Decode(text.DataString(), result), "\x02\x03\x04\x05");
}
