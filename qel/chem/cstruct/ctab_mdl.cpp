// MDL connection-table block, molfile and SD file: readers and writers.
#include <qel/chem/cstruct/ctab_files.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <istream>
#include <ostream>

#include <qel/base/streams/streams_io.h>
#include <qel/chem/cdata/cdata.h>
#include <qel/platform/streams/streams.h>

namespace QEL_cstruct {

// Reads and writes MDL V2000 connection tables in three forms: a bare block (counts line, atoms,
// bonds, property lines), a molfile that puts a three-line header before the block, and an SD
// record that adds data items and ends at "$$$$". All readers take lines through TCTabLineSource,
// which can push one line back so that a record end or a data tag is left for the next step. A
// block is parsed into a scratch table, and Commit copies it into the caller's table only once the
// block has been accepted. ReadMol's outcome (Read, Soft, Refused, Empty) is then handled
// differently by the molfile reader and the SD reader. Writers build the whole text in a string
// (BlockText, MolText) and then send it to a std::ostream or a platform stream; the names listed
// here are the data item names whose first value line ReadDataItems copies into the record's
// property list.
const std::array<const char*, MaxProps> SDPropNames = {
    "MELTP", "BOILP", "DENSI", "REFRX", "LGKOC", "ACCOF", "WAALA", "WAALB", "WSOLU", "DHF0",
    "DFF0",  "LOGKF", "ENTR0", "LOGHY", "DIPOL", "HEATV", "MOLVL", "RETIX", "CRITT", "POLAR"};

// After Unread, the next call hands back the previous line again. If that line was the end of
// input, the call reports false again, so pushing back the end of input is harmless.
bool TCTabLineSource::ReadLine(std::string& Line) {
  if (pushed_) {
    pushed_ = false;
    Line = last_;
    ++line_;
    return !ended_;
  }
  Line.clear();
  if (in_) {
    // A failed getline marks the end; the platform stream path reports the end through eos
    // instead.
    ended_ = !std::getline(*in_, Line);
  } else {
    bool eos = false;
    Line = QEL_streams::ReadLnStream(*stream_, eos, 0);
    // The last line of a stream may lack its line feed; it still counts.
    ended_ = eos && Line.empty();
  }
  // All carriage returns at the end go, so that what is written back with
  // one line end reads back the same.
  while (!Line.empty() && Line.back() == '\r') Line.pop_back();
  // The line is kept even when input has ended, so that Unread followed by ReadLine replays the
  // end.
  last_ = Line;
  if (ended_) return false;
  ++line_;
  return true;
}

namespace {

// Pushing back the end of the input must not count a line.
void UnreadLine(TCTabLineSource& In) {
  In.Unread();
}

// Only spaces and tabs are stripped. An all-blank string gives an empty result.
std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Only ASCII letters are changed; any other byte passes through unchanged.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// Blanks around the marker are tolerated, so " $$$$ " also ends a record.
bool IsRecordEnd(const std::string& line) { return Trim(line) == "$$$$"; }

// A number at the start of Text after blanks: sign, digits, and for a real
// a decimal point and exponent; what follows is ignored. False when there
// is no number (Value 0).
bool ScanReal(std::string_view Text, double& Value) {
  Value = 0;
  size_t i = 0;
  while (i < Text.size() && Text[i] == ' ') ++i;
  size_t start = i;
  // from_chars rejects a leading '+', so the parse starts after it. A '-' is left in place for
  // from_chars to read.
  if (i < Text.size() && Text[i] == '+') start = ++i;
  else if (i < Text.size() && Text[i] == '-') ++i;
  // A lone sign or a letter fails here. For example, " -1.5e3xyz" reads as -1500.
  if (i >= Text.size() || !((Text[i] >= '0' && Text[i] <= '9') || Text[i] == '.')) return false;
  const auto r = std::from_chars(Text.data() + start, Text.data() + Text.size(), Value);
  // An overflow error or an infinite result gives false, with Value set to 0.
  if (r.ec != std::errc() || !std::isfinite(Value)) {
    Value = 0;
    return false;
  }
  return true;
}

// Leading spaces (not tabs) and one '+' are skipped, and digits are read up to the first
// non-digit. For example, "  12ab" gives 12, " +7" gives 7, and a blank field gives false with 0.
bool ScanInt(std::string_view Text, int64_t& Value) {
  Value = 0;
  size_t i = 0;
  while (i < Text.size() && Text[i] == ' ') ++i;
  if (i < Text.size() && Text[i] == '+') ++i;
  const auto r = std::from_chars(Text.data() + i, Text.data() + Text.size(), Value);
  if (r.ec != std::errc()) {
    Value = 0;
    return false;
  }
  return true;
}

// Returns an empty view when the line is too short to reach From; substr shortens a field that
// runs past the line end. The view points into Line, so Line must outlive it.
std::string_view Column(const std::string& Line, size_t From, size_t Width) {
  if (From >= Line.size()) return {};
  return std::string_view(Line).substr(From, Width);
}
// A blank or unreadable field reads as 0. For example, a short counts line yields 0 atoms, which
// the range check then refuses.
int64_t ColumnInt(const std::string& Line, size_t From, size_t Width) {
  int64_t v = 0;
  ScanInt(Column(Line, From, Width), v);
  return v;
}

// Coordinates to whole numbers in 0..32767 (see the header).
void RescaleCoordinates(TCTab& Tab, const std::vector<std::array<double, 3>>& xyz) {
  // Finds the minimum and maximum of each axis over all atoms. ReadBlock always passes at least
  // one atom.
  std::array<double, 3> lo{1e10, 1e10, 1e10}, hi{-1e10, -1e10, -1e10};
  for (const auto& p : xyz)
    for (size_t k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], p[k]);
      hi[k] = std::max(hi[k], p[k]);
    }
  // The scale is whichever is larger: the factor that stretches the x span to 800 or the one that
  // stretches the y span to 600. An axis spanning less than 1e-6 contributes 0, so a single atom
  // ends up at the origin.
  double s = hi[0] - lo[0] > 1e-6 ? 800.0 / (hi[0] - lo[0]) : 0.0;
  const double t = hi[1] - lo[1] > 1e-6 ? 600.0 / (hi[1] - lo[1]) : 0.0;
  if (t > s) s = t;
  // The scale is then reduced until no shifted coordinate on any axis, z included, exceeds 32767.
  // For example, x in 0..2 and y in 0..1 give s = max(400, 600) = 600; a z span of 100 would need
  // 60000, so s drops to 327.67.
  for (const auto& p : xyz)
    for (size_t k = 0; k < 3; ++k)
      if ((p[k] - lo[k]) * s > 32767) s = 32767 / (p[k] - lo[k]);
  for (size_t i = 0; i < xyz.size(); ++i)
    for (size_t k = 0; k < 3; ++k) {
      // Each axis is shifted to start at 0 and rounded; atoms and axes are numbered from 1.
      Tab.SetCoords(int32_t(i + 1), int32_t(k + 1), std::nearbyint((xyz[i][k] - lo[k]) * s));
    }
}

