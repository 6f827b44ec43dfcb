/*
 * Tests for ReadSmiles and SplitSmilesLine. Each case reads a SMILES into a table and checks one
 * of these: the molecular formula, the Kekule bond types, atom fields, the position an error
 * names, or the table's limits. The helpers Hill and Bonds turn a table into strings that can be
 * compared directly.
 */
#include <qel/chem/smiles/smiles.h>

#include <gtest/gtest.h>

#include <qel/chem/cform/formula.h>

using namespace QEL_cstruct;
using namespace QEL_smiles;

namespace {

// Gives "?" when CalcMolecularFormula fails, so a failed formula cannot match any expected text.
std::string Hill(const TCTab& t) {
  QEL_cform::TFormulaRec f;
  if (!t.CalcMolecularFormula(f)) return "?";
  return QEL_cform::HillFormula(f);
}

// Bond types of the table as "a-b:type" for every bond, a < b.
std::string Bonds(const TCTab& t) {
  std::string s;
  for (int32_t a = 1; a <= t.NAtoms(); ++a)
    for (int32_t k = 1; k <= MaxConn; ++k) {
      const int32_t b = t.GetConnTo(a, k);
      // Lists each bond once, from its lower-numbered end, with the type the table holds after
      // Kekulization.
      if (b > a) s += std::to_string(a) + "-" + std::to_string(b) + ":" + std::to_string(t.GetTypConn(a, k)) + " ";
    }
  return s;
}

}  // namespace

TEST(SmilesRead, FormulasWithImplicitHydrogens) {
  struct {
    const char* Smiles;
    const char* Formula;
  } cases[] = {
      {"CCO", "C2H6O"},
      {"c1ccccc1", "C6H6"},
      {"c1cc[nH]c1", "C4H5N"},               // pyrrole: the bracket H
      {"c1ccncc1", "C5H5N"},
      {"Cn1cccc1", "C5H7N"},
      {"O=c1cc[nH]cc1", "C5H5NO"},           // 4-pyridone, exocyclic C=O
      {"c1ccc2ccccc2c1", "C10H8"},
      {"c1ccc2c(c1)[nH]c1ccccc12", "C12H9N"},  // carbazole, ring number reused
      {"[cH-]1cccc1", "C5H5"},
      {"c1cc[o+]cc1", "C5H5O"},
      {"C[n+]1ccccc1", "C6H8N"},
      {"[NH4+].[Cl-]", "ClH4N"},
      {"[CH3]", "CH3"},                     // radical: the bracket count holds
      {"[S]", "S"},
      {"[2H]C([2H])([2H])O", "CHD3O"},
      {"N(=O)=O", "HNO2"},
      {"OS(=O)(=O)O", "H2O4S"},
      {"FI(F)F", "F3I"},
      {"C%10CC%10", "C3H6"},
      {"C1.C1", "C2H6"},                    // a ring bond across a dot
      {"[Na+].[O-]C(=O)C", "C2H3NaO2"},
      {"", ""},
  };
  for (const auto& c : cases) {
    TCTab t;
    ReadSmiles(c.Smiles, t);
    const std::string f = Hill(t);
    std::string compact;
    // The expected formulas are written without blanks, so the blanks in HillFormula's text are
    // removed before comparing.
    for (char ch : f)
      if (ch != ' ') compact += ch;
    EXPECT_EQ(compact, c.Formula) << c.Smiles;
  }
}

TEST(SmilesRead, AromaticInputBecomesKekule) {
  TCTab t;
  ReadSmiles("c1ccccc1", t);
  // Trace: the bonds are entered as 1-2 through 5-6 and then the ring closure 6-1, and all of them
  // lie in the ring. The matching takes 1-2, then 3-4 and 5-6, which leaves 6-1 single.
  EXPECT_EQ(Bonds(t), "1-2:2 1-6:1 2-3:1 3-4:2 4-5:1 5-6:2 ");
  // Biphenyl: the bond between the rings stays single.
  ReadSmiles("c1ccccc1-c1ccccc1", t);
  EXPECT_EQ(t.CheckConnect(6, 7), 1);
  // Written without a symbol, the 6-7 bond is aromatic as well, but it lies in no ring, so the
  // matching tries it last and it stays single.
  ReadSmiles("c1ccccc1c1ccccc1", t);
  EXPECT_EQ(t.CheckConnect(6, 7), 1);
  int32_t doubles = 0;
  for (int32_t a = 1; a <= 12; ++a)
    for (int32_t k = 1; k <= MaxConn; ++k) doubles += t.GetTypConn(a, k) == 2;
  EXPECT_EQ(doubles, 12);  // six double bonds, counted at both ends
  // Explicit bond symbols are kept.
  ReadSmiles("C=C-C#N", t);
  EXPECT_EQ(Bonds(t), "1-2:2 2-3:1 3-4:3 ");
}

