// Parsing and masses against RDKit's answers for the 200 records of the NCI
// sample (data/cform, written by scripts/gen-cform-reference.py).
#include <qel/chem/cform/formula.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <qel/chem/cdata/cdata.h>

using namespace QEL_cform;

namespace {

std::vector<std::vector<std::string>> ReadTable(const std::string& name) {
  std::ifstream in(std::string(QEL_DATA_DIR) + "/cform/" + name);
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells;
    std::stringstream s(line);
    for (std::string cell; std::getline(s, cell, '\t');) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

}  // namespace

TEST(FormulaReference, NCISampleAgreesWithRDKit) {
  std::map<int, double> rdkit_average;
  for (const auto& row : ReadTable("elements.tsv")) rdkit_average[std::stoi(row[0])] = std::stod(row[2]);
  ASSERT_EQ(rdkit_average.size(), 103u);
  const auto records = ReadTable("nci200.tsv");
  ASSERT_EQ(records.size(), 200u);
  double worst_mono = 0, worst_average = 0, worst_allowance = 0;
  for (const auto& row : records) {
    SCOPED_TRACE(row[0] + " " + row[1]);
    TFormulaRec f;
    std::string error;
    ASSERT_TRUE(TryParseFormula(row[1], true, f, error)) << error;
    // The formula reads back the way RDKit wrote it (charges aside).
    std::string written = row[1];
    while (!written.empty() && (written.back() == '+' || written.back() == '-' || std::isdigit(written.back())) &&
           written.find_last_of("+-") != std::string::npos)
      written.pop_back();
    EXPECT_EQ(HillFormula(f), written);
    const double mono = std::stod(row[3]), average = std::stod(row[4]);
    EXPECT_NEAR(ExactMolWgt(f), mono, 1e-4);
    // The two average-weight tables differ; allow what the difference makes.
    double allowance = 1e-6;
    for (int k = 0; k < f.NAtoms; ++k)
      allowance += f.AtCnt[size_t(k)] * std::fabs(QEL_CData::ChemAtWeight(f.AtNum[size_t(k)]) -
                                                  rdkit_average[f.AtNum[size_t(k)]]);
    EXPECT_NEAR(ChemMolWgt(f), average, allowance);
    worst_mono = std::max(worst_mono, std::fabs(ExactMolWgt(f) - mono));
    worst_average = std::max(worst_average, std::fabs(ChemMolWgt(f) - average));
    worst_allowance = std::max(worst_allowance, allowance);
  }
  std::printf("largest differences to RDKit: monoisotopic %.3g u, average %.3g u (allowed up to %.3g u)\n", worst_mono,
              worst_average, worst_allowance);
}

TEST(FormulaReference, IsotopeMassesAgreeWithRDKit) {
  const auto rows = ReadTable("isotopes.tsv");
  ASSERT_GT(rows.size(), 100u);
  double worst = 0;
  int compared = 0;
  for (const auto& row : rows) {
    const int z = std::stoi(row[0]), a = std::stoi(row[1]);
    const double ours = QEL_CData::IsotopeMass(z, a);
    if (ours == 0) continue;  // an exotic isotope the older evaluation lacks
    ++compared;
    // Both are evaluations of the same masses, years apart; short-lived
    // isotopes far from stability were extrapolated then and moved by some mu.
    EXPECT_NEAR(ours, std::stod(row[2]), 5e-3) << z << " " << a;
    worst = std::max(worst, std::fabs(ours - std::stod(row[2])));
  }
  EXPECT_GT(compared, 100);
  std::printf("isotope masses: %d compared, largest difference %.3g u\n", compared, worst);
  // The labels that matter in practice agree to a few micro-u.
  for (const auto& row : rows) {
    const int z = std::stoi(row[0]), a = std::stoi(row[1]);
    const bool label = (z == 1 && a == 2) || (z == 1 && a == 3) || (z == 6 && a == 13) || (z == 6 && a == 14) ||
                       (z == 7 && a == 15) || (z == 8 && a == 18) || (z == 17 && a == 37) || (z == 35 && a == 81);
    if (label) {
      EXPECT_NEAR(QEL_CData::IsotopeMass(z, a), std::stod(row[2]), 5e-6) << z << " " << a;
    }
  }
}
