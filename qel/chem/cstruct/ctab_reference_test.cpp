// The tables against reference answers of another toolkit on the records of
// three public SD files (data/cstruct, written by
// scripts/gen-cstruct-reference.py): formula, masses, hydrogens per atom,
// ring count and ring sizes, and the substructure search of 30 queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <qel/chem/cform/formula.h>
#include <qel/chem/cstruct/ctab.h>
#include <qel/chem/cstruct/ctab_testing.h>

using namespace QEL_cstruct;

namespace {

// Loads three SD files once and checks each record's table against rows of tab-separated reference
// files: formula, the two masses, hydrogens per atom, ring count and sizes, charge, and whether
// each of 30 query tables is found as a substructure. Rows name a record by file base name and
// 1-based index. Records the test reader marks as not fitting are passed over. Both tests skip
// when any SD file is absent, stop reporting after more than ten mismatches, and require more than
// 600 records compared.
const char* const kSdFiles[] = {"/usr/share/RDKit/Data/NCI/first_200.props.sdf",
                                "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf",
                                "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf"};

// Keeps empty fields and adds one for a trailing separator. For example, "a,,b," gives
// {"a","","b",""}, and an empty string gives no fields.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(s);
  while (std::getline(in, item, sep)) out.push_back(item);
  if (!s.empty() && s.back() == sep) out.emplace_back();
  return out;
}

std::vector<std::vector<std::string>> ReadTsv(const std::string& name) {
  std::vector<std::vector<std::string>> rows;
  // Blank lines and lines starting with '#' are skipped. A missing file gives no rows and no
  // error.
  std::ifstream in(std::string(QEL_DATA_DIR) + "/cstruct/" + name);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') rows.push_back(Split(line, '\t'));
  return rows;
}

// The SD records by file base name, as the test reader loads them.
std::map<std::string, std::vector<ctabtest::TSdRecord>>& Records() {
  // The static is filled once, on first use. Absent files are simply left out of the map, which
  // HaveFiles detects by comparing sizes.
  static std::map<std::string, std::vector<ctabtest::TSdRecord>> records = [] {
    std::map<std::string, std::vector<ctabtest::TSdRecord>> r;
    for (const char* f : kSdFiles)
      if (std::filesystem::exists(f)) r[std::filesystem::path(f).filename().string()] = ctabtest::ReadSdAtomsAndBonds(f);
    return r;
  }();
  return records;
}

bool HaveFiles() { return Records().size() == std::size(kSdFiles); }

}  // namespace