TEST(SmilesRead, IsotopeChargeAndClass) {
  TCTab t;
  ReadSmiles("*C", t);  // the wildcard has no element and no hydrogens
  EXPECT_EQ(t.GetAtNum(1), 0);
  EXPECT_EQ(t.NrHAtoms(1), 0);
  EXPECT_EQ(t.NrHAtoms(2), 3);
  ReadSmiles("[13CH4:7]", t);
  EXPECT_EQ(t.GetAtWeight(1), 13);
  EXPECT_EQ(t.NrHAtoms(1), 4);
  // A charge can be written as a digit, as repeated signs ("--" is -2), or as a digit larger than
  // one ("+3").
  ReadSmiles("[Fe+2].[O--].[N+3]", t);
  EXPECT_EQ(t.GetCharge(1), 2);
  EXPECT_EQ(t.GetCharge(2), -2);
  EXPECT_EQ(t.GetCharge(3), 3);
  EXPECT_EQ(t.GetAtWeight(1), 56);
}

TEST(SmilesRead, ErrorsNameThePosition) {
  struct {
    const char* Smiles;
    int32_t Position;
  } cases[] = {
      {"C1CC", 2},        {"C(C", 4},        {"CC)", 3},      {"C()C", 3},      {"C==C", 3},
      {"C=", 2},          {"=C", 1},         {"C.", 2},       {".C", 1},        {"CX", 2},
      {"[Xx]", 2},        {"[C", 3},         {"[CH4+16]", 5}, {"C11", 3},       {"C12CC12", 7},
      {"C$C", 2},         {"c1cccc1", 1},    {"c1ccnc1", 1},  {"C%1C", 2},      {"[400C]", 2},
      {"[C@SP1](F)(Cl)Br", 3}, {"CC C", 4},  {"C1CCC2", 2},   {"(C)", 1},       {"C(=)C", 3},
  };
  // ReadSmiles clears the table first, so each error must also leave it empty.
  for (const auto& c : cases) {
    TCTab t;
    try {
      ReadSmiles(c.Smiles, t);
      ADD_FAILURE() << c.Smiles << " was read";
    } catch (const EQELSmilesError& e) {
      EXPECT_EQ(e.Position(), c.Position) << c.Smiles << ": " << e.what();
      EXPECT_EQ(t.NAtoms(), 0) << c.Smiles;
    }
  }
}

TEST(SmilesRead, RefusesWhatTheTableCannotHold) {
  TCTab t;
  // Sixty-three atoms fill the table; a sixty-fourth C is refused at its own position, 64.
  std::string chain(63, 'C');
  ReadSmiles(chain, t);
  EXPECT_EQ(t.NAtoms(), 63);
  try {
    ReadSmiles(chain + "C", t);
    ADD_FAILURE();
  } catch (const EQELSmilesError& e) {
    EXPECT_EQ(e.Position(), 64);
    EXPECT_NE(std::string(e.what()).find("63 atoms"), std::string::npos);
  }
  // Ten bonds at one atom fit, the eleventh does not.
  ReadSmiles("[W](F)(F)(F)(F)(F)(F)(F)(F)(F)F", t);
  EXPECT_EQ(t.GetNBonds(1), 10);
  EXPECT_THROW(ReadSmiles("[W](F)(F)(F)(F)(F)(F)(F)(F)(F)(F)F", t), EQELSmilesError);
  // Ten ring openings reserve ten bond slots at W, so the bond to F would be the eleventh and is
  // refused.
  EXPECT_THROW(ReadSmiles("[W]1234567890F", t), QEL_qelbase::EQELError);
}

TEST(SmilesRead, SplitsFileLines) {
  std::string_view smi, name;
  EXPECT_TRUE(SplitSmilesLine("CCO ethanol 2\r\n", smi, name));
  EXPECT_EQ(smi, "CCO");
  EXPECT_EQ(name, "ethanol 2");
  EXPECT_TRUE(SplitSmilesLine("\tc1ccccc1", smi, name));
  EXPECT_EQ(smi, "c1ccccc1");
  EXPECT_EQ(name, "");
  EXPECT_FALSE(SplitSmilesLine("  \n", smi, name));
  EXPECT_FALSE(SplitSmilesLine("# comment", smi, name));
}
