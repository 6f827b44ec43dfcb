/*
 * Checks the record functions of formula.h one case table at a time: parsing as written and with
 * groups, refusal of bad text, appending, writing in both modes, Hill order, the three masses,
 * comparison and AddComponent. Most tables run a text through TryParseFormula and compare Dump of
 * the result with the expected items, so that component order, duplicates and mass numbers all
 * show. The error tests check both forms of each call: the Try form returns false with a message
 * and leaves the record as it was, and the raising form throws EQELCFormError. Mass expectations
 * come from the QEL_CData element table.
 */
#include <qel/chem/cform/formula.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <qel/chem/cdata/cdata.h>

using namespace QEL_cform;

namespace {

// The formula as "Z/weight*count" items, for compact expectations.
std::string Dump(const TFormulaRec& f) {
  // Items are joined by single blanks, so an empty record dumps as "", which the "" and "   "
  // cases expect.
  std::string s;
  for (int k = 0; k < f.NAtoms; ++k) {
    if (!s.empty()) s += ' ';
    s += std::to_string(f.AtNum[size_t(k)]) + "/" + std::to_string(f.AtWgt[size_t(k)]) + "*" +
         std::to_string(f.AtCnt[size_t(k)]);
  }
  return s;
}

}  // namespace

// An unlabelled symbol is expected to carry the element's nominal mass number as its weight, e.g.
// 12 for C and 59 for Co.
TEST(Formula, ParsesComponentsAsWritten) {
  struct Case { const char* text; const char* components; };
  // "Fe+2 2Cl-" is expected to read the "+2" as a skipped charge and the leading 2 of "2Cl" as a
  // mass number, giving chlorine of mass 2. "C6H5-CH3" keeps its two carbon components apart. "C0"
  // keeps a component of count 0.
  const Case cases[] = {
      {"C6 H6", "6/12*6 1/1*6"},
      {"C6H6", "6/12*6 1/1*6"},
      {"C,H4", "6/12*1 1/1*4"},
      {"13C1 H4", "6/13*1 1/1*4"},
      {"D2 O", "1/2*2 8/16*1"},
      {"D2O", "1/2*2 8/16*1"},
      // Correct case is read as written.
      {"CO2", "6/12*1 8/16*2"},
      {"NO", "7/14*1 8/16*1"},
      {"Co", "27/59*1"},
      {"Sn", "50/120*1"},
      {"CH4", "6/12*1 1/1*4"},
      {"NaCl", "11/23*1 17/35*1"},
      {"C14H24CuO4", "6/12*14 1/1*24 29/63*1 8/16*4"},
      {"13CH4", "6/13*1 1/1*4"},
      {"CD3OD", "6/12*1 1/2*3 8/16*1 1/2*1"},
      {"C[13C]H6", "6/12*1 6/13*1 1/1*6"},
      {"[2H]2O", "1/2*2 8/16*1"},
      // Runs that cannot be read as written fall back to one symbol in any case.
      {"CL4", "17/35*4"},
      {"co2", "27/59*2"},
      {"c6h6", "6/12*6 1/1*6"},
      {"h2o", "1/1*2 8/16*1"},
      {"d2o", "1/2*2 8/16*1"},
      // Separators, skipped characters, charges, salts.
      {"  C6 , H5 . Cl ", "6/12*6 1/1*5 17/35*1"},
      {"C10H16N+", "6/12*10 1/1*16 7/14*1"},
      {"C14H24CuO4+4", "6/12*14 1/1*24 29/63*1 8/16*4"},
      {"SO4-2", "16/32*1 8/16*4"},
      {"Fe2+", "26/56*2"},
      {"Fe+2 2Cl-", "26/56*1 17/2*1"},
      {"C5H5N.HCl", "6/12*5 1/1*5 7/14*1 1/1*1 17/35*1"},
      {"13 C", "6/13*1"},
      {"C6H5-CH3", "6/12*6 1/1*5 6/12*1 1/1*3"},
      {"", ""},
      {"   ", ""},
      {"C0", "6/12*0"},
      // Isotope masses and counts that do not fit in a byte.
      {"C300 H602", "6/12*300 1/1*602"},
      {"258Md", "101/258*1"},
      {"C65535", "6/12*65535"},
  };
  // ASSERT_TRUE stops at the first text that fails to parse, so Dump never runs on a record from a
  // failed parse; SCOPED_TRACE names the text in any failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    TFormulaRec f;
    ASSERT_TRUE(TryParseFormula(c.text, true, f, error)) << error;
    EXPECT_EQ(Dump(f), c.components);
  }
}