struct TBlockResult {
  bool Ok = false;
  bool Soft = false;  // accepted with query bonds entered as single bonds
  // Holds either the reason for refusal or, when Soft is set, the note about the first query bond.
  std::string Message;
};

// Prefixes the text with the line source's current line count.
std::string At(const TCTabLineSource& In, const std::string& what) {
  return "line " + std::to_string(In.LineNumber()) + ": " + what;
}

// A line of the block; false (and the line left unread when it ends the
// record) when the input or the record ends first.
bool BlockLine(TCTabLineSource& In, std::string& Line) {
  if (!In.ReadLine(Line)) return false;
  if (IsRecordEnd(Line)) {
    UnreadLine(In);
    return false;
  }
  return true;
}

// Property lines after the bonds, through "M  END". Lines that start an SD
// data item or end the record are left unread (old files lack "M  END").
bool ReadPropertyLines(TCTab& Tab, TCTabLineSource& In, TBlockResult& R) {
  bool chgSeen = false, isoSeen = false;
  std::string line;
  while (In.ReadLine(line)) {
    // "M  END" is consumed. A record end or a '>' data line is pushed back so that the SD reader
    // still sees it.
    if (line.rfind("M  END", 0) == 0) return true;
    if (IsRecordEnd(line) || (!line.empty() && line[0] == '>')) {
      UnreadLine(In);
      return true;
    }
    const bool chg = line.rfind("M  CHG", 0) == 0, iso = line.rfind("M  ISO", 0) == 0;
    if (chg || iso) {
      // The entry count sits in columns 7-9, and one line holds at most eight entries.
      const int64_t n = ColumnInt(line, 6, 3);
      if (n < 1 || n > 8) {
        R.Message = At(In, "bad entry count " + std::to_string(n));
        return false;
      }
      // The first M CHG line resets every atom's charge to 0, and the first M ISO line resets
      // every weight to the natural integer weight. From then on, the property lines replace the
      // values from the atom block, so atoms they do not name lose those values.
      if (chg && !chgSeen)
        for (int32_t a = 1; a <= Tab.NAtoms(); ++a) Tab.SetCharge(a, 0);
      if (iso && !isoSeen)
        for (int32_t a = 1; a <= Tab.NAtoms(); ++a) Tab.SetAtWeight(a, QEL_CData::IntAtWeight(Tab.GetAtNum(a)));
      chgSeen |= chg;
      isoSeen |= iso;
      for (int64_t k = 0; k < n; ++k) {
        int64_t a = 0, v = 0;
        // Each entry takes 8 columns: an atom number in a 4-wide field from column 10, then a
        // value in a 4-wide field. For example, "M  CHG  2   3  -1   7   1" gives atom 3 a charge
        // of -1 and atom 7 a charge of +1.
        const bool okA = ScanInt(Column(line, size_t(9 + 8 * k), 4), a);
        const bool okV = ScanInt(Column(line, size_t(13 + 8 * k), 4), v);
        if (!okA || !okV || a < 1 || a > Tab.NAtoms()) {
          R.Message = At(In, "bad atom number in " + line.substr(0, 6));
          return false;
        }
        if (chg) {
          if (v < -15 || v > 15) {
            R.Message = At(In, "charge " + std::to_string(v) + " out of range");
            return false;
          }
          Tab.SetCharge(int32_t(a), int32_t(v));
        } else {
          if (v < 1 || v > QEL_cform::MaxIsotopeMass) {
            R.Message = At(In, "mass number " + std::to_string(v) + " out of range");
            return false;
          }
          Tab.SetAtWeight(int32_t(a), int32_t(v));
        }
      }
    } else if (line.rfind("A  ", 0) == 0 || line.rfind("G  ", 0) == 0) {
      // An alias or group line is followed by exactly one text line, which is skipped.
      In.ReadLine(line);  // the alias text or group abbreviation
    } else if (line.rfind("S  SKP", 0) == 0) {
      // Skips the number of lines named in columns 7-9, stopping early if the input ends.
      for (int64_t k = ColumnInt(line, 6, 3); k > 0 && In.ReadLine(line); --k) {
      }
    }
  }
  // Input that ends without "M  END" is accepted.
  return true;
}

