// Formulas, CAS numbers and compressed names from arbitrary text. A formula
// that parses stays within the record's limits, writes text that parses
// back to it, and has finite masses; one that does not parse leaves the
// formula it was parsed into untouched. CAS numbers that parse format back
// to themselves; names survive compression. Small formulas also drive the
// mass search, which must find what visiting every combination finds.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <qel/base/stringl/stringl_case.h>
#include <qel/chem/cdata/cdata.h>
#include <qel/chem/cform/formula.h>
#include <qel/chem/cform/formula_search.h>

using namespace QEL_cform;

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

void CheckLimits(const TFormulaRec& f) {
  Check(f.NAtoms >= 0 && f.NAtoms <= MaxFormulaComponents);
  for (int k = 0; k < f.NAtoms; ++k) {
    Check(f.AtNum[size_t(k)] >= 1 && f.AtNum[size_t(k)] <= QEL_CData::MaxAtomicNumber);
    Check(f.AtWgt[size_t(k)] >= 1 && f.AtWgt[size_t(k)] <= MaxIsotopeMass);
  }
  for (int k = f.NAtoms; k < MaxFormulaComponents; ++k) Check(f.AtNum[size_t(k)] == 0 && f.AtCnt[size_t(k)] == 0);
  Check(std::isfinite(ExactMolWgt(f)) && std::isfinite(ChemMolWgt(f)) && NominalMolWgt(f) >= 0);
}

// The formula without its components of count 0, which text does not show.
TFormulaRec Shown(const TFormulaRec& f) {
  TFormulaRec shown;
  for (int k = 0; k < f.NAtoms; ++k)
    if (f.AtCnt[size_t(k)] > 0) AddComponent(shown, f.AtNum[size_t(k)], f.AtWgt[size_t(k)], f.AtCnt[size_t(k)]);
  return shown;
}

void CheckSearch(const TFormulaRec& parsed, uint8_t offset, bool exact) {
  TFormulaRec hi;
  for (int k = 0; k < parsed.NAtoms && k < 4; ++k)
    if (!AddComponent(hi, parsed.AtNum[size_t(k)], parsed.AtWgt[size_t(k)], parsed.AtCnt[size_t(k)] % 6)) abort();
  const double mass = ExactMolWgt(hi) + (offset - 128) / 64.0, tolerance = (offset % 16) / 32.0;
  TFormulaSearch search;
  search.Init(mass, tolerance, TFormulaRec(), hi);
  std::vector<int> c(size_t(hi.NAtoms));
  for (int i = 0; i < hi.NAtoms; ++i) c[size_t(i)] = hi.AtCnt[size_t(i)];
  TFormulaRec found;
  for (;;) {
    TFormulaRec f = hi;
    for (int i = 0; i < hi.NAtoms; ++i) f.AtCnt[size_t(i)] = uint16_t(c[size_t(i)]);
    const bool fits = exact ? std::fabs(ExactMolWgt(f) - mass) < tolerance
                            : NominalMolWgt(f) == int32_t(std::nearbyint(mass));
    if (fits) Check(search.FindNext(exact, false, found) && found == f);
    int i = hi.NAtoms - 1;
    while (i >= 0 && --c[size_t(i)] < 0) c[size_t(i)] = hi.AtCnt[size_t(i)], --i;
    if (i < 0) break;
  }
  Check(!search.FindNext(exact, false, found));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 4096) return 0;
  const bool groups = data[0] & 1;
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);

  TFormulaRec f = ParseFormula("C2 H6 O");
  const TFormulaRec before = f;
  std::string error;
  if (TryParseFormula(text, groups, f, error)) {
    CheckLimits(f);
    TFormulaRec back;
    Check(TryParseFormula(FormulaAsString(f, 1), false, back, error));
    Check(back == Shown(f));
    const std::string hill = HillFormula(f);
    if (TryParseFormula(hill, false, back, error)) {
      Check(HillFormula(back) == hill);
      Check(back.NAtoms == 0 || CompareFormulas(back, f) == 0);
    }
    CompareFormulas(f, before);
    if (f.NAtoms > 0 && (data[0] & 2)) CheckSearch(f, data[1], data[0] & 4);
  } else {
    Check(!error.empty() && f == before);
  }
  TFormulaRec appended = before;
  if (TryAppendFormula(appended, text, error)) {
    CheckLimits(appended);
  } else {
    Check(appended == before);
  }

  int32_t number = -1;
  if (QEL_CData::ConvertStrToCASNr(text, number)) {
    Check(QEL_CData::CheckCASNr(number));
    int32_t again = -1;
    Check(QEL_CData::ConvertStrToCASNr(QEL_CData::FormatCASNr(number), again) && again == number);
  }
  Check(QEL_CData::DeCompressChemName(QEL_CData::CompressChemName(text)) == QEL_stringl::AnsiLowerCase(text));
  QEL_CData::DeCompressChemName(text);
  return 0;
}