// A group's count multiplies each component inside it, and those components are copied rather than
// merged. "((CH3)2CH)2O" gives C2 H6 from the inner group, then C H, and the outer 2 doubles all
// four: C4 H12 C2 H2.
TEST(Formula, Groups) {
  struct Case { const char* text; const char* components; };
  const Case cases[] = {
      {"(C H3)2 O", "6/12*2 1/1*6 8/16*1"},
      {"(CH3)2O", "6/12*2 1/1*6 8/16*1"},
      {"Ca3(PO4)2", "20/40*3 15/31*2 8/16*8"},
      // A group without a count counts once.
      {"(CH3)O", "6/12*1 1/1*3 8/16*1"},
      {"(CH3) 2 O", "6/12*2 1/1*6 8/16*1"},
      {"(CH3)0", "6/12*0 1/1*0"},
      // Groups nest.
      {"((CH3)2CH)2O", "6/12*4 1/1*12 6/12*2 1/1*2 8/16*1"},
      {"(CH2)100", "6/12*100 1/1*200"},
      {"Cu(NH3)4+2", "29/63*1 7/14*4 1/1*12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    TFormulaRec f;
    ASSERT_TRUE(TryParseFormula(c.text, true, f, error)) << error;
    EXPECT_EQ(Dump(f), c.components);
  }
}

// The expected messages are matched as substrings. "NACL" is reported whole because the case-blind
// fallback reads the run as one symbol. "(CH2)40000" fails on H, whose 80000 exceeds 65535, while
// C's 40000 would fit.
TEST(Formula, BadTextIsRefusedAndLeavesTheFormula) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C6 Xx2", "unknown element symbol \"Xx\" at position 4"},
      {"NACL", "unknown element symbol \"NACL\""},
      {"13", "isotope mass without element symbol"},
      {"13 2", "isotope mass without element symbol"},
      {"301C", "isotope mass above 300"},
      {"0C", "isotope mass 0"},
      {"C65536", "count above 65535"},
      {"C99999999999999999999", "count above 65535"},
      {"(CH2)40000", "count of H above 65535"},
      {"(C H3", "\"(\" without \")\""},
      {"CH3)2", "\")\" without \"(\""},
      {"(CH3)-2", "negative group count"},
      {"H C N O F P S Cl Br I Na K Ca Mg Fe Cu Zn Mn Co Ni Se", "more than 20 components"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    // The test starts from a non-empty record so that a failed parse that cleared it would show.
    TFormulaRec f = ParseFormula("H2O");
    const TFormulaRec before = f;
    std::string error;
    EXPECT_FALSE(TryParseFormula(text, true, f, error));
    EXPECT_NE(error.find(message), std::string::npos) << error;
    EXPECT_EQ(f, before);
    try {
      ParseFormula(text);
      ADD_FAILURE() << "no exception";
    } catch (const EQELCFormError& e) {
      // The thrown message is expected to name the function, whatever the detail after it.
      EXPECT_NE(e.Message().find("ParseFormula: "), std::string::npos);
    }
  }
  // Exactly 20 components are fine.
  EXPECT_EQ(ParseFormula("H C N O F P S Cl Br I Na K Ca Mg Fe Cu Zn Mn Co Ni").NAtoms, 20);
}

// Appended components follow the existing ones, and a failing append leaves them untouched.
// AppendFormula refuses groups.
TEST(Formula, AppendingRefusesGroupsAndKeepsTheFormulaOnError) {
  TFormulaRec f = ParseFormula("C2");
  AppendFormula(f, "H6 O");
  EXPECT_EQ(Dump(f), "6/12*2 1/1*6 8/16*1");
  const TFormulaRec before = f;
  EXPECT_THROW(AppendFormula(f, "(CH3)2"), EQELCFormError);
  EXPECT_THROW(AppendFormula(f, "N Xy"), EQELCFormError);
  EXPECT_EQ(f, before);
  // A record already at 20 components refuses even one more.
  TFormulaRec full = ParseFormula("H C N O F P S Cl Br I Na K Ca Mg Fe Cu Zn Mn Co Ni");
  EXPECT_THROW(AppendFormula(full, "Se"), EQELCFormError);
  EXPECT_EQ(full.NAtoms, 20);
}

