// The library's clear-text connection tables: CONTAB, CTABG and MOLCONNX.
#include <qel/chem/cstruct/ctab_files.h>

#include <qel/chem/cdata/cdata.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>

namespace QEL_cstruct {

namespace {

// Searches for "/" and a word (up to and including the first blank, at
// most eight characters kept) that contains Key. False at the end.
bool FindKeyword(std::istream& In, const std::string& Key) {
  // After a '/', characters are collected until another '/', a blank or the end, keeping at most
  // eight, the blank included. A '/' restarts the word. On success the stream stands just after
  // the blank, where the counts begin.
  int c = In.get();
  while (c != EOF) {
    if (c != '/') {
      c = In.get();
      continue;
    }
    std::string word;
    while ((c = In.get()) != EOF && c != '/') {
      if (word.size() < 8) word += char(c);
      if (c == ' ') break;
    }
    if (c == ' ' && word.find(Key) != std::string::npos) return true;
  }
  return false;
}

// Free-format numbers: a token of non-blank characters.
bool Token(std::istream& In, std::string& T) {
  T.clear();
  int c;
  // Skips blanks, tabs and line ends, then reads up to the next one. The delimiter is put back so
  // that SkipLine still finds the line end.
  while ((c = In.get()) != EOF && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
  }
  while (c != EOF && c != ' ' && c != '\t' && c != '\n' && c != '\r') {
    T += char(c);
    c = In.get();
  }
  if (c != EOF) In.unget();
  return !T.empty();
}

bool Int(std::istream& In, int64_t& V) {
  std::string t;
  if (!Token(In, t)) return false;
  // A leading '+' is stepped over because from_chars does not accept it. The whole token must
  // parse, so "12x" fails.
  const char* b = t.data() + (t[0] == '+' ? 1 : 0);
  const auto r = std::from_chars(b, t.data() + t.size(), V);
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

bool Real(std::istream& In, double& V) {
  std::string t;
  if (!Token(In, t)) return false;
  const char* b = t.data() + (t[0] == '+' ? 1 : 0);
  const auto r = std::from_chars(b, t.data() + t.size(), V);
  // Also rejects infinities, NaN and magnitudes of 1e30 or more.
  return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(V) && std::fabs(V) < 1e30;
}

void SkipLine(std::istream& In) {
  int c;
  while ((c = In.get()) != EOF && c != '\n') {
  }
}

std::string Line(std::istream& In) {
  std::string s;
  std::getline(In, s);
  while (!s.empty() && s.back() == '\r') s.pop_back();
  return s;
}

// Stores Text only if Message is non-null. It always returns false, so callers can write `return
// Fail(...)`.
bool Fail(std::string* Message, const std::string& Text) {
  if (Message) *Message = Text;
  return false;
}

// Every bond must stand at both ends with the same type, as the writers put it.
bool Symmetric(const TCTab& t) {
  for (int32_t a = 1; a <= t.NAtoms(); ++a)
    for (int32_t k = 1; k <= MaxConn; ++k) {
      const int32_t b = t.GetConnTo(a, k);
      if (b == 0) continue;
      // Fails on a neighbour index past the last atom, a self bond, a zero type, or a type that
      // differs from the one seen at the other end.
      if (b > t.NAtoms() || b == a || t.CheckConnect(b, a) != t.GetTypConn(a, k) || t.GetTypConn(a, k) == 0)
        return false;
    }
  return true;
}

// Body of either layout. Slots: 10 and variable for CONTAB, 8 fixed for CTABG.
bool ReadBody(TCTab& Tab, std::istream& In, bool Ctabg, std::string* Message) {
  int64_t L = 0, N = 0;
  // L counts the lines after the header. Atom records count 2 each in CONTAB and 1 each in CTABG,
  // and the rest are name lines. Anything after the two counts on the header line is skipped.
  if (!Int(In, L) || !Int(In, N)) return Fail(Message, "no counts after the keyword");
  SkipLine(In);
  if (L <= 0) return Fail(Message, "no table (count " + std::to_string(L) + ")");
  if (N < 0 || N > MaxAtoms) return Fail(Message, std::to_string(N) + " atoms; the table holds 0.." + std::to_string(MaxAtoms));
  TCTab t;
  std::string name;
  // Each name line loses its first character, the blank the writers put there. The remaining parts
  // are joined without separators.
  for (int64_t k = L - (Ctabg ? 1 : 2) * N; k > 0; --k) {
    if (!In) return Fail(Message, "the input ends in the name lines");
    const std::string s = Line(In);
    if (s.size() > 1) name += s.substr(1);
  }
  for (int64_t i = 1; i <= N; ++i) {
    const std::string where = "atom record " + std::to_string(i) + ": ";
    int64_t serial = 0, z = 0, w = 0, attr = 0, q = 0, n = Ctabg ? 8 : 0;
    double x[3] = {0, 0, 0};
    // Records are free format and may span lines. CONTAB reads serial, Z, weight, attributes,
    // charge, x, y, z, slot count n, then n neighbours and n bond types. CTABG has no serial and
    // no z, and always eight slots. The serial is read but not checked.
    if ((!Ctabg && !Int(In, serial)) || !Int(In, z) || !Int(In, w) || !Int(In, attr) || !Int(In, q) ||
        !Real(In, x[0]) || !Real(In, x[1]) || (!Ctabg && (!Real(In, x[2]) || !Int(In, n))))
      return Fail(Message, where + "unreadable or missing number");
    if (z < 0 || z > 103 || w < 0 || w > QEL_cform::MaxIsotopeMass || attr < 0 || attr > 255 || q < -127 ||
        q > 127 || n < 0 || n > MaxConn)
      return Fail(Message, where + "value out of range");
    // Atomic number 0 is an atom without an element ("*" of the neighbour
    // list), which the writers write as such.
    CTElem e;
    e.AtNum = uint8_t(z);
    e.AtWeight = uint16_t(w);
    e.Attributes = uint8_t(attr);
    e.Charge = int8_t(q);
    for (int k = 0; k < 3; ++k) e.Coords[size_t(k)] = float(x[k]);
    int64_t v = 0;
    for (int64_t k = 0; k < 2 * n; ++k) {
      if (!Int(In, v)) return Fail(Message, where + "unreadable or missing connection");
      // The first n values go to Conn and the next n to BondType, at index k % n. Only bond types
      // are limited to 255 here.
      if (v < 0 || v > MaxAtoms || (k >= n && v > 255)) return Fail(Message, where + "connection out of range");
      (k < n ? e.Conn : e.BondType)[size_t(k % n)] = uint8_t(v);
    }
    if (!t.AddAtom(e)) return Fail(Message, where + "table full");
  }
  // The table is built in a local copy, so Tab changes only after all checks pass.
  if (!Symmetric(t)) return Fail(Message, "connections do not pair up");
  t.SetStrucName(name);
  Tab.CopyFrom(t);
  return true;
}

// The shortest decimal that reads back to the same single-precision value;
// whole numbers (the rescaled MDL coordinates) in plain digits.
std::string Num(double v) {
  char buf[48];
  if (v == std::trunc(v) && std::fabs(v) < 1e15) {
    // Mapping -0 to 0.0 avoids writing "-0".
    std::snprintf(buf, sizeof buf, "%.0f", v == 0 ? 0.0 : v);
    return buf;
  }
  // Tries 1 to 17 significant digits. 0.1f, stored as 0.100000001..., already reads back equal at
  // one digit and is written "0.1".
  for (int p = 1; p <= 17; ++p) {
    std::snprintf(buf, sizeof buf, "%.*g", p, v);
    if (float(std::strtod(buf, nullptr)) == float(v)) break;
  }
  return buf;
}

// The occupied slots of atom a as " b1 b2 ..." and " t1 t2 ..."; their number.
int32_t Connections(const TCTab& Tab, int32_t a, std::string& Conn, std::string& Types) {
  int32_t n = 0;
  for (int32_t k = 1; k <= MaxConn; ++k)
    if (Tab.GetConnTo(a, k) != 0) {
      ++n;
      Conn += " " + std::to_string(Tab.GetConnTo(a, k));
      Types += " " + std::to_string(Tab.GetTypConn(a, k));
    }
  // Appends to Conn and Types, and returns the number of occupied slots.
  return n;
}

// The leading blank is the character ReadBody drops from each name line.
std::string NameLines(const std::string& Name) { return Name.empty() ? "" : " " + Name + "\n"; }

// The tokens of one line, in order.
class TLineTokens {
 public:
  // Keeps each field list within one line, so a short line cannot take tokens from the next.
  explicit TLineTokens(const std::string& Line) : in_(Line) {}
  bool Int(int64_t& V) { return QEL_cstruct::Int(in_, V); }
  bool Real(double& V) { return QEL_cstruct::Real(in_, V); }
  bool Word(std::string& W) { return Token(in_, W); }
  bool AtEnd() {
    std::string rest;
    // Consumes a token if one is left. Callers use it only as the final check.
    return !Token(in_, rest);
  }

 private:
  std::istringstream in_;
};

bool ReadMolConnXAtom(TCTab& t, const std::string& Line, int64_t Number, int64_t Atoms, std::string* Message) {
  const std::string where = "MOLCONNX atom line " + std::to_string(Number) + ": ";
  TLineTokens tok(Line);
  int64_t a = 0, q = 0, w = 0, n = 0;
  std::string sym;
  double x[3] = {0, 0, 0};
  if (!tok.Int(a) || !tok.Word(sym) || !tok.Real(x[0]) || !tok.Real(x[1]) || !tok.Real(x[2]) || !tok.Int(q) ||
      !tok.Int(w) || !tok.Int(n))
    return Fail(Message, where + "unreadable or missing field");
  // Atom numbers must run 1, 2, 3... in line order.
  if (a != Number) return Fail(Message, where + "atom number " + std::to_string(a) + " out of order");
  // "*" stands for an atom without an element. Any other symbol that maps to 0 is refused.
  const int32_t z = sym == "*" ? 0 : QEL_CData::AtomicNumber(sym);
  if (z == 0 && sym != "*") return Fail(Message, where + "unknown element symbol '" + sym + "'");
  if (q < -127 || q > 127 || w < 0 || w > QEL_cform::MaxIsotopeMass || n < 0 || n > MaxConn)
    return Fail(Message, where + "value out of range");
  CTElem e;
  e.AtNum = uint8_t(z);
  e.AtWeight = uint16_t(w);
  e.Charge = int8_t(q);
  for (size_t k = 0; k < 3; ++k) e.Coords[k] = float(x[k]);
  for (size_t k = 0; k < size_t(n); ++k) {
    int64_t b = 0, type = 0;
    if (!tok.Int(b) || !tok.Int(type)) return Fail(Message, where + "unreadable or missing neighbour");
    // A neighbour must lie in 1..Atoms and differ from the atom itself, with a bond type of
    // 1..255. Duplicates are caught just below.
    if (b < 1 || b > Atoms || b == a || type < 1 || type > 255)
      return Fail(Message, where + "neighbour or bond order out of range");
    for (size_t j = 0; j < k; ++j)
      if (e.Conn[j] == b) return Fail(Message, where + "neighbour " + std::to_string(b) + " listed twice");
    e.Conn[k] = uint8_t(b);
    e.BondType[k] = uint8_t(type);
  }
  // Extra tokens after the declared neighbour pairs make the line invalid.
  if (!tok.AtEnd()) return Fail(Message, where + "more fields than its neighbour count");
  if (!t.AddAtom(e)) return Fail(Message, where + "table full");
  return true;
}

}  // namespace

// For a stream already positioned after the /CONTAB keyword.
bool ReadConnTabBody(TCTab& Tab, std::istream& In, std::string* Message) {
  return ReadBody(Tab, In, false, Message);
}

bool ReadFromClearTextFile(TCTab& Tab, std::istream& In, std::string* Message) {
  if (!FindKeyword(In, "CONTAB")) return Fail(Message, "no /CONTAB keyword");
  return ReadBody(Tab, In, false, Message);
}

bool ReadFromClearTextFileCTABG(TCTab& Tab, std::istream& In, std::string* Message) {
  if (!FindKeyword(In, "CTABG")) return Fail(Message, "no /CTABG keyword");
  return ReadBody(Tab, In, true, Message);
}

void WriteToClearTextFile(const TCTab& Tab, std::ostream& Out) {
  const int32_t names = Tab.StrucName().empty() ? 0 : 1;
  // An empty table needs L > 0 to be read at all: one (possibly empty) name line.
  const int32_t L = 2 * Tab.NAtoms() + (Tab.NAtoms() == 0 ? 1 : names);
  std::string s = "/CONTAB " + std::to_string(L) + " " + std::to_string(Tab.NAtoms()) + "\n";
  s += Tab.NAtoms() == 0 && names == 0 ? " \n" : NameLines(Tab.StrucName());
  for (int32_t a = 1; a <= Tab.NAtoms(); ++a) {
    s += std::to_string(a) + " " + std::to_string(Tab.GetAtNum(a)) + " " + std::to_string(Tab.GetAtWeight(a)) + " " +
         std::to_string(Tab.GetAttrib(a)) + " " + std::to_string(Tab.GetCharge(a)) + " " + Num(Tab.GetCoords(a, 1)) +
         " " + Num(Tab.GetCoords(a, 2)) + " " + Num(Tab.GetCoords(a, 3));
    std::string conn, types;
    const int32_t n = Connections(Tab, a, conn, types);
    // Writes the slot count, then all neighbours, then all bond types, matching the order ReadBody
    // expects.
    s += " " + std::to_string(n) + conn + types + "\n";
  }
  Out << s;
}

bool WriteToClearTextFileCTABG(const TCTab& Tab, std::ostream& Out) {
  for (int32_t a = 1; a <= Tab.NAtoms(); ++a)
    if (Tab.GetNBonds(a) > 8 || Tab.GetCoords(a, 3) != 0) return false;
  const int32_t names = Tab.StrucName().empty() ? 0 : 1;
  const int32_t L = Tab.NAtoms() + (Tab.NAtoms() == 0 ? 1 : names);
  std::string s = "/CTABG " + std::to_string(L) + " " + std::to_string(Tab.NAtoms()) + "\n";
  s += Tab.NAtoms() == 0 && names == 0 ? " \n" : NameLines(Tab.StrucName());
  for (int32_t a = 1; a <= Tab.NAtoms(); ++a) {
    s += std::to_string(Tab.GetAtNum(a)) + " " + std::to_string(Tab.GetAtWeight(a)) + " " +
         std::to_string(Tab.GetAttrib(a)) + " " + std::to_string(Tab.GetCharge(a)) + " " + Num(Tab.GetCoords(a, 1)) +
         " " + Num(Tab.GetCoords(a, 2));
    std::string conn, types;
    int32_t n = Connections(Tab, a, conn, types);
    // Empty slots are padded with zeros up to eight neighbours and eight types.
    for (; n < 8; ++n) {
      conn += " 0";
      types += " 0";
    }
    s += conn + types + "\n";
  }
  Out << s;
  return true;
}

namespace {

// One table after blank lines; Ended tells whether its END line was read.
bool ReadMolConnXTable(TCTab& Tab, std::istream& In, int32_t* Ident, std::string* Message, bool& Started,
                       bool& Ended) {
  std::string line;
  // Blank lines between tables are allowed; anything else must be a header.
  do {
    // At the end of input, Started stays false, so the caller does not skip anything.
    if (!In || In.peek() == EOF) return Fail(Message, "no MOLCONNX table");
    line = Line(In);
  } while (line.find_first_not_of(" \t") == std::string::npos);
  Started = true;
  // Ended is updated after every line read, so the caller's skip loop never reads past this
  // table's END.
  Ended = line == "END";
  TLineTokens head(line);
  std::string key;
  int64_t id = 0, na = 0, nb = 0, cas = 0;
  // The header must be exactly "MOLCONNX id atoms bonds cas", with no extra tokens.
  if (!head.Word(key) || key != "MOLCONNX" || !head.Int(id) || !head.Int(na) || !head.Int(nb) || !head.Int(cas) ||
      !head.AtEnd())
    return Fail(Message, "MOLCONNX header expected: '" + line + "'");
  if (id < INT32_MIN || id > INT32_MAX || na < 0 || na > MaxAtoms || nb < 0 || nb > MaxAtoms * MaxConn / 2 ||
      cas < 0 || cas > INT32_MAX)
    return Fail(Message, "MOLCONNX header out of range: '" + line + "'");
  line = Line(In);
  Ended = line == "END";
  // The line must begin with "NAME", followed by a blank or nothing.
  if (line.rfind("NAME", 0) != 0 || (line.size() > 4 && line[4] != ' '))
    return Fail(Message, "MOLCONNX: NAME line expected");
  TCTab t;
  // A name is one line: carriage returns inside it read as blanks, as the writer puts them.
  std::string name = line.size() > 5 ? line.substr(5) : "";
  std::replace(name.begin(), name.end(), '\r', ' ');
  t.SetStrucName(name);
  // A CAS value of 0 means none. Any other value must pass CheckCASNr before it is stored in
  // formatted form.
  if (cas != 0) {
    if (!TCTab::CheckCASNr(int32_t(cas))) return Fail(Message, "MOLCONNX: invalid CAS number " + std::to_string(cas));
    t.SetCASNr(QEL_CData::FormatCASNr(int32_t(cas)));
  }
  for (int64_t i = 1; i <= na; ++i) {
    if (!In || In.peek() == EOF) return Fail(Message, "MOLCONNX: the input ends in the atom lines");
    line = Line(In);
    Ended = line == "END";
    if (!ReadMolConnXAtom(t, line, i, na, Message)) return false;
  }
  Ended = Line(In) == "END";
  if (!Ended) return Fail(Message, "MOLCONNX: END expected after " + std::to_string(na) + " atom lines");
  if (!Symmetric(t)) return Fail(Message, "MOLCONNX: neighbour lists do not pair up");
  int64_t bonds = 0;
  for (int32_t a = 1; a <= t.NAtoms(); ++a) bonds += t.GetNBonds(a);
  // Bonds are counted from both ends, so the total must equal twice the header's bond count.
  if (bonds != 2 * nb)
    return Fail(Message, "MOLCONNX: " + std::to_string(bonds / 2) + " bonds, header says " + std::to_string(nb));
  // Tab and Ident change only after every check has passed.
  Tab.CopyFrom(t);
  if (Ident) *Ident = int32_t(id);
  return true;
}

}  // namespace

bool ReadFromMolConnXFile(TCTab& Tab, std::istream& In, int32_t* Ident, std::string* Message) {
  bool started = false, ended = false;
  if (ReadMolConnXTable(Tab, In, Ident, Message, started, ended)) return true;
  // A refused table is skipped through its END line, so the next call reads the next one.
  while (started && !ended && In && In.peek() != EOF) ended = Line(In) == "END";
  return false;
}

void WriteToMolConnXFile(const TCTab& Tab, int32_t Ident, std::ostream& Out) {
  int32_t bonds = 0;
  for (int32_t a = 1; a <= Tab.NAtoms(); ++a) bonds += Tab.GetNBonds(a);
  std::string name = Tab.StrucName();
  // Line breaks in the name become blanks so that the NAME line stays a single line.
  std::replace_if(name.begin(), name.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  std::string s = "MOLCONNX " + std::to_string(Ident) + " " + std::to_string(Tab.NAtoms()) + " " +
                  std::to_string(bonds / 2) + " " + std::to_string(Tab.CASNumber()) + "\nNAME " + name + "\n";
  for (int32_t a = 1; a <= Tab.NAtoms(); ++a) {
    const int32_t z = Tab.GetAtNum(a);
    // Writes number, symbol ("*" for element 0), x, y, z, charge, weight, neighbour count, then
    // neighbour and bond-type pairs. This is the field order ReadMolConnXAtom expects.
    s += std::to_string(a) + " " + (z ? QEL_CData::CElemSymb(z) : "*") + " " + Num(Tab.GetCoords(a, 1)) + " " +
         Num(Tab.GetCoords(a, 2)) + " " + Num(Tab.GetCoords(a, 3)) + " " + std::to_string(Tab.GetCharge(a)) + " " +
         std::to_string(Tab.GetAtWeight(a)) + " " + std::to_string(Tab.GetNBonds(a));
    for (int32_t k = 1; k <= MaxConn; ++k)
      if (Tab.GetConnTo(a, k) != 0)
        s += " " + std::to_string(Tab.GetConnTo(a, k)) + " " + std::to_string(Tab.GetTypConn(a, k));
    s += "\n";
  }
  Out << s + "END\n";
}

}  // namespace QEL_cstruct
