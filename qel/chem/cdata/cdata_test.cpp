#include <qel/chem/cdata/cdata.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace QEL_CData;

TEST(CData, ElementTableRowsAndRange) {
  EXPECT_EQ(CElemSymb(1), "H");
  EXPECT_EQ(CElemSymb(103), "Lr");
  EXPECT_EQ(CElemSymb(0), "");
  EXPECT_EQ(CElemSymb(104), "");
  EXPECT_EQ(CElemName(9), "flourine");
  EXPECT_EQ(CElemName(61), "prometium");
  EXPECT_EQ(CElemName(-1), "");
  EXPECT_EQ(IntAtWeight(28), 58);
  EXPECT_EQ(IntAtWeight(104), 0);
  EXPECT_DOUBLE_EQ(ExactAtWeight(6), 12.0);
  EXPECT_DOUBLE_EQ(ExactAtWeight(17), 34.968854);
  EXPECT_DOUBLE_EQ(ChemAtWeight(6), 12.01115);
  EXPECT_DOUBLE_EQ(ChemAtWeight(43), 0.0);
  EXPECT_EQ(NumOuterElectrons(46), 0);
  EXPECT_EQ(NumOuterElectrons(17), 7);
  EXPECT_EQ(NumOuterElectrons(0), 0);
  // Every row is complete and the symbols are unique and found again.
  for (int z = 1; z <= MaxAtomicNumber; ++z) {
    SCOPED_TRACE(z);
    EXPECT_EQ(AtomicNumber(CElemSymb(z)), z);
    EXPECT_GT(IntAtWeight(z), 0);
    EXPECT_NEAR(ExactAtWeight(z), IntAtWeight(z), 0.1);
    EXPECT_FALSE(CElemName(z).empty());
    EXPECT_LE(ShortElectronConfig(z).size(), 22u);
  }
}

TEST(CData, AtomicNumberIsCaseSensitive) {
  EXPECT_EQ(AtomicNumber("Cl"), 17);
  EXPECT_EQ(AtomicNumber("CL"), 0);
  EXPECT_EQ(AtomicNumber("cl"), 0);
  EXPECT_EQ(AtomicNumber(""), 0);
  EXPECT_EQ(AtomicNumber("Co"), 27);
  EXPECT_EQ(AtomicNumber("D"), 0);
}

TEST(CData, VanDerWaalsRadii) {
  EXPECT_DOUBLE_EQ(VDWRadius(6), 1.8);
  EXPECT_DOUBLE_EQ(VDWRadius(1), 1.2);
  EXPECT_DOUBLE_EQ(VDWRadius(53), 2.15);
  EXPECT_DOUBLE_EQ(VDWRadius(26), 0.0);
  EXPECT_DOUBLE_EQ(VDWRadius(54), 0.0);
  EXPECT_DOUBLE_EQ(VDWRadius(0), 0.0);
}

TEST(CData, ElectronConfigurations) {
  EXPECT_EQ(FullElectronConfig(1), "1s1");
  EXPECT_EQ(FullElectronConfig(2), "1s2");
  EXPECT_EQ(FullElectronConfig(6), "1s2 2s2 2p2");
  EXPECT_EQ(FullElectronConfig(11), "1s2 2s2 2p6 3s1");
  EXPECT_EQ(FullElectronConfig(79), "1s2 2s2 2p6 3s2 3p6 3d10 4s2 4p6 4d10 5s2 5p6 4f14 5d10 6s1");
  EXPECT_EQ(ShortElectronConfig(79), "[Xe] 4f14 5d10 6s1");
  EXPECT_EQ(FullElectronConfig(0), "");
  // The full form always counts all electrons of the neutral atom.
  for (int z = 1; z <= MaxAtomicNumber; ++z) {
    const std::string full = FullElectronConfig(z);
    int electrons = 0;
    for (size_t i = 0; i < full.size(); ++i)
      if (full[i] == 's' || full[i] == 'p' || full[i] == 'd' || full[i] == 'f') electrons += std::stoi(full.substr(i + 1));
    EXPECT_EQ(electrons, z) << z;
  }
}

