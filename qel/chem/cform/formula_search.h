// The search for formulas whose mass matches a given mass.
//
// The candidates are the count combinations between a lower and an upper
// formula record (elements and mass numbers from the upper one), visited in
// a fixed order: like an odometer counting down, the last component
// fastest, from the upper counts to the lower ones. A combination matches
// when its nominal mass equals round(Mass) (nominal search) or its exact
// mass lies strictly within Tolerance of Mass (exact search), and, when
// asked, it obeys the valence rule N + 2C + 2 >= H + F + Cl + Br + I.
//
// Matches come one at a time in that order, exactly those a test of every
// combination would find, but whole ranges of counts that cannot reach the
// mass are skipped: at each component the counts are limited to those for
// which the remaining components can still make up the difference. The work
// is about the number of feasible count prefixes of all but the last
// component, so a search at 500 u over C, H, N, O, P and S takes some
// milliseconds where visiting every combination would take minutes.
// Exact masses are those of ExactMolWgt (formula.h), isotopes included.
#pragma once

#include <array>
#include <cstdint>

#include <qel/chem/cform/formula.h>

namespace QEL_cform {

class TFormulaSearch {
 public:
  // Prepares a search; the current counts become the upper counts. Lower
  // counts above the upper ones are exchanged with them; components the
  // lower record lacks start at 0.
  void Init(double AMass, double ATolerance, const TFormulaRec& AMinRec, const TFormulaRec& AMaxRec);
  // Finds the next match from the current counts on and moves the counts
  // past it; false once every combination has been visited (and from then
  // on, until the next Init).
  [[nodiscard]] bool FindNext(bool Exact, bool CheckRule, TFormulaRec& Found);

  double Mass = 0;
  double Tolerance = 0.05;
  TFormulaRec MinRec, MaxRec;
  // The counts of the combination to be tested next.
  std::array<int32_t, MaxFormulaComponents> Counts{};
  bool Exhausted = false;
};

// True when the counts of Formula obey N + 2C + 2 >= H + F + Cl + Br + I.
bool ObeysValenceRule(const TFormulaRec& Formula);

}  // namespace QEL_cform