TEST(Formula, Writing) {
  EXPECT_EQ(ChemElem(6, 13, 1, 6), "13C6");
  // Mode 1 writes the mass number even for the unlabelled isotope ("1H2").
  EXPECT_EQ(ChemElem(1, 1, 1, 2), "1H2");
  EXPECT_EQ(ChemElem(8, 16, 1, 1), "16O");
  EXPECT_EQ(ChemElem(6, 13, 0, 6), "C6");
  EXPECT_EQ(ChemElem(1, 2, 0, 2), "D2");
  EXPECT_EQ(ChemElem(1, 2, 1, 1), "2D");
  EXPECT_EQ(ChemElem(6, 12, 0, 0), "");
  EXPECT_EQ(ChemElem(0, 12, 0, 1), "");
  EXPECT_EQ(ChemElem(104, 12, 0, 1), "");
  // A count of 300 does not fit in a byte and is written in full.
  EXPECT_EQ(ChemElem(6, 12, 0, 300), "C300");
  EXPECT_EQ(ChemElem(92, 238, 1, 1), "238U");
  // Mode 1 text reads back to the same record, isotopes and all.
  for (const char* text : {"1H2 16O", "C6 H6", "13C1 H4 D2 O", "C300 H602 258Md", "(CH3)2 O", "NaCl"}) {
    const TFormulaRec f = ParseFormula(text);
    EXPECT_EQ(ParseFormula(FormulaAsString(f, 1)), f) << text;
  }
  EXPECT_EQ(FormulaAsString(ParseFormula("H2O"), 1), "1H2 16O ");
  EXPECT_EQ(FormulaAsString(ParseFormula("H2O"), 0), "H2 O ");
  // Na gets an explicit 1 because a further component follows and "23Na 35Cl" would read as Na35.
  EXPECT_EQ(FormulaAsString(ParseFormula("NaCl"), 1), "23Na1 35Cl ");
  EXPECT_EQ(FormulaAsString(ParseFormula("NaCl"), 0), "Na Cl ");
  // Components of count 0 write nothing but still get their blank, hence the double blanks. Na
  // still gets its 1 because a further component (C0) follows it.
  EXPECT_EQ(FormulaAsString(ParseFormula("Na C0 Cl Br0"), 1), "23Na1  35Cl  ");
}

// Components of one element and mass number merge: "N H3 H" becomes H4N. A count-0 carbon ("C0
// H2") is left out. "H4 13C" still puts the labelled carbon first.
TEST(Formula, HillOrder) {
  struct Case { const char* text; const char* hill; };
  const Case cases[] = {
      {"O H6 C2", "C2H6O"},         {"H2O", "H2O"},           {"Cl Na", "ClNa"},
      {"H2 S O4", "H2O4S"},         {"C H3 13C H3", "C[13C]H6"}, {"CD3OD", "CD4O"},
      {"C2 H5 D", "C2H5D"},         {"Br H C", "CHBr"},       {"N H3 H", "H4N"},
      {"C0 H2", "H2"},              {"(CH3)2O", "C2H6O"},     {"15N2 N", "N[15N]2"},
      // Without carbon hydrogen takes its alphabetical place.
      {"HCl", "ClH"},               {"HBr", "BrH"},           {"B2H6", "B2H6"},
      {"H4 13C", "[13C]H4"},  // labelled carbon is carbon
  };
  for (const Case& c : cases) {
    const TFormulaRec f = ParseFormula(c.text);
    EXPECT_EQ(HillFormula(f), c.hill) << c.text;
    // The Hill text reads back to the same masses and the same merged formula.
    const TFormulaRec back = ParseFormula(HillFormula(f));
    // Reading the Hill text back must give a formula that compares equal; when either side is
    // empty, CompareFormulas gives -2 instead.
    EXPECT_EQ(CompareFormulas(back, f), f.NAtoms && HillFormula(f) != "" ? 0 : -2) << c.text;
    EXPECT_EQ(HillFormula(back), c.hill);
  }
}

