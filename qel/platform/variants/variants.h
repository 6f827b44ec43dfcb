// Variant: a tagged value of one of the platform's simple kinds, as
// associative containers store them.
//
// The kinds are those the containers meet: empty (a fresh variant), null,
// the signed and unsigned integers of 8, 16, 32 and 64 bits, single and double
// floats, currency (a 64-bit count of ten-thousandths), date (days since
// 1899-12-30 as a double), boolean, byte string and wide string (held here as
// bytes too). A variant is a value: copies are independent.
//
// AsString gives integers in decimal, floats as the shortest text that reads
// back, currency with up to four decimals, dates as their day number, booleans
// "True"/"False", strings as they are, empty and null as "". ToText/FromText
// give an exact text form of every kind for storage: FromText(kind,
// ToText()) restores the value bit for bit.
#pragma once

#include <cstdint>
#include <string>

namespace QEL_platform {

enum TVarType : uint16_t {
  varEmpty = 0x0000,
  varNull = 0x0001,
  varSmallint = 0x0002,  // 16-bit signed
  varInteger = 0x0003,   // 32-bit signed
  varSingle = 0x0004,
  varDouble = 0x0005,
  varCurrency = 0x0006,
  varDate = 0x0007,
  varOleStr = 0x0008,  // wide string
  varBoolean = 0x000B,
  varShortInt = 0x0010,  // 8-bit signed
  varByte = 0x0011,
  varWord = 0x0012,
  varLongWord = 0x0013,
  varInt64 = 0x0014,
  varUInt64 = 0x0015,
  varString = 0x0100,
};

class Variant {
 public:
  Variant() = default;  // empty
  Variant(int32_t Value) : type_(varInteger), int_(Value) {}
  Variant(int64_t Value) : type_(varInt64), int_(Value) {}
  Variant(uint64_t Value) : type_(varUInt64), uint_(Value) {}
  Variant(double Value) : type_(varDouble), real_(Value) {}
  Variant(bool Value) : type_(varBoolean), int_(Value ? 1 : 0) {}
  Variant(const std::string& Value) : type_(varString), text_(Value) {}
  Variant(const char* Value) : type_(varString), text_(Value) {}

  static Variant Null();
  // Integer kinds keep the value cut to their width; varCurrency takes the
  // count of ten-thousandths.
  static Variant OfInteger(TVarType Type, int64_t Value);
  static Variant OfReal(TVarType Type, double Value);  // varSingle, varDouble, varDate
  static Variant OfText(TVarType Type, const std::string& Value);  // varString, varOleStr

  TVarType VarType() const { return type_; }
  bool IsEmpty() const { return type_ == varEmpty; }
  bool IsNull() const { return type_ == varNull; }
  bool IsInteger() const;  // the eight integer kinds
  bool IsReal() const { return type_ == varSingle || type_ == varDouble; }
  bool IsText() const { return type_ == varString || type_ == varOleStr; }

  // Integer and float kinds and currency as a double; every other kind 0.
  double AsNumber() const;
  std::string AsString() const;

  // Exact storage text of the value, and its inverse (false for a text the
  // kind cannot hold, or an unknown kind).
  std::string ToText() const;
  static bool FromText(uint16_t Type, const std::string& Text, Variant& Out);

  bool operator==(const Variant& Other) const;

 private:
  TVarType type_ = varEmpty;
  int64_t int_ = 0;
  uint64_t uint_ = 0;
  double real_ = 0;
  std::string text_;
};

}  // namespace QEL_platform