// The block into Tab (a scratch table).
TBlockResult ReadBlock(TCTab& Tab, TCTabLineSource& In) {
  TBlockResult R;
  std::string line;
  if (!BlockLine(In, line)) {
    R.Message = At(In, "the input ends before the counts line");
    return R;
  }
  // The text "V3000" anywhere on the counts line refuses the block.
  if (line.find("V3000") != std::string::npos) {
    R.Message = At(In, "V3000 molfiles are not supported");
    return R;
  }
  // Atom count comes from columns 1-3 and bond count from columns 4-6.
  const int64_t na = ColumnInt(line, 0, 3), nb = ColumnInt(line, 3, 3);
  if (na < 1 || na > MaxAtoms) {
    R.Message = At(In, std::to_string(na) + " atoms; the table holds 1.." + std::to_string(MaxAtoms));
    return R;
  }
  if (nb < 0) {
    R.Message = At(In, "negative bond count");
    return R;
  }
  // The table is cleared only after the counts line has passed its checks.
  Tab.Clear();
  std::vector<std::array<double, 3>> xyz{size_t(na)};
  for (int64_t i = 0; i < na; ++i) {
    if (!BlockLine(In, line)) {
      R.Message = At(In, "the record ends inside the atom block");
      return R;
    }
    for (size_t k = 0; k < 3; ++k) {
      // x, y and z are read from three 10-wide fields. An unreadable field counts as 0 and is not
      // an error.
      ScanReal(Column(line, 10 * k, 10), xyz[size_t(i)][k]);
      if (std::fabs(xyz[size_t(i)][k]) > 1e9) {
        R.Message = At(In, "coordinate out of range");
        return R;
      }
    }
    // The element symbol is in columns 32-34.
    const std::string sym = Trim(std::string(Column(line, 31, 3)));
    CTElem e;
    const int32_t z = QEL_CData::AtomicNumber(sym);
    if (z == 0) {
      R.Message = At(In, "unknown element symbol '" + sym + "'");
      return R;
    }
    e.AtNum = uint8_t(z);
    // The mass difference in columns 35-36 is added to the element's integer atomic weight.
    const int64_t w = QEL_CData::IntAtWeight(z) + ColumnInt(line, 34, 2);
    if (w < 1 || w > QEL_cform::MaxIsotopeMass) {
      R.Message = At(In, "mass difference out of range");
      return R;
    }
    e.AtWeight = uint16_t(w);
    const int64_t code = ColumnInt(line, 36, 3);
    if (code < 0 || code > 7) {
      R.Message = At(In, "charge code " + std::to_string(code) + " out of range");
      return R;
    }
    // Charge codes 1..7 map to +3..-3: for example, code 3 gives +1 and code 5 gives -1. Code 4
    // gives 0.
    e.Charge = int8_t(code == 0 ? 0 : 4 - code);
    Tab.AddAtom(e);
  }
  for (int64_t i = 0; i < nb; ++i) {
    if (!BlockLine(In, line)) {
      R.Message = At(In, "the record ends inside the bond block");
      return R;
    }
    // Bond lines give atom a in columns 1-3, atom b in columns 4-6 and the type in columns 7-9.
    const int64_t a = ColumnInt(line, 0, 3), b = ColumnInt(line, 3, 3);
    int64_t type = ColumnInt(line, 6, 3);
    if (a < 1 || a > na || b < 1 || b > na || a == b) {
      R.Message = At(In, "bond " + std::to_string(a) + "-" + std::to_string(b) + " names no pair of atoms of the block");
      return R;
    }
    if (type <= 0) {
      R.Message = At(In, "bond type " + std::to_string(type));
      return R;
    }
    // Any nonzero result is taken as a bond that already exists.
    if (Tab.CheckConnect(int32_t(a), int32_t(b)) != 0) {
      R.Message = At(In, "bond " + std::to_string(a) + "-" + std::to_string(b) + " given twice");
      return R;
    }
    // Types above btAromatic are entered as single bonds. Only the first such bond's note is kept
    // in Message.
    if (type > btAromatic) {
      if (!R.Soft) R.Message = At(In, "query bond type " + std::to_string(type) + " entered as a single bond");
      R.Soft = true;
      type = btSingle;
    }
    // A false result is reported as too many bonds at one atom.
    if (!Tab.MakeConnection(int32_t(a), int32_t(b), int32_t(type))) {
      R.Message = At(In, "more than " + std::to_string(MaxConn) + " bonds at an atom");
      return R;
    }
  }
  if (!ReadPropertyLines(Tab, In, R)) return R;
  // Coordinates are rescaled only after the whole block, property lines included, has been
  // accepted.
  RescaleCoordinates(Tab, xyz);
  R.Ok = true;
  return R;
}

