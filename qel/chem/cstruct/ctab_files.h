// Connection tables to and from text: the MDL connection-table block, the
// molfile (V2000), the SD file record by record, and the library's two
// clear-text layouts (CONTAB and CTABG) and a neighbour-list layout
// (MOLCONNX).
//
// MDL readers. The block is read in its fixed columns (x, y, z in 1-30, the
// element symbol in 32-34, mass difference 35-36, charge code 37-39; bonds
// in 1-3, 4-6, 7-9), then the property lines up to "M  END": "M  CHG" and
// "M  ISO" lines replace the charges and mass numbers of the atom lines (the
// first such line resets all atoms, as the format prescribes); other
// property lines are skipped. Coordinates are rescaled to whole numbers in
// 0..32767 (the larger of the factors 800/x-range and 600/y-range, lowered
// so that no axis exceeds 32767; the minimum of each axis maps to 0), so a
// structure read twice gives the same table.
//
// A record is refused -- false and a message naming the line, the table
// left as it was -- when it does not fit the table or is malformed: atom
// counts outside 1..63, a V3000 counts line, an unknown element symbol (the
// table has no query or R-group atoms), a charge code outside 0..7, a mass
// outside the isotope range, a bond naming an atom outside the block, to
// itself or twice, bond type 0, an atom with more than 10 bonds, or input
// ending inside the block. A bond type above 4 (query bonds) is entered as
// a single bond by the block and molfile readers, whose result is then
// false with the table holding the structure; the SD reader refuses such a
// record like any other.
//
// The SD reader reads one record per call, up to and including its "$$$$"
// line. A refused record never touches the table, and its data items are
// reported with it only, so a CAS tag or a property cannot drift to the
// structure before or after; the next call starts at the next record. A
// data item's value runs to the next blank line, or to the next tag line
// when a writer left the blank line out. Data items are kept as text; the
// twenty known property names are also stored in a TPropRec with their
// number, or with the text when the value is not a number.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include <qel/chem/cstruct/ctab.h>

namespace QEL_platform {
class TStream;
}

namespace QEL_cstruct {

// ------------------------------------------------------------------ lines

// Lines from a text stream or a TStream, without their line ends (CRs
// before the LF are dropped), counted from 1, with one line of push-back.
class TCTabLineSource {
 public:
  explicit TCTabLineSource(std::istream& In) : in_(&In) {}
  explicit TCTabLineSource(QEL_platform::TStream& In) : stream_(&In) {}
  // False at the end of the input (Line then empty).
  bool ReadLine(std::string& Line);
  // The next ReadLine returns the line last read again.
  void Unread() { pushed_ = true; }
  int64_t LineNumber() const { return line_; }

