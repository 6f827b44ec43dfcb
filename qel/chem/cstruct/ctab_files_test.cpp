// Readers and writers of the MDL block, molfile, SD file and the clear-text
// layouts: fields, rescaling, refusals with their messages, SD record
// resynchronisation, and round trips through every writer.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include <qel/chem/cdata/cdata.h>
#include <qel/chem/cstruct/ctab_files.h>
#include <qel/chem/cstruct/ctab_testing.h>
#include <qel/platform/streams/streams.h>

using namespace QEL_cstruct;

namespace {

// Builds a V2000 atom line in the fixed columns the reader expects: three 10-wide coordinates fill
// columns 1-30, a blank at 31, the symbol in 32-34, the mass difference in 35-36 and the charge
// code in 37-39.
std::string AtomLine(double x, double y, double z, const std::string& sym, int dm = 0, int code = 0) {
  char buf[128];
  std::string s = sym;
  // Pads or cuts the symbol to exactly three characters so that the mass difference starts at
  // column 35 whatever the symbol's length.
  s.resize(3, ' ');
  std::snprintf(buf, sizeof buf, "%10.4f%10.4f%10.4f %s%2d%3d  0  0  0  0  0  0  0  0  0  0\n", x, y, z, s.c_str(), dm,
                code);
  return buf;
}
// Bond line with the first atom, the second atom and the type in the 3-wide columns 1-3, 4-6 and
// 7-9.
std::string BondLine(int a, int b, int t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%3d%3d%3d  0\n", a, b, t);
  return buf;
}
// Counts line with atoms in columns 1-3 and bonds in 4-6, tagged V2000 so the reader does not
// refuse it as V3000.
std::string Counts(int na, int nb) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%3d%3d  0  0  0  0  0  0  0  0999 V2000\n", na, nb);
  return buf;
}
// Ethanol-like chain C-C-O with the given extra lines before M  END.
std::string Mol(const std::string& name, const std::string& props = "") {
  // Name line, a program line and an empty comment line make the three header lines; props goes
  // just before "M  END" so tests can add property lines to a valid block.
  return name + "\n  test\n\n" + Counts(3, 2) + AtomLine(0, 0, 0, "C") + AtomLine(1.5, 0, 0, "C") +
         AtomLine(3, 0, 0, "O") + BondLine(1, 2, 1) + BondLine(2, 3, 1) + props + "M  END\n";
}

// C(13)=O(-) with a deuterium on the carbon, CAS 50-00-0, odd coordinates.
std::unique_ptr<TCTab> MakeLabelledFormaldehyde() {
  auto t = std::make_unique<TCTab>();
  // Per-atom values for atoms 1..3: atomic numbers, mass numbers (13C, 16O, deuterium) and
  // charges.
  const int z[] = {6, 8, 1}, w[] = {13, 16, 2}, q[] = {0, -1, 0};
  // The y of 1e6 on the hydrogen checks that MOLCONNX writes a whole number in plain digits
  // ("1000000"), not in exponent form.
  const float xy[][2] = {{0, 0}, {1.25f, -0.5f}, {0.1f, 1e6f}};
  for (int i = 0; i < 3; ++i) {
    CTElem e;
    e.AtNum = uint8_t(z[i]);
    e.AtWeight = uint16_t(w[i]);
    e.Charge = int8_t(q[i]);
    e.Coords = {xy[i][0], xy[i][1], 0};
    EXPECT_TRUE(t->AddAtom(e));
  }
  // Connections entered in this order give atom 1 the slot order 2 then 3, which the expected
  // MOLCONNX line "2 2 3 1" reflects.
  EXPECT_TRUE(t->MakeConnection(1, 2, 2));
  EXPECT_TRUE(t->MakeConnection(1, 3, 1));
  t->SetStrucName("formaldehyde-d1");
  // The expected MOLCONNX header shows this CAS text stored as the integer 50000.
  t->SetCASNr("50-00-0");
  return t;
}

// Returns the table even when reading fails, so callers can check that a refused read left it as
// it was.
std::unique_ptr<TCTab> ReadMolText(const std::string& text, bool& ok, std::string& msg) {
  auto t = std::make_unique<TCTab>();
  std::istringstream in(text);
  ok = ReadFromMDLMolFile(*t, in, &msg);
  return t;
}

