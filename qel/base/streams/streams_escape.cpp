/*
 * Converts text to and from the entity form used in the tagged text format. Escaping replaces
 * markup characters and control bytes. Unescaping walks the text, decodes each entity between "&"
 * and ";", and refuses anything it cannot decode.
 */
#include <qel/base/streams/streams_escape.h>

#include <cstring>

namespace QEL_streams {

std::string EscapeXMLText(const std::string& Text) {
  std::string out;
  // Reserves an eighth more room for the longer entities.
  out.reserve(Text.size() + Text.size() / 8);
  for (char ch : Text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // For example, byte 13 becomes "&#13;", which keeps the escaped text on one line.
        if (c < 32 || c == 127) out += "&#" + std::to_string(c) + ";";
        else out += ch;
    }
  }
  return out;
}

bool UnescapeXMLText(const std::string& Text, std::string& Out) {
  Out.clear();
  Out.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (c == '<') return false;
    if (c != '&') {
      Out += c;
      continue;
    }
    const size_t end = Text.find(';', i + 1);
    // From "&" to ";" may span at most 8 positions, so "&#x0041;" (7) passes.
    if (end == std::string::npos || end - i > 8) return false;
    const std::string name = Text.substr(i + 1, end - i - 1);
    if (name == "amp") Out += '&';
    else if (name == "lt") Out += '<';
    else if (name == "gt") Out += '>';
    else if (name == "quot") Out += '"';
    else if (name == "apos") Out += '\'';
    else if (name.size() >= 2 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string digits = name.substr(hex ? 2 : 1);
      // At most three digits, so "&#0065;" is refused; decimal values up to 999 pass this check
      // and are then limited to 255.
      if (digits.empty() || digits.size() > 3) return false;
      int value = 0;
      for (char d : digits) {
        int v;
        if (d >= '0' && d <= '9') v = d - '0';
        else if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
        else return false;
        value = value * (hex ? 16 : 10) + v;
      }
      if (value > 255) return false;
      Out += static_cast<char>(value);
    } else {
      return false;
    }
    // Moves i to the ";", and the loop's ++i then steps past it.
    i = end;
  }
  return true;
}

}  // namespace QEL_streams