 private:
  std::istream* in_ = nullptr;
  QEL_platform::TStream* stream_ = nullptr;
  std::string last_;
  bool pushed_ = false, ended_ = false;
  int64_t line_ = 0;
};

// ------------------------------------------------------------------ properties

inline constexpr int32_t MaxProps = 20;
// The property names the SD reader stores in a TPropRec, in table order.
extern const std::array<const char*, MaxProps> SDPropNames;

struct TPropEntry {
  std::string PropName;   // empty = free entry
  double PropValue = 0;   // the number; 0 when the value is not one
  std::string PropText;   // the value line as it stands (trimmed)
  bool IsNumber = false;
};
struct TPropRec {
  std::array<TPropEntry, MaxProps> Entries{};
  void Clear() { Entries.fill(TPropEntry{}); }
};

// One data item of an SD record: "> <Name>" and its value lines, joined by
// line feeds.
struct TSDItem {
  std::string Name;
  std::string Value;
};

enum class TSDStatus { Read, Rejected, EndOfFile };

// What an SD record carries beside its structure.
struct TSDRecord {
  TPropRec Props;
  std::vector<TSDItem> Items;
  int32_t CASNumber = 0;   // from a CAS_RN or CASREGNR item; 0 = none
  std::string Message;     // why the record was refused
  int64_t FirstLine = 0;   // line of the record's name
};

// ------------------------------------------------------------------ MDL readers

// The block from the counts line on, through "M  END" (or the end of the
// input, or a line that starts an SD data item or ends a record, which is
// left unread). Message receives the reason of a false result.
bool ReadMDLCTab(TCTab& Tab, TCTabLineSource& In, std::string* Message = nullptr);
bool ReadFromMDLCTabFile(TCTab& Tab, std::istream& In, std::string* Message = nullptr);
bool ReadFromMDLCTabStream(TCTab& Tab, QEL_platform::TStream& In, std::string* Message = nullptr);

// Three header lines and the block. StrucName becomes the first header line
// also when the block is refused.
bool ReadMDLMol(TCTab& Tab, TCTabLineSource& In, std::string* Message = nullptr);
bool ReadFromMDLMolFile(TCTab& Tab, std::istream& In, std::string* Message = nullptr);
bool ReadFromMDLMolStream(TCTab& Tab, QEL_platform::TStream& In, std::string* Message = nullptr);

// One SD record; on Read the table holds its structure and Tab's CAS number
// is the record's. Props is emptied first and then filled from the record
// (also a refused one, which the caller tells by the status).
TSDStatus ReadSDRecord(TCTab& Tab, TCTabLineSource& In, TSDRecord& Record);
TSDStatus ReadFromMDLSDFile(TCTab& Tab, std::istream& In, TPropRec& Props, std::string* Message = nullptr);

// ------------------------------------------------------------------ MDL writers

// The block (counts line to "M  END") in V2000 columns with four decimals;
// charges and mass numbers both in the atom line and as "M  CHG"/"M  ISO".
void WriteToMDLCTabFile(const TCTab& Tab, std::ostream& Out);
void WriteToMDLCTabStream(const TCTab& Tab, QEL_platform::TStream& Out);
// Header lines (the structure name; user initials, program name, date and
// registry number; the comment) and the block. Program and Initials are cut
// to 8 and 2 characters; the registry number is written when it fits six
// digits.
void WriteToMDLMolFile(const TCTab& Tab, std::ostream& Out, const std::string& Program = "qel",
                       const std::string& Comment = "", int32_t RegNo = 0, const std::string& Initials = "");
void WriteToMDLMolStream(const TCTab& Tab, QEL_platform::TStream& Out, const std::string& Program = "qel",
                         const std::string& Comment = "", int32_t RegNo = 0, const std::string& Initials = "");
// A molfile, the data items (value lines that would end the item early --
// empty ones -- are dropped; a CAS number without an item is added as
// "CAS_RN") and "$$$$".
void WriteSDRecord(const TCTab& Tab, std::ostream& Out, const std::vector<TSDItem>& Items = {});

// Orders every atom's connection slots by partner number. The slots of a
// table read from a file follow the order of its bond lines, which no bond
// list can always reproduce at both ends; compare tables through a file
// after sorting both.
void SortConnections(TCTab& Tab);

// ------------------------------------------------------------------ clear text

// Searches for "/CONTAB " (or "/CTABG ") and reads the body after it.
bool ReadFromClearTextFile(TCTab& Tab, std::istream& In, std::string* Message = nullptr);
bool ReadFromClearTextFileCTABG(TCTab& Tab, std::istream& In, std::string* Message = nullptr);
// The CONTAB body: "L N", L - 2N name lines, N atom records (serial,
// atomic number (0 for an atom without an element), weight, attributes,
// charge, x, y, z, n, n partners, n bond types). Refused (false, table as
// it was): an unreadable number,
// atom numbers or connection counts outside the table, a bond not
// entered at both ends with the same type.
bool ReadConnTabBody(TCTab& Tab, std::istream& In, std::string* Message = nullptr);
// Writers of both layouts; the readers read them back to the same table
// (flags and display words excepted). CTABG has eight connection slots: it
// returns false and writes nothing for an atom with more bonds.
void WriteToClearTextFile(const TCTab& Tab, std::ostream& Out);
bool WriteToClearTextFileCTABG(const TCTab& Tab, std::ostream& Out);

// ------------------------------------------------------------------ MOLCONNX

// A plain neighbour-list layout for programs that want each atom with its
// neighbours on one line rather than a bond list:
//
//   MOLCONNX <ident> <atoms> <bonds> <CAS number as an integer, 0 = none>
//   NAME <structure name, the rest of the line>
//   <atom> <symbol> <x> <y> <z> <charge> <mass number> <n> <b1> <o1> ... <bn> <on>
//   ...                                        (one line per atom, atoms 1..atoms)
//   END
//
// Fields are separated by single blanks. <ident> is the caller's number of
// the structure (a record number, a registry number); the symbol is "*" for
// an atom without element; coordinates are the shortest decimals that read
// back to the stored single-precision values (whole numbers in plain
// digits); the mass number is the one
// the table holds (0 = none); each of the n neighbours b is followed by the
// bond order o (1 single, 2 double, 3 triple, 4 aromatic), in the atom's
// slot order, so every bond appears at both of its atoms. Line feeds and
// carriage returns in the name are written as blanks (and a carriage
// return inside a NAME line reads as one). Any number of tables may follow one
// another, blank lines between them.
void WriteToMolConnXFile(const TCTab& Tab, int32_t Ident, std::ostream& Out);
// Reads one table from the current position (blank lines before it
// skipped) through its END line; Ident receives its number. Reads back what
// the writer wrote to the same table (flags, attributes and display words
// excepted). Refused -- false, a message, the table as it was -- for a
// missing header ("no MOLCONNX table" when only blank lines are left), an
// unknown symbol, values out of range, atom lines out of order, a
// neighbour listed twice or outside 1..63, neighbour lists that do not
// pair up with equal orders, or a bond count other than the header's. A
// refused table is skipped through its END line, so that the next call
// reads the next table.
bool ReadFromMolConnXFile(TCTab& Tab, std::istream& In, int32_t* Ident = nullptr, std::string* Message = nullptr);

}  // namespace QEL_cstruct