TEST(CTabFiles, MolfileFieldsAndRescaling) {
  // Charge code 3 gives +1 and code 5 gives -1; chlorine with mass difference 2 is expected to
  // read as mass 37.
  const std::string text = "name one\n  prog\ncomment\n" + Counts(4, 3) + AtomLine(0, 0, 0, "C", 0, 4) +
                           AtomLine(1.5, 0, 0, "Cl", 2) + AtomLine(0, 0, 0, "N", 0, 3) +
                           AtomLine(0, 0, 0, "O", 0, 5) + BondLine(1, 2, 1) + BondLine(1, 3, 2) + BondLine(1, 4, 1) +
                           "M  END\n";
  bool ok;
  std::string msg;
  auto t = ReadMolText(text, ok, msg);
  ASSERT_TRUE(ok) << msg;
  EXPECT_EQ(t->StrucName(), "name one");
  ASSERT_EQ(t->NAtoms(), 4);
  EXPECT_EQ(t->GetAtNum(2), 17);
  EXPECT_EQ(t->GetAtWeight(2), 37);
  EXPECT_EQ(t->GetCharge(3), 1);
  EXPECT_EQ(t->GetCharge(4), -1);
  EXPECT_EQ(t->GetCharge(1), 0);  // code 4 is a radical, not a charge
  EXPECT_EQ(t->CheckConnect(1, 3), 2);
  EXPECT_EQ(t->CheckConnect(3, 1), 2);
  EXPECT_EQ(t->GetNBonds(1), 3);
  // x range 1.5, y range 0: only the x factor applies.
  EXPECT_EQ(t->GetCoords(2, 1), 800);
  EXPECT_EQ(t->GetCoords(1, 1), 0);
  EXPECT_EQ(t->GetCoords(2, 2), 0);
}

TEST(CTabFiles, RescalingLimitedByZ) {
  // X range 100 gives factor 8; z range 5000 would then reach 40000, so the factor is lowered to
  // 32767 / 5000 = 6.5534, which fixes every expected value below.
  const std::string text = "\n\n\n" + Counts(3, 0) + AtomLine(-50, 7, 0, "C") + AtomLine(50, 7, 0, "C") +
                           AtomLine(0, 7, 5000, "C") + "M  END\n";
  bool ok;
  std::string msg;
  auto t = ReadMolText(text, ok, msg);
  ASSERT_TRUE(ok) << msg;
  EXPECT_EQ(t->GetCoords(2, 1), std::nearbyint(100 * 6.5534));
  EXPECT_EQ(t->GetCoords(3, 3), 32767);
  EXPECT_EQ(t->GetCoords(3, 1), std::nearbyint(50 * 6.5534));
}

TEST(CTabFiles, ChargeAndIsotopeLinesOverrideAtomLines) {
  bool ok;
  std::string msg;
  // The atom line says +1 (code 3) on atom 1; M  CHG resets it and sets atom 3.
  std::string text = "\n\n\n" + Counts(3, 2) + AtomLine(0, 0, 0, "C", 0, 3) + AtomLine(1, 0, 0, "C", 1) +
                     AtomLine(2, 0, 0, "O") + BondLine(1, 2, 1) + BondLine(2, 3, 1) + "M  CHG  1   3  -1\n" +
                     "M  ISO  2   1  13   3  18\nM  END\n";
  auto t = ReadMolText(text, ok, msg);
  ASSERT_TRUE(ok) << msg;
  EXPECT_EQ(t->GetCharge(1), 0);
  EXPECT_EQ(t->GetCharge(3), -1);
  EXPECT_EQ(t->GetAtWeight(1), 13);
  EXPECT_EQ(t->GetAtWeight(2), 12);  // its mass difference is superseded
  EXPECT_EQ(t->GetAtWeight(3), 18);
}

