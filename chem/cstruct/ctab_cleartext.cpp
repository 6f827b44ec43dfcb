// The library's clear-text connection tables: CONTAB and CTABG.
#include <qel/chem/cstruct/ctab_files.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <istream>
#include <ostream>

namespace QEL_cstruct {

namespace {

// Searches for "/" and a word (up to and including the first blank, at
// most eight characters kept) that contains Key. False at the end.
bool FindKeyword(std::istream& In, const std::string& Key) {
  // Each '/' starts a word, read until the next '/', a blank or EOF; at most eight characters are
  // kept. Only a word ended by a blank is tested. "/CONTAB 3 1" matches and leaves the stream just
  // after the blank, at the counts. A word ended by '/' restarts the scan at that slash.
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
  // Leading blanks, tabs, CRs and newlines are skipped, so numbers may run across lines.
  while ((c = In.get()) != EOF && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
  }
  while (c != EOF && c != ' ' && c != '\t' && c != '\n' && c != '\r') {
    T += char(c);
    c = In.get();
  }
  // The terminator is put back, so after the counts SkipLine still consumes the rest of that line.
  if (c != EOF) In.unget();
  return !T.empty();
}

bool Int(std::istream& In, int64_t& V) {
  std::string t;
  if (!Token(In, t)) return false;
  // A leading '+' is skipped because from_chars does not accept it. The whole token must parse, so
  // "12a", a lone "+" and an out-of-range value all fail.
  const char* b = t.data() + (t[0] == '+' ? 1 : 0);
  const auto r = std::from_chars(b, t.data() + t.size(), V);
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

bool Real(std::istream& In, double& V) {
  std::string t;
  if (!Token(In, t)) return false;
  const char* b = t.data() + (t[0] == '+' ? 1 : 0);
  const auto r = std::from_chars(b, t.data() + t.size(), V);
  // Besides a full parse, the value must be finite and below 1e30 in magnitude, so "inf" and "nan"
  // tokens are rejected.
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

// This always returns false, so a caller can write `return Fail(...)`.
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
      // Beyond the pairing check, a neighbour number above the atom count, a bond to the atom
      // itself, or a stored type of 0 also fails.
      if (b > t.NAtoms() || b == a || t.CheckConnect(b, a) != t.GetTypConn(a, k) || t.GetTypConn(a, k) == 0)
        return false;
    }
  return true;
}

// Body of either layout. Slots: 10 and variable for CONTAB, 8 fixed for CTABG.
bool ReadBody(TCTab& Tab, std::istream& In, bool Ctabg, std::string* Message) {
  // L is the number of lines after the keyword line and N the atom count; anything else on the
  // keyword line is dropped.
  int64_t L = 0, N = 0;
  if (!Int(In, L) || !Int(In, N)) return Fail(Message, "no counts after the keyword");
  SkipLine(In);
  if (L <= 0) return Fail(Message, "no table (count " + std::to_string(L) + ")");
  if (N < 0 || N > MaxAtoms) return Fail(Message, std::to_string(N) + " atoms; the table holds 0.." + std::to_string(MaxAtoms));
  TCTab t;
  std::string name;
  // The name lines are what remains of L after the atom records, counted as two lines per atom for
  // CONTAB and one for CTABG, matching what the writers put in L. For example, CONTAB with L=7 and
  // N=3 gives one name line. Each name line loses its first character, and the lines are joined
  // with no separator.
  for (int64_t k = L - (Ctabg ? 1 : 2) * N; k > 0; --k) {
    if (!In) return Fail(Message, "the input ends in the name lines");
    const std::string s = Line(In);
    if (s.size() > 1) name += s.substr(1);
  }
  for (int64_t i = 1; i <= N; ++i) {
    const std::string where = "atom record " + std::to_string(i) + ": ";
    // CTABG has no serial, no z coordinate and no slot count, so n is fixed at 8 and z stays 0.
    // The CONTAB serial is read but not checked.
    int64_t serial = 0, z = 0, w = 0, attr = 0, q = 0, n = Ctabg ? 8 : 0;
    double x[3] = {0, 0, 0};
    if ((!Ctabg && !Int(In, serial)) || !Int(In, z) || !Int(In, w) || !Int(In, attr) || !Int(In, q) ||
        !Real(In, x[0]) || !Real(In, x[1]) || (!Ctabg && (!Real(In, x[2]) || !Int(In, n))))
      return Fail(Message, where + "unreadable or missing number");
    if (z < 1 || z > 103 || w < 0 || w > QEL_cform::MaxIsotopeMass || attr < 0 || attr > 255 || q < -127 ||
        q > 127 || n < 0 || n > MaxConn)
      return Fail(Message, where + "value out of range");
    CTElem e;
    e.AtNum = uint8_t(z);
    e.AtWeight = uint16_t(w);
    e.Attributes = uint8_t(attr);
    e.Charge = int8_t(q);
    for (int k = 0; k < 3; ++k) e.Coords[size_t(k)] = float(x[k]);
    int64_t v = 0;
    // The first n values are neighbours and the next n are bond types. For n=2 the values "3 5 1
    // 2" give Conn = {3,5} and BondType = {1,2}. With n=0 nothing is read.
    for (int64_t k = 0; k < 2 * n; ++k) {
      if (!Int(In, v)) return Fail(Message, where + "unreadable or missing connection");
      if (v < 0 || v > MaxAtoms || (k >= n && v > 255)) return Fail(Message, where + "connection out of range");
      (k < n ? e.Conn : e.BondType)[size_t(k % n)] = uint8_t(v);
    }
    // The atoms go into the local t, and Tab is overwritten only after every check passes, so any
    // failure leaves Tab untouched.
    if (!t.AddAtom(e)) return Fail(Message, where + "table full");
  }
  if (!Symmetric(t)) return Fail(Message, "connections do not pair up");
  t.SetStrucName(name);
  Tab.CopyFrom(t);
  return true;
}

// This gives the shortest %g text, at 1 to 17 digits, that reads back to the same float, since
// coordinates are stored as floats. For 1.5f, p=1 gives "2" (no match) and p=2 gives "1.5".
std::string Num(double v) {
  char buf[32];
  for (int p = 1; p <= 17; ++p) {
    std::snprintf(buf, sizeof buf, "%.*g", p, v);
    if (float(std::strtod(buf, nullptr)) == float(v)) break;
  }
  return buf;
}

// The occupied slots of atom a as " b1 b2 ..." and " t1 t2 ..."; their number.
int32_t Connections(const TCTab& Tab, int32_t a, std::string& Conn, std::string& Types) {
  // This appends to Conn and Types without clearing them, and skips empty slots, so the listed
  // slots are packed.
  int32_t n = 0;
  for (int32_t k = 1; k <= MaxConn; ++k)
    if (Tab.GetConnTo(a, k) != 0) {
      ++n;
      Conn += " " + std::to_string(Tab.GetConnTo(a, k));
      Types += " " + std::to_string(Tab.GetTypConn(a, k));
    }
  return n;
}

// The leading blank is there because the reader drops each name line's first character.
std::string NameLines(const std::string& Name) { return Name.empty() ? "" : " " + Name + "\n"; }

}  // namespace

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
  // With no atoms and no name, the single blank line supplies the one line that L=1 promises.
  s += Tab.NAtoms() == 0 && names == 0 ? " \n" : NameLines(Tab.StrucName());
  for (int32_t a = 1; a <= Tab.NAtoms(); ++a) {
    s += std::to_string(a) + " " + std::to_string(Tab.GetAtNum(a)) + " " + std::to_string(Tab.GetAtWeight(a)) + " " +
         std::to_string(Tab.GetAttrib(a)) + " " + std::to_string(Tab.GetCharge(a)) + " " + Num(Tab.GetCoords(a, 1)) +
         " " + Num(Tab.GetCoords(a, 2)) + " " + Num(Tab.GetCoords(a, 3));
    std::string conn, types;
    const int32_t n = Connections(Tab, a, conn, types);
    // Each row holds the serial, then the atom fields, the three coordinates, the slot count, all
    // the neighbours and then all the types, in the order ReadBody reads them.
    s += " " + std::to_string(n) + conn + types + "\n";
  }
  Out << s;
}

bool WriteToClearTextFileCTABG(const TCTab& Tab, std::ostream& Out) {
  // Nothing is written when an atom has more than 8 bonds or a non-zero z, because the layout has
  // eight slots and two coordinates.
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
    // The row is padded to exactly eight slots with zeros, because the reader takes eight of each.
    // Zero neighbours are then skipped by Symmetric.
    for (; n < 8; ++n) {
      conn += " 0";
      types += " 0";
    }
    s += conn + types + "\n";
  }
  Out << s;
  return true;
}

}  // namespace QEL_cstruct