TEST(CData, PeriodicTablePositions) {
  struct Case { int z, column, row; };
  const Case cases[] = {{1, 0, 0},   {2, 17, 0},  {3, 0, 1},   {5, 12, 1},  {10, 17, 1},
                        {13, 12, 2}, {26, 7, 3},  {54, 17, 4}, {57, 2, 5},  {72, 3, 5},
                        {86, 17, 5}, {89, 2, 6},  {58, 4, 7},  {71, 17, 7}, {90, 4, 8},
                        {103, 17, 8}, {0, 0, 0},  {104, 0, 0}};
  for (const Case& c : cases) {
    int32_t column = -1, row = -1;
    PerSysCoord(c.z, column, row);
    EXPECT_EQ(column, c.column) << c.z;
    EXPECT_EQ(row, c.row) << c.z;
  }
  // Every element has a cell of its own.
  bool used[9][18] = {};
  for (int z = 1; z <= MaxAtomicNumber; ++z) {
    int32_t column, row;
    PerSysCoord(z, column, row);
    ASSERT_FALSE(used[row][column]) << z;
    used[row][column] = true;
  }
}

TEST(CData, IsotopeMasses) {
  EXPECT_NEAR(IsotopeMass(1, 2), 2.014101778, 1e-9);
  EXPECT_NEAR(IsotopeMass(6, 13), 13.0033548378, 1e-9);
  EXPECT_DOUBLE_EQ(IsotopeMass(6, 12), 12.0);
  EXPECT_NEAR(IsotopeMass(92, 235), 235.0439231, 1e-6);
  EXPECT_EQ(IsotopeMass(6, 2), 0.0);
  EXPECT_EQ(IsotopeMass(6, 300), 0.0);
  EXPECT_EQ(IsotopeMass(0, 1), 0.0);
  EXPECT_EQ(IsotopeMass(104, 260), 0.0);
  // The tabulated exact weight is the mass of the isotope of the nominal
  // weight, to the precision of the older evaluation (No and Lr were only
  // known roughly then).
  for (int z = 1; z <= 101; ++z) {
    const double m = IsotopeMass(z, IntAtWeight(z));
    if (m > 0) {
      EXPECT_NEAR(m, ExactAtWeight(z), 0.05) << z;
    }
  }
}

TEST(CData, IsotopeRunsEndWhereTheirElementEnds) {
  // Each element lists one unbroken run of mass numbers, and every mass lies
  // within half a unit of its mass number: a lookup one past either end of
  // a run would answer with a neighbouring element's isotope, whose mass
  // number is off by several units. Element 103's run is the last of the
  // table, so one past it reads beyond the table.
  EXPECT_EQ(IsotopeMass(1, 1), 1.0078250321);  // the first mass of the table
  for (int32_t z = 1; z <= 103; ++z) {
    int32_t first = 0, last = 0;
    for (int32_t a = 0; a <= 300; ++a) {
      const double m = IsotopeMass(z, a);
      if (m == 0) continue;
      ASSERT_LT(std::fabs(m - a), 0.5) << "Z " << z << ", A " << a;
      if (first == 0) first = a;
      ASSERT_TRUE(last == 0 || last == a - 1) << "gap before A " << a << " of Z " << z;
      last = a;
    }
    EXPECT_GT(first, 0) << z;
  }
}

TEST(CData, CASCheckDigit) {
  struct Case { int32_t number; bool valid; };
  const Case cases[] = {{7732185, true},   {7732186, false}, {58082, true},    {0, true},
                        {5, false},        {71432, true},    {50000, true},    {64175, true},
                        {-7732185, false}, {10, false},      {11, true}};
  for (const Case& c : cases) EXPECT_EQ(CheckCASNr(c.number), c.valid) << c.number;
}

