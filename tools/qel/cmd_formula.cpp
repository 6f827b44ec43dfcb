// qel formula: molecular formulas from the command line. Given formulas it
// prints each in Hill order with its nominal, average and monoisotopic mass;
// given a mass it lists the formulas of chosen elements that match it; with
// --png it draws a formula the way the formula control shows it.
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include <qel/chem/cdata/cdata.h>
#include <qel/chem/cform/cform.h>
#include <qel/math/math1/math1.h>
#include <qel/platform/graphics/graphics.h>
#include <qel/platform/system/system.h>
#include <qel/platform/textfile/linereader.h>
#include "command.h"

namespace qel_tool {

namespace {

using namespace QEL_cform;
using QEL_platform::ShortestStr;

// Accepts the text only when IsValidFPNum passes it with dsDot and the scanned value is finite, so
// an infinity or NaN never reaches the mass search; pos starts ScanFPNum at position 1.
bool ParseNumber(const std::string& s, double& x) {
  if (!QEL_math1::IsValidFPNum(s, QEL_qelbase::dsDot)) return false;
  int32_t pos = 1;
  x = QEL_math1::ScanFPNum(s, true, 1, pos);
  return std::isfinite(x);
}

// Formulas from the arguments; "-" stands for standard input, one formula a
// line.
std::vector<std::string> Formulas(const std::vector<std::string>& args) {
  // Keeps the arguments in their order and expands each "-" in place into the lines of standard
  // input, dropping lines made only of blanks and TABs, so "C6H6 - H2O" prints C6H6 first and H2O
  // last.
  std::vector<std::string> texts;
  for (const auto& a : args) {
    if (a != "-") {
      texts.push_back(a);
      continue;
    }
    QEL_platform::TLineReader in("-");
    for (std::string line; in.Next(line);)
      if (line.find_first_not_of(" \t") != std::string::npos) texts.push_back(line);
  }
  return texts;
}

// Writes one tab-separated line per formula: the Hill formula, then the nominal, average and
// monoisotopic masses. A formula that fails to parse gives a message and status 1, but the
// remaining formulas are still printed.
int PrintMasses(const std::vector<std::string>& texts) {
  int status = 0;
  for (const auto& text : texts) {
    TFormulaRec f;
    std::string error;
    if (!TryParseFormula(text, true, f, error)) {
      // Flushed first so that the masses already printed come out before this message when stdout
      // and stderr share a terminal or file.
      std::cout.flush();
      std::cerr << "qel formula: " << text << ": " << error << "\n";
      status = 1;
      continue;
    }
    std::cout << HillFormula(f) << "\t" << NominalMolWgt(f) << "\t" << ShortestStr(ChemMolWgt(f)) << "\t"
              << ShortestStr(ExactMolWgt(f)) << "\n";
  }
  return status;
}

// Every formula of the given elements whose mass matches, each element from
// 0 up to what the mass allows.
int SearchMass(double mass, double tolerance, const std::string& elements, bool nominal, bool rule) {
  // The elements text only names which elements and weights to combine; its counts do not bound
  // the search. A text that fails to parse, or a component AddComponent refuses, gives status 2.
  TFormulaRec parsed;
  std::string error;
  if (!TryParseFormula(elements, false, parsed, error)) {
    std::cerr << "qel formula: --elements " << elements << ": " << error << "\n";
    return 2;
  }
  TFormulaRec lo, hi;
  for (int k = 0; k < parsed.NAtoms; ++k) {
    const int z = parsed.AtNum[size_t(k)], w = parsed.AtWgt[size_t(k)];
    const double each = nominal ? double(w) : ComponentExactMass(z, w);
    // The largest count of this component whose mass alone stays within reach is floor((M + slack)
    // / each). The slack is 0.5 for --nominal, covering masses that round to M, and the tolerance
    // otherwise. For example, w = 12 with M = 100 and --nominal gives floor(100.5 / 12) = 8.
    const double most = std::floor((mass + (nominal ? 0.5 : tolerance)) / each);
    // The count is clamped to 0..MaxComponentCount before the int32_t conversion, so a negative M
    // gives 0 and a huge one cannot overflow. lo holds the same component at count 0, so each
    // element ranges from 0 up to its count in hi.
    if (!AddComponent(hi, z, w, int32_t(std::clamp(most, 0.0, double(MaxComponentCount)))) ||
        !AddComponent(lo, z, w, 0)) {
      std::cerr << "qel formula: --elements " << elements << ": invalid component\n";
      return 2;
    }
  }
  TFormulaSearch search;
  search.Init(mass, tolerance, lo, hi);
  // The first argument asks FindNext for exact matching unless --nominal is set. The third column
  // is the difference from M, printed as 0 under --nominal; finding no match still returns 0.
  for (TFormulaRec f; search.FindNext(!nominal, rule, f);) {
    std::cout << HillFormula(f) << "\t" << (nominal ? ShortestStr(NominalMolWgt(f)) : ShortestStr(ExactMolWgt(f)))
              << "\t" << ShortestStr(nominal ? 0.0 : ExactMolWgt(f) - mass) << "\n";
  }
  return 0;
}

int DrawFormula(const std::string& text, const std::string& out) {
  TMolForm form;
  form.SetName("formula");
  form.Font().SetSize(28);
  form.SetColorBkg(QEL_platform::clWhite);
  try {
    form.SetMolFormula(text);
  } catch (const EQELCFormError& e) {
    std::cerr << "qel formula: " << text << ": " << e.Message() << "\n";
    return 1;
  }
  // DrawnWidth is read only after SetMolFormula, and Repaint follows SetWidth, so the surface
  // saved below is painted at its final width with 12 to spare.
  form.SetWidth(form.DrawnWidth() + 12);
  form.Repaint();
  try {
    QEL_platform::SavePNGToFile(form.Surface(), out);
  } catch (const std::exception& e) {
    std::cerr << "qel formula: " << out << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

int PrintUsage() {
  std::cout << "usage: qel formula TEXT...\n"
               "         each formula in Hill order, its nominal, average and monoisotopic mass\n"
               "         ('-' reads formulas from standard input, one a line)\n"
               "       qel formula --mass M [--tol T] [--elements CHNOS] [--nominal] [--rule]\n"
               "         the formulas of those elements whose monoisotopic mass is within T\n"
               "         (default 0.005) of M, their mass and its difference to M; --nominal\n"
               "         matches the nominal mass round(M); --rule keeps N + 2C + 2 >= H + halogens\n"
               "       qel formula --png OUT.png TEXT\n"
               "         draws the formula with subscript counts and superscript isotope masses\n";
  return 0;
}

// Options and values may come in any order. After "--" every argument is a value, and "-" or any
// argument not starting with '-' is a value. An option that needs a value but comes last falls to
// the unknown-option error.
int Run(const Args& args) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) return PrintUsage();
  std::vector<std::string> values;
  std::string png, elements = "CHNOS";
  double mass = 0, tolerance = 0.005;
  bool have_mass = false, nominal = false, rule = false, options_done = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (options_done || a == "-" || a.empty() || a[0] != '-') {
      values.push_back(a);
    } else if (a == "--") {
      options_done = true;
    } else if (a == "--mass" && has_value) {
      if (!ParseNumber(args[++i], mass)) return UsageError("formula: --mass needs a number");
      have_mass = true;
    } else if (a == "--tol" && has_value) {
      if (!ParseNumber(args[++i], tolerance) || tolerance < 0)
        return UsageError("formula: --tol needs a number of 0 or more");
    } else if (a == "--elements" && has_value) {
      elements = args[++i];
    } else if (a == "--png" && has_value) {
      png = args[++i];
    } else if (a == "--nominal") {
      nominal = true;
    } else if (a == "--rule") {
      rule = true;
    } else {
      return UsageError("formula: unknown option or missing value '" + a + "'");
    }
  }
  // --mass is checked before --png and refuses both formulas and --png. --tol, --elements,
  // --nominal and --rule have no effect without --mass.
  if (have_mass) {
    if (!values.empty() || !png.empty()) return UsageError("formula: --mass takes no formulas");
    return SearchMass(mass, tolerance, elements, nominal, rule);
  }
  if (!png.empty()) {
    if (values.size() != 1) return UsageError("formula: --png draws one formula");
    return DrawFormula(values[0], png);
  }
  if (values.empty()) return UsageError("formula: no formula given");
  return PrintMasses(Formulas(values));
}

const CommandRegistrar formula_command({"formula", "formula TEXT... | --mass M [...] | --png F TEXT",
                                        "masses, mass search (--help)", Run});

}  // namespace

}  // namespace qel_tool