TEST(CTabFiles, RefusedRecordsNameTheFaultAndLeaveTheTable) {
  const std::string head = "refused\n\n\n";
  const struct {
    std::string text, message;
  } cases[] = {
      {head + Counts(64, 0), "64 atoms"},
      {head + Counts(0, 0), "0 atoms"},
      {head + "  0  0  0     0  0            999 V3000\n", "V3000"},
      {head + Counts(2, 1) + AtomLine(0, 0, 0, "C") + AtomLine(1, 0, 0, "Xx") + BondLine(1, 2, 1), "'Xx'"},
      {head + Counts(2, 1) + AtomLine(0, 0, 0, "C") + AtomLine(1, 0, 0, "R") + BondLine(1, 2, 1), "'R'"},
      {head + Counts(2, 1) + AtomLine(0, 0, 0, "C") + AtomLine(1, 0, 0, "C") + BondLine(1, 3, 1), "1-3"},
      {head + Counts(2, 1) + AtomLine(0, 0, 0, "C") + AtomLine(1, 0, 0, "C") + BondLine(1, 1, 1), "1-1"},
      {head + Counts(2, 1) + AtomLine(0, 0, 0, "C") + AtomLine(1, 0, 0, "C") + BondLine(1, 2, 0), "bond type 0"},
      {head + Counts(2, 2) + AtomLine(0, 0, 0, "C") + AtomLine(1, 0, 0, "C") + BondLine(1, 2, 1) + BondLine(2, 1, 2),
       "twice"},
      {head + Counts(2, 1) + AtomLine(0, 0, 0, "C") + AtomLine(1, 0, 0, "C", 0, 9) + BondLine(1, 2, 1),
       "charge code 9"},
      {head + Counts(2, 1) + AtomLine(0, 0, 0, "C"), "ends inside the atom block"},
      {head + Counts(2, 1) + AtomLine(0, 0, 0, "C") + AtomLine(1, 0, 0, "C"), "ends inside the bond block"},
      {head + Counts(1, 0) + AtomLine(0, 0, 0, "C") + "M  CHG  1   2   1\nM  END\n", "bad atom number"},
      {head + Counts(1, 0) + AtomLine(0, 0, 0, "C") + "M  ISO  1   1 999\nM  END\n", "mass number 999"},
  };
  // Each case first loads the three-atom "before" molecule, so a refusal must leave three atoms
  // while the name still takes the refused record's first header line.
  for (const auto& c : cases) {
    TCTab t;
    std::istringstream pre(Mol("before"));
    ASSERT_TRUE(ReadFromMDLMolFile(t, pre));
    std::istringstream in(c.text);
    std::string msg;
    EXPECT_FALSE(ReadFromMDLMolFile(t, in, &msg)) << c.text;
    EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
    EXPECT_NE(msg.find("line "), std::string::npos) << msg;
    EXPECT_EQ(t.NAtoms(), 3) << c.message;
    EXPECT_EQ(t.StrucName(), "refused");
  }
}

TEST(CTabFiles, MoreThanTenBondsIsRefused) {
  // Twelve atoms is within 1..63, so only the eleven bonds at atom 1 can cause the refusal.
  std::string text = "\n\n\n" + Counts(12, 11) + AtomLine(0, 0, 0, "C");
  for (int i = 2; i <= 12; ++i) text += AtomLine(i, 0, 0, "H");
  for (int i = 2; i <= 12; ++i) text += BondLine(1, i, 1);
  bool ok;
  std::string msg;
  auto t = ReadMolText(text + "M  END\n", ok, msg);
  EXPECT_FALSE(ok);
  EXPECT_NE(msg.find("more than 10 bonds"), std::string::npos) << msg;
  // The fresh table stays empty because the refused record was never entered.
  EXPECT_EQ(t->NAtoms(), 0);
}

TEST(CTabFiles, QueryBondEnteredAsSingleWithFalse) {
  // Bond type 8 is a query bond: the molfile reader enters it as single and keeps the structure,
  // but reports false.
  const std::string text = "\n\n\n" + Counts(3, 2) + AtomLine(0, 0, 0, "C") + AtomLine(1, 0, 0, "C") +
                           AtomLine(2, 0, 0, "C") + BondLine(1, 2, 8) + BondLine(2, 3, 2) + "M  END\n";
  bool ok;
  std::string msg;
  auto t = ReadMolText(text, ok, msg);
  EXPECT_FALSE(ok);
  EXPECT_EQ(t->CheckConnect(1, 2), 1);
  EXPECT_EQ(t->CheckConnect(3, 2), 2);
}

TEST(CTabFiles, BlockAndStreamForms) {
  const std::string mol = Mol("stream");
  QEL_platform::TStringStream s(mol);
  TCTab a, b;
  ASSERT_TRUE(ReadFromMDLMolStream(a, s));
  // Skips past the third line feed so the block reader starts at the counts line, without the
  // three header lines.
  std::istringstream in(mol.substr(mol.find('\n', mol.find('\n', mol.find('\n') + 1) + 1) + 1));
  ASSERT_TRUE(ReadFromMDLCTabFile(b, in));
  EXPECT_EQ(a.StrucName(), "stream");
  // The block form has no name line, so the name is the only difference expected, reported as bit
  // 0x0002.
  EXPECT_EQ(a.CompareWith(b), 0x0002);
  // A stream whose last line has no line end still reads.
  QEL_platform::TStringStream s2(mol.substr(0, mol.size() - 1));
  TCTab c;
  EXPECT_TRUE(ReadFromMDLMolStream(c, s2));
  EXPECT_EQ(c.CompareWith(a), 0);
}

