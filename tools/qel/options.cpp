/*
 * Implements the strict value readers and the table-driven parser declared in options.h. The
 * TOptions constructor walks the arguments once. It matches each option-like argument against the
 * table, takes its value from "=" or from the next argument, and checks it at once with the same
 * reader the typed getters use later. Only the raw text is kept in values_. Int, Real and Size
 * later read that text again against the table's range, and they return their default, or false,
 * when the option was never given.
 */
#include "options.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <qel/platform/system/system.h>
#include <qel/platform/textfile/textfile_numbers.h>

namespace qel_tool {

namespace {

// Builds the range clause of a reader's message: both bounds infinite gives "", Lo=1 with Hi
// infinite gives " of at least 1", and Lo=0, Hi=1 gives " from 0 to 1".
std::string RangeText(double Lo, double Hi) {
  using QEL_platform::ShortestStr;
  if (std::isinf(Lo) && std::isinf(Hi)) return "";
  if (std::isinf(Hi)) return " of at least " + ShortestStr(Lo);
  if (std::isinf(Lo)) return " of at most " + ShortestStr(Hi);
  return " from " + ShortestStr(Lo) + " to " + ShortestStr(Hi);
}

}  // namespace

int64_t ReadInt(const std::string& Text, int64_t Lo, int64_t Hi, const std::string& What) {
  int64_t v = 0;
  // Decimal only: "$10" is no count a user means.
  const bool ok = !Text.empty() && Text.find('$') == std::string::npos &&
                  QEL_platform::ParseIntegerToken(Text, 64, v);
  // Example: ReadInt("0", 1, 100, "--count") throws "--count needs a whole number from 1 to 100,
  // not '0'".
  if (!ok || v < Lo || v > Hi)
    throw TUsageError(What + " needs a whole number" + RangeText(double(Lo), double(Hi)) + ", not '" + Text + "'");
  return v;
}

double ReadReal(const std::string& Text, double Lo, double Hi, const std::string& What) {
  double v = 0;
  // An infinite result is refused even when the range itself is unbounded.
  if (!QEL_platform::ParseRealToken(Text, v) || !std::isfinite(v) || v < Lo || v > Hi)
    throw TUsageError(What + " needs a number" + RangeText(Lo, Hi) + ", not '" + Text + "'");
  return v;
}

void ReadSize(const std::string& Text, int32_t Lo, int32_t Hi, int32_t& Width, int32_t& Height,
              const std::string& What) {
  // The text is split at its first 'x', and each side must be a whole number within Lo..Hi:
  // "640x480" gives 640 and 480, "640" throws, and "640x480x2" fails on the height text "480x2".
  const size_t x = Text.find('x');
  if (x == std::string::npos) throw TUsageError(What + " needs WIDTHxHEIGHT, not '" + Text + "'");
  Width = static_cast<int32_t>(ReadInt(Text.substr(0, x), Lo, Hi, What + " (width)"));
  Height = static_cast<int32_t>(ReadInt(Text.substr(x + 1), Lo, Hi, What + " (height)"));
}

std::string ReadField(const std::string& Text, const std::string& What) {
  if (Text.find_first_of("\t\r\n") != std::string::npos)
    throw TUsageError(What + " may not hold a TAB or a line break");
  // The text comes back unchanged; the call only rejects it.
  return Text;
}

TOptions::TOptions(const TOptionTable& Table, const Args& Arguments) : table_(Table) {
  bool done = false;
  for (size_t i = 0; i < Arguments.size(); ++i) {
    const std::string& a = Arguments[i];
    // An argument is an operand after "--", when it is shorter than two characters, when it does
    // not start with '-', or when its second character is neither '-' nor a letter.
    if (done || a.size() < 2 || a[0] != '-' || (a[1] != '-' && !std::isalpha(static_cast<unsigned char>(a[1])))) {
      // "-" alone and negative numbers ("-12.5") are operands.
      operands_.push_back(a);
      continue;
    }
    if (a == "--") {
      // The "--" itself is consumed, and every later argument is an operand.
      done = true;
      continue;
    }
    const size_t eq = a.find('=');
    // "--scale=2" splits into the name "--scale" and the value "2"; without '=', the whole
    // argument is the name.
    const std::string name = a.substr(0, eq);
    const TOptionSpec* option = nullptr;
    for (const TOptionSpec& s : table_)
      if (s.Name == name) option = &s;
    if (option == nullptr) throw TUsageError("unknown option '" + name + "'");
    std::string value;
    if (option->Kind == TValueKind::Flag) {
      if (eq != std::string::npos) throw TUsageError(name + " takes no value");
    } else if (eq != std::string::npos) {
      value = a.substr(eq + 1);
    } else if (i + 1 < Arguments.size()) {
      // The next argument is taken as the value even when it starts with '-', so "--offset -3"
      // works.
      value = Arguments[++i];
    } else {
      throw TUsageError(name + " needs a value (missing)");
    }
    // Checked now, so a misuse is reported before any work is done.
    switch (option->Kind) {
      // The default bounds are infinite, and converting an infinite double to int64_t is
      // undefined, so they are clamped to ±9.2e18, which lies inside the int64_t range.
      case TValueKind::Int: ReadInt(value, int64_t(std::max(option->Lo, -9.2e18)), int64_t(std::min(option->Hi, 9.2e18)), name); break;
      case TValueKind::Real: ReadReal(value, option->Lo, option->Hi, name); break;
      case TValueKind::Size: {
        int32_t w, h;
        // The size bounds are kept between 1 and 2e9 so that they fit in int32_t.
        ReadSize(value, int32_t(std::max(option->Lo, 1.0)), int32_t(std::min(option->Hi, 2e9)), w, h, name);
        break;
      }
      case TValueKind::Text: ReadField(value, name); break;
      case TValueKind::Flag: break;
    }
    // A repeated option overwrites its earlier value; a flag is stored with empty text, which
    // makes Has true.
    values_[name] = value;
  }
}

const TOptionSpec& TOptions::Entry(const std::string& Name) const {
  for (const TOptionSpec& s : table_)
    if (s.Name == Name) return s;
  throw std::logic_error("option " + Name + " is not in the table");
}

int64_t TOptions::Int(const std::string& Name, int64_t Default) const {
  const auto it = values_.find(Name);
  if (it == values_.end()) return Default;
  const TOptionSpec& s = Entry(Name);
  // The text was checked in the constructor against the same range, so reading it here again gives
  // the same value.
  return ReadInt(it->second, int64_t(std::max(s.Lo, -9.2e18)), int64_t(std::min(s.Hi, 9.2e18)), Name);
}

double TOptions::Real(const std::string& Name, double Default) const {
  const auto it = values_.find(Name);
  if (it == values_.end()) return Default;
  const TOptionSpec& s = Entry(Name);
  return ReadReal(it->second, s.Lo, s.Hi, Name);
}

std::string TOptions::Text(const std::string& Name, const std::string& Default) const {
  const auto it = values_.find(Name);
  return it == values_.end() ? Default : it->second;
}

bool TOptions::Size(const std::string& Name, int32_t& Width, int32_t& Height) const {
  const auto it = values_.find(Name);
  if (it == values_.end()) return false;
  const TOptionSpec& s = Entry(Name);
  ReadSize(it->second, int32_t(std::max(s.Lo, 1.0)), int32_t(std::min(s.Hi, 2e9)), Width, Height, Name);
  return true;
}

std::string OptionHelp(const TOptionTable& Table) {
  std::string out;
  for (const TOptionSpec& s : Table) {
    std::string head = "  " + s.Name;
    switch (s.Kind) {
      case TValueKind::Int: head += " N"; break;
      case TValueKind::Real: head += " X"; break;
      case TValueKind::Text: head += " TEXT"; break;
      case TValueKind::Size: head += " WxH"; break;
      case TValueKind::Flag: break;
    }
    // The name column is padded to 22 characters, or to the name plus two blanks when it is
    // longer: "  --scale X" (11 characters) is padded to 22.
    head.resize(std::max<size_t>(head.size() + 2, 22), ' ');
    out += head + s.Help + "\n";
  }
  return out;
}

}  // namespace qel_tool
