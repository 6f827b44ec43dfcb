/*
 * Holds the byte-level conversions: Latin-1 to and from UTF-8, case mapping, German letter
 * expansion, hex escape resolution and the exchange between code page 850 and Windows-1252. The
 * ASCII-only case functions compare character ranges directly. The Ansi... family, ChangeCase,
 * EqualAnsiStrings and ExpandDiphthongs read kCase, and the code page pair reads kOem. Both are
 * read-only tables built by constexpr functions at compile time, so no setup or call order is
 * needed.
 */
#include <qel/base/stringl/stringl_case.h>

#include <array>
#include <cstdint>

namespace QEL_stringl {

// A byte below 0x80 is copied as it is. Any other byte becomes two: 0xC0 plus its top two bits,
// then 0x80 plus its low six bits, so 0xE9 gives 0xC3 0xA9.
std::string Latin1ToUtf8(const std::string& S) {
  std::string out;
  out.reserve(S.size());
  for (unsigned char c : S) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string Utf8ToLatin1(const std::string& S, char Replacement) {
  std::string out;
  out.reserve(S.size());
  size_t i = 0;
  while (i < S.size()) {
    const unsigned char c = static_cast<unsigned char>(S[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // The length and first bits the lead byte announces; 0 for a byte that
    // cannot start a character (a stray continuation byte, C0, C1, F5..FF).
    const int len = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    // Starts from the payload bits of the lead byte and appends six bits for each continuation
    // byte. The loop stops early at the end of the string or at a byte not of the form 10xxxxxx.
    uint32_t code = len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    int got = 1;
    while (len > 0 && got < len && i + got < S.size() &&
           (static_cast<unsigned char>(S[i + got]) & 0xC0) == 0x80) {
      code = code << 6 | (static_cast<unsigned char>(S[i + got]) & 0x3F);
      ++got;
    }
    if (len == 0 || got < len) {  // malformed: replace the lead byte only
      out += Replacement;
      // Advancing by one byte makes the next pass rescan what followed, so C3 41 gives Replacement
      // and then A instead of swallowing the A.
      ++i;
      continue;
    }
    // Overlong forms never stand for a Latin-1 character: a byte must not
    // slip through in disguise.
    const bool overlong = (len == 3 && code < 0x800) || (len == 4 && code < 0x10000);
    // Only a two-byte sequence led by C2 or C3 can yield a code up to 0xFF. The three-byte E0 83
    // A9 decodes to 0xE9, but it is overlong and so becomes Replacement.
    out += code <= 0xFF && !overlong ? static_cast<char>(code) : Replacement;
    i += static_cast<size_t>(len);
  }
  return out;
}

namespace {

using Table = std::array<uint8_t, 256>;

struct CaseTables {
  Table lower{}, upper{};
};

// Every byte first maps to itself, and pair() then links an upper and a lower code in both tables.
// Bytes outside the pairs, such as digits, signs, ß and µ, therefore come back unchanged from
// either table.
constexpr CaseTables MakeCaseTables() {
  CaseTables t;
  for (int c = 0; c < 256; ++c) t.lower[c] = t.upper[c] = static_cast<uint8_t>(c);
  auto pair = [&t](int up, int low) {
    t.lower[up] = static_cast<uint8_t>(low);
    t.upper[low] = static_cast<uint8_t>(up);
  };
  for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
  // Each Latin-1 capital from 0xC0 to 0xDE sits 32 below its lower case. Skipping 0xD7 also leaves
  // 0xF7 alone, and 0xDF (ß) lies outside the loop.
  for (int c = 0xC0; c <= 0xDE; ++c)
    if (c != 0xD7) pair(c, c + 32);  // 0xD7 and 0xF7 are the multiplication and division signs
  pair(0x8A, 0x9A);                  // S caron
  pair(0x8C, 0x9C);                  // OE ligature
  pair(0x8E, 0x9E);                  // Z caron
  pair(0x9F, 0xFF);                  // Y diaeresis
  return t;
}

constexpr CaseTables kCase = MakeCaseTables();

// Reads a char as 0..255, so bytes from 128 up index the tables instead of going negative where
// char is signed.
uint8_t Byte(char c) { return static_cast<uint8_t>(c); }

// Code page 850 to Windows-1252 for the codes 128..255 (the lower half is
// shared). Generated from the two code pages; unmatched codes paired in order.
constexpr uint8_t kOemToAnsiHigh[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xF8, 0xA3, 0xD8, 0xD7, 0x83,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0xAE, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    0x80, 0x81, 0x82, 0x84, 0x85, 0xC1, 0xC2, 0xC0, 0xA9, 0x86, 0x87, 0x88, 0x89, 0xA2, 0xA5, 0x8A,
    0x8B, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0xE3, 0xC3, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0xA4,
    0xF0, 0xD0, 0xCA, 0xCB, 0xC8, 0x98, 0xCD, 0xCE, 0xCF, 0x99, 0x9A, 0x9B, 0x9C, 0xA6, 0xCC, 0x9D,
    0xD3, 0xDF, 0xD4, 0xD2, 0xF5, 0xD5, 0xB5, 0xFE, 0xDE, 0xDA, 0xDB, 0xD9, 0xFD, 0xDD, 0xAF, 0xB4,
    0xAD, 0xB1, 0x9E, 0xBE, 0xB6, 0xA7, 0xF7, 0xB8, 0xB0, 0xA8, 0xB7, 0xB9, 0xB3, 0xB2, 0x9F, 0xA0,
};

struct OemTables {
  Table to_ansi{}, to_oem{};
};

// ASCII maps to itself. From 128 up, to_ansi copies the array and to_oem is written as its
// inverse, so an ANSI code that the array never names keeps the zero it was initialized with.
constexpr OemTables MakeOemTables() {
  OemTables t;
  for (int c = 0; c < 128; ++c) t.to_ansi[c] = t.to_oem[c] = static_cast<uint8_t>(c);
  for (int c = 128; c < 256; ++c) {
    t.to_ansi[c] = kOemToAnsiHigh[c - 128];
    t.to_oem[kOemToAnsiHigh[c - 128]] = static_cast<uint8_t>(c);
  }
  return t;
}

constexpr OemTables kOem = MakeOemTables();

std::string MapShort(const std::string& S, const Table& table) {
  std::string r = S.substr(0, 255);
  for (char& c : r) c = static_cast<char>(table[Byte(c)]);
  return r;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char LowerCaseChar(char Ch) { return (Ch >= 'A' && Ch <= 'Z') ? static_cast<char>(Ch + 32) : Ch; }
char UpperCaseChar(char Ch) { return (Ch >= 'a' && Ch <= 'z') ? static_cast<char>(Ch - 32) : Ch; }

std::string LowerCase(std::string S) {
  for (char& c : S) c = LowerCaseChar(c);
  return S;
}

std::string UpperCase(std::string S) {
  for (char& c : S) c = UpperCaseChar(c);
  return S;
}

char AnsiLowerCaseChar(char Ch) { return static_cast<char>(kCase.lower[Byte(Ch)]); }
char AnsiUpperCaseChar(char Ch) { return static_cast<char>(kCase.upper[Byte(Ch)]); }

std::string AnsiLowerCase(std::string S) {
  for (char& c : S) c = AnsiLowerCaseChar(c);
  return S;
}

std::string AnsiUpperCase(std::string S) {
  for (char& c : S) c = AnsiUpperCaseChar(c);
  return S;
}

bool IsAnsiUpper(char Ch) { return kCase.lower[Byte(Ch)] != Byte(Ch); }
// 0xDF counts as lower even though the upper table leaves it unchanged; 0xFF counts because the
// table raises it to 0x9F.
bool IsAnsiLower(char Ch) { return kCase.upper[Byte(Ch)] != Byte(Ch) || Byte(Ch) == 0xDF; }

std::string ChangeCase(std::string S) {
  // A byte that is not upper goes through the upper table, which leaves non-letters and ß
  // unchanged.
  for (char& c : S) c = IsAnsiUpper(c) ? AnsiLowerCaseChar(c) : AnsiUpperCaseChar(c);
  return S;
}

bool EqualAnsiStrings(const std::string& A, const std::string& B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (kCase.lower[Byte(A[i])] != kCase.lower[Byte(B[i])]) return false;
  return true;
}

// A digit clears word_start without being raised, so "2nd" stays as written. A byte from 128 up
// also clears it, but UpperCaseChar leaves that byte as it is.
std::string CapitalizeString(std::string S) {
  bool word_start = true;
  for (char& c : S) {
    if (IsAsciiLetter(c) || Byte(c) >= 128) {
      if (word_start) c = UpperCaseChar(c);
      word_start = false;
    } else if (c >= '0' && c <= '9') {
      word_start = false;
    } else {
      word_start = true;
    }
  }
  return S;
}

std::string ExpandDiphthongs(const std::string& S) {
  std::string r;
  r.reserve(S.size() + S.size() / 4);
  for (size_t i = 0; i < S.size(); ++i) {
    switch (Byte(S[i])) {
      case 0xE4: r += "ae"; break;
      case 0xF6: r += "oe"; break;
      case 0xFC: r += "ue"; break;
      case 0xDF: r += "ss"; break;
      case 0xB5: r += 'u'; break;
      case 0xC4:
      case 0xD6:
      case 0xDC: {
        r += Byte(S[i]) == 0xC4 ? 'A' : Byte(S[i]) == 0xD6 ? 'O' : 'U';
        // The next byte decides the spelling: "Äpfel" gives "Aepfel", "ÄPFEL" gives "AEPFEL", and
        // an Ä at the end gives "AE".
        bool next_lower = i + 1 < S.size() && IsAnsiLower(S[i + 1]);
        r += next_lower ? 'e' : 'E';
        break;
      }
      default: r += S[i];
    }
  }
  return r;
}

std::string ProcessHexChars(const std::string& S) {
  std::string r;
  r.reserve(S.size());
  size_t i = 0;
  while (i < S.size()) {
    // A doubled backslash is consumed first, so a doubled backslash followed by "#41" yields one
    // backslash and then "#41" as written. A backslash as the last byte is copied by the
    // fallthrough.
    if (S[i] == '\\' && i + 1 < S.size()) {
      if (S[i + 1] == '\\') {
        r += '\\';
        i += 2;
        continue;
      }
      if (S[i + 1] == '#' && i + 2 < S.size() && HexDigitValue(S[i + 2]) >= 0) {
        int code = HexDigitValue(S[i + 2]);
        i += 3;
        if (i < S.size() && HexDigitValue(S[i]) >= 0) code = code * 16 + HexDigitValue(S[i++]);
        r += static_cast<char>(code);
        continue;
      }
    }
    r += S[i++];
  }
  return r;
}

std::string WinAnsiString(const std::string& S) { return MapShort(S, kOem.to_ansi); }
std::string OEMString(const std::string& S) { return MapShort(S, kOem.to_oem); }

}  // namespace QEL_stringl