// The scratch table takes the caller's coordinate unit, so copying it back keeps the unit Tab
// already had.
void Commit(TCTab& Tab, TCTab& Scratch, const std::string& Name) {
  Scratch.SetStrucName(Name);
  Scratch.SetCoordUnit(Tab.CoordUnit());
  Tab.CopyFrom(Scratch);
}

// Always returns false, so a caller can return the result directly.
bool Report(std::string* Message, const std::string& Text) {
  if (Message) *Message = Text;
  return false;
}

enum class TMolOutcome { Read, Soft, Refused, Empty };

// Header and block. Empty: the input ended with nothing but blank lines.
TMolOutcome ReadMol(TCTab& Tab, TCTabLineSource& In, std::string& Message, std::string& Name) {
  // Reads three header lines; the name is the first of them, kept untrimmed.
  std::string line;
  bool blank = true;
  for (int32_t k = 0; k < 3; ++k) {
    if (!In.ReadLine(line)) {
      if (blank) return TMolOutcome::Empty;
      Message = At(In, "the input ends inside the header");
      return TMolOutcome::Refused;
    }
    if (IsRecordEnd(line)) {
      UnreadLine(In);
      Message = At(In, "the record ends inside the header");
      return TMolOutcome::Refused;
    }
    if (k == 0) Name = line;
    blank = blank && Trim(line).empty();
  }
  TCTab scratch;
  const TBlockResult r = ReadBlock(scratch, In);
  Message = r.Message;
  if (!r.Ok) {
    // A header of blank lines with the input ending right after it also counts as empty, as with
    // blank lines after the last "$$$$". This test relies on the wording of ReadBlock's message.
    if (blank && In.LineNumber() <= 4 && r.Message.find("ends before the counts") != std::string::npos)
      return TMolOutcome::Empty;
    return TMolOutcome::Refused;
  }
  Commit(Tab, scratch, Name);
  return r.Soft ? TMolOutcome::Soft : TMolOutcome::Read;
}