// Five records: a valid one with data items, three that must be refused for different reasons, and
// a valid last one followed by a blank line.
const std::string kSd =
    Mol("first") + "> <MELTP>\n123.5\n\n>  <meltp>\nabout 40\n\n> 7 <CAS_RN> (x)\n50-00-0\n\n$$$$\n" +
    // Refused (unknown symbol); its CAS and properties stay with it.
    "bad\n\n\n" + Counts(1, 0) + AtomLine(0, 0, 0, "Qq") + "M  END\n> <CAS_RN>\n7732-18-5\n\n> <BOILP>\n1\n\n$$$$\n" +
    // Beyond 63 atoms: refused, resynchronised at its $$$$.
    "big\n\n\n" + Counts(70, 0) + AtomLine(0, 0, 0, "C") + "> <BOILP>\n2\n\n$$$$\n" +
    // Truncated inside the atom block.
    "short\n\n\n" + Counts(3, 0) + AtomLine(0, 0, 0, "C") + "$$$$\n" + Mol("last") + "$$$$\n\n";

TEST(CTabFiles, SdRecordsResynchroniseAndKeepTheirData) {
  std::istringstream in(kSd);
  TCTabLineSource src(in);
  TCTab t;
  TSDRecord r;
  ASSERT_EQ(ReadSDRecord(t, src, r), TSDStatus::Read) << r.Message;
  EXPECT_EQ(t.StrucName(), "first");
  EXPECT_EQ(t.CASNumber(), 50000);
  // The two MELTP items fill entries 0 and 1 in item order; the first is numeric, the second keeps
  // its text with IsNumber false.
  EXPECT_EQ(r.Props.Entries[0].PropName, "MELTP");
  EXPECT_EQ(r.Props.Entries[0].PropValue, 123.5);
  EXPECT_TRUE(r.Props.Entries[0].IsNumber);
  EXPECT_EQ(r.Props.Entries[1].PropName, "MELTP");
  EXPECT_FALSE(r.Props.Entries[1].IsNumber);
  EXPECT_EQ(r.Props.Entries[1].PropText, "about 40");
  // CAS_RN goes to the CAS number and Items, not to Props, so entry 2 stays free.
  EXPECT_TRUE(r.Props.Entries[2].PropName.empty());
  ASSERT_EQ(r.Items.size(), 3u);
  EXPECT_EQ(r.Items[2].Name, "CAS_RN");

  // Each refused record leaves the name and the CAS number of "first", so 7732-18-5 never reaches
  // the table.
  for (const char* why : {"'Qq'", "70 atoms", "atom block"}) {
    EXPECT_EQ(ReadSDRecord(t, src, r), TSDStatus::Rejected);
    EXPECT_NE(r.Message.find(why), std::string::npos) << r.Message;
    EXPECT_EQ(t.StrucName(), "first");
    EXPECT_EQ(t.CASNumber(), 50000);
  }
  ASSERT_EQ(ReadSDRecord(t, src, r), TSDStatus::Read) << r.Message;
  EXPECT_EQ(t.StrucName(), "last");
  // CAS 0 shows that a record without a CAS item clears the number left by the previous one.
  EXPECT_EQ(t.CASNumber(), 0);
  EXPECT_TRUE(r.Items.empty());
  // The trailing blank line yields no record, and a further call keeps returning EndOfFile.
  EXPECT_EQ(ReadSDRecord(t, src, r), TSDStatus::EndOfFile);
  EXPECT_EQ(ReadSDRecord(t, src, r), TSDStatus::EndOfFile);
}

