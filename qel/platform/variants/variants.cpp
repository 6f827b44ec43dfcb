/*
 * Implements Variant. Each kind's value is kept in one field: int_ for signed and narrow integers,
 * currency and booleans, uint_ for varUInt64, real_ for floats and dates, and text_ for strings.
 * Fields a kind does not use keep their defaults, which lets operator== compare them all. AsString
 * formats for display, while ToText and FromText form an exact storage pair built on the shortest
 * float text that reads back and a parse that must consume the whole text.
 */
#include <qel/platform/variants/variants.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace QEL_platform {

namespace {

// to_chars without a format gives the shortest digits that read back to the same double, and 32
// bytes hold any such text. NaN and the infinities get words of their own, which ParseReal
// recognises.
std::string Shortest(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Inf" : "-Inf";
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
  return std::string(buffer, result.ptr);
}

template <typename T>
bool ParseWhole(const std::string& s, T& x) {
  // Succeeds only when the text is non-empty and the number spans all of it, so "1.0" fails as an
  // integer and "12x" fails everywhere.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), x);
  return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

bool ParseReal(const std::string& s, double& x) {
  if (s == "NaN") x = std::nan("");
  else if (s == "Inf") x = HUGE_VAL;
  else if (s == "-Inf") x = -HUGE_VAL;
  else return ParseWhole(s, x);
  return true;
}

}  // namespace

Variant Variant::Null() {
  Variant v;
  v.type_ = varNull;
  return v;
}

bool Variant::IsInteger() const {
  switch (type_) {
    case varSmallint: case varInteger: case varShortInt: case varByte:
    case varWord: case varLongWord: case varInt64: case varUInt64:
      return true;
    default:
      return false;
  }
}

Variant Variant::OfInteger(TVarType Type, int64_t Value) {
  Variant v;
  v.type_ = Type;
  switch (Type) {
    // Each cast cuts Value to the kind's width and sign, then widens it back: varByte with 300
    // keeps 44, and varLongWord with 4294967295 stays positive.
    case varShortInt: v.int_ = static_cast<int8_t>(Value); break;
    case varSmallint: v.int_ = static_cast<int16_t>(Value); break;
    case varInteger: v.int_ = static_cast<int32_t>(Value); break;
    case varByte: v.int_ = static_cast<uint8_t>(Value); break;
    case varWord: v.int_ = static_cast<uint16_t>(Value); break;
    case varLongWord: v.int_ = static_cast<uint32_t>(Value); break;
    // varUInt64 is kept in uint_, leaving int_ at 0.
    case varUInt64: v.uint_ = static_cast<uint64_t>(Value); break;
    case varInt64: case varCurrency: v.int_ = Value; break;
    // Booleans are stored as 0 or 1, whatever nonzero value comes in.
    case varBoolean: v.int_ = Value != 0; break;
    // Any kind not listed gives an empty variant.
    default: return Variant();
  }
  return v;
}

Variant Variant::OfReal(TVarType Type, double Value) {
  Variant v;
  if (Type != varSingle && Type != varDouble && Type != varDate) return v;
  v.type_ = Type;
  // varSingle is rounded through float, so 0.1 is stored as the float nearest 0.1, and its text
  // reads back to that same value.
  v.real_ = Type == varSingle ? static_cast<double>(static_cast<float>(Value)) : Value;
  return v;
}

Variant Variant::OfText(TVarType Type, const std::string& Value) {
  Variant v;
  if (Type != varString && Type != varOleStr) return v;
  v.type_ = Type;
  v.text_ = Value;
  return v;
}

double Variant::AsNumber() const {
  // varUInt64 is checked before IsInteger, which counts it too, because its value is in uint_ and
  // int_ is 0.
  if (type_ == varUInt64) return static_cast<double>(uint_);
  if (IsInteger()) return static_cast<double>(int_);
  if (IsReal()) return real_;
  // Currency counts ten-thousandths, so 50000 gives 5.0.
  if (type_ == varCurrency) return static_cast<double>(int_) / 10000.0;
  return 0;
}

std::string Variant::AsString() const {
  switch (type_) {
    case varEmpty: case varNull: return "";
    case varBoolean: return int_ ? "True" : "False";
    case varUInt64: return std::to_string(uint_);
    case varSingle: case varDouble: case varDate: return Shortest(real_);
    case varString: case varOleStr: return text_;
    case varCurrency: {
      // The magnitude is taken in unsigned arithmetic so that the most negative count has one too.
      // For -123456789 the whole part is 12345 and frac is 6789.
      const uint64_t magnitude = int_ < 0 ? 0 - static_cast<uint64_t>(int_) : static_cast<uint64_t>(int_);
      std::string s = std::to_string(magnitude / 10000);
      uint64_t frac = magnitude % 10000;
      if (frac != 0) {
        // Adding 10000 and dropping the leading 1 pads frac to four digits; trailing zeros then
        // go, so frac 500 becomes "0500" and then "05".
        std::string digits = std::to_string(frac + 10000).substr(1);
        digits.erase(digits.find_last_not_of('0') + 1);
        s += "." + digits;
      }
      return int_ < 0 ? "-" + s : s;
    }
    default: return std::to_string(int_);
  }
}

std::string Variant::ToText() const {
  // Currency is stored as its raw count and booleans as 1 or 0, both of which the integer parse in
  // FromText takes back. Other kinds use AsString, whose float text reads back exactly.
  if (type_ == varCurrency) return std::to_string(int_);
  if (type_ == varBoolean) return int_ ? "1" : "0";
  return AsString();
}

bool Variant::FromText(uint16_t Type, const std::string& Text, Variant& Out) {
  const auto type = static_cast<TVarType>(Type);
  switch (type) {
    // Empty and null accept only the empty text.
    case varEmpty: Out = Variant(); return Text.empty();
    case varNull: Out = Null(); return Text.empty();
    case varString: case varOleStr: Out = OfText(type, Text); return true;
    case varSingle: case varDouble: case varDate: {
      double x;
      if (!ParseReal(Text, x)) return false;
      Out = OfReal(type, x);
      return true;
    }
    // varUInt64 is parsed unsigned, because its values above INT64_MAX would not fit the signed
    // parse below.
    case varUInt64: {
      uint64_t u;
      if (!ParseWhole(Text, u)) return false;
      Out = Variant(u);
      return true;
    }
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64: case varCurrency: case varBoolean: {
      int64_t i;
      if (!ParseWhole(Text, i)) return false;
      // OfInteger cuts the parsed value, so a changed int_ means the value did not fit: "256" as
      // varByte stores 0, and "2" as varBoolean stores 1.
      Out = OfInteger(type, i);
      return Out.int_ == i;  // the value fits the kind
    }
  }
  // Any kind not handled above, such as 0x4242, is refused.
  return false;
}

bool Variant::operator==(const Variant& Other) const {
  if (type_ != Other.type_) return false;
  // Floats and dates compare bit for bit, so a NaN equals its own copy and 0.0 differs from -0.0,
  // as a round trip through text must restore the bits.
  if (IsReal() || type_ == varDate)
    return std::memcmp(&real_, &Other.real_, sizeof real_) == 0;
  // Other kinds compare all three remaining fields; fields a kind does not use stay at their
  // defaults, so they match.
  return int_ == Other.int_ && uint_ == Other.uint_ && text_ == Other.text_;
}

}  // namespace QEL_platform