// "> <NAME>" or ">  25  <NAME>  (3)": a data item's tag line.
bool IsTagLine(const std::string& Line) {
  const std::string t = Trim(Line);
  if (t.empty() || t[0] != '>') return false;
  const size_t lt = t.find('<');
  return lt != std::string::npos && t.find('>', lt + 1) != std::string::npos;
}

// The data items up to and including "$$$$".
void ReadDataItems(TCTabLineSource& In, TSDRecord& Rec) {
  std::string line;
  while (In.ReadLine(line)) {
    if (IsRecordEnd(line)) return;
    const std::string t = Trim(line);
    // Lines that are not '>' lines are skipped between items.
    if (t.empty() || t[0] != '>') continue;
    TSDItem item;
    const size_t lt = t.find('<'), gt = lt == std::string::npos ? lt : t.find('>', lt + 1);
    // An item without "<...>" keeps an empty name.
    if (gt != std::string::npos) item.Name = t.substr(lt + 1, gt - lt - 1);
    bool first = true;
    std::string firstLine;
    while (In.ReadLine(line)) {
      // A value ends at a blank line, or at the next item's tag line where a
      // writer left the blank line out.
      if (IsRecordEnd(line) || line.empty() || IsTagLine(line)) {
        // A blank line is consumed, but a record end or a tag line is pushed back for the outer
        // loop.
        if (!line.empty()) UnreadLine(In);
        break;
      }
      if (!first) item.Value += '\n';
      else firstLine = line;
      item.Value += line;
      first = false;
    }
    // Names are compared trimmed and without regard to case. Only the first value line feeds the
    // CAS number or the property.
    const std::string key = Upper(Trim(item.Name));
    if (key == "CAS_RN" || key == "CASREGNR") {
      int32_t n = 0;
      if (QEL_CData::ConvertStrToCASNr(Trim(firstLine), n)) Rec.CASNumber = n;
    } else {
      for (const char* p : SDPropNames)
        if (key == p) {
          // The property goes into the first entry with an empty name; when no such entry is free,
          // it is dropped, but the item is still stored.
          for (TPropEntry& e : Rec.Props.Entries)
            if (e.PropName.empty()) {
              e.PropName = p;
              e.PropText = Trim(firstLine);
              // For example, "123.5 C" is stored with PropValue 123.5 and IsNumber set.
              e.IsNumber = ScanReal(e.PropText, e.PropValue);
              break;
            }
          break;
        }
    }
    Rec.Items.push_back(std::move(item));
  }
}

}  // namespace