TEST(CTabFiles, SdDataItemsEndAtTheNextTagAndQueryBondRecordsAreRefused) {
  const std::string query = "query\n\n\n" + Counts(2, 1) + AtomLine(0, 0, 0, "C") + AtomLine(1, 0, 0, "C") +
                            BondLine(1, 2, 8) + "M  END\n> <MELTP>\n7\n\n$$$$\n";
  // Items without the blank line between them, one tag indented.
  const std::string text = Mol("packed") + "> <MELTP>\n5\n   > <BOILP>\n6\n>  12  <NOTE>  (3)\nfree\ntext\n$$$$\n" +
                           query + Mol("after") + "$$$$\n";
  std::istringstream in(text);
  TCTabLineSource src(in);
  TCTab t;
  TSDRecord r;
  ASSERT_EQ(ReadSDRecord(t, src, r), TSDStatus::Read) << r.Message;
  ASSERT_EQ(r.Items.size(), 3u);
  const std::pair<const char*, const char*> items[] = {{"MELTP", "5"}, {"BOILP", "6"}, {"NOTE", "free\ntext"}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(r.Items[i].Name, items[i].first);
    EXPECT_EQ(r.Items[i].Value, items[i].second) << items[i].first;
  }
  // BOILP is the second known property, so it takes entry 1 after MELTP; NOTE does not reach
  // Props.
  EXPECT_EQ(r.Props.Entries[1].PropName, "BOILP");
  EXPECT_EQ(r.Props.Entries[1].PropValue, 6);
  // A query bond: the record is refused whole and says why; its item stays with it.
  EXPECT_EQ(ReadSDRecord(t, src, r), TSDStatus::Rejected);
  EXPECT_NE(r.Message.find("query bond type 8: the table holds no query bonds"), std::string::npos) << r.Message;
  ASSERT_EQ(r.Items.size(), 1u);
  EXPECT_EQ(r.Items[0].Value, "7");
  EXPECT_EQ(t.StrucName(), "packed");
  ASSERT_EQ(ReadSDRecord(t, src, r), TSDStatus::Read) << r.Message;
  EXPECT_EQ(t.StrucName(), "after");
}

TEST(CTabFiles, BlankNamedRecordIsNotTheEnd) {
  // An empty name line must not be taken as the end of the input.
  std::istringstream in(Mol("") + "$$$$\n");
  TCTab t;
  TPropRec p;
  EXPECT_EQ(ReadFromMDLSDFile(t, in, p), TSDStatus::Read);
  EXPECT_EQ(t.NAtoms(), 3);
}

// Line ends with several carriage returns lose them all, so a name read
// from such a file reads back the same after writing.
TEST(CTabFiles, CarriageReturnsBeforeLineEnds) {
  std::string text = Mol("crlf");
  // Two carriage returns before the first line feed; all of them must be dropped from the name.
  text.insert(text.find('\n'), "\r\r");
  bool ok;
  std::string msg;
  auto t = ReadMolText(text, ok, msg);
  ASSERT_TRUE(ok) << msg;
  EXPECT_EQ(t->StrucName(), "crlf");
  // "3 1" means L = 3 and N = 1, so there is one name line; its leading hyphen is not part of the
  // name.
  std::istringstream in("/CONTAB 3 1\n-name\r\r\n1 6 12 0 0 0 0 0 0\n");
  TCTab c;
  ASSERT_TRUE(ReadFromClearTextFile(c, in, &msg)) << msg;
  EXPECT_EQ(c.StrucName(), "name");
}

// Tables written by each writer read back identically.
void ExpectRoundTrips(const TCTab& t) {
  {
    std::ostringstream out;
    WriteToMDLMolFile(t, out);
    TCTab back;
    std::istringstream in(out.str());
    std::string msg;
    ASSERT_TRUE(ReadFromMDLMolFile(back, in, &msg)) << msg << out.str();
    EXPECT_EQ(back.CompareWith(t) & ~0x0008, 0) << out.str();  // a molfile has no CAS number
  }
  {
    std::ostringstream out;
    // Two records, one with items and one without; a CAS number adds a CAS_RN item, which is why
    // three items are expected then.
    WriteSDRecord(t, out, {{"MELTP", "12.5"}, {"NOTE", "two\nlines"}});
    WriteSDRecord(t, out);
    std::istringstream in(out.str());
    TCTabLineSource src(in);
    TCTab back;
    TSDRecord r;
    ASSERT_EQ(ReadSDRecord(back, src, r), TSDStatus::Read) << r.Message;
    // The SD record carries the CAS number, so here the tables must match with no bit masked.
    EXPECT_EQ(back.CompareWith(t), 0) << out.str();
    ASSERT_EQ(r.Items.size(), t.CASNumber() ? 3u : 2u);
    EXPECT_EQ(r.Items[1].Value, "two\nlines");
    EXPECT_EQ(ReadSDRecord(back, src, r), TSDStatus::Read);
    EXPECT_EQ(ReadSDRecord(back, src, r), TSDStatus::EndOfFile);
  }
  {
    std::ostringstream out;
    WriteToClearTextFile(t, out);
    TCTab back;
    // Prepends other text to show that the reader searches for the "/CONTAB " keyword.
    std::istringstream in("header text\n" + out.str());
    std::string msg;
    ASSERT_TRUE(ReadFromClearTextFile(back, in, &msg)) << msg << out.str();
    EXPECT_EQ(back.CompareWith(t) & ~0x0008, 0) << out.str();
  }
  {
    std::ostringstream out;
    ASSERT_TRUE(WriteToClearTextFileCTABG(t, out));
    TCTab back;
    std::istringstream in(out.str());
    std::string msg;
    ASSERT_TRUE(ReadFromClearTextFileCTABG(back, in, &msg)) << msg << out.str();
    EXPECT_EQ(back.CompareWith(t) & ~0x0008, 0) << out.str();
  }
  {
    // Two tables in one file, the second after a blank line.
    std::ostringstream out;
    // Idents -7 and INT32_MAX check sign and range of the header number; the blank line between
    // the tables must be skipped.
    WriteToMolConnXFile(t, -7, out);
    out << "\n";
    WriteToMolConnXFile(t, 2147483647, out);
    std::istringstream in(out.str());
    std::string msg;
    int32_t id = 0;
    for (int32_t want : {-7, 2147483647}) {
      TCTab back;
      ASSERT_TRUE(ReadFromMolConnXFile(back, in, &id, &msg)) << msg << out.str();
      EXPECT_EQ(id, want);
      EXPECT_EQ(back.CompareWith(t), 0) << out.str();
    }
    TCTab back;
    // With only blank lines left, the reader gives the "no MOLCONNX table" message.
    EXPECT_FALSE(ReadFromMolConnXFile(back, in, &id, &msg));
    EXPECT_EQ(msg, "no MOLCONNX table");
  }
}