TEST(Formula, Masses) {
  using QEL_CData::ChemAtWeight;
  using QEL_CData::ExactAtWeight;
  const TFormulaRec benzene = ParseFormula("C6 H6");
  // 12.01115 and 1.00797 are the average weights the element table is expected to hold for C and
  // H. They differ from current values, which is why the reference test allows for the gap.
  EXPECT_DOUBLE_EQ(ChemMolWgt(benzene), 6 * 12.01115 + 6 * 1.00797);
  EXPECT_DOUBLE_EQ(ExactMolWgt(benzene), 6 * 12.0 + 6 * 1.007825);
  EXPECT_EQ(NominalMolWgt(benzene), 78);
  const TFormulaRec heavy_water = ParseFormula("D2 O");
  EXPECT_EQ(NominalMolWgt(heavy_water), 20);
  // Labelled components weigh as their isotope, monoisotopic and average.
  EXPECT_NEAR(ExactMolWgt(heavy_water), 2 * 2.014101778 + 15.994915, 1e-9);
  EXPECT_NEAR(ChemMolWgt(heavy_water), 2 * 2.014101778 + 15.9994, 1e-9);
  EXPECT_NEAR(ExactMolWgt(ParseFormula("13C H4")), 13.0033548378 + 4 * 1.007825, 1e-9);
  // An isotope no evaluation lists counts with its mass number.
  EXPECT_DOUBLE_EQ(ExactMolWgt(ParseFormula("2C")), 2.0);
  // No average weight held: the exact weight stands in.
  EXPECT_DOUBLE_EQ(ChemMolWgt(ParseFormula("Tc O4")), ExactAtWeight(43) + 4 * ChemAtWeight(8));
  // Large counts and mass numbers beyond a byte.
  EXPECT_EQ(NominalMolWgt(ParseFormula("C300 H602")), 300 * 12 + 602);
  // 258 * 2 = 516 shows that a mass number above 255 is kept whole.
  EXPECT_EQ(NominalMolWgt(ParseFormula("258Md2")), 516);
  // 65535 * 12 = 786420 needs more than 16 bits, so the nominal sum must be formed in 32 bits.
  EXPECT_EQ(NominalMolWgt(ParseFormula("(C65535)")), 65535 * 12);
  // An empty record sums to 0.
  EXPECT_EQ(NominalMolWgt(TFormulaRec()), 0);
}

TEST(Formula, Comparison) {
  const TFormulaRec ethanol = ParseFormula("C2 H6 O"), ethane = ParseFormula("C2 H6"),
                    ethanethiol = ParseFormula("C2 H6 S");
  EXPECT_EQ(CompareFormulas(ethanol, ethane), 1);
  EXPECT_EQ(CompareFormulas(ethane, ethanol), 2);
  EXPECT_EQ(CompareFormulas(ethanol, ethanethiol), -1);
  EXPECT_EQ(CompareFormulas(ethanol, ethanol), 0);
  // Components are merged by element and mass number.
  EXPECT_EQ(CompareFormulas(ParseFormula("C H3 C H3"), ethane), 0);
  // D is hydrogen of mass 2 and is compared apart from H. Each side holds something the other
  // lacks (H6 against H5 D), so the result is -1.
  EXPECT_EQ(CompareFormulas(ParseFormula("C2 H5 D"), ethane), -1);
  // This side holds all of ethane plus one D, so the result is 1.
  EXPECT_EQ(CompareFormulas(ParseFormula("C2 H6 D"), ethane), 1);
  EXPECT_EQ(CompareFormulas(TFormulaRec(), ethane), -2);
  EXPECT_EQ(CompareFormulas(ethane, TFormulaRec()), -2);
}

TEST(Formula, AddComponentChecksItsArguments) {
  TFormulaRec f;
  EXPECT_FALSE(AddComponent(f, 0, 12, 1));
  EXPECT_FALSE(AddComponent(f, 104, 12, 1));
  EXPECT_FALSE(AddComponent(f, 6, 0, 1));
  EXPECT_FALSE(AddComponent(f, 6, 301, 1));
  EXPECT_FALSE(AddComponent(f, 6, 12, -1));
  EXPECT_FALSE(AddComponent(f, 6, 12, 65536));
  EXPECT_EQ(f.NAtoms, 0);
  // All 20 components are the same element; duplicates are accepted, so only the capacity stops
  // the 21st.
  for (int k = 0; k < MaxFormulaComponents; ++k) EXPECT_TRUE(AddComponent(f, 6, 12, 1));
  EXPECT_FALSE(AddComponent(f, 6, 12, 1));
  EXPECT_EQ(f.NAtoms, MaxFormulaComponents);
}