// ------------------------------------------------------------------ readers

bool ReadMDLCTab(TCTab& Tab, TCTabLineSource& In, std::string* Message) {
  TCTab scratch;
  const TBlockResult r = ReadBlock(scratch, In);
  if (!r.Ok) return Report(Message, r.Message);
  Commit(Tab, scratch, "");
  // With query bonds the table is filled but false is returned with the note, so a caller tells
  // this apart from a refusal only by reading the table or the text.
  if (r.Soft) return Report(Message, r.Message);
  return true;
}
bool ReadFromMDLCTabFile(TCTab& Tab, std::istream& In, std::string* Message) {
  TCTabLineSource src(In);
  return ReadMDLCTab(Tab, src, Message);
}
bool ReadFromMDLCTabStream(TCTab& Tab, QEL_platform::TStream& In, std::string* Message) {
  TCTabLineSource src(In);
  return ReadMDLCTab(Tab, src, Message);
}

bool ReadMDLMol(TCTab& Tab, TCTabLineSource& In, std::string* Message) {
  std::string msg, name;
  const TMolOutcome r = ReadMol(Tab, In, msg, name);
  if (r == TMolOutcome::Read) return true;
  // On refusal or empty input, the structure stays as it was but takes the name from the header.
  if (r != TMolOutcome::Soft) Tab.SetStrucName(name);
  return Report(Message, r == TMolOutcome::Empty ? "empty input" : msg);
}
bool ReadFromMDLMolFile(TCTab& Tab, std::istream& In, std::string* Message) {
  TCTabLineSource src(In);
  return ReadMDLMol(Tab, src, Message);
}
bool ReadFromMDLMolStream(TCTab& Tab, QEL_platform::TStream& In, std::string* Message) {
  TCTabLineSource src(In);
  return ReadMDLMol(Tab, src, Message);
}

TSDStatus ReadSDRecord(TCTab& Tab, TCTabLineSource& In, TSDRecord& Record) {
  Record = TSDRecord{};
  // The record's first line is the next line the source will return.
  Record.FirstLine = In.LineNumber() + 1;
  TCTab scratch;
  std::string name;
  const TMolOutcome r = ReadMol(scratch, In, Record.Message, name);
  // Empty input reads no data items and signals the end of the file.
  if (r == TMolOutcome::Empty) return TSDStatus::EndOfFile;
  // Data items are read even for a refused record, so that the source stands after "$$$$" for the
  // next record.
  ReadDataItems(In, Record);
  if (r == TMolOutcome::Soft) {
    // A single block enters query bonds as single bonds and says so; a
    // record of a file is refused whole instead, leaving the table as it was.
    const std::string entered = " entered as a single bond";
    const size_t at = Record.Message.rfind(entered);
    if (at != std::string::npos) Record.Message.replace(at, entered.size(), ": the table holds no query bonds");
  }
  // Records with query bonds are refused like other errors, and the table is left unchanged.
  if (r != TMolOutcome::Read) return TSDStatus::Rejected;
  // The CAS number is set on the scratch table before Commit, so it arrives with the structure.
  if (Record.CASNumber != 0) scratch.SetCASNr(QEL_CData::FormatCASNr(Record.CASNumber));
  Commit(Tab, scratch, name);
  return TSDStatus::Read;
}

// A new line source is made on each call, so line numbers in messages count from the stream's
// position when the call starts.
TSDStatus ReadFromMDLSDFile(TCTab& Tab, std::istream& In, TPropRec& Props, std::string* Message) {
  TCTabLineSource src(In);
  TSDRecord rec;
  const TSDStatus s = ReadSDRecord(Tab, src, rec);
  Props = rec.Props;
  if (Message) *Message = rec.Message;
  return s;
}