TEST(CTabReference, FormulaMassesHydrogensAndRings) {
  if (!HaveFiles()) GTEST_SKIP() << "the SD files of rdkit-data are not installed";
  int compared = 0, bad = 0;
  for (const auto& row : ReadTsv("ctab_reference.tsv")) {
    // Only rows with at least ten columns and "1" in the third column are compared.
    if (row.size() < 10 || row[2] != "1") continue;
    const auto& recs = Records()[row[0]];
    const size_t idx = size_t(std::stoi(row[1]) - 1);
    ASSERT_LT(idx, recs.size());
    const ctabtest::TSdRecord& rec = recs[idx];
    if (!rec.Fits) continue;
    const TCTab& t = *rec.Tab;
    ++compared;
    const std::string where = row[0] + " record " + row[1];
    QEL_cform::TFormulaRec f;
    ASSERT_TRUE(t.CalcMolecularFormula(f)) << where;
    std::string sizes;
    RingListType rings;
    const int32_t nr = t.FindSSSR(rings);
    std::vector<int32_t> sz;
    // The first value of each ring is taken as its size; sizes are sorted so their order matches
    // the reference text.
    for (int32_t i = 0; i < nr; ++i) sz.push_back(rings.Rings[size_t(i)][0]);
    std::sort(sz.begin(), sz.end());
    for (int32_t s : sz) sizes += (sizes.empty() ? "" : ",") + std::to_string(s);
    std::string hs;
    for (int32_t a = 1; a <= t.NAtoms(); ++a) hs += (a > 1 ? "," : "") + std::to_string(t.NrHAtoms(a));
    int32_t charge = 0;
    for (int32_t a = 1; a <= t.NAtoms(); ++a) charge += t.GetCharge(a);
    // The atom count used to scale the mass tolerances: the table's atoms plus missing hydrogens
    // minus the atoms with atomic number 1.
    const int32_t natoms = t.NAtoms() + t.CalcMissingH() - t.AtomCount(1);
    bool ok = true;
    ok &= QEL_cform::HillFormula(f) == row[3];
    ok &= hs == row[6];
    // Both ring measures must equal the same reference column.
    ok &= std::to_string(t.RingsInMolecule()) == row[7] && std::to_string(nr) == row[7];
    ok &= sizes == row[8];
    ok &= std::to_string(charge) == row[9];
    // Our monoisotopic masses follow current tables to ~1e-5 u per atom;
    // the average weights are older values, within 0.035 u per atom.
    ok &= std::fabs(QEL_cform::ExactMolWgt(f) - std::stod(row[5])) < 1e-4 * natoms;
    ok &= std::fabs(t.CalcChemMolWeight() - std::stod(row[4])) < 0.035 * natoms;
    // The average weight computed from the formula must agree with the table's own to within about
    // 1e-9 per atom.
    ok &= std::fabs(QEL_cform::ChemMolWgt(f) - t.CalcChemMolWeight()) < 1e-9 * natoms + 1e-9;
    if (!ok) {
      ++bad;
      ADD_FAILURE() << where << ": " << QEL_cform::HillFormula(f) << " " << hs << " rings " << t.RingsInMolecule()
                    << "/" << nr << " [" << sizes << "] charge " << charge << " mono " << QEL_cform::ExactMolWgt(f)
                    << " avg " << t.CalcChemMolWeight() << "\n   expected " << row[3] << " " << row[6] << " rings "
                    << row[7] << " [" << row[8] << "] charge " << row[9] << " mono " << row[5] << " avg " << row[4];
      if (bad > 10) return;
    }
  }
  EXPECT_GT(compared, 600);
}

TEST(CTabReference, SubstructureSearchOfThirtyQueries) {
  if (!HaveFiles()) GTEST_SKIP() << "the SD files of rdkit-data are not installed";
  std::vector<std::unique_ptr<TCTab>> queries;
  for (const auto& row : ReadTsv("ctab_queries.tsv")) {
    std::vector<int32_t> z, q;
    std::vector<ctabtest::TBond> bonds;
    // Atoms are written as "z:charge" separated by commas, and bonds as "a-b-type"; for example,
    // "6:0,8:-1" is a neutral carbon and an oxygen with charge -1.
    for (const std::string& a : Split(row[2], ',')) {
      const auto p = Split(a, ':');
      z.push_back(std::stoi(p[0]));
      q.push_back(std::stoi(p[1]));
    }
    if (row.size() > 3 && !row[3].empty())
      for (const std::string& b : Split(row[3], ',')) {
        const auto p = Split(b, '-');
        bonds.push_back({std::stoi(p[0]), std::stoi(p[1]), std::stoi(p[2])});
      }
    queries.push_back(ctabtest::MakeTab(z, bonds, q));
  }
  ASSERT_EQ(queries.size(), 30u);
  int compared = 0, bad = 0;
  // The match array is reused across queries; each search fills it anew.
  std::array<uint8_t, MaxAtoms> match{};
  for (const auto& row : ReadTsv("ctab_matches.tsv")) {
    const auto& rec = Records()[row[0]][size_t(std::stoi(row[1]) - 1)];
    if (!rec.Fits) continue;
    ++compared;
    for (size_t k = 0; k < queries.size(); ++k) {
      const bool found = rec.Tab->SearchSubStruc(*queries[k], match, false);
      // The third column holds one '0' or '1' per query, in query order.
      if (found != (row[2][k] == '1')) {
        ADD_FAILURE() << row[0] << " record " << row[1] << " query " << k + 1 << ": " << found;
        if (++bad > 10) return;
      }
      if (found) {  // the flagged atoms are one true embedding's
        // A hit must flag exactly as many record atoms with 1 as the query has atoms.
        EXPECT_EQ(std::count(match.begin(), match.end(), 1), queries[k]->NAtoms());
      }
    }
  }
  EXPECT_GT(compared, 600);
}