TEST(CTabFiles, WritersReadBack) {
  bool ok;
  std::string msg;
  // A charge beyond the atom-line codes (-3..+3) is carried by "M  CHG" alone.
  auto t = ReadMolText(Mol("round trip", "M  CHG  2   1  -4   3   2\nM  ISO  1   2  14\n"), ok, msg);
  ASSERT_TRUE(ok) << msg;
  ExpectRoundTrips(*t);
  t->SetCASNr("50-00-0");
  // Repeats every round trip with a CAS number set.
  ExpectRoundTrips(*t);
}

TEST(CTabFiles, MolConnXLayout) {
  // Formaldehyde with a 13C and a deuterium, charged for the test's sake.
  auto t = MakeLabelledFormaldehyde();
  std::ostringstream out;
  WriteToMolConnXFile(*t, 42, out);
  // Atom 1 reads: number 1, C, x y z 0, charge 0, mass 13, two neighbours: atom 2 by a double bond
  // and atom 3 by a single bond.
  EXPECT_EQ(out.str(),
            "MOLCONNX 42 3 2 50000\n"
            "NAME formaldehyde-d1\n"
            "1 C 0 0 0 0 13 2 2 2 3 1\n"
            "2 O 1.25 -0.5 0 -1 16 1 1 2\n"
            "3 H 0.1 1000000 0 0 2 1 1 1\n"
            "END\n");
  const std::string text = out.str();
  {
    // A name is one line: line breaks inside it are written, and read, as blanks.
    TCTab named;
    named.CopyFrom(*t);
    // Each line feed and each carriage return becomes one blank, so "\r\r" yields the two blanks
    // expected below.
    named.SetStrucName("two\nlines\r\rand returns");
    std::ostringstream o2;
    WriteToMolConnXFile(named, 1, o2);
    // A second table with a carriage return inside its name and CRLF line ends, including after
    // END.
    std::istringstream in(o2.str() + "MOLCONNX 2 0 0 0\nNAME a\rb\r\nEND\r\n");
    TCTab back;
    std::string msg;
    ASSERT_TRUE(ReadFromMolConnXFile(back, in, nullptr, &msg)) << msg;
    EXPECT_EQ(back.StrucName(), "two lines  and returns");
    ASSERT_TRUE(ReadFromMolConnXFile(back, in, nullptr, &msg)) << msg;
    EXPECT_EQ(back.StrucName(), "a b");
  }
  {
    // Mass numbers beyond one byte (Lr-262) and an atom without element.
    TCTab heavy;
    CTElem e;
    e.AtNum = 103;
    e.AtWeight = 262;
    EXPECT_TRUE(heavy.AddAtom(e));
    EXPECT_TRUE(heavy.AddAtom(CTElem{}));
    std::ostringstream o2;
    WriteToMolConnXFile(heavy, 0, o2);
    EXPECT_EQ(o2.str(), "MOLCONNX 0 2 0 0\nNAME \n1 Lr 0 0 0 0 262 0\n2 * 0 0 0 0 0 0\nEND\n");
    std::istringstream in(o2.str());
    TCTab back;
    ASSERT_TRUE(ReadFromMolConnXFile(back, in));
    EXPECT_EQ(back.CompareWith(heavy), 0);
    // Both clear-text layouts carry the atom without element too.
    for (bool ctabg : {false, true}) {
      std::ostringstream out;
      if (ctabg) ASSERT_TRUE(WriteToClearTextFileCTABG(heavy, out));
      else WriteToClearTextFile(heavy, out);
      std::istringstream written(out.str());
      TCTab cback;
      std::string msg;
      ASSERT_TRUE(ctabg ? ReadFromClearTextFileCTABG(cback, written, &msg) : ReadFromClearTextFile(cback, written, &msg))
          << msg << "\n" << out.str();
      EXPECT_EQ(cback.CompareWith(heavy) & ~0x0008, 0) << out.str();
    }
  }
  // Replaces only the first occurrence of from in the written text, so each case changes one
  // field.
  auto edit = [&](const std::string& from, const std::string& to) {
    std::string s = text;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  // Each refusal leaves the table as it was.
  const std::pair<std::string, std::string> bad[] = {
      {edit("1 C 0", "1 Xx 0"), "MOLCONNX atom line 1: unknown element symbol 'Xx'"},
      {edit("2 O", "3 O"), "MOLCONNX atom line 2: atom number 3 out of order"},
      {edit(" 1 2\n", " 1 3\n"), "MOLCONNX: neighbour lists do not pair up"},  // orders differ
      {edit("2 1 1 1\n", "2 1 4 1\n"), "MOLCONNX atom line 3: neighbour or bond order out of range"},
      {edit("2 1 1 1\n", "2 1 3 1\n"), "MOLCONNX atom line 3: neighbour or bond order out of range"},
      {edit("2 1 1 1\n", "2 1 1 0\n"), "MOLCONNX atom line 3: neighbour or bond order out of range"},
      {edit("2 2 3 1", "2 2 2 2 1"), "MOLCONNX atom line 1: neighbour 2 listed twice"},
      {edit("-1 16 1 1 2", "-1 16 1 1 2 9"), "MOLCONNX atom line 2: more fields than its neighbour count"},
      {edit("-1 16 1 1 2", "-1 16 2 1 2"), "MOLCONNX atom line 2: unreadable or missing neighbour"},
      {edit("3 2 50000", "3 1 50000"), "MOLCONNX: 2 bonds, header says 1"},
      {edit("END\n", ""), "MOLCONNX: END expected after 3 atom lines"},
      {edit("42 3", "42 64"), "MOLCONNX header out of range: 'MOLCONNX 42 64 2 50000'"},
      {edit("MOLCONNX", "MOLCONN"), "MOLCONNX header expected: 'MOLCONN 42 3 2 50000'"},
      {text.substr(0, text.find("3 H")), "MOLCONNX: the input ends in the atom lines"},
  };
  for (const auto& [input, message] : bad) {
    TCTab u;
    u.SetStrucName("kept");
    std::istringstream in(input);
    std::string msg;
    EXPECT_FALSE(ReadFromMolConnXFile(u, in, nullptr, &msg)) << input;
    EXPECT_EQ(msg, message) << input;
    EXPECT_EQ(u.StrucName(), "kept");
    EXPECT_EQ(u.NAtoms(), 0);
    // Reading goes on after the refused table's END line (a table without
    // one takes the next table with it).
    if (input.find("\nEND\n") == std::string::npos) continue;
    std::istringstream next(input + "\n" + text);
    EXPECT_FALSE(ReadFromMolConnXFile(u, next, nullptr, &msg));
    int32_t id = 0;
    EXPECT_TRUE(ReadFromMolConnXFile(u, next, &id, &msg)) << input << msg;
    // Ident 42 belongs to the appended good table, proving the refused one was skipped through its
    // END line.
    EXPECT_EQ(id, 42) << input;
  }
}

TEST(CTabFiles, ClearTextReadsNameLinesAndAtoms) {
  // L - 2N = 1 name line; the keyword may follow other text.
  std::istringstream in("x /CONTAB 3 1\n-methane\n1 6 12 0 0 1.5 2 0 0\n");
  TCTab t;
  std::string msg;
  ASSERT_TRUE(ReadFromClearTextFile(t, in, &msg)) << msg;
  EXPECT_EQ(t.StrucName(), "methane");
  EXPECT_EQ(t.GetAtNum(1), 6);
  EXPECT_EQ(t.GetCoords(1, 1), 1.5f);
  // Refused: a partner beyond a one-atom table, a bond listed only at atom 1, an unreadable
  // coordinate, 11 connections without partners, a keyword with no blank after it, and a CTABG
  // body.
  const std::string bad[] = {"/CONTAB 2 1\n1 6 12 0 0 0 0 0 1 2 1\n",       // partner beyond the table
                             "/CONTAB 4 2\n1 6 12 0 0 0 0 0 1 2 1\n2 6 12 0 0 0 0 0 0\n",  // one-sided bond
                             "/CONTAB 2 1\n1 6 12 0 0 x 0 0 0\n", "/CONTAB 2 1\n1 6 12 0 0 0 0 0 11\n",
                             "/CONTABLE 2 1\n", "/CTABG 1 1\n6 12 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"};
  // Eleven connections at one atom, all paired up: only the slot limit refuses it.
  std::string star = "/CONTAB 24 12\n1 6 12 0 0 0 0 0 11";
  for (int i = 2; i <= 12; ++i) star += " " + std::to_string(i);
  for (int i = 2; i <= 12; ++i) star += " 1";
  for (int i = 2; i <= 12; ++i) star += "\n" + std::to_string(i) + " 1 1 0 0 0 0 0 1 1 1";
  for (const std::string& b : {bad[0], bad[1], bad[2], bad[3], bad[4], bad[5], star + "\n"}) {
    std::istringstream in2(b);
    TCTab u;
    EXPECT_FALSE(ReadFromClearTextFile(u, in2, &msg)) << b;
    EXPECT_EQ(u.NAtoms(), 0);
  }
  std::istringstream in3(star);
  // The star refuses into the methane table too, and the message names atom record 1.
  EXPECT_FALSE(ReadFromClearTextFile(t, in3, &msg));
  EXPECT_EQ(msg, "atom record 1: value out of range");
}

}  // namespace