// Each atom's non-empty connection slots are sorted by neighbour number, then by bond type, and
// packed to the front, with zeros after them. For example, neighbours {5,0,2} with types {1,0,2}
// become {2,5,0} with {2,1,0}.
void SortConnections(TCTab& Tab) {
  for (int32_t a = 1; a <= Tab.NAtoms(); ++a) {
    CTElem e = Tab.GetAtomEntries(a);
    std::array<std::pair<uint8_t, uint8_t>, MaxConn> slots{};
    size_t n = 0;
    for (size_t k = 0; k < MaxConn; ++k)
      if (e.Conn[k] != 0) slots[n++] = {e.Conn[k], e.BondType[k]};
    std::sort(slots.begin(), slots.begin() + long(n));
    for (size_t k = 0; k < MaxConn; ++k) {
      e.Conn[k] = k < n ? slots[k].first : 0;
      e.BondType[k] = k < n ? slots[k].second : 0;
    }
    Tab.SetAtomEntries(a, e);
  }
}

// ------------------------------------------------------------------ writers

namespace {

std::string Fixed(const char* Format, double a, double b, double c) {
  char buf[64];
  std::snprintf(buf, sizeof buf, Format, a, b, c);
  return buf;
}

// Formats into a 64-byte buffer. Formats that use fewer than three values simply leave the extra
// ones unused.
std::string Ints(const char* Format, int64_t a, int64_t b = 0, int64_t c = 0) {
  char buf[64];
  std::snprintf(buf, sizeof buf, Format, (long long)a, (long long)b, (long long)c);
  return buf;
}

// "M  CHG"/"M  ISO" lines, eight entries each.
void WritePropertyList(std::string& Out, const char* Tag, const std::vector<std::pair<int32_t, int32_t>>& List) {
  // Writes eight entries per line: for example, ten charges give one line of 8 and one of 2. An
  // empty list writes nothing.
  for (size_t i = 0; i < List.size(); i += 8) {
    const size_t n = std::min<size_t>(8, List.size() - i);
    Out += Tag + Ints("%3lld", int64_t(n));
    for (size_t k = i; k < i + n; ++k) Out += Ints(" %3lld %3lld", List[k].first, List[k].second);
    Out += '\n';
  }
}

std::string BlockText(const TCTab& Tab) {
  std::string s;
  int32_t nb = 0;
  for (int32_t a = 1; a <= Tab.NAtoms(); ++a)
    for (int32_t k = 1; k <= MaxConn; ++k) nb += Tab.GetConnTo(a, k) > a;
  s += Ints("%3lld%3lld", Tab.NAtoms(), nb) + "  0  0  0  0  0  0  0  0999 V2000\n";
  std::vector<std::pair<int32_t, int32_t>> chg, iso;
  for (int32_t a = 1; a <= Tab.NAtoms(); ++a) {
    const int32_t z = Tab.GetAtNum(a), q = Tab.GetCharge(a), w = Tab.GetAtWeight(a);
    // A weight of 0 means no isotope, so the mass difference is 0.
    const int32_t dm = w != 0 ? w - QEL_CData::IntAtWeight(z) : 0;
    s += Fixed("%10.4f%10.4f%10.4f", Tab.GetCoords(a, 1), Tab.GetCoords(a, 2), Tab.GetCoords(a, 3));
    // Atomic number 0 is written as "*", padded to the 3-column symbol field.
    std::string sym = z ? QEL_CData::CElemSymb(z) : "*";
    sym.resize(3, ' ');
    s += " " + sym;
    // Mass differences outside -3..4 and charges outside ±3 are written as 0 here, but the M lines
    // still carry them. For example, q = -2 is written as code 6.
    s += Ints("%2lld%3lld", dm >= -3 && dm <= 4 ? dm : 0, q >= -3 && q <= 3 && q != 0 ? 4 - q : 0);
    s += "  0  0  0  0  0  0  0  0  0  0\n";
    // Every nonzero charge and isotope is listed, because the reader clears all charges and
    // weights at the first M CHG or M ISO line.
    if (q != 0) chg.emplace_back(a, q);
    if (dm != 0) iso.emplace_back(a, w);
  }
  for (int32_t a = 1; a <= Tab.NAtoms(); ++a)
    for (int32_t k = 1; k <= MaxConn; ++k) {
      const int32_t b = Tab.GetConnTo(a, k);
      // Bonds are written from the lower-numbered atom only, matching the count on the counts
      // line.
      if (b > a) s += Ints("%3lld%3lld%3lld", a, b, Tab.GetTypConn(a, k)) + "  0\n";
    }
  WritePropertyList(s, "M  CHG", chg);
  WritePropertyList(s, "M  ISO", iso);
  s += "M  END\n";
  return s;
}

// Any atom with a nonzero z makes the table 3D.
bool Is3D(const TCTab& Tab) {
  for (int32_t a = 1; a <= Tab.NAtoms(); ++a)
    if (Tab.GetCoords(a, 3) != 0) return true;
  return false;
}

std::string MolText(const TCTab& Tab, const std::string& Program, const std::string& Comment, int32_t RegNo,
                    const std::string& Initials) {
  std::string s = Tab.StrucName() + "\n";
  std::string ini = Initials, prog = Program;
  // Initials are padded or cut to 2 columns and the program name to 8, so the date and dimension
  // code land in fixed columns.
  ini.resize(2, ' ');
  prog.resize(8, ' ');
  char date[16];
  const std::time_t now = std::time(nullptr);
  std::tm tmv{};
  // The time stamp is in UTC, formatted as month, day, two-digit year, hour and minute.
  gmtime_r(&now, &tmv);
  std::strftime(date, sizeof date, "%m%d%y%H%M", &tmv);
  s += ini + prog + date + (Is3D(Tab) ? "3D" : "2D");
  // The registry number is written only when it fits the 6-wide field after 22 blanks.
  if (RegNo > 0 && RegNo <= 999999) s += "                      " + Ints("%6lld", RegNo);
  s += "\n" + Comment + "\n";
  return s + BlockText(Tab);
}

void ToStream(QEL_platform::TStream& Out, const std::string& Text) { QEL_streams::WriteStringStream(Out, Text); }

}  // namespace

