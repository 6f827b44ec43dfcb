// The pruned odometer of the formula search.
#include <qel/chem/cform/formula_search.h>

#include <algorithm>
#include <cmath>

namespace QEL_cform {

bool ObeysValenceRule(const TFormulaRec& Formula) {
  int64_t left = 2, right = 0;
  for (int32_t k = 0; k < Formula.NAtoms; ++k) {
    const int64_t n = Formula.AtCnt[size_t(k)];
    switch (Formula.AtNum[size_t(k)]) {
      case 7: left += n; break;
      case 6: left += 2 * n; break;
      case 1: case 9: case 17: case 35: case 53: right += n; break;
      default: break;
    }
  }
  return left >= right;
}

namespace {

// The count range of component i: the lower and upper record's counts, in
// order.
void CountRange(const TFormulaRec& MinRec, const TFormulaRec& MaxRec, int i, int32_t& lo, int32_t& hi) {
  const int32_t a = i < MinRec.NAtoms ? MinRec.AtCnt[size_t(i)] : 0, b = MaxRec.AtCnt[size_t(i)];
  lo = std::min(a, b);
  hi = std::max(a, b);
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

}  // namespace

void TFormulaSearch::Init(double AMass, double ATolerance, const TFormulaRec& AMinRec, const TFormulaRec& AMaxRec) {
  Mass = AMass;
  Tolerance = ATolerance;
  MinRec = AMinRec;
  MaxRec = AMaxRec;
  Counts.fill(0);
  for (int k = 0; k < std::min(MaxRec.NAtoms, MaxFormulaComponents); ++k) {
    int32_t lo;
    CountRange(MinRec, MaxRec, k, lo, Counts[size_t(k)]);
  }
  Exhausted = false;
}

bool TFormulaSearch::FindNext(bool Exact, bool CheckRule, TFormulaRec& Found) {
  const int n = std::clamp(MaxRec.NAtoms, 0, MaxFormulaComponents);
  // Beyond 1e15 u, masses and their rounding stop being meaningful.
  const bool usable = std::isfinite(Mass) && std::isfinite(Tolerance) && std::fabs(Mass) < 1e15;
  if (Exhausted || n == 0 || !usable) {
    Exhausted = true;
    return false;
  }
  // Per component: count range, mass, and the mass range of the components
  // after it.
  std::array<int32_t, MaxFormulaComponents> lo{}, hi{};
  std::array<double, MaxFormulaComponents> mass{}, rest_min{}, rest_max{};
  std::array<int64_t, MaxFormulaComponents> weight{}, rest_wmin{}, rest_wmax{};
  for (int i = 0; i < n; ++i) {
    CountRange(MinRec, MaxRec, i, lo[size_t(i)], hi[size_t(i)]);
    weight[size_t(i)] = MaxRec.AtWgt[size_t(i)];
    mass[size_t(i)] = ComponentExactMass(MaxRec.AtNum[size_t(i)], MaxRec.AtWgt[size_t(i)]);
  }
  for (int i = n - 2; i >= 0; --i) {
    const size_t j = size_t(i + 1);
    rest_min[size_t(i)] = rest_min[j] + lo[j] * mass[j];
    rest_max[size_t(i)] = rest_max[j] + hi[j] * mass[j];
    rest_wmin[size_t(i)] = rest_wmin[j] + lo[j] * weight[j];
    rest_wmax[size_t(i)] = rest_wmax[j] + hi[j] * weight[j];
  }
  const int64_t nominal = int64_t(std::nearbyint(Mass));
  // Counts that can still reach the target at component i after the
  // components before it made up Partial. Inner components get one count of
  // slack against rounding; the last one a relative hair, as every leaf is
  // tested exactly anyway.
  auto range = [&](int i, double partial, int64_t wpartial, int32_t& first, int32_t& last) {
    const size_t s = size_t(i);
    double a, b;
    if (Exact) {
      const double slack = i == n - 1 ? 1e-9 * (std::fabs(Mass) + Tolerance + 1.0) : mass[s];
      a = (Mass - Tolerance - slack - partial - rest_max[s]) / mass[s];
      b = (Mass + Tolerance + slack - partial - rest_min[s]) / mass[s];
    } else {
      a = double(CeilDiv(nominal - wpartial - rest_wmax[s], weight[s]));
      b = double(FloorDiv(nominal - wpartial - rest_wmin[s], weight[s]));
    }
    const double below = lo[s] - 1.0, above = hi[s] + 1.0;
    first = std::max(lo[s], int32_t(std::ceil(std::clamp(a, below, above))));
    last = std::min(hi[s], int32_t(std::floor(std::clamp(b, below, above))));
  };

  std::array<double, MaxFormulaComponents + 1> partial{};
  std::array<int64_t, MaxFormulaComponents + 1> wpartial{};
  Found = MaxRec;
  for (;;) {
    // Move the counts to the first combination, from here on, whose every
    // prefix can still reach the mass.
    int i = 0;
    while (i < n) {
      const size_t s = size_t(i);
      int32_t first, last;
      range(i, partial[s], wpartial[s], first, last);
      if (Counts[s] > last) {
        Counts[s] = last;
        for (int j = i + 1; j < n; ++j) Counts[size_t(j)] = hi[size_t(j)];
      }
      if (Counts[s] < first) {
        if (i == 0) {
          Exhausted = true;
          Counts.fill(0);
          for (int j = 0; j < n; ++j) Counts[size_t(j)] = hi[size_t(j)];
          return false;
        }
        for (int j = i; j < n; ++j) Counts[size_t(j)] = hi[size_t(j)];
        --Counts[size_t(i - 1)];
        --i;
        continue;
      }
      partial[s + 1] = partial[s] + Counts[s] * mass[s];
      wpartial[s + 1] = wpartial[s] + Counts[s] * weight[s];
      ++i;
    }
    for (int j = 0; j < n; ++j) Found.AtCnt[size_t(j)] = uint16_t(Counts[size_t(j)]);
    --Counts[size_t(n - 1)];
    const bool mass_fits = Exact ? std::fabs(ExactMolWgt(Found) - Mass) < Tolerance : NominalMolWgt(Found) == nominal;
    if (mass_fits && (!CheckRule || ObeysValenceRule(Found))) return true;
  }
}

}  // namespace QEL_cform
