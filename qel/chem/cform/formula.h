// Molecular formulas as plain records: parsing, writing, masses and
// comparison. TMolForm (cform.h) is the visual control built on these; the
// connection tables fill TFormulaRec directly.
//
// A formula is a list of up to 20 components (element, isotope mass number,
// count) kept in the order they were read; an element may appear in several
// components. Masses are sums over the components in that order:
//   nominal  sum of mass number * count, exact in 32-bit integers;
//   exact    sum of monoisotopic masses: the element table's exact weight for
//            a component of the element's nominal mass number, the isotope's
//            own mass (IsotopeMass) for a labelled one; results agree with
//            current mass tables to about 1e-5 u per atom;
//   chemical sum of average weights; a labelled component weighs as its
//            isotope (a fully labelled position has no natural mixture), and
//            an element without a tabulated average (Tc, Pm, Po and up) weighs
//            its exact weight.
// A component whose mass number is the element's nominal weight cannot be
// told from an unlabelled one: "12C" weighs like "C".
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <qel/base/qelbase/errors.h>

namespace QEL_cform {

// Raised for text that is no formula and for formulas that do not fit the
// record; the formula being parsed into is left unchanged.
class EQELCFormError : public QEL_qelbase::EQELError {
  using EQELError::EQELError;
};

inline constexpr int32_t MaxFormulaComponents = 20;
// Isotope mass numbers run 1..300; counts 0..65535.
inline constexpr int32_t MaxIsotopeMass = 300;
inline constexpr int32_t MaxComponentCount = 65535;

// A formula record. Component k (1..NAtoms) is held at index k-1 of the
// arrays; entries past NAtoms are zero.
struct TFormulaRec {
  int32_t NAtoms = 0;
  std::array<uint8_t, MaxFormulaComponents> AtNum{};   // atomic number 1..103
  std::array<uint16_t, MaxFormulaComponents> AtWgt{};  // isotope mass number
  std::array<uint16_t, MaxFormulaComponents> AtCnt{};  // count
  bool operator==(const TFormulaRec&) const = default;
};

// Appends one component; false (record unchanged) when the record is full,
// Z is outside 1..103, the weight outside 1..300 or the count above 65535.
[[nodiscard]] bool AddComponent(TFormulaRec& Formula, int32_t Z, int32_t Weight, int32_t Count);

// ---------------------------------------------------------------------------
// Parsing.
//
// A component is an optional isotope mass number, an element symbol and an
// optional count: "13C", "C6", "2H2", "D2" (D is hydrogen of mass 2). Blanks,
// "," and "." separate components, and so does "[" ("C[13C]H6"); other
// characters are skipped, so dots of salts do no harm ("C5H5N.HCl"), and
// so are charges with their number ("C4H12N+", "SO4-2", "Fe2+").
//
// Symbols are read as written where the case makes sense: a capital starts
// a symbol and small letters continue it, so "CO2" is carbon and oxygen,
// "Co" cobalt and "CH4" methane. Only a run of letters that cannot be read
// that way ("CL4", "co", "NACL" fails) is matched ignoring case, as a single
// symbol, the way formulas typed in capitals were always read; "C6 H6" and
// "C,H4" need no case at all.
//
// Groups: "(CH3)2O" counts the group twice; a group without a number counts
// once; groups nest. A text with an unknown symbol, an isotope mass without
// symbol or above 300, a count above 65535, an unbalanced parenthesis or
// more than 20 components raises EQELCFormError naming the position (1-based).

// Parses Text into a fresh formula. With AllowGroups false, parentheses are
// refused.
TFormulaRec ParseFormula(const std::string& Text, bool AllowGroups = true);
// The same without raising: false and a message instead.
[[nodiscard]] bool TryParseFormula(const std::string& Text, bool AllowGroups, TFormulaRec& Formula, std::string& Error);
// Appends the components of Text (no groups) to Formula; on error Formula is
// unchanged.
void AppendFormula(TFormulaRec& Formula, const std::string& Text);
[[nodiscard]] bool TryAppendFormula(TFormulaRec& Formula, const std::string& Text, std::string& Error);

// ---------------------------------------------------------------------------
// Writing.

// One component as text; empty unless Z is 1..103 and Count > 0. The symbol
// is "D" for hydrogen of mass 2. Mode 1 puts the mass number in front
// ("13C6", "16O", "2D2"); other modes write symbol and count only ("C6").
// A count of 1 is not written.
std::string ChemElem(int32_t Z, int32_t Weight, int32_t Mode, int32_t Count);
// Every component as ChemElem, each followed by one blank; ParseFormula
// reads the text of mode 1 back unchanged. So that it can, a count of 1
// followed by a further component is written out in mode 1 ("23Na1 35Cl",
// where "23Na 35Cl" would read as Na35 Cl).
std::string FormulaAsString(const TFormulaRec& Formula, int32_t Mode);
// The formula in Hill order, components of one element and mass number
// merged: C first and H second when there is carbon, then alphabetical by
// symbol; within an element the unlabelled part comes first, then the
// isotopes by mass number, written "[13C]2" ("D" for hydrogen of mass 2).
// Written without blanks ("C2H6O", "C[13C]H6"); ParseFormula reads it
// back to the same merged formula. Components of count 0 are left out.
std::string HillFormula(const TFormulaRec& Formula);

// ---------------------------------------------------------------------------
// Masses.

double ComponentExactMass(int32_t Z, int32_t Weight);
double ComponentChemMass(int32_t Z, int32_t Weight);
int32_t NominalMolWgt(const TFormulaRec& Formula);
double ExactMolWgt(const TFormulaRec& Formula);
double ChemMolWgt(const TFormulaRec& Formula);

// ---------------------------------------------------------------------------
// Comparison by element and mass number, counts merged: -2 when either
// formula is empty, 0 when they are equal, 1 when This holds Other and
// more, 2 when Other holds This and more, -1 otherwise.
int32_t CompareFormulas(const TFormulaRec& This, const TFormulaRec& Other);

}  // namespace QEL_cform