void WriteToMDLCTabFile(const TCTab& Tab, std::ostream& Out) { Out << BlockText(Tab); }
void WriteToMDLCTabStream(const TCTab& Tab, QEL_platform::TStream& Out) { ToStream(Out, BlockText(Tab)); }

void WriteToMDLMolFile(const TCTab& Tab, std::ostream& Out, const std::string& Program, const std::string& Comment,
                       int32_t RegNo, const std::string& Initials) {
  Out << MolText(Tab, Program, Comment, RegNo, Initials);
}
void WriteToMDLMolStream(const TCTab& Tab, QEL_platform::TStream& Out, const std::string& Program,
                         const std::string& Comment, int32_t RegNo, const std::string& Initials) {
  ToStream(Out, MolText(Tab, Program, Comment, RegNo, Initials));
}

void WriteSDRecord(const TCTab& Tab, std::ostream& Out, const std::vector<TSDItem>& Items) {
  std::string s = MolText(Tab, "qel", "", 0, "");
  bool casItem = false;
  for (const TSDItem& it : Items) {
    const std::string key = Upper(Trim(it.Name));
    casItem |= key == "CAS_RN" || key == "CASREGNR";
    s += "> <" + it.Name + ">\n";
    size_t p = 0;
    // Splits the value at line feeds. Blank lines and "$$$$" lines are dropped, because either
    // would end the item or the record when read back.
    while (p <= it.Value.size()) {
      size_t e = it.Value.find('\n', p);
      if (e == std::string::npos) e = it.Value.size();
      const std::string line = it.Value.substr(p, e - p);
      if (!line.empty() && !IsRecordEnd(line)) s += line + "\n";
      p = e + 1;
    }
    // A blank line ends each item.
    s += "\n";
  }
  // The table's CAS number is added under the name the reader recognises, but only when no item
  // already carries one.
  if (!casItem && Tab.CASNumber() != 0) s += "> <CAS_RN>\n" + Tab.GetCASNr() + "\n\n";
  s += "$$$$\n";
  Out << s;
}

}  // namespace QEL_cstruct