namespace {

// Every record of the public SD files that fits the table reads, writes and
// reads back to the same table and data items; refusals are only records
// beyond 63 atoms.
TEST(CTabFiles, PublicSdFilesRoundTrip) {
  const char* const files[] = {"/usr/share/RDKit/Data/NCI/first_200.props.sdf",
                               "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf",
                               "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf"};
  for (const char* name : files) {
    // The files come from RDKit's data package; without them the test is skipped.
    if (!std::filesystem::exists(name)) GTEST_SKIP() << name << " missing (rdkit-data)";
    std::ifstream in(name, std::ios::binary);
    TCTabLineSource src(in);
    TCTab t;
    TSDRecord r;
    int read = 0;
    for (TSDStatus s; (s = ReadSDRecord(t, src, r)) != TSDStatus::EndOfFile;) {
      if (s == TSDStatus::Rejected) {
        // The only refusals allowed are records with more atoms than the table holds.
        EXPECT_NE(r.Message.find("the table holds 1..63"), std::string::npos) << name << ": " << r.Message;
        continue;
      }
      ++read;
      // Slots follow the file's bond-line order, which a writer cannot always reproduce at both
      // ends, so they are sorted before comparing.
      SortConnections(t);
      TCTab back;
      TSDRecord r2;
      ASSERT_EQ(ctabtest::SdRoundTrip(t, r.Items, back, r2), TSDStatus::Read) << r2.Message;
      EXPECT_EQ(back.CompareWith(t), 0) << name << " record at line " << r.FirstLine;
      std::ostringstream neighbours;
      WriteToMolConnXFile(t, read, neighbours);
      std::istringstream in3(neighbours.str());
      std::string msg;
      ASSERT_TRUE(ReadFromMolConnXFile(back, in3, nullptr, &msg)) << msg;
      EXPECT_EQ(back.CompareWith(t), 0) << name << " record at line " << r.FirstLine << " through MOLCONNX";
      ASSERT_EQ(r2.Items.size(), r.Items.size());
      for (size_t k = 0; k < r.Items.size(); ++k) {
        EXPECT_EQ(r2.Items[k].Name, r.Items[k].Name);
        EXPECT_EQ(r2.Items[k].Value, r.Items[k].Value);
      }
    }
    // Each file must give over 150 records that read, so a reader refusing most records cannot
    // pass.
    EXPECT_GT(read, 150) << name;
  }
}

}  // namespace