TEST(CData, CASFormatting) {
  EXPECT_EQ(FormatCASNr(58082), "58-08-2");
  EXPECT_EQ(FormatCASNr(7732185), "7732-18-5");
  EXPECT_EQ(FormatCASNr(58), "0-05-8");
  EXPECT_EQ(FormatCASNr(0), "0-00-0");
  EXPECT_EQ(FormatCASNr(2147483647), "2147483-64-7");
  EXPECT_EQ(FormatCASNr(-1), "");
}

TEST(CData, CASParsing) {
  struct Case { const char* text; bool ok; int32_t number; };
  const Case cases[] = {
      {"  7732-18-5  ", true, 7732185},  {"7732-18-5", true, 7732185},   {"58-08-2", true, 58082},
      {"7732-18-6", false, 7732186},     {"7732-185", false, -1},        {"773-218-5", false, -1},
      {"7732-18-", false, -1},           {"-18-5", false, -1},           {"77a2-18-5", false, -1},
      {"7732-1-8-5", false, -1},         {"", false, -1},                {"-", false, -1},
      {"99999999999-18-5", false, -1},   {"7732--8-5", false, -1},       {"+732-18-5", false, -1},
  };
  for (const Case& c : cases) {
    int32_t number = -1;
    EXPECT_EQ(ConvertStrToCASNr(c.text, number), c.ok) << c.text;
    EXPECT_EQ(number, c.number) << c.text;
  }
  // Formatting and parsing are inverses for valid numbers; the result only
  // says whether the check digit fits, which these numbers need not.
  for (int32_t n : {0, 58082, 7732185, 1333740, 2147483647 / 10 * 10}) {
    int32_t back = -1;
    (void)ConvertStrToCASNr(FormatCASNr(n), back);
    EXPECT_EQ(back, n);
  }
}

TEST(CData, NameCompression) {
  const std::string packed = CompressChemName("Methylphenylether");
  EXPECT_EQ(packed, std::string("\x8B\x90\xA6"));
  EXPECT_EQ(DeCompressChemName(packed), "methylphenylether");
  // The longest fragment wins: "methoxy" is one code, not "meth" + "oxy".
  EXPECT_EQ(CompressChemName("methoxy"), std::string("\x82"));
  EXPECT_EQ(NameFragment(128), "benzoyl");
  EXPECT_EQ(NameFragment(255), "in");
  EXPECT_EQ(NameFragment(127), "");
  EXPECT_EQ(NameFragment(256), "");
  const char* names[] = {"2,4,6-Trinitrotoluene", "Acetylsalicylsaeure", "1,2-Dichlorethan", "",
                         "xyz", "benzoylbenzoylbenzoyl", "N,N-Dimethylformamid"};
  for (const char* name : names) {
    std::string lower = name;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    const std::string packed2 = CompressChemName(name);
    EXPECT_LE(packed2.size(), lower.size()) << name;
    EXPECT_EQ(DeCompressChemName(packed2), lower) << name;
  }
}

TEST(CData, NameCompressionKeepsLatin1Letters) {
  // Windows-1252 letters are bytes above 127 like the codes; they must come
  // back as themselves, lower-cased.
  const std::string name = "\xC4thyl-\xFC" "berchlor\xE9" "\x1B" "s";  // Äthyl-überchloré<ESC>s
  const std::string packed = CompressChemName(name);
  EXPECT_EQ(DeCompressChemName(packed), "\xE4thyl-\xFC" "berchlor\xE9" "\x1B" "s");
  EXPECT_EQ(DeCompressChemName(CompressChemName("\xFF\xDF")), "\xFF\xDF");
  // A stray escape at the end is kept as it is.
  EXPECT_EQ(DeCompressChemName("ab\x1B"), "ab\x1B");
}
